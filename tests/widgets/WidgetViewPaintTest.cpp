// The widget frame's painting: a frame whose look did not change is drawn
// from its kept picture, each change of what it shows draws it once afresh,
// the kept picture looks like the frame drawn straight, and the shadow's
// effect takes the frame's shadow and how opaque its body is.

#include "support/ImageDifference.h"
#include "widgets/AreaWidgetServices.h"
#include "support/ThreadSwitches.h"
#include "widgets/WidgetView.h"

#include "dock/model/DockStore.h"
#include "dock/model/WidgetKind.h"
#include "dock/model/DockStoreTestFixture.h"
#include "widgets/kit/NinePatchShadow.h"
#include "widgets/kit/WidgetBackingSurface.h"
#include "widgets/kit/WidgetShadowView.h"
#include "widgets/WidgetWashLayer.h"

#include <QEnterEvent>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <sys/syscall.h>
#include <unistd.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// A dark dock's environment with motion reduced, so that hover lands at once.
WidgetEnvironment darkStill()
{
    WidgetEnvironment environment;
    // Both dark flags are set apart, so a case can turn one alone: the light dock step below
    // clears darkDockSurface and leaves darkAppearance true.
    environment.darkDockSurface = true;
    environment.darkAppearance = true;
    environment.reduceMotion = true;
    return environment;
}

// Draws the view with its child widgets into a picture of size times ratio, so a view 120 wide
// gives 240 pixels at ratio 2. Rendering is synchronous and needs no shown window, which lets a
// caller read the draw counters right after it.
QImage renderedFrame(WidgetView& view, qreal ratio)
{
    QImage image(view.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels; without this fill, comparing two renders would compare
    // leftovers wherever the view paints nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Qt's default flags also paint the window background. Passing DrawChildren alone leaves it
    // out, so pixels the frame does not touch stay transparent.
    view.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

// The frame alone, without its face's own view.
QImage renderedFrameAlone(WidgetView& view, qreal ratio)
{
    QImage image(view.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Empty flags leave out both the child widgets and the window background, so what is compared
    // is only what the view's own painting puts down.
    view.render(&painter, QPoint(), QRegion(), QWidget::RenderFlags());
    painter.end();
    return image;
}

// A tint of one colour with no region set. Tests that edit the fields of a region must first take
// a tint from regionalTint.
WidgetAmbientTint flatTint(double strength)
{
    WidgetAmbientTint tint;
    tint.color = QColor(220, 90, 40);
    tint.strength = strength;
    tint.spread = 1;
    return tint;
}

// The widget's part of a dock-wide glow along a 1400 pt strip.
WidgetAmbientTint regionalTint(double strength, double along)
{
    WidgetAmbientTint tint = flatTint(strength);
    AlbumAmbientRegion region;
    region.palette = AlbumPalette{{0.9, 0.3, 0.1}, {0.2, 0.4, 0.8}};
    region.source = QPointF(0.4, 0.5);
    region.dockSize = QSizeF(1400, 64);
    // Two tints of equal strength made here differ only in this x, so a step can move the widget
    // along the strip without changing the glow itself.
    region.origin = QPointF(along, 6);
    tint.region = region;
    return tint;
}

// Gives each test its own store and a way to hover without a real pointer. The views take the
// store by reference, so it has to outlive them: they are locals of the test bodies and are gone
// before the fixture frees it.
class WidgetViewPaintTest : public DockStoreFixture {
protected:
    std::unique_ptr<DockStore> store;
    void SetUp() override { store = makeStore(); }

    // sendEvent delivers before it returns, so the view has handled the enter or leave when this
    // ends. Together with reduceMotion in the environment, the next render shows the final hover
    // look and not a moment of an animation.
    void hover(WidgetView& view, bool on)
    {
        if (on) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(&view, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(&view, &leave);
        }
    }
};

} // namespace

// Counts draws through faceCache().renders(): the first render makes it 1, and each of the six
// steps must add exactly one, ending at 7. Too few would mean a stale picture is shown, too many
// that the keeping does not work.
TEST_F(WidgetViewPaintTest, AnUnchangedFrameIsNotDrawnAgainAndEachChangeIs)
{
    WidgetView view(*store, withSessionServices(*store), DockWidget::create(WidgetKind::clock), 120);
    view.setEnvironment(darkStill());
    view.resize(view.sizeHint());

    QImage before = renderedFrame(view, 2);
    EXPECT_EQ(view.faceCache().renders(), 1);
    EXPECT_EQ(largestPixelDifference(renderedFrame(view, 2), before), 0);
    EXPECT_EQ(view.faceCache().renders(), 1) << "nothing changed: the kept picture is drawn";

    WidgetAmbientTint tint;
    tint.color = QColor(200, 40, 40);
    tint.strength = 1;
    tint.spread = 1;
    // The steps build on one another and their order matters: the tint set first stays on through
    // the later ones, and the hover has to begin before it can end.
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"album tint", [&] { view.setAmbientTint(tint); }},
        {"hover border", [&] { hover(view, true); }},
        {"hover ends", [&] { hover(view, false); }},
        {"light dock", [&] {
             WidgetEnvironment light = darkStill();
             light.darkDockSurface = false;
             view.setEnvironment(light);
         }},
        {"wider", [&] {
             view.setWidgetWidth(150);
             view.resize(view.sizeHint());
         }},
        {"pixel ratio", [] {}},
    };
    // Starts at 1 for the draw already made above the table.
    int renders = 1;
    qreal ratio = 2;
    for (const auto& step : changes) {
        SCOPED_TRACE(step.name);
        step.change();
        // The ratio belongs to the picture drawn into and not to the view, so this step's own
        // change is empty and the loop switches the ratio for it.
        if (QByteArrayView(step.name) == "pixel ratio")
            ratio = 1;
        const QImage after = renderedFrame(view, ratio);
        ++renders;
        EXPECT_EQ(view.faceCache().renders(), renders) << "a change draws the frame afresh";
        // Pictures of different sizes have no matching pixels to compare. Going from ratio 2 to 1
        // halves both sides, for example, so there the draw count alone proves the change.
        if (after.size() == before.size()) {
            EXPECT_GT(largestPixelDifference(after, before), 0) << "the change shows";
        }
        // Same state and same ratio as the render before, so the count must stay where it is; the
        // picture itself is not needed.
        renderedFrame(view, ratio);
        EXPECT_EQ(view.faceCache().renders(), renders) << "and only once";
        before = after;
    }
}

// Tint and hover are both on, so the comparison covers plate, tint and border together. The same
// view is drawn with keeping off and then on, at both ratios.
TEST_F(WidgetViewPaintTest, TheKeptPictureLooksLikeTheFrameDrawnStraight)
{
    WidgetView view(*store, withSessionServices(*store), DockWidget::create(WidgetKind::battery), 133);
    WidgetEnvironment environment = darkStill();
    view.setEnvironment(environment);
    view.resize(view.sizeHint());
    WidgetAmbientTint tint;
    tint.color = QColor(40, 90, 220);
    tint.strength = 0.8;
    tint.spread = 1;
    view.setAmbientTint(tint);
    hover(view, true);

    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        // Keeping is switched on the object that WindowFacePictures::of returns for this view. It
        // must be off before the reference is drawn, or the test might compare the kept picture
        // with itself.
        WindowFacePictures::of(&view)->setCaching(false);
        const QImage straight = renderedFrame(view, ratio);
        WindowFacePictures::of(&view)->setCaching(true);
        // Fills the kept picture for this ratio; its result is dropped so that the render compared
        // below is a repeat.
        renderedFrame(view, ratio);
        // Read here and not written as a fixed number, because the draws for the earlier ratio are
        // already in the count.
        const int renders = view.faceCache().renders();
        const QImage kept = renderedFrame(view, ratio);
        EXPECT_EQ(view.faceCache().renders(), renders) << "drawn from the kept picture";
        // Drawn once onto a clear picture and then over the plate, or
        // straight over it: the same up to rounding.
        EXPECT_LE(largestPixelDifference(kept, straight), 2);
    }
}

// Draws each case with two views set up alike, one through kept coverage and one through the clip,
// and allows no difference at all. The coverage counts, 1 and 0, prove that the two really took
// different ways; without them equal pictures would say little.
TEST_F(WidgetViewPaintTest, ATintedFrameThroughItsKeptCoverageIsTheFrameThroughItsClip)
{
    const struct {
        const char* name;
        bool musicClearsThePlate;
        bool hovering;
        WidgetAmbientTint tint;
        qreal ratio;
    } cases[] = {
        {"music mode: the plate cleared", true, false, flatTint(0.5), 2},
        {"at ratio 1", true, false, flatTint(0.5), 1},
        {"over the plate", false, false, flatTint(0.5), 2},
        {"hovered: scaled, with a border", false, true, flatTint(0.3), 2},
        {"the dock's glow", true, false, regionalTint(0.8, 300), 2},
        {"the glow over the plate, hovered", false, true, regionalTint(0.6, 520), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetEnvironment environment = darkStill();
        environment.musicSurfaceClear = c.musicClearsThePlate;
        // Builds a view from the current case. Both views must come from here, since any
        // difference in their set-up would show up as a difference between the two ways of
        // drawing.
        const auto tinted = [&] {
            // The width is fractional on purpose of the check: 137.898 is 275.796 at ratio 2, so
            // it is a whole number of pixels at neither ratio.
            auto view = std::make_unique<WidgetView>(*store, withSessionServices(*store), DockWidget::create(WidgetKind::battery), 137.898);
            view->setEnvironment(environment);
            view->resize(view->sizeHint());
            view->setAmbientTint(c.tint);
            hover(*view, c.hovering);
            return view;
        };
        const std::unique_ptr<WidgetView> kept = tinted();
        const QImage throughCoverage = renderedFrameAlone(*kept, c.ratio);
        EXPECT_EQ(kept->washLayer().coverageRenders(), 1);
        const std::unique_ptr<WidgetView> clipped = tinted();
        // Has to come before the first render, or coverage would already be made and the count
        // below would not be 0.
        clipped->washLayer().setKeeping(false);
        const QImage throughClip = renderedFrameAlone(*clipped, c.ratio);
        EXPECT_EQ(clipped->washLayer().coverageRenders(), 0);
        EXPECT_EQ(largestPixelDifference(throughCoverage, throughClip), 0);
    }
}

// One view lives through all the steps while a fresh one is made for each. The fresh view has no
// earlier tint to carry over, so an exact match shows that nothing of the previous tint remains in
// the old one.
TEST_F(WidgetViewPaintTest, EachChangeOfTheTintDrawsTheFrameWithTheNewOne)
{
    WidgetEnvironment environment = darkStill();
    environment.musicSurfaceClear = true;
    WidgetView view(*store, withSessionServices(*store), DockWidget::create(WidgetKind::battery), 128.776);
    view.setEnvironment(environment);
    view.resize(view.sizeHint());
    // The steps edit this shared value and the loop hands it to both views. Fields reached through
    // the arrow need a tint present, and the origin step needs a region too, so the reset stands
    // after those edits and the last step assigns a whole new tint.
    std::optional<WidgetAmbientTint> tint = flatTint(0.2);
    bool hovering = false;
    view.setAmbientTint(tint);
    // Gives the long-lived view a picture at strength 0.2 before the first change, so that already
    // the first step has something old to replace.
    renderedFrameAlone(view, 2);

    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"stronger", [&] { tint->strength = 0.6; }},
        {"another colour", [&] { tint->color = QColor(30, 140, 230); }},
        {"spread less far", [&] {
             tint->spread = 0.5;
             tint->distance = 0.2;
         }},
        {"the dock's glow", [&] { tint = regionalTint(0.7, 300); }},
        {"the glow fades", [&] { tint->strength = 0.25; }},
        {"moved along the strip", [&] { tint->region->origin = QPointF(610, 6); }},
        {"hovered", [&] { hovering = true; }},
        {"music ends: no tint", [&] { tint.reset(); }},
        {"tinted again", [&] { tint = flatTint(0.45); }},
    };
    int renders = view.faceCache().renders();
    for (const auto& step : changes) {
        SCOPED_TRACE(step.name);
        step.change();
        view.setAmbientTint(tint);
        // Tint and hover are sent at every step, even where the step left them alone. Repeating an
        // unchanged value must not cost a second draw, as the count below allows one per step.
        hover(view, hovering);
        const QImage shown = renderedFrameAlone(view, 2);
        EXPECT_EQ(view.faceCache().renders(), ++renders);

        WidgetView fresh(*store, withSessionServices(*store), DockWidget::create(WidgetKind::battery), 128.776);
        fresh.washLayer().setKeeping(false);
        fresh.setEnvironment(environment);
        fresh.resize(fresh.sizeHint());
        fresh.setAmbientTint(tint);
        hover(fresh, hovering);
        // Drawn through the clip with keeping off, so the reference does not depend on the
        // coverage that is under test.
        const QImage expected = renderedFrameAlone(fresh, 2);
        EXPECT_EQ(largestPixelDifference(shown, expected), 0);
    }
}

// Compares thread switch counts before and after 20 repaints. Work handed to another thread at
// each repaint would add about 20 switches there, so a limit of 10 tells that apart from a few
// stray wake-ups.
TEST_F(WidgetViewPaintTest, RepaintingATintedFrameWakesNoOtherThread)
{
    // Music mode's fade: the dock frame's tint changes at every repaint. At
    // ratio 2 and 3 its picture is more rows than Qt paints on one thread;
    // through the kept coverage or, without it, through the frame's clip.
    const int repaints = 20;
    // The switch counts are keyed by thread id as text, so the painting thread's own id is made
    // into the same form to leave it out of the others' sum.
    const QString self = QString::number(long(::syscall(SYS_gettid)));
    WidgetEnvironment environment = darkStill();
    environment.musicSurfaceClear = true;
    for (const bool keeping : {true, false}) {
        for (const bool regional : {false, true}) {
            for (const qreal ratio : {2.0, 3.0}) {
                SCOPED_TRACE(std::string(regional ? "the dock's glow" : "a flat tint") + " at ratio "
                             + std::to_string(int(ratio)) + (keeping ? "" : " through the clip"));
                WidgetView view(*store, withSessionServices(*store), DockWidget::create(WidgetKind::battery), 150);
                view.washLayer().setKeeping(keeping);
                view.setEnvironment(environment);
                view.resize(view.sizeHint());
                // The case means something only if the picture has enough rows; at ratio 2 this
                // asks for a view at least 48 high, at ratio 3 for 32.
                ASSERT_GE(view.height() * ratio, 96);
                QImage image(view.size() * ratio, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                const auto repaint = [&](int step) {
                    // Runs from 0.2 at step 0 to 0.8 at step 20. Every step has a new strength, so
                    // no repaint can be answered from the kept picture.
                    const double strength = 0.2 + 0.03 * step;
                    view.setAmbientTint(regional ? regionalTint(strength, 300) : flatTint(strength));
                    image.fill(Qt::transparent);
                    // The painter ends with the lambda, before the next repaint fills the same
                    // image again.
                    QPainter painter(&image);
                    view.render(&painter, QPoint(), QRegion(), QWidget::RenderFlags());
                };
                // Drawn before the counts are read, so that whatever is set up once at the first
                // paint is not charged to the repaints. It is also the extra one in the 21 draws
                // expected below.
                repaint(0);
                const std::map<QString, long long> before = threadSwitches();
                const long long ownBefore = ownVoluntarySwitches();
                for (int i = 1; i <= repaints; ++i)
                    repaint(i);
                EXPECT_EQ(view.faceCache().renders(), repaints + 1) << "every repaint drew the new tint";
                EXPECT_LT(otherThreadsSwitches(before, threadSwitches(), self), repaints / 2);
                // A thread that waits for helpers gives up the processor of its own accord, so
                // waiting at each repaint would show in its own voluntary count as well.
                EXPECT_LT(ownVoluntarySwitches() - ownBefore, repaints / 2);
            }
        }
    }
}

TEST_F(WidgetViewPaintTest, TheShadowViewFollowsTheFrame)
{
    DockConfiguration segmented = store->displayedConfiguration();
    segmented.segmented = true;
    DockConfiguration unsegmented = segmented;
    unsegmented.segmented = false;
    // Whether a shadow is cast is listed apart from its style, since neither follows from the
    // other: the cleared plate keeps alpha 0.08 and casts nothing, while github when hovered has
    // radius 10 and offset 3 but alpha 0.
    const struct {
        const char* name;
        WidgetKind kind;
        bool hovering;
        bool musicClear;
        DockConfiguration configuration;
        double alpha; // the shadow colour's opacity
        double radius;
        double offsetY;
        bool casts;
    } cases[] = {
        {"resting on a dark dock", WidgetKind::clock, false, false, unsegmented, 0.08, 2, 0, true},
        {"hovered", WidgetKind::clock, true, false, unsegmented, 0.28, 10, 3, true},
        {"github never", WidgetKind::github, true, false, unsegmented, 0, 10, 3, false},
        {"music clears the plate", WidgetKind::clock, false, true, unsegmented, 0.08, 2, 0, false},
        {"segmented: a solid plate", WidgetKind::clock, false, false, segmented, 0.08, 2, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.resize(400, 200);
        // Owned by parent, which deletes it at the end of each pass.
        auto* view = new WidgetView(*store, withSessionServices(*store), DockWidget::create(c.kind), 120, std::nullopt, std::nullopt, &parent);
        view->setContentConfiguration(c.configuration);
        WidgetEnvironment environment = darkStill();
        environment.musicSurfaceClear = c.musicClear;
        view->setEnvironment(environment);
        view->move(50, 60);
        view->resize(view->sizeHint());
        // A child counts as visible only while its parents are shown, so without this the
        // visibility checks below would fail for shadows that are cast.
        parent.show();
        hover(*view, c.hovering);
        WidgetShadowView* shadowView = view->shadowView();
        ASSERT_NE(shadowView, nullptr);
        EXPECT_EQ(view->graphicsEffect(), nullptr) << "no effect that renders the widget again";
        const WidgetShadowView::Shadow& shadow = shadowView->shadow();
        // The margin leaves room for an alpha rounded to 8 bits: 0.08 of 255 is 20.4, and 20 gives
        // back 0.0784, which is 0.0016 off.
        EXPECT_NEAR(shadow.style.color.alphaF(), c.alpha, 0.002);
        EXPECT_DOUBLE_EQ(shadow.style.blurRadius, c.radius);
        EXPECT_DOUBLE_EQ(shadow.offsetY, c.offsetY);
        EXPECT_DOUBLE_EQ(shadow.style.cornerRadius, view->cornerRadius());
        EXPECT_EQ(shadow.size, QSizeF(120, view->widgetHeight()));
        EXPECT_DOUBLE_EQ(shadow.opacity, view->shadowBodyOpacity());
        EXPECT_EQ(shadowView->casts(), c.casts);
        EXPECT_EQ(shadowView->isVisible(), c.casts);
        // A shadow that is not cast is hidden, so its place, its stacking and its following are
        // checked only for the others.
        if (!c.casts)
            continue;
        // Beside the frame, just beneath it, around it by the shadow's reach,
        // and with it wherever it goes.
        EXPECT_EQ(shadowView->parentWidget(), &parent);
        // Qt stacks sibling widgets in the order of the children list, later ones on top. The
        // shadow at the index just before the view therefore lies directly beneath it with nothing
        // between.
        EXPECT_EQ(parent.children().indexOf(shadowView) + 1, parent.children().indexOf(view));
        const double reach = NinePatchShadow::reach(c.radius, 1);
        // The frame's rectangle grows by the reach on all sides and then shifts down by the
        // offset: hovered, the top edge is at minus reach plus 3 and the bottom at plus reach plus
        // 3.
        EXPECT_TRUE(shadowView->geometry().contains(
            QRectF(view->geometry()).adjusted(-reach, -reach + c.offsetY, reach, reach + c.offsetY).toRect()));
        // No event loop runs between the move and the check, so the shadow has to follow within
        // the call; the same holds for hiding and showing below.
        view->move(140, 30);
        EXPECT_TRUE(shadowView->geometry().contains(view->geometry()));
        view->hide();
        EXPECT_FALSE(shadowView->isVisible());
        view->show();
        EXPECT_TRUE(shadowView->isVisible());
    }

    // The body's opacity is the plate's: a faint veil on a dark dock, the
    // solid base of a segmented one.
    WidgetView veiled(*store, withSessionServices(*store), DockWidget::create(WidgetKind::clock), 120);
    veiled.setContentConfiguration(unsegmented);
    veiled.setEnvironment(darkStill());
    EXPECT_NEAR(veiled.shadowBodyOpacity(), WidgetBackingSurface::defaultBacking, 1e-9);
    WidgetView solid(*store, withSessionServices(*store), DockWidget::create(WidgetKind::clock), 120);
    solid.setContentConfiguration(segmented);
    solid.setEnvironment(darkStill());
    EXPECT_NEAR(solid.shadowBodyOpacity(), 1, 1e-9);
}

// Renders the whole parent, so the frame and the shadow view beside it are both painted as
// children at their offsets. Alpha at chosen points then shows where each landed, at both ratios.
TEST_F(WidgetViewPaintTest, RenderedIntoAPictureTheFrameAndItsShadowKeepTheirPlace)
{
    DockConfiguration segmented = store->displayedConfiguration();
    segmented.segmented = true;
    QWidget parent;
    parent.resize(320, 200);
    // Keeps the parent from filling its background. With an opaque one every point would read 255
    // and the checks for 0 could not hold.
    parent.setAttribute(Qt::WA_TranslucentBackground);
    auto* view = new WidgetView(*store, withSessionServices(*store), DockWidget::create(WidgetKind::clock), 120, std::nullopt, std::nullopt, &parent);
    view->setContentConfiguration(segmented);
    view->setEnvironment(darkStill());
    view->move(100, 70);
    view->resize(view->sizeHint());
    parent.show();
    hover(*view, true);
    const QRect frame = view->geometry();

    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        QImage image(parent.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        parent.render(&image);
        // Takes points in the parent's coordinates and scales them to pixels: the frame starts at
        // x 100, so 3 inside it is 103, which is pixel 206 at ratio 2.
        const auto alphaAt = [&](QPointF point) {
            return qAlpha(image.pixel(int(point.x() * ratio), int(point.y() * ratio)));
        };
        // The solid plate where the frame is, and nothing well before it.
        EXPECT_EQ(alphaAt(QPointF(frame.left() + 3, frame.center().y())), 255);
        // The frame stands at 100, 70, so these two points are at x 60 and y 30: inside the
        // picture, but far enough out that the hovered shadow must not reach them.
        EXPECT_EQ(alphaAt(QPointF(frame.left() - 40, frame.center().y())), 0);
        EXPECT_EQ(alphaAt(QPointF(frame.center().x(), frame.top() - 40)), 0);
        // The hovered shadow falls just below and beside the frame.
        EXPECT_GT(alphaAt(QPointF(frame.center().x(), frame.bottom() + 5)), 0);
        // QRect's right and bottom name the last column and row inside. For a frame 120 wide from
        // x 100, right is 219 and this point 223, past the edge at 220 but within the blur.
        EXPECT_GT(alphaAt(QPointF(frame.right() + 4, frame.center().y())), 0);
    }
}

TEST_F(WidgetViewPaintTest, AKeptFrameShowsEachChangeAroundAndOfItsFadingTint)
{
    // The kept picture is not cleared before a tint is written over it, and
    // the glow over a plate is filled in a picture kept from the last frame:
    // each change must still show as the frame drawn straight through its
    // clip shows it. A kind whose face the frame draws itself (the stand-in)
    // shows a change of that face under the tint too.
    WidgetKind standIn = WidgetKind::battery;
    bool hasStandIn = false;
    // Looks for the first kind that has no face view of its own and still shows the wash. The
    // probe gets its environment and tint before it is asked. If none is found, battery stays and
    // the font step is left out.
    for (const WidgetKind kind : availableWidgetKinds()) {
        WidgetView probe(*store, withSessionServices(*store), DockWidget::create(kind), 128.776);
        probe.setEnvironment(darkStill());
        probe.setAmbientTint(flatTint(0.5));
        if (!probe.faceView() && probe.showsAmbientWash()) {
            standIn = kind;
            hasStandIn = true;
            break;
        }
    }
    WidgetEnvironment environment = darkStill();
    environment.musicSurfaceClear = true;
    std::optional<WidgetAmbientTint> tint = regionalTint(0.3, 300);
    bool hovering = false;
    QFont font;
    // Builds a view from the shared values as they are at the time of the call. For a straight one
    // both kinds of keeping, the picture and the wash's coverage, are switched off before anything
    // is drawn.
    const auto made = [&](bool straight) {
        auto view = std::make_unique<WidgetView>(*store, withSessionServices(*store), DockWidget::create(standIn),
                                                 128.776);
        if (straight) {
            WindowFacePictures::of(view.get())->setCaching(false);
            view->washLayer().setKeeping(false);
        }
        view->setEnvironment(environment);
        view->resize(view->sizeHint());
        view->setFont(font);
        view->setAmbientTint(tint);
        hover(*view, hovering);
        return view;
    };
    const std::unique_ptr<WidgetView> kept = made(false);
    QImage before = renderedFrameAlone(*kept, 2);

    // The frame's top rows, above the stand-in's symbol: clear exactly
    // where nothing but the face is drawn.
    const auto topIsClear = [](const QImage& frame) {
        // Six rows are 3 pt at the ratio 2 used here. A single pixel with some alpha is enough to
        // call the top not clear.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (qAlpha(frame.pixel(x, y)) != 0)
                    return false;
        return true;
    };
    // The later check for a clear top is worth something only if the tint reaches these rows to
    // begin with; otherwise a leftover tint could go unseen.
    ASSERT_FALSE(topIsClear(before)) << "the glow shows";

    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"the glow grows", [&] { tint->strength = 0.7; }},
        {"it moves along the strip", [&] { tint->region->origin = QPointF(470, 6); }},
        {"spread less far", [&] { tint->spread = 0.08; }},
        {"over the plate", [&] { environment.musicSurfaceClear = false; }},
        {"fading over the plate", [&] { tint->strength = 0.2; }},
        {"spread out over the plate", [&] { tint->spread = 1; }},
        {"a border over it", [&] { hovering = true; }},
        {"the face drawn in another font", [&] { font.setBold(!font.bold()); }},
        {"a flat tint", [&] { tint = flatTint(0.6); }},
        {"the plate cleared again", [&] { environment.musicSurfaceClear = true; }},
        {"the glow again", [&] { tint = regionalTint(0.5, 300); }},
        {"music ends: no tint", [&] { tint.reset(); }},
        {"the border goes", [&] { hovering = false; }},
        {"tinted again", [&] { tint = regionalTint(0.45, 300); }},
    };
    for (const auto& step : changes) {
        SCOPED_TRACE(step.name);
        // Skipped before the change is made: with no face drawn by the frame, another font need
        // not alter a pixel, and the check that the change shows could fail.
        if (!hasStandIn && QByteArrayView(step.name) == "the face drawn in another font")
            continue;
        step.change();
        kept->setEnvironment(environment);
        kept->resize(kept->sizeHint());
        kept->setFont(font);
        kept->setAmbientTint(tint);
        hover(*kept, hovering);
        const QImage shown = renderedFrameAlone(*kept, 2);
        EXPECT_GT(largestPixelDifference(shown, before), 0) << "the change shows";

        // Made after the step from the same values, so it shows how the frame should look with no
        // memory of earlier pictures.
        const std::unique_ptr<WidgetView> straight = made(true);
        // Layers blended in another order round differently, by a level at most.
        EXPECT_LE(largestPixelDifference(shown, renderedFrameAlone(*straight, 2)), 2);
        // Expected clear at one step only, when the border goes: the tint was reset the step
        // before, the plate is cleared again and the hover has ended. With the border still on,
        // the step that ends the music is not clear yet, and the last step brings the glow back.
        EXPECT_EQ(topIsClear(shown), !tint && environment.musicSurfaceClear && !hovering);
        // Each step is measured against the one just before it, so a step that did nothing would
        // be caught even if the frame differed from the first picture.
        before = shown;
    }
}
