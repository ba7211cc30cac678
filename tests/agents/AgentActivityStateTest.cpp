/*
 * Drives the agent activity state by two routes and checks the status, turn counts, open requests
 * and history flags that result. One route feeds log text to a parser, which splits it into lines
 * and passes what they say on to its state; the other hands ready-made events straight to the
 * state's apply. State builds up from call to call, so the order of events matters, and each table
 * row starts from a new state or parser. A fixed current time goes into every call, so no result
 * depends on the clock.
 */
#include "agents/AgentActivityLogParser.h"
#include "agents/AgentActivityState.h"

#include "agents/AgentActivityTestValues.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace pierlane;
using namespace pierlane::agentActivityTest;

namespace {

using AS = AgentActivityStatus;

// Three hours after the 09:00 dates used in the log lines, so none of those lines lies in the
// future. The rule for dates ahead of now comes into play only where a test adds seconds to this
// value.
const QDateTime stateNow = at("2026-03-01T12:00:00.000Z");

QString qs(const char* text)
{
    return QString::fromUtf8(text);
}

// partial tells the state that reading begins somewhere inside a log. The row id is the same in
// every helper, which lets whole states from different parsers compare equal.
AgentActivityState freshState(TokenUsageProvider provider, bool partial = false)
{
    return AgentActivityState::fresh(qs("row"), provider, std::nullopt, partial);
}

// Codex event lines at 09:00:<second>.
std::string codexLine(const std::string& type, const std::string& fields, int second)
{
    // A two-digit second gives 20 characters and the terminator, so 32 bytes are enough; snprintf
    // would cut a longer stamp short instead of overrunning the buffer.
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "2026-03-01T09:00:%02dZ", second);
    // fields is raw JSON without a leading comma. The comma is added only when there is something
    // to follow it, because a trailing one would make the line invalid. The closing braces end the
    // payload and then the outer object.
    return std::string(R"({"timestamp":")") + stamp + R"(","type":"event_msg","payload":{"type":")" + type + "\""
           + (fields.empty() ? "" : "," + fields) + "}}";
}

// Giving an agentID makes this the parser of a sub-agent's transcript, which decides whether side
// chain lines are read.
AgentActivityLogParser parserOf(TokenUsageProvider provider, std::optional<QString> agentID = std::nullopt)
{
    return AgentActivityLogParser(AgentActivityState::fresh(qs("row"), provider, std::move(agentID), false));
}

// Adds the newline to each line, since a line takes effect only once its end has arrived. The
// parser keeps its state between calls, so a test can feed a log in stages and look at it in
// between.
void feed(AgentActivityLogParser& parser, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        parser.append(QByteArray::fromStdString(line + "\n"), stateNow);
}

} // namespace

TEST(AgentActivityState, TypicalSequences)
{
    struct Case {
        const char* name;
        TokenUsageProvider provider;
        // Passed on as partial: the log is read from somewhere inside, so the history is
        // incomplete before the first line arrives.
        bool startsInside;
        std::vector<std::string> lines;
        AS status;
        qint64 started, completed;
        bool turnOpen, historyIsPartial;
        std::optional<QDateTime> waitingSince;
        qsizetype pending;
    };
    const std::string user = R"({"type":"user","timestamp":"2026-03-01T09:00:01Z","uuid":"u1","message":{"content":"go"}})";
    // Has no stop_reason, so the turn stays open; the line below carries the same message id and
    // closes it.
    const std::string streaming = R"({"type":"assistant","timestamp":"2026-03-01T09:00:02Z","message":{"id":"m1"}})";
    const std::string endTurn =
        R"({"type":"assistant","timestamp":"2026-03-01T09:00:03Z","message":{"id":"m1","stop_reason":"end_turn"}})";
    // A request is resolved by its call_id, not by later activity. With c1 asked at :02 and c2 at
    // :03, the begin of c1 at :04 leaves c2 open: the status stays waiting, one request is
    // pending, and waitingSince is still :02, when the waiting began. Reasoning resolves nothing,
    // so it does not end a wait either. A completion whose start was never seen counts as
    // completed but not as started, and marks the history partial even when the log was read from
    // its beginning.
    const std::vector<Case> cases{
        {"Claude prompt, streaming, end of turn", TokenUsageProvider::claude, false, {user, streaming, endTurn},
         AS::finished, 1, 1, false, false, std::nullopt, 0},
        {"Codex approval granted", TokenUsageProvider::codex, false,
         {codexLine("task_started", R"("turn_id":"A")", 1),
          codexLine("exec_approval_request", R"("turn_id":"A","call_id":"c1")", 2),
          codexLine("exec_command_begin", R"("turn_id":"A","call_id":"c1")", 3)},
         AS::running, 1, 0, true, false, std::nullopt, 0},
        {"Codex waits through reasoning", TokenUsageProvider::codex, false,
         {codexLine("task_started", R"("turn_id":"A")", 1),
          codexLine("request_user_input", R"("turn_id":"A","call_id":"c2")", 2),
          codexLine("agent_reasoning", R"("turn_id":"A")", 3)},
         AS::waiting, 1, 0, true, false, at("2026-03-01T09:00:02Z"), 1},
        {"Codex completion read first inside the log", TokenUsageProvider::codex, true,
         {codexLine("task_complete", R"("turn_id":"A")", 1)}, AS::finished, 0, 1, false, true, std::nullopt, 0},
        {"a completion without its start marks the history", TokenUsageProvider::codex, false,
         {codexLine("task_complete", R"("turn_id":"A")", 1)}, AS::finished, 0, 1, false, true, std::nullopt, 0},
        {"Claude late tool hook after the end of turn", TokenUsageProvider::claude, false,
         {user, endTurn,
          R"({"hook_event_name":"PostToolUse","timestamp":"2026-03-01T09:00:04Z","tool_use_id":"t1"})"},
         AS::finished, 1, 1, false, false, std::nullopt, 0},
        {"Codex aborted turn", TokenUsageProvider::codex, false,
         {codexLine("task_started", R"("turn_id":"A")", 1),
          codexLine("exec_approval_request", R"("turn_id":"A","call_id":"c1")", 2),
          codexLine("turn_aborted", R"("turn_id":"A")", 3)},
         AS::interrupted, 1, 0, false, false, std::nullopt, 0},
        {"two Claude prompts in a row are one turn", TokenUsageProvider::claude, false,
         {user, R"({"type":"user","timestamp":"2026-03-01T09:00:02Z","uuid":"u2","message":{"content":"more"}})"},
         AS::running, 1, 0, true, false, std::nullopt, 0},
        {"a Claude prompt after the end of turn is a second turn", TokenUsageProvider::claude, false,
         {user, endTurn,
          R"({"type":"user","timestamp":"2026-03-01T09:00:05Z","uuid":"u3","message":{"content":"again"}})"},
         AS::running, 2, 1, true, false, std::nullopt, 0},
        {"an event of another turn than the active one is ignored", TokenUsageProvider::codex, false,
         {codexLine("task_started", R"("turn_id":"A")", 1), codexLine("task_started", R"("turn_id":"B")", 2),
          codexLine("exec_approval_request", R"("turn_id":"A","call_id":"c9")", 3)},
         AS::running, 2, 0, true, false, std::nullopt, 0},
        {"a completion without a turn counts once per turn", TokenUsageProvider::claude, false,
         {user, endTurn, R"({"type":"system","subtype":"turn_duration","timestamp":"2026-03-01T09:00:04Z"})"},
         AS::finished, 1, 1, false, false, std::nullopt, 0},
        {"an error closes the turn", TokenUsageProvider::claude, false,
         {user, R"({"hook_event_name":"StopFailure","timestamp":"2026-03-01T09:00:02Z"})"}, AS::error, 1, 0, false,
         false, std::nullopt, 0},
        {"resolving one of two requests keeps waiting", TokenUsageProvider::codex, false,
         {codexLine("task_started", R"("turn_id":"A")", 1),
          codexLine("exec_approval_request", R"("turn_id":"A","call_id":"c1")", 2),
          codexLine("apply_patch_approval_request", R"("turn_id":"A","call_id":"c2")", 3),
          codexLine("exec_command_begin", R"("turn_id":"A","call_id":"c1")", 4)},
         AS::waiting, 1, 0, true, false, at("2026-03-01T09:00:02Z"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new parser for each row, so that no turn keys or requests carry over from the row
        // before.
        AgentActivityLogParser parser(freshState(c.provider, c.startsInside));
        feed(parser, c.lines);
        const AgentActivityState& state = parser.state();
        EXPECT_EQ(state.session.status, c.status);
        EXPECT_EQ(state.session.startedTurns, c.started);
        EXPECT_EQ(state.session.completedTurns, c.completed);
        EXPECT_EQ(state.turnOpen, c.turnOpen);
        EXPECT_EQ(state.session.historyIsPartial, c.historyIsPartial);
        EXPECT_EQ(state.session.waitingSince, c.waitingSince);
        EXPECT_EQ(state.pending.size(), c.pending);
        // Guards the table itself: a line with broken JSON would be counted here, and would
        // otherwise show up only as a puzzling wrong status.
        EXPECT_EQ(parser.skippedLines(), 0);
    }
}

TEST(AgentActivityState, EachStatusTransition)
{
    // The two times differ so that waitingSince shows which one was kept: t0 means the wait goes
    // on, t1 means it began with the event. t1 is the later one, so no event in the table is out
    // of date.
    const QDateTime t0 = at("2026-03-01T09:00:00Z");
    const QDateTime t1 = at("2026-03-01T09:00:10Z");
    struct Case {
        const char* name;
        AS before;
        bool openRequest; // one request already waits
        AgentActivityEvent event;
        AS after;
        std::optional<QDateTime> waitingSince;
        // The value "before" means that the event was not recorded as the last one, either because
        // it was ignored or because it carried no status.
        std::optional<QString> lastEvent;
    };
    // Once a session is finished, interrupted or failed, a plain running event cannot revive it;
    // it takes an event with startsTurn. While a request is open, a running event gives waiting,
    // not running, unless its resolvedIDs name that request. A wait already under way keeps its
    // time, and a wait begun by an event without a date has no time at all.
    const std::vector<Case> cases{
        {"running from finished is ignored", AS::finished, false,
         {.name = qs("tool"), .date = t1, .status = AS::running}, AS::finished, std::nullopt, qs("before")},
        {"running from interrupted is ignored", AS::interrupted, false,
         {.name = qs("tool"), .date = t1, .status = AS::running}, AS::interrupted, std::nullopt, qs("before")},
        {"running from error is ignored", AS::error, false, {.name = qs("tool"), .date = t1, .status = AS::running},
         AS::error, std::nullopt, qs("before")},
        {"a turn start reopens a finished session", AS::finished, false,
         {.name = qs("user"), .date = t1, .status = AS::running, .eventID = qs("e"), .startsTurn = true},
         AS::running, std::nullopt, qs("user")},
        {"running from unknown", AS::unknown, false, {.name = qs("tool"), .date = t1, .status = AS::running},
         AS::running, std::nullopt, qs("tool")},
        {"running with an open request waits from the event", AS::running, true,
         {.name = qs("tool"), .date = t1, .status = AS::running}, AS::waiting, t1, qs("tool")},
        {"running with an open request keeps the waiting time", AS::waiting, true,
         {.name = qs("tool"), .date = t1, .status = AS::running}, AS::waiting, t0, qs("tool")},
        {"resolving the request runs again", AS::waiting, true,
         {.name = qs("begin"), .date = t1, .status = AS::running, .resolvedIDs = {qs("r1")}}, AS::running,
         std::nullopt, qs("begin")},
        {"waiting from running", AS::running, false,
         {.name = qs("ask"), .date = t1, .status = AS::waiting, .pendingID = qs("r2")}, AS::waiting, t1, qs("ask")},
        {"waiting again keeps the time", AS::waiting, true,
         {.name = qs("ask"), .date = t1, .status = AS::waiting, .pendingID = qs("r2")}, AS::waiting, t0, qs("ask")},
        {"waiting without a date", AS::running, false,
         {.name = qs("ask"), .status = AS::waiting, .pendingID = qs("r2")}, AS::waiting, std::nullopt, qs("ask")},
        {"finished clears the waiting time", AS::waiting, true,
         {.name = qs("done"), .date = t1, .status = AS::finished}, AS::finished, std::nullopt, qs("done")},
        {"error", AS::waiting, true, {.name = qs("err"), .date = t1, .status = AS::error}, AS::error, std::nullopt,
         qs("err")},
        {"interrupted", AS::running, false, {.name = qs("abort"), .date = t1, .status = AS::interrupted},
         AS::interrupted, std::nullopt, qs("abort")},
        {"unknown", AS::running, false, {.name = qs("end"), .date = t1, .status = AS::unknown}, AS::unknown,
         std::nullopt, qs("end")},
        {"a fact-only event leaves the status", AS::running, false, {.name = qs("metadata"), .date = t1},
         AS::running, std::nullopt, qs("before")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentActivityState state = freshState(TokenUsageProvider::codex);
        // The starting point is set by hand instead of being reached through events, so each row
        // tests one transition alone.
        state.session.status = c.before;
        state.session.lastEvent = qs("before");
        state.session.lastEventAt = t0;
        if (c.before == AS::waiting)
            state.session.waitingSince = t0;
        // Independent of the status, so a running state can hold an open request that has no
        // waiting time yet. That is the row where waitingSince becomes t1.
        if (c.openRequest)
            state.pending.insert(qs("r1"));
        // Open in every row, even those that begin finished, so a closed turn afterwards can only
        // be the work of the event.
        state.turnOpen = true;
        state.apply(c.event, stateNow);
        EXPECT_EQ(state.session.status, c.after);
        EXPECT_EQ(state.session.waitingSince, c.waitingSince);
        EXPECT_EQ(state.session.lastEvent, c.lastEvent);
        // Finished is left out on purpose of the check: the finished event in the table does not
        // set completesTurn, and the status alone leaves the turn open. Error, interrupted and
        // unknown close it by themselves.
        const bool closesTurn = c.after == AS::error || c.after == AS::interrupted || c.after == AS::unknown;
        // Rows whose event was not recorded are passed over. An ignored event after interrupted,
        // for example, leaves the status interrupted but also leaves the turn open as set above,
        // so the rule would not hold there.
        if (c.lastEvent != qs("before")) {
            EXPECT_EQ(state.turnOpen, !closesTurn);
        }
    }
}

TEST(AgentActivityState, RepeatedStartsAndCompletionsCountOnce)
{
    AgentActivityLogParser parser = parserOf(TokenUsageProvider::codex);
    const std::string start = codexLine("task_started", R"("turn_id":"A")", 1);
    feed(parser, {start});
    // Must be a copy and not a reference, or the comparison after the second feed would compare
    // the state with itself. Comparing the whole state also shows that the repeat leaves nothing
    // behind outside the counters.
    const AgentActivityState once = parser.state();
    feed(parser, {start});
    EXPECT_EQ(parser.state(), once);
    EXPECT_EQ(parser.state().session.startedTurns, 1);

    const std::string complete = codexLine("task_complete", R"("turn_id":"A")", 2);
    // Both completions name turn A, so the second finds it already counted. The history stays
    // whole because the start of A was seen.
    feed(parser, {complete, complete});
    EXPECT_EQ(parser.state().session.completedTurns, 1);
    EXPECT_FALSE(parser.state().session.historyIsPartial);
}

TEST(AgentActivityState, StartKeysFallBackToTheEventAndThenTheDate)
{
    struct Case {
        const char* name;
        AgentActivityEvent first, second;
        qint64 started;
        bool historyIsPartial;
    };
    const QDateTime t = at("2026-03-01T09:00:00.250Z");
    // Without a turn id the event id identifies the start, and without that the date does. e1
    // twice counts one start, e1 and e2 count two. A start with none of these cannot be told from
    // a repeat, so it is not counted and the history becomes partial instead.
    const std::vector<Case> cases{
        {"same event id", {.name = qs("s"), .status = AS::running, .eventID = qs("e1"), .startsTurn = true},
         {.name = qs("s"), .status = AS::running, .eventID = qs("e1"), .startsTurn = true}, 1, false},
        {"other event ids", {.name = qs("s"), .status = AS::running, .eventID = qs("e1"), .startsTurn = true},
         {.name = qs("s"), .status = AS::running, .eventID = qs("e2"), .startsTurn = true}, 2, false},
        {"same date", {.name = qs("s"), .date = t, .status = AS::running, .startsTurn = true},
         {.name = qs("s"), .date = t, .status = AS::running, .startsTurn = true}, 1, false},
        {"no key at all", {.name = qs("s"), .status = AS::running, .startsTurn = true},
         {.name = qs("s"), .status = AS::running, .startsTurn = true}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentActivityState state = freshState(TokenUsageProvider::codex);
        state.apply(c.first, stateNow);
        state.apply(c.second, stateNow);
        EXPECT_EQ(state.session.startedTurns, c.started);
        EXPECT_EQ(state.session.historyIsPartial, c.historyIsPartial);
    }
    AgentActivityState state = freshState(TokenUsageProvider::codex);
    state.apply({.name = qs("s"), .date = t, .status = AS::running, .startsTurn = true}, stateNow);
    // The key made from a date is the seconds since 1970 with the fraction kept: 09:00:00.250Z on
    // that day gives 1772355600.25. Without the fraction, two starts within one second would share
    // a key.
    EXPECT_EQ(state.starts, (QSet<QString>{qs("1772355600.25")}));
}

TEST(AgentActivityState, OutOfDateEventsKeepOnlyTheirFacts)
{
    AgentActivityState state = freshState(TokenUsageProvider::claude);
    state.apply({.name = qs("end_turn"), .date = at("2026-03-01T09:00:10Z"), .status = AS::finished,
                 .completesTurn = true},
                stateNow);
    // One second older than the last event, so its status, name and turn start are dropped, while
    // the session id, project and cost are still taken over.
    state.apply({.name = qs("user"), .date = at("2026-03-01T09:00:09Z"), .status = AS::running, .sessionID = qs("s1"),
                 .projectName = qs("p"), .eventID = qs("e"), .startsTurn = true, .costUSD = 0.5},
                stateNow);
    EXPECT_EQ(state.session.status, AS::finished);
    EXPECT_EQ(state.session.lastEvent, qs("end_turn"));
    EXPECT_EQ(state.session.startedTurns, 0);
    EXPECT_EQ(state.session.sessionID, qs("s1"));
    EXPECT_EQ(state.session.projectName, qs("p"));
    EXPECT_EQ(state.session.recordedCostUSD, 0.5);

    // A last event more than a minute ahead of now is not trusted: any event replaces it.
    AgentActivityState ahead = freshState(TokenUsageProvider::claude);
    ahead.apply({.name = qs("future"), .date = stateNow.addSecs(61), .status = AS::finished}, stateNow);
    ahead.apply({.name = qs("now"), .date = stateNow, .status = AS::error}, stateNow);
    EXPECT_EQ(ahead.session.status, AS::error);
    AgentActivityState near = freshState(TokenUsageProvider::claude);
    // Exactly 60 seconds ahead is still accepted as the last event, so the event at now counts as
    // older and its error is ignored. At 61 seconds, above, the error gets through.
    near.apply({.name = qs("future"), .date = stateNow.addSecs(60), .status = AS::finished}, stateNow);
    near.apply({.name = qs("now"), .date = stateNow, .status = AS::error}, stateNow);
    EXPECT_EQ(near.session.status, AS::finished);
}

TEST(AgentActivityState, AnotherSessionStartsTheStateAfresh)
{
    AgentActivityLogParser parser = parserOf(TokenUsageProvider::codex);
    feed(parser, {codexLine("task_started", R"("turn_id":"A")", 1),
                  codexLine("request_user_input", R"("turn_id":"A","call_id":"c1")", 2)});
    // The state has no session id yet, so s1 is filled in and the turn already counted stays. The
    // newline stands in a literal of its own because a raw string would keep the backslash as
    // text.
    parser.readHeaderMetadata(QByteArray(R"({"type":"session_meta","payload":{"id":"s1","cwd":"/w/one"}})" "\n"),
                              stateNow);
    EXPECT_EQ(parser.session().startedTurns, 1);
    EXPECT_EQ(parser.session().sessionID, qs("s1"));

    parser.readHeaderMetadata(QByteArray(R"({"type":"session_meta","payload":{"id":"s2","cwd":"/w/two"}})" "\n"),
                              stateNow);
    // A second id that differs from the first throws away everything gathered so far: the started
    // turn, the open request and its waiting time. The new state is partial although the parser
    // began with a whole history. The project name is the last part of cwd, so /w/two gives "two".
    AgentActivityState expected = AgentActivityState::fresh(qs("row"), TokenUsageProvider::codex, std::nullopt, true);
    expected.session.sessionID = qs("s2");
    expected.session.projectName = qs("two");
    EXPECT_EQ(parser.state(), expected);

    // Claude Code logs carry no rollout header.
    AgentActivityLogParser claude = parserOf(TokenUsageProvider::claude);
    claude.readHeaderMetadata(QByteArray(R"({"type":"session_meta","payload":{"id":"s1","cwd":"/w/one"}})" "\n"),
                              stateNow);
    EXPECT_EQ(claude.session().sessionID, std::nullopt);
}

TEST(AgentActivityState, AFullRequestTableBreaksTheHistory)
{
    AgentActivityState state = freshState(TokenUsageProvider::codex);
    state.apply({.name = qs("task_started"), .status = AS::running, .turnID = qs("A"), .startsTurn = true,
                 .clearsPending = true},
                stateNow);
    // Ids r0 to r63 fill the table exactly. They share one date, which is fine because an event as
    // old as the last one is not out of date.
    for (int i = 0; i < 64; ++i) {
        state.apply({.name = qs("ask"), .date = at("2026-03-01T09:00:00Z"), .status = AS::waiting,
                     .pendingID = QStringLiteral("r%1").arg(i)},
                    stateNow);
    }
    EXPECT_EQ(state.session.status, AS::waiting);
    EXPECT_FALSE(state.session.limited);
    // The 65th open request does not fit. With one request untracked, the state could no longer
    // tell when all are resolved, so the status falls back to unknown and the request is not
    // stored.
    state.apply({.name = qs("ask"), .date = at("2026-03-01T09:00:01Z"), .status = AS::waiting, .pendingID = qs("r64")},
                stateNow);
    EXPECT_EQ(state.session.status, AS::unknown);
    EXPECT_TRUE(state.session.limited);
    EXPECT_TRUE(state.session.historyIsPartial);
    // With no last date left, there is nothing that a later event could be older than.
    EXPECT_EQ(state.session.lastEventAt, std::nullopt);
    EXPECT_FALSE(state.pending.contains(qs("r64")));

    // The state is not stuck after the overflow: a completion that clears the requests empties the
    // table and gives a known status again.
    state.apply({.name = qs("task_complete"), .date = at("2026-03-01T09:00:02Z"), .status = AS::finished,
                 .turnID = qs("A"), .completesTurn = true, .clearsPending = true},
                stateNow);
    EXPECT_EQ(state.session.status, AS::finished);
    EXPECT_TRUE(state.pending.isEmpty());
}

TEST(AgentActivityState, FullTurnTablesStopCountingButFollowTheStatus)
{
    // The last argument limits the turn tables to two entries. A and B fill them; C is no longer
    // counted, but its events still set the status, and limited reports that the counts are too
    // low.
    AgentActivityState state = AgentActivityState::fresh(qs("row"), TokenUsageProvider::codex, std::nullopt, false, 2);
    for (const char* turn : {"A", "B", "C"}) {
        state.apply({.name = qs("task_started"), .status = AS::running, .turnID = qs(turn), .startsTurn = true},
                    stateNow);
        state.apply({.name = qs("task_complete"), .status = AS::finished, .turnID = qs(turn), .completesTurn = true},
                    stateNow);
    }
    EXPECT_EQ(state.session.startedTurns, 2);
    EXPECT_EQ(state.session.completedTurns, 2);
    EXPECT_TRUE(state.session.limited);
    EXPECT_EQ(state.session.status, AS::finished);
    // The limit is held between 1 and 4096, so 0 is raised and 9000 is lowered.
    EXPECT_EQ(AgentActivityState::fresh(qs("r"), TokenUsageProvider::codex, std::nullopt, false, 0).maximumEvents, 1);
    EXPECT_EQ(AgentActivityState::fresh(qs("r"), TokenUsageProvider::codex, std::nullopt, false, 9000).maximumEvents,
              4096);
}

TEST(AgentActivityLogParser, SplitsLinesAcrossChunks)
{
    const std::string line = codexLine("task_started", R"("turn_id":"A")", 1) + "\n";
    AgentActivityLogParser whole = parserOf(TokenUsageProvider::codex);
    whole.append(QByteArray::fromStdString(line), stateNow);

    AgentActivityLogParser pieces = parserOf(TokenUsageProvider::codex);
    // The cuts fall inside words: the first 10 bytes end within the key "timestamp" and the next
    // 30 within "type". Neither piece could be parsed alone, so the bytes have to be held until
    // the newline comes, and the status stays unknown until then.
    pieces.append(QByteArray::fromStdString(line.substr(0, 10)), stateNow);
    EXPECT_EQ(pieces.partialBytes(), 10);
    EXPECT_EQ(pieces.session().status, AS::unknown);
    pieces.append(QByteArray::fromStdString(line.substr(10, 30)), stateNow);
    pieces.append(QByteArray::fromStdString(line.substr(40)), stateNow);
    EXPECT_EQ(pieces.state(), whole.state());
    EXPECT_EQ(pieces.partialBytes(), 0);
    EXPECT_EQ(whole.partialBytes(), 0);
    EXPECT_EQ(whole.session().status, AS::running);
}

TEST(AgentActivityLogParser, SkipsWhatIsNoJsonObject)
{
    struct Case {
        const char* name;
        std::string bytes;
        qint64 skipped;
        bool broken;
    };
    // Only a line with no bytes at all is passed over silently. A lone carriage return is a line
    // of one byte that holds no object, so it counts as skipped; after an object it is mere JSON
    // white space. An empty object is valid and changes nothing.
    const std::vector<Case> cases{
        {"empty lines", "\n\n\n", 0, false},
        {"a carriage return only", "\r\n", 1, true},
        {"an array", "[1,2]\n", 1, true},
        {"a string", "\"x\"\n", 1, true},
        {"not JSON", "{oops\n", 1, true},
        {"an object followed by more", "{} {}\n", 1, true},
        {"an object that says nothing", "{}\n", 0, false},
        {"an object with a carriage return", "{\"type\":\"x\"}\r\n", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentActivityLogParser parser = parserOf(TokenUsageProvider::codex);
        // Gives the state something to lose: a skipped line may have held any event, so the
        // running status and the last event are withdrawn and the history becomes partial.
        feed(parser, {codexLine("task_started", R"("turn_id":"A")", 1)});
        parser.append(QByteArray::fromStdString(c.bytes), stateNow);
        EXPECT_EQ(parser.skippedLines(), c.skipped);
        EXPECT_EQ(parser.session().status, c.broken ? AS::unknown : AS::running);
        EXPECT_EQ(parser.session().historyIsPartial, c.broken);
        EXPECT_EQ(parser.session().lastEvent.has_value(), !c.broken);
    }
}

TEST(AgentActivityLogParser, LinesOverTheLimitAreDroppedAsTheyStream)
{
    struct Case {
        const char* name;
        // Counted without the newline, which is sent separately below. The chunks must add up to
        // this length, or the line sent would not have the size the row names.
        qsizetype lineBytes;
        std::vector<qsizetype> chunks; // sizes of the pieces the line arrives in
        qint64 skipped;
    };
    // The limit is 262,144 bytes, and a line of just that size is still read. In the row of
    // 600,000 bytes the third chunk brings the total to 300,000, so the line is given up there,
    // before its end is known.
    const std::vector<Case> cases{
        {"exactly the limit", 262'144, {262'144}, 0},
        {"one byte over", 262'145, {262'145}, 1},
        {"over the limit across chunks", 600'000, {100'000, 100'000, 100'000, 300'000}, 1},
        {"at the limit across chunks", 262'144, {131'072, 131'072}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A JSON object padded with blanks to the wanted length.
        std::string line = codexLine("task_started", R"("turn_id":"A")", 1);
        // Blanks after the closing brace keep the line valid JSON, so only its length can cause a
        // skip. lineBytes must not be below the length of the event itself, as the unsigned
        // subtraction would wrap around.
        line.append(size_t(c.lineBytes) - line.size(), ' ');
        AgentActivityLogParser parser = parserOf(TokenUsageProvider::codex);
        // Hides the date helper of the same name for the rest of this loop body.
        size_t at = 0;
        for (qsizetype size : c.chunks) {
            parser.append(QByteArray::fromStdString(line.substr(at, size_t(size))), stateNow);
            at += size_t(size);
            // Checked after each chunk, since the point is that a long line is not collected first
            // and measured afterwards.
            EXPECT_LE(parser.partialBytes(), 262'144);
        }
        // The newline ends the dropped line and with it the discarding, so the next line is read
        // from its first byte.
        parser.append("\n", stateNow);
        EXPECT_EQ(parser.skippedLines(), c.skipped);
        EXPECT_EQ(parser.session().status, c.skipped ? AS::unknown : AS::running);
        EXPECT_EQ(parser.session().historyIsPartial, c.skipped > 0);
        EXPECT_FALSE(parser.discarding());

        // Shows that one dropped line costs only itself: the completion after it is read normally
        // and the skip count does not grow.
        feed(parser, {codexLine("task_complete", R"("turn_id":"A")", 2)});
        EXPECT_EQ(parser.session().status, AS::finished);
        EXPECT_EQ(parser.skippedLines(), c.skipped);
    }
}

TEST(AgentActivityLogParser, SubAgentTranscriptsReadSideChainLines)
{
    // Both parsers get this same line, so the agentID alone makes the difference between ignoring
    // it and starting a turn.
    const std::string side = R"({"type":"user","isSidechain":true,"uuid":"u1","message":{"content":"go"}})";
    AgentActivityLogParser main = parserOf(TokenUsageProvider::claude);
    feed(main, {side});
    EXPECT_EQ(main.session().status, AS::unknown);
    AgentActivityLogParser sub = parserOf(TokenUsageProvider::claude, qs("5f2"));
    feed(sub, {side});
    EXPECT_EQ(sub.session().status, AS::running);
}

TEST(AgentActivityLogParser, AMetadataLineOnlyUpdatesTheFacts)
{
    AgentActivityLogParser parser = parserOf(TokenUsageProvider::claude);
    feed(parser, {R"({"type":"user","timestamp":"2026-03-01T09:00:01Z","uuid":"u1","message":{"content":"go"}})"});
    // A copy taken before the second feed, to build the expected session from. Comparing whole
    // sessions then proves that the status, counts and last event did not move. A first session id
    // is merely added; it does not start the state afresh as a changed one does.
    const AgentActivitySession before = parser.session();
    feed(parser, {R"({"type":"summary","cwd":"/w/site","sessionId":"abc"})"});
    AgentActivitySession expected = before;
    expected.projectName = qs("site");
    expected.sessionID = qs("abc");
    EXPECT_EQ(parser.session(), expected);
}
