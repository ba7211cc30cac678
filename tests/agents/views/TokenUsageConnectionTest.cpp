/*
 * Drives the usage pane on top of a real usage service and reads back what it shows: labels, menu
 * entries, enabled rows and the reply area. The service is brought into its state first and the
 * pane is then built from it; one test also goes the other way and clicks a row to change the
 * service. The last test adds an activity service with a scripted reader and an in-memory reply
 * connector, so it has to run the event loop until a snapshot has arrived before the pane can be
 * shown and measured.
 */
#include "agents/views/TokenUsageConnection.h"

#include "agents/AgentActivityService.h"
#include "agents/AgentActivityTestReader.h"
#include "agents/AgentBotAvatarCache.h"
#include "agents/AgentReplyService.h"
#include "agents/AgentReplyTestTransport.h"
#include "agents/TokenUsageService.h"
#include "agents/TokenUsageTestClock.h"
#include "agents/views/AgentActivityList.h"
#include "agents/views/AgentReplyComposer.h"
#include "agents/views/TokenUsageAppDetails.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Turns one level of a menu into strings, so that its order and contents can be compared in a
// single assertion. Submenus are marked with " >" but not entered; their own entries need a second
// call.
QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            texts << QStringLiteral("--");
        else if (action->menu())
            texts << action->text() + QStringLiteral(" >");
        else
            texts << action->text();
    }
    return texts;
}

// The path lies under /nonexistent, so the tests rest on which source is chosen and not on the
// content of a log.
TokenUsageSource claudeFile()
{
    TokenUsageSource source;
    source.provider = TokenUsageProvider::claude;
    source.kind = TokenUsageSource::Kind::file;
    source.url = QUrl::fromLocalFile(QStringLiteral("/nonexistent/claude/session.jsonl"));
    return source;
}

} // namespace

TEST(TokenUsageConnection, ModeMenuAndRowsFollowTheSource)
{
    enum class Mode { automatic, manual, disconnected };
    struct Case {
        const char* name;
        Mode mode;
        const char* label;
        const char* menuTitle;
        bool disconnect;
        bool codexEnabled;
        bool claudeEnabled;
    };
    // Disconnecting does not lead back to automatic: the label, the button text and the Disconnect
    // entry stay those of a manual source. What changes is the Claude row, which is disabled as
    // well.
    const Case cases[] = {
        {"automatic", Mode::automatic, "AUTOMATIC", "Automatic", false, true, true},
        {"manual Claude Code file", Mode::manual, "MANUAL SOURCE", "Change source\u2026", true, false, true},
        {"after disconnect", Mode::disconnected, "MANUAL SOURCE", "Change source\u2026", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TokenUsageService service; // finds nothing: no home is searched
        // This also runs for the disconnected case, which is reached by choosing a file first and
        // then dropping it.
        if (c.mode != Mode::automatic)
            service.configure(claudeFile());
        if (c.mode == Mode::disconnected)
            service.disconnect();
        TokenUsageConnection pane(&service, false);
        EXPECT_EQ(pane.modeLabel()->text(), QString::fromLatin1(c.label));
        // The ellipsis takes three bytes in UTF-8, so reading this text as Latin-1 would give
        // three wrong characters. The mode labels are plain ASCII and can be read either way.
        EXPECT_EQ(pane.sourceButton()->text(), QString::fromUtf8(c.menuTitle));
        QStringList expected = {QStringLiteral("Find automatically"), QStringLiteral("--"),
                                QStringLiteral("Codex >"), QStringLiteral("Claude Code >")};
        if (c.disconnect)
            expected << QStringLiteral("Disconnect");
        EXPECT_EQ(menuTexts(pane.sourceMenu()), expected);
        // Asserted, since the next two lines index into the list. The order matters too: Codex is
        // first and Claude Code second.
        ASSERT_EQ(pane.appButtons().size(), 2u);
        EXPECT_EQ(pane.appButtons()[0]->isEnabled(), c.codexEnabled);
        EXPECT_EQ(pane.appButtons()[1]->isEnabled(), c.claudeEnabled);
        EXPECT_TRUE(pane.sourceButton()->isEnabled());
    }
}

TEST(TokenUsageConnection, ProviderSubmenusChooseAFileOrAFolder)
{
    TokenUsageService service;
    TokenUsageConnection pane(&service, false);
    // Entries without a submenu are passed over. That the menu has its two provider submenus is
    // checked by the mode test above.
    for (QAction* action : pane.sourceMenu()->actions()) {
        if (!action->menu())
            continue;
        EXPECT_EQ(menuTexts(action->menu()),
                  (QStringList{QStringLiteral("Choose file\u2026"), QStringLiteral("Choose folder\u2026")}));
    }
}

TEST(TokenUsageConnection, PreviewAndInactiveServiceDisableTheControls)
{
    struct Case {
        const char* name;
        bool preview;
        bool active;
        bool refresh;
        bool rows;
    };
    // Refreshing needs an active service and no preview. The rows and the source button depend on
    // the preview alone, so an inactive service leaves them usable.
    const Case cases[] = {
        {"inactive", false, false, false, true},
        {"preview", true, true, false, false},
        {"active", false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TokenUsageService service;
        if (c.active)
            service.setActive(true);
        int opened = 0;
        // Passing a callback is what makes the pane create its notch button. The counter is
        // declared before the pane, so the captured reference stays valid for as long as the pane
        // can call it.
        TokenUsageConnection pane(&service, c.preview, nullptr, [&opened] { ++opened; });
        // An active service's first read finds nothing; wait until it is done.
        ASSERT_TRUE(QTest::qWaitFor([&service] { return !service.loading(); }, 5000));
        EXPECT_EQ(pane.refreshButton()->isEnabled(), c.refresh);
        EXPECT_EQ(pane.sourceButton()->isEnabled(), !c.preview);
        for (QPushButton* row : pane.appButtons())
            EXPECT_EQ(row->isEnabled(), c.rows);
        ASSERT_NE(pane.openInNotchButton(), nullptr);
        EXPECT_EQ(pane.openInNotchButton()->text(), QStringLiteral("[\u2191] Open in notch"));
        EXPECT_EQ(pane.openInNotchButton()->accessibleName(), QStringLiteral("Open Agents in notch"));
        pane.openInNotchButton()->click();
        // The counter starts at zero in each pass, so one click must run the callback exactly
        // once, in preview and with an inactive service as well.
        EXPECT_EQ(opened, 1);
        service.setActive(false);
    }
}

TEST(TokenUsageConnection, WithoutAnOpenActionOrActivityTheirPartsAreAbsent)
{
    TokenUsageService service;
    TokenUsageConnection pane(&service, false);
    EXPECT_EQ(pane.openInNotchButton(), nullptr);
    EXPECT_EQ(pane.sessionList(), nullptr);
    ASSERT_NE(pane.details(), nullptr);
    // The pane is never shown here, so isVisible() would be false in any case. isVisibleTo() asks
    // whether the bar would appear if the pane were shown.
    EXPECT_FALSE(pane.progress()->isVisibleTo(&pane));
}

TEST(TokenUsageConnection, ARowPicksItsAppForTheDetails)
{
    TokenUsageService service;
    TokenUsageConnection pane(&service, false);
    EXPECT_EQ(service.selectedProvider(), TokenUsageProvider::codex);
    ASSERT_EQ(pane.appButtons().size(), 2u);
    pane.appButtons()[1]->click();
    EXPECT_EQ(service.selectedProvider(), TokenUsageProvider::claude);
    // The rows are made again with the new selection.
    ASSERT_EQ(pane.appButtons().size(), 2u);
    // The list is fetched again after the click, because a button pointer taken before it would
    // belong to the replaced rows.
    EXPECT_EQ(pane.appButtons()[1]->accessibleName(), QStringLiteral("Claude Code, unavailable tokens, Reads paused"));
}

namespace {

// Whether all of `widget` is on screen in its window: nothing of it is
// clipped away by a scrolling area or the window's edge.
bool wholeInView(QWidget* widget)
{
    // The null check comes first, so a widget that was not found gives false instead of a crash.
    // mapTo() brings the widget's corner into window coordinates, in which the window's own
    // rectangle starts at 0,0.
    return widget && widget->isVisible() && !widget->rect().isEmpty()
        && widget->visibleRegion().boundingRect() == widget->rect()
        && widget->window()->rect().contains(QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()));
}

} // namespace

TEST(TokenUsageConnection, TheReplyFieldAndItsResultStayInViewBelowSixteenRows)
{
    TokenUsageService usage;
    auto reader = std::make_shared<agentActivityTest::ScriptedActivityReader>();
    auto connector = std::make_shared<pierlane::test::MemoryReplyConnector>();
    connector->setConnected(true);
    // With the answer given at once, the result can be read after a single round of events,
    // without a timed wait.
    connector->answerAtOnce = AgentReplyDelivery::accepted;
    AgentBotAvatarCache avatars;
    AgentActivityService activity(reader, avatars, AgentActivityService::defaultPollingInterval,
                                  std::make_unique<AgentReplyService>(connector, false),
                                  std::make_shared<tokenUsageTest::ManualClock>());
    // Sixteen running threads of the agent host, each of which takes replies.
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-19T12:00:00Z"), Qt::ISODate);
    AgentActivitySnapshot snapshot;
    snapshot.checkedAt = now;
    for (int i = 0; i < 16; ++i) {
        AgentActivitySession s;
        // The number is padded to two digits, so the ids run from t3:thread-00 to t3:thread-15.
        s.id = QStringLiteral("t3:thread-%1").arg(i, 2, 10, QLatin1Char('0'));
        s.provider = TokenUsageProvider::codex;
        s.sessionID = QStringLiteral("session-%1").arg(i);
        s.appName = QStringLiteral("T3 Code");
        s.status = AgentActivityStatus::running;
        // Each thread is one second older than the one before: the first has 12:00:00 and the last
        // 11:59:45, so no two share a time.
        s.lastEventAt = now.addSecs(-i);
        snapshot.sessions.push_back(s);
    }
    // The answer is queued before the service is activated, so that it is there for the first
    // read.
    reader->answer({AgentActivitySnapshotResult(snapshot)});
    activity.setActive(true);
    QElapsedTimer timer;
    timer.start();
    // Both conditions are needed: a service that is not loading may simply have no sessions yet.
    // The timer ends the wait after five seconds, and the size check below then fails the test.
    while ((activity.loading() || activity.snapshot().sessions.empty()) && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(activity.snapshot().sessions.size(), 16u);

    TokenUsageConnection pane(&usage, false, &activity);
    // The height is the one the pane asks for itself, so the test does not make room for the reply
    // field by choosing a tall window.
    pane.resize(360, pane.sizeHint().height());
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    ASSERT_NE(pane.sessionList(), nullptr);
    ASSERT_EQ(pane.sessionList()->rows().size(), 16u);
    AgentReplyComposer* composer = pane.sessionList()->composer();
    ASSERT_NE(composer, nullptr);
    auto* field = composer->findChild<QLineEdit*>(QStringLiteral("agent-reply-field"));
    auto* result = composer->findChild<QLabel*>(QStringLiteral("agent-reply-status"));
    ASSERT_NE(field, nullptr);
    ASSERT_NE(result, nullptr);

    // The rows scroll: the detail area stays at 260 points and its last rows
    // are out of view until scrolled to.
    auto* detail = pane.findChild<QScrollArea*>();
    ASSERT_NE(detail, nullptr);
    EXPECT_LE(detail->height(), 260);
    // This is the premise of the test: if the sixteen rows fitted without scrolling, a visible
    // reply field would prove nothing.
    EXPECT_FALSE(wholeInView(pane.sessionList()->rows().back()));

    EXPECT_TRUE(wholeInView(field));
    field->setText(QStringLiteral("Run the tests again"));
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(result->text(), QStringLiteral("Session accepted the message."));
    // The field is checked again after sending, since the result text now needs room beside it and
    // must not push it out of view.
    EXPECT_TRUE(wholeInView(field));
    EXPECT_TRUE(wholeInView(result));
    activity.setActive(false);
}
