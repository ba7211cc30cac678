// The output feedback service over an in-memory output: what it publishes
// when the output changes, how a burst becomes one notice, and how the
// change the media keys caused themselves is not shown twice.
#include "music/NotchAudioFeedbackService.h"
#include "music/NotchHardwareFeedbackService.h"
#include "platform/memory/MemoryAudioDevices.h"
#include "platform/memory/MemoryBacklight.h"
#include "platform/memory/MemoryMediaKeys.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

// The one level also fills the pair after it, so both entries always agree with the overall level.
AudioOutputReading output(quint32 device, const QString& name, std::optional<double> level, bool muted = false)
{
    return AudioOutputReading{device, name, {}, false, level, {level, level}, muted};
}

// The service over in-memory hardware, with every published assignment
// recorded and a clock the test moves.
struct ServiceRig {
    std::shared_ptr<MemoryAudioDevices> audio = std::make_shared<MemoryAudioDevices>();
    std::shared_ptr<MemoryMediaKeys> keys = std::make_shared<MemoryMediaKeys>();
    std::shared_ptr<MemoryBacklight> backlight = std::make_shared<MemoryBacklight>();
    double clock = 50;
    // On by default, so that brightness changes do not ramp; the brightness test switches it off
    // because it needs the ramp.
    bool reduceMotion = true;
    std::unique_ptr<NotchAudioFeedbackService> service;
    QList<std::optional<NotchAudioFeedback>> published;

    ServiceRig()
    {
        // Set before the service exists, so this is the state it finds and not a change it could
        // report.
        audio->replaceReading(output(3, QStringLiteral("Speakers"), 0.5));
        NotchHardwareEnvironment environment;
        environment.audio = audio;
        environment.keys = keys;
        environment.backlight = backlight;
        // Both lambdas read the rig's fields at the time of the call, so a test can move the clock
        // or switch motion later. They hold the rig's address, so a rig has to stay where it was
        // made.
        environment.uptime = [this] { return clock; };
        environment.reduceMotion = [this] { return reduceMotion; };
        service = std::make_unique<NotchAudioFeedbackService>(environment);
        service->canPresent = [] { return true; };
        // Records the event as it stands at each signal. Clearing the notice is recorded as well,
        // as an empty entry, so the size of the list counts signals and not only visible notices.
        QObject::connect(service.get(), &NotchAudioFeedbackService::eventChanged, service.get(),
                         [this] { published.append(service->event()); });
    }

    // The output changes and the coalescing window passes.
    void change(const AudioOutputReading& reading)
    {
        // Only schedules a reread; the notice comes from settle().
        audio->setReading(reading);
        settle();
    }
    void settle()
    {
        // Does the scheduled reread at once instead of waiting for the timer. Without the check a
        // test would force a reread that the service itself never asked for.
        if (service->rereadScheduled())
            service->reread();
    }
    // Empty both when nothing was published and when the last signal cleared the notice, so the
    // tests compare the size as well.
    std::optional<NotchAudioFeedback> last() const { return published.isEmpty() ? std::nullopt : published.last(); }
};

// The symbol is fixed, which fits the levels used here, 0.5 to 0.8; a silent output has another
// one.
NotchAudioFeedback volume(double level)
{
    return {NotchAudioHardware::volumeTitle(level), QStringLiteral("speaker.wave.3.fill"), level};
}

} // namespace

TEST(NotchAudioFeedbackService, SwitchingOnShowsNothingAndTheNextChangeDoes)
{
    ServiceRig rig;
    rig.service->setActive(true);
    EXPECT_TRUE(rig.published.isEmpty());
    // Switching on stores the current output as the state to compare with, which is why 0.75 below
    // is a change and 0.5 was not.
    EXPECT_EQ(rig.service->previous().level, 0.5);
    rig.change(output(3, QStringLiteral("Speakers"), 0.75));
    EXPECT_EQ(rig.published, (QList<std::optional<NotchAudioFeedback>>{volume(0.75)}));
}

TEST(NotchAudioFeedbackService, ASoundServerThatAnswersAfterSwitchingOnShowsNothing)
{
    ServiceRig rig;
    // Not ready and without an output: the empty reading means "not known yet", so the first real
    // one becomes the starting state.
    rig.audio->isReady = false;
    rig.audio->replaceReading(AudioOutputReading{});
    rig.service->setActive(true);
    // The first answer names the output: known, not a change.
    rig.audio->isReady = true;
    rig.change(output(3, QStringLiteral("Speakers"), 0.5));
    EXPECT_TRUE(rig.published.isEmpty());
    rig.change(output(3, QStringLiteral("Speakers"), 0.75));
    EXPECT_EQ(rig.published, (QList<std::optional<NotchAudioFeedback>>{volume(0.75)}));

    // Once answered, an output that appears later is a change.
    ServiceRig later;
    // The same empty reading, but from a server that is ready, means "no output". The speakers
    // that appear next are therefore a change, and the notice names the device without a level.
    later.audio->replaceReading(AudioOutputReading{});
    later.service->setActive(true);
    later.change(output(3, QStringLiteral("Speakers"), 0.5));
    EXPECT_EQ(later.published, (QList<std::optional<NotchAudioFeedback>>{
                                   NotchAudioFeedback{QStringLiteral("Speakers"), QStringLiteral("speaker.wave.2"),
                                                      std::nullopt}}));
}

// The steps run on one service and each is compared with the one before, so their order matters. A
// new device id gives a notice with the name and no level, even though the level and the mute
// state change with it. A new name under the same id gives none.
TEST(NotchAudioFeedbackService, OutputChangesGiveTheirNotices)
{
    struct Step {
        AudioOutputReading reading;
        std::optional<NotchAudioFeedback> notice; // none: nothing published
    };
    const Step steps[] = {
        {output(3, QStringLiteral("Speakers"), 0.0), NotchAudioFeedback{QStringLiteral("Volume 0%"),
                                                                        QStringLiteral("speaker.slash.fill"), 0.0}},
        {output(3, QStringLiteral("Speakers"), 0.0, true),
         NotchAudioFeedback{QStringLiteral("Muted"), QStringLiteral("speaker.slash.fill"), 0.0}},
        {output(3, QStringLiteral("Speakers renamed"), 0.0, true), std::nullopt},
        {output(8, QStringLiteral("AirPods Max"), 0.3),
         NotchAudioFeedback{QStringLiteral("AirPods Max"), QStringLiteral("headphones"), std::nullopt}},
        {output(9, QStringLiteral("Studio Display Speakers"), 0.3),
         NotchAudioFeedback{QStringLiteral("Studio Display Speakers"), QStringLiteral("speaker.wave.2"), std::nullopt}},
        {AudioOutputReading{}, std::nullopt},
        {output(9, QStringLiteral("Studio Display Speakers"), 0.3),
         NotchAudioFeedback{QStringLiteral("Studio Display Speakers"), QStringLiteral("speaker.wave.2"), std::nullopt}},
    };
    ServiceRig rig;
    rig.service->setActive(true);
    for (const Step& step : steps) {
        const qsizetype before = rig.published.size();
        rig.change(step.reading);
        if (step.notice) {
            // Stops the test on a miss, since the later steps build on this one. The empty reading
            // publishes nothing but is remembered, so the same display returning afterwards is
            // announced again.
            ASSERT_EQ(rig.published.size(), before + 1) << step.reading.name.toStdString();
            EXPECT_EQ(rig.last(), step.notice);
        } else {
            EXPECT_EQ(rig.published.size(), before) << step.reading.name.toStdString();
        }
    }
    // The third notice is the AirPods Max's.
    ASSERT_TRUE(rig.published.at(2));
    // The renamed speakers published nothing, so volume, mute and the AirPods Max are entries 0, 1
    // and 2.
    EXPECT_EQ(rig.published.at(2)->accessory(), NotchAudioAccessory::headphones);
}

TEST(NotchAudioFeedbackService, ABurstWithinTheWindowGivesOneNoticeForTheFinalState)
{
    ServiceRig rig;
    rig.service->setActive(true);
    rig.audio->setReading(output(3, QStringLiteral("Speakers"), 0.6));
    rig.audio->setReading(output(3, QStringLiteral("Speakers"), 0.7));
    rig.audio->setReading(output(3, QStringLiteral("Speakers"), 0.8));
    EXPECT_TRUE(rig.published.isEmpty());
    // Waits for the service's own timer instead of calling settle(), as the window itself is under
    // test here.
    ASSERT_TRUE(waitUntil([&] { return !rig.published.isEmpty(); }, 5000));
    // Gives a second, unwanted notice the chance to arrive before the list is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.published, (QList<std::optional<NotchAudioFeedback>>{volume(0.8)}));
}

// The third notice equals the first and must still be signalled, as the output changed in between.
// Comparing notices to save a signal would lose it.
TEST(NotchAudioFeedbackService, AnEqualNoticeIsPublishedAgain)
{
    ServiceRig rig;
    rig.service->setActive(true);
    rig.change(output(3, QStringLiteral("Speakers"), 0.75));
    rig.change(output(3, QStringLiteral("Speakers"), 0.5));
    rig.change(output(3, QStringLiteral("Speakers"), 0.75));
    EXPECT_EQ(rig.published, (QList<std::optional<NotchAudioFeedback>>{volume(0.75), volume(0.5), volume(0.75)}));
}

TEST(NotchAudioFeedbackService, TheKeysOwnChangeIsNotShownTwice)
{
    ServiceRig rig;
    rig.service->setActive(true);
    // Volume up by key: one notice of the key's own.
    EXPECT_TRUE(rig.keys->deliver({MediaKeyEvent::Type::keyDown, MediaKeyCode::soundUp, {}}));
    // Runs pending events so that the key's notice has arrived before it is counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(rig.published.size(), 1);
    // One key step is 1/16: 0.5 + 0.0625 = 0.5625. The key's own notice is titled plain "Volume",
    // without the percentage that a change of the output gets.
    EXPECT_EQ(rig.last(), (NotchAudioFeedback{QStringLiteral("Volume"), QStringLiteral("speaker.wave.3.fill"), 0.5625}));

    struct Echo {
        const char* label;
        double after;    // seconds after the key
        AudioOutputReading reading;
        bool shown;
    };
    // A change is taken for the key's echo only if time, level and mute state all fit. 0.58 is
    // 0.0175 from the key's 0.5625 and is dropped; 0.7 is 0.1375 away and is shown. The last row
    // is only 0.0125 away but comes too late, so it is shown.
    const Echo echoes[] = {
        {"the key's own change, within the window", 0.1, output(3, QStringLiteral("Speakers"), 0.58), false},
        {"a level far from the key's", 0.2, output(3, QStringLiteral("Speakers"), 0.7), true},
        {"muted meanwhile", 0.3, output(3, QStringLiteral("Speakers"), 0.5625, true), true},
        {"back to the key's level and state", 0.4, output(3, QStringLiteral("Speakers"), 0.5625), false},
        {"after the window", 0.7, output(3, QStringLiteral("Speakers"), 0.55), true},
    };
    // Kept apart from the moving clock, so that each delay counts from the key press and not from
    // the previous row.
    const double pressed = rig.clock;
    for (const Echo& echo : echoes) {
        rig.clock = pressed + echo.after;
        const qsizetype before = rig.published.size();
        rig.change(echo.reading);
        EXPECT_EQ(rig.published.size(), before + (echo.shown ? 1 : 0)) << echo.label;
    }
}

TEST(NotchAudioFeedbackService, AfterAMuteKeyWithoutVolumeSameStateChangesAreDropped)
{
    ServiceRig rig;
    // An output without a volume leaves the key's echo with no level to compare. Only the mute
    // state can then tell the key's own change from another, so the muted 0.4 below is dropped
    // inside the window.
    rig.audio->replaceReading(output(3, QStringLiteral("HDMI"), std::nullopt));
    rig.service->setActive(true);
    EXPECT_TRUE(rig.keys->deliver({MediaKeyEvent::Type::keyDown, MediaKeyCode::mute, {}}));
    QCoreApplication::processEvents();
    ASSERT_EQ(rig.published.size(), 1);
    rig.clock += 0.3;
    rig.change(output(3, QStringLiteral("HDMI"), 0.4, true));
    EXPECT_EQ(rig.published.size(), 1);
}

TEST(NotchAudioFeedbackService, SwitchedOffItPublishesNothing)
{
    ServiceRig rig;
    rig.service->setActive(true);
    // Leaves a reread pending, so that switching off has something to cancel.
    rig.audio->setReading(output(3, QStringLiteral("Speakers"), 0.6));
    EXPECT_TRUE(rig.service->rereadScheduled());
    rig.service->setActive(false);
    EXPECT_FALSE(rig.service->rereadScheduled());
    EXPECT_FALSE(rig.service->listening());
    EXPECT_FALSE(rig.keys->isInstalled());
    EXPECT_EQ(rig.service->event(), std::nullopt);
    // Minus infinity puts the last key press infinitely far back, so no later change can be
    // mistaken for its echo.
    EXPECT_EQ(rig.service->hardware().control().echo.time, -std::numeric_limits<double>::infinity());
    // Drops what was recorded up to and during switching off; only what follows counts.
    rig.published.clear();
    rig.audio->setReading(output(3, QStringLiteral("Speakers"), 0.9));
    // Lets real time pass, so that a reread wrongly scheduled by the change would show up.
    testsupport::spinFor(100);
    EXPECT_TRUE(rig.published.isEmpty());
    EXPECT_EQ(rig.service->event(), std::nullopt);
    // Switching on again takes the output as it is then.
    rig.service->setActive(true);
    EXPECT_EQ(rig.service->previous().level, 0.9);
    EXPECT_TRUE(rig.published.isEmpty());
}

TEST(NotchAudioFeedbackService, BrightnessCorrectionsArePublishedWhileActive)
{
    // A panel that keeps its level whatever is written to it.
    ServiceRig rig;
    // Without motion there would be no ramp, and the correction at its end is what this test is
    // about.
    rig.reduceMotion = false;
    rig.backlight->levels[1] = 0.4;
    rig.backlight->ignoringWrites = {1};
    rig.service->setActive(true);
    NotchHardwareControl& control = rig.service->hardware().control();
    const auto brightness = [](double level) {
        return NotchAudioFeedback{QStringLiteral("Brightness"), QStringLiteral("sun.max.fill"), level};
    };

    ASSERT_TRUE(rig.keys->deliver({MediaKeyEvent::Type::keyDown, MediaKeyCode::brightnessUp, {}}));
    // The notice may come later than the key call returns, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return !rig.published.isEmpty(); }));
    // The first notice shows the level being aimed at, before it is known whether the panel
    // follows.
    EXPECT_EQ(rig.last(), brightness(0.4 + NotchHardwareKey::step));
    ASSERT_TRUE(control.rampTimerRunning());
    // The ramp reads the test's clock, so it ends only when the clock is moved past its duration
    // and a tick is made by hand.
    rig.clock += NotchHardwareControl::rampDuration + 0.05;
    control.tickRamp();
    EXPECT_FALSE(control.rampTimerRunning());
    EXPECT_EQ(rig.last(), brightness(0.4)) << "the level the panel really took";

    // A ramp that ends after switching off publishes nothing.
    EXPECT_TRUE(rig.keys->deliver({MediaKeyEvent::Type::keyUp, MediaKeyCode::brightnessUp, {}}));
    ASSERT_TRUE(rig.keys->deliver({MediaKeyEvent::Type::keyDown, MediaKeyCode::brightnessUp, {}}));
    // The third entry follows the first target and its correction, and shows that a new ramp is
    // under way before the service is switched off.
    ASSERT_TRUE(waitUntil([&] { return rig.published.size() == 3; }));
    rig.service->setActive(false);
    // Taken after switching off, because that itself records the cleared notice; only the late end
    // of the ramp must add nothing.
    const qsizetype afterOff = rig.published.size();
    rig.clock += NotchHardwareControl::rampDuration + 0.05;
    control.tickRamp();
    EXPECT_EQ(rig.published.size(), afterOff);
    EXPECT_EQ(rig.last(), std::nullopt);
}

TEST(NotchAudioFeedbackService, KeysGoToTheDesktopWhileTheOwnerCannotShow)
{
    ServiceRig rig;
    bool present = false;
    rig.service->canPresent = [&] { return present; };
    rig.service->setActive(true);
    // False means the key was not taken and is left to the desktop, so the output must not have
    // been written to either.
    EXPECT_FALSE(rig.keys->deliver({MediaKeyEvent::Type::keyDown, MediaKeyCode::soundUp, {}}));
    EXPECT_TRUE(rig.audio->writes.isEmpty());
    // The callback sees this variable by reference and is asked again for the next key, so the
    // service need not be switched off and on.
    present = true;
    EXPECT_TRUE(rig.keys->deliver({MediaKeyEvent::Type::keyDown, MediaKeyCode::soundUp, {}}));
}
