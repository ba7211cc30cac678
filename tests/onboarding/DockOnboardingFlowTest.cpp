// The in-dock welcome: its sizes, the aurora's fixed dots, and the
// introduction's states (waiting → introducing → steps) with its restart key
// (dock visibility, the expanded flag, Reduce Motion, the skip), the preview
// store, the hold on the dock and a fresh start after removal.

#include "widgets/kit/SettingsPressStyle.h"
#include "onboarding/DockOnboardingBackdrop.h"
#include "onboarding/DockOnboardingFlow.h"
#include "onboarding/DockOnboardingStage.h"
#include "widgets/kit/LayerOpacity.h"
#include "widgets/kit/UncompositedWindows.h"
#include "onboarding/OnboardingTestSupport.h"

#include <QLabel>
#include <QImage>
#include <QWidget>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

using State = DockOnboardingFlow::State;

// Builds a flow over the harness's store and records what it announces. The connections are made
// before a test calls show(), so no state change of the showing is missed. The flow belongs to
// this struct and the store to its base, so the flow is destroyed before the store it refers to.
struct FlowHarness : OnboardingHarness {
    // The default width of 800 is past the 600 at which the header and the steps sit side by side.
    // The default delay of 30 lets the introduction run out within a test; tests that must catch
    // it mid-wait pass 600000 instead.
    explicit FlowHarness(bool reduceMotion = false, bool preview = false, int width = 800, int delay = 30)
        : OnboardingHarness(reduceMotion, preview)
    {
        flow = std::make_unique<DockOnboardingFlow>(*store, nullptr, services());
        flow->resize(width, 64);
        flow->setIntroductionDelay(delay);
        QObject::connect(flow.get(), &DockOnboardingFlow::stateChanged, [this] {
            states.append(flow->state());
            // Reads the opacity inside the signal, before an event loop turn could move a fade
            // along, and keeps the first reading for the harness's whole life. The stage has to
            // exist by the time the flow announces the steps, since it is dereferenced here.
            if (flow->state() == State::steps && stageOpacityAtSteps < 0)
                stageOpacityAtSteps = shownOpacity(*flow->stage());
        });
        QObject::connect(flow.get(), &DockOnboardingFlow::stepsPresented, [this] { ++presented; });
    }

    std::unique_ptr<DockOnboardingFlow> flow;
    QList<State> states;
    // Negative until the steps are first reached. An opacity lies between 0 and 1, so -1 cannot be
    // mistaken for a reading.
    double stageOpacityAtSteps = -1;
    // Counts stepsPresented, which is not the same as reaching State::steps: a flow that finds the
    // store already expanded gets there with a count of 0.
    int presented = 0;
};

} // namespace

// The rows sit on both sides of each threshold. Narrow flips between 459 and 460; side by side
// flips between 599 and 600 and also needs the steps, so 600 without them keeps a centred header.
TEST(DockOnboardingFlowTest, SizesFollowTheWidth)
{
    struct Case {
        double width;
        bool showStep;
        double logo;
        bool narrow, sideBySide;
        double inset, headerX;
        QSizeF logoFrame;
        int nameSize;
    };
    // The logo widths fit 0.24 of the width, held between 92 and 158: 459 gives 110.16, 300 would
    // give 72 and is raised to 92, 1000 would give 240 and is cut to 158. A centred header starts
    // at (width - logo) / 2, so 300 gives 104. Side by side it starts at 16, and the stage inset
    // is the logo plus 20: 144 gives 164.
    const std::vector<Case> cases{
        {300, true, 92, true, false, 0, 104, {26, 22}, 13},
        {459, false, 110.16, true, false, 0, (459 - 110.16) / 2, {26, 22}, 13},
        {460, false, 110.4, false, false, 0, (460 - 110.4) / 2, {34, 22}, 16},
        {599, true, 143.76, false, false, 0, (599 - 143.76) / 2, {34, 22}, 16},
        {600, true, 144, false, true, 164, 16, {34, 22}, 16},
        {600, false, 144, false, false, 0, 228, {34, 22}, 16},
        {1000, true, 158, false, true, 178, 16, {34, 22}, 16},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::Message() << test.width << (test.showStep ? " with steps" : " without"));
        const DockOnboardingFlow::Metrics m = DockOnboardingFlow::metrics(test.width, test.showStep);
        // The tolerance is for widths such as 110.16 that binary floating point cannot hold
        // exactly; the flags and the name size are compared exactly.
        EXPECT_NEAR(m.logoWidth, test.logo, 1e-9);
        EXPECT_EQ(m.narrow, test.narrow);
        EXPECT_EQ(m.sideBySide, test.sideBySide);
        EXPECT_NEAR(m.stageInset, test.inset, 1e-9);
        EXPECT_NEAR(m.headerX, test.headerX, 1e-9);
        EXPECT_EQ(m.logoFrame, test.logoFrame);
        EXPECT_EQ(m.nameSize, test.nameSize);
    }
}

TEST(DockOnboardingFlowTest, AuroraDotsSitAtFixedFractions)
{
    // The size equals the two moduli of the dot formula, so a fraction of it comes back as the
    // whole remainder and the points can be written as integers. By that formula the second dot
    // would be at (92, 184).
    const QSizeF size(997, 991);
    const std::vector<QPointF> dots = OnboardingAurora::dotPositions(size);
    ASSERT_EQ(dots.size(), 28u);
    EXPECT_EQ(dots.front(), QPointF(19, 47));
    EXPECT_EQ(dots.back(), QPointF(993, 773)); // (19 + 73·27) mod 997, (47 + 137·27) mod 991
    EXPECT_EQ(OnboardingAurora::dotPositions(size), dots) << "the same places on every draw";
    // Doubling the size must double each coordinate, which shows that the dots are stored as
    // fractions and not as pixels: the last one moves from (993, 773) to (1986, 1546).
    const std::vector<QPointF> doubled = OnboardingAurora::dotPositions(size * 2);
    for (std::size_t i = 0; i < dots.size(); ++i) {
        EXPECT_EQ(doubled[i], dots[i] * 2) << i;
        EXPECT_TRUE(QRectF(QPointF(0, 0), size).contains(dots[i])) << i;
    }
    // The drawn backdrop repeats itself exactly, and the dots show on it.
    const auto draw = [](bool withDots) {
        QImage image(400, 64, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels. Without this fill, whatever the backdrop leaves
        // see-through would differ from one draw to the next and the equality below could fail.
        image.fill(Qt::black);
        QPainter painter(&image);
        if (withDots)
            DockOnboardingBackdrop::paint(painter, QRectF(image.rect()), false);
        else
            painter.fillRect(image.rect(), Qt::black);
        return image;
    };
    EXPECT_EQ(draw(true), draw(true));
    EXPECT_NE(draw(true), draw(false));
}

TEST(DockOnboardingFlowTest, TheBackdropIsOpaqueInAWindowNoCompositorBlends)
{
    // Without a compositor the dock's own widgets lie under the welcome in
    // the same window: its see-through gradient would let them show.
    struct Case {
        const char* name;
        bool opaqueWindow;
        bool opaque;
    };
    const std::vector<Case> cases{
        {"composited", false, false},
        {"no compositor", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the window because the backdrop, a child of that window, is given a
        // reference to it. Locals go in reverse order, so the window and its backdrop are gone
        // before the appearance is.
        MemorySystemAppearance appearance;
        appearance.set({true, false, false, false}); // Reduce Transparency off
        QWidget window;
        window.setAttribute(Qt::WA_TranslucentBackground);
        // This property on the window is the one input that differs between the rows. It is set
        // before the backdrop is created and drawn, so the backdrop finds it in place.
        window.setProperty(UncompositedWindows::opaqueProperty, c.opaqueWindow);
        window.resize(400, 64);
        auto* backdrop = new DockOnboardingBackdrop(appearance, &window);
        backdrop->setGeometry(window.rect());
        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        // Starts from alpha 0, so the alpha read afterwards is what the backdrop itself put down.
        // Over an opaque fill both rows would read 255.
        image.fill(Qt::transparent);
        backdrop->render(&image);
        // Starts at the highest alpha and keeps the lowest one found. A single see-through pixel
        // is enough to fail the opaque row, and the composited row needs at least one.
        int leastAlpha = 255;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                leastAlpha = std::min(leastAlpha, qAlpha(image.pixel(x, y)));
        }
        if (c.opaque)
            EXPECT_EQ(leastAlpha, 255);
        else
            EXPECT_LT(leastAlpha, 255);
    }
}

TEST(DockOnboardingFlowTest, IntroductionRevealsTheHeaderThenTheSteps)
{
    FlowHarness h;
    DockOnboardingFlow& flow = *h.flow;
    EXPECT_EQ(flow.state(), State::waiting);
    EXPECT_EQ(flow.headerOpacity(), 0) << "the header starts invisible";
    flow.show();
    EXPECT_TRUE(flow.holdsInteraction());
    EXPECT_TRUE(h.store->hasDockInteraction());

    // Waits for the state to leave waiting, not for introducing itself, so a flow that jumped
    // straight to the steps would be caught by the next check.
    ASSERT_TRUE(waitUntil([&] { return flow.state() != State::waiting; }));
    EXPECT_EQ(flow.state(), State::introducing);
    EXPECT_TRUE(flow.startsWithFeatures());
    EXPECT_TRUE(flow.skipIntroButton()->isVisible());
    EXPECT_TRUE(h.store->onboardingExpanded() == false);

    ASSERT_TRUE(waitUntil([&] { return flow.state() == State::steps; }));
    EXPECT_EQ(h.presented, 1);
    EXPECT_TRUE(h.store->onboardingExpanded());
    // Uses the opacity the harness took at the moment of the change. Reading the stage here could
    // come too late, with the fade already further along.
    EXPECT_LT(h.stageOpacityAtSteps, 1) << "the step area fades in";
    EXPECT_FALSE(flow.skipIntroButton()->isVisible());
    ASSERT_NE(flow.stage(), nullptr);
    EXPECT_EQ(flow.stage()->initialStep(), DockOnboardingStep::feature(DockOnboardingFeature::dock));
    // No tour window here: the stage moves on to the permissions.
    EXPECT_TRUE(waitUntil([&] { return flow.stage()->step().isPermissions(); }));
    EXPECT_TRUE(waitUntil([&] { return shownOpacity(*flow.stage()) == 1; }));
    // 800 points wide: the header glides to the leading edge beside the steps.
    EXPECT_TRUE(waitUntil([&] { return flow.header()->x() == 16 && flow.headerOpacity() == 1; }));
    // At 800 the logo is capped at 158 (0.24 of 800 would be 192), so the inset is 178 and the
    // stage starts at x = 178.
    EXPECT_EQ(flow.stage()->x(), int(std::lround(DockOnboardingFlow::metrics(800, true).stageInset)));
    // Gives leftover events a turn, so that a second presentation still in the queue would show in
    // the counts below.
    QCoreApplication::processEvents();
    EXPECT_EQ(h.presented, 1);
    EXPECT_EQ(h.states.count(State::introducing), 1);
}

TEST(DockOnboardingFlowTest, SkipDuringTheWaitPresentsTheStepsOnceAtOnce)
{
    FlowHarness h(false, false, 800, 600000); // the wait would outlast the test
    DockOnboardingFlow& flow = *h.flow;
    flow.show();
    ASSERT_TRUE(waitUntil([&] { return flow.state() == State::introducing; }));
    // isWaiting() tells whether the introduction's delay is running and is separate from
    // State::waiting: here the state is introducing while the delay runs. The skip has to come in
    // this window for the test to mean anything.
    ASSERT_TRUE(flow.isWaiting());
    QTest::mouseClick(flow.skipIntroButton(), Qt::LeftButton, {}, flow.skipIntroButton()->rect().center());
    EXPECT_TRUE(flow.skipped());
    EXPECT_FALSE(flow.isWaiting()) << "the skip cancels the wait";
    ASSERT_TRUE(waitUntil([&] { return flow.state() == State::steps; }));
    EXPECT_EQ(h.presented, 1);
    EXPECT_EQ(h.stageOpacityAtSteps, 1) << "skipped: no fade";
    EXPECT_FALSE(flow.isWaiting());
    QCoreApplication::processEvents();
    EXPECT_EQ(h.presented, 1) << "the interrupted run presents nothing more";
    EXPECT_EQ(flow.skipIntroButton()->accessibleName(), QStringLiteral("Skip animation and start the feature tour"));
}

TEST(DockOnboardingFlowTest, ImmediatePaths)
{
    struct Case {
        const char* name;
        bool reduceMotion, preview, expanded;
        bool startsWithFeatures;
        int presented;
        bool stageFades;
    };
    // The raised row starts at the permissions instead of the features, which is why its steps are
    // reached without a presentation being announced.
    const std::vector<Case> cases{
        {"reduce motion", true, false, false, true, 1, false},
        // A preview store has no introduction, but its step area still fades in.
        {"preview store", false, true, false, true, 1, true},
        {"raised expanded", false, false, true, false, 0, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // With so long a delay, reaching the steps within waitUntil shows that the flow did not
        // sit through the introduction's wait.
        FlowHarness h(test.reduceMotion, test.preview, 800, 600000);
        DockOnboardingFlow& flow = *h.flow;
        if (test.reduceMotion) {
            EXPECT_EQ(flow.headerOpacity(), 1) << "under Reduce Motion the header is opaque from the start";
        }
        // Raised before show(), so the flow finds the store expanded when it first appears.
        if (test.expanded)
            h.store->setOnboardingExpanded(true);
        flow.show();
        ASSERT_TRUE(waitUntil([&] { return flow.state() == State::steps; }));
        EXPECT_FALSE(h.states.contains(State::introducing)) << "no introduction";
        if (test.stageFades) {
            EXPECT_LT(h.stageOpacityAtSteps, 1);
        } else {
            EXPECT_EQ(h.stageOpacityAtSteps, 1) << "no fade";
        }
        EXPECT_EQ(flow.startsWithFeatures(), test.startsWithFeatures);
        EXPECT_EQ(h.presented, test.presented);
        EXPECT_TRUE(flow.revealed());
        EXPECT_TRUE(h.store->onboardingExpanded());
        ASSERT_NE(flow.stage(), nullptr);
        EXPECT_EQ(flow.stage()->initialStep().isPermissions(), !test.startsWithFeatures);
        // Holds for each row: no tour window is installed, so a stage that begins with a feature
        // moves on to the permissions by itself.
        EXPECT_TRUE(waitUntil([&] { return flow.stage()->step().isPermissions(); }));
    }
}

TEST(DockOnboardingFlowTest, AHiddenDockHoldsTheIntroduction)
{
    FlowHarness h;
    DockOnboardingFlow& flow = *h.flow;
    h.store->setDockVisible(false);
    flow.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(flow.state(), State::waiting);
    EXPECT_FALSE(flow.isWaiting());

    h.store->setDockVisible(true);
    ASSERT_TRUE(waitUntil([&] { return flow.state() == State::introducing; }));
    // Hidden again during the wait: the run ends; nothing advances.
    h.store->setDockVisible(false);
    // Checked without turning the event loop: hiding the dock cancels the delay within the call.
    // The state stays at introducing and does not fall back to waiting, as the check after the
    // events confirms.
    EXPECT_FALSE(flow.isWaiting());
    QCoreApplication::processEvents();
    EXPECT_EQ(flow.state(), State::introducing);
    EXPECT_EQ(h.presented, 0);
    // Showing the dock starts a new run from the introducing state. The cancelled run left nothing
    // behind, so the total is one presentation and not two.
    h.store->setDockVisible(true);
    EXPECT_TRUE(waitUntil([&] { return flow.state() == State::steps; }));
    EXPECT_EQ(h.presented, 1);
}

TEST(DockOnboardingFlowTest, ReduceMotionTurnedOnDuringTheWaitPresentsAtOnce)
{
    FlowHarness h(false, false, 800, 600000);
    DockOnboardingFlow& flow = *h.flow;
    flow.show();
    ASSERT_TRUE(waitUntil([&] { return flow.state() == State::introducing; }));
    // The delay would outlast the test, so the steps can come only from the flow reacting to the
    // changed setting.
    h.setReduceMotion(true);
    EXPECT_TRUE(waitUntil([&] { return flow.state() == State::steps; }));
    EXPECT_EQ(h.presented, 1);
    EXPECT_EQ(h.stageOpacityAtSteps, 1);
}

TEST(DockOnboardingFlowTest, NarrowDockDropsTheHeaderForTheSteps)
{
    // 300 is below the 460 at which the narrow layout ends, and Reduce Motion takes the
    // introduction out of the way.
    FlowHarness h(true, false, 300);
    DockOnboardingFlow& flow = *h.flow;
    flow.show();
    ASSERT_TRUE(waitUntil([&] { return flow.state() == State::steps; }));
    EXPECT_TRUE(flow.header()->isHidden());
    EXPECT_EQ(flow.stage()->geometry(), flow.rect()) << "the steps fill the flow";
    auto* name = flow.findChild<QLabel*>(QStringLiteral("dock-onboarding.name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("PierLane"));
    // 13 is the narrow name size; from a width of 460 it would be 16.
    EXPECT_EQ(name->font().pixelSize(), 13);
}

TEST(DockOnboardingFlowTest, RemovalReleasesTheHoldAndStartsAfresh)
{
    FlowHarness h(true);
    DockOnboardingFlow& flow = *h.flow;
    flow.show();
    ASSERT_TRUE(waitUntil([&] { return flow.state() == State::steps; }));
    // Kept to compare after the hide: each showing holds the dock under its own id, so a late
    // release of the first could not end the second.
    const QUuid first = flow.hold();
    EXPECT_TRUE(h.store->hasDockInteraction());

    flow.hide();
    EXPECT_FALSE(h.store->hasDockInteraction());
    EXPECT_EQ(flow.state(), State::waiting);
    EXPECT_EQ(flow.stage(), nullptr);
    EXPECT_NE(flow.hold(), first);

    // Shown again (the store still expanded from the first showing): at
    // once at the permissions.
    flow.show();
    EXPECT_TRUE(h.store->hasDockInteraction());
    ASSERT_TRUE(waitUntil([&] { return flow.state() == State::steps; }));
    // The first showing left the store expanded, and hiding the flow does not lower that flag. The
    // second showing therefore takes the same path as the raised row of ImmediatePaths.
    EXPECT_FALSE(flow.startsWithFeatures());
    EXPECT_TRUE(flow.stage()->initialStep().isPermissions());
}
