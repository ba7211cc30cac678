// The stopwatch, water and habit faces: their texts, layouts and schedules
// as tables, and the faces themselves drawn offscreen over a service with an
// injected clock, with clicks reaching the service.
#include "widgets/kit/HabitDayMark.h"
#include "widgets/HabitWidget.h"
#include "widgets/StopwatchWidget.h"
#include "widgets/WaterWidget.h"
#include "widgets/WidgetView.h"
#include "widgets/AreaWidgetServices.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/memory/MemoryUserNotifications.h"
#include "widgets/kit/CircularControl.h"
#include "widgets/WidgetSampleData.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/personal/ProductivityService.h"

#include <QImage>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;

namespace {

// The service keeps pointers to `defaults` and `notices`, so `tools` is declared last and
// destroyed first. The clock callback captures `this`, which means a rig must stay where it was
// built. Tests that need a clean service make their own rig.
struct FacesRig {
    MemoryUserDefaults defaults;
    MemoryUserNotifications notices;
    // Noon on the 8th of a 31-day month. The habit tests lean on this date: the 8th is the first
    // day of the month's second seven-day slice.
    QDateTime clock = QDateTime(QDate(2026, 3, 8), QTime(12, 0), Qt::LocalTime);
    std::unique_ptr<ProductivityService> tools;

    FacesRig()
    {
        ProductivityService::Environment environment;
        environment.notifications = &notices;
        // Reads `clock` at each call rather than copying it, so a test may advance or reassign the
        // clock at any time and the service sees the new moment on its next query.
        environment.now = [this] { return clock; };
        tools = std::make_unique<ProductivityService>(false, &defaults, environment);
    }
    // Moves only the injected clock, in whole milliseconds. No timer fires and no face is told; a
    // face shows the new time once it is asked or drawn again.
    void advance(double seconds) { clock = clock.addMSecs(qint64(seconds * 1000)); }
};

// English dates for the texts that follow the locale.
struct EnglishDates {
    // `previous` is filled from the current default before the body replaces it. The destructor
    // puts it back even when an ASSERT leaves the test early, so later tests keep their locale.
    EnglishDates() : previous(QLocale()) { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~EnglishDates() { QLocale::setDefault(previous); }
    QLocale previous;
};

// `grab()` renders the widget into a pixmap whether or not it has been shown, so the drawing tests
// need no visible window.
QImage drawnFace(QWidget& face)
{
    return face.grab().toImage();
}

// One differing pixel is enough. It shows that a redraw changed something, not where or how.
bool facesDiffer(const QImage& a, const QImage& b)
{
    return a.size() != b.size() || a != b;
}

bool faceHasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace

// Stopwatch

TEST(StopwatchFace, ReadoutTexts)
{
    // Fractions are cut off, not rounded: 65.97 reads 01:05.9 and 3599.96 stays at 59:59. From
    // 3600 seconds the text switches to hours and drops the tenths in both forms, so 3725.4 = 3600
    // + 2 * 60 + 5.4 reads 1:02:05. Hours have no upper wrap, and negative input reads as zero.
    struct Case {
        double seconds;
        bool compact;
        const char* text;
    };
    const Case cases[] = {
        {0, false, "00:00.0"},     {65.97, false, "01:05.9"}, {65.97, true, "01:05"},
        {3599.99, false, "59:59.9"}, {3599.96, true, "59:59"}, {3600, false, "1:00:00"},
        {3725.4, false, "1:02:05"}, {3725.4, true, "1:02:05"}, {-4, false, "00:00.0"},
        {360000, false, "100:00:00"}, {9.05, false, "00:09.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StopwatchWidget::readoutText(c.seconds, c.compact), QString::fromLatin1(c.text));
    }
    // The spoken value has no hours part: one hour and two minutes become 62 minutes. Seconds are
    // cut off here too, so 59.9 does not turn into a minute.
    EXPECT_EQ(StopwatchWidget::accessibleValueText(3725.4), QStringLiteral("62 minutes, 5 seconds"));
    EXPECT_EQ(StopwatchWidget::accessibleValueText(59.9), QStringLiteral("0 minutes, 59 seconds"));
}

TEST(StopwatchFace, LayoutsAndReadoutSizesBySize)
{
    // The rows sit on both sides of the limits. Width 223 still stacks the face while 224 does
    // not, and the state word is present at height 54 but gone at 50. `below` and `fromAnHour` are
    // the font sizes just before and exactly at one hour, when the text grows from 59:59 to
    // 1:00:00.
    struct Case {
        double width, height;
        bool tall, dial, stateWord, compact;
        double below, fromAnHour;
    };
    const Case cases[] = {
        {223, 80, true, true, true, false, 22, 17},
        {224, 80, false, true, true, false, 24, 24},
        {300, 60, false, false, true, true, 18, 13},
        {300, 50, false, false, false, true, 18, 13},
        {300, 54, false, false, true, true, 18, 13},
        {150, 54, false, false, true, true, 18, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const StopwatchWidget::Layout shape = StopwatchWidget::layout(c.width, c.height);
        EXPECT_EQ(shape.tall, c.tall);
        EXPECT_EQ(shape.dial, c.dial);
        EXPECT_EQ(shape.stateWord, c.stateWord);
        EXPECT_EQ(shape.compactReadout, c.compact);
        // 3599.96 would read 60:00 if it were rounded, so it checks that the smaller font starts
        // at 3600 exactly and not a moment early. The 224-wide row keeps 24 on both sides; the
        // other rows shrink.
        EXPECT_EQ(StopwatchWidget::readoutFontSize(3599.96, shape.readoutSize, c.width, c.height), c.below);
        EXPECT_EQ(StopwatchWidget::readoutFontSize(3600, shape.readoutSize, c.width, c.height), c.fromAnHour);
    }
}

TEST(StopwatchFace, StateWordsAndDialHand)
{
    // The word for a stopped watch depends on the reading alone: zero gives the name, anything
    // accumulated gives "Paused".
    EXPECT_EQ(StopwatchWidget::stateWord(false, 0), QStringLiteral("Stopwatch"));
    EXPECT_EQ(StopwatchWidget::stateWord(true, 0), QStringLiteral("Running"));
    EXPECT_EQ(StopwatchWidget::stateWord(false, 10), QStringLiteral("Paused"));

    // Progress is the part of the current minute that has passed, as a fraction of a full turn: 75
    // seconds leave 15, and 15 / 60 = 0.25. A negative reading gives 0 instead of wrapping
    // backwards. There is no value only when the watch runs under reduced motion; a paused hand is
    // still shown.
    struct Case {
        double seconds;
        bool running, reduceMotion;
        std::optional<double> progress;
    };
    const Case cases[] = {
        {10, false, false, 10.0 / 60}, // 60 degrees past 12 o'clock
        {60, true, false, 0.0},        {75, true, false, 0.25},
        {-3, false, false, 0.0},       {10, true, true, std::nullopt},
        {10, false, true, 10.0 / 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        const std::optional<double> progress = StopwatchWidget::dialProgress(c.seconds, c.running, c.reduceMotion);
        // Must be an ASSERT: the block below dereferences both optionals once `progress` is set,
        // and this line guarantees that the expected one is set too.
        ASSERT_EQ(progress.has_value(), c.progress.has_value());
        if (progress) {
            EXPECT_NEAR(*progress, *c.progress, 1e-12);
        }
    }
}

TEST(StopwatchFace, ButtonsDriveTheServiceAndTheScheduleFollowsTheState)
{
    FacesRig rig;
    StopwatchWidget face(*rig.tools, 300, 80);
    face.show();
    // An empty interval means the face asks for no ticks at all, which is what a stopped watch
    // should do.
    EXPECT_FALSE(face.tickInterval());
    EXPECT_EQ(face.toggleControl()->symbol(), QStringLiteral("play.fill"));
    EXPECT_EQ(face.toggleControl()->label(), QStringLiteral("Start stopwatch"));
    EXPECT_EQ(face.resetControl()->label(), QStringLiteral("Reset stopwatch"));

    QTest::mouseClick(face.toggleControl(), Qt::LeftButton);
    EXPECT_TRUE(rig.tools->stopwatchRunning());
    EXPECT_EQ(face.toggleControl()->symbol(), QStringLiteral("pause.fill"));
    EXPECT_EQ(face.toggleControl()->label(), QStringLiteral("Pause stopwatch"));
    // Ten ticks a second match the tenths in the readout. The value is in milliseconds.
    EXPECT_EQ(face.tickInterval(), 100);

    // With reduced motion the running face drops to one tick a second. The environment changes
    // while the watch runs, so the schedule has to follow without a new click.
    WidgetEnvironment reduced;
    reduced.reduceMotion = true;
    face.setEnvironment(reduced);
    EXPECT_EQ(face.tickInterval(), 1000);

    // No real time passes. The 10 seconds come from the injected clock, which is why the reading
    // below can be compared exactly.
    rig.advance(10);
    QTest::mouseClick(face.toggleControl(), Qt::LeftButton);
    EXPECT_FALSE(rig.tools->stopwatchRunning());
    EXPECT_DOUBLE_EQ(face.reading(), 10);
    EXPECT_FALSE(face.tickInterval());
    EXPECT_EQ(face.accessibleDescription(), QStringLiteral("0 minutes, 10 seconds"));

    // Reset while running stops at zero.
    QTest::mouseClick(face.toggleControl(), Qt::LeftButton);
    // Without the reset the reading would now be 15: the 10 seconds kept from the pause plus these
    // 5.
    rig.advance(5);
    QTest::mouseClick(face.resetControl(), Qt::LeftButton);
    EXPECT_FALSE(rig.tools->stopwatchRunning());
    EXPECT_EQ(rig.tools->stopwatchElapsed(), 0);
    EXPECT_EQ(face.toggleControl()->symbol(), QStringLiteral("play.fill"));
}

TEST(StopwatchFace, SnapshotsAndFacesThatAreNotLiveAreStillAndDisabled)
{
    FacesRig rig;
    // Started before any face exists, so a live face would be ticking. The missing interval below
    // is therefore due to the environment and not to a stopped watch.
    rig.tools->toggleStopwatch();
    struct Case {
        bool live, snapshot;
    };
    // Either condition is enough by itself: a face that is not live, or a live one drawn as a
    // snapshot.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        StopwatchWidget face(*rig.tools, 300, 80);
        WidgetEnvironment environment;
        environment.widgetLive = c.live;
        environment.widgetSnapshot = c.snapshot;
        face.setEnvironment(environment);
        face.show();
        EXPECT_FALSE(face.tickInterval());
        EXPECT_FALSE(face.toggleControl()->isEnabled());
        EXPECT_FALSE(face.resetControl()->isEnabled());
        // A disabled control ignores the click. Had it gone through, the toggle would have paused
        // the watch, so "still running" proves that nothing reached the service.
        QTest::mouseClick(face.toggleControl(), Qt::LeftButton);
        EXPECT_TRUE(rig.tools->stopwatchRunning());
        if (c.snapshot) {
            EXPECT_EQ(face.shownDate(), WidgetSampleData::date());
        }
    }
}

TEST(StopwatchFace, DrawsCompactAndFullAndChangesWithTheReading)
{
    FacesRig rig;
    for (const QSizeF size : {QSizeF(150, 50), QSizeF(200, 90), QSizeF(300, 90)}) {
        SCOPED_TRACE(size.width());
        // All sizes share one service, so both the start and the elapsed time are put back.
        // Otherwise the second size would take its "zero" image at 65 seconds and the comparison
        // would fail.
        rig.tools->setStopwatchStart(std::nullopt);
        rig.tools->setStopwatchElapsed(0);
        StopwatchWidget face(*rig.tools, size.width(), size.height());
        const QImage zero = drawnFace(face);
        EXPECT_TRUE(faceHasInk(zero));
        rig.tools->setStopwatchElapsed(65);
        // The same face is drawn again, not a new one, so it has to pick up the service's new
        // value and not keep what it read when it was built.
        const QImage later = drawnFace(face);
        EXPECT_TRUE(facesDiffer(zero, later));
    }
}

TEST(StopwatchFace, DialDrawsTheHandOnlyWhenGiven)
{
    // A new QImage has undefined pixels, so both images are filled with transparency before
    // painting; the alpha checks at the end depend on it. The fills also separate the two, which
    // share their data after the copy.
    QImage withHand(28, 28, QImage::Format_ARGB32_Premultiplied);
    QImage without = withHand;
    withHand.fill(Qt::transparent);
    without.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter painter(&withHand);
        StopwatchWidget::paintDial(painter, QRectF(0, 0, 28, 28), 0.25, true, true);
    }
    {
        QPainter painter(&without);
        StopwatchWidget::paintDial(painter, QRectF(0, 0, 28, 28), std::nullopt, true, true);
    }
    // A hand at a quarter turn points to 3 o'clock: ink right of the hub.
    EXPECT_GT(qAlpha(withHand.pixel(20, 14)), 0);
    // The same pixel without a hand must be empty, which shows that the ink above is the hand and
    // not some other part of the dial. The hub is at (14, 14), so the pixel lies 6 to its right.
    EXPECT_EQ(qAlpha(without.pixel(20, 14)), 0);
}

// Water

TEST(WaterFace, CountdownTexts)
{
    const QDateTime deadline(QDate(2026, 3, 8), QTime(12, 30), Qt::UTC);
    // The reminder repeats every 1800 seconds, so a passed deadline rolls into the next round:
    // 2700 seconds after it, 2700 mod 1800 = 900 have gone and 900 are left. Part seconds round
    // up, so 0.4 shows 0:01 and 1.2 seconds past leaves 1798.8, shown as 29:59. Exactly at the
    // deadline a full round shows, never 0:00. More than a full round ahead, as after the clock is
    // set back, is held at 1800.
    struct Case {
        const char* name;
        double secondsToDeadline;
        int left;
        const char* text;
    };
    const Case cases[] = {
        {"just clicked", 1800, 1800, "30:00"},
        {"one second later", 1799, 1799, "29:59"},
        {"rounded up", 0.4, 1, "0:01"},
        {"nine minutes", 545, 545, "9:05"},
        {"at the deadline", 0, 1800, "30:00"},
        {"45 minutes after", -2700, 900, "15:00"},
        {"two hours after", -7200, 1800, "30:00"},
        {"clock set back", 5000, 1800, "30:00"},
        {"just after", -0.6, 1800, "30:00"},
        {"1.2 s after", -1.2, 1799, "29:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Positive values lie before the deadline, so the sign is turned to step back from it: 545
        // gives a moment 545 seconds earlier.
        const QDateTime at = deadline.addMSecs(qint64(-c.secondsToDeadline * 1000));
        const WaterWidget::Countdown countdown = WaterWidget::countdown(deadline, at);
        EXPECT_FALSE(countdown.inactive);
        EXPECT_EQ(countdown.secondsLeft, c.left);
        EXPECT_EQ(WaterWidget::mainText(countdown), QString::fromLatin1(c.text));
    }
    // No deadline means reminders are off. That state has its own texts and is told apart by
    // `inactive`, not by a count of zero.
    const WaterWidget::Countdown off = WaterWidget::countdown(std::nullopt, deadline);
    EXPECT_TRUE(off.inactive);
    EXPECT_EQ(off.secondsLeft, 0);
    EXPECT_EQ(WaterWidget::mainText(off), QStringLiteral("Water"));
    EXPECT_EQ(WaterWidget::accessibleValue(off), QStringLiteral("Off"));
    EXPECT_EQ(WaterWidget::accessibleLabel(off), QStringLiteral("Start water reminders every 30 minutes"));
    // 1745 = 29 * 60 + 5.
    const WaterWidget::Countdown counting{false, 1745};
    EXPECT_EQ(WaterWidget::accessibleValue(counting), QStringLiteral("29 minutes, 5 seconds until next reminder"));
    EXPECT_EQ(WaterWidget::accessibleLabel(counting), QStringLiteral("Restart water reminder"));
}

TEST(WaterFace, LayoutAndCaptionsBySize)
{
    // Width decides the spacing, the glass width and the short captions, which change between 119
    // and 120. The large text needs both width and height: 119x80 and 120x69 each miss one of them
    // and stay at 17. The caption goes below height 48, and the glass gets shorter at 43.
    struct Case {
        double width, height;
        double spacing, glassWidth, glassHeight, mainSize;
        bool caption;
        const char* idle;
        const char* counting;
    };
    const Case cases[] = {
        {119, 80, 5, 16, 36, 17, true, "Start", "30 min"},
        {120, 80, 9, 26, 36, 22, true, "Start · 30 min", "Every 30 min"},
        {120, 69, 9, 26, 36, 17, true, "Start · 30 min", "Every 30 min"},
        {160, 48, 9, 26, 36, 17, true, "Start · 30 min", "Every 30 min"},
        {160, 47, 9, 26, 36, 17, false, "Start · 30 min", "Every 30 min"},
        {160, 43, 9, 26, 26, 17, false, "Start · 30 min", "Every 30 min"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const WaterWidget::Layout shape = WaterWidget::layout(c.width, c.height);
        EXPECT_EQ(shape.spacing, c.spacing);
        EXPECT_EQ(shape.glassWidth, c.glassWidth);
        EXPECT_EQ(shape.glassHeight, c.glassHeight);
        EXPECT_EQ(shape.mainSize, c.mainSize);
        EXPECT_EQ(shape.caption, c.caption);
        // The first field of the countdown is `inactive`, so this is the idle caption and the next
        // line the counting one. The texts contain a middle dot, hence `fromUtf8` and not
        // `fromLatin1`.
        EXPECT_EQ(WaterWidget::captionText({true, 0}, shape.shortCaption), QString::fromUtf8(c.idle));
        EXPECT_EQ(WaterWidget::captionText({false, 60}, shape.shortCaption), QString::fromUtf8(c.counting));
    }
}

TEST(WaterFace, ClickStartsTheReminderAndTheMenuStopsIt)
{
    FacesRig rig;
    WaterWidget face(*rig.tools, 160, 80);
    face.show();
    EXPECT_EQ(face.toolTip(), QStringLiteral("Start a water reminder every 30 minutes"));
    EXPECT_FALSE(face.tickInterval());

    // The click goes to the face itself, not to a child control as on the stopwatch.
    QTest::mouseClick(&face, Qt::LeftButton, {}, QPoint(40, 40));
    ASSERT_TRUE(rig.tools->waterDeadline());
    ASSERT_TRUE(rig.notices.pending("water"));
    // The clock has not moved since the click, so a full round is left.
    EXPECT_EQ(face.currentCountdown(), (WaterWidget::Countdown{false, 1800}));
    EXPECT_EQ(face.tickInterval(), 1000);
    EXPECT_EQ(face.toolTip(), QStringLiteral("Click to restart the 30-minute timer. Right-click to stop reminders."));
    // The countdown is worked out from the clock when asked, so it moves on without any tick being
    // delivered.
    rig.advance(1);
    EXPECT_EQ(WaterWidget::mainText(face.currentCountdown()), QStringLiteral("29:59"));

    // Built without a parent, so the test owns the menu and has to delete it.
    std::unique_ptr<QMenu> menu(face.makeContextMenu(nullptr));
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Stop reminders"));
    menu->actions().first()->trigger();
    EXPECT_FALSE(rig.tools->waterDeadline());
    EXPECT_TRUE(rig.notices.pendingIdentifiers().isEmpty());
    EXPECT_TRUE(face.currentCountdown().inactive);
    EXPECT_FALSE(face.tickInterval());
    // Stopping again while inactive stays inactive.
    menu->actions().first()->trigger();
    EXPECT_TRUE(face.currentCountdown().inactive);
}

TEST(WaterFace, SnapshotsCountAtTheSampleMomentAndStillTakeClicks)
{
    FacesRig rig;
    WaterWidget face(*rig.tools, 160, 80);
    WidgetEnvironment snapshot;
    snapshot.widgetSnapshot = true;
    face.setEnvironment(snapshot);
    face.show();
    rig.tools->remindWater();
    EXPECT_EQ(face.shownDate(), WidgetSampleData::date());
    // The deadline comes from the rig's clock but is counted from the sample moment. The two dates
    // have no fixed distance, so the expected value is computed by the same function instead of
    // being written out.
    EXPECT_EQ(face.currentCountdown(), WaterWidget::countdown(rig.tools->waterDeadline(), WidgetSampleData::date()));
    EXPECT_FALSE(face.tickInterval());
    // Clears the deadline first, so that the one found after the click can only come from the
    // click. Unlike the stopwatch's buttons, this face keeps taking clicks in a snapshot.
    rig.tools->cancelWater();
    QTest::mouseClick(&face, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_TRUE(rig.tools->waterDeadline());
}

TEST(WaterFace, DrawsCompactAndFullAndTheGlassFollowsTheLevel)
{
    FacesRig rig;
    for (const QSizeF size : {QSizeF(100, 40), QSizeF(160, 90)}) {
        SCOPED_TRACE(size.width());
        rig.tools->cancelWater();
        WaterWidget face(*rig.tools, size.width(), size.height());
        const QImage idle = drawnFace(face);
        EXPECT_TRUE(faceHasInk(idle));
        rig.tools->remindWater();
        EXPECT_TRUE(facesDiffer(idle, drawnFace(face)));
    }
    // Draws the vessel alone, at the 26x36 size the wide layout uses. The fraction runs from 0 for
    // empty to 1 for full.
    auto glass = [](double fraction) {
        QImage image(26, 36, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        WaterWidget::paintVessel(painter, QRectF(0, 0, 26, 36), fraction, true, true);
        return image;
    };
    // A full glass has water near the top; an empty one has none there.
    EXPECT_GT(qAlpha(glass(1).pixel(13, 8)), qAlpha(glass(0).pixel(13, 8)));
}

// Habits

TEST(HabitFace, MonthsAndSlices)
{
    EXPECT_EQ(HabitWidget::monthDates(QDate(2026, 2, 10)).size(), 28);
    EXPECT_EQ(HabitWidget::monthDates(QDate(2028, 2, 10)).size(), 29);
    EXPECT_EQ(HabitWidget::monthDates(QDate(2026, 4, 30)).size(), 30);
    EXPECT_EQ(HabitWidget::monthDates(QDate(2026, 12, 31)).last(), QDate(2026, 12, 31));
    // An invalid date gives an empty list, which callers have to expect before taking the first
    // day.
    EXPECT_TRUE(HabitWidget::monthDates(QDate()).isEmpty());

    // Slices are fixed blocks of seven days from the 1st, not calendar weeks. Slice n starts on
    // day 1 + 7n, and without a selection the slice holding the reference day is shown: the 8th
    // gives (8 - 1) / 7 = 1. The last one is short: slice 4 has 3 days in a 31-day month, 2 in a
    // 30-day one, and does not exist in 28 days, where a selected 4 falls back to 3. The step
    // buttons go off at either end.
    struct Case {
        const char* name;
        QDate reference;
        std::optional<int> selected;
        int first, count, shown;
        bool back, forward;
    };
    const Case cases[] = {
        {"8th of a 31-day month", {2026, 3, 8}, std::nullopt, 8, 7, 1, true, true},
        {"29th of a 31-day month", {2026, 3, 29}, std::nullopt, 29, 3, 4, true, false},
        {"1st", {2026, 3, 1}, std::nullopt, 1, 7, 0, false, true},
        {"28-day February", {2026, 2, 28}, std::nullopt, 22, 7, 3, true, false},
        {"slice 4 carried into a 30-day month", {2026, 4, 2}, 4, 29, 2, 4, true, false},
        {"slice 4 in a 28-day month clamps", {2026, 2, 2}, 4, 22, 7, 3, true, false},
        {"negative clamps", {2026, 3, 20}, -3, 1, 7, 0, false, true},
        {"leap February 29", {2028, 2, 29}, std::nullopt, 29, 1, 4, true, false},
        {"31 December", {2026, 12, 31}, std::nullopt, 29, 3, 4, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HabitWidget::Slice slice = HabitWidget::slice(c.reference, c.selected);
        // Stops here on a wrong size, because `first()` below must not be called on an empty list.
        ASSERT_EQ(slice.dates.size(), c.count);
        EXPECT_EQ(slice.dates.first().day(), c.first);
        EXPECT_EQ(slice.dates.first().month(), c.reference.month());
        EXPECT_EQ(slice.shown, c.shown);
        EXPECT_EQ(slice.backEnabled, c.back);
        EXPECT_EQ(slice.forwardEnabled, c.forward);
    }
    const HabitWidget::Slice none = HabitWidget::slice(QDate(), std::nullopt);
    EXPECT_TRUE(none.dates.isEmpty());
    EXPECT_FALSE(none.backEnabled);
    EXPECT_FALSE(none.forwardEnabled);
}

TEST(HabitFace, LayoutBySize)
{
    // The header appears from height 54 and takes its room from the row, which drops from 30 to
    // 28. The leaf is absent at 160 and 169 but present at 300x40, so it does not need a tall
    // face. Only the 170x70 row has both, with the larger row height and spacing.
    struct Case {
        double width, height;
        bool header, leaf;
        double rowHeight, spacing;
    };
    const Case cases[] = {
        {160, 53, false, false, 30, 2}, {160, 54, true, false, 28, 2}, {169, 69, true, false, 28, 2},
        {170, 70, true, true, 36, 6},   {300, 40, false, true, 30, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(HabitWidget::layout(c.width, c.height),
                  (HabitWidget::Layout{c.header, c.leaf, c.rowHeight, c.spacing}));
    }
}

TEST(HabitFace, DayMarkLooks)
{
    const QColor clear(Qt::transparent);
    const QColor green = WidgetStyle::green();
    // Completion wins over the other flags: a completed day is green with a check and no dashes,
    // even in the future. The underline follows `today` alone. Among open days, future ones get
    // the fainter dashes, 0.3 against 0.6.
    struct Case {
        bool complete, today, future;
        bool check;
        double dash;
        QColor number, underline;
    };
    const Case cases[] = {
        {true, false, false, true, 0, green, clear},
        {true, true, false, true, 0, green, green},
        {true, false, true, true, 0, green, clear},
        {false, true, false, false, 0.6, WidgetStyle::primary(true), green},
        {false, false, true, false, 0.3, WidgetStyle::secondary(true), clear},
        {false, false, false, false, 0.6, WidgetStyle::secondary(true), clear},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.complete << c.today << c.future);
        const HabitDayMark mark{7, c.complete, c.today, c.future};
        const HabitDayMark::Look look = mark.look(true);
        EXPECT_EQ(look.check, c.check);
        EXPECT_EQ(look.dashOpacity, c.dash);
        EXPECT_EQ(look.number, c.number);
        EXPECT_EQ(look.underline, c.underline);
        // Only completed days have a filled box; open ones are drawn by their dashes.
        EXPECT_EQ(look.boxFill.alpha() > 0, c.complete);
    }
}

TEST(HabitFace, TextsOfTheDaysAndTheCount)
{
    // The expected texts are English, so the locale is pinned and does not depend on the machine
    // that runs the test.
    const EnglishDates english;
    FacesRig rig;
    EXPECT_EQ(HabitWidget::monthText(QDate(2026, 3, 7)), QStringLiteral("Mar"));
    EXPECT_EQ(HabitWidget::dayAccessibleLabel(QDate(2026, 3, 7), QDate(2026, 3, 7)),
              QStringLiteral("Today, Mar 7, 2026"));
    EXPECT_EQ(HabitWidget::dayAccessibleLabel(QDate(2026, 3, 8), QDate(2026, 3, 7)), QStringLiteral("Mar 8, 2026"));
    EXPECT_EQ(HabitWidget::dayHelpText(QDate(2026, 3, 7), true), QStringLiteral("Mar 7, 2026 · Complete"));
    EXPECT_EQ(HabitWidget::dayHelpText(QDate(2026, 3, 7), false), QStringLiteral("Mar 7, 2026 · Mark complete"));
    {
        // The locale's own order, not the English one.
        const QLocale previous;
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        EXPECT_EQ(HabitWidget::dayAccessibleLabel(QDate(2026, 3, 8), QDate(2026, 3, 7)), QStringLiteral("8. März 2026"));
        QLocale::setDefault(previous);
    }

    rig.tools->toggleHabit(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::LocalTime));
    rig.tools->toggleHabit(QDateTime(QDate(2026, 3, 31), QTime(9, 0), Qt::LocalTime)); // a future day counts
    rig.tools->toggleHabit(QDateTime(QDate(2026, 2, 28), QTime(9, 0), Qt::LocalTime)); // another month does not
    // The total is the number of dates passed in, not the days gone by, so March gives 31 although
    // the clock stands at the 8th.
    EXPECT_EQ(HabitWidget::countText(HabitWidget::monthDates(QDate(2026, 3, 8)), *rig.tools), QStringLiteral("2/31"));
    EXPECT_EQ(HabitWidget::countText({}, *rig.tools), QStringLiteral("0/0"));
}

TEST(HabitFace, ClicksMarkAndClearDaysAndStepThroughTheMonth)
{
    FacesRig rig; // 8 March 2026
    HabitWidget face(*rig.tools, 220, 80);
    face.show();
    EXPECT_TRUE(face.ticking());
    EXPECT_EQ(face.shownSlice().dates.first(), QDate(2026, 3, 8));

    // Cells count from 0 within the shown slice, which starts on the 8th, so index 2 is the 10th.
    const QRectF third = face.cellRect(2); // 10 March
    QTest::mouseClick(&face, Qt::LeftButton, {}, third.center().toPoint());
    // Day keys carry no leading zeros: "2026-3-10", not "2026-03-10".
    EXPECT_EQ(rig.tools->habitDays(), QSet<QString>{"2026-3-10"});
    const QImage marked = drawnFace(face);
    QTest::mouseClick(&face, Qt::LeftButton, {}, third.center().toPoint());
    EXPECT_TRUE(rig.tools->habitDays().isEmpty());
    EXPECT_TRUE(facesDiffer(marked, drawnFace(face)));

    QTest::mouseClick(&face, Qt::LeftButton, {}, face.forwardRect().center().toPoint());
    // Nothing was selected before. The step starts from the slice on screen, number 1, and stores
    // 2.
    EXPECT_EQ(face.selectedWeek(), 2);
    QTest::mouseClick(&face, Qt::LeftButton, {}, face.forwardRect().center().toPoint());
    QTest::mouseClick(&face, Qt::LeftButton, {}, face.forwardRect().center().toPoint());
    EXPECT_EQ(face.selectedWeek(), 4);
    QTest::mouseClick(&face, Qt::LeftButton, {}, face.forwardRect().center().toPoint()); // disabled
    EXPECT_EQ(face.selectedWeek(), 4);
    // Slice 4 starts on the 29th, so March has only three days left for it. The remaining cells
    // still have rectangles, which the next click uses.
    EXPECT_EQ(face.shownSlice().dates.size(), 3);
    // A click on an empty cell of the short slice marks nothing.
    QTest::mouseClick(&face, Qt::LeftButton, {}, face.cellRect(5).center().toPoint());
    EXPECT_TRUE(rig.tools->habitDays().isEmpty());
    QTest::mouseClick(&face, Qt::LeftButton, {}, face.cellRect(0).center().toPoint());
    EXPECT_EQ(rig.tools->habitDays(), QSet<QString>{"2026-3-29"});

    // Into a 30-day month the chosen slice clamps and shows 29-30.
    rig.clock = QDateTime(QDate(2026, 4, 3), QTime(12, 0), Qt::LocalTime);
    // The selection stays at 4 across the month change and again starts on the 29th, but April has
    // only two days from there.
    EXPECT_EQ(face.shownSlice().dates, (QList<QDate>{QDate(2026, 4, 29), QDate(2026, 4, 30)}));
    QTest::mouseClick(&face, Qt::LeftButton, {}, face.backRect().center().toPoint());
    EXPECT_EQ(face.selectedWeek(), 3);
    // Clears the selection instead of storing today's slice, so the face follows the clock again:
    // 3 April falls into slice 0, which starts on the 1st.
    face.showThisWeek();
    EXPECT_FALSE(face.selectedWeek());
    EXPECT_EQ(face.shownSlice().dates.first(), QDate(2026, 4, 1));
}

TEST(HabitFace, ContextMenuListsEveryDayAndMarksOne)
{
    const EnglishDates english;
    FacesRig rig;
    rig.clock = QDateTime(QDate(2026, 4, 10), QTime(12, 0), Qt::LocalTime);
    HabitWidget face(*rig.tools, 220, 80);
    // From the slice with the 10th, number 1, to number 2. It gives the menu a selection that
    // marking a day must leave alone and "This week" must clear.
    face.stepForward();
    std::unique_ptr<QMenu> menu(face.makeContextMenu(nullptr));
    const QList<QAction*> actions = menu->actions();
    // "This week", a separator and the 30 days of April: 1 + 1 + 30. The list covers the whole
    // month, not just the slice on screen.
    ASSERT_EQ(actions.size(), 32);
    EXPECT_EQ(actions.at(0)->text(), QStringLiteral("This week"));
    EXPECT_TRUE(actions.at(1)->isSeparator());
    EXPECT_EQ(actions.at(2)->text(), QStringLiteral("Apr 1, 2026"));
    EXPECT_EQ(actions.last()->text(), QStringLiteral("Apr 30, 2026"));
    // Two entries come before the days, and the days count from 0, so the 15th is at 2 + 14.
    actions.at(2 + 14)->trigger(); // 15 April
    EXPECT_EQ(rig.tools->habitDays(), QSet<QString>{"2026-4-15"});
    EXPECT_EQ(face.selectedWeek(), 2);
    actions.at(0)->trigger();
    EXPECT_FALSE(face.selectedWeek());
}

TEST(HabitFace, MarksEaseOnlyOnLiveFacesWithoutReduceMotion)
{
    struct Case {
        bool live, snapshot, reduceMotion, animates;
    };
    const Case cases[] = {
        {true, false, false, true},
        {false, false, false, false},
        {true, true, false, false},
        {true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.live << c.snapshot << c.reduceMotion);
        // A new rig for each row: a click toggles, so with a shared service a later row could
        // clear the mark of an earlier one.
        FacesRig rig;
        HabitWidget face(*rig.tools, 220, 80);
        WidgetEnvironment environment;
        environment.widgetLive = c.live;
        environment.widgetSnapshot = c.snapshot;
        environment.reduceMotion = c.reduceMotion;
        face.setEnvironment(environment);
        EXPECT_FALSE(face.marksAnimating());
        const QDate second = face.shownSlice().dates.at(1); // a snapshot shows the sample month
        QTest::mouseClick(&face, Qt::LeftButton, {}, face.cellRect(1).center().toPoint());
        // The mark is stored in all four rows. Faces that are not live or are snapshots still take
        // the click; they only skip the easing.
        EXPECT_EQ(rig.tools->habitDays(), QSet<QString>{ProductivityService::dayKey(second)});
        EXPECT_EQ(face.marksAnimating(), c.animates);
    }
}

TEST(HabitFace, SnapshotShowsTheSampleMonthAndStandsStill)
{
    FacesRig rig;
    HabitWidget face(*rig.tools, 220, 80);
    WidgetEnvironment snapshot;
    snapshot.widgetSnapshot = true;
    face.setEnvironment(snapshot);
    face.show();
    EXPECT_FALSE(face.ticking());
    // The sample moment is turned into local time before its day is taken, since near midnight the
    // local day can differ from the stored one.
    EXPECT_EQ(face.referenceDay(), WidgetSampleData::date().toLocalTime().date());
    for (const QSizeF size : {QSizeF(160, 40), QSizeF(220, 90)}) {
        // These faces are new and keep the default environment, so the drawing check covers
        // ordinary faces at a small and a larger size, not the snapshot above.
        HabitWidget drawn(*rig.tools, size.width(), size.height());
        EXPECT_TRUE(faceHasInk(drawnFace(drawn)));
    }
}

// The widget frame builds these faces over the store's one service.

class ProductivityFacesFrameTest : public testsupport::DockStoreFixture {};

TEST_F(ProductivityFacesFrameTest, FrameBuildsEachFaceOverTheStoresService)
{
    // Each object is built over the one before it, and the locals are destroyed in reverse, so the
    // store outlives the services and views that use it.
    auto store = makeStore();
    DockLiveServices live(*store);
    const WidgetServices services = withLiveServices(live);
    struct Case {
        WidgetKind kind;
        const char* face;
    };
    for (const Case c : {Case{WidgetKind::stopwatch, "StopwatchWidget"}, Case{WidgetKind::water, "WaterWidget"},
                         Case{WidgetKind::habits, "HabitWidget"}}) {
        SCOPED_TRACE(c.face);
        DockWidget widget = DockWidget::create(c.kind);
        WidgetView view(*store, withSessionServices(*store, services), widget, defaultWidth(c.kind));
        // Looks the face up by object name, so each face must carry its class name without the
        // namespace as its object name.
        QWidget* face = view.findChild<QWidget*>(QString::fromLatin1(c.face));
        ASSERT_NE(face, nullptr);
        // The meta-object reports the full name, with the namespace. This confirms the real type,
        // which an object name alone does not.
        EXPECT_EQ(face->metaObject()->className(), QByteArray("pierlane::") + c.face);
    }
    DockWidget water = DockWidget::create(WidgetKind::water);
    WidgetView view(*store, withSessionServices(*store, services), water, defaultWidth(WidgetKind::water));
    auto* face = view.findChild<WaterWidget*>();
    ASSERT_NE(face, nullptr);
    // Called directly instead of through a click, so the test does not depend on where the frame
    // places the face.
    face->activate();
    // The deadline shows up in the service held by `live`, so the frame handed the face that very
    // service and not one of its own.
    EXPECT_TRUE(live.tools()->waterDeadline());
    live.tools()->cancelWater();
}
