/*
 * Checks how agent threads from a host database are combined with sessions found in logs, and what
 * the database reader answers when it finds no database. The policy tests build snapshots with the
 * helpers below, hand them to merge or keepLastThreads, and compare row order, limits and counts.
 * merge takes the log snapshot first and the host snapshot second, although host rows lead the
 * result. keepLastThreads fills gaps in an incomplete read from the last complete one, given the
 * current time. The reader test instead starts a poll and processes events until an answer or a
 * timeout.
 */
#include "agents/T3AgentActivityPolicy.h"
#include "agents/T3AgentActivityReader.h"
#include "platform/memory/MemoryReadOnlyDatabases.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace pierlane;

namespace {

// The base for the row and check times below. The trailing Z makes it UTC, so the local time zone
// has no influence.
const QDateTime mergeLogsAt = QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00.000Z"), Qt::ISODateWithMs);

// The two optional identifiers steer the merge: a row without a session identifier matches
// nothing, and one with an agent identifier is a sub-agent row. checkedAt is left unset, which the
// last test relies on to tell fresh rows from kept ones.
AgentActivitySession mergeRow(const QString& id, TokenUsageProvider provider, std::optional<QString> sessionID,
                              std::optional<QString> agentID = std::nullopt)
{
    AgentActivitySession s;
    s.id = id;
    s.provider = provider;
    s.sessionID = std::move(sessionID);
    s.agentID = std::move(agentID);
    s.status = AgentActivityStatus::running;
    // The same for all rows, so the order the tests expect comes from list position and not from
    // time.
    s.lastEventAt = mergeLogsAt;
    return s;
}

AgentActivitySnapshot mergeSnapshot(std::vector<AgentActivitySession> sessions, std::optional<QDateTime> checkedAt,
                                    bool limited = false, qint64 unavailable = 0)
{
    AgentActivitySnapshot snapshot;
    snapshot.sessions = std::move(sessions);
    snapshot.checkedAt = checkedAt;
    snapshot.discoveryLimited = limited;
    snapshot.unavailableSources = unavailable;
    return snapshot;
}

// Keeps list order, so comparing the result checks the order of rows as well as which ones are
// present.
QStringList mergedIDs(const AgentActivitySnapshot& snapshot)
{
    QStringList ids;
    for (const AgentActivitySession& s : snapshot.sessions)
        ids << s.id;
    return ids;
}

// The prefix goes into the session identifier too. "log" gives row log0 with session log-session-0
// and "t3:" gives t3:-session-0, so numbered host and log rows never fold into each other and row
// counts simply add up.
std::vector<AgentActivitySession> numberedRows(const char* prefix, int count)
{
    std::vector<AgentActivitySession> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(mergeRow(QString::fromLatin1(prefix) + QString::number(i), TokenUsageProvider::codex,
                                QString::fromLatin1(prefix) + QStringLiteral("-session-") + QString::number(i)));
    return rows;
}

} // namespace

TEST(T3AgentActivityPolicy, AnEmptyHostSnapshotLeavesTheLogSnapshotAsItWas)
{
    using P = TokenUsageProvider;
    // Covers an unset check time, limits without rows, a main and a sub-agent row sharing one
    // session, a row without a session, and a list already at 32 rows.
    const std::vector<AgentActivitySnapshot> logs{
        mergeSnapshot({}, std::nullopt),
        mergeSnapshot({}, mergeLogsAt, true, 2),
        mergeSnapshot({mergeRow(QStringLiteral("b"), P::claude, QStringLiteral("s1")),
                       mergeRow(QStringLiteral("a"), P::codex, std::nullopt),
                       mergeRow(QStringLiteral("c"), P::claude, QStringLiteral("s1"), QStringLiteral("agent-1"))},
                      mergeLogsAt, false, 1),
        mergeSnapshot(numberedRows("log", 32), mergeLogsAt, true, 0),
    };
    for (size_t i = 0; i < logs.size(); ++i) {
        SCOPED_TRACE(i);
        // Whole snapshots are compared, so merging with an empty host must also leave the check
        // time, flag and count untouched.
        EXPECT_EQ(T3AgentActivityPolicy::merge(logs[i], AgentActivitySnapshot{}), logs[i]);
    }
}

// A log row is dropped only when a host row has the same provider and session identifier and the
// log row has no agent identifier. If one of these differs or is missing, both rows stay.
TEST(T3AgentActivityPolicy, HostThreadsComeFirstAndStandForTheirMainSessions)
{
    using P = TokenUsageProvider;
    struct Case {
        const char* name;
        std::vector<AgentActivitySession> host;
        std::vector<AgentActivitySession> logs;
        QStringList ids;
    };
    // Shared by several cases on purpose, so that only the provider or the agent identifier can
    // decide whether a row is folded.
    const QString shared = QStringLiteral("0197c2d4-shared");
    const std::vector<Case> cases{
        {"a claude main row is folded into the claude thread",
         {mergeRow(QStringLiteral("t3:thread"), P::claude, shared)},
         {mergeRow(QStringLiteral("log-main"), P::claude, shared)},
         {"t3:thread"}},
        {"a sub-agent row of that session stays",
         {mergeRow(QStringLiteral("t3:thread"), P::claude, shared)},
         {mergeRow(QStringLiteral("log-main"), P::claude, shared),
          mergeRow(QStringLiteral("log-sub"), P::claude, shared, QStringLiteral("agent-7"))},
         {"t3:thread", "log-sub"}},
        {"a codex thread does not stand for a claude session",
         {mergeRow(QStringLiteral("t3:thread"), P::codex, shared)},
         {mergeRow(QStringLiteral("log-main"), P::claude, shared)},
         {"t3:thread", "log-main"}},
        {"rows without a session identifier are kept on both sides",
         {mergeRow(QStringLiteral("t3:a"), P::codex, std::nullopt)},
         {mergeRow(QStringLiteral("log-a"), P::codex, std::nullopt)},
         {"t3:a", "log-a"}},
        {"other sessions keep their order after the host's",
         {mergeRow(QStringLiteral("t3:2"), P::codex, QStringLiteral("two")),
          mergeRow(QStringLiteral("t3:1"), P::codex, QStringLiteral("one"))},
         {mergeRow(QStringLiteral("log-z"), P::codex, QStringLiteral("zed")),
          mergeRow(QStringLiteral("log-1"), P::codex, QStringLiteral("one")),
          mergeRow(QStringLiteral("log-y"), P::claude, QStringLiteral("why"))},
         {"t3:2", "t3:1", "log-z", "log-y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AgentActivitySnapshot merged = T3AgentActivityPolicy::merge(mergeSnapshot(c.logs, mergeLogsAt),
                                                                          mergeSnapshot(c.host, std::nullopt));
        // In the last case log-1 has the session "one" of t3:1 and disappears. The rest keeps its
        // given order, t3:2, t3:1, log-z, log-y, with no sorting.
        EXPECT_EQ(mergedIDs(merged), c.ids);
        // Folding a row is not a loss, so it must not mark the list as cut short.
        EXPECT_FALSE(merged.discoveryLimited);
    }
}

// 16 and 17 rows make 33, so one is cut and the result is marked limited; 16 and 16 make exactly
// 32 and are not. A limit on either input also carries over, as with 3 and 4 rows, and the
// unavailable counts are added: 1 and 2 give 3.
TEST(T3AgentActivityPolicy, ListsAtMost32RowsAndAddsUpWhatWasUnavailable)
{
    struct Case {
        int host, logs;
        bool hostLimited, logsLimited;
        qint64 hostUnavailable, logsUnavailable;
        size_t rows;
        bool limited;
        qint64 unavailable;
    };
    const Case cases[] = {
        {16, 17, false, false, 0, 0, 32, true, 0},
        {16, 16, false, false, 0, 0, 32, false, 0},
        {0, 32, false, false, 1, 0, 32, false, 1},
        {3, 4, true, false, 1, 2, 7, true, 3},
        {3, 4, false, true, 0, 2, 7, true, 2},
        {0, 0, false, false, 1, 0, 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.host << " host rows, " << c.logs << " log rows");
        const QDateTime hostAt = mergeLogsAt.addSecs(-30);
        const AgentActivitySnapshot merged = T3AgentActivityPolicy::merge(
            mergeSnapshot(numberedRows("log", c.logs), mergeLogsAt, c.logsLimited, c.logsUnavailable),
            mergeSnapshot(numberedRows("t3:", c.host), hostAt, c.hostLimited, c.hostUnavailable));
        EXPECT_EQ(merged.sessions.size(), c.rows);
        EXPECT_EQ(merged.discoveryLimited, c.limited);
        EXPECT_EQ(merged.unavailableSources, c.unavailable);
        // The host was checked 30 seconds earlier, yet the log time is expected in every case,
        // even the last one, where neither side has rows.
        EXPECT_EQ(merged.checkedAt, mergeLogsAt);
        // front() on an empty list is undefined, so cases without host rows skip this check.
        if (c.host > 0) {
            EXPECT_EQ(merged.sessions.front().id, QStringLiteral("t3:0"));
        }
    }
}

TEST(T3AgentActivityReader, FindsNoHostDatabase)
{
    // The static databasePath builds the path from a home directory; the call without arguments
    // below returns the path the reader holds.
    T3AgentActivityReader reader(std::make_shared<MemoryReadOnlyDatabases>(),
                                 T3AgentActivityReader::databasePath(QStringLiteral("/home/someone")));
    EXPECT_EQ(reader.databasePath(), QStringLiteral("/home/someone/.t3/userdata/state.sqlite"));
    struct Case {
        const char* name;
        bool cancelled;
        // Either a snapshot or a failure. A missing database gives a plain empty snapshot, so
        // having no host is not reported as an error.
        AgentActivitySnapshotResult answer;
    };
    const std::vector<Case> cases{
        {"a poll", false, AgentActivitySnapshot{}},
        {"a poll told to stop", true, AgentActivityPollFailure::cancellation()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TokenUsageCancelFlag cancel = makeTokenUsageCancelFlag();
        // Set before the poll starts, so the poll is already told to stop when its work begins.
        cancel->store(c.cancelled);
        std::optional<AgentActivitySnapshotResult> answer;
        bool answered = false;
        reader.poll(cancel, [&answer, &answered](AgentActivitySnapshotResult result) {
            answer = std::move(result);
            answered = true;
        });
        // The poll runs on the reader's worker; a poll told to stop may
        // never answer.
        for (int i = 0; i < (c.cancelled ? 50 : 3000) && !answered; ++i) {
            // Lets queued events run while waiting. With 10 ms a round, a normal poll gets about
            // 30 seconds and a stopped one about half a second.
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        // One more pass for events that arrived during the last sleep.
        QCoreApplication::processEvents();
        // A normal poll that never answered is still compared and fails, because the empty
        // optional differs from the expected answer. A stopped poll may stay silent, but if it
        // answers, it must report cancellation.
        if (answered || !c.cancelled) {
            EXPECT_EQ(answer, c.answer);
        }
    }
}

TEST(T3AgentActivityPolicy, AnIncompleteReadKeepsTheThreadsOfTheLastCompleteOneItLacks)
{
    const QDateTime lastAt = mergeLogsAt.addSecs(-60);
    const AgentActivitySession a = mergeRow(QStringLiteral("t3:a"), TokenUsageProvider::codex, QStringLiteral("sa"));
    const AgentActivitySession b = mergeRow(QStringLiteral("t3:b"), TokenUsageProvider::claude, QStringLiteral("sb"));
    const AgentActivitySession fresh =
        mergeRow(QStringLiteral("t3:fresh"), TokenUsageProvider::codex, QStringLiteral("sf"));
    // b stands before a, so the expected lists show that kept rows follow the order of the last
    // read and are not sorted.
    const AgentActivitySnapshot last = mergeSnapshot({b, a}, lastAt);
    // The one unavailable source is what marks this read as incomplete.
    const AgentActivitySnapshot nothingRead = mergeSnapshot({}, std::nullopt, false, 1);
    // The fresh row plus t3:0 to t3:14 makes 16. The last read held t3:0 to t3:15, so its final
    // row no longer fits once the fresh one is placed first.
    QStringList sixteen{QStringLiteral("t3:fresh")};
    for (int i = 0; i < 15; ++i)
        sixteen << QStringLiteral("t3:%1").arg(i);
    struct Case {
        const char* name;
        AgentActivitySnapshot incomplete;
        AgentActivitySnapshot last;
        QDateTime now;
        QStringList ids;
        QStringList marked; // kept from the last read, checked at `now`
        bool limited;
    };
    // The age limit includes its edge: a last read exactly 300 s old is still used, while one a
    // millisecond older, at 300,001 ms, adds nothing.
    const std::vector<Case> cases{
        {"nothing read", nothingRead, last, mergeLogsAt, {"t3:b", "t3:a"}, {"t3:b", "t3:a"}, false},
        {"a row read before the read stopped stands for its kept one",
         mergeSnapshot({a}, mergeLogsAt, false, 1), last, mergeLogsAt, {"t3:a", "t3:b"}, {"t3:b"}, false},
        {"a last read 300 s old", nothingRead, last, lastAt.addSecs(300), {"t3:b", "t3:a"}, {"t3:b", "t3:a"},
         false},
        {"a last read older than 300 s", nothingRead, last, lastAt.addMSecs(300'001), {}, {}, false},
        {"no complete read yet", nothingRead, AgentActivitySnapshot{}, mergeLogsAt, {}, {}, false},
        {"a limited last read of 16 threads", mergeSnapshot({fresh}, mergeLogsAt, false, 1),
         mergeSnapshot(numberedRows("t3:", 16), lastAt, true), mergeLogsAt, sixteen, sixteen.mid(1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AgentActivitySnapshot kept = T3AgentActivityPolicy::keepLastThreads(c.incomplete, c.last, c.now);
        EXPECT_EQ(mergedIDs(kept), c.ids);
        // Filling in old rows does not make the read complete, so its count of unavailable sources
        // must remain.
        EXPECT_EQ(kept.unavailableSources, 1);
        EXPECT_EQ(kept.discoveryLimited, c.limited);
        for (const AgentActivitySession& s : kept.sessions) {
            SCOPED_TRACE(s.id.toStdString());
            const bool marked = c.marked.contains(s.id);
            // Kept as last read, not unknown: it stays counted and selected.
            EXPECT_FALSE(s.sourceUnavailable);
            // Kept rows are stamped with the current time, while rows from this read keep their
            // unset value. In the second case t3:a was read again and has none, and t3:b is
            // stamped.
            EXPECT_EQ(s.checkedAt, marked ? std::optional<QDateTime>(c.now) : std::nullopt);
        }
    }
}
