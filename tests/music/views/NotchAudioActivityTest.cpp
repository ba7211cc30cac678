// The notch's audio bars: their curve, their resting picture, and when they
// move, driven by real show, hide, minimise, close and reparent events of
// offscreen windows.
#include "music/views/NotchAudioActivity.h"

#include "support/TestEnvironment.h"

#include <QBoxLayout>
#include <QImage>
#include <QPushButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::waitUntil;

namespace {

// A shown window holding a container that holds the bars.
struct BarsWindow {
    // The window owns the container and, through it, the bars, so both are plain pointers. The
    // declaration order matters because each member is built with the one before it. Bars moved to
    // another parent are no longer deleted with this window.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget* container = new QWidget(window.get());
    NotchAudioActivity* bars = new NotchAudioActivity(container);

    BarsWindow()
    {
        window->resize(80, 40);
        container->setGeometry(0, 0, 60, 30);
        window->show();
        // windowHandle() is null until the native window exists, hence the check before
        // isExposed().
        waitUntil([this] { return window->windowHandle() && window->windowHandle()->isExposed(); });
    }
};

QImage renderBars(NotchAudioActivity& bars)
{
    QImage image(bars.size(), QImage::Format_ARGB32_Premultiplied);
    // Clears the uninitialised pixels, so an alpha of 0 in the result means that the bars drew
    // nothing there.
    image.fill(Qt::transparent);
    bars.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

} // namespace

TEST(NotchAudioActivityCurve, PassesThroughItsKeyframes)
{
    // Bar 0 starts at the top of its cycle; bar i runs 0.23 i seconds ahead.
    struct Case {
        int bar;
        double seconds;
        double scale;
    };
    std::vector<Case> cases;
    // The first and last values are equal, so the curve joins up where one cycle ends and the next
    // begins.
    const double values[] = {0.3, 0.95, 0.45, 0.75, 0.3};
    const double times[] = {0, 0.3, 0.55, 0.8, 1};
    for (int bar = 0; bar < 4; ++bar) {
        // Each bar has its own period, 1.1, 1.23, 1.36 and 1.49 seconds, so the bars drift apart
        // instead of moving in step.
        const double cycle = 1.1 + 0.13 * bar;
        // The head start is subtracted to put the bar on the wanted keyframe, and a whole cycle is
        // added to keep the time positive. Bar 1 at keyframe 1: 0.369 - 0.23 + 1.23 = 1.369
        // seconds; with the head start that is 1.599, or 0.369 into the 1.23 second cycle, which
        // is 0.3 of it and gives 0.95.
        for (int k = 0; k < 5; ++k)
            cases.push_back({bar, times[k] * cycle - 0.23 * bar + cycle, values[k]});
        // Eased in and out, each stretch is half done at its middle.
        cases.push_back({bar, 0.15 * cycle - 0.23 * bar + cycle, 0.625});
        // 0.675 is halfway between the times 0.55 and 0.8, and 0.6 is halfway between their values
        // 0.45 and 0.75.
        cases.push_back({bar, 0.675 * cycle - 0.23 * bar + cycle, 0.6});
    }
    cases.push_back({0, -1.1, 0.3}); // a whole cycle before the start
    // A time that is not a number gives the value at the start of the cycle, so NaN does not
    // spread into the drawing.
    cases.push_back({0, std::numeric_limits<double>::quiet_NaN(), 0.3});
    cases.push_back({4, 0, 0});  // no such bar
    cases.push_back({-1, 0, 0});
    for (const Case& c : cases)
        EXPECT_NEAR(NotchAudioActivityBars::scale(c.bar, c.seconds), c.scale, 1e-9) << c.bar << " at " << c.seconds;

    // Eased: slow near a keyframe, fast in the middle of a stretch.
    const double cycle = 1.1;
    const double nearKey = NotchAudioActivityBars::scale(0, 0.01 * cycle) - 0.3;
    // Both differences span 0.01 of a cycle. On straight lines between the keyframes they would be
    // equal, so the comparison below fails without easing.
    const double nearMiddle = NotchAudioActivityBars::scale(0, 0.16 * cycle) - NotchAudioActivityBars::scale(0, 0.15 * cycle);
    EXPECT_LT(nearKey, nearMiddle);
    EXPECT_GT(nearKey, 0);
}

// The bars are 2 wide and 4 apart, starting at x 2, and are centred on y 9. For bar 0 at height 7
// the top is 9 - 3.5 = 5.5.
TEST(NotchAudioActivityCurve, BarsStandOnTheMiddleLine)
{
    struct Case {
        int bar;
        double height;
        QRectF rect;
    };
    const std::vector<Case> cases{
        {0, 7, QRectF(2, 5.5, 2, 7)},
        {1, 12, QRectF(6, 3, 2, 12)},
        {2, 9, QRectF(10, 4.5, 2, 9)},
        {3, 5, QRectF(14, 6.5, 2, 5)},
        {3, 14, QRectF(14, 2, 2, 14)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NotchAudioActivityBars::rect(c.bar, c.height), c.rect) << c.bar;
}

TEST(NotchAudioActivityTest, PausedBarsRestAtTheirIdleHeights)
{
    // Neither a window nor a call to setPaused() is involved: new bars start out paused.
    NotchAudioActivity bars;
    ASSERT_TRUE(bars.paused());
    EXPECT_FALSE(bars.isAnimating());
    const QImage image = renderBars(bars);
    ASSERT_EQ(image.size(), QSize(18, 18));
    const double heights[] = {7, 12, 9, 5};
    for (int bar = 0; bar < 4; ++bar) {
        SCOPED_TRACE(bar);
        EXPECT_EQ(bars.barHeight(bar), heights[bar]);
        const double top = 9 - heights[bar] / 2;
        const double bottom = 9 + heights[bar] / 2;
        // A bar is two pixel columns wide, for example x 6 and 7 for bar 1.
        for (int x : {2 + 4 * bar, 3 + 4 * bar}) {
            // Whole rows inside the bar (away from its rounded ends) are
            // white at 0.85; rows above and below are empty.
            for (int y = int(std::ceil(top)) + 1; y < int(std::floor(bottom)) - 1; ++y) {
                const QColor pixel = image.pixelColor(x, y);
                EXPECT_NEAR(pixel.alphaF(), 0.85, 0.01) << x << "," << y;
                // pixelColor() undoes the premultiplication, so white reads as 255 even at an
                // alpha of 0.85.
                EXPECT_EQ(pixel.red(), 255);
            }
            // For bar 0, from 5.5 to 12.5, rows 5 and 12 are partly covered, so the nearest rows
            // that must be empty are 4 and 13.
            EXPECT_EQ(qAlpha(image.pixel(x, int(std::floor(top)) - 1)), 0);
            EXPECT_EQ(qAlpha(image.pixel(x, int(std::ceil(bottom)))), 0);
        }
        // The columns between bars stay empty.
        EXPECT_EQ(qAlpha(image.pixel(4 * bar, 9)), 0);
        EXPECT_EQ(qAlpha(image.pixel(4 * bar + 1, 9)), 0);
    }
}

TEST(NotchAudioActivityTest, MovesOnlyWhileNothingHoldsItStill)
{
    // Each case holds the bars still and lets go again; letting go restarts
    // them.
    struct Case {
        const char* name;
        std::function<void(BarsWindow&)> hold;
        std::function<void(BarsWindow&)> release;
    };
    const std::vector<Case> cases{
        {"paused", [](BarsWindow& w) { w.bars->setPaused(true); }, [](BarsWindow& w) { w.bars->setPaused(false); }},
        {"the view hidden", [](BarsWindow& w) { w.bars->hide(); }, [](BarsWindow& w) { w.bars->show(); }},
        {"an ancestor hidden", [](BarsWindow& w) { w.container->hide(); }, [](BarsWindow& w) { w.container->show(); }},
        {"the window hidden", [](BarsWindow& w) { w.window->hide(); }, [](BarsWindow& w) { w.window->show(); }},
        {"the window minimised", [](BarsWindow& w) { w.window->setWindowState(Qt::WindowMinimized); },
         [](BarsWindow& w) { w.window->setWindowState(Qt::WindowNoState); }},
        {"taken out of its window", [](BarsWindow& w) { w.bars->setParent(nullptr); },
         [](BarsWindow& w) {
             // Qt hides a widget when its parent changes, so the bars need show() as well as their
             // old place back.
             w.bars->setParent(w.container);
             w.bars->show();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so no hidden or minimised state carries over to the next
        // one.
        BarsWindow w;
        w.bars->setPaused(false);
        ASSERT_TRUE(waitUntil([&] { return w.bars->isAnimating(); }));
        c.hold(w);
        // Checked without running the event loop: holding stops the bars before the call returns,
        // while starting again may take some events and is waited for.
        EXPECT_FALSE(w.bars->isAnimating());
        EXPECT_EQ(w.bars->barHeight(1), 12) << "still bars rest at their idle height";
        c.release(w);
        EXPECT_TRUE(waitUntil([&] { return w.bars->isAnimating(); }));
        // The window deletes the bars only while they are its descendants, so bars still without a
        // parent here have to be deleted by hand.
        if (!w.bars->parent())
            delete w.bars;
    }
}

TEST(NotchAudioActivityTest, RepeatedUpdatesStartItOnce)
{
    BarsWindow w;
    w.bars->setPaused(false);
    ASSERT_TRUE(waitUntil([&] { return w.bars->isAnimating(); }));
    const qint64 started = w.bars->startedAt();
    // Lets the clock move on, so a restart would show up as a later start time.
    spinFor(20);
    w.bars->setPaused(false);
    w.bars->reconcileActivity();
    EXPECT_EQ(w.bars->startedAt(), started);

    // Stopping still bars does nothing either.
    w.bars->setPaused(true);
    w.bars->setPaused(true);
    EXPECT_FALSE(w.bars->isAnimating());
    // -1 stands for bars that are not running, so the old start time does not linger.
    EXPECT_EQ(w.bars->startedAt(), -1);
}

TEST(NotchAudioActivityTest, AClosingWindowHoldsItUntilItMovesIntoAWindow)
{
    BarsWindow w;
    w.bars->setPaused(false);
    ASSERT_TRUE(waitUntil([&] { return w.bars->isAnimating(); }));
    // close() also hides the window, but the closing mark goes further than that: showing the same
    // window again does not lift it.
    w.window->close();
    EXPECT_TRUE(w.bars->windowClosing());
    EXPECT_FALSE(w.bars->isAnimating());
    w.window->show();
    ASSERT_TRUE(waitUntil([&] { return w.window->windowHandle()->isExposed(); }));
    // Even an explicit request to look at the conditions again leaves the bars still in this
    // window.
    w.bars->reconcileActivity();
    EXPECT_FALSE(w.bars->isAnimating()) << "the same window after its close";

    // From the reparenting on, this second window owns the bars. It is declared later and so
    // destroyed first, and it deletes them once, since the first window no longer holds them.
    BarsWindow other;
    w.bars->setParent(other.container);
    w.bars->show();
    EXPECT_FALSE(w.bars->windowClosing());
    EXPECT_TRUE(waitUntil([&] { return w.bars->isAnimating(); }));
}

TEST(NotchAudioActivityTest, NothingStartsItAfterItIsDisposed)
{
    BarsWindow w;
    w.bars->setPaused(false);
    // The bars must be running first, so that dispose() has something to stop.
    ASSERT_TRUE(waitUntil([&] { return w.bars->isAnimating(); }));
    w.bars->dispose();
    EXPECT_TRUE(w.bars->isDisposed());
    EXPECT_FALSE(w.bars->isAnimating());
    // Each step from here on, unpausing, showing, restoring the window and moving to another one,
    // would start bars that are not disposed.
    w.bars->setPaused(false);
    w.bars->hide();
    w.bars->show();
    w.window->setWindowState(Qt::WindowMinimized);
    w.window->setWindowState(Qt::WindowNoState);
    BarsWindow other;
    w.bars->setParent(other.container);
    w.bars->show();
    // Time for a delayed start to show itself, since starting may need the event loop.
    spinFor(30);
    EXPECT_FALSE(w.bars->isAnimating());
}

TEST(NotchAudioActivityTest, WithoutAWindowItStaysStill)
{
    NotchAudioActivity bars;
    bars.setPaused(false);
    // Showing a widget without a parent makes it a top-level window of its own, and that alone
    // must not start the bars.
    bars.show();
    spinFor(30);
    EXPECT_FALSE(bars.isAnimating());
}

TEST(NotchAudioActivityTest, ClicksReachTheViewBeneath)
{
    BarsWindow w;
    auto* button = new QPushButton(w.container);
    button->setGeometry(0, 0, 60, 30);
    // A widget created later is stacked above its siblings, so without this the button would cover
    // the bars and be found whatever the bars do.
    button->lower(); // beneath the bars
    button->show();
    w.bars->setPaused(false);
    // x 7 is in the middle of bar 1, so the point lies on a painted part and not in a gap.
    const QPoint onBar = w.bars->mapTo(w.container, QPoint(7, 9));
    ASSERT_TRUE(w.bars->geometry().contains(onBar));
    // childAt() skips widgets that are transparent for mouse events, so it finds the button
    // although the bars lie on top.
    EXPECT_EQ(w.container->childAt(onBar), button);
    EXPECT_TRUE(w.bars->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(NotchAudioActivityTest, TakesEighteenPointsWhateverItIsOffered)
{
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    auto* bars = new NotchAudioActivity;
    // Adding the bars to the layout gives them to the host, which then deletes them. The stretch
    // factor invites them to take the spare width.
    layout->addWidget(bars, 1);
    for (QSize offered : {QSize(200, 120), QSize(4, 4), QSize(18, 300)}) {
        host.resize(offered);
        host.show();
        // Runs the layout now instead of when its posted event arrives, so the size can be read at
        // once.
        layout->activate();
        EXPECT_EQ(bars->size(), QSize(18, 18)) << offered.width() << "x" << offered.height();
    }
    // The size also has to hold against a direct resize, without the layout's help.
    bars->resize(40, 40);
    EXPECT_EQ(bars->size(), QSize(18, 18));
    EXPECT_EQ(bars->sizeHint(), QSize(18, 18));
}

TEST(NotchAudioActivityTest, PresentationFadesAndScalesAboutTheLeadingEdge)
{
    NotchAudioActivity bars;
    bars.setPresentation(0.5, 0.8);
    const QImage image = renderBars(bars);
    // Bar 1 (12 high, centred on x 7) becomes 9.6 high, centred on x 5.6.
    EXPECT_NEAR(image.pixelColor(5, 9).alphaF(), 0.425, 0.02);
    // The scaled bar starts at 9 - 4.8 = 4.2, so row 3 is clear; at full height it would begin at
    // 3 and cover that row.
    EXPECT_EQ(qAlpha(image.pixel(5, 3)), 0);
    EXPECT_EQ(qAlpha(image.pixel(7, 9)), 0) << "nothing stays at the unscaled place";
    // The scale is back at 1, so only the opacity of 0 can empty the picture.
    bars.setPresentation(0, 1);
    const QImage hidden = renderBars(bars);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 18; ++x)
            ASSERT_EQ(qAlpha(hidden.pixel(x, y)), 0);
}
