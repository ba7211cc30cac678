/*
 * Checks how activity rows are prepared for display: ordered and filtered by sessions, given a
 * waiting start by reconcile, and turned into text by waitingLabel and name. Sorting and filtering
 * use the status as shown at the snapshot's check time, not the stored one. Reconcile takes a
 * fresh snapshot and the previous one, so its result has to be passed on to the next call for a
 * wait to keep its first date. Helpers build the rows around one fixed time.
 */
#include "agents/AgentActivityPresentation.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>

#include <optional>
#include <vector>

using namespace pierlane;

namespace {

const QDateTime presentationNow =
    QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00.000Z"), Qt::ISODateWithMs);

// A row whose last event lies `ageMs` milliseconds before `presentationNow`
// (after it when negative), or has no time when `ageMs` is absent.
AgentActivitySession presentedRow(const char* id, AgentActivityStatus status, std::optional<qint64> ageMs,
                                  TokenUsageProvider provider = TokenUsageProvider::claude)
{
    AgentActivitySession s;
    s.id = QString::fromLatin1(id);
    s.provider = provider;
    s.status = status;
    // A positive age moves the event back and a negative one ahead: -61,000 puts it at 12:01:01.
    if (ageMs)
        s.lastEventAt = presentationNow.addMSecs(-*ageMs);
    return s;
}

QStringList presentedIDs(const std::vector<AgentActivitySession>& sessions)
{
    QStringList ids;
    for (const AgentActivitySession& s : sessions)
        ids << s.id;
    return ids;
}

// `checkedAt` also serves as the present when sessions judges the rows. Passing no value makes it
// use the real clock instead.
AgentActivitySnapshot presentedSnapshot(std::vector<AgentActivitySession> sessions,
                                        std::optional<QDateTime> checkedAt = presentationNow)
{
    AgentActivitySnapshot snapshot;
    snapshot.sessions = std::move(sessions);
    snapshot.checkedAt = checkedAt;
    return snapshot;
}

} // namespace

// The order is waiting, running, error, finished, then the rest. Interrupted, unknown and stale
// share the last rank, so the event time decides among them, and after it the id. The active list
// keeps the same order but only the rows shown as waiting or running.
TEST(AgentActivityPresentation, OrdersByShownStatusThenLatestEventThenId)
{
    struct Case {
        const char* name;
        std::vector<AgentActivitySession> rows;
        QStringList full;
        QStringList active;
    };
    using S = AgentActivityStatus;
    // The shared last rank shows in two cases: unknown comes before interrupted when its event is
    // newer (a before b), but after it when the times are equal and the ids decide (i before u). A
    // running row 301 s old is shown as stale and falls into this rank, so it comes after
    // finished; at exactly 300 s it still leads.
    const std::vector<Case> cases{
        {"an old wait comes before fresh running",
         {presentedRow("run", S::running, 1'000), presentedRow("wait", S::waiting, 86'400'000)},
         {"wait", "run"},
         {"wait", "run"}},
        {"the ranks win over later events and smaller ids",
         {presentedRow("a", S::unknown, 10'000), presentedRow("b", S::interrupted, 20'000),
          presentedRow("c", S::finished, 30'000), presentedRow("d", S::error, 40'000),
          presentedRow("e", S::running, 50'000), presentedRow("f", S::waiting, 60'000)},
         {"f", "e", "d", "c", "a", "b"},
         {"f", "e"}},
        {"the ranks in turn",
         {presentedRow("i", S::interrupted, 1'000), presentedRow("f", S::finished, 1'000),
          presentedRow("e", S::error, 1'000), presentedRow("r", S::running, 1'000), presentedRow("w", S::waiting, 1'000),
          presentedRow("u", S::unknown, 1'000)},
         {"w", "r", "e", "f", "i", "u"},
         {"w", "r"}},
        {"running 301 s ago ranks with the rest and is not active",
         {presentedRow("late", S::running, 301'000), presentedRow("int", S::interrupted, 1'000),
          presentedRow("fin", S::finished, 5'000)},
         {"fin", "int", "late"},
         {}},
        {"running exactly 300 s ago still runs",
         {presentedRow("fin", S::finished, 1'000), presentedRow("edge", S::running, 300'000)},
         {"edge", "fin"},
         {"edge"}},
        {"61 s in the future ranks last and is not active",
         {presentedRow("ahead", S::running, -61'000), presentedRow("fin", S::finished, 1'000)},
         {"fin", "ahead"},
         {}},
        {"59 s in the future is trusted",
         {presentedRow("now", S::running, 0), presentedRow("ahead", S::running, -59'000)},
         {"ahead", "now"},
         {"ahead", "now"}},
        {"equal rank and time go by id",
         {presentedRow("b", S::finished, 2'000), presentedRow("a", S::finished, 2'000),
          presentedRow("c", S::finished, 2'000)},
         {"a", "b", "c"},
         {}},
        {"a time beats no time within a rank, missing times go by id",
         {presentedRow("z", S::unknown, std::nullopt), presentedRow("y", S::unknown, std::nullopt),
          presentedRow("x", S::unknown, 600'000)},
         {"x", "y", "z"},
         {}},
        {"the newest event first within a rank",
         {presentedRow("old", S::waiting, 90'000), presentedRow("new", S::waiting, 10'000),
          presentedRow("mid", S::waiting, 50'000)},
         {"new", "mid", "old"},
         {"new", "mid", "old"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AgentActivitySnapshot snapshot = presentedSnapshot(c.rows);
        // The full and the active list come from the same snapshot, so they can differ only
        // through the last argument.
        EXPECT_EQ(presentedIDs(AgentActivityPresentation::sessions(snapshot, std::nullopt, false)), c.full);
        EXPECT_EQ(presentedIDs(AgentActivityPresentation::sessions(snapshot, std::nullopt, true)), c.active);
    }
}

// A row is active only if it is shown as waiting or running. A wait stays active at any age, but
// an unavailable source, catching up, a partial line or a missing event time turns the shown
// status into unknown and drops the row.
TEST(AgentActivityPresentation, TheActiveFilterDropsRowsInDoubt)
{
    struct Case {
        const char* name;
        AgentActivitySession row;
        bool kept;
    };
    using S = AgentActivityStatus;
    // The row is taken by value, so each case marks its own copy.
    auto marked = [](AgentActivitySession s, bool unavailable, bool catchingUp, bool partialLine) {
        s.sourceUnavailable = unavailable;
        s.catchingUp = catchingUp;
        s.partialLine = partialLine;
        return s;
    };
    const std::vector<Case> cases{
        {"running now", presentedRow("r", S::running, 1'000), true},
        {"waiting long ago", presentedRow("w", S::waiting, 86'400'000), true},
        {"source unavailable", marked(presentedRow("w", S::waiting, 1'000), true, false, false), false},
        {"catching up", marked(presentedRow("r", S::running, 1'000), false, true, false), false},
        {"partial line", marked(presentedRow("r", S::running, 1'000), false, false, true), false},
        {"no event time", presentedRow("w", S::waiting, std::nullopt), false},
        {"unknown", presentedRow("u", S::unknown, 1'000), false},
        {"finished", presentedRow("f", S::finished, 1'000), false},
        {"error", presentedRow("e", S::error, 1'000), false},
        {"interrupted", presentedRow("i", S::interrupted, 1'000), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto listed = AgentActivityPresentation::sessions(presentedSnapshot({c.row}), std::nullopt, true);
        EXPECT_EQ(listed.size(), c.kept ? 1u : 0u);
    }
}

// Without a provider the rows of both are mixed in the usual order. a1 and c1 wait with equal
// event times, so the id puts a1 first; then come a2, running, and c2, finished.
TEST(AgentActivityPresentation, AProviderKeepsOnlyItsOwnSessions)
{
    using S = AgentActivityStatus;
    const AgentActivitySnapshot snapshot = presentedSnapshot({
        presentedRow("c1", S::waiting, 1'000, TokenUsageProvider::codex),
        presentedRow("a1", S::waiting, 1'000, TokenUsageProvider::claude),
        presentedRow("c2", S::finished, 1'000, TokenUsageProvider::codex),
        presentedRow("a2", S::running, 2'000, TokenUsageProvider::claude),
    });
    struct Case {
        std::optional<TokenUsageProvider> provider;
        bool activeOnly;
        QStringList ids;
    };
    const std::vector<Case> cases{
        {TokenUsageProvider::codex, false, {"c1", "c2"}},
        {TokenUsageProvider::codex, true, {"c1"}},
        {TokenUsageProvider::claude, false, {"a1", "a2"}},
        {TokenUsageProvider::claude, true, {"a1", "a2"}},
        {std::nullopt, false, {"a1", "c1", "a2", "c2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ids.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(presentedIDs(AgentActivityPresentation::sessions(snapshot, c.provider, c.activeOnly)), c.ids);
    }
}

TEST(AgentActivityPresentation, ASnapshotWithoutCheckTimeIsJudgedNow)
{
    using S = AgentActivityStatus;
    // The real clock is needed here, since sessions has no check time to go by. Ages of 10 s and
    // 3,600 s lie far enough from the 300 s limit that the running time of the test does not
    // matter.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    AgentActivitySession fresh = presentedRow("fresh", S::running, std::nullopt);
    fresh.lastEventAt = now.addSecs(-10);
    AgentActivitySession old = presentedRow("old", S::running, std::nullopt);
    old.lastEventAt = now.addSecs(-3600);
    const AgentActivitySnapshot snapshot = presentedSnapshot({old, fresh}, std::nullopt);
    // The old row is shown as stale and so ranks after the fresh one, although it was put in first
    // and both are stored as running.
    EXPECT_EQ(presentedIDs(AgentActivityPresentation::sessions(snapshot, std::nullopt, false)),
              QStringList({"fresh", "old"}));
    EXPECT_EQ(presentedIDs(AgentActivityPresentation::sessions(snapshot, std::nullopt, true)), QStringList({"fresh"}));
}

// The log gives no start for this wait, so the check time of the first poll that saw it stands in,
// marked as observed. Each step passes the previous result on, as the date lives only there.
TEST(AgentActivityPresentation, ReconcileDatesAWaitFromTheFirstPollThatSawIt)
{
    using S = AgentActivityStatus;
    const QDateTime t1 = presentationNow;
    const QDateTime t2 = presentationNow.addSecs(3);
    const QDateTime t3 = presentationNow.addSecs(6);
    const QDateTime t4 = presentationNow.addSecs(9);
    AgentActivitySession waiting = presentedRow("w", S::waiting, 0);
    waiting.sessionID = QStringLiteral("s1");

    const AgentActivitySnapshot first =
        AgentActivityPresentation::reconcile(presentedSnapshot({waiting}, t1), AgentActivitySnapshot{});
    ASSERT_EQ(first.sessions.size(), 1u);
    EXPECT_EQ(first.sessions[0].waitingSince, t1);
    EXPECT_TRUE(first.sessions[0].waitingTimeIsObserved);
    EXPECT_EQ(first.checkedAt, t1);

    // The new row again has no start. It takes t1 from the previous snapshot and not its own check
    // time t2, otherwise the wait would seem to begin anew with each poll.
    const AgentActivitySnapshot second = AgentActivityPresentation::reconcile(presentedSnapshot({waiting}, t2), first);
    EXPECT_EQ(second.sessions[0].waitingSince, t1);
    EXPECT_TRUE(second.sessions[0].waitingTimeIsObserved);
    EXPECT_EQ(second.checkedAt, t2);

    AgentActivitySession running = waiting;
    running.status = S::running;
    const AgentActivitySnapshot third = AgentActivityPresentation::reconcile(presentedSnapshot({running}, t3), second);
    // A row that is not waiting passes through unchanged and takes over no waiting date.
    EXPECT_EQ(third.sessions[0], running);

    const AgentActivitySnapshot fourth = AgentActivityPresentation::reconcile(presentedSnapshot({waiting}, t4), third);
    // The third snapshot holds no wait for this row, so a new one begins at t4; the earlier t1 is
    // gone.
    EXPECT_EQ(fourth.sessions[0].waitingSince, t4);
    EXPECT_TRUE(fourth.sessions[0].waitingTimeIsObserved);
}

// A wait is carried over only when id, provider, session id and agent id all agree. Otherwise the
// row counts as newly waiting and gets the present check time.
TEST(AgentActivityPresentation, ReconcileMatchesTheSameSessionOnly)
{
    using S = AgentActivityStatus;
    const QDateTime earlier = presentationNow.addSecs(-120);
    AgentActivitySession before = presentedRow("w", S::waiting, 0);
    before.sessionID = QStringLiteral("s1");
    before.waitingSince = earlier;
    // A date with the flag off stands for a start known from the log. The matching row must
    // receive the flag along with the date, so its wait does not become a mere lower bound.
    before.waitingTimeIsObserved = false;
    const AgentActivitySnapshot previous = presentedSnapshot({before}, earlier);

    struct Case {
        const char* name;
        void (*change)(AgentActivitySession&);
        std::optional<QDateTime> since;
        bool observed;
    };
    const std::vector<Case> cases{
        {"same row", [](AgentActivitySession&) {}, earlier, false},
        {"other id", [](AgentActivitySession& s) { s.id = QStringLiteral("x"); }, presentationNow, true},
        {"other provider", [](AgentActivitySession& s) { s.provider = TokenUsageProvider::codex; }, presentationNow,
         true},
        {"other session", [](AgentActivitySession& s) { s.sessionID = QStringLiteral("s2"); }, presentationNow, true},
        {"no session id", [](AgentActivitySession& s) { s.sessionID.reset(); }, presentationNow, true},
        {"a sub-agent", [](AgentActivitySession& s) { s.agentID = QStringLiteral("a1"); }, presentationNow, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentActivitySession now = before;
        // The start is cleared, as in a row fresh from a poll; with one set, reconcile would have
        // nothing to fill in.
        now.waitingSince.reset();
        now.waitingTimeIsObserved = false;
        c.change(now);
        const AgentActivitySnapshot result =
            AgentActivityPresentation::reconcile(presentedSnapshot({now}, presentationNow), previous);
        ASSERT_EQ(result.sessions.size(), 1u);
        EXPECT_EQ(result.sessions[0].waitingSince, c.since);
        EXPECT_EQ(result.sessions[0].waitingTimeIsObserved, c.observed);
    }
}

// A start that the row already has wins over the previous snapshot, even though that one holds an
// earlier date for the same row.
TEST(AgentActivityPresentation, ReconcileLeavesLoggedWaitsAndOtherRowsAlone)
{
    using S = AgentActivityStatus;
    AgentActivitySession logged = presentedRow("logged", S::waiting, 0);
    logged.waitingSince = presentationNow.addSecs(-40);
    AgentActivitySession finished = presentedRow("fin", S::finished, 1'000);
    AgentActivitySession oldWait = logged;
    oldWait.waitingSince = presentationNow.addSecs(-999);
    oldWait.waitingTimeIsObserved = true;

    AgentActivitySnapshot fresh = presentedSnapshot({logged, finished});
    // The limits and counts describe the latest poll, so they come from `fresh`: 2 unavailable
    // sources, not the previous 5.
    fresh.discoveryLimited = true;
    fresh.unavailableSources = 2;
    AgentActivitySnapshot previous = presentedSnapshot({oldWait}, presentationNow.addSecs(-3));
    previous.unavailableSources = 5;
    // The whole snapshots are compared, so this also shows that the finished row and the flag of
    // the logged wait are left alone.
    EXPECT_EQ(AgentActivityPresentation::reconcile(fresh, previous), fresh);
}

// With no check time there is no date to give the wait. It is still marked as observed, and
// without a start it gets no label.
TEST(AgentActivityPresentation, ReconcileWithoutCheckTimeMarksTheWaitObservedWithoutADate)
{
    AgentActivitySession waiting = presentedRow("w", AgentActivityStatus::waiting, 0);
    const AgentActivitySnapshot result =
        AgentActivityPresentation::reconcile(presentedSnapshot({waiting}, std::nullopt), AgentActivitySnapshot{});
    ASSERT_EQ(result.sessions.size(), 1u);
    EXPECT_FALSE(result.sessions[0].waitingSince);
    EXPECT_TRUE(result.sessions[0].waitingTimeIsObserved);
    EXPECT_EQ(AgentActivityPresentation::waitingLabel(result.sessions[0], presentationNow), std::nullopt);
}

// Parts of a unit are cut off, not rounded: 59,900 ms is 59s, and 7,319,999 ms is 2h 1m. Below a
// minute only seconds are shown, below an hour minutes and seconds, and from an hour on hours and
// minutes. The top is 365 days, 365 x 24 = 8,760 hours, so 400 days shows 8760h 0m.
TEST(AgentActivityPresentation, WaitingLabelsFollowTheTable)
{
    struct Case {
        qint64 elapsedMs;
        bool observed;
        const char* label;
    };
    // An observed start is only when a poll first saw the wait, which may have begun earlier, so
    // its label has a greater-or-equal sign in front: 125,000 ms gives 2m 5s after the sign.
    const std::vector<Case> cases{
        {0, false, "0s"},
        {42'000, false, "42s"},
        {59'900, false, "59s"},
        {60'000, false, "1m 0s"},
        {303'000, false, "5m 3s"},
        {3'599'000, false, "59m 59s"},
        {3'600'000, false, "1h 0m"},
        {7'260'000, false, "2h 1m"},
        {7'319'999, false, "2h 1m"},
        {400LL * 86'400'000, false, "8760h 0m"},
        {125'000, true, "\u22652m 5s"},
        {5'000, true, "\u22655s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The event lies at the present time, so the row is shown as waiting however long ago the
        // wait itself began.
        AgentActivitySession s = presentedRow("w", AgentActivityStatus::waiting, 0);
        s.waitingSince = presentationNow.addMSecs(-c.elapsedMs);
        s.waitingTimeIsObserved = c.observed;
        EXPECT_EQ(AgentActivityPresentation::waitingLabel(s, presentationNow), QString::fromUtf8(c.label));
    }
}

// A label needs a row that is shown as waiting and a start that is not in the future. Without the
// change each row here would be labelled 30s.
TEST(AgentActivityPresentation, NoWaitingLabelWhenTheWaitIsNotShown)
{
    struct Case {
        const char* name;
        void (*change)(AgentActivitySession&);
    };
    // A start 1 ms after the present already gives no label, whereas one exactly at the present
    // gives 0s in the table above. The last two cases leave the stored status as waiting, but the
    // event time makes the shown one unknown.
    const std::vector<Case> cases{
        {"running", [](AgentActivitySession& s) { s.status = AgentActivityStatus::running; }},
        {"finished", [](AgentActivitySession& s) { s.status = AgentActivityStatus::finished; }},
        {"source unavailable", [](AgentActivitySession& s) { s.sourceUnavailable = true; }},
        {"catching up", [](AgentActivitySession& s) { s.catchingUp = true; }},
        {"partial line", [](AgentActivitySession& s) { s.partialLine = true; }},
        {"no start", [](AgentActivitySession& s) { s.waitingSince.reset(); }},
        {"start after now", [](AgentActivitySession& s) { s.waitingSince = presentationNow.addMSecs(1); }},
        {"event too far ahead", [](AgentActivitySession& s) { s.lastEventAt = presentationNow.addSecs(61); }},
        {"no event time", [](AgentActivitySession& s) { s.lastEventAt.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentActivitySession s = presentedRow("w", AgentActivityStatus::waiting, 1'000);
        s.waitingSince = presentationNow.addSecs(-30);
        c.change(s);
        EXPECT_EQ(AgentActivityPresentation::waitingLabel(s, presentationNow), std::nullopt);
    }
}

// The agent id goes before the session id, and whichever is used is cut to its first six
// characters: 0197c2d4-aaaa gives 0197c2, while the shorter xyz stays whole. Without an id the
// separator is left out too, and without a project the name begins with Agent.
TEST(AgentActivityPresentation, NamesJoinTheProjectAndAShortIdentifier)
{
    struct Case {
        std::optional<QString> project, agentID, sessionID;
        QString name;
    };
    // The last case has seven accented letters, of which six remain. Each takes two bytes in
    // UTF-8, so the cut must count characters and not bytes.
    const std::vector<Case> cases{
        {QStringLiteral("web"), QStringLiteral("a1b2c3d4e5"), QStringLiteral("sess-123456"), QStringLiteral("web \u00b7 a1b2c3")},
        {std::nullopt, std::nullopt, QStringLiteral("xyz"), QStringLiteral("Agent \u00b7 xyz")},
        {QStringLiteral("web"), std::nullopt, std::nullopt, QStringLiteral("web")},
        {std::nullopt, std::nullopt, std::nullopt, QStringLiteral("Agent")},
        {QStringLiteral("api"), std::nullopt, QStringLiteral("0197c2d4-aaaa"), QStringLiteral("api \u00b7 0197c2")},
        {QStringLiteral("api"), QStringLiteral("abcdef"), std::nullopt, QStringLiteral("api \u00b7 abcdef")},
        {QStringLiteral("api"), QStringLiteral("\u00e9\u00e8\u00ea\u00eb\u00e0\u00e2\u00e4"), std::nullopt,
         QStringLiteral("api \u00b7 \u00e9\u00e8\u00ea\u00eb\u00e0\u00e2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        AgentActivitySession s = presentedRow("n", AgentActivityStatus::finished, 0);
        s.projectName = c.project;
        s.agentID = c.agentID;
        s.sessionID = c.sessionID;
        EXPECT_EQ(AgentActivityPresentation::name(s), c.name);
    }
}
