// The position slider: where a pointer lands on the track, what a gesture
// asks the service and tells the dock's hold, how a change of desktop, a
// hide or a teardown abandon a drag, the times' texts, the assistive
// adjustments, when the clock runs, and what the track draws.
#include "widgets/MusicScrubber.h"

#include "music/NowPlayingService.h"
#include "platform/AppNotifications.h"
#include "widgets/LiveMediaWidget.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

using namespace pierlane;

namespace {

// The rig sizes the slider to this width and the seek table divides by it. At 300, x 75 is a
// quarter and 150 a half. Several tests use such pixel positions directly, so a new width would
// mean new numbers there too.
constexpr double scrubberTestWidth = 300;

// Builds an item that is paused unless told otherwise, so the shown position is simply elapsed
// over duration. An empty duration stands for a stream without a length, and an empty playing
// state is a third case, distinct from false.
PlayingItem scrubberItem(std::optional<double> duration, double elapsed = 0, std::optional<bool> playing = false)
{
    PlayingItem item;
    item.title = QStringLiteral("Song");
    item.artist = QStringLiteral("Band");
    item.duration = duration;
    item.elapsedTime = elapsed;
    item.playing = playing;
    return item;
}

// A slider on its own service, with every hold call and every seek it asks
// for written down.
struct ScrubberRig {
    // The order of the members matters. They are destroyed from last to first, so the slider goes
    // while the service, the notifications and the hold list still exist. A slider destroyed in
    // mid-drag calls the hold once more, and that call appends to the list.
    AppNotifications notifications;
    NowPlayingService service;
    QList<bool> holds;
    std::unique_ptr<MusicScrubber> scrubber;
    std::unique_ptr<QSignalSpy> seeks;

    // The hold callback captures the rig itself, so a rig must stay where it was built for as long
    // as its slider lives.
    explicit ScrubberRig(bool showTimes = false)
    {
        scrubber = std::make_unique<MusicScrubber>(&service, notifications, showTimes,
                                                   [this](bool on) { holds.append(on); });
        // Only the width is forced. The height comes from the size hint, which leaves room for the
        // times row when it is asked for.
        scrubber->resize(int(scrubberTestWidth), scrubber->sizeHint().height());
        // Qt sends a hide event only to a widget that was shown, and the test that hides the
        // slider in mid-drag depends on that.
        scrubber->show();
        seeks = std::make_unique<QSignalSpy>(scrubber.get(), &MusicScrubber::seekRequested);
    }

    // The spy keeps one argument list for each emission, and the fraction is the first argument.
    // The result keeps the order of the requests, so its size also tells how often a seek was
    // asked for.
    QList<double> seekFractions() const
    {
        QList<double> fractions;
        for (const QList<QVariant>& call : *seeks)
            fractions.append(call.at(0).toDouble());
        return fractions;
    }

    // Delivers the event straight to the slider and returns when it has been handled, so a test
    // can check the outcome on the next line without running the event loop. The default y of 7
    // falls in the track area.
    void send(QEvent::Type type, double x, Qt::MouseButtons buttons, double y = 7)
    {
        const QPointF at(x, y);
        QMouseEvent event(type, at, scrubber->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(scrubber.get(), &event);
    }
    void press(double x, double y = 7) { send(QEvent::MouseButtonPress, x, Qt::LeftButton, y); }
    void move(double x) { send(QEvent::MouseMove, x, Qt::LeftButton); }
    // Qt reports the buttons still down after an event, so a release carries none while a press
    // and a drag move carry the left one.
    void release(double x) { send(QEvent::MouseButtonRelease, x, Qt::NoButton); }
};

} // namespace

// The table pins down x divided by the width, held between 0 and 1, with any width under one point
// counted as one. So 0.4 on a width of 0.5 gives 0.4 and not 0.8, and a width of zero never
// becomes a divisor.
TEST(MusicScrubber, PointerPositionMapsToAFractionOfTheTrack)
{
    // A NaN compares false with every number, so a clamp made only of comparisons can let it
    // through. The expected answer is 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double x;
        double width;
        double fraction;
    };
    const Case cases[] = {
        {"a quarter", 75, 300, 0.25},
        {"left edge", 0, 300, 0},
        {"right edge", 300, 300, 1},
        {"left of the track", -20, 300, 0},
        {"right of the track", 420, 300, 1},
        {"one-point track", 0.5, 1, 0.5},
        {"narrower than a point: raw x", 0.4, 0.5, 0.4},
        {"narrower than a point, x beyond 1", 3, 0.5, 1},
        {"no width: raw x held", -2, 0, 0},
        {"not a number", nan, 300, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(MusicScrubber::dragFraction(c.x, c.width), c.fraction) << c.name;
}

TEST(MusicScrubber, KnobStaysInsideTheTrack)
{
    struct Case {
        double width;
        double fraction;
        // At width 300 and fraction 0.005 the played end is 1.5, and 1.5 - 2.5 is below the start,
        // so the offset is 0. At fraction 1, 297.5 is cut to 295. On a track of 4 points the upper
        // limit would be -1, and there the start wins with 0.
        double offset;
    };
    // The knob's left edge sits 2.5 points before the played end, but never
    // before the track's start nor closer than 5 points to its end.
    const Case cases[] = {
        {300, 0.5, 300 * 0.5 - 2.5}, {300, 0, 0}, {300, 1, 300 - 5}, {300, 0.005, 0}, {4, 1, 0}, {0, 0.5, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(MusicScrubber::knobOffset(c.width, c.fraction), c.offset) << c.width << " " << c.fraction;
}

// An accepted gesture holds the dock once, lets go once and seeks once, however many moves it has.
// A refused one still reports a single false, so whoever receives the hold must accept a release
// that had no hold before it.
TEST(MusicScrubber, GesturesSeekOnceAtTheirEndAndPairTheHold)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::optional<PlayingItem> item;
        // Set before the press, which is then refused. A command that becomes pending during a
        // drag has another outcome, checked in the next test.
        bool pendingAtStart;
        QList<double> path; // press at the first x, move through the rest, release at the last
        QList<bool> holds;
        QList<double> seeks;
    };
    // The drag over 30, 90 and 150 must ask for 150 / 300 = 0.5 alone, with nothing for the points
    // on the way. Ends at 420 and -20 lie off the track and are held to 1 and 0.
    const Case cases[] = {
        {"click seeks where it lands", scrubberItem(200), false, {75}, {true, false}, {75 / scrubberTestWidth}},
        {"drag seeks where it ends", scrubberItem(200), false, {30, 90, 150}, {true, false}, {150 / scrubberTestWidth}},
        {"beyond the right end", scrubberItem(200), false, {290, 420}, {true, false}, {1}},
        {"beyond the left end", scrubberItem(200), false, {40, -20}, {true, false}, {0}},
        {"no item", std::nullopt, false, {75, 150}, {false}, {}},
        {"no duration", scrubberItem(std::nullopt), false, {75, 150}, {false}, {}},
        {"zero duration", scrubberItem(0), false, {75, 150}, {false}, {}},
        {"duration not a number", scrubberItem(nan), false, {75}, {false}, {}},
        {"a command is pending", scrubberItem(200), true, {75, 150}, {false}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrubberRig rig;
        rig.service.setItem(c.item);
        rig.service.setCommandPending(c.pendingAtStart);
        rig.press(c.path.first());
        // A path of one point skips this loop, which makes it a click: press and release with no
        // move between them.
        for (qsizetype i = 1; i < c.path.size(); ++i)
            rig.move(c.path[i]);
        rig.release(c.path.last());
        EXPECT_EQ(rig.holds, c.holds);
        // The sizes must agree before the loop below indexes both lists, so a mismatch ends the
        // test here.
        ASSERT_EQ(rig.seekFractions().size(), c.seeks.size());
        for (qsizetype i = 0; i < c.seeks.size(); ++i)
            EXPECT_DOUBLE_EQ(rig.seekFractions()[i], c.seeks[i]);
        // Holds for refused gestures as well: no drag state may be left behind in either case.
        EXPECT_FALSE(rig.scrubber->dragging());
        EXPECT_EQ(rig.scrubber->fraction(), std::nullopt);
    }
}

TEST(MusicScrubber, DragShowsItsOwnPositionUntilItEnds)
{
    ScrubberRig rig(true);
    // 20 of 200 seconds puts the played position at 0.1 before the drag begins.
    rig.service.setItem(scrubberItem(200, 20));
    EXPECT_DOUBLE_EQ(rig.scrubber->displayedFraction(), 0.1);
    EXPECT_EQ(rig.scrubber->accessibleValue(), QStringLiteral("0:20 of 3:20"));

    // 150 of 300 points is 0.5, and half of 200 seconds is 100, read out as 1:40. While the button
    // is down the value follows the pointer and not the item.
    rig.press(150);
    EXPECT_TRUE(rig.scrubber->dragging());
    EXPECT_EQ(rig.scrubber->fraction(), 0.5);
    EXPECT_DOUBLE_EQ(rig.scrubber->displayedFraction(), 0.5);
    EXPECT_EQ(rig.scrubber->accessibleValue(), QStringLiteral("1:40 of 3:20"));

    // The stream keeps publishing; the drag keeps its place.
    rig.service.setItem(scrubberItem(200, 22));
    EXPECT_DOUBLE_EQ(rig.scrubber->displayedFraction(), 0.5);

    // A command that becomes pending freezes the drag but keeps its seek.
    rig.service.setCommandPending(true);
    // Without the pending command this move would give 240 / 300 = 0.8. The release at the same
    // point must not bring that in either, so the seek that goes out is the 0.5 reached before the
    // freeze.
    rig.move(240);
    EXPECT_EQ(rig.scrubber->fraction(), 0.5);
    rig.release(240);
    EXPECT_EQ(rig.seekFractions(), QList<double>{0.5});
    // Nothing here answers the seek, so the slider returns to the item's 22 of 200 seconds and
    // does not stay at the place it asked for.
    EXPECT_EQ(rig.holds, (QList<bool>{true, false}));

    // Let go, it follows the item again.
    EXPECT_DOUBLE_EQ(rig.scrubber->displayedFraction(), 22.0 / 200);
}

TEST(MusicScrubber, PressesOutsideTheTrackAreaAreNotGestures)
{
    ScrubberRig rig(true);
    rig.service.setItem(scrubberItem(200));
    // The press below lands 4 points under the track area. Without a row there it would miss the
    // widget's own area and the test would prove nothing.
    ASSERT_GT(rig.scrubber->height(), MusicScrubber::trackAreaHeight);
    // The times row under the track takes no pointer.
    rig.press(75, MusicScrubber::trackAreaHeight + 4);
    // This release uses the default y and so is back inside the track, but a gesture counts only
    // if its press did. The hold list stays empty here, unlike the single false that a refused
    // press on the track reports.
    rig.release(75);
    EXPECT_TRUE(rig.holds.isEmpty());
    EXPECT_TRUE(rig.seekFractions().isEmpty());
}

TEST(MusicScrubber, AbandonedDragsLetGoWithoutSeeking)
{
    struct Case {
        const char* name;
        // Receives the rig of the current case, since each case builds a new one with a drag under
        // way.
        std::function<void(ScrubberRig&)> abandon;
    };
    const Case cases[] = {
        {"the dock follows a desktop change",
         [](ScrubberRig& rig) { rig.notifications.post(NotificationName::dockSpaceTransition); }},
        {"the slider is hidden", [](ScrubberRig& rig) { rig.scrubber->hide(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrubberRig rig;
        // 40 of 200 seconds is the 0.2 that the knob must return to once the drag at 240 is
        // dropped.
        rig.service.setItem(scrubberItem(200, 40));
        rig.press(30);
        rig.move(240);
        // Makes sure there is a drag to abandon; otherwise the checks after it could pass for the
        // wrong reason.
        ASSERT_TRUE(rig.scrubber->dragging());
        c.abandon(rig);
        EXPECT_FALSE(rig.scrubber->dragging());
        EXPECT_EQ(rig.scrubber->fraction(), std::nullopt);
        EXPECT_EQ(rig.holds, (QList<bool>{true, false}));
        // The knob is back at the played position.
        EXPECT_DOUBLE_EQ(rig.scrubber->displayedFraction(), 0.2);
        // The rest of that gesture neither holds the dock again nor seeks.
        rig.move(270);
        // Neither the 0.8 reached before the drag was abandoned nor the 0.9 of this point may be
        // sought.
        rig.release(270);
        EXPECT_EQ(rig.holds, (QList<bool>{true, false}));
        EXPECT_TRUE(rig.seekFractions().isEmpty());
    }

    // Other notices leave a drag alone.
    ScrubberRig rig;
    rig.service.setItem(scrubberItem(200));
    rig.press(30);
    rig.notifications.post(NotificationName::missionControlChanged);
    EXPECT_TRUE(rig.scrubber->dragging());
    // The drag is still open at this point, so the dock is still held. The matching false arrives
    // only when the rig is destroyed, after this check.
    EXPECT_EQ(rig.holds, QList<bool>{true});
}

// Builds the parts by hand because the slider has to die while the hold list can still be read,
// which the rig does not allow.
TEST(MusicScrubber, ASliderTornDownMidDragReleasesTheDock)
{
    AppNotifications notifications;
    NowPlayingService service;
    service.setItem(scrubberItem(200));
    QList<bool> holds;
    {
        MusicScrubber scrubber(&service, notifications, false, [&holds](bool on) { holds.append(on); });
        // The slider is never shown. Events are sent to it directly, so it only needs a size for
        // the pointer position to mean something.
        scrubber.resize(300, 14);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(60, 7), QPointF(60, 7), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&scrubber, &press);
        // The hold must be taken before the scope ends, or the false expected afterwards would not
        // be the end of a drag.
        ASSERT_EQ(holds, QList<bool>{true});
    }
    EXPECT_EQ(holds, (QList<bool>{true, false}));

    // One that was never dragged says nothing on its way out.
    holds.clear();
    { MusicScrubber idle(&service, notifications, false, [&holds](bool on) { holds.append(on); }); }
    EXPECT_TRUE(holds.isEmpty());
}

TEST(MusicScrubber, TimeTexts)
{
    struct Case {
        double seconds;
        const char* text;
    };
    // Seconds are cut, not rounded: 59.9 stays 0:59. Minutes run past the hour, so 3725 = 62 * 60
    // + 5 reads 62:05. Negative and non-finite values read 0:00, and -0.5 must not leave a stray
    // minus sign.
    const Case cases[] = {
        {0, "0:00"},      {59.9, "0:59"}, {60, "1:00"}, {3725, "62:05"}, {-3, "0:00"}, {-0.5, "0:00"},
        {std::numeric_limits<double>::quiet_NaN(), "0:00"}, {std::numeric_limits<double>::infinity(), "0:00"},
        {-std::numeric_limits<double>::infinity(), "0:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MusicScrubber::timeText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;

    // The remaining time carries a real minus sign, not a hyphen.
    EXPECT_EQ(MusicScrubber::remainingText(200), QStringLiteral("\u2212") + QStringLiteral("3:20"));

    // Far beyond any count of seconds: still a time text, never a crash.
    for (double huge : {1e19, 1e300, std::numeric_limits<double>::max()}) {
        // All three values exceed what a 64-bit integer holds, about 9.2e18, and converting such a
        // double to an integer is undefined in C++. The exact text is left open; it only has to
        // look like a time and not be negative.
        const QString text = MusicScrubber::timeText(huge);
        EXPECT_TRUE(text.contains(QLatin1Char(':'))) << huge;
        EXPECT_FALSE(text.startsWith(QLatin1Char('-'))) << huge;
    }
}

TEST(MusicScrubber, AssistiveAdjustmentsStepFiveSecondsFromTheShownPosition)
{
    struct Case {
        const char* name;
        std::optional<double> duration;
        double elapsed;
        bool increase;
        // Empty means that the adjustment must not ask for a seek at all, which is different from
        // seeking to 0.
        std::optional<double> seek;
    };
    // 198 + 5 goes past the end of 200 seconds and is held to 1, and 2 - 5 is held to 0. In the
    // middle, 100 + 5 gives 105 / 200 = 0.525. Without a usable duration there is no fraction to
    // compute.
    const Case cases[] = {
        {"increase near the end", 200, 198, true, 1},
        {"decrease near the start", 200, 2, false, 0},
        {"increase mid-track", 200, 100, true, 105.0 / 200},
        {"decrease mid-track", 200, 100, false, 95.0 / 200},
        {"no duration", std::nullopt, 0, true, std::nullopt},
        {"zero duration", 0, 0, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrubberRig rig;
        rig.service.setItem(scrubberItem(c.duration, c.elapsed));
        // Qt keeps and frees this interface together with the widget, so the test must not delete
        // it.
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(rig.scrubber.get());
        ASSERT_NE(element, nullptr);
        ASSERT_NE(element->actionInterface(), nullptr);
        element->actionInterface()->doAction(c.increase ? QAccessibleActionInterface::increaseAction()
                                                        : QAccessibleActionInterface::decreaseAction());
        if (c.seek) {
            ASSERT_EQ(rig.seekFractions().size(), 1);
            // The step is counted in seconds and then turned into a fraction, so the last bits may
            // differ by rounding.
            EXPECT_NEAR(rig.seekFractions()[0], *c.seek, 1e-12);
        } else {
            EXPECT_TRUE(rig.seekFractions().isEmpty());
        }
        // Adjusting holds nothing.
        EXPECT_TRUE(rig.holds.isEmpty());
    }
}

TEST(MusicScrubber, IsOneAdjustableElementWithLabelAndValue)
{
    ScrubberRig rig;
    rig.service.setItem(scrubberItem(200, 65));
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(rig.scrubber.get());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::Slider);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Playback position"));
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("1:05 of 3:20"));
    // The track, the knob and the times are not elements of their own; assistive tools meet one
    // slider.
    EXPECT_EQ(element->childCount(), 0);
    // Lists compare in order, so increase has to come before decrease.
    EXPECT_EQ(element->actionInterface()->actionNames(),
              (QStringList{QAccessibleActionInterface::increaseAction(), QAccessibleActionInterface::decreaseAction()}));

    // The interface fetched earlier is asked again, so its value must be read from the slider at
    // each call and not kept from the first one.
    rig.service.setItem(std::nullopt);
    EXPECT_EQ(element->text(QAccessible::Value), QStringLiteral("0:00 of 0:00"));
}

TEST(MusicScrubber, ClockRunsOnlyWhileLiveAndPlaying)
{
    struct Case {
        const char* name;
        bool live;
        std::optional<PlayingItem> item;
        bool running;
    };
    // Both conditions must hold at once, and an unknown playing state counts as not playing.
    const Case cases[] = {
        {"live and playing", true, scrubberItem(200, 0, true), true},
        {"not live", false, scrubberItem(200, 0, true), false},
        {"paused", true, scrubberItem(200, 0, false), false},
        {"playing unknown", true, scrubberItem(200, 0, std::nullopt), false},
        {"no item", true, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrubberRig rig;
        WidgetEnvironment environment;
        environment.widgetLive = c.live;
        rig.scrubber->setEnvironment(environment);
        rig.service.setItem(c.item);
        EXPECT_EQ(rig.scrubber->clockRunning(), c.running);
    }

    // Pausing stops it; going out of the live dock stops it too.
    ScrubberRig rig;
    // This rig is given no environment, so the next check also shows that a slider counts as live
    // until told otherwise.
    rig.service.setItem(scrubberItem(200, 0, true));
    ASSERT_TRUE(rig.scrubber->clockRunning());
    rig.service.setItem(scrubberItem(200, 0, false));
    EXPECT_FALSE(rig.scrubber->clockRunning());
    // Starts the clock again, so that the last check sees it stopped by the environment and not by
    // the earlier pause.
    rig.service.setItem(scrubberItem(200, 0, true));
    WidgetEnvironment still;
    still.widgetLive = false;
    rig.scrubber->setEnvironment(still);
    EXPECT_FALSE(rig.scrubber->clockRunning());
}

TEST(MusicScrubber, TicksMoveThePositionOfAPlayingItem)
{
    ScrubberRig rig;
    const QDateTime start = QDateTime::fromString(QStringLiteral("2026-03-01T10:00:00Z"), Qt::ISODate);
    QDateTime now = start;
    // The lambda reads the local variable by reference, so assigning to it later moves the
    // slider's time. It is installed before the item, whose position is worked out against this
    // clock.
    rig.scrubber->timeline()->setClock([&now] { return now; });
    PlayingItem item = scrubberItem(200, 10, true);
    // The elapsed 10 seconds were true at this moment; playing time is counted on from here.
    item.timestamp = start.toString(Qt::ISODate);
    rig.service.setItem(item);
    EXPECT_DOUBLE_EQ(rig.scrubber->displayedFraction(), 10.0 / 200);
    // The shown position changes with the clock's ticks, not in between.
    now = start.addSecs(30);
    EXPECT_DOUBLE_EQ(rig.scrubber->displayedFraction(), 10.0 / 200);
    // Emits the tick by hand instead of waiting for a timer. The position becomes 10 + 30 = 40 of
    // 200 seconds, or 0.2.
    emit rig.scrubber->timeline()->ticked(now);
    EXPECT_DOUBLE_EQ(rig.scrubber->displayedFraction(), 40.0 / 200);
}

TEST(MusicScrubber, DrawsTrackPlayedPartAndKnob)
{
    ScrubberRig rig;
    WidgetEnvironment environment;
    environment.darkAppearance = true;
    rig.scrubber->setEnvironment(environment);
    // Half played puts the boundary at x 150. The samples below then fall in the played part at
    // 75, in the rest at 225 and on the knob at 150, which covers 147.5 to 152.5.
    rig.service.setItem(scrubberItem(200, 100));
    QImage image(rig.scrubber->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Leaving out the window background keeps undrawn pixels clear, so any alpha found afterwards
    // was painted by the slider.
    rig.scrubber->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const int middle = int(MusicScrubber::trackAreaHeight / 2);
    const int played = qAlpha(image.pixel(75, middle));
    const int unplayed = qAlpha(image.pixel(225, middle));
    const int knob = qAlpha(image.pixel(150, middle));
    EXPECT_GT(played, unplayed) << "the played half is denser than the rest";
    EXPECT_GT(unplayed, 0) << "the rest of the track shows";
    EXPECT_GE(knob, played) << "the knob is solid";
    // Above the 3-point line and beside the knob nothing is drawn.
    EXPECT_EQ(qAlpha(image.pixel(75, middle - 4)), 0);

    // With the times: the row under the track carries text on both sides.
    ScrubberRig timed(true);
    timed.scrubber->setEnvironment(environment);
    timed.service.setItem(scrubberItem(200, 65));
    QImage withTimes(timed.scrubber->size(), QImage::Format_ARGB32_Premultiplied);
    withTimes.fill(Qt::transparent);
    timed.scrubber->render(&withTimes, QPoint(), QRegion(), QWidget::DrawChildren);
    // Tells whether any pixel below the track area has ink in the columns from left up to, but not
    // including, right.
    const auto inked = [&withTimes](int left, int right) {
        for (int y = int(MusicScrubber::trackAreaHeight); y < withTimes.height(); ++y)
            for (int x = left; x < right; ++x)
                if (qAlpha(withTimes.pixel(x, y)) > 0)
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(0, 40)) << "elapsed time";
    EXPECT_FALSE(inked(120, 180)) << "space between the times";
    EXPECT_TRUE(inked(260, 300)) << "remaining time";
    // When the variable names a folder, the picture is also written there to be looked at. No
    // check depends on it, and saving does not create the folder.
    const QString snapshots = qEnvironmentVariable("PIERLANE_VIEW_SNAPSHOTS");
    if (!snapshots.isEmpty())
        withTimes.save(snapshots + QStringLiteral("/music-scrubber.png"));
}

TEST(MusicScrubber, TheLiveFaceHandsItsEnvironmentAndHoldToTheSlider)
{
    AppNotifications notifications;
    NowPlayingService service;
    PlayingItem item = scrubberItem(240);
    service.setItem(item);
    QList<bool> holds;
    LiveMediaWidget face(&service, notifications, WidgetMetrics{80, 300}, 300, [&holds](bool on) { holds.append(on); });
    face.resize(300, 80);
    face.show();
    MusicScrubber* scrubber = face.scrubber();
    ASSERT_NE(scrubber, nullptr);
    EXPECT_TRUE(scrubber->showTimes());

    WidgetEnvironment still;
    still.widgetLive = false;
    face.setEnvironment(still);
    // Same slider, now still.
    EXPECT_EQ(face.scrubber(), scrubber);
    EXPECT_FALSE(scrubber->widgetLive());

    QSignalSpy seeks(scrubber, &MusicScrubber::seekRequested);
    // The face decides how wide its slider is, so the point is taken from the actual width.
    const QPointF at(scrubber->width() / 4.0, MusicScrubber::trackAreaHeight / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, scrubber->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(scrubber, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, scrubber->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(scrubber, &release);
    // The slider is not live at this point and still takes the gesture; the calls arrive through
    // the callback given to the face.
    EXPECT_EQ(holds, (QList<bool>{true, false}));
    ASSERT_EQ(seeks.size(), 1);
    // Allows half a pixel of pointer position, expressed as a fraction of the track.
    EXPECT_NEAR(seeks.at(0).at(0).toDouble(), 0.25, 0.5 / scrubber->width());
}
