// The karaoke lyric line: the fill it takes, when the fill moves and from
// where, the opacities of an active and an inactive line, when the text is
// rendered again, its measured size, and that clicks pass through it.
#include "music/views/InlineLyricLayerView.h"

#include "support/TestEnvironment.h"

#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace pierlane;

namespace {

// Shared by the tests so that repeated updates carry an equal text. A different text would make
// the fill jump and the text render again, which would hide what those tests look at.
const QString lyricSampleText = QStringLiteral("Hold the line, the night is young");

// Shows the view at `width` x 30 with the sample text, active, filled to
// `fill` without animation.
void lyricShowActive(InlineLyricLayerView& view, double fill, int width = 300)
{
    // The size is set before the update because the mask is measured in pixels: a fill of 0.5 on
    // the default width of 300 gives 150.
    view.resize(width, 30);
    view.update(lyricSampleText, fill, true, false, 17, Qt::red, 0.2);
}

} // namespace

TEST(InlineLyricLayerViewTest, TargetFillIsHeldToTheUnitRange)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct FillCase {
        double fill;
        bool active;
        double expected;
    };
    // Finite values are held to the range from 0 to 1, so 1.7 becomes 1. Values that are not
    // finite count as no fill at all, so positive infinity gives 0 and not 1. An inactive line has
    // no fill whatever it is given.
    const std::vector<FillCase> cases = {
        {nan, true, 0}, {inf, true, 0}, {-inf, true, 0}, {-0.5, true, 0}, {1.7, true, 1},
        {0.4, true, 0.4}, {0.4, false, 0}, {1.0, false, 0}, {0, true, 0}, {1, true, 1},
    };
    for (const FillCase& c : cases) {
        EXPECT_DOUBLE_EQ(InlineLyricLayerView::targetFill(c.fill, c.active), c.expected) << c.fill << " " << c.active;
        InlineLyricLayerView view;
        view.resize(200, 30);
        view.update(lyricSampleText, c.fill, c.active, false, 17, Qt::red, 0.2);
        EXPECT_DOUBLE_EQ(view.fraction(), c.expected);
        // The mask is the fill times the width of 200, so 0.4 gives 80 pixels.
        EXPECT_DOUBLE_EQ(view.maskWidth(), 200 * c.expected);
    }
}

TEST(InlineLyricLayerViewTest, FillDurationIsHeld)
{
    // Durations are held between 0.05 and 0.3 s. A value that is not a number passes no ordinary
    // comparison, so it has its own case and ends at the lower limit.
    const std::vector<std::pair<double, double>> cases = {
        {0, 0.05}, {2, 0.3}, {0.1, 0.1}, {-1, 0.05}, {std::numeric_limits<double>::quiet_NaN(), 0.05},
    };
    for (const auto& [given, seconds] : cases) {
        EXPECT_DOUBLE_EQ(InlineLyricLayerView::fillAnimationSeconds(given), seconds) << given;
        InlineLyricLayerView view;
        // Places the fill at 0.1 without motion first, so that the move to 0.6 is a new target on
        // a line that is already active. Becoming active would place the fill without an animation
        // to measure.
        lyricShowActive(view, 0.1);
        view.update(lyricSampleText, 0.6, true, true, 17, Qt::red, given);
        ASSERT_TRUE(view.isFillAnimating()) << given;
        EXPECT_EQ(view.fillAnimation()->duration(), int(std::lround(seconds * 1000))) << given;
    }
}

TEST(InlineLyricLayerViewTest, ActiveAndInactiveLooks)
{
    InlineLyricLayerView view;
    view.resize(300, 30);
    // Animation is asked for here, but an inactive line neither moves nor shows a fill, so the 0.5
    // has no effect yet.
    view.update(lyricSampleText, 0.5, false, true, 17, Qt::red, 0.2);
    EXPECT_DOUBLE_EQ(view.baseOpacity(), 0.28);
    EXPECT_DOUBLE_EQ(view.highlightOpacity(), 0);
    EXPECT_FALSE(view.isFillAnimating());
    EXPECT_DOUBLE_EQ(view.maskWidth(), 0);

    // Becoming active places the fill without animating.
    view.update(lyricSampleText, 0.5, true, true, 17, Qt::red, 0.2);
    EXPECT_DOUBLE_EQ(view.baseOpacity(), 0.42);
    EXPECT_DOUBLE_EQ(view.highlightOpacity(), 0.95);
    EXPECT_FALSE(view.isFillAnimating());
    EXPECT_DOUBLE_EQ(view.maskWidth(), 150);

    // A new target on the active line moves there.
    view.update(lyricSampleText, 0.8, true, true, 17, Qt::red, 0.2);
    ASSERT_TRUE(view.isFillAnimating());
    // The animation runs in pixels and not in fractions: from 0.5 x 300 = 150 to 0.8 x 300 = 240.
    EXPECT_DOUBLE_EQ(view.fillAnimation()->startValue().toDouble(), 150);
    EXPECT_DOUBLE_EQ(view.fillAnimation()->endValue().toDouble(), 240);
    // The target is kept apart from the width on screen, which is still on its way there.
    EXPECT_DOUBLE_EQ(view.maskTargetWidth(), 240);

    // Turning inactive removes the motion and hides the highlight at once.
    view.update(lyricSampleText, 0.8, false, true, 17, Qt::red, 0.2);
    EXPECT_FALSE(view.isFillAnimating());
    EXPECT_DOUBLE_EQ(view.highlightOpacity(), 0);
    EXPECT_DOUBLE_EQ(view.maskWidth(), 0);
}

TEST(InlineLyricLayerViewTest, LaterTargetsMoveFromTheWidthOnScreen)
{
    InlineLyricLayerView view;
    lyricShowActive(view, 0.0);
    view.update(lyricSampleText, 1.0, true, true, 17, Qt::red, 0.3);
    ASSERT_TRUE(view.isFillAnimating());
    // Halfway through the 0.3 s motion from 0 to 300.
    view.fillAnimation()->setCurrentTime(150);
    EXPECT_NEAR(view.maskWidth(), 150, 1e-6);

    view.update(lyricSampleText, 0.2, true, true, 17, Qt::red, 0.3);
    ASSERT_TRUE(view.isFillAnimating());
    // The new motion begins at the 150 pixels reached so far, not at the old start of 0 or the old
    // target of 300, so the fill does not jump. It then runs back to 0.2 x 300 = 60.
    EXPECT_NEAR(view.fillAnimation()->startValue().toDouble(), 150, 1e-6);
    EXPECT_DOUBLE_EQ(view.fillAnimation()->endValue().toDouble(), 60);

    // The same target again leaves the running motion alone.
    QVariantAnimation* running = view.fillAnimation();
    // The motion is put at 100 ms so that a restart would show, as it would set the time back to
    // 0.
    running->setCurrentTime(100);
    view.update(lyricSampleText, 0.2, true, true, 17, Qt::red, 0.3);
    EXPECT_EQ(view.fillAnimation(), running);
    EXPECT_EQ(running->currentTime(), 100);
}

// The lyric strip's clock moves the sung line's fill on every tick: the
// fill restarts on one animation instead of leaving a new one behind each
// time (which only a running event loop would ever delete).
TEST(InlineLyricLayerViewTest, EveryRestartOfTheFillRunsOnTheSameAnimation)
{
    InlineLyricLayerView view;
    lyricShowActive(view, 0.0);
    for (int tick = 1; tick <= 200; ++tick) {
        // The targets climb in steps of 0.02 up to 0.98 and fall back to 0 at every 50th tick.
        // Neighbouring targets always differ, so each tick asks for a new motion, in both
        // directions.
        view.update(lyricSampleText, (tick % 50) / 50.0, true, true, 17, Qt::red, 0.3);
        ASSERT_LE(view.findChildren<QVariantAnimation*>().size(), 1) << "tick " << tick;
    }
    EXPECT_TRUE(view.isFillAnimating());
}

TEST(InlineLyricLayerViewTest, JumpsWhenNotAnimatedOrWhenTheTextChanges)
{
    InlineLyricLayerView view;
    lyricShowActive(view, 0.2);
    view.update(lyricSampleText, 0.7, true, false, 17, Qt::red, 0.3);
    EXPECT_FALSE(view.isFillAnimating());
    EXPECT_DOUBLE_EQ(view.maskWidth(), 210);

    view.update(lyricSampleText, 0.9, true, true, 17, Qt::red, 0.3);
    ASSERT_TRUE(view.isFillAnimating());
    // The animation is asked for and the line was active already, yet the new text gets its fill
    // at once: 0.3 x 300 = 90. Sliding over from the old line's 0.9 would show progress that
    // belongs to another text.
    view.update(QStringLiteral("A different line"), 0.3, true, true, 17, Qt::red, 0.3);
    EXPECT_FALSE(view.isFillAnimating());
    EXPECT_DOUBLE_EQ(view.maskWidth(), 90);
}

TEST(InlineLyricLayerViewTest, ResizingStopsTheFillAndRescalesTheMask)
{
    InlineLyricLayerView view;
    lyricShowActive(view, 0.0);
    view.show();
    // Qt delivers the resize event of a hidden widget only when it is shown, so the view has to be
    // visible for the resize below to take effect at once.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.update(lyricSampleText, 0.5, true, true, 17, Qt::red, 0.3);
    ASSERT_TRUE(view.isFillAnimating());
    view.resize(400, 30);
    EXPECT_FALSE(view.isFillAnimating());
    // The mask goes to the target on the new width, 0.5 x 400 = 200, and does not scale the part
    // that was on screen when the motion stopped.
    EXPECT_DOUBLE_EQ(view.maskWidth(), 200);
    EXPECT_DOUBLE_EQ(view.maskHeight(), 30);
}

TEST(InlineLyricLayerViewTest, TextIsRenderedOnlyWhenItsLookChanges)
{
    InlineLyricLayerView view;
    lyricShowActive(view, 0.2);
    // Later counts are compared with this value, so the test does not depend on how many renders
    // the first display takes.
    const int renders = view.textRenderCount();
    EXPECT_GE(renders, 1);
    // Fill, activity and duration changes reuse the pixmaps.
    view.update(lyricSampleText, 0.4, true, false, 17, Qt::red, 0.3);
    view.update(lyricSampleText, 0.4, false, false, 17, Qt::red, 0.1);
    view.update(lyricSampleText, 0.6, true, true, 17, QColor(Qt::red), 0.1);
    EXPECT_EQ(view.textRenderCount(), renders);

    struct LookCase {
        std::string name;
        QString text;
        double fontSize;
        QColor colour;
    };
    // The rows build on each other, and the first four each change one thing from the look before,
    // so each must add exactly one render. The last row repeats the one before it, but a value
    // that is not a number does not equal itself, so it counts as changed again.
    const std::vector<LookCase> changes = {
        {"text", QStringLiteral("Another line"), 17, Qt::red},
        {"font size", QStringLiteral("Another line"), 18, Qt::red},
        {"colour", QStringLiteral("Another line"), 18, Qt::green},
        {"not a number font size", QStringLiteral("Another line"), std::numeric_limits<double>::quiet_NaN(), Qt::green},
        {"not a number again", QStringLiteral("Another line"), std::numeric_limits<double>::quiet_NaN(), Qt::green},
    };
    int expected = renders;
    for (const LookCase& c : changes) {
        SCOPED_TRACE(c.name);
        view.update(c.text, 0.5, true, false, c.fontSize, c.colour, 0.1);
        EXPECT_EQ(view.textRenderCount(), ++expected);
    }
}

TEST(InlineLyricLayerViewTest, MeasuresAtLeastOneByTwentyTwo)
{
    InlineLyricLayerView view;
    view.update(QString(), 0, false, false, 17, Qt::white, 0.1);
    // An empty text still takes up 1 by 22, so a layout does not collapse between lines.
    EXPECT_EQ(view.textSize(), QSizeF(1, 22));
    view.update(QStringLiteral("x"), 0, false, false, 10, Qt::white, 0.1);
    EXPECT_DOUBLE_EQ(view.textSize().height(), 22);
    EXPECT_GT(view.textSize().width(), 1);
    // The width equals its own ceiling, so it is a whole number and the size hint below does not
    // round it down and cut the text.
    EXPECT_EQ(view.textSize().width(), std::ceil(view.textSize().width()));
    view.update(lyricSampleText, 0, false, false, 40, Qt::white, 0.1);
    EXPECT_GT(view.textSize().height(), 22);
    EXPECT_EQ(view.sizeHint(), view.textSize().toSize());
}

TEST(InlineLyricLayerViewTest, HighlightShowsOnlyLeftOfTheFill)
{
    QWidget host;
    host.resize(400, 30);
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, Qt::black);
    host.setPalette(palette);
    auto* view = new InlineLyricLayerView(&host);
    view->setGeometry(0, 0, 400, 30);
    // The row of wide letters puts ink on both sides of the edge of the fill, which lies at 0.25 x
    // 400 = 100 pixels.
    view->update(QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"), 0.25, true, false, 17,
                 QColor(255, 0, 0), 0.1);
    const QImage image = host.grab().toImage();
    // Red has to be clearly ahead of green, so the grey of the dimmed base text does not count as
    // highlight. White at an opacity of 0.42 over black gives about 107 in each channel.
    const auto reddish = [](QColor c) { return c.red() > 120 && c.green() < c.red() / 2; };
    bool redLeft = false;
    bool redRight = false;
    bool whiteRight = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (x < 100 && reddish(c))
                redLeft = true;
            // The right side begins two pixels past the edge at 100, which leaves room for a
            // smoothed border.
            if (x > 102 && reddish(c))
                redRight = true;
            if (x > 102 && c.green() > 60 && std::abs(c.red() - c.green()) < 10)
                whiteRight = true;
        }
    }
    EXPECT_TRUE(redLeft);
    EXPECT_FALSE(redRight);
    EXPECT_TRUE(whiteRight);
}

TEST(InlineLyricLayerViewTest, ClicksReachTheViewBehind)
{
    QWidget host;
    host.resize(300, 40);
    auto* behind = new QWidget(&host);
    behind->setGeometry(0, 0, 300, 40);
    // Created after its sibling and covering the same area, the lyric view lies on top, so it
    // would be the one found if it took part in mouse handling.
    auto* view = new InlineLyricLayerView(&host);
    view->setGeometry(0, 0, 300, 40);
    lyricShowActive(*view, 0.5);
    // The helper has just resized the view to a height of 30, so the full height of 40 is set
    // again to cover the widget behind it completely.
    view->setGeometry(0, 0, 300, 40);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Qt leaves widgets that are transparent for mouse events out of this search, so the result is
    // the widget a click would reach.
    EXPECT_EQ(host.childAt(QPoint(50, 20)), behind);
    EXPECT_TRUE(view->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(InlineLyricLayerViewTest, ScaleFollowsTheScreen)
{
    InlineLyricLayerView view;
    // Before the view is shown it has no screen to follow and works with a scale of 2.
    EXPECT_DOUBLE_EQ(view.scale(), 2);
    lyricShowActive(view, 0.5);
    const int renders = view.textRenderCount();
    // The window handle read below exists only once the view has been shown, so the scale cannot
    // be compared any earlier.
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The offscreen screen has a scale of 1: both texts are rendered again.
    EXPECT_DOUBLE_EQ(view.scale(), view.windowHandle()->devicePixelRatio());
    // On a screen whose scale is 2 nothing changes when the view is shown, so a new render is
    // expected only when the scale differs. The count goes up by one for the pair of texts, not
    // once for each.
    if (view.scale() != 2) {
        EXPECT_EQ(view.textRenderCount(), renders + 1);
    }
}
