// Every way to the agents lands on the notch's usage tab: the resting
// notch's agent chips, and the store's open handler that "Open in notch"
// and the music chip beside the dock's player ask with the usage tab (a
// usage tab the user did not choose gives home, as any other unchosen tab).

#include "notch/NotchPanelControllerFixture.h"

#include "agents/AgentActivityService.h"
#include "agents/AgentActivityTestReader.h"
#include "agents/views/AgentActivityCompactView.h"
#include "notch/CompanionNotchPanel.h"
#include "notch/NotchContentView.h"
#include "notch/NotchSurface.h"
#include "notch/tabs/views/NotchUsageContent.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::NotchPanelControllerFixture;

namespace {

// A fixed instant for the published snapshots, so that a session's age comes from these tests and
// never from the machine's clock.
const QDateTime landingNow = QDateTime::fromString(QStringLiteral("2026-12-19T12:00:00Z"), Qt::ISODate);

// Adds an agent store to the controller fixture. A test calls makeWithAgents() first, which ties
// `reader` to the agent service, and then publishes snapshots through that same reader.
class NotchAgentsLandingTest : public NotchPanelControllerFixture {
protected:
    // A store whose agent activity reads `reader`.
    void makeWithAgents()
    {
        // The environment holds plain pointers to the fixture's own objects, so those must outlive
        // the store built from it.
        DockStore::Environment environment;
        environment.defaults = &defaults;
        environment.systemDock = &systemDock;
        environment.notifications = &notifications;
        // Looks `music` up at the time of the call, not now: the store is built before the music
        // services are, and until they exist it gets an empty playback.
        environment.musicPlayback = [this] { return music ? music->playback() : DockMusicPlayback(); };
        // Every owner of services follows one store: those over the
        // fixture's store go before it does.
        agents.reset();
        live.reset();
        music.reset();
        // The assignment builds the new store before it destroys the old one, so for a moment both
        // exist. Services still holding a reference to the old store would be left dangling right
        // after.
        store = std::make_unique<DockStore>(false, folder.path() + QStringLiteral("/PierLane/configuration.json"),
                                            environment);
        DockAgentServices::Environment given;
        // Shared with the fixture, so a test can go on scripting the reader after the services
        // have taken it.
        given.agentActivityReader = reader;
        agents = std::make_unique<DockAgentServices>(*store, given);
        live = std::make_unique<DockLiveServices>(*store);
        music = std::make_unique<DockMusicServices>(*store, DockMusicServices::Environment{});
        // Comes last, so that the controller is built over the new store and not the one just
        // replaced.
        make();
    }

    // Publishes a snapshot with one running session. Its ID "main" is what the chip test later
    // expects as the selected session.
    void publishRunningSession()
    {
        AgentActivitySession session;
        session.id = QStringLiteral("main");
        session.sessionID = QStringLiteral("main");
        session.status = AgentActivityStatus::running;
        // Five seconds before the check: 11:59:55 against a snapshot checked at 12:00:00.
        session.lastEventAt = landingNow.addSecs(-5);
        AgentActivitySnapshot snapshot;
        snapshot.sessions = {session};
        snapshot.checkedAt = landingNow;
        agentActivityTest::publishThrough(*agents->agentActivity(), *reader, std::move(snapshot));
    }

    // The tab the open notch shows now.
    QWidget* shownTab() const { return controller->surface()->contentView()->tabView(); }

    std::shared_ptr<agentActivityTest::ScriptedActivityReader> reader =
        std::make_shared<agentActivityTest::ScriptedActivityReader>();
};

} // namespace

TEST_F(NotchAgentsLandingTest, TheOpenHandlerLandsOnTheUsageTabTheUserChose)
{
    // `from` is the tab the notch rests on before the request, `landed` the one it must open on.
    // In the last row usage is asked for but is not among the widgets, so the request ends on
    // home.
    const struct {
        const char* name;
        QList<NotchActivity> widgets;
        NotchActivity from;
        NotchActivity landed;
    } rows[] = {
        {"the default tabs, resting on home", NotchPreferences::defaultWidgets(), NotchActivity::home,
         NotchActivity::usage},
        {"the default tabs, resting on music", NotchPreferences::defaultWidgets(), NotchActivity::music,
         NotchActivity::usage},
        {"usage alone", {NotchActivity::usage}, NotchActivity::home, NotchActivity::usage},
        {"a list without the usage tab", {NotchActivity::music, NotchActivity::focus}, NotchActivity::music,
         NotchActivity::home},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        preferences->setWidgets(row.widgets);
        // Built anew for each row, after the widgets are set, so the controller starts with that
        // row's tabs.
        make();
        presentation().setActivity(row.from);
        ASSERT_TRUE(store->companionOpenHandler);
        // True in the last row as well: a request that is led to home still counts as opened.
        EXPECT_TRUE(store->companionOpenHandler(NotchActivity::usage, false));
        EXPECT_TRUE(presentation().expanded());
        EXPECT_EQ(presentation().activity(), row.landed);
        // The store keeps its own record of the open tab, which has to agree with the
        // presentation.
        EXPECT_EQ(store->notchActivity(), std::optional<NotchActivity>(row.landed));
        // Compares two booleans: the usage content must be there when usage is the landing tab and
        // absent when it is home. This catches an activity that changes without its content.
        EXPECT_EQ(qobject_cast<NotchUsageContent*>(shownTab()) != nullptr, row.landed == NotchActivity::usage);
        controller.reset();
    }
}

TEST_F(NotchAgentsLandingTest, ARestingChipPickOpensTheUsageTabOnItsSession)
{
    makeWithAgents();
    // The resting notch has to be on usage for its agent chips to show, so this precedes the
    // session.
    presentation().setActivity(NotchActivity::usage);
    publishRunningSession();
    AgentActivityCompactView* chips = controller->surface()->agentsView();
    // Asks for visibility relative to the surface, which holds whether or not the window itself is
    // on screen.
    ASSERT_TRUE(chips->isVisibleTo(controller->surface()));
    // Fatal on failure, because front() on an empty list is undefined.
    ASSERT_EQ(chips->chips().size(), 1u);
    // Calls the button directly, without pointer delivery; the next test covers the route of a
    // real press.
    chips->chips().front()->click();
    EXPECT_TRUE(presentation().expanded());
    EXPECT_EQ(presentation().activity(), NotchActivity::usage);
    EXPECT_EQ(agents->agentActivity()->selectedSessionID(), std::optional<QString>(QStringLiteral("main")));
    EXPECT_NE(qobject_cast<NotchUsageContent*>(shownTab()), nullptr);
}

TEST_F(NotchAgentsLandingTest, APressThatOpensTheRestingNotchClicksNothingOfTheOpenLayout)
{
    makeWithAgents();
    presentation().setActivity(NotchActivity::usage);
    publishRunningSession();
    AgentActivityCompactView* chips = controller->surface()->agentsView();
    ASSERT_EQ(chips->chips().size(), 1u);
    CompanionNotchPanel& panel = *controller->panel();
    QWidget* chip = chips->chips().front();
    // Both positions are worked out before the press, since the press changes the layout the chip
    // belongs to.
    const QPointF at = QPointF(chip->mapToGlobal(chip->rect().center()));
    // Panel coordinates are the global ones less the panel's corner: with the panel at (600, 0), a
    // chip centred on (690, 14) is pressed at (90, 14).
    const QPointF inPanel = at - QPointF(panel.geometry().topLeft());
    pointer.place(at.toPoint());
    QMouseEvent press(QEvent::MouseButtonPress, inPanel, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Sent to the window, not to the chip, so Qt picks the widget under the position as it does
    // for real input. sendEvent() returns after delivery, hence no wait before the check.
    QCoreApplication::sendEvent(panel.windowHandle(), &press);
    ASSERT_TRUE(presentation().expanded());
    // Same position as the press, but now over the open layout. The button state is empty because
    // Qt leaves the released button out of it.
    QMouseEvent release(QEvent::MouseButtonRelease, inPanel, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.windowHandle(), &release);
    // The press opened the notch on the agents; the open tab bar's button
    // that now lies under the pointer took neither the press nor the click.
    EXPECT_EQ(presentation().activity(), NotchActivity::usage);
    EXPECT_NE(qobject_cast<NotchUsageContent*>(shownTab()), nullptr);
}

TEST_F(NotchAgentsLandingTest, TheHintOfAnEmptyAgentListFitsInTheOpenTab)
{
    // No sessions: the open agents tab shows its empty line and the hint
    // below it, each whole, at the height its text needs.
    makeWithAgents();
    AgentActivitySnapshot none;
    none.checkedAt = landingNow;
    agentActivityTest::publishThrough(*agents->agentActivity(), *reader, std::move(none));
    ASSERT_TRUE(controller->requestOpen(NotchActivity::usage, false));
    ASSERT_EQ(presentation().activity(), NotchActivity::usage);
    // Heights are measured below, so the opening must have ended and the queued layout work must
    // have run; otherwise the labels would be measured at a passing size.
    finishAnimation();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QWidget* tab = shownTab();
    ASSERT_NE(qobject_cast<NotchUsageContent*>(tab), nullptr);

    // Matched in full against the labels, so a change of wording in the tab has to be made here
    // too.
    const QString texts[] = {
        QStringLiteral("[.] No agent sessions found"),
        QStringLiteral("T3 Code, Codex and Claude Code appear here automatically."),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        QLabel* shown = nullptr;
        for (QLabel* label : tab->findChildren<QLabel*>()) {
            // The visibility check leaves out a hidden label that carries the same text.
            if (label->text() == text && label->isVisibleTo(tab))
                shown = label;
        }
        ASSERT_NE(shown, nullptr);
        // A wrapping label's height depends on the width it was given, so its size hint would not
        // tell how many lines it takes here.
        const int needed = shown->hasHeightForWidth() ? shown->heightForWidth(shown->width())
                                                      : shown->sizeHint().height();
        EXPECT_GE(shown->height(), needed);
        // Inside what the tab shows, its text's last line included.
        const QRect inTab(shown->mapTo(tab, QPoint(0, 0)), shown->size());
        EXPECT_TRUE(tab->rect().contains(inTab));
        // Climbs from the label to the scroll area around it, if there is one. Without one the
        // loop ends on null and the check against the visible part is skipped.
        const QWidget* viewport = shown->parentWidget();
        while (viewport && !viewport->inherits("QScrollArea"))
            viewport = viewport->parentWidget();
        if (viewport) {
            // The names cross here: `viewport` holds the scroll area found above, and `area` the
            // viewport in it that clips the label.
            const QWidget* area = static_cast<const QAbstractScrollArea*>(viewport)->viewport();
            const QRect inArea(shown->mapTo(area, QPoint(0, 0)), shown->size());
            EXPECT_TRUE(area->rect().contains(inArea)) << inArea.bottom() << " > " << area->rect().bottom();
        }
    }
}
