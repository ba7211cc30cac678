/*
 * Checks the list of agent sessions from the single text up to the whole widget. The row's static
 * functions and the header counts are run against tables of cases, each with a session altered in
 * a few fields. The widget tests publish a snapshot through a TestActivity, build a list over its
 * service and read back rows, labels, selection and reply field. The moment given to publish is
 * the one at which the sessions are judged, so ages are written as seconds before a fixed time.
 * Selection is shared state: it lives in the service, and lists over the same service show the
 * same pick.
 */
#include "agents/views/AgentActivityList.h"

#include "agents/views/AgentBotAvatarView.h"
#include "agents/views/AgentReplyComposer.h"
#include "agents/views/AgentViewTestService.h"
#include "agents/views/TokenUsageViewStyle.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::agentViewTest;

namespace {

// A fixed moment, so the ages in the tables come out the same whenever the tests run.
const QDateTime listNow = at("2026-12-19T12:00:00Z");

QStringList rowIDs(const AgentActivityList& list)
{
    // Keeps the order of the rows, so the comparisons also check how the list is sorted.
    QStringList ids;
    for (AgentActivityRowButton* row : list.rows())
        ids << row->row()->session().id;
    return ids;
}

QStringList selectedRows(const AgentActivityList& list)
{
    // Gathers every selected row instead of stopping at the first, so a comparison with a single
    // id also proves that no second row is marked.
    QStringList ids;
    for (AgentActivityRowButton* row : list.rows()) {
        if (row->isSelectedRow())
            ids << row->row()->session().id;
    }
    return ids;
}

} // namespace

TEST(AgentActivityRow, NameJoinsProjectAndTheFirstSixCharactersOfAnIdentifier)
{
    struct Case {
        const char* name;
        TokenUsageProvider provider;
        std::optional<QString> project;
        std::optional<QString> sessionID;
        std::optional<QString> agentID;
        const char* expected;
    };
    // The name is built from a project, or the agent's name if there is none, and the first six
    // characters of an identifier. The agent's own id goes before the session's: a1b2c3d4 gives
    // a1b2c3 although zzzzzzzz is there too. An id shorter than six stays whole, and without an id
    // the slash goes as well.
    const Case cases[] = {
        {"project and session", TokenUsageProvider::codex, QStringLiteral("web"), QStringLiteral("0123456789"),
         std::nullopt, "web / 012345"},
        {"no project", TokenUsageProvider::codex, std::nullopt, QStringLiteral("0123456789"), std::nullopt,
         "Codex / 012345"},
        {"no ids", TokenUsageProvider::codex, std::nullopt, std::nullopt, std::nullopt, "Codex"},
        {"agent before session", TokenUsageProvider::claude, QStringLiteral("web"), QStringLiteral("zzzzzzzz"),
         QStringLiteral("a1b2c3d4"), "web / a1b2c3"},
        {"short id whole", TokenUsageProvider::claude, std::nullopt, QStringLiteral("ab"), std::nullopt,
         "Claude Code / ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentActivitySession s = session("x", AgentActivityStatus::running, listNow, c.provider);
        // The three fields are assigned even when the row has nothing for them, so anything
        // session() filled in is cleared and cannot slip into the name.
        s.projectName = c.project;
        s.sessionID = c.sessionID;
        s.agentID = c.agentID;
        EXPECT_EQ(AgentActivityRow::name(s), QString::fromLatin1(c.expected));
    }
}

TEST(AgentActivityRow, StateLabelFollowsStatusFreshnessAndWait)
{
    struct Case {
        const char* name;
        AgentActivityStatus status;
        std::optional<int> lastEventSecondsAgo;
        std::optional<int> waitingSecondsAgo;
        bool sourceUnavailable;
        const char* expected;
    };
    // "Last:" depends on the age of the last event and not on how long the wait has lasted: a wait
    // of 303 s with an event 20 s ago reads "Waiting 5m 3s", while one of 7200 s with an event 600
    // s ago reads "Last: Waiting 2h 0m". A running session has gone quiet at 301 s. A source that
    // can't be read wins over age, so 4000 s gives "Unknown" and not "Last: running".
    const Case cases[] = {
        {"running now", AgentActivityStatus::running, 10, std::nullopt, false, "Running"},
        {"running gone quiet", AgentActivityStatus::running, 301, std::nullopt, false, "Last: running"},
        {"finished long ago", AgentActivityStatus::finished, 900, std::nullopt, false, "Last: turn finished"},
        {"finished recently", AgentActivityStatus::finished, 30, std::nullopt, false, "Turn finished"},
        {"waiting", AgentActivityStatus::waiting, 20, 303, false, "Waiting 5m 3s"},
        {"old wait", AgentActivityStatus::waiting, 600, 7200, false, "Last: Waiting 2h 0m"},
        {"waiting without a start", AgentActivityStatus::waiting, 20, std::nullopt, false, "Waiting for me"},
        {"old wait without a start", AgentActivityStatus::waiting, 600, std::nullopt, false, "Last: waiting for me"},
        {"source unread", AgentActivityStatus::running, 4000, std::nullopt, true, "Unknown"},
        {"no status event", AgentActivityStatus::unknown, std::nullopt, std::nullopt, false, "Unknown"},
        {"error", AgentActivityStatus::error, 5, std::nullopt, false, "Error"},
        {"interrupted", AgentActivityStatus::interrupted, 5, std::nullopt, false, "Interrupted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentActivitySession s = session("x", c.status, listNow);
        // The explicit optional is needed for the code to compile: a plain QDateTime and nullopt
        // have no common type for the conditional. No value here means a session without a status
        // event.
        s.lastEventAt = c.lastEventSecondsAgo ? std::optional<QDateTime>(listNow.addSecs(-*c.lastEventSecondsAgo))
                                              : std::nullopt;
        if (c.waitingSecondsAgo)
            s.waitingSince = listNow.addSecs(-*c.waitingSecondsAgo);
        s.sourceUnavailable = c.sourceUnavailable;
        EXPECT_EQ(AgentActivityRow::stateLabel(s, listNow), QString::fromUtf8(c.expected));
    }
}

TEST(AgentActivityRow, TurnsCostAndTooltipMarkApproximateCounts)
{
    struct Case {
        const char* name;
        std::function<void(AgentActivitySession&)> change;
        const char* turns;
        const char* cost;
        const char* tooltip;
    };
    // Any one of six signs of an incomplete log is enough for the "~" before the turns and for
    // "partial history" in the tooltip, and a single skipped line already counts. Cost is
    // separate: an absent one shows "$ --", but a recorded 0.0 shows "$0.00", and 1234.567 becomes
    // "$1234.57" with two decimals and no thousands separator.
    const Case cases[] = {
        {"complete", [](AgentActivitySession&) {}, "3/4 turns", "$ --", "Stop · completed/started turns"},
        {"skipped lines", [](AgentActivitySession& s) { s.skippedLines = 2; }, "~3/4 turns", "$ --",
         "Stop · completed/started turns · partial history"},
        {"one skipped line", [](AgentActivitySession& s) { s.skippedLines = 1; }, "~3/4 turns", "$ --",
         "Stop · completed/started turns · partial history"},
        {"partial history", [](AgentActivitySession& s) { s.historyIsPartial = true; }, "~3/4 turns", "$ --",
         "Stop · completed/started turns · partial history"},
        {"catching up", [](AgentActivitySession& s) { s.catchingUp = true; }, "~3/4 turns", "$ --",
         "Stop · completed/started turns · partial history"},
        {"partial line", [](AgentActivitySession& s) { s.partialLine = true; }, "~3/4 turns", "$ --",
         "Stop · completed/started turns · partial history"},
        {"limited", [](AgentActivitySession& s) { s.limited = true; }, "~3/4 turns", "$ --",
         "Stop · completed/started turns · partial history"},
        {"cost two and a half", [](AgentActivitySession& s) { s.recordedCostUSD = 2.5; }, "3/4 turns", "$2.50",
         "Stop · completed/started turns"},
        {"large cost rounds", [](AgentActivitySession& s) { s.recordedCostUSD = 1234.567; }, "3/4 turns",
         "$1234.57", "Stop · completed/started turns"},
        {"zero cost", [](AgentActivitySession& s) { s.recordedCostUSD = 0.0; }, "3/4 turns", "$0.00",
         "Stop · completed/started turns"},
        {"no status event", [](AgentActivitySession& s) { s.lastEvent.reset(); }, "3/4 turns", "$ --",
         "No status event · completed/started turns"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentActivitySession s = session("x", AgentActivityStatus::finished, listNow);
        s.lastEvent = QStringLiteral("Stop");
        s.completedTurns = 3;
        s.startedTurns = 4;
        // Applied after the common values, because one row has to take the last event away again;
        // run earlier, its reset would be overwritten.
        c.change(s);
        EXPECT_EQ(AgentActivityRow::turns(s), QString::fromUtf8(c.turns));
        EXPECT_EQ(AgentActivityRow::cost(s), QString::fromUtf8(c.cost));
        EXPECT_EQ(AgentActivityRow::tooltip(s), QString::fromUtf8(c.tooltip));
    }
}

TEST(AgentActivityRow, AccessibilityLabelReadsAgentNameStateTurnsAndCost)
{
    // The event is five seconds old, so the state is read as a current "Running", without "Last:".
    AgentActivitySession s = session("x", AgentActivityStatus::running, listNow.addSecs(-5));
    s.projectName = QStringLiteral("web");
    s.agentID = QStringLiteral("a1b2c3d4");
    s.completedTurns = 3;
    s.startedTurns = 4;
    s.recordedCostUSD = 1.5;
    EXPECT_EQ(AgentActivityRow::accessibleLabel(s, listNow),
              QStringLiteral("Codex, web / a1b2c3, Running, 3 completed of 4 started turns, $1.50"));
    // Only the cost and the agent change, so the rest of the label has to stay word for word. A
    // missing cost is spoken as "cost not reported" where the row shows "$ --".
    s.recordedCostUSD.reset();
    s.provider = TokenUsageProvider::claude;
    EXPECT_EQ(AgentActivityRow::accessibleLabel(s, listNow),
              QStringLiteral("Claude Code, web / a1b2c3, Running, 3 completed of 4 started turns, cost not reported"));
}

TEST(AgentActivityList, HeaderCountsRunningAndWaitingWhoseReadingHolds)
{
    struct Case {
        const char* name;
        AgentActivityStatus status;
        std::optional<int> lastEventSecondsAgo; // negative: ahead of now
        std::function<void(AgentActivitySession&)> change;
        qint64 running;
        qint64 waiting;
    };
    // Leaves the session as it is, for rows where the status and the age alone decide.
    const auto none = [](AgentActivitySession&) {};
    // A running session counts up to and including 300 s after its last event and no longer at 301
    // s. That limit doesn't apply to waiting: 7200 s still counts. A time ahead of now is accepted
    // up to 60 s and refused at 61 s for both. A session that has no event time, can't be read, is
    // catching up or stops in the middle of a line isn't counted, however fresh it is.
    const Case cases[] = {
        {"running now", AgentActivityStatus::running, 10, none, 1, 0},
        {"running at the limit", AgentActivityStatus::running, 300, none, 1, 0},
        {"running gone quiet", AgentActivityStatus::running, 301, none, 0, 0},
        {"running a minute ahead", AgentActivityStatus::running, -60, none, 1, 0},
        {"running too far ahead", AgentActivityStatus::running, -61, none, 0, 0},
        {"waiting long", AgentActivityStatus::waiting, 7200, none, 0, 1},
        {"waiting too far ahead", AgentActivityStatus::waiting, -61, none, 0, 0},
        {"waiting without time", AgentActivityStatus::waiting, std::nullopt, none, 0, 0},
        {"waiting unread", AgentActivityStatus::waiting, 5, [](AgentActivitySession& s) { s.sourceUnavailable = true; },
         0, 0},
        {"running catching up", AgentActivityStatus::running, 5,
         [](AgentActivitySession& s) { s.catchingUp = true; }, 0, 0},
        {"waiting mid-line", AgentActivityStatus::waiting, 5, [](AgentActivitySession& s) { s.partialLine = true; },
         0, 0},
        {"finished", AgentActivityStatus::finished, 5, none, 0, 0},
        {"error", AgentActivityStatus::error, 5, none, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentActivitySession s = session("x", c.status, listNow);
        // The minus turns a negative entry into a later time: -60 becomes listNow plus 60 seconds.
        s.lastEventAt = c.lastEventSecondsAgo ? std::optional<QDateTime>(listNow.addSecs(-*c.lastEventSecondsAgo))
                                              : std::nullopt;
        c.change(s);
        // One session goes in, so the two counts are 1 and 0, 0 and 1, or both 0.
        EXPECT_EQ(AgentActivityList::headerCounts({s}, listNow), (AgentActivityList::HeaderCounts{c.running, c.waiting}));
    }
}

TEST(AgentActivityList, EmptyStateSaysWhetherItIsStillReading)
{
    TestActivity activity;
    // Held before the service is switched on, so that the first reading can't finish before the
    // list has been looked at in its loading state.
    activity.reader->hold();
    activity.service->setActive(true);
    QCoreApplication::processEvents();
    AgentActivityList list(activity.service.get(), std::nullopt, false);
    // If the reading were already over, the texts below would be the wrong ones to expect, so the
    // test stops here in that case.
    ASSERT_TRUE(activity.service->loading());
    EXPECT_EQ(list.emptyLabel()->text(), QStringLiteral("[.] Reading local sessions…"));
    EXPECT_FALSE(list.emptyLabel()->isHidden());
    EXPECT_TRUE(list.hintLabel()->isHidden());
    EXPECT_EQ(list.countsLabel()->text(), QStringLiteral("0 running  /  0 waiting"));
    EXPECT_FALSE(list.composerSession().has_value());

    // The list isn't built again: the one made during loading has to change its text and bring up
    // the hint when the reading ends. The counts read zero in both states.
    activity.reader->release();
    activity.settle();
    EXPECT_EQ(list.emptyLabel()->text(), QStringLiteral("[.] No agent sessions found"));
    EXPECT_FALSE(list.hintLabel()->isHidden());
    EXPECT_EQ(list.hintLabel()->text(), QStringLiteral("T3 Code, Codex and Claude Code appear here automatically."));
    EXPECT_EQ(list.countsLabel()->text(), QStringLiteral("0 running  /  0 waiting"));
    EXPECT_TRUE(list.rows().empty());
    EXPECT_FALSE(list.composerSession().has_value());
}

TEST(AgentActivityList, ShowsSixteenRowsOrSixCompactWhileTheHeaderCountsAll)
{
    TestActivity activity;
    std::vector<AgentActivitySession> sessions;
    for (int i = 0; i < 20; ++i) {
        // Two digits, so the ids run from s00 to s19 and also sort as text in the order of their
        // age.
        const QByteArray id = QByteArray("s") + QByteArray::number(i).rightJustified(2, '0');
        // Ten waiting, ten running, each a second older than the one before.
        sessions.push_back(session(id.constData(), i < 10 ? AgentActivityStatus::waiting : AgentActivityStatus::running,
                                   listNow.addSecs(-i)));
    }
    activity.publish(sessions, listNow);
    struct Case {
        bool compact;
        int rows;
    };
    // Both sizes are built over the same twenty sessions, and both headers must say 10 and 10.
    // Sixteen or six rows can't add up to that, so the counts can't come from the rows on show.
    for (const Case& c : {Case{false, 16}, Case{true, 6}}) {
        SCOPED_TRACE(c.compact ? "compact" : "full");
        AgentActivityList list(activity.service.get(), std::nullopt, c.compact);
        EXPECT_EQ(int(list.rows().size()), c.rows);
        EXPECT_EQ(list.countsLabel()->text(), QStringLiteral("10 running  /  10 waiting"));
        EXPECT_TRUE(list.emptyLabel()->isHidden());
        // Stops the test before front(), which is undefined on an empty container.
        ASSERT_FALSE(list.rows().empty());
        EXPECT_EQ(list.rows().front()->row()->session().id, QStringLiteral("s00"));
    }
}

TEST(AgentActivityList, FirstRowIsSelectedUntilTheUserPicksAnother)
{
    TestActivity activity;
    activity.publish({session("a", AgentActivityStatus::waiting, listNow.addSecs(-1)),
                      session("b", AgentActivityStatus::running, listNow.addSecs(-2)),
                      session("c", AgentActivityStatus::running, listNow.addSecs(-3))},
                     listNow);
    AgentActivityList list(activity.service.get(), std::nullopt, false);
    EXPECT_EQ(rowIDs(list), (QStringList{"a", "b", "c"}));
    // With no pick in the service, the first row is marked and the reply field belongs to it as
    // well.
    EXPECT_EQ(selectedRows(list), QStringList{"a"});
    ASSERT_TRUE(list.composerSession());
    EXPECT_EQ(list.composerSession()->id, QStringLiteral("a"));
    // The default is never written to the service.
    EXPECT_FALSE(activity.service->selectedSessionID().has_value());

    list.rows()[2]->click();
    // A click is written to the service, and the list takes its selection and its reply session
    // from there.
    EXPECT_EQ(activity.service->selectedSessionID(), std::optional<QString>(QStringLiteral("c")));
    EXPECT_EQ(selectedRows(list), QStringList{"c"});
    EXPECT_EQ(list.composerSession()->id, QStringLiteral("c"));

    // Another list over the same service shows the same pick.
    AgentActivityList other(activity.service.get(), std::nullopt, true);
    EXPECT_EQ(selectedRows(other), QStringList{"c"});
}

TEST(AgentActivityList, TheSelectedSessionHoldsTheReplyFieldAndAnotherPickGetsAFreshOne)
{
    TestActivity activity;
    activity.publish({session("a", AgentActivityStatus::waiting, listNow.addSecs(-1)),
                      session("b", AgentActivityStatus::running, listNow.addSecs(-2))},
                     listNow);
    AgentActivityList list(activity.service.get(), std::nullopt, false);
    AgentReplyComposer* first = list.composer();
    // The test ends here without a composer, as the lines below use the pointer.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->session().id, QStringLiteral("a"));
    // In the list's own part for it, below the rows, unless a host moves it.
    EXPECT_EQ(first->parentWidget(), list.composerArea());
    EXPECT_EQ(list.composerArea()->parentWidget(), &list);
    // Without an agent host connection no session takes a reply, and the
    // field says so instead of offering to send.
    EXPECT_FALSE(first->available());

    // A newer reading of the same session keeps its field.
    activity.publish({session("a", AgentActivityStatus::running, listNow.addSecs(-1)),
                      session("b", AgentActivityStatus::running, listNow.addSecs(-2))},
                     listNow);
    // The pointers are compared, not the sessions: a new field for the same session "a" would fail
    // here. The status changed from waiting to running in between, which must not be a reason to
    // rebuild it.
    EXPECT_EQ(list.composer(), first);

    list.rows()[1]->click();
    ASSERT_NE(list.composer(), nullptr);
    EXPECT_EQ(list.composer()->session().id, QStringLiteral("b"));
    // The composer of "a" must really be gone. Left behind as a child, even a hidden one, it would
    // make the count 2.
    EXPECT_EQ(list.findChildren<AgentReplyComposer*>().size(), 1);

    // With no sessions left there is nobody to reply to, so the field goes too, and the pointer
    // must be null and not refer to a deleted one.
    activity.publish({}, listNow);
    EXPECT_EQ(list.composer(), nullptr);
    EXPECT_TRUE(list.findChildren<AgentReplyComposer*>().isEmpty());
}

TEST(AgentActivityList, ASelectionOfTheOtherAgentLeavesTheRestrictedListOnItsFirstRow)
{
    TestActivity activity;
    activity.publish({session("codex-1", AgentActivityStatus::running, listNow.addSecs(-1)),
                      session("claude-1", AgentActivityStatus::running, listNow.addSecs(-2), TokenUsageProvider::claude),
                      session("claude-2", AgentActivityStatus::running, listNow.addSecs(-3), TokenUsageProvider::claude)},
                     listNow);
    // Picked before the list exists, and a session that a list restricted to Claude doesn't
    // contain, so the list has to fall back to its own first row.
    activity.service->setSelectedSessionID(QStringLiteral("codex-1"));
    AgentActivityList list(activity.service.get(), TokenUsageProvider::claude, false);
    EXPECT_EQ(rowIDs(list), (QStringList{"claude-1", "claude-2"}));
    EXPECT_EQ(selectedRows(list), QStringList{"claude-1"});
    EXPECT_EQ(list.composerSession()->id, QStringLiteral("claude-1"));

    // The same list is now restricted to the other agent, so it must replace its rows. The picked
    // session is among them this time.
    list.setProvider(TokenUsageProvider::codex);
    EXPECT_EQ(rowIDs(list), QStringList{"codex-1"});
    EXPECT_EQ(selectedRows(list), QStringList{"codex-1"});
}

TEST(AgentActivityList, TheAgentLineAppearsOnlyWhenBothAgentsAreListed)
{
    TestActivity activity;
    // This session runs inside a host application, so its agent line names both: "T3 Code ·
    // Codex". The second session has no host set here and shows the agent's name alone.
    AgentActivitySession host = session("t3", AgentActivityStatus::running, listNow.addSecs(-1));
    host.appName = QStringLiteral("T3 Code");
    activity.publish({host, session("plain", AgentActivityStatus::running, listNow.addSecs(-2),
                                    TokenUsageProvider::claude)},
                     listNow);
    struct Case {
        const char* name;
        std::optional<TokenUsageProvider> provider;
        QStringList lines; // the shown agent lines, row by row; empty: none shown
    };
    // Restricted to Codex, the list shows no agent line at all, not even the one that would name
    // the host application.
    const Case cases[] = {
        {"both agents", std::nullopt, {QStringLiteral("T3 Code · Codex"), QStringLiteral("Claude Code")}},
        {"Codex only", TokenUsageProvider::codex, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AgentActivityList list(activity.service.get(), c.provider, false);
        // Only lines that aren't hidden are gathered, so a row that keeps its text but hides the
        // label counts as having none.
        QStringList shown;
        for (AgentActivityRowButton* row : list.rows()) {
            if (!row->row()->providerText()->isHidden())
                shown << row->row()->providerText()->text();
        }
        EXPECT_EQ(shown, c.lines);
    }
}

TEST(AgentActivityList, FooterPrefersTheErrorThenUnavailableThenPartial)
{
    struct Case {
        const char* name;
        bool fail;
        qint64 unavailable;
        bool limited;
        const char* footer; // empty: no footer
    };
    // One message is shown at a time, the gravest first. With two unavailable sessions and a
    // partial history it is the unavailable ones that are named, and with a failed reading on top
    // only the error is.
    const Case cases[] = {
        {"nothing missing", false, 0, false, ""},
        {"partial discovery", false, 0, true, "Recent sessions · partial history"},
        {"unavailable over partial", false, 2, true, "Some local sessions are unavailable"},
        {"one unavailable", false, 1, false, "Some local sessions are unavailable"},
        {"error over all", true, 2, true, "Agent logs unavailable. Check local file access."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestActivity activity;
        // Published before the failure below, so the service already knows a session when the
        // reading fails; the checks at the end need it to be listed still.
        activity.publish({session("a", AgentActivityStatus::running, listNow.addSecs(-1))}, listNow, c.unavailable, c.limited);
        if (c.fail)
            activity.publish(AgentActivitySnapshotResult(AgentActivityPollFailure::read(AgentActivityReadError::unavailable)));
        AgentActivityList list(activity.service.get(), std::nullopt, false);
        const QString expected = QString::fromUtf8(c.footer);
        // An empty entry asks for the label to be hidden. Its text isn't looked at then.
        if (expected.isEmpty()) {
            EXPECT_TRUE(list.footerLabel()->isHidden());
        } else {
            EXPECT_FALSE(list.footerLabel()->isHidden());
            EXPECT_EQ(list.footerLabel()->text(), expected);
        }
        if (c.fail) {
            // The sessions stay listed, unread: Unknown, counted nowhere.
            ASSERT_EQ(list.rows().size(), 1u);
            EXPECT_EQ(list.rows()[0]->row()->stateText()->text(), QStringLiteral("Unknown"));
            QLabel* state = list.rows()[0]->row()->stateText();
            // Unknown takes the secondary colour of the list's own palette, so a session that
            // can't be read doesn't keep the colour of a running one.
            EXPECT_EQ(state->palette().color(state->foregroundRole()), TokenUsageViewStyle::secondary(list.palette()));
            EXPECT_EQ(list.countsLabel()->text(), QStringLiteral("0 running  /  0 waiting"));
        }
    }
}

TEST(AgentActivityList, RowsJudgeAtTheSnapshotsCheckTimeNotTheClock)
{
    TestActivity activity;
    // Checked years ago: evaluated then, the session is running.
    const QDateTime long_ago = at("2020-01-01T00:00:00Z");
    // The event lies ten seconds before the check time. Measured against the clock it would be
    // years old, and the row would read "Last: running".
    activity.publish({session("a", AgentActivityStatus::running, long_ago.addSecs(-10))}, long_ago);
    // Switching the service off must leave the published sessions in place: the list built next
    // still shows the row.
    activity.service->setActive(false);
    AgentActivityList list(activity.service.get(), std::nullopt, false);
    ASSERT_EQ(list.rows().size(), 1u);
    EXPECT_EQ(list.rows()[0]->row()->stateText()->text(), QStringLiteral("Running"));
    QLabel* state = list.rows()[0]->row()->stateText();
    // Mint, in the role the label really paints with inside its button.
    EXPECT_EQ(state->palette().color(state->foregroundRole()), QColor(0x66, 0xD4, 0xCF));
    // The header has to use the same moment as the row. By the clock, the session would be past
    // the 300 s limit and the count 0.
    EXPECT_EQ(list.countsLabel()->text(), QStringLiteral("1 running  /  0 waiting"));
    // Inactive: the avatar loads nothing.
    EXPECT_FALSE(list.rows()[0]->row()->avatar()->isAvatarVisible());
}

TEST(AgentActivityList, RowCarriesTooltipAndAccessibleLabel)
{
    TestActivity activity;
    AgentActivitySession s = session("a", AgentActivityStatus::running, listNow.addSecs(-5));
    s.projectName = QStringLiteral("web");
    s.agentID = QStringLiteral("a1b2c3d4");
    s.lastEvent = QStringLiteral("task_started");
    s.completedTurns = 3;
    s.startedTurns = 4;
    s.recordedCostUSD = 1.5;
    // No project or id is left out here, so the texts below show that the row button hands on what
    // the row's own functions make of this session.
    activity.publish({s}, listNow);
    AgentActivityList list(activity.service.get(), std::nullopt, false);
    ASSERT_EQ(list.rows().size(), 1u);
    EXPECT_EQ(list.rows()[0]->accessibleName(),
              QStringLiteral("Codex, web / a1b2c3, Running, 3 completed of 4 started turns, $1.50"));
    // The tooltip gives the name of the last event as it was recorded, and has no "partial
    // history", since nothing marks this log as incomplete.
    EXPECT_EQ(list.rows()[0]->toolTip(), QStringLiteral("task_started · completed/started turns"));
    EXPECT_EQ(list.rows()[0]->row()->costText()->toolTip(),
              QStringLiteral("Recorded USD cost. -- means the log does not report a bill."));
    EXPECT_TRUE(list.rows()[0]->row()->avatar()->isAvatarVisible());
}

TEST(AgentActivityList, QuietTextsTakeTheQuietColourOfTheSurfaceTheListSitsOn)
{
    TestActivity activity;
    activity.publish({session("a", AgentActivityStatus::running, listNow.addSecs(-5))}, listNow);
    QWidget dark;
    QPalette palette = dark.palette();
    // Both text roles are set because the labels don't share a parent: those of the row sit inside
    // a button, the counts label doesn't, and a widget without a role of its own takes its
    // parent's.
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    dark.setPalette(palette);
    // Given the dark widget as parent, the list inherits its palette from the start and is deleted
    // along with it.
    auto* list = new AgentActivityList(activity.service.get(), std::nullopt, false, &dark);
    ASSERT_EQ(list->rows().size(), 1u);
    // White at 60 %.
    const QColor quiet(255, 255, 255, 153);
    // The alpha of 153 is 60 % of 255. Each label is asked for the role it paints with, since a
    // colour set on another role would have no effect on screen.
    for (QLabel* label : {list->rows()[0]->row()->turnsText(), list->rows()[0]->row()->costText(), list->countsLabel()}) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_EQ(label->palette().color(label->foregroundRole()), quiet);
    }
}
