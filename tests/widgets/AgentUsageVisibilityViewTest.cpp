// The probe behind the usage panes: which states of its window and of itself
// hold the store's usage visibility, and when the store hears of it.

#include "dock/model/ProfileTestSupport.h"
#include "support/TestEnvironment.h"

#include "agents/TokenUsageService.h"
#include "dock/services/DockAgentServices.h"
#include "platform/memory/MemoryWindowOcclusion.h"
#include "widgets/AgentUsageVisibilityView.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

using Facts = AgentUsageVisibilityView::Facts;

// The window's exposure arrives as a window-system event, and the report
// reaches the store one event-loop turn after the probe changes.
void settle()
{
    // Shows, hides and exposure changes are handled in this pass, and the probe may queue its
    // report to the store while they are.
    QCoreApplication::processEvents();
    // Delivers the queued calls of every object in this thread, since the receiver is null.
    // Without it, a report queued during the pass above could still be waiting when a test
    // compares the store with the probe.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// A window whose close a handler refuses.
class RefusingWindow : public QWidget {
protected:
    // Ignoring the event makes QWidget::close() fail and leaves the window visible, yet the probe
    // under it has still been told of a close.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// Some steps make the same call under two names: closeWindow and refuseClose both close the
// window, and hideWindow and hideFirstWindow both hide it. The names tell the tables what the step
// means there; whether a close is refused depends on the window the Scene was built with.
enum class Step {
    showWindow,
    hideWindow,
    minimiseWindow,
    restoreWindow,
    closeWindow,
    refuseClose,
    hideAncestor,
    showAncestor,
    hideProbe,
    showProbe,
    showOtherWindow,
    moveToOtherWindow,
    moveOutOfEveryWindow,
    hideFirstWindow,
    stopProbe,
    destroyProbe,
};

// The state wanted once the step has settled, not the change it makes. Two steps in a row may
// therefore both expect true, as when the probe moves between two shown windows.
struct Expectation {
    Step step;
    bool held;
};

// Two windows, with the probe laid out in a child of the first so that an ancestor can be hidden
// apart from the window. The Qt parent owns the probe: the first window through the ancestor, or
// the other window after a move. Once moved out of every window it has no owner, and the test must
// delete it.
struct Scene {
    explicit Scene(DockStore& store, bool refusing)
        : window(refusing ? new RefusingWindow : new QWidget)
        , other(std::make_unique<QWidget>())
    {
        window->resize(200, 120);
        other->resize(200, 120);
        ancestor = new QWidget(window.get());
        auto* layout = new QVBoxLayout(ancestor);
        probe = new AgentUsageVisibilityView(&store, ancestor);
        layout->addWidget(probe);
    }

    // Performs one step and returns without running the event loop. The caller settles afterwards,
    // so whatever happens within one step reaches the store as a single outcome.
    void run(Step step)
    {
        switch (step) {
        case Step::showWindow: window->show(); break;
        case Step::hideWindow: window->hide(); break;
        case Step::minimiseWindow: window->showMinimized(); break;
        case Step::restoreWindow: window->showNormal(); break;
        case Step::closeWindow:
        case Step::refuseClose: window->close(); break;
        case Step::hideAncestor: ancestor->hide(); break;
        case Step::showAncestor: ancestor->show(); break;
        case Step::hideProbe: probe->hide(); break;
        case Step::showProbe: probe->show(); break;
        case Step::showOtherWindow: other->show(); break;
        case Step::moveToOtherWindow:
            // Changing the parent hides a widget in Qt, so the probe needs its own show(). Both
            // happen before the next settle(), which is why a move between two shown windows is
            // expected to stay held.
            probe->setParent(other.get());
            probe->show();
            break;
        // There is no show() here: the probe stays hidden, without a parent to delete it.
        case Step::moveOutOfEveryWindow: probe->setParent(nullptr); break;
        case Step::hideFirstWindow: window->hide(); break;
        case Step::stopProbe: probe->stop(); break;
        case Step::destroyProbe: delete probe.data(); break;
        }
    }

    std::unique_ptr<QWidget> window;
    std::unique_ptr<QWidget> other;
    QWidget* ancestor = nullptr;
    // A QPointer, because destroyProbe deletes the probe in the middle of a run; it then turns
    // null, and the checks that need a live probe can skip it.
    QPointer<AgentUsageVisibilityView> probe;
};

} // namespace

TEST(AgentUsageVisibilityView, CountsAsShownOnlyWhenEveryFactHolds)
{
    struct Case {
        const char* label;
        Facts facts;
        bool shown;
    };
    // The base state that counts as shown. All but the last of the failing cases change one fact
    // of it, so a failure's label names the fact that was ignored. The last uses default facts,
    // with no window at all.
    Facts onScreen;
    onScreen.hasWindow = true;
    onScreen.windowVisible = true;
    onScreen.windowExposed = true;
    // Works on a copy, so one case's change does not leak into the next.
    const auto with = [&](auto change) {
        Facts facts = onScreen;
        change(facts);
        return facts;
    };
    const std::vector<Case> cases{
        {"visible, exposed window", onScreen, true},
        {"closing", with([](Facts& f) { f.closing = true; }), false},
        {"no window", with([](Facts& f) { f.hasWindow = false; }), false},
        {"window not visible", with([](Facts& f) { f.windowVisible = false; }), false},
        {"window minimised", with([](Facts& f) { f.windowMinimised = true; }), false},
        {"window not exposed", with([](Facts& f) { f.windowExposed = false; }), false},
        {"window covered by other windows", with([](Facts& f) { f.windowFullyObscured = true; }), false},
        {"probe or an ancestor hidden", with([](Facts& f) { f.hiddenOrHasHiddenAncestor = true; }), false},
        {"nothing holds", Facts{}, false},
    };
    for (const Case& c : cases) {
        // The decision is a static function of the facts, so this table needs neither a window nor
        // a store.
        SCOPED_TRACE(c.label);
        EXPECT_EQ(AgentUsageVisibilityView::shown(c.facts), c.shown);
    }
}

TEST(AgentUsageVisibilityView, HoldsWhileItsWindowIsReallyOnScreen)
{
    struct Case {
        const char* label;
        bool refusingWindow;
        std::vector<Expectation> steps;
    };
    // Each list is one continuous run in the same scene, so a step starts from what the earlier
    // ones left. In the move to a hidden window, for example, the probe goes from held to not
    // held, is held again when the second window shows, and stays held when the first one hides.
    const std::vector<Case> cases{
        {"shown, then hidden", false, {{Step::showWindow, true}, {Step::hideWindow, false}, {Step::showWindow, true}}},
        {"minimised, then restored", false,
         {{Step::showWindow, true}, {Step::minimiseWindow, false}, {Step::restoreWindow, true}}},
        {"closed, then opened again", false,
         {{Step::showWindow, true}, {Step::closeWindow, false}, {Step::showWindow, true}}},
        // A close that a handler refuses still counts as closing until the
        // window tells anything else.
        {"close refused", true,
         {{Step::showWindow, true}, {Step::refuseClose, false}, {Step::minimiseWindow, false},
          {Step::restoreWindow, true}}},
        {"an ancestor hidden", false,
         {{Step::showWindow, true}, {Step::hideAncestor, false}, {Step::showAncestor, true}}},
        {"the probe hidden", false, {{Step::showWindow, true}, {Step::hideProbe, false}, {Step::showProbe, true}}},
        {"never shown", false, {{Step::hideAncestor, false}, {Step::showAncestor, false}}},
        // After the move the first window's notifications no longer reach it.
        {"moved to a hidden window, which is then shown", false,
         {{Step::showWindow, true}, {Step::moveToOtherWindow, false}, {Step::showOtherWindow, true},
          {Step::hideFirstWindow, true}}},
        {"moved to a shown window", false,
         {{Step::showWindow, true}, {Step::showOtherWindow, true}, {Step::moveToOtherWindow, true},
          {Step::hideFirstWindow, true}}},
        {"moved out of every window", false, {{Step::showWindow, true}, {Step::moveOutOfEveryWindow, false}}},
        {"stopped", false, {{Step::showWindow, true}, {Step::stopProbe, false}, {Step::hideWindow, false},
                            {Step::showWindow, false}}},
        {"destroyed", false, {{Step::showWindow, true}, {Step::destroyProbe, false}}},
        {"stopped without ever holding", false, {{Step::stopProbe, false}, {Step::showWindow, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new store and scene for each case. The scene is declared after the harness and so
        // destroyed before it, which keeps the store alive as long as the widgets.
        StoreHarness harness;
        DockStore& store = harness.make();
        Scene scene(store, c.refusingWindow);
        // Read before the first step, because after destroyProbe there is no probe left to ask,
        // while the store must still be searched for its id.
        const QUuid holder = scene.probe->holder();
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "step " << i + 1);
            scene.run(c.steps[i].step);
            settle();
            EXPECT_EQ(store.usageVisibility().contains(holder), c.steps[i].held);
            // With one probe the set is either exactly its holder or empty. The size catches a
            // second id or a leftover one, which contains() alone would miss.
            EXPECT_EQ(store.usageVisibility().size(), c.steps[i].held ? 1 : 0);
            if (scene.probe) {
                EXPECT_EQ(scene.probe->isHolding(), c.steps[i].held);
            }
        }
        // Needed for a probe left without a parent, and harmless after destroyProbe, where the
        // pointer is null. Cases that end while held also check here that destruction withdraws
        // the hold.
        delete scene.probe.data();
        settle();
        EXPECT_TRUE(store.usageVisibility().isEmpty());
    }
}

TEST(AgentUsageVisibilityView, AWindowThatOtherWindowsCoverHoldsNothingUntilSomeOfItShows)
{
    // Declared first and so destroyed last: the agents' services are given a pointer to it, and
    // the probe gets it from them.
    MemoryWindowOcclusion occlusion;
    StoreHarness harness;
    DockStore& store = harness.make();
    DockAgentServices::Environment given;
    given.windowOcclusion = &occlusion;
    DockAgentServices agents(store, given);
    store.startServices(false);
    auto window = std::make_unique<QWidget>();
    auto* probe = new AgentUsageVisibilityView(&store, window.get(), agents.windowOcclusion());
    EXPECT_EQ(probe->watchedWindow(), WId(0)) << "no native window is made for the probe";
    window->show();
    settle();
    // Watched from the window's first showing on.
    const WId native = window->internalWinId();
    ASSERT_NE(native, WId(0));
    EXPECT_EQ(probe->watchedWindow(), native);
    EXPECT_EQ(occlusion.watches(native), 1);
    EXPECT_TRUE(probe->isHolding());
    // The end of the chain: the probe holds, the store lists its holder, and the token usage
    // service runs because of that.
    EXPECT_TRUE(agents.tokenUsage()->isActive());

    struct Step {
        const char* name;
        std::function<void()> run;
        bool held;
    };
    // Hiding and showing a covered window brings new window events but must not make the probe
    // forget that the window is covered. Covering it a second time checks that the watch outlasts
    // one change.
    const std::vector<Step> steps{
        {"covered", [&] { occlusion.setFullyObscured(native, true); }, false},
        {"shown again while covered", [&] { window->hide(); window->show(); }, false},
        {"some of it shows", [&] { occlusion.setFullyObscured(native, false); }, true},
        {"covered again", [&] { occlusion.setFullyObscured(native, true); }, false},
        {"uncovered", [&] { occlusion.setFullyObscured(native, false); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        settle();
        // The three checks follow a change from the probe to the store to the service, so a
        // failure shows which link did not pass it on.
        EXPECT_EQ(probe->isHolding(), step.held);
        EXPECT_EQ(store.usageVisibility().contains(probe->holder()), step.held);
        EXPECT_EQ(agents.tokenUsage()->isActive(), step.held);
    }

    // Moved to another window: the first is no longer watched, the other is
    // once it has a native window.
    QWidget other;
    // Shown before the move, so it already has a native window to watch when the probe arrives.
    other.show();
    settle();
    probe->setParent(&other);
    probe->show();
    settle();
    EXPECT_EQ(occlusion.watches(native), 0);
    EXPECT_EQ(probe->watchedWindow(), other.internalWinId());
    EXPECT_EQ(occlusion.watches(other.internalWinId()), 1);
    // There is no settle() before the next check: the probe must end its watch while it is being
    // destroyed, not a turn later.
    delete probe;
    EXPECT_EQ(occlusion.watches(other.internalWinId()), 0);
}

TEST(AgentUsageVisibilityView, TellsTheStoreOneTurnLaterAndOnlyOfChanges)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    QWidget window;
    auto* probe = new AgentUsageVisibilityView(&store, &window);
    // The probe takes no room and lets the mouse through, so placing it in a pane changes neither
    // layout nor clicks.
    EXPECT_EQ(probe->size(), QSize(0, 0));
    EXPECT_TRUE(probe->testAttribute(Qt::WA_TransparentForMouseEvents));
    window.show();
    settle();
    EXPECT_EQ(store.usageVisibility(), QSet<QUuid>{probe->holder()});

    // Hidden: the probe withdraws at once, the store hears of it a turn later.
    probe->hide();
    // Checked before the event loop runs: the probe's own state changes inside hide(), while the
    // store still has the old one.
    EXPECT_FALSE(probe->isHolding());
    EXPECT_EQ(store.usageVisibility(), QSet<QUuid>{probe->holder()}) << "told from inside the hide";
    settle();
    EXPECT_TRUE(store.usageVisibility().isEmpty());
    probe->show();
    EXPECT_TRUE(probe->isHolding());
    EXPECT_TRUE(store.usageVisibility().isEmpty()) << "told from inside the show";
    settle();
    EXPECT_EQ(store.usageVisibility(), QSet<QUuid>{probe->holder()});

    // A sync with nothing changed queues nothing.
    probe->sync();
    // Withdraws the hold behind the probe's back. Had sync() queued a report, settle() would
    // deliver it and put the holder back, so an empty set proves that nothing was queued.
    store.holdUsageVisibility(probe->holder(), false);
    settle();
    EXPECT_TRUE(store.usageVisibility().isEmpty());
}

TEST(AgentUsageVisibilityView, TwoProbesKeepTheServicesUntilBothWithdraw)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    DockAgentServices agents(store);
    store.startServices(false);
    // Starting the services is not enough to make token usage run; it waits for a holder.
    ASSERT_FALSE(agents.tokenUsage()->isActive());
    QWidget first;
    QWidget second;
    auto* a = new AgentUsageVisibilityView(&store, &first);
    auto* b = new AgentUsageVisibilityView(&store, &second);
    first.show();
    second.show();
    settle();
    EXPECT_EQ(store.usageVisibility(), (QSet<QUuid>{a->holder(), b->holder()}));
    EXPECT_TRUE(agents.tokenUsage()->isActive());
    // One holder of two leaves: the set shrinks from two ids to one, and the service must go on
    // until it is empty.
    first.showMinimized();
    settle();
    EXPECT_EQ(store.usageVisibility(), QSet<QUuid>{b->holder()});
    EXPECT_TRUE(agents.tokenUsage()->isActive());
    second.hide();
    settle();
    EXPECT_TRUE(store.usageVisibility().isEmpty());
    EXPECT_FALSE(agents.tokenUsage()->isActive());
}

TEST(AgentUsageVisibilityView, AReportOutlivingTheStoreDoesNothing)
{
    auto harness = std::make_unique<StoreHarness>();
    DockStore& store = harness->make();
    QWidget window;
    auto* probe = new AgentUsageVisibilityView(&store, &window);
    window.show();
    // Destroys the store before the event loop has run, so whatever show() set off is handled
    // without one. The store reference dangles from here on and must not be used.
    harness.reset();
    settle();
    // The probe lost its store: going away tells no one.
    delete probe;
    settle();
    // There is no value to compare: the test passes if neither settle() nor the delete touches the
    // destroyed store.
    SUCCEED();
}
