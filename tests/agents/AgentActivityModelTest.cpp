/*
 * Pins down the plain values that describe agent activity: the status names and their order, a new
 * session row and event, equality of rows and snapshots, and the texts of read errors. The central
 * test runs a table through displayStatus and freshness, which judge a row by its stored status,
 * its doubt flags and the age of its last event at a given time. Rows come from one helper with a
 * fixed time, so results do not depend on the clock.
 */
#include "agents/AgentActivityModel.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSet>

#include <optional>
#include <vector>

using namespace pierlane;

namespace {


// The trailing Z makes this a UTC time, so ages do not depend on the time zone of the machine.
const QDateTime modelNow = QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00.000Z"), Qt::ISODateWithMs);

// A session read at `modelNow`, whose last event lies `age` milliseconds back
// (ahead when negative), or has no time when `age` is absent.
AgentActivitySession modelSession(AgentActivityStatus status, std::optional<qint64> ageMs)
{
    AgentActivitySession s;
    s.id = QStringLiteral("row");
    s.provider = TokenUsageProvider::claude;
    s.status = status;
    // The sign is turned round: an age of 300,000 gives 11:55:00, and -61,000 gives 12:01:01, an
    // event in the future.
    if (ageMs)
        s.lastEventAt = modelNow.addMSecs(-*ageMs);
    return s;
}

} // namespace

// Names must match to the letter: other capitals, a leading blank or an empty text give no value.
// That is not the same as the text "unknown", which is a status of its own.
TEST(AgentActivityStatus, RawValuesMatchExactly)
{
    struct Case {
        const char* text;
        std::optional<AgentActivityStatus> expected;
    };
    const std::vector<Case> cases{
        {"running", AgentActivityStatus::running},
        {"finished", AgentActivityStatus::finished},
        {"waiting", AgentActivityStatus::waiting},
        {"error", AgentActivityStatus::error},
        {"interrupted", AgentActivityStatus::interrupted},
        {"unknown", AgentActivityStatus::unknown},
        {"stale", AgentActivityStatus::stale},
        {"Running", std::nullopt},
        {"STALE", std::nullopt},
        {" running", std::nullopt},
        {"", std::nullopt},
        {"done", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fromRawValue<AgentActivityStatus>(QString::fromLatin1(c.text)), c.expected);
        // Names that are accepted must also come back unchanged, so the mapping holds in both
        // directions.
        if (c.expected) {
            EXPECT_EQ(rawValue(*c.expected), QString::fromLatin1(c.text));
        }
    }
}

TEST(AgentActivityStatus, CasesComeInTheirOrder)
{
    const std::vector<AgentActivityStatus> expected{AgentActivityStatus::running, AgentActivityStatus::finished,    AgentActivityStatus::waiting, AgentActivityStatus::error,
                                       AgentActivityStatus::interrupted, AgentActivityStatus::unknown, AgentActivityStatus::stale};
    // Comparing the vectors checks the number of cases as well as their order, so a new status has
    // to be added here.
    EXPECT_EQ(allCases<AgentActivityStatus>(), expected);
}

// The age limit is inclusive: 300,000 ms is still current and 300,001 ms is stale. Past it only
// running changes what is shown, because a run needs fresh events to be believed, while finished,
// waiting, error and interrupted stay as they are. An event up to 60 s ahead is accepted as clock
// drift; at 61 s both answers become unknown.
TEST(AgentActivitySession, DisplayStatusAndFreshnessFollowTheRules)
{
    struct Case {
        const char* name;
        AgentActivityStatus status;
        std::optional<qint64> ageMs;
        bool sourceUnavailable, catchingUp, partialLine;
        AgentActivityStatus display;
        AgentActivitySession::Freshness freshness;
    };
    constexpr qint64 day = 86'400'000;
    // A source that is unavailable, a row catching up, a partial line or a missing event time
    // makes both answers unknown, whatever the stored status. Freshness does not look at the
    // status itself: an unknown row with an event one second old is still current.
    const std::vector<Case> cases{
        {"running exactly 300 s old", AgentActivityStatus::running, 300'000, false, false, false, AgentActivityStatus::running, AgentActivitySession::Freshness::current},
        {"running 300.001 s old", AgentActivityStatus::running, 300'001, false, false, false, AgentActivityStatus::stale, AgentActivitySession::Freshness::stale},
        {"finished a day ago", AgentActivityStatus::finished, day, false, false, false, AgentActivityStatus::finished, AgentActivitySession::Freshness::stale},
        {"waiting a day ago", AgentActivityStatus::waiting, day, false, false, false, AgentActivityStatus::waiting, AgentActivitySession::Freshness::stale},
        {"error a day ago", AgentActivityStatus::error, day, false, false, false, AgentActivityStatus::error, AgentActivitySession::Freshness::stale},
        {"interrupted a day ago", AgentActivityStatus::interrupted, day, false, false, false, AgentActivityStatus::interrupted,
         AgentActivitySession::Freshness::stale},
        {"59 s in the future", AgentActivityStatus::running, -59'000, false, false, false, AgentActivityStatus::running, AgentActivitySession::Freshness::current},
        {"60 s in the future", AgentActivityStatus::finished, -60'000, false, false, false, AgentActivityStatus::finished, AgentActivitySession::Freshness::current},
        {"61 s in the future", AgentActivityStatus::running, -61'000, false, false, false, AgentActivityStatus::unknown, AgentActivitySession::Freshness::unknown},
        {"running but catching up", AgentActivityStatus::running, 1'000, false, true, false, AgentActivityStatus::unknown, AgentActivitySession::Freshness::unknown},
        {"running in a partial line", AgentActivityStatus::running, 1'000, false, false, true, AgentActivityStatus::unknown,
         AgentActivitySession::Freshness::unknown},
        {"source unavailable", AgentActivityStatus::waiting, 1'000, true, false, false, AgentActivityStatus::unknown, AgentActivitySession::Freshness::unknown},
        {"unknown with a recent event", AgentActivityStatus::unknown, 1'000, false, false, false, AgentActivityStatus::unknown,
         AgentActivitySession::Freshness::current},
        {"unknown a day ago", AgentActivityStatus::unknown, day, false, false, false, AgentActivityStatus::unknown, AgentActivitySession::Freshness::stale},
        {"no event time", AgentActivityStatus::finished, std::nullopt, false, false, false, AgentActivityStatus::unknown, AgentActivitySession::Freshness::unknown},
        {"running just modelNow", AgentActivityStatus::running, 0, false, false, false, AgentActivityStatus::running, AgentActivitySession::Freshness::current},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentActivitySession s = modelSession(c.status, c.ageMs);
        s.sourceUnavailable = c.sourceUnavailable;
        s.catchingUp = c.catchingUp;
        s.partialLine = c.partialLine;
        // The second argument is the age limit in seconds, while the ages in the table are
        // milliseconds.
        EXPECT_EQ(s.displayStatus(modelNow, 300), c.display);
        EXPECT_EQ(s.freshness(modelNow, 300), c.freshness);
    }
}

TEST(AgentActivitySession, ANewRowIsUnknownWithNothingKnown)
{
    const AgentActivitySession s;
    EXPECT_EQ(s.status, AgentActivityStatus::unknown);
    EXPECT_EQ(s.startedTurns, 0);
    EXPECT_EQ(s.completedTurns, 0);
    EXPECT_EQ(s.skippedLines, 0);
    // An optional counts as true when it holds something, even a zero or an empty text, so this
    // checks that the fields are absent and not merely empty.
    EXPECT_FALSE(s.sessionID || s.agentID || s.projectName || s.appName || s.lastEvent || s.lastEventAt
                 || s.waitingSince || s.checkedAt || s.recordedCostUSD);
    EXPECT_FALSE(s.waitingTimeIsObserved || s.historyIsPartial || s.catchingUp || s.partialLine || s.limited
                 || s.sourceUnavailable);
}

// A field left out of the comparison would let a changed row pass as unchanged. A field added to
// the session needs a case here.
TEST(AgentActivitySession, EveryFieldTakesPartInEquality)
{
    // The row has an event time, which the lastEventAt case needs because it reads the optional's
    // value before moving it by 1 ms.
    const AgentActivitySession base = modelSession(AgentActivityStatus::running, 1'000);
    using Change = void (*)(AgentActivitySession&);
    struct Case {
        const char* name;
        Change change;
    };
    // Each change must differ from the base, which is running and from claude. Two cases concern
    // presence alone: a projectName holding a null string and a recorded cost of 0.0 both differ
    // from an absent value.
    const std::vector<Case> cases{
        {"id", [](AgentActivitySession& s) { s.id = QStringLiteral("other"); }},
        {"provider", [](AgentActivitySession& s) { s.provider = TokenUsageProvider::codex; }},
        {"sessionID", [](AgentActivitySession& s) { s.sessionID = QStringLiteral("s"); }},
        {"agentID", [](AgentActivitySession& s) { s.agentID = QStringLiteral("a"); }},
        {"projectName", [](AgentActivitySession& s) { s.projectName = QString(); }},
        {"appName", [](AgentActivitySession& s) { s.appName = QStringLiteral("T3 Code"); }},
        {"status", [](AgentActivitySession& s) { s.status = AgentActivityStatus::finished; }},
        {"lastEvent", [](AgentActivitySession& s) { s.lastEvent = QStringLiteral("Stop"); }},
        {"lastEventAt", [](AgentActivitySession& s) { s.lastEventAt = s.lastEventAt->addMSecs(1); }},
        {"waitingSince", [](AgentActivitySession& s) { s.waitingSince = modelNow; }},
        {"waitingTimeIsObserved", [](AgentActivitySession& s) { s.waitingTimeIsObserved = true; }},
        {"checkedAt", [](AgentActivitySession& s) { s.checkedAt = modelNow; }},
        {"startedTurns", [](AgentActivitySession& s) { s.startedTurns = 1; }},
        {"completedTurns", [](AgentActivitySession& s) { s.completedTurns = 1; }},
        {"recordedCostUSD zero is not absent", [](AgentActivitySession& s) { s.recordedCostUSD = 0.0; }},
        {"historyIsPartial", [](AgentActivitySession& s) { s.historyIsPartial = true; }},
        {"catchingUp", [](AgentActivitySession& s) { s.catchingUp = true; }},
        {"partialLine", [](AgentActivitySession& s) { s.partialLine = true; }},
        {"skippedLines", [](AgentActivitySession& s) { s.skippedLines = 1; }},
        {"limited", [](AgentActivitySession& s) { s.limited = true; }},
        {"sourceUnavailable", [](AgentActivitySession& s) { s.sourceUnavailable = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentActivitySession changed = base;
        c.change(changed);
        EXPECT_NE(changed, base);
        // A row must also equal itself once the field is set; a comparison that failed for present
        // values would pass the line above but not this one.
        EXPECT_EQ(changed, changed);
    }
}

TEST(AgentActivitySession, DatesCompareByInstant)
{
    AgentActivitySession a = modelSession(AgentActivityStatus::finished, 0);
    AgentActivitySession b = a;
    // Only the offset changes: 12:00 UTC becomes 13:00 at one hour ahead, the same instant, so the
    // rows stay equal.
    b.lastEventAt = a.lastEventAt->toOffsetFromUtc(3600);
    EXPECT_EQ(a, b);
}

TEST(AgentActivitySnapshot, RowsCheckedAtDifferentTimesMakeDifferentSnapshots)
{
    AgentActivitySnapshot a;
    a.sessions = {modelSession(AgentActivityStatus::running, 0), modelSession(AgentActivityStatus::finished, 5'000)};
    a.checkedAt = modelNow;
    AgentActivitySnapshot b = a;
    EXPECT_EQ(a, b);
    // Rows from the helper have no check time, so setting one on a single row is a change even
    // though the snapshot's own check time is the same.
    b.sessions[1].checkedAt = modelNow;
    EXPECT_NE(a, b);
}

TEST(AgentActivitySnapshot, OrderAndTheOtherFieldsTakePartInEquality)
{
    AgentActivitySnapshot a;
    // Both rows have the same id but differ in status and event time, so swapping them is visible
    // to the comparison.
    a.sessions = {modelSession(AgentActivityStatus::running, 0), modelSession(AgentActivityStatus::finished, 5'000)};
    struct Case {
        const char* name;
        void (*change)(AgentActivitySnapshot&);
    };
    // The base has no check time, is not limited and has no unavailable sources, so each
    // assignment here really changes it.
    const std::vector<Case> cases{
        {"order", [](AgentActivitySnapshot& s) { std::swap(s.sessions[0], s.sessions[1]); }},
        {"one row fewer", [](AgentActivitySnapshot& s) { s.sessions.pop_back(); }},
        {"checkedAt", [](AgentActivitySnapshot& s) { s.checkedAt = modelNow; }},
        {"discoveryLimited", [](AgentActivitySnapshot& s) { s.discoveryLimited = true; }},
        {"unavailableSources", [](AgentActivitySnapshot& s) { s.unavailableSources = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentActivitySnapshot changed = a;
        c.change(changed);
        EXPECT_NE(changed, a);
    }
}

// An event carries only what its log line said. Fields therefore start absent and flags false, so
// that a line saying nothing about a turn or a wait does not seem to start, complete or clear one.
TEST(AgentActivityEvent, StartsWithNothingSaid)
{
    const AgentActivityEvent e;
    EXPECT_FALSE(e.status || e.date || e.sessionID || e.projectName || e.turnID || e.eventID || e.pendingID
                 || e.costUSD);
    EXPECT_TRUE(e.resolvedIDs.isEmpty());
    EXPECT_FALSE(e.startsTurn || e.completesTurn || e.clearsPending);
}

// The texts are compared in full, so a change of wording has to be made here as well.
TEST(AgentActivityReadError, DescribesEachFailure)
{
    struct Case {
        AgentActivityReadError error;
        const char* message;
    };
    const std::vector<Case> cases{
        {AgentActivityReadError::unavailable, "Agent logs unavailable. Check local file access."},
        {AgentActivityReadError::invalidSource, "Agent activity requires a regular local JSONL session log."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(message(c.error), QString::fromUtf8(c.message));
}

TEST(AgentActivityStatus, HashesDistinguishTheCases)
{
    QSet<AgentActivityStatus> set;
    for (AgentActivityStatus s : allCases<AgentActivityStatus>())
        set.insert(s);
    // Adding running a second time must leave the set at its seven distinct cases.
    set.insert(AgentActivityStatus::running);
    EXPECT_EQ(set.size(), 7);
}
