/*
 * Checks how a reader turns discovered session logs into one snapshot of rows: which logs it
 * picks, how often it looks for them, how rows are sorted and merged, and what a failure or a
 * cancellation leaves behind. The fixture writes small JSONL logs into a temporary folder and
 * gives the reader lambdas over its own fields, so a test changes the discovery or the clock
 * between polls and the same reader sees it. Polls run directly on the test's thread, except in
 * the last test, which goes through the worker and needs the Qt event loop to receive its answer.
 */
#include "agents/AgentActivityReader.h"

#include "agents/AgentActivityTestValues.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

using namespace pierlane;
using namespace pierlane::agentActivityTest;

namespace {

using AS = AgentActivityStatus;

// Readers made here hold lambdas that capture `this`, so a reader must not outlive the fixture;
// one local to a test body does not. GoogleTest builds a new fixture for every test, so folder,
// clock and counter start fresh each time.
class ActivityReaderFixture : public ::testing::Test {
public:
    QString path(const QString& relative) const
    {
        // The temporary folder may be reached through a symbolic link. Resolving it here keeps the
        // paths, and so the source URLs, in one canonical form.
        return QFileInfo(m_folder.path()).canonicalFilePath() + QLatin1Char('/') + relative;
    }

    // A Claude Code log of one prompt in `session`, written at `time`.
    TokenUsageSource claudeLog(const QString& name, const std::optional<std::string>& session, const char* time) const
    {
        std::string line = R"({"type":"user","uuid":"u1","timestamp":")" + std::string(time) + "\"";
        // With no session the key is left out altogether, not written as an empty string; tests
        // use this to get rows that carry no session id.
        if (session)
            line += R"(,"sessionId":")" + *session + "\"";
        line += R"(,"message":{"content":"go"}})" "\n";
        writeFile(name, line);
        return source(name, TokenUsageProvider::claude);
    }

    // ASSERT macros return from the function they stand in and so need a void one. A failure here
    // ends only the writing: claudeLog still returns its source, and the test goes on with a
    // recorded failure.
    void writeFile(const QString& name, const std::string& bytes) const
    {
        QFile out(path(name));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(out.fileName()).path()));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    }

    // Only names a file and does not create it, which is how a test gets a source whose log does
    // not exist.
    TokenUsageSource source(const QString& name, TokenUsageProvider provider = TokenUsageProvider::claude) const
    {
        return {QUrl::fromLocalFile(path(name)), TokenUsageSource::Kind::file, provider};
    }

    // A reader over a discovery the test sets, on a clock the test moves.
    AgentActivityReader reader(qint64 sessions = 16, double interval = 15)
    {
        return AgentActivityReader(
            sessions, interval,
            [this](const std::atomic<bool>*) -> AgentActivityReader::DiscoveryResult {
                // Counted before the failure check, so failed attempts show up in `discoveries`
                // too.
                ++discoveries;
                if (failDiscovery)
                    return AgentActivityPollFailure{};
                return discovered;
            },
            {[this] { return now; }, [](int) { return true; }});
    }

    static AgentActivitySnapshot snapshotOf(const AgentActivitySnapshotResult& result)
    {
        // The function returns a value, so it cannot use ASSERT. It records a failure and hands
        // back an empty snapshot, which lets the caller's later checks run without std::get
        // throwing.
        if (!std::holds_alternative<AgentActivitySnapshot>(result)) {
            ADD_FAILURE() << "the poll failed";
            return {};
        }
        return std::get<AgentActivitySnapshot>(result);
    }

    static std::vector<QString> ids(const AgentActivitySnapshot& snapshot)
    {
        std::vector<QString> out;
        for (const AgentActivitySession& row : snapshot.sessions)
            out.push_back(row.id);
        return out;
    }

    // Read when discovery runs, not at every poll: a reader still inside its interval goes on with
    // the list it got before.
    TokenUsageDiscoveryResult discovered;
    bool failDiscovery = false;
    int discoveries = 0;
    QDateTime now = at("2026-03-01T12:00:00.000Z");

protected:
    QTemporaryDir m_folder;
};

// Tests take ids from the log reader's own function and so assume nothing about how an id looks or
// sorts.
QString idOf(const TokenUsageSource& source)
{
    return AgentActivityLogReader::id(source);
}

} // namespace

TEST_F(ActivityReaderFixture, NothingDiscoveredGivesAnEmptySnapshot)
{
    struct Case {
        const char* name;
        QSet<TokenUsageProvider> limited, unavailable;
        bool discoveryLimited;
        qint64 unavailableSources;
    };
    // A limited provider sets the snapshot's flag, while unavailable providers are counted: with
    // both codex and claude unavailable the count is 2, though no log was listed at all.
    const std::vector<Case> cases{
        {"all well", {}, {}, false, 0},
        {"one limited", {TokenUsageProvider::codex}, {}, true, 0},
        {"both unavailable", {}, {TokenUsageProvider::codex, TokenUsageProvider::claude}, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        discovered = {{}, c.limited, c.unavailable};
        // A new reader for each case, since a reused one would still be within its 15 seconds and
        // would not ask for the new discovery.
        AgentActivityReader activity = reader();
        const AgentActivitySnapshot snapshot = snapshotOf(activity.poll());
        AgentActivitySnapshot expected;
        expected.checkedAt = now;
        expected.discoveryLimited = c.discoveryLimited;
        expected.unavailableSources = c.unavailableSources;
        EXPECT_EQ(snapshot, expected);
    }
}

TEST_F(ActivityReaderFixture, AtMostSixteenOfTheFirstThirtyTwoLogsAreRead)
{
    // The logs name no session, so no two rows merge and the row count equals the number of logs
    // read.
    for (int i = 0; i < 40; ++i)
        discovered.sources.push_back(claudeLog(QStringLiteral("l%1.jsonl").arg(i), std::nullopt, "2026-03-01T11:00:00Z"));
    AgentActivityReader activity = reader();
    const AgentActivitySnapshot snapshot = snapshotOf(activity.poll());
    EXPECT_EQ(snapshot.sessions.size(), 16u);
    EXPECT_TRUE(snapshot.discoveryLimited);
    // Indexes 15 and 16 are the two sides of the limit: the sixteenth log has a tail reader, the
    // seventeenth has none.
    EXPECT_NE(activity.tailReader(discovered.sources[15]), nullptr);
    EXPECT_EQ(activity.tailReader(discovered.sources[16]), nullptr);

    // Of the first 32 only distinct logs count; a log beyond them never does.
    TokenUsageDiscoveryResult repeated;
    for (int i = 0; i < 32; ++i)
        repeated.sources.push_back(discovered.sources[size_t(i % 3)]);
    // This fourth distinct log is entry 33. Only 3 of the 16 places are taken by then, so its
    // absence shows that the cut at 32 comes from the position in the list and not from a lack of
    // room.
    repeated.sources.push_back(discovered.sources[3]);
    discovered = repeated;
    AgentActivityReader again = reader();
    const AgentActivitySnapshot three = snapshotOf(again.poll());
    EXPECT_EQ(three.sessions.size(), 3u);
    EXPECT_EQ(again.tailReader(discovered.sources.back()), nullptr);
    EXPECT_TRUE(three.discoveryLimited);
}

TEST_F(ActivityReaderFixture, DiscoveryRunsAtMostOncePerInterval)
{
    discovered.sources.push_back(claudeLog(QStringLiteral("a.jsonl"), "s1", "2026-03-01T11:00:00Z"));
    AgentActivityReader activity = reader();
    const QDateTime start = now;
    struct Step {
        qint64 afterMs;
        int discoveries;
    };
    // Offsets count from the start and are not added up. The interval's end is inclusive: at
    // 14,900 ms the first discovery still serves, at 15,000 ms a second one runs, and the third is
    // due 15 seconds after that one, at 30,000 ms.
    const std::vector<Step> steps{{0, 1}, {14'900, 1}, {15'000, 2}, {29'999, 2}, {30'000, 3}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.afterMs);
        now = start.addMSecs(step.afterMs);
        // The snapshot carries the time of its own poll even when the list of logs came from an
        // earlier discovery.
        EXPECT_EQ(snapshotOf(activity.poll()).checkedAt, now);
        EXPECT_EQ(discoveries, step.discoveries);
    }
}

TEST_F(ActivityReaderFixture, AFailedDiscoveryFailsThePollAndIsTriedAgain)
{
    discovered.sources.push_back(claudeLog(QStringLiteral("a.jsonl"), "s1", "2026-03-01T11:00:00Z"));
    AgentActivityReader activity = reader();
    failDiscovery = true;
    EXPECT_EQ(activity.poll(), AgentActivitySnapshotResult(AgentActivityPollFailure{}));
    failDiscovery = false;
    // The clock has not moved since the failure, so this poll succeeds only because a failed
    // discovery does not start the 15 second interval.
    EXPECT_EQ(snapshotOf(activity.poll()).sessions.size(), 1u);
    EXPECT_EQ(discoveries, 2);
}

TEST_F(ActivityReaderFixture, AnUnreadableLogShowsItsLastKnownRow)
{
    const TokenUsageSource kept = claudeLog(QStringLiteral("kept.jsonl"), "s1", "2026-03-01T11:00:00Z");
    const TokenUsageSource missing = source(QStringLiteral("missing.jsonl"));
    discovered.sources = {kept, missing};
    AgentActivityReader activity = reader();

    AgentActivitySnapshot first = snapshotOf(activity.poll());
    ASSERT_EQ(first.sessions.size(), 2u);
    EXPECT_EQ(first.unavailableSources, 1);
    // A log that has never been read still gets a row, built from what the source alone tells: its
    // id and its provider.
    AgentActivitySession placeholder;
    placeholder.id = idOf(missing);
    placeholder.provider = TokenUsageProvider::claude;
    placeholder.status = AS::unknown;
    placeholder.sourceUnavailable = true;
    placeholder.checkedAt = now;
    EXPECT_EQ(first.sessions[1], placeholder); // no time: last
    const AgentActivitySession good = first.sessions[0];
    EXPECT_EQ(good.status, AS::running);
    EXPECT_FALSE(good.sourceUnavailable);

    // The read log goes away: its last good row stays, marked.
    ASSERT_TRUE(QFile::remove(path("kept.jsonl")));
    // Three seconds stay within the discovery interval, so the deleted log is still on the list
    // and gets polled.
    now = now.addSecs(3);
    const AgentActivitySnapshot second = snapshotOf(activity.poll());
    ASSERT_EQ(second.sessions.size(), 2u);
    // Only the mark and the check time may differ from the good row; its status stays running
    // although the file is gone.
    AgentActivitySession marked = good;
    marked.sourceUnavailable = true;
    marked.checkedAt = now;
    EXPECT_EQ(second.sessions[0], marked);
    EXPECT_EQ(second.unavailableSources, 2);
    // The tail reader is kept for a log that fails to read, as long as the log is still chosen.
    EXPECT_NE(activity.tailReader(kept), nullptr);
}

TEST_F(ActivityReaderFixture, RowsComeNewestFirstAndOnePerSession)
{
    struct Log {
        const char* name;
        std::optional<std::string> session;
        const char* time;
    };
    struct Case {
        const char* name;
        std::vector<Log> logs;
        std::vector<int> expected; // indexes of the logs, in the snapshot's order
    };
    // A negative entry replaces an index where the order depends on ids, which are known only once
    // the logs are written: -1 expects every id in ascending order, -2 only the smallest. The
    // sub-agent case differs from the others in its file name, `agent-x1.jsonl`; its session id
    // equals the parent's, yet both rows stay.
    const std::vector<Case> cases{
        {"newest first", {{"a.jsonl", "s1", "2026-03-01T10:00:00Z"}, {"b.jsonl", "s2", "2026-03-01T11:00:00Z"}}, {1, 0}},
        {"the same session: the newer row wins",
         {{"a.jsonl", "s1", "2026-03-01T10:00:00Z"}, {"b.jsonl", "s1", "2026-03-01T11:00:00Z"}}, {1}},
        {"rows without a session are never merged",
         {{"a.jsonl", std::nullopt, "2026-03-01T10:00:00Z"}, {"b.jsonl", std::nullopt, "2026-03-01T10:00:00Z"}},
         {-1, -1}},
        {"a sub-agent is a session of its own",
         {{"a.jsonl", "s1", "2026-03-01T10:00:00Z"}, {"agent-x1.jsonl", "s1", "2026-03-01T09:00:00Z"}}, {0, 1}},
        {"equal times: the smaller id wins",
         {{"a.jsonl", "s1", "2026-03-01T10:00:00Z"}, {"b.jsonl", "s1", "2026-03-01T10:00:00Z"}}, {-2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(path(QStringLiteral("case"))).removeRecursively();
        discovered = {};
        std::vector<QString> logIds;
        for (const Log& log : c.logs) {
            discovered.sources.push_back(
                claudeLog(QStringLiteral("case/") + QString::fromLatin1(log.name), log.session, log.time));
            logIds.push_back(idOf(discovered.sources.back()));
        }
        AgentActivityReader activity = reader();
        const std::vector<QString> got = ids(snapshotOf(activity.poll()));
        std::vector<QString> sortedIds = logIds;
        std::sort(sortedIds.begin(), sortedIds.end());
        std::vector<QString> expected;
        for (int index : c.expected) {
            if (index == -1) // rows with equal times: by id
                expected = sortedIds;
            else if (index == -2)
                expected = {sortedIds.front()};
            else
                expected.push_back(logIds[size_t(index)]);
        }
        EXPECT_EQ(got, expected);
    }
}

TEST_F(ActivityReaderFixture, ALogNoLongerChosenIsReadAfreshWhenItReturns)
{
    const TokenUsageSource a = claudeLog(QStringLiteral("a.jsonl"), "s1", "2026-03-01T10:00:00Z");
    const TokenUsageSource b = claudeLog(QStringLiteral("b.jsonl"), "s2", "2026-03-01T11:00:00Z");
    discovered.sources = {a, b};
    // An interval of 0 makes each poll discover again, even with the clock standing still, so the
    // changed lists below take effect at once.
    AgentActivityReader activity = reader(16, 0);
    ASSERT_EQ(snapshotOf(activity.poll()).sessions.size(), 2u);
    const AgentActivityLogReader* first = activity.tailReader(a);
    ASSERT_NE(first, nullptr);

    discovered.sources = {b};
    EXPECT_EQ(snapshotOf(activity.poll()).sessions.size(), 1u);
    EXPECT_EQ(activity.tailReader(a), nullptr);

    // Back with more than a first tail's worth of new lines: read from its tail.
    std::string more;
    // The size tells a fresh reader from a kept one. A kept reader would go on from where it
    // stopped and still know session s1; a fresh one starts in the tail, past the first line, and
    // so reports partial history and no session.
    while (more.size() < 300'000)
        more += R"({"type":"assistant","timestamp":"2026-03-01T11:30:00Z","message":{"id":"m"}})" "\n";
    QFile log(path("a.jsonl"));
    ASSERT_TRUE(log.open(QIODevice::Append));
    log.write(more.data(), qint64(more.size()));
    // Closing writes out the buffered bytes, so the poll below sees the whole file.
    log.close();
    discovered.sources = {a, b};
    const AgentActivitySnapshot back = snapshotOf(activity.poll());
    ASSERT_NE(activity.tailReader(a), nullptr);
    const auto row = std::find_if(back.sessions.begin(), back.sessions.end(),
                                  [&](const AgentActivitySession& s) { return s.id == idOf(a); });
    ASSERT_NE(row, back.sessions.end());
    EXPECT_TRUE(row->historyIsPartial);
    EXPECT_EQ(row->sessionID, std::nullopt); // the prompt naming it lies before the tail
}

TEST_F(ActivityReaderFixture, CancellationFailsThePollAndKeepsWhatWasStored)
{
    discovered.sources.push_back(claudeLog(QStringLiteral("a.jsonl"), "s1", "2026-03-01T11:00:00Z"));
    std::atomic<bool> cancelled{true};
    AgentActivityReader activity = reader();
    EXPECT_EQ(activity.poll(&cancelled), AgentActivitySnapshotResult(AgentActivityPollFailure::cancellation()));
    // A flag that is already set stops the poll before it asks for the discovery.
    EXPECT_EQ(discoveries, 0);

    // Cancelled while discovering: the discovery's result is not kept.
    AgentActivityReader during(
        16, 15,
        [&](const std::atomic<bool>*) -> AgentActivityReader::DiscoveryResult {
            ++discoveries;
            // Sets the caller's flag from inside the discovery, so the poll finds itself cancelled
            // just as the list comes back.
            cancelled = true;
            return discovered;
        },
        {[this] { return now; }, [](int) { return true; }});
    // The flag must be cleared before each poll, as the discovery sets it every time; otherwise
    // the next poll would end before discovering and the count would stay behind.
    cancelled = false;
    EXPECT_EQ(during.poll(&cancelled), AgentActivitySnapshotResult(AgentActivityPollFailure::cancellation()));
    cancelled = false;
    // Discovered again, since the cancelled discovery was not kept.
    EXPECT_EQ(during.poll(&cancelled), AgentActivitySnapshotResult(AgentActivityPollFailure::cancellation()));
    // The clock stands still, so a stored list would have been used again and the count would be
    // 1.
    EXPECT_EQ(discoveries, 2);
    // With no flag passed the poll cannot see that the discovery sets `cancelled` again, so it
    // runs to its end.
    EXPECT_EQ(snapshotOf(during.poll(nullptr)).sessions.size(), 1u);
    EXPECT_EQ(discoveries, 3);
}

TEST_F(ActivityReaderFixture, TheWorkerAnswersOnTheOwnersThreadUnlessCancelled)
{
    discovered.sources.push_back(claudeLog(QStringLiteral("a.jsonl"), "s1", "2026-03-01T11:00:00Z"));
    // The lambda below holds its own copy of the list, so the worker does not touch the fixture's
    // fields from another thread.
    const TokenUsageDiscoveryResult result = discovered;
    AgentActivityReaderWorker worker(
        16, 15, [result](const std::atomic<bool>*) -> AgentActivityReader::DiscoveryResult { return result; },
        {{}, [](int) { return true; }});
    std::vector<size_t> answers;
    const TokenUsageCancelFlag dropped = makeTokenUsageCancelFlag();
    worker.poll(dropped, [&](AgentActivitySnapshotResult) { answers.push_back(99); });
    // No events are processed between the poll and this store, so the flag is set before an answer
    // could be delivered here, however far the worker has got. A 99 in `answers` would mean that a
    // cancelled read was reported.
    dropped->store(true);
    worker.poll(makeTokenUsageCancelFlag(), [&](AgentActivitySnapshotResult answer) {
        // As the callbacks run on this thread, `answers` needs no lock.
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        answers.push_back(snapshotOf(answer).sessions.size());
    });
    QElapsedTimer timer;
    timer.start();
    while (answers.empty() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // One more pass gives an unwanted extra answer the chance to arrive before the check. The
    // single entry 1 is the row count of the second read.
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, std::vector<size_t>{1});
}
