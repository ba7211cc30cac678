// The strip's presentation of the system-Dock preview: the morph phase, the
// preview kept while it fades, and when the phase moves with the spring or
// jumps.
#include "dock/view/DockPreviewPresenter.h"

#include "dock/apps/AppRailView.h"
#include "dock/apps/NativeAppIcon.h"
#include "dock/apps/NativeDockPreviewContent.h"
#include "dock/model/RunningAppsService.h"
#include "dock/model/ProfileTestSupport.h"
#include "dock/model/StarterProfile.h"
#include "dock/view/DockPreviewMorph.h"
#include "platform/SystemAppearance.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/memory/MemoryWorkspace.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Gives each test a store, a running-apps service over an in-memory workspace, and system settings
// it can change. The presenter is left to the tests, since several of them depend on what the
// store or the settings hold at the moment it is built. As a local of the test body it also goes
// before the members it refers to.
class DockPreviewPresenterTest : public ::testing::Test {
protected:
    StoreHarness harness;
    DockStore* store = nullptr;
    MemoryWorkspace workspace;
    MemoryUserDefaults runningDefaults;
    // Declared after the workspace and the defaults it is given pointers to, so it is destroyed
    // before them.
    std::unique_ptr<RunningAppsService> running;
    MemorySystemAppearance appearance;

    void SetUp() override
    {
        store = &harness.make();
        RunningAppsService::Environment environment;
        environment.workspace = &workspace;
        environment.defaults = &runningDefaults;
        running = std::make_unique<RunningAppsService>(environment, nullptr);
        running->start();
    }

    // Changes the one setting in a copy of the current ones, so the others stay as they were.
    void setReduceMotion(bool on)
    {
        AppearanceSettings settings = appearance.settings();
        settings.reduceMotion = on;
        appearance.set(settings);
    }

    // The spacing marks a preview: a test that set peek(7) recognises it later by the 7.
    static DockConfiguration peek(double spacing)
    {
        DockConfiguration configuration = DockConfiguration::standard();
        configuration.spacing = spacing;
        return configuration;
    }

    // Every phase value the presenter publishes.
    static QList<double> values(const QSignalSpy& spy)
    {
        // The phase is the signal's first argument. The order of the calls is kept, so a rise or a
        // fall can be checked step by step.
        QList<double> result;
        for (const QList<QVariant>& call : spy)
            result.append(call.at(0).toDouble());
        return result;
    }
};

} // namespace

// Follows one peek through its whole life: the rise to 1, the release, the fade to 0 and the next
// peek. The preview outlives its release because the fading layer still needs something to draw.
TEST_F(DockPreviewPresenterTest, APeekSpringsInAndOutAndKeepsThePreviewForTheFade)
{
    DockPreviewPresenter presenter(*store, *running, &appearance);
    EXPECT_EQ(presenter.nativePreviewPhase(), 0);
    EXPECT_FALSE(presenter.previewActive());
    EXPECT_FALSE(presenter.retainedPreview());

    QSignalSpy phases(&presenter, &DockPreviewPresenter::nativePreviewPhaseChanged);
    store->setNativeDockPreview(peek(7));
    EXPECT_TRUE(presenter.previewActive());
    ASSERT_TRUE(presenter.retainedPreview());
    EXPECT_EQ(presenter.retainedPreview()->spacing, 7);
    EXPECT_LT(presenter.nativePreviewPhase(), 1) << "the spring carries it, no jump";
    // Waits for exactly 1, so the spring has to end on its target and not merely close to it.
    ASSERT_TRUE(waitUntil([&] { return presenter.nativePreviewPhase() == 1; }));
    const QList<double> rise = values(phases);
    // A jump would publish a single value; two or more show that the phase travelled.
    ASSERT_GE(rise.size(), 2);
    for (qsizetype i = 1; i < rise.size(); ++i) {
        EXPECT_GE(rise[i], rise[i - 1]) << "critically damped: no overshoot or bounce";
        EXPECT_LE(rise[i], 1.0);
    }

    // Drops the values of the rise, so those read after the release belong to the fall alone.
    phases.clear();
    store->setNativeDockPreview(std::nullopt);
    EXPECT_FALSE(presenter.previewActive());
    ASSERT_TRUE(presenter.retainedPreview()) << "kept for the fade";
    EXPECT_EQ(presenter.retainedPreview()->spacing, 7);
    EXPECT_EQ(presenter.previewContent().spacing, 7) << "the fading preview draws what it showed";
    EXPECT_GT(presenter.nativePreviewPhase(), 0);
    ASSERT_TRUE(waitUntil([&] { return presenter.nativePreviewPhase() == 0; }));
    // The fall must not swing below 0 on its way to rest.
    for (double value : values(phases))
        EXPECT_GE(value, 0.0);

    // The next peek replaces the retained preview.
    store->setNativeDockPreview(peek(9));
    EXPECT_EQ(presenter.retainedPreview()->spacing, 9);
}

// A release in mid-rise must start the way back from the phase reached so far, neither finishing
// the rise first nor dropping straight to 0.
TEST_F(DockPreviewPresenterTest, APeekReleasedHalfwayTurnsBackFromWhereItIs)
{
    DockPreviewPresenter presenter(*store, *running, &appearance);
    store->setNativeDockPreview(peek(7));
    ASSERT_TRUE(waitUntil([&] { return presenter.nativePreviewPhase() > 0.3; }));
    store->setNativeDockPreview(std::nullopt);
    const double released = presenter.nativePreviewPhase();
    EXPECT_GT(released, 0.3) << "no jump to 0";
    // Set up after the release, so it records the way back without the values of the rise.
    QSignalSpy phases(&presenter, &DockPreviewPresenter::nativePreviewPhaseChanged);
    ASSERT_TRUE(waitUntil([&] { return presenter.nativePreviewPhase() == 0; }));
    const QList<double> fall = values(phases);
    ASSERT_FALSE(fall.isEmpty());
    EXPECT_LT(fall.last(), released);
    EXPECT_EQ(presenter.retainedPreview()->spacing, 7);
}

// Either condition is enough by itself. The second row turns Reduce Motion off again, which leaves
// the hidden dock as its only reason to jump.
TEST_F(DockPreviewPresenterTest, JumpsUnderReduceMotionOrWhileTheDockIsHidden)
{
    struct Case {
        const char* name;
        bool reduceMotion;
        bool dockVisible;
    };
    for (const Case& c : std::vector<Case>{{"reduce motion", true, true}, {"hidden", false, false}}) {
        setReduceMotion(c.reduceMotion);
        store->setDockVisible(c.dockVisible);
        DockPreviewPresenter presenter(*store, *running, &appearance);
        store->setNativeDockPreview(peek(7));
        // Read with no wait in between: the phase has to be at its end when the store's setter
        // returns.
        EXPECT_EQ(presenter.nativePreviewPhase(), 1) << c.name;
        store->setNativeDockPreview(std::nullopt);
        EXPECT_EQ(presenter.nativePreviewPhase(), 0) << c.name;
        EXPECT_TRUE(presenter.retainedPreview()) << c.name;
    }
}

// Here the spring is already moving when the condition changes, unlike a peek that starts under
// it. The phase then goes straight to the end it was heading for.
TEST_F(DockPreviewPresenterTest, SettlesAtOnceWhenTheDockHidesOrReduceMotionChangesMidway)
{
    // The interruption is made while the phase rises, and the second function undoes it. Both work
    // on the fixture's store and settings, which the cases share.
    struct Case {
        const char* name;
        std::function<void()> interrupt;
        std::function<void()> restore;
    };
    const std::vector<Case> cases{
        {"dock hides", [&] { store->setDockVisible(false); }, [&] { store->setDockVisible(true); }},
        {"reduce motion on", [&] { setReduceMotion(true); }, [&] { setReduceMotion(false); }},
    };
    for (const Case& c : cases) {
        DockPreviewPresenter presenter(*store, *running, &appearance);
        store->setNativeDockPreview(peek(7));
        // Makes sure a spring is still under way, otherwise there would be nothing to interrupt.
        ASSERT_LT(presenter.nativePreviewPhase(), 1) << c.name;
        c.interrupt();
        EXPECT_EQ(presenter.nativePreviewPhase(), 1) << c.name;
        // Undone before the release, because a dock still hidden or Reduce Motion still on would
        // make the release jump by itself and leave settle() with nothing to end. It also gives
        // the next case a normal start.
        c.restore();
        store->setNativeDockPreview(std::nullopt);
        presenter.settle();
        EXPECT_EQ(presenter.nativePreviewPhase(), 0) << c.name;
    }
}

// The dock is hidden first so that the peek reaches 1 without a spring. Any phase signal counted
// afterwards could then come only from showing the dock.
TEST_F(DockPreviewPresenterTest, ShowingTheDockAgainChangesNothing)
{
    DockPreviewPresenter presenter(*store, *running, &appearance);
    store->setDockVisible(false);
    store->setNativeDockPreview(peek(7));
    ASSERT_EQ(presenter.nativePreviewPhase(), 1);
    QSignalSpy phases(&presenter, &DockPreviewPresenter::nativePreviewPhaseChanged);
    store->setDockVisible(true);
    EXPECT_EQ(phases.count(), 0);
    EXPECT_EQ(presenter.nativePreviewPhase(), 1);
}

// Every notice lays the whole strip out again: the dock hiding, showing or
// appearing settles the phase without a notice unless the preview changed.
TEST_F(DockPreviewPresenterTest, TheStripIsToldWhenThePreviewChangesAndOnlyThen)
{
    DockPreviewPresenter presenter(*store, *running, &appearance);
    QSignalSpy notices(&presenter, &DockPreviewPresenter::previewChanged);
    // Settling, hiding and showing are all tried with no preview on, where each of them leaves the
    // strip as it is.
    presenter.settle();
    store->setDockVisible(false);
    store->setDockVisible(true);
    EXPECT_EQ(notices.count(), 0) << "no preview before or after";

    store->setNativeDockPreview(peek(7));
    EXPECT_EQ(notices.count(), 1) << "a preview turned on";
    presenter.settle();
    store->setDockVisible(false);
    EXPECT_EQ(notices.count(), 1) << "settling a preview that stays on";

    // The dock is still hidden from the step before, and the notice comes all the same: it depends
    // on the preview and not on whether the dock can be seen.
    store->setNativeDockPreview(peek(9));
    EXPECT_EQ(notices.count(), 2) << "another preview while one is on";
    ASSERT_TRUE(presenter.retainedPreview());
    EXPECT_EQ(presenter.retainedPreview()->spacing, 9);

    store->setNativeDockPreview(std::nullopt);
    EXPECT_EQ(notices.count(), 3) << "the preview turned off";
    presenter.settle();
    EXPECT_EQ(notices.count(), 3);
}

// The preview is set before the presenter exists, so no change reaches it as a signal. It has to
// read the store while it is built and start at phase 1 with the preview retained.
TEST_F(DockPreviewPresenterTest, APreviewOnAtTheStartIsShownAtOnce)
{
    store->setNativeDockPreview(peek(8));
    DockPreviewPresenter presenter(*store, *running, &appearance);
    EXPECT_EQ(presenter.nativePreviewPhase(), 1);
    ASSERT_TRUE(presenter.retainedPreview());
    EXPECT_EQ(presenter.retainedPreview()->spacing, 8);
}

TEST_F(DockPreviewPresenterTest, AChangedDefaultProfileRefreshesAPreviewThatIsOn)
{
    const QUuid defaults = harness.starter(StarterProfile::standard)->id;
    // Another profile is made the active one, so what changes below is Default and not the profile
    // in use.
    store->selectProfile(harness.starter(StarterProfile::home)->id);
    DockPreviewPresenter presenter(*store, *running, &appearance);
    store->previewNativeDock(true);
    ASSERT_TRUE(store->nativeDockPreview());
    EXPECT_EQ(presenter.previewContent(), *store->defaultPreviewConfiguration());

    // Default changes without an edit that refreshes the store's preview.
    QList<SavedPreset> presets = store->presets();
    // This list is a copy: the new spacing reaches the store only with setPresets() below.
    for (SavedPreset& preset : presets) {
        if (preset.id == defaults)
            preset.configuration.spacing = 5;
    }
    store->setPresets(presets);
    ASSERT_TRUE(store->nativeDockPreview());
    EXPECT_EQ(store->nativeDockPreview()->spacing, 5);
    EXPECT_EQ(presenter.retainedPreview()->spacing, 5);

    // While no preview is on, a change of Default leaves the store alone.
    store->previewNativeDock(false);
    // The list still holds the 5 set above. The new value 6 differs from it, so a refresh made by
    // mistake would show in the retained preview.
    for (SavedPreset& preset : presets) {
        if (preset.id == defaults)
            preset.configuration.spacing = 6;
    }
    store->setPresets(presets);
    EXPECT_FALSE(store->nativeDockPreview());
    EXPECT_EQ(presenter.retainedPreview()->spacing, 5);
}

// The presenter's context must equal the one worked out directly from the same store, running
// applications and phase.
TEST_F(DockPreviewPresenterTest, IconMorphReadsTheStoreAndThePhase)
{
    DockPreviewPresenter presenter(*store, *running, &appearance);
    // Hiding the dock makes the peek jump to 1, the phase given to the inputs below. With a moving
    // spring the two contexts would differ by whatever the phase was at that moment.
    store->setDockVisible(false);
    store->setNativeDockPreview(peek(7));
    const DockConfiguration panel = store->panelConfiguration();
    const DockComposition composition = DockComposition::resolve(panel, 0, 1400, store->layoutContext());

    DockPreviewMorph::Inputs inputs;
    inputs.panelConfiguration = panel;
    inputs.previewContent = presenter.previewContent();
    inputs.layoutContext = store->layoutContext();
    inputs.rightApps = [&](const DockConfiguration& c) { return running->rightApps(c); };
    inputs.phase = 1;
    const auto expected = DockPreviewMorph::iconMorph(composition, panel.height, inputs);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(presenter.iconMorph(composition, panel.height), expected);

    // Changed with the presenter already built: the setting counts at the moment the context is
    // asked for.
    setReduceMotion(true);
    EXPECT_FALSE(presenter.iconMorph(composition, panel.height).has_value());
}

TEST_F(DockPreviewPresenterTest, ThePreviewsRailsMoveTheirIconsByTheContext)
{
    DockConfiguration configuration = DockConfiguration::standard();
    configuration.shortcuts = {AppShortcut::create(QStringLiteral("/apps/App0.desktop")),
                               AppShortcut::create(QStringLiteral("/apps/App1.desktop"))};
    configuration.widgets.clear();
    NativeDockPreviewContent content(*store, *running, configuration, 900, std::nullopt, 0);
    ASSERT_NE(content.pinnedRail(), nullptr);
    const QList<AppRailSlot*> railSlots = content.pinnedRail()->slotWidgets();
    ASSERT_GE(railSlots.size(), 2);
    // Taken before any context is set, as the resting places that the shifts are measured from.
    const QRect rest0 = railSlots[0]->icon()->geometry();
    const QRect rest1 = railSlots[1]->icon()->geometry();

    // App0 stands 100 points further left in the live strip, in a slot of the
    // same height; App1 has no place there.
    const double height = content.layout().composition.iconSize + 6;
    DockIconMorphContext morph;
    morph.home.insert(QStringLiteral("/apps/App0.desktop"), QRectF(0, -height / 2, 40, height));
    morph.standard.insert(QStringLiteral("/apps/App0.desktop"), QRectF(100, -height / 2, 40, height));
    morph.standard.insert(QStringLiteral("/apps/App1.desktop"), QRectF(140, -height / 2, 40, height));
    struct Case {
        double phase;
        int shift;
    };
    // The shift is the way from the standard place to the home place, times 1 minus the phase.
    // App0 has x 0 at home and 100 in the preview, so it stands 100 points left at phase 0, 50 at
    // phase 0.5 and at its own place at phase 1.
    for (const Case& c : std::vector<Case>{{0, -100}, {0.5, -50}, {1, 0}}) {
        morph.phase = c.phase;
        content.setIconMorph(morph);
        EXPECT_EQ(railSlots[0]->icon()->geometry(), rest0.translated(c.shift, 0)) << c.phase;
        EXPECT_EQ(railSlots[1]->icon()->geometry(), rest1) << "in one layout only: stays in place";
    }
    // Rebuilt for another width, the rails keep the context.
    morph.phase = 0;
    content.setIconMorph(morph);
    content.setAvailableSize(950, std::nullopt);
    // The slots are asked for again because the rebuild replaces the rail's widgets; the list
    // taken before it is not used from here on.
    const QList<AppRailSlot*> rebuilt = content.pinnedRail()->slotWidgets();
    ASSERT_GE(rebuilt.size(), 1);
    // Without a context the icon shows its resting place in the new layout, which need not be the
    // one measured at width 900.
    content.setIconMorph(std::nullopt);
    const QRect unmoved = rebuilt[0]->icon()->geometry();
    content.setIconMorph(morph);
    EXPECT_EQ(rebuilt[0]->icon()->geometry(), unmoved.translated(-100, 0));
}
