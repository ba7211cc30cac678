/*
 * Checks that one poll of the combined reader asks the logs first and the host second, then joins
 * both into one snapshot or ends early. Simple cases use readers that answer inside poll() through
 * a function and count how often they are asked. Others use the host's own reader over an
 * in-memory database, whose answers arrive through the event loop, so pollCombined() turns the
 * loop while it waits. A fixed time serves as the clock, and later times are given as seconds
 * after it.
 */
#include "agents/CombinedAgentActivityReader.h"

#include "agents/AgentActivityPresentation.h"
#include "agents/AgentActivityReader.h"
#include "agents/T3AgentActivityReader.h"
#include "platform/memory/MemoryReadOnlyDatabases.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

using namespace pierlane;

namespace {

const QDateTime combinedAt = QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00.000Z"), Qt::ISODateWithMs);

// A reader that answers at once through a function the test gives, counting
// polls; a poll told to stop before it began answers with a cancellation.
class CallbackActivityReader final : public AgentActivityReading {
public:
    CallbackActivityReader(std::function<AgentActivitySnapshotResult()> answer, int& polls)
        : m_answer(std::move(answer))
        , m_polls(polls)
    {
    }
    void poll(TokenUsageCancelFlag cancel, std::function<void(AgentActivitySnapshotResult)> done) override
    {
        // Counted before the cancel flag is looked at, so a count of zero means that poll() was
        // not called at all, not that it stopped early.
        ++m_polls;
        // An absent flag is allowed and means that the poll cannot be cancelled.
        if (cancel && cancel->load()) {
            done(AgentActivityPollFailure::cancellation());
            return;
        }
        // The flag is not read again after the answer is made. A cancellation raised inside
        // m_answer() therefore passes unnoticed here, and it is left to the combined reader to see
        // it.
        done(m_answer());
    }

private:
    std::function<AgentActivitySnapshotResult()> m_answer;
    // A reference to the test's own counter, since the reader is handed over to the combined
    // reader and the test can no longer reach it.
    int& m_polls;
};

// One poll of `reader`, whose readers answer at once; absent when no answer came.
std::optional<AgentActivitySnapshotResult> pollCombined(AgentActivityReading& reader,
                                                        TokenUsageCancelFlag cancel = makeTokenUsageCancelFlag())
{
    // Stays absent if no answer comes, which lets the caller's assertion tell a poll that went
    // silent from one that failed.
    std::optional<AgentActivitySnapshotResult> answer;
    reader.poll(std::move(cancel), [&answer](AgentActivitySnapshotResult result) { answer = std::move(result); });
    // The host's reader answers from its worker through the event loop.
    for (int i = 0; i < 3000 && !answer; ++i) {
        QCoreApplication::processEvents();
        // Looks again after the events have run, so that an answer which has just arrived is not
        // followed by a needless sleep.
        if (!answer)
            QThread::msleep(10);
    }
    return answer;
}

// Provider and session id are what tests vary to make a host row and a log row stand for the same
// session; the row id tells which of the two survived.
AgentActivitySession combinedRow(const char* id, TokenUsageProvider provider, const char* sessionID)
{
    AgentActivitySession s;
    s.id = QString::fromLatin1(id);
    s.provider = provider;
    s.sessionID = QString::fromLatin1(sessionID);
    s.status = AgentActivityStatus::running;
    s.lastEventAt = combinedAt;
    return s;
}

// The log side most cases start from. It already reports one unavailable source and a limited
// discovery, so a test can see that both are carried over and that a host problem is added to the
// count rather than replacing it.
AgentActivitySnapshot combinedLogs()
{
    AgentActivitySnapshot snapshot;
    snapshot.sessions = {combinedRow("log-1", TokenUsageProvider::claude, "shared"),
                         combinedRow("log-2", TokenUsageProvider::codex, "own")};
    snapshot.checkedAt = combinedAt;
    snapshot.discoveryLimited = true;
    snapshot.unavailableSources = 1;
    return snapshot;
}

QStringList combinedIDs(const AgentActivitySnapshot& snapshot)
{
    QStringList ids;
    for (const AgentActivitySession& s : snapshot.sessions)
        ids << s.id;
    return ids;
}

// The host's file, there for the reader to look at before it opens it; what
// it reads comes from the database in memory.
bool placeHostFile(const QString& path)
{
    QFile file(path);
    // False for a failed open and for a short write alike, so callers can assert on it before they
    // go on.
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(4096, '\0')) == 4096;
}

} // namespace

// Only a cancellation of the host ends the whole poll. Any other trouble on the host's side costs
// its threads and adds one unavailable source, while the log sessions are still listed.
TEST(CombinedAgentActivityReader, JoinsTheLogsWithTheHostOrLosesOnlyTheHost)
{
    AgentActivitySnapshot hostUnreadable;
    // A host that answers normally but reports a source it could not read, as opposed to one whose
    // poll fails; both have to lead to the same count.
    hostUnreadable.unavailableSources = 1;
    AgentActivitySnapshot hostThreads;
    hostThreads.sessions = {combinedRow("t3:thread", TokenUsageProvider::claude, "shared")};
    // Ten seconds older than the logs. The joined snapshot is still expected to carry the time of
    // the logs.
    hostThreads.checkedAt = combinedAt.addSecs(-10);

    struct Case {
        const char* name;
        AgentActivitySnapshotResult host;
        std::optional<QStringList> ids; // absent: the poll fails
        qint64 unavailable;
    };
    // The logs bring one unavailable source, so a host problem makes it 1 + 1 = 2. In the thread
    // case "t3:thread" and "log-1" share the provider claude and the session id "shared", so the
    // host's row takes the place of the log row, while "log-2" has no counterpart and stays.
    const std::vector<Case> cases{
        {"no host installed", AgentActivitySnapshot{}, QStringList{"log-1", "log-2"}, 1},
        {"a host database that cannot be read", hostUnreadable, QStringList{"log-1", "log-2"}, 2},
        {"a host that fails", AgentActivityPollFailure{}, QStringList{"log-1", "log-2"}, 2},
        {"a host whose read fails", AgentActivityPollFailure::read(AgentActivityReadError::unavailable),
         QStringList{"log-1", "log-2"}, 2},
        {"a host thread stands for its log session", hostThreads, QStringList{"t3:thread", "log-2"}, 1},
        {"a host that was cancelled", AgentActivityPollFailure::cancellation(), std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int logPolls = 0;
        int hostPolls = 0;
        CombinedAgentActivityReader reader(
            std::make_unique<CallbackActivityReader>([] { return combinedLogs(); }, logPolls),
            std::make_unique<CallbackActivityReader>([&c] { return c.host; }, hostPolls));
        const std::optional<AgentActivitySnapshotResult> answer = pollCombined(reader);
        ASSERT_TRUE(answer);
        const AgentActivitySnapshotResult& result = *answer;
        EXPECT_EQ(logPolls, 1);
        EXPECT_EQ(hostPolls, 1);
        if (!c.ids) {
            EXPECT_EQ(result, AgentActivitySnapshotResult(AgentActivityPollFailure::cancellation()));
            continue;
        }
        // Asserted because std::get below would throw if the poll had ended with a failure.
        ASSERT_TRUE(std::holds_alternative<AgentActivitySnapshot>(result));
        const AgentActivitySnapshot& snapshot = std::get<AgentActivitySnapshot>(result);
        EXPECT_EQ(combinedIDs(snapshot), *c.ids);
        EXPECT_EQ(snapshot.checkedAt, combinedAt);
        EXPECT_TRUE(snapshot.discoveryLimited);
        EXPECT_EQ(snapshot.unavailableSources, c.unavailable);
    }
}

// Uses the host's own reader with a home that does not exist. Having no host is not a fault: the
// count of unavailable sources stays at one, and the whole snapshot must compare equal to that of
// the logs.
TEST(CombinedAgentActivityReader, WithoutAHostTheLogSnapshotPassesUnchanged)
{
    int logPolls = 0;
    CombinedAgentActivityReader reader(
        std::make_unique<CallbackActivityReader>([] { return combinedLogs(); }, logPolls),
        std::make_unique<T3AgentActivityReader>(std::make_shared<MemoryReadOnlyDatabases>(),
                                                T3AgentActivityReader::databasePath(QStringLiteral("/nonexistent"))));
    EXPECT_EQ(pollCombined(reader), AgentActivitySnapshotResult(combinedLogs()));
}

// The two sides are not equal. Without the logs there is no result to show, so their failure
// becomes the poll's failure and asking the host would be wasted work.
TEST(CombinedAgentActivityReader, AFailureOfTheLogsIsThePollsAndTheHostIsNotRead)
{
    const std::vector<AgentActivityPollFailure> failures{
        AgentActivityPollFailure::read(AgentActivityReadError::invalidSource),
        AgentActivityPollFailure::read(AgentActivityReadError::unavailable),
        AgentActivityPollFailure{},
        AgentActivityPollFailure::cancellation(),
    };
    for (const AgentActivityPollFailure& failure : failures) {
        SCOPED_TRACE(failure.error ? rawValue(*failure.error).toStdString() : std::string(failure.cancelled ? "cancelled" : "other"));
        int logPolls = 0;
        int hostPolls = 0;
        CombinedAgentActivityReader reader(
            std::make_unique<CallbackActivityReader>([failure] { return failure; }, logPolls),
            std::make_unique<CallbackActivityReader>([] { return AgentActivitySnapshot{}; }, hostPolls));
        // Compares the whole failure, so the kind of error and the cancelled mark both have to
        // come through unchanged.
        EXPECT_EQ(pollCombined(reader), AgentActivitySnapshotResult(failure));
        EXPECT_EQ(hostPolls, 0);
    }
}

// The cancel flag has to be looked at between the two reads. In the second case the logs deliver a
// full snapshot although the flag has been raised meanwhile; passing on to the host, or returning
// that snapshot, would be wrong.
TEST(CombinedAgentActivityReader, ACancellationWhileTheLogsAreReadEndsThePollBeforeTheHost)
{
    struct Case {
        const char* name;
        bool logsAnswerCancelled; // the log reader noticed the request itself
    };
    const Case cases[] = {{"the log reader stops", true}, {"the log reader had finished", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TokenUsageCancelFlag cancelled = makeTokenUsageCancelFlag();
        int logPolls = 0;
        int hostPolls = 0;
        CombinedAgentActivityReader reader(std::make_unique<CallbackActivityReader>(
                                               [&] {
                                                   // Raised from inside the answer, after the log
                                                   // reader's own check at the start of its poll, so it
                                                   // acts like a request that arrives in the middle of
                                                   // the read.
                                                   cancelled->store(true);
                                                   if (c.logsAnswerCancelled)
                                                       return AgentActivitySnapshotResult(
                                                           AgentActivityPollFailure::cancellation());
                                                   return AgentActivitySnapshotResult(combinedLogs());
                                               },
                                               logPolls),
                                           std::make_unique<CallbackActivityReader>(
                                               [] { return AgentActivitySnapshot{}; }, hostPolls));
        EXPECT_EQ(pollCombined(reader, cancelled),
                  AgentActivitySnapshotResult(AgentActivityPollFailure::cancellation()));
        EXPECT_EQ(logPolls, 1);
        EXPECT_EQ(hostPolls, 0);
    }
}

// A reader is used for many polls, so a failure of the host in one of them must not stick to the
// next.
TEST(CombinedAgentActivityReader, AskedAgainItReadsBothSidesAgain)
{
    int logPolls = 0;
    int hostPolls = 0;
    int hostRound = 0;
    CombinedAgentActivityReader reader(
        std::make_unique<CallbackActivityReader>([] { return combinedLogs(); }, logPolls),
        std::make_unique<CallbackActivityReader>(
            [&]() -> AgentActivitySnapshotResult {
                // The host fails in the first round and is empty in the second, so the unavailable
                // sources go from 1 + 1 = 2 back to 1.
                if (hostRound++ == 0)
                    return AgentActivityPollFailure{};
                return AgentActivitySnapshot{};
            },
            hostPolls));
    const auto first = pollCombined(reader);
    const auto second = pollCombined(reader);
    ASSERT_TRUE(first && std::holds_alternative<AgentActivitySnapshot>(*first));
    ASSERT_TRUE(second && std::holds_alternative<AgentActivitySnapshot>(*second));
    EXPECT_EQ(std::get<AgentActivitySnapshot>(*first).unavailableSources, 2);
    EXPECT_EQ(std::get<AgentActivitySnapshot>(*second).unavailableSources, 1);
    EXPECT_EQ(logPolls, 2);
    EXPECT_EQ(hostPolls, 2);
}

// Follows one reader through a series of polls while the host's database is locked and released.
// The last rows that were read stay listed for a limited time, with the source counted as
// unavailable; after that the plain log row comes back.
TEST(CombinedAgentActivityReader, AHostThatHoldsItsLockKeepsItsLastThreadsMarkedUntilAReadSucceedsOrTheyAreOld)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString path = home.filePath(QStringLiteral("state.sqlite"));
    // The host's file is there (the reader looks at it before it opens it);
    // its threads come from the database in memory. A thread that waits for
    // an approval (its wait has no logged start) and one that finished; while
    // the host holds its lock, every step fails as busy.
    ASSERT_TRUE(placeHostFile(path));
    // Read by the statement below each time it runs, so changing it between polls locks or frees
    // the database without building a new reader.
    bool hostLocked = false;
    const auto databases = std::make_shared<MemoryReadOnlyDatabases>();
    MemoryReadOnlyDatabases::Database database;
    database.statements.insert(T3AgentActivityReader::threadsStatement(), [&hostLocked](const QList<QVariant>&) {
        using Row = MemoryReadOnlyDatabases::Row;
        if (hostLocked)
            return MemoryReadOnlyDatabases::Answer{{}, DatabaseStep::failed};
        return MemoryReadOnlyDatabases::Answer{
            {Row{QByteArray("waits"), QByteArray("codex"), QByteArray("s-waits"), QByteArray("ready"), QVariant(), 1, 0,
                 QVariant(), QVariant(), 0, 0, QVariant()},
             Row{QByteArray("done"), QByteArray("claudeAgent"), QByteArray("s-done"), QByteArray("error"), QVariant(),
                 0, 0, QVariant(), QVariant(), 0, 0, QVariant()}},
            DatabaseStep::done};
    });
    database.statements.insert(T3AgentActivityReader::titleStatement(), MemoryReadOnlyDatabases::rows({}));
    // Filed under the resolved path, since a temporary directory may be reached through a link.
    // The file has to exist by now: canonicalFilePath() gives an empty string for a missing one.
    databases->setDatabase(QFile::encodeName(QFileInfo(path).canonicalFilePath()), database);

    // One clock for both sides: the logs and the host's reader take their time from it, so a step
    // moves them together.
    QDateTime now = combinedAt;
    int logPolls = 0;
    auto logs = [&now] {
        AgentActivitySnapshot snapshot;
        // Has the provider and session id of the host's waiting thread, so it is hidden while that
        // thread is listed. Its return shows that the host's rows were dropped.
        snapshot.sessions = {combinedRow("log-1", TokenUsageProvider::codex, "s-waits")};
        snapshot.checkedAt = now;
        return AgentActivitySnapshotResult(snapshot);
    };
    T3AgentActivityReader::Environment environment;
    environment.now = [&now] { return now; };
    // Has the reader treat the temporary directory as a local volume, whatever disk the test runs
    // on.
    environment.isLocalVolume = [](int) { return true; };
    CombinedAgentActivityReader reader(std::make_unique<CallbackActivityReader>(logs, logPolls),
                                       std::make_unique<T3AgentActivityReader>(databases, path, environment));

    struct Step {
        const char* name;
        qint64 seconds; // after the first poll
        bool locked;
        QStringList ids;
        bool kept; // the host's rows are those of the last read, checked at this poll
        qint64 unavailable;
    };
    // The age is counted from the last read that succeeded, at second 9, not from the first one.
    // At 309 the rows are 300 seconds old and still kept; at 310 they are 301 seconds old and go,
    // which uncovers "log-1". The read at 313 brings them back with no source unavailable.
    const std::vector<Step> steps{
        {"read", 0, false, {"t3:waits", "t3:done"}, false, 0},
        {"the host holds its lock", 3, true, {"t3:waits", "t3:done"}, true, 1},
        {"still locked", 6, true, {"t3:waits", "t3:done"}, true, 1},
        {"read again", 9, false, {"t3:waits", "t3:done"}, false, 0},
        {"locked 300 s after the last read", 309, true, {"t3:waits", "t3:done"}, true, 1},
        {"locked more than 300 s after it", 310, true, {"log-1"}, false, 1},
        {"read once more", 313, false, {"t3:waits", "t3:done"}, false, 0},
    };
    // Carries the reconciled snapshot from one step to the next. It has to live outside the loop,
    // because each step is compared with what was shown before it.
    AgentActivitySnapshot shown;
    std::optional<QDateTime> waitStarted;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Clock and lock are set before the poll, since both are read while it runs.
        now = combinedAt.addSecs(step.seconds);
        hostLocked = step.locked;
        const std::optional<AgentActivitySnapshotResult> answer = pollCombined(reader);
        ASSERT_TRUE(answer && std::holds_alternative<AgentActivitySnapshot>(*answer));
        const AgentActivitySnapshot& snapshot = std::get<AgentActivitySnapshot>(*answer);
        EXPECT_EQ(combinedIDs(snapshot), step.ids);
        EXPECT_EQ(snapshot.unavailableSources, step.unavailable);
        for (const AgentActivitySession& s : snapshot.sessions) {
            if (!s.id.startsWith(QLatin1String("t3:")))
                continue;
            SCOPED_TRACE(s.id.toStdString());
            // Kept as last read while the host holds its lock: never unknown.
            EXPECT_FALSE(s.sourceUnavailable) << step.kept;
            // Kept rows also carry the time of the present poll, not that of the read they came
            // from.
            EXPECT_EQ(s.checkedAt, now);
            EXPECT_EQ(s.appName, QStringLiteral("T3 Code"));
            EXPECT_EQ(rawValue(s.status), rawValue(s.id == QLatin1String("t3:waits") ? AgentActivityStatus::waiting
                                                                                      : AgentActivityStatus::error));
        }
        // As the service shows them: the wait keeps the start of the first
        // poll that saw it for as long as the thread stays listed.
        shown = AgentActivityPresentation::reconcile(snapshot, shown);
        for (const AgentActivitySession& s : shown.sessions) {
            if (s.id != QLatin1String("t3:waits"))
                continue;
            // Takes the start from the first step that shows the thread; later steps are held
            // against it.
            if (!waitStarted)
                waitStarted = s.waitingSince;
            // While the thread stays listed the start does not move. At 310 it is missing, so this
            // line is not reached; at 313 it counts as newly seen and its wait starts at that
            // poll's time.
            EXPECT_EQ(s.waitingSince, step.seconds < 310 ? waitStarted : std::optional<QDateTime>(now));
        }
    }
}

// Builds the reader through forHome() instead of from single parts. An empty home must count as
// nothing found, not as a failure or an unavailable source.
TEST(CombinedAgentActivityReader, TheSystemsReaderOfAnEmptyHomeFindsNoSession)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const auto reader = CombinedAgentActivityReader::forHome(home.path(), {}, std::make_shared<MemoryReadOnlyDatabases>());
    std::optional<AgentActivitySnapshotResult> answer;
    reader->poll(makeTokenUsageCancelFlag(), [&answer](AgentActivitySnapshotResult result) { answer = std::move(result); });
    QElapsedTimer timer;
    timer.start();
    // The limit of 5 seconds turns an answer that does not come into a failed assertion instead of
    // a test that hangs.
    while (!answer && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(answer);
    ASSERT_TRUE(std::holds_alternative<AgentActivitySnapshot>(*answer));
    const AgentActivitySnapshot& snapshot = std::get<AgentActivitySnapshot>(*answer);
    EXPECT_TRUE(snapshot.sessions.empty());
    // Finding nothing is still a finished check, so the time of it has to be set.
    EXPECT_TRUE(snapshot.checkedAt);
    EXPECT_FALSE(snapshot.discoveryLimited);
    EXPECT_EQ(snapshot.unavailableSources, 0);
}

// Records the thread of each step and the number of answers, for two polls asked for in a row
// before the event loop turns.
TEST(CombinedAgentActivityReader, TheSystemsReadersPollOneAfterTheOtherOnOneWorkerAndAnswerOnce)
{
    // Each poll of the two readers would otherwise wake a worker of each and
    // the main thread after each: with the logs and the host read in one job,
    // a poll every 3 seconds wakes one worker and the main thread once.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString path = home.filePath(QStringLiteral("state.sqlite"));
    ASSERT_TRUE(placeHostFile(path));
    const auto databases = std::make_shared<MemoryReadOnlyDatabases>();
    MemoryReadOnlyDatabases::Database database;
    database.statements.insert(T3AgentActivityReader::threadsStatement(), MemoryReadOnlyDatabases::rows({}));
    database.statements.insert(T3AgentActivityReader::titleStatement(), MemoryReadOnlyDatabases::rows({}));
    databases->setDatabase(QFile::encodeName(QFileInfo(path).canonicalFilePath()), database);

    struct Case {
        const char* name;
        bool cancelWhileDiscovering; // the first poll is told to stop
        int answers;                 // of both polls
        int hostReads;
    };
    // When the first poll is told to stop during its log search, it gives no answer and does not
    // get to the host. Only the second poll adds to the counts then, hence one of each.
    const Case cases[] = {
        {"two polls", false, 2, 2},
        {"a poll told to stop while the logs are searched, then one more", true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TokenUsageCancelFlag first = makeTokenUsageCancelFlag();
        int discoveries = 0;
        std::vector<QThread*> threads; // of every step, in the order they ran
        // Raised while the readers run and read by the test on its own thread, hence atomic.
        std::atomic<int> hostReads{0};
        // Guards the list even if steps were to run on different threads, which is the very thing
        // the test has to be able to detect.
        QMutex threadsLock;
        const auto ranOn = [&] {
            QMutexLocker lock(&threadsLock);
            threads.push_back(QThread::currentThread());
        };
        auto logs = std::make_unique<AgentActivityReaderWorker>(
            16, 15,
            [&](const std::atomic<bool>*) -> AgentActivityReader::DiscoveryResult {
                ranOn();
                // Only the first search raises the flag, and it is the first poll's own flag, so
                // the second poll runs to its end.
                if (++discoveries == 1 && c.cancelWhileDiscovering)
                    first->store(true);
                return TokenUsageDiscoveryResult{};
            },
            AgentActivityReader::Environment{{}, [](int) { return true; }});
        T3AgentActivityReader::Environment environment;
        environment.now = [] { return combinedAt; };
        // Serves as a probe: the host's reader asks this about its file when it reads, so each
        // call marks one host read and the thread it ran on.
        environment.isLocalVolume = [&](int) {
            ranOn();
            ++hostReads;
            return true;
        };
        CombinedAgentActivityReader reader(std::move(logs),
                                           std::make_unique<T3AgentActivityReader>(databases, path, environment));
        std::vector<AgentActivitySnapshotResult> answers;
        bool last = false;
        const auto answered = [&](AgentActivitySnapshotResult result) {
            // Whatever thread the reading is done on, the answer has to be delivered on the
            // application's main thread.
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            answers.push_back(std::move(result));
        };
        reader.poll(first, answered);
        // Polls run in order: once the second has answered, the first has
        // answered too, or never will.
        reader.poll(makeTokenUsageCancelFlag(), [&](AgentActivitySnapshotResult result) {
            answered(std::move(result));
            last = true;
        });
        QElapsedTimer timer;
        timer.start();
        while (!last && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // One more turn of the loop, so that a surplus answer still queued would be counted below.
        QCoreApplication::processEvents();
        ASSERT_TRUE(last);
        EXPECT_EQ(int(answers.size()), c.answers);
        EXPECT_EQ(hostReads.load(), c.hostReads);
        ASSERT_FALSE(threads.empty());
        // The first step must have left the main thread, and the loop below holds all others to
        // that same thread. Together they show one worker for both readers and both polls.
        EXPECT_NE(threads.front(), QCoreApplication::instance()->thread());
        for (QThread* thread : threads)
            EXPECT_EQ(thread, threads.front());
        for (const AgentActivitySnapshotResult& result : answers) {
            ASSERT_TRUE(std::holds_alternative<AgentActivitySnapshot>(result));
            EXPECT_TRUE(std::get<AgentActivitySnapshot>(result).sessions.empty());
            EXPECT_EQ(std::get<AgentActivitySnapshot>(result).unavailableSources, 0);
        }
    }
}
