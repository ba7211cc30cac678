// The media keys' actions: the step rule, volume and mute writes with their
// notices and echo record, the eased brightness ramp on a scripted clock,
// the decision which key events are taken from the desktop, and the
// Bluetooth connection notice.
#include "music/NotchHardware.h"
#include "music/NotchHardwareFeedbackService.h"
#include "platform/memory/MemoryAudioDevices.h"
#include "platform/memory/MemoryBacklight.h"
#include "platform/memory/MemoryBluetoothDevices.h"
#include "platform/memory/MemoryMediaKeys.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

// Short forms that keep the table rows readable. The first three act on the audio output, the last
// two on the backlight.
constexpr int up = MediaKeyCode::soundUp;
constexpr int down = MediaKeyCode::soundDown;
constexpr int mute = MediaKeyCode::mute;
constexpr int brighter = MediaKeyCode::brightnessUp;
constexpr int darker = MediaKeyCode::brightnessDown;

// The whole volume and both channels start equal, so a test can block the whole volume and still
// expect the channels to step from the same level. The mute value is present, which means the
// output has a mute control; rows without one build their own reading.
AudioOutputReading stereo(double level, bool muted = false)
{
    return AudioOutputReading{4, QStringLiteral("Speakers"), {}, false, level, {level, level}, muted};
}

// A control over in-memory hardware and a clock the test moves.
struct Rig {
    // Shared pointers, because the environment holds the same objects: the test changes the
    // hardware and reads its writes while a control is using it.
    std::shared_ptr<MemoryAudioDevices> audio = std::make_shared<MemoryAudioDevices>();
    std::shared_ptr<MemoryBacklight> backlight = std::make_shared<MemoryBacklight>();
    std::shared_ptr<MemoryMediaKeys> keys = std::make_shared<MemoryMediaKeys>();
    std::shared_ptr<MemoryBluetoothDevices> bluetooth = std::make_shared<MemoryBluetoothDevices>();
    // In seconds, and it stands still unless a test moves it, so recorded times can be compared
    // for equality.
    double clock = 100;
    bool reduceMotion = false;

    // Each call returns a new environment over the same fake hardware, so a test can alter its
    // copy without touching the rig.
    NotchHardwareEnvironment environment()
    {
        NotchHardwareEnvironment environment;
        environment.audio = audio;
        environment.backlight = backlight;
        environment.keys = keys;
        environment.bluetooth = bluetooth;
        // The clock and the motion setting are read through this at each call, so later changes to
        // the rig take effect. The rig must therefore outlive the control and must not be moved,
        // which is why the tests declare it first.
        environment.uptime = [this] { return clock; };
        environment.reduceMotion = [this] { return reduceMotion; };
        environment.pointer = [] { return std::optional<QPointF>(QPointF(10, 10)); };
        return environment;
    }
};

MediaKeyEvent keyDown(int code, Qt::KeyboardModifiers modifiers = {})
{
    return {MediaKeyEvent::Type::keyDown, code, modifiers};
}

// A release carries no modifiers here; the service remembers taken presses by key code alone.
MediaKeyEvent keyUp(int code)
{
    return {MediaKeyEvent::Type::keyUp, code, {}};
}

} // namespace

// The normal step is 1/16 (0.0625) and the fine step is 1/64 (0.015625), for volume and brightness
// alike, and the result is held between 0 and 1.
TEST(NotchHardwareKey, TargetStepsAndClamps)
{
    struct Case {
        double current;
        int key;
        bool fine;
        double target;
    };
    // From 0.97 a normal step would reach 1.0325 and is cut to 1.0; from 0.03 it would reach
    // -0.0325 and is cut to 0.0.
    const Case cases[] = {
        {0.5, up, false, 0.5625},
        {0.5, up, true, 0.515625},
        {0.5, down, false, 0.4375},
        {0.5, down, true, 0.484375},
        {0.97, up, false, 1.0},
        {0.03, down, false, 0.0},
        {1.0, up, true, 1.0},
        {0.0, darker, true, 0.0},
        {0.5, brighter, false, 0.5625},
        {0.5, darker, false, 0.4375},
    };
    for (const Case& test : cases)
        EXPECT_DOUBLE_EQ(NotchHardwareKey::target(test.current, test.key, test.fine), test.target)
            << test.current << " key " << test.key << " fine " << test.fine;
    for (int code : {0, 1, 2, 3, 7})
        EXPECT_TRUE(NotchHardwareKey::supported(code)) << code;
    // The codes 4 to 6 lie between supported ones, so a plain range check from 0 to 7 would fail
    // here.
    for (int code : {-1, 4, 5, 6, 8, 16})
        EXPECT_FALSE(NotchHardwareKey::supported(code)) << code;
}

// Each row presses one key on a fresh output and checks three things that must agree: the notice,
// the volume and the mute state. A key that cannot be carried out gives no notice and leaves the
// output as it was.
TEST(NotchHardwareControl, VolumeKeysWriteAndAnswerTheirNotice)
{
    struct Case {
        const char* label;
        AudioOutputReading reading;
        int key;
        bool fine;
        // Empty means the key was not carried out, because the code, the output or the needed
        // control is missing.
        std::optional<NotchAudioFeedback> notice;
        std::optional<double> levelAfter; // the output's whole volume afterwards
        bool mutedAfter;
    };
    const NotchAudioFeedback nothing;
    // The notice shows what is heard, not what is stored: muting at 0.5 shows 0.0 while the output
    // keeps 0.5, so unmuting can show 0.5 again. Volume up on a muted output steps from the stored
    // level, 0.5 to 0.5625, and also clears the mute. The title carries no percentage, unlike the
    // notices made from two snapshots.
    const Case cases[] = {
        {"up at 0.97 clamps", stereo(0.97), up, false,
         NotchAudioFeedback{QStringLiteral("Volume"), QStringLiteral("speaker.wave.3.fill"), 1.0}, 1.0, false},
        {"down at 0.03 reaches silence", stereo(0.03), down, false,
         NotchAudioFeedback{QStringLiteral("Volume"), QStringLiteral("speaker.slash.fill"), 0.0}, 0.0, false},
        {"fine step", stereo(0.5), up, true,
         NotchAudioFeedback{QStringLiteral("Volume"), QStringLiteral("speaker.wave.3.fill"), 0.515625}, 0.515625, false},
        {"up on a muted output unmutes", stereo(0.5, true), up, false,
         NotchAudioFeedback{QStringLiteral("Volume"), QStringLiteral("speaker.wave.3.fill"), 0.5625}, 0.5625, false},
        {"mute", stereo(0.5), mute, false,
         NotchAudioFeedback{QStringLiteral("Muted"), QStringLiteral("speaker.slash.fill"), 0.0}, 0.5, true},
        {"unmute", stereo(0.5, true), mute, false,
         NotchAudioFeedback{QStringLiteral("Volume"), QStringLiteral("speaker.wave.3.fill"), 0.5}, 0.5, false},
        {"unmute at zero", stereo(0.0, true), mute, false,
         NotchAudioFeedback{QStringLiteral("Volume"), QStringLiteral("speaker.slash.fill"), 0.0}, 0.0, false},
        {"mute without volume", AudioOutputReading{4, QStringLiteral("HDMI"), {}, false, std::nullopt, {}, false}, mute,
         false, NotchAudioFeedback{QStringLiteral("Muted"), QStringLiteral("speaker.slash.fill"), 0.0}, std::nullopt,
         true},
        {"unmute without volume", AudioOutputReading{4, QStringLiteral("HDMI"), {}, false, std::nullopt, {}, true},
         mute, false, NotchAudioFeedback{QStringLiteral("Volume"), QStringLiteral("speaker.wave.3.fill"), std::nullopt},
         std::nullopt, false},
        {"volume without volume", AudioOutputReading{4, QStringLiteral("HDMI"), {}, false, std::nullopt, {}, false}, up,
         false, std::nullopt, std::nullopt, false},
        {"no output", AudioOutputReading{}, up, false, std::nullopt, std::nullopt, false},
        {"no output to mute", AudioOutputReading{}, mute, false, std::nullopt, std::nullopt, false},
        {"no mute control", AudioOutputReading{4, QStringLiteral("Out"), {}, false, 0.5, {}, std::nullopt}, mute, false,
         std::nullopt, 0.5, false},
        {"unsupported code", stereo(0.5), 5, false, std::nullopt, 0.5, false},
    };
    for (const Case& test : cases) {
        Rig rig;
        rig.audio->replaceReading(test.reading);
        NotchHardwareControl control(rig.environment());
        EXPECT_EQ(control.apply(test.key, test.fine), test.notice) << test.label;
        const AudioOutputReading after = rig.audio->defaultOutput();
        EXPECT_EQ(after.volume, test.levelAfter) << test.label;
        // An output without a mute control, or no output at all, has no mute value and is counted
        // as not muted.
        EXPECT_EQ(after.muted.value_or(false), test.mutedAfter) << test.label;
        if (!test.notice) {
            // Minus infinity is the time of an echo that was never recorded. A key that did
            // nothing must not leave a record of a change behind.
            EXPECT_EQ(control.echo.time, -std::numeric_limits<double>::infinity()) << test.label;
        }
    }
}

TEST(NotchHardwareControl, VolumeFallsBackToChannelsAndFailsWhenNothingTakesIt)
{
    Rig rig;
    rig.audio->replaceReading(stereo(0.5));
    // Just the two channel elements accept a write, so the step cannot go through the whole
    // volume.
    rig.audio->settableVolumes = {1, 2};
    NotchHardwareControl control(rig.environment());
    ASSERT_TRUE(control.apply(up, false));
    // An assertion rather than an expectation, since the at() calls below need both entries.
    ASSERT_EQ(rig.audio->writes.size(), 2);
    EXPECT_EQ(rig.audio->writes.at(0).element, 1);
    EXPECT_EQ(rig.audio->writes.at(1).element, 2);
    // Element 1 is stored at index 0 and element 2 at index 1. Both go from 0.5 to 0.5625.
    EXPECT_EQ(rig.audio->defaultOutput().channelVolumes[0], 0.5625);
    EXPECT_EQ(rig.audio->defaultOutput().channelVolumes[1], 0.5625);

    rig.audio->settableVolumes = {};
    // Cleared so that the check for no writes covers the second press alone.
    rig.audio->writes.clear();
    // With no element left to write, the press has to fail and not announce a level that was never
    // set.
    EXPECT_EQ(control.apply(up, false), std::nullopt);
    EXPECT_TRUE(rig.audio->writes.isEmpty());
}

TEST(NotchHardwareControl, ShownLevelIsTheReadingOnlyNearTheTarget)
{
    // An output that keeps its level: the notice shows the target, since the
    // reading is far from it.
    Rig rig;
    rig.audio->replaceReading(stereo(0.5));
    // The write is accepted but changes nothing, unlike a refused write, for which apply() returns
    // no notice.
    rig.audio->ignoresWrites = true;
    NotchHardwareControl control(rig.environment());
    const std::optional<NotchAudioFeedback> notice = control.apply(up, false);
    ASSERT_TRUE(notice);
    // The reading stays at 0.5, one normal step (0.0625) from the target, and that already counts
    // as too far to be shown.
    EXPECT_EQ(notice->level, 0.5625);
    // The echo takes the level that was shown, not the reading of 0.5.
    EXPECT_EQ(control.echo.level, 0.5625);
    EXPECT_FALSE(control.echo.muted);
    EXPECT_EQ(control.echo.time, rig.clock);
}

TEST(NotchHardwareControl, MuteRecordsTheEcho)
{
    Rig rig;
    rig.audio->replaceReading(stereo(0.25));
    NotchHardwareControl control(rig.environment());
    ASSERT_TRUE(control.apply(mute, false));
    // The echo keeps the stored level of 0.25, although the notice for muting shows 0.0.
    EXPECT_EQ(control.echo.level, 0.25);
    EXPECT_TRUE(control.echo.muted);
    EXPECT_EQ(control.echo.time, rig.clock);
}

// The ramp is a pure function of time, so it can be checked without a timer: before its start it
// gives the first level, after its end the target.
TEST(NotchBrightnessRamp, EasesOutOverItsDuration)
{
    // From 0.2 to 0.6, starting at 10 and lasting 0.15 seconds.
    const NotchBrightnessRamp ramp{1, 0.2, 0.6, 10, 0.15};
    struct Case {
        double at;
        double value;
    };
    // A cubic ease-out, written out again here as an independent check. Halfway, h is 0.5 and its
    // cube 0.125, so 0.875 of the way is done: 0.2 + 0.4 * 0.875 = 0.55.
    const auto eased = [](double progress) {
        const double h = 1 - progress;
        return 0.2 + 0.4 * (1 - h * h * h);
    };
    const Case cases[] = {
        {9.0, 0.2}, {10.0, 0.2}, {10.05, eased(1.0 / 3)}, {10.075, eased(0.5)}, {10.15, 0.6}, {11.0, 0.6},
    };
    // A small tolerance is needed because times such as 10.05 have no exact binary value, so the
    // progress is not exactly 1/3.
    for (const Case& test : cases)
        EXPECT_NEAR(ramp.value(test.at), test.value, 1e-12) << test.at;
    // With no duration, progress would be 0 divided by 0; the ramp has to give the target at once
    // instead.
    EXPECT_EQ((NotchBrightnessRamp{1, 0.2, 0.6, 10, 0}).value(10), 0.6);
    // Faster at the start than at the end.
    EXPECT_GT(ramp.value(10.03) - ramp.value(10.0), ramp.value(10.15) - ramp.value(10.12));
}

// The clock and the ticks are driven by hand and no events are processed in between, so each write
// belongs to a known time.
TEST(NotchHardwareControl, BrightnessRampsToTheTargetAndSettles)
{
    Rig rig;
    rig.backlight->levels[1] = 0.5;
    NotchHardwareControl control(rig.environment());
    std::optional<NotchAudioFeedback> settled;
    // Called at the end of a ramp if the display did not reach the target; the test keeps the
    // notice to show that none came.
    control.onBrightnessSettled = [&](const NotchAudioFeedback& notice) { settled = notice; };

    // The notice gives the target at once, while the display is still at its old level.
    EXPECT_EQ(control.apply(brighter, false),
              (NotchAudioFeedback{QStringLiteral("Brightness"), QStringLiteral("sun.max.fill"), 0.5625}));
    ASSERT_TRUE(control.brightnessRamp());
    EXPECT_TRUE(control.rampTimerRunning());
    // One write happens inside apply() itself, so a display that refuses it is noticed before the
    // key is answered.
    ASSERT_EQ(rig.backlight->writes.size(), 1);
    EXPECT_DOUBLE_EQ(rig.backlight->writes.at(0).level, 0.5); // the start value first

    // A second press 50 ms later aims one step further, starting from where
    // the first ramp is now; the same timer serves both.
    rig.clock += 0.05;
    const double between = control.brightnessRamp()->value(rig.clock);
    EXPECT_GT(between, 0.5);
    EXPECT_LT(between, 0.5625);
    // The step is added to the first press's target, 0.5625 + 0.0625 = 0.625. Adding it to the
    // level reached so far would make quick presses lose part of their steps.
    EXPECT_EQ(control.apply(brighter, false)->level, 0.625);
    // Starting from the level on the display at this moment avoids a visible jump.
    EXPECT_DOUBLE_EQ(control.brightnessRamp()->from, between);
    EXPECT_EQ(control.brightnessRamp()->to, 0.625);
    EXPECT_DOUBLE_EQ(rig.backlight->writes.last().level, between);

    double last = between;
    // Thirty ticks are 0.25 seconds of test time. The limit makes a ramp that never ends fail the
    // checks below instead of looping forever.
    for (int tick = 0; tick < 30 && control.brightnessRamp(); ++tick) {
        rig.clock += 1.0 / 120;
        control.tickRamp();
        // Brightness may pause between ticks but must not drop on the way up.
        EXPECT_GE(rig.backlight->writes.last().level, last);
        last = rig.backlight->writes.last().level;
    }
    EXPECT_FALSE(control.brightnessRamp());
    EXPECT_FALSE(control.rampTimerRunning());
    EXPECT_DOUBLE_EQ(rig.backlight->levels.value(1), 0.625);
    EXPECT_FALSE(settled); // the display took the target
}

TEST(NotchHardwareControl, DisplayThatStaysBehindReportsItsRealLevel)
{
    Rig rig;
    rig.backlight->levels[1] = 0.4;
    // Writes to display 1 succeed but have no effect, so the ramp starts normally and the
    // difference shows at its end.
    rig.backlight->ignoringWrites = {1};
    NotchHardwareControl control(rig.environment());
    std::optional<NotchAudioFeedback> settled;
    control.onBrightnessSettled = [&](const NotchAudioFeedback& notice) { settled = notice; };
    rig.backlight->levels[1] = 0.5; // read before the press ...
    ASSERT_TRUE(control.apply(brighter, false));
    rig.backlight->levels[1] = 0.4; // ... but the panel stays at 0.4
    // Far enough to pass the end of the ramp, so one tick finishes it.
    rig.clock += 0.2;
    control.tickRamp();
    EXPECT_FALSE(control.brightnessRamp());
    // The target was 0.5625, but the level read back is 0.4, and this second notice corrects the
    // one that apply() returned.
    EXPECT_EQ(settled, (NotchAudioFeedback{QStringLiteral("Brightness"), QStringLiteral("sun.max.fill"), 0.4}));
}

// Whatever stops the change, apply() must return nothing and leave neither a ramp nor a timer
// behind.
TEST(NotchHardwareControl, BrightnessFailuresLeaveTheKeyToTheDesktop)
{
    struct Case {
        const char* label;
        std::function<void(Rig&)> setUp;
    };
    // Display 1 is the fake's current display. The first four rows fail before there is a level to
    // start from; the last one has a level but fails at the first write.
    const Case cases[] = {
        {"no backlight", [](Rig& rig) { rig.backlight->isAvailable = false; }},
        {"no display", [](Rig& rig) { rig.backlight->currentDisplay.reset(); }},
        {"unreadable", [](Rig& rig) { rig.backlight->unreadable = {1}; }},
        {"not a number", [](Rig& rig) { rig.backlight->levels[1] = std::nan(""); }},
        {"write refused", [](Rig& rig) { rig.backlight->failingWrites = {1}; }},
    };
    for (const Case& test : cases) {
        Rig rig;
        test.setUp(rig);
        NotchHardwareControl control(rig.environment());
        EXPECT_EQ(control.apply(darker, false), std::nullopt) << test.label;
        EXPECT_FALSE(control.brightnessRamp()) << test.label;
        // Matters most for the refused write, which fails at the point where a ramp would
        // otherwise begin.
        EXPECT_FALSE(control.rampTimerRunning()) << test.label;
    }
}

TEST(NotchHardwareControl, ReducedMotionWritesOnceWithoutATimer)
{
    Rig rig;
    rig.reduceMotion = true;
    NotchHardwareControl control(rig.environment());
    ASSERT_TRUE(control.apply(darker, false));
    // The single write is the target, 0.5 - 0.0625 = 0.4375, without the start value that a ramp
    // writes first.
    ASSERT_EQ(rig.backlight->writes.size(), 1);
    EXPECT_DOUBLE_EQ(rig.backlight->writes.at(0).level, 0.4375);
    EXPECT_FALSE(control.rampTimerRunning());
    EXPECT_FALSE(control.brightnessRamp());
}

// The one brightness test in which the control's own timer moves the ramp, with no call to
// tickRamp().
TEST(NotchHardwareControl, RampTimerRunsTheRampToItsEnd)
{
    Rig rig;
    NotchHardwareEnvironment environment = rig.environment();
    // The rig's clock stands still, so with it the ramp would never reach its end and the wait
    // below would run out.
    environment.uptime = {}; // the real clock
    NotchHardwareControl control(environment);
    ASSERT_TRUE(control.apply(brighter, false));
    ASSERT_TRUE(waitUntil([&] { return !control.brightnessRamp(); }, 5000));
    EXPECT_DOUBLE_EQ(rig.backlight->levels.value(1), 0.5625);
    // More than two writes means there were steps between the start value and the target.
    EXPECT_GT(rig.backlight->writes.size(), 2);
}

// A key is taken if it is supported, is held with neither Command nor Control, and the notch can
// show a notice. Otherwise it must pass on to the desktop without changing the output.
TEST(NotchHardwareFeedbackService, DecidesWhichKeyEventsItTakes)
{
    struct Case {
        const char* label;
        MediaKeyEvent event;
        bool canPresent;
        // One flag for three checks: what the key source is told, whether the code is remembered
        // as consumed, and whether the output may have been written.
        bool taken;
        std::optional<double> levelAfter;
    };
    const Case cases[] = {
        {"plain volume up", keyDown(up), true, true, 0.5625},
        {"Option+Shift is the fine step", keyDown(up, Qt::AltModifier | Qt::ShiftModifier), true, true, 0.515625},
        {"Option alone is the normal step", keyDown(up, Qt::AltModifier), true, true, 0.5625},
        {"Shift alone is the normal step", keyDown(up, Qt::ShiftModifier), true, true, 0.5625},
        {"Command passes", keyDown(up, Qt::MetaModifier), true, false, 0.5},
        {"Control passes", keyDown(down, Qt::ControlModifier), true, false, 0.5},
        {"notch cannot show", keyDown(up), false, false, 0.5},
        {"unsupported key", keyDown(9), true, false, 0.5},
        {"release never pressed", keyUp(up), true, false, 0.5},
    };
    for (const Case& test : cases) {
        Rig rig;
        rig.audio->replaceReading(stereo(0.5));
        NotchHardwareFeedbackService service(rig.environment());
        service.canPresent = [&] { return test.canPresent; };
        service.setActive(true);
        // Without a claim on the keys nothing would be taken, and the rows that expect a key to
        // pass would succeed for the wrong reason.
        ASSERT_TRUE(rig.keys->isInstalled());
        EXPECT_EQ(rig.keys->deliver(test.event), test.taken) << test.label;
        EXPECT_EQ(rig.audio->defaultOutput().volume, test.levelAfter) << test.label;
        EXPECT_EQ(service.consumedKeys().contains(test.event.code), test.taken) << test.label;
        if (!test.taken) {
            EXPECT_TRUE(rig.audio->writes.isEmpty()) << test.label;
        }
    }
}

TEST(NotchHardwareFeedbackService, SwallowsTheReleaseOfASwallowedPressOnly)
{
    Rig rig;
    rig.audio->replaceReading(stereo(0.5));
    NotchHardwareFeedbackService service(rig.environment());
    // Captured by reference, so the test can change the answer between a press and the delivery of
    // its notice.
    bool present = true;
    service.canPresent = [&] { return present; };
    QList<NotchAudioFeedback> received;
    service.received = [&](const NotchAudioFeedback& notice) { received.append(notice); };
    service.setActive(true);

    EXPECT_TRUE(rig.keys->deliver(keyDown(up)));
    // The notice comes after the key was answered.
    EXPECT_TRUE(received.isEmpty());
    EXPECT_TRUE(rig.keys->deliver(keyDown(up))); // auto-repeat counts as a press
    // One release ends the repeated presses; the code is then forgotten, so the next release
    // passes.
    EXPECT_TRUE(rig.keys->deliver(keyUp(up)));
    EXPECT_FALSE(rig.keys->deliver(keyUp(up)));
    // Notices wait in the event loop, so the key's answer is not held up by whoever receives them.
    QCoreApplication::processEvents();
    ASSERT_EQ(received.size(), 2);
    // Both presses counted: 0.5 to 0.5625, then to 0.625.
    EXPECT_EQ(received.at(1).level, 0.625);

    // A press taken just before the claim was renewed: its release reaches
    // the desktop.
    EXPECT_TRUE(rig.keys->deliver(keyDown(mute)));
    // The interruption is not taken itself, but it clears the remembered presses, since releases
    // may have been missed meanwhile.
    EXPECT_FALSE(rig.keys->deliver({MediaKeyEvent::Type::interrupted, 0, {}}));
    EXPECT_TRUE(service.consumedKeys().isEmpty());
    EXPECT_FALSE(rig.keys->deliver(keyUp(mute)));

    // A notice whose key was taken while the notch could show, but that is
    // handed over once it no longer can, is dropped.
    received.clear();
    EXPECT_TRUE(rig.keys->deliver(keyDown(down)));
    // canPresent is asked twice, at the press and again at the handover, and this change falls
    // between the two.
    present = false;
    QCoreApplication::processEvents();
    EXPECT_TRUE(received.isEmpty());
}

TEST(NotchHardwareFeedbackService, SwitchingClaimsAndReleasesTheHardware)
{
    Rig rig;
    rig.audio->replaceReading(stereo(0.5));
    {
        // Without keys or Bluetooth there is nothing to claim.
        NotchHardwareEnvironment bare = rig.environment();
        // Resets the copy's pointers alone; the rig still holds both fakes, which lets the checks
        // below see that they were not touched.
        bare.keys.reset();
        bare.bluetooth.reset();
        NotchHardwareFeedbackService passive(bare);
        passive.setActive(true);
        // Being active is separate from having claimed anything.
        EXPECT_TRUE(passive.isActive());
        EXPECT_FALSE(passive.tapInstalled());
        EXPECT_FALSE(passive.listensToBluetooth());
        EXPECT_FALSE(rig.keys->isInstalled());
        EXPECT_FALSE(rig.bluetooth->started());
    }
    NotchHardwareFeedbackService service(rig.environment());
    service.canPresent = [] { return true; };
    service.setActive(true);
    EXPECT_TRUE(rig.keys->isInstalled());
    EXPECT_TRUE(rig.bluetooth->started());
    // Leaves a press without its release, so that switching off has a remembered key to clear.
    EXPECT_TRUE(rig.keys->deliver(keyDown(up)));
    service.setActive(false);
    EXPECT_FALSE(rig.keys->isInstalled());
    EXPECT_FALSE(rig.bluetooth->started());
    EXPECT_TRUE(service.consumedKeys().isEmpty());
    EXPECT_FALSE(rig.keys->deliver(keyDown(up)));

    // A claim the system refuses is tried again only at the next switch-on.
    rig.keys->claimable = false;
    // The earlier switch-on has already counted as an attempt, so the check compares with this
    // number.
    const int attempts = rig.keys->installAttempts;
    service.setActive(true);
    // Already active, so this call does nothing and the number of attempts grows by one, not two.
    service.setActive(true);
    EXPECT_EQ(rig.keys->installAttempts, attempts + 1);
    EXPECT_FALSE(service.tapInstalled());
    rig.keys->claimable = true;
    // The service has to be switched off first, since repeating setActive(true) would not try the
    // claim again.
    service.setActive(false);
    service.setActive(true);
    EXPECT_TRUE(service.tapInstalled());
}

// The name picks the symbol: headphones for names such as "AirPods Pro", the antenna for the
// others. A missing or empty name becomes "Bluetooth device", a long one is cut to 36 characters,
// and a row whose flag is false gives no notice.
TEST(NotchHardwareFeedbackService, BluetoothConnectionsBecomeNotices)
{
    struct Case {
        BluetoothConnection device;
        std::optional<NotchAudioFeedback> notice;
    };
    const QString antenna = QStringLiteral("antenna.radiowaves.left.and.right");
    const Case cases[] = {
        {{QStringLiteral("AirPods Pro"), true},
         NotchAudioFeedback{QStringLiteral("AirPods Pro"), QStringLiteral("headphones"), std::nullopt}},
        {{QStringLiteral("WH-1000XM4 Headphones"), true},
         NotchAudioFeedback{QStringLiteral("WH-1000XM4 Headphones"), QStringLiteral("headphones"), std::nullopt}},
        {{QStringLiteral("Magic Keyboard"), true},
         NotchAudioFeedback{QStringLiteral("Magic Keyboard"), antenna, std::nullopt}},
        {{std::nullopt, true}, NotchAudioFeedback{QStringLiteral("Bluetooth device"), antenna, std::nullopt}},
        {{QString(), true}, NotchAudioFeedback{QStringLiteral("Bluetooth device"), antenna, std::nullopt}},
        {{QStringLiteral("A keyboard with a rather long name of fifty chars"), true},
         NotchAudioFeedback{QStringLiteral("A keyboard with a rather long name o"), antenna, std::nullopt}},
        {{QStringLiteral("AirPods Pro"), false}, std::nullopt},
    };
    for (const Case& test : cases) {
        Rig rig;
        NotchHardwareFeedbackService service(rig.environment());
        service.canPresent = [] { return true; };
        std::optional<NotchAudioFeedback> received;
        service.received = [&](const NotchAudioFeedback& notice) { received = notice; };
        service.setActive(true);
        rig.bluetooth->announce(test.device);
        // The notice arrives through the event loop, so without this call received would still be
        // empty.
        QCoreApplication::processEvents();
        EXPECT_EQ(received, test.notice) << test.device.name.value_or(QStringLiteral("(none)")).toStdString();
    }

    // Nothing while the notch cannot show.
    Rig rig;
    NotchHardwareFeedbackService service(rig.environment());
    // The name would give a notice if the notch could show, so this answer is what holds it back.
    service.canPresent = [] { return false; };
    bool any = false;
    service.received = [&](const NotchAudioFeedback&) { any = true; };
    service.setActive(true);
    rig.bluetooth->announce({QStringLiteral("AirPods"), true});
    // Gives a waiting notice the chance to arrive; otherwise the check would pass merely because
    // nothing had been delivered yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(any);
}
