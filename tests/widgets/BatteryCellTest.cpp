// The battery cell: when it may move, the filling-up rise on a connection
// notice, the end of a rise, and what it draws.
#include "widgets/BatteryCell.h"

#include "platform/AppNotifications.h"
#include "widgets/kit/WidgetStyle.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pierlane;

namespace {

// A shown cell on a clock the test moves.
class BatteryCellTest : public ::testing::Test {
protected:
    // In seconds, and moved by hand. The cell reads it through the lambda given to setClock(), so
    // a rise advances when a test changes this value.
    double clockNow = 100;
    // Declared before the cell, so the cell is destroyed first, while the notifications it was
    // built on still exist.
    AppNotifications notifications;
    std::unique_ptr<BatteryCell> cell;

    // The defaults describe a cell that may animate but has no reason to: it has a reading, is no
    // sample and is not charging. A second call replaces the earlier cell, so later notices
    // concern the new one.
    void makeCell(double fill = 0.6, bool charging = false, bool hasReading = true, bool sample = false)
    {
        cell = std::make_unique<BatteryCell>(notifications, fill, WidgetStyle::green(), charging, hasReading, sample);
        // Set before show(), so that nothing the cell does on appearing reads another clock.
        cell->setClock([this] { return clockNow; });
        cell->resize(29, 15);
        cell->show();
    }

    // The event travels as a typed value in the notice. The tests look at the cell straight after
    // this call, so it must react within post() and not a turn later.
    void connectPower()
    {
        notifications.post(NotificationName::batteryChargeConnectionChanged,
                           QVariant::fromValue(BatteryChargeEvent::connected));
    }
    void disconnectPower()
    {
        notifications.post(NotificationName::batteryChargeConnectionChanged,
                           QVariant::fromValue(BatteryChargeEvent::disconnected));
    }
};

} // namespace

TEST_F(BatteryCellTest, AnimationConditionTable)
{
    struct Case {
        bool live;
        bool snapshot;
        bool sample;
        bool hasReading;
        bool reduceMotion;
        bool expected;
    };
    // The first row is the one that may animate. Every other row changes a single input of it, so
    // each input is shown to be enough to stop the motion.
    const Case cases[] = {
        {true, false, false, true, false, true},   {false, false, false, true, false, false},
        {true, true, false, true, false, false},   {true, false, true, true, false, false},
        {true, false, false, false, false, false}, {true, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        makeCell(0.6, false, c.hasReading, c.sample);
        WidgetEnvironment environment;
        environment.widgetLive = c.live;
        environment.widgetSnapshot = c.snapshot;
        environment.reduceMotion = c.reduceMotion;
        cell->setEnvironment(environment);
        SCOPED_TRACE(testing::Message() << c.live << c.snapshot << c.sample << c.hasReading << c.reduceMotion);
        EXPECT_EQ(cell->animationCondition(), c.expected);
        // A connection starts a rise exactly when the cell may animate.
        connectPower();
        EXPECT_EQ(cell->phase().startedAt.has_value(), c.expected);
        EXPECT_EQ(cell->ticking(), c.expected);
        // Without the condition the plain level is drawn.
        clockNow += 1;
        // One second into a rise of four is t = 0.25, and the smooth step t * t * (3 - 2t) gives
        // 0.0625 * 2.5 = 0.15625. A level of 0.6 is then drawn as 0.09375.
        EXPECT_DOUBLE_EQ(cell->drawnFill(clockNow), c.expected ? 0.6 * 0.0625 * 2.5 : 0.6);
    }
}

TEST_F(BatteryCellTest, OffScreenCellNeverAnimates)
{
    // Built without makeCell(), which would show it. It is charging and has a reading, so not
    // having appeared is what keeps it still.
    cell = std::make_unique<BatteryCell>(notifications, 0.6, WidgetStyle::green(), true, true, false);
    EXPECT_FALSE(cell->appeared());
    EXPECT_FALSE(cell->animationCondition());
    EXPECT_FALSE(cell->ticking());
    connectPower();
    EXPECT_FALSE(cell->phase().startedAt);
}

TEST_F(BatteryCellTest, RiseFollowsTheSmoothStepOverFourSeconds)
{
    makeCell(0.8);
    connectPower();
    ASSERT_EQ(cell->phase().startedAt, std::optional<double>(100));
    struct Case {
        double at;
        double expected;
    };
    // Halfway, at 102, the smooth step is 0.25 * 2 = 0.5, which gives 0.4 of 0.8. From 104 on the
    // level stays at 0.8; the curve must be clamped there, as it would fall again past its end.
    const Case cases[] = {{100, 0}, {101, 0.8 * 0.0625 * 2.5}, {102, 0.4}, {104, 0.8}, {110, 0.8}};
    for (const Case& c : cases)
        EXPECT_NEAR(cell->drawnFill(c.at), c.expected, 1e-12) << c.at;
    // The rise moves the surface even while the battery does not charge.
    EXPECT_TRUE(cell->moving());
    EXPECT_EQ(cell->waveTime(102), std::optional<double>(102));
    const std::optional<int> left = cell->riseEndsIn();
    ASSERT_TRUE(left);
    // Milliseconds left until the rise ends. A range instead of exactly 4000 leaves room for a
    // timer that runs in real time while the test clock stands still.
    EXPECT_GT(*left, 3900);
    EXPECT_LE(*left, 4000);
}

TEST_F(BatteryCellTest, NoticeSequences)
{
    makeCell(0.5);
    // Disconnecting during a rise stops it at once.
    connectPower();
    EXPECT_TRUE(cell->phase().startedAt);
    disconnectPower();
    EXPECT_FALSE(cell->phase().startedAt);
    EXPECT_FALSE(cell->ticking());
    EXPECT_FALSE(cell->riseEndsIn());
    // The clock has not moved since the connection, so a rise still running would draw 0 here.
    EXPECT_DOUBLE_EQ(cell->drawnFill(clockNow), 0.5);

    // A second connection 2 s later restarts; the first rise's end leaves it.
    connectPower();
    const double first = *cell->phase().startedAt;
    clockNow += 2;
    connectPower();
    EXPECT_EQ(cell->phase().startedAt, std::optional<double>(first + 2));
    // An end names the start it belongs to. The first rise began at 100 and the running one at
    // 102, so this late end must not cut the second short; the call with 102 does end it.
    cell->endRise(first);
    EXPECT_EQ(cell->phase().startedAt, std::optional<double>(first + 2));
    EXPECT_TRUE(cell->riseEndsIn());
    cell->endRise(first + 2);
    EXPECT_FALSE(cell->phase().startedAt);
    // Not charging: the cell is still once the rise is over.
    EXPECT_FALSE(cell->moving());
    EXPECT_FALSE(cell->ticking());
    EXPECT_EQ(cell->waveTime(clockNow), std::nullopt);
}

TEST_F(BatteryCellTest, NoticesWithoutAnEventAreIgnored)
{
    makeCell(0.5);
    connectPower();
    const std::optional<double> started = cell->phase().startedAt;
    // Numbers and text that could pass for an event must not be converted into one: the value has
    // to hold the event type itself.
    const QVariant others[] = {QVariant(), QVariant(0), QVariant(1), QVariant(QStringLiteral("connected"))};
    for (const QVariant& other : others) {
        notifications.post(NotificationName::batteryChargeConnectionChanged, other);
        EXPECT_EQ(cell->phase().startedAt, started) << other.typeName();
    }
    // Another notice's name with an event object changes nothing either.
    notifications.post(NotificationName::spaceTransition,
                       QVariant::fromValue(BatteryChargeEvent::disconnected));
    EXPECT_EQ(cell->phase().startedAt, started);
}

TEST_F(BatteryCellTest, LosingTheConditionEndsTheRise)
{
    makeCell(0.5, true);
    EXPECT_TRUE(cell->ticking()) << "charging waves";
    connectPower();
    // Differs from the default environment in reduced motion alone. The default one lets the cell
    // animate, as the ticking after it is set again shows.
    WidgetEnvironment reduced;
    reduced.reduceMotion = true;
    cell->setEnvironment(reduced);
    EXPECT_FALSE(cell->phase().startedAt);
    EXPECT_FALSE(cell->ticking());
    // A rise still running would draw 0.5 * 0.15625, about 0.078, at this time.
    EXPECT_DOUBLE_EQ(cell->drawnFill(clockNow + 1), 0.5);
    // Motion back on: the charging wave resumes, no rise is left over.
    cell->setEnvironment(WidgetEnvironment{});
    EXPECT_TRUE(cell->ticking());
    EXPECT_FALSE(cell->phase().startedAt);

    // The reading lost.
    connectPower();
    // The fourth argument takes the reading away while charging stays on, so neither the rise nor
    // the charging wave may go on.
    cell->setValues(0.5, WidgetStyle::green(), true, false, false);
    EXPECT_FALSE(cell->phase().startedAt);
    EXPECT_FALSE(cell->ticking());
}

TEST_F(BatteryCellTest, HidingEndsTheRiseAndReappearingStartsStill)
{
    makeCell(0.5);
    connectPower();
    // Hiding ends the rise for good instead of pausing it. The cell is not charging, so nothing is
    // left to move when it shows again.
    cell->hide();
    EXPECT_FALSE(cell->appeared());
    EXPECT_FALSE(cell->phase().startedAt);
    EXPECT_FALSE(cell->ticking());
    cell->show();
    EXPECT_TRUE(cell->appeared());
    EXPECT_FALSE(cell->phase().startedAt);
    EXPECT_FALSE(cell->ticking());
}

TEST_F(BatteryCellTest, EmptyOrBrokenFillNeverMoves)
{
    // Charging and a connection would both set a normal cell moving, so the fill alone keeps these
    // still. Infinity is the case that a plain test for greater than zero would let through.
    for (double fill : {0.0, -0.3, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        makeCell(fill, true);
        connectPower();
        EXPECT_FALSE(cell->moving()) << fill;
        EXPECT_FALSE(cell->ticking()) << fill;
        EXPECT_EQ(cell->waveTime(clockNow), std::nullopt);
    }
}

TEST(BatteryCellGeometry, PiecesOfTheCell)
{
    const QSizeF size(29, 15);
    // The body is 3.5 narrower than the cell: 2 for the nub and 1.5 for the gap before it. The
    // fill is inset by 2 on every side, so 25.5 by 15 becomes 21.5 by 11. The nub is centred in
    // height: (15 - 5) / 2 = 5.
    EXPECT_EQ(BatteryCell::bodyRect(size), QRectF(0, 0, 25.5, 15));
    EXPECT_EQ(BatteryCell::fillRect(size), QRectF(2, 2, 21.5, 11));
    EXPECT_EQ(BatteryCell::nubRect(size), QRectF(27, 5, 2, 5));
    // Too small for a fill: an empty frame, never a negative one.
    EXPECT_EQ(BatteryCell::fillRect(QSizeF(4, 3)), QRectF(2, 2, 0, 0));
}

TEST(BatteryCellGeometry, BoltIsDrawnExactlyWhileCharging)
{
    auto centreInk = [](bool charging) {
        QImage image(29, 15, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter painter(&image);
            // No fill, so only the bolt can reach the middle.
            BatteryCell::paint(painter, image.size(), 0, WidgetStyle::green(), charging, std::nullopt, true);
        }
        int inked = 0;
        // A block of 6 by 5 pixels around the middle of the body, which lies at 12.75, 7.5. A
        // pixel counts when it is mostly opaque and strongly red, which tells the bolt from a
        // transparent background.
        for (int y = 5; y < 10; ++y) {
            for (int x = 10; x < 16; ++x)
                inked += qAlpha(image.pixel(x, y)) > 128 && qRed(image.pixel(x, y)) > 200 ? 1 : 0;
        }
        return inked;
    };
    // More than a few pixels are asked for, not an exact number, because smoothed edges may fall
    // below the limits.
    EXPECT_GT(centreInk(true), 3);
    EXPECT_EQ(centreInk(false), 0);
}

TEST(BatteryCellGeometry, FillRisesFromTheBottom)
{
    auto greenAt = [](double fill, int y) {
        QImage image(29, 15, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            BatteryCell::paint(painter, image.size(), fill, WidgetStyle::green(), false, std::nullopt, true);
        }
        // Column 4 lies inside the fill area, which starts at 2. Rows count downwards, so row 11
        // is near the bottom of the fill and row 3 near its top.
        const QRgb pixel = image.pixel(4, y);
        return qGreen(pixel) > 100;
    };
    EXPECT_TRUE(greenAt(1, 11));
    EXPECT_TRUE(greenAt(1, 3));
    // Half of the 11 high fill area covers y from 7.5 to 13, so row 11 is green and row 3 is not.
    // A fill that grew from the top would swap the two.
    EXPECT_TRUE(greenAt(0.5, 11));
    EXPECT_FALSE(greenAt(0.5, 3));
    EXPECT_FALSE(greenAt(0, 11));
}
