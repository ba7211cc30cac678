// The guided stage of the welcome: its two phases and how it moves from the
// tour to the permissions (a tour window that plays, one that was already
// seen, none at all), "Skip tour", the end of the welcome in its order, the
// hold on the dock, and the tour's finished flag being forgotten when the
// welcome is hidden.

#include "widgets/kit/SettingsPressStyle.h"
#include "onboarding/DockOnboardingStage.h"
#include "onboarding/DockOnboardingStep.h"
#include "onboarding/DockPermissionGuide.h"
#include "onboarding/OnboardingActionStyle.h"
#include "widgets/kit/LayerOpacity.h"
#include "onboarding/OnboardingStageWindow.h"
#include "onboarding/OnboardingTestSupport.h"
#include "permissions/LinearPermissionGuide.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Stands for the tour phase in the tests below: a stage made with it starts on the dock feature,
// not on the permissions.
const DockOnboardingStep tour = DockOnboardingStep::feature(DockOnboardingFeature::dock);

// Makes stages on one store and counts what they do. Unless installTour() is called, the store's
// two tour actions stay empty, and that is how a test says there is no tour window.
struct StageHarness : OnboardingHarness {
    explicit StageHarness(bool reduceMotion = false, bool preview = false)
        : OnboardingHarness(reduceMotion, preview)
    {
    }

    // Call installTour() and set the store's flags before showing the stage, because show() is
    // when it decides between the tour and the permissions. The returned reference is good until
    // the next make() or a reset of the pointer.
    DockOnboardingStage& make(DockOnboardingStep step)
    {
        stage = std::make_unique<DockOnboardingStage>(*store, step, nullptr, nullptr, services());
        stage->resize(800, 64);
        // Connected after construction, so stepChanges counts moves made later and not the choice
        // of the first step.
        QObject::connect(stage.get(), &DockOnboardingStage::stepChanged, [this] { ++stepChanges; });
        return *stage;
    }

    // Installs a tour window's two actions that count their calls.
    void installTour()
    {
        // The two actions only count. They do not report the tour's end, so a test plays that part
        // itself through setOnboardingTourFinished(true).
        store->presentOnboardingTour = [this] { ++presented; };
        store->dismissOnboardingTour = [this] { ++dismissed; };
    }

    std::unique_ptr<DockOnboardingStage> stage;
    int presented = 0;
    int dismissed = 0;
    int stepChanges = 0;
};

} // namespace

TEST(DockOnboardingStageTest, FeaturesAndSteps)
{
    const std::vector<DockOnboardingFeature> expected{DockOnboardingFeature::dock, DockOnboardingFeature::notch,
                                                      DockOnboardingFeature::tools};
    EXPECT_EQ(allDockOnboardingFeatures(), expected);
    for (int raw = 0; raw < 3; ++raw) {
        // Stops the test on an empty optional, since the next two lines dereference it. The raw
        // values 0 to 2 must follow the order of the list; 3 and -1, just outside it, give
        // nothing.
        ASSERT_TRUE(dockOnboardingFeature(raw).has_value()) << raw;
        EXPECT_EQ(rawValue(*dockOnboardingFeature(raw)), raw);
        EXPECT_EQ(*dockOnboardingFeature(raw), expected[std::size_t(raw)]);
    }
    EXPECT_FALSE(dockOnboardingFeature(3).has_value());
    EXPECT_FALSE(dockOnboardingFeature(-1).has_value());

    EXPECT_EQ(tour, DockOnboardingStep::feature(DockOnboardingFeature::dock));
    EXPECT_FALSE(tour == DockOnboardingStep::feature(DockOnboardingFeature::notch));
    EXPECT_FALSE(tour == DockOnboardingStep::permissions());
    EXPECT_TRUE(DockOnboardingStep::permissions().isPermissions());
    EXPECT_EQ(tour.presentedFeature(), DockOnboardingFeature::dock);
}

TEST(DockOnboardingStageTest, CreatedWithThePermissionsShowsTheGuideAndNoTour)
{
    StageHarness h;
    // A tour is on offer here, so the count of 0 below comes from the stage's own choice and not
    // from a missing action.
    h.installTour();
    DockOnboardingStage& stage = h.make(DockOnboardingStep::permissions());
    ASSERT_NE(stage.guide(), nullptr);
    EXPECT_TRUE(stage.guide()->compact());
    ASSERT_NE(stage.guide()->linearGuide(), nullptr);
    stage.show();
    EXPECT_TRUE(stage.guide()->isVisible());
    EXPECT_EQ(shownOpacity(*stage.guide()), 1);
    EXPECT_FALSE(stage.tourWaiting()->isVisible());
    EXPECT_EQ(h.presented, 0);
    EXPECT_TRUE(stage.holdsInteraction());
    EXPECT_TRUE(h.store->hasDockInteraction());

    // The tour ending changes nothing once the permissions are shown.
    h.store->setOnboardingTourFinished(true);
    EXPECT_EQ(h.stepChanges, 0);
    EXPECT_TRUE(stage.step().isPermissions());

    // The hold on the dock lasts as long as the showing: hiding the stage releases it while the
    // stage itself lives on.
    stage.hide();
    EXPECT_FALSE(h.store->hasDockInteraction());
}

TEST(DockOnboardingStageTest, TheTourPlaysUntilItsWindowReportsTheEnd)
{
    for (bool reduceMotion : {false, true}) {
        SCOPED_TRACE(reduceMotion ? "reduce motion" : "motion");
        StageHarness h(reduceMotion);
        h.installTour();
        DockOnboardingStage& stage = h.make(tour);
        stage.show();
        // show() calls the tour action before it returns, so no wait is needed. The guide is still
        // null at this point because it is made at the move to the permissions.
        EXPECT_EQ(h.presented, 1);
        EXPECT_EQ(stage.step(), tour);
        EXPECT_EQ(stage.guide(), nullptr);
        EXPECT_TRUE(stage.tourWaiting()->isVisible());
        auto* text = stage.tourWaiting()->findChild<QLabel*>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), QStringLiteral("Your welcome tour is playing."));
        OnboardingActionButton* skip = stage.skipTourButton();
        EXPECT_EQ(skip->text(), QStringLiteral("Skip tour"));
        EXPECT_EQ(skip->accessibleName(), QStringLiteral("Skip tour and choose optional permissions"));
        EXPECT_EQ(skip->style(), (OnboardingActionStyle{true, false}));

        // "Skip tour" asks the window to end the tour, and only that.
        QTest::mouseClick(skip, Qt::LeftButton, {}, skip->rect().center());
        // The click reaches the dismiss action but leaves the step alone. The stage moves when the
        // finished flag is raised, so a skipped tour and one played to its end take the same path.
        EXPECT_EQ(h.dismissed, 1);
        EXPECT_EQ(stage.step(), tour);

        h.store->setOnboardingTourFinished(true);
        EXPECT_TRUE(stage.step().isPermissions());
        EXPECT_EQ(h.stepChanges, 1);
        ASSERT_NE(stage.guide(), nullptr);
        // Under Reduce Motion the guide is opaque as soon as the flag is raised; otherwise it
        // starts below 1, and the wait that follows lets the fade finish.
        if (reduceMotion) {
            EXPECT_EQ(shownOpacity(*stage.guide()), 1);
        } else {
            EXPECT_LT(shownOpacity(*stage.guide()), 1) << "the guide fades in";
        }
        EXPECT_TRUE(waitUntil([&] { return shownOpacity(*stage.guide()) == 1; }));
        EXPECT_TRUE(stage.tourWaiting()->isHidden());
        EXPECT_EQ(h.presented, 1);
    }
}

TEST(DockOnboardingStageTest, ATourThatCannotPlayLeadsStraightToThePermissions)
{
    struct Case {
        const char* name;
        bool tourWindow, alreadyFinished;
    };
    for (const Case& test : std::vector<Case>{{"no tour window", false, false}, {"tour already seen", true, true}}) {
        SCOPED_TRACE(test.name);
        StageHarness h(true);
        if (test.tourWindow)
            h.installTour();
        // Set before the stage exists, so the stage has no change signal to react to and must read
        // the flag when it is shown.
        h.store->setOnboardingTourFinished(test.alreadyFinished);
        DockOnboardingStage& stage = h.make(tour);
        EXPECT_EQ(stage.step(), tour) << "the stage moves on when it appears";
        stage.show();
        EXPECT_TRUE(stage.step().isPermissions());
        // In the second row a tour window is installed, yet the finished flag keeps it from being
        // presented again.
        EXPECT_EQ(h.presented, 0);
        ASSERT_NE(stage.guide(), nullptr);
        EXPECT_TRUE(stage.guide()->isVisible());
    }
}

TEST(DockOnboardingStageTest, SkipTourWithoutATourWindowDoesNothing)
{
    StageHarness h;
    // Only the present action is installed and the dismiss action stays empty. Calling an empty
    // std::function throws, so the click also shows that the stage looks before it calls.
    h.store->presentOnboardingTour = [&h] { ++h.presented; }; // a window that never reports back
    DockOnboardingStage& stage = h.make(tour);
    stage.show();
    QTest::mouseClick(stage.skipTourButton(), Qt::LeftButton, {}, stage.skipTourButton()->rect().center());
    EXPECT_EQ(stage.step(), tour);
    EXPECT_EQ(h.stepChanges, 0);
}

TEST(DockOnboardingStageTest, FinishEndsTheWelcomeInOrder)
{
    struct Case {
        const char* name;
        bool accessibility, preview;
        QStringList events;
        bool welcomeAgain; // a new store shows the welcome
    };
    const QString version = QStringLiteral("guidedOnboardingVersion");
    const QString acknowledged = QStringLiteral("acknowledgedLimitedAccessibility");
    // The order of the events is part of what is tested: the store lowers the expanded flag, then
    // the visible flag, and then the version is saved. Missing window access adds one more key,
    // and a preview store saves neither.
    const std::vector<Case> cases{
        {"window access granted", true, false, {"expanded off", "visible off", version}, false},
        {"window access missing", false, false, {"expanded off", "visible off", version, acknowledged}, false},
        {"preview store", false, true, {"expanded off", "visible off"}, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        StageHarness h(true, test.preview);
        if (test.accessibility) {
            // Waits until the store's permission picture shows the grant. Closing the guide
            // earlier would take the branch for missing access and save the extra key.
            ASSERT_TRUE(h.publish([](MemoryPermissionProvider& p) { p.setWindowAccess(true); },
                                  [](const PermissionSnapshot& s) { return s.accessibility; }));
        }
        // The three flags are raised before the connections below are made, so this preparation
        // does not appear in the recorded events.
        h.store->setOnboardingVisible(true);
        h.store->setOnboardingExpanded(true);
        h.store->setPermissionNoticeVisible(true);
        QStringList events;
        QObject::connect(h.store, &DockStore::onboardingExpandedChanged, [&] {
            events.append(h.store->onboardingExpanded() ? "expanded on" : "expanded off");
        });
        QObject::connect(h.store, &DockStore::onboardingVisibleChanged, [&] {
            events.append(h.store->onboardingVisible() ? "visible on" : "visible off");
        });
        // Saved keys go into the same list as the store's signals, which lets one comparison check
        // the order across both sources.
        QObject::connect(&h.harness.defaults, &UserDefaults::changed, [&](const QString& key) {
            events.append(key);
        });

        DockOnboardingStage& stage = h.make(DockOnboardingStep::permissions());
        stage.show();
        ASSERT_NE(stage.guide(), nullptr);
        // The guide's close button is the user being done.
        SettingsPressButton* close = stage.guide()->linearGuide()->closeButton();
        QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());

        EXPECT_EQ(events, test.events);
        EXPECT_FALSE(h.store->onboardingVisible());
        EXPECT_FALSE(h.store->onboardingExpanded());
        // Also covers the preview row, which has no window access: the notice goes away there
        // although nothing is saved.
        if (!test.accessibility) {
            EXPECT_FALSE(h.store->permissionNoticeVisible()) << "limited access is acknowledged";
        }
        EXPECT_EQ(h.harness.defaults.integerValue(version).has_value(), !test.preview);
        if (!test.preview) {
            EXPECT_EQ(*h.harness.defaults.integerValue(version), 1);
        }

        // Destroying the stage must release the dock as well, with no hide() called here. It also
        // goes before another store is made, because it refers to the present one.
        h.stage.reset();
        EXPECT_FALSE(h.store->hasDockInteraction());
        // A store made later in the same harness decides from the saved version whether to show
        // the welcome: with 1 saved it stays down, and after a preview, which saved nothing, it
        // comes up again.
        DockStore& next = h.harness.make();
        EXPECT_EQ(next.onboardingVisible(), test.welcomeAgain);
    }
}

TEST(DockOnboardingStageTest, TheTourIsForgottenWhenTheWelcomeIsHidden)
{
    StageHarness h;
    h.store->setOnboardingVisible(true);
    {
        // The window puts its two actions on the store when it is built and takes them off when it
        // is destroyed. Left behind, they would call into a window that no longer exists.
        OnboardingStageWindow window(*h.store, h.store->appearance());
        EXPECT_TRUE(h.store->presentOnboardingTour) << "the window offers the tour";
        EXPECT_TRUE(h.store->dismissOnboardingTour);
    }
    EXPECT_FALSE(h.store->presentOnboardingTour) << "a freed window leaves no action behind";
    OnboardingStageWindow window(*h.store, h.store->appearance());

    h.store->setOnboardingTourFinished(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(h.store->onboardingTourFinished()) << "a visible welcome keeps the flag";

    h.store->setOnboardingVisible(false);
    // The flag is cleared some turns of the event loop after the welcome is hidden, so this waits
    // instead of checking at once.
    EXPECT_TRUE(waitUntil([&] { return !h.store->onboardingTourFinished(); }));

    // Raising the welcome leaves the flag to the tour.
    h.store->setOnboardingTourFinished(true);
    // The flag was raised while the welcome was hidden and must outlive the change to visible:
    // going from visible to hidden clears it, going the other way does not.
    h.store->setOnboardingVisible(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(h.store->onboardingTourFinished());
}
