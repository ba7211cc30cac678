// Volume, brightness and device notices in the resting notch, on the
// controller's scripted clock: how long each shows, a repeat keeping it up,
// and nothing shown while the notch may not present.
#include "notch/NotchPanelControllerFixture.h"

#include "music/NotchAudioFeedback.h"
#include "music/NotchAudioFeedbackService.h"
#include "platform/memory/MemoryAudioDevices.h"
#include "support/TestEnvironment.h"
#include "platform/AppNotifications.h"
#include "widgets/OverlayPrivacyController.h"

#include <QCoreApplication>

#include <functional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

using NotchAudioNoticeTest = NotchPanelControllerFixture;

// A level is a fraction of 1. The louder one is 0.5625, which its title rounds to 56%, while the
// device has no level at all and so belongs to the longer-lived notices.
const NotchAudioFeedback volume{QStringLiteral("Volume 50%"), QStringLiteral("speaker.wave.3.fill"), 0.5};
const NotchAudioFeedback louder{QStringLiteral("Volume 56%"), QStringLiteral("speaker.wave.3.fill"), 0.5625};
const NotchAudioFeedback device{QStringLiteral("AirPods Pro"), QStringLiteral("headphones"), std::nullopt};

// Needs both the flag and the very notice: the flag alone would not tell which one is up. An empty
// optional equals no notice, so nothing shown gives false.
bool shows(NotchPresentation& presentation, const NotchAudioFeedback& notice)
{
    return presentation.copied() && presentation.audioFeedback() == notice;
}

TEST_F(NotchAudioNoticeTest, ANoticeShowsForItsDuration)
{
    struct Case {
        const char* name;
        NotchAudioFeedback notice;
        double seconds;
    };
    // The time depends on whether there is a level, not on the kind of notice. Muted has the level
    // 0.0, which still counts as one and gives 1.3 seconds; volume without a level gets 2.0, like
    // a device.
    const Case cases[] = {
        {"with a level", volume, 1.3},
        {"muted", {QStringLiteral("Muted"), QStringLiteral("speaker.slash.fill"), 0.0}, 1.3},
        {"brightness", {QStringLiteral("Brightness"), QStringLiteral("sun.max.fill"), 0.7}, 1.3},
        {"a device", device, 2.0},
        {"volume without a level", {QStringLiteral("Volume"), QStringLiteral("speaker.wave.3.fill"), std::nullopt},
         2.0},
    };
    make();
    // Read before the first notice, to check that the frame returns to this width after each.
    const double restingWidth = controller->geometry()->frame.width();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller->showAudioFeedback(c.notice);
        EXPECT_TRUE(shows(presentation(), c.notice));
        EXPECT_EQ(presentation().feedbackTitle(), c.notice.title);
        EXPECT_EQ(presentation().feedbackSymbol(), c.notice.symbol);
        // Stops just short of the end and then steps just past it: for 1.3 seconds the notice is
        // looked for at 1.29 and must be gone at 1.31.
        advance(c.seconds - 0.01);
        EXPECT_TRUE(shows(presentation(), c.notice));
        advance(0.02);
        EXPECT_FALSE(presentation().copied());
        EXPECT_FALSE(presentation().audioFeedback().has_value());
        EXPECT_EQ(controller->geometry()->frame.width(), restingWidth);
    }
}

TEST_F(NotchAudioNoticeTest, TheOutputServicesNoticesShowInTheNotch)
{
    auto audio = std::make_shared<MemoryAudioDevices>();
    AudioOutputReading reading;
    reading.device = 7;
    reading.name = QStringLiteral("Speakers");
    reading.volume = 0.5;
    reading.channelVolumes = {0.5, 0.5};
    reading.muted = false;
    // In place before the controller is built, so this is the level the service starts from. It
    // must raise no notice, which is checked before the volume changes.
    audio->replaceReading(reading);
    NotchPanelEnvironment given = environment();
    given.hardware.audio = audio;
    // Built by hand because the scripted audio devices have to be in the environment when the
    // controller is constructed.
    controller = std::make_unique<NotchPanelController>(
        *store, *recorder, clipboard, dock, *preferences, privacy, nullptr,
        NotchFrameAnimator(std::make_unique<NotchScriptedFrameClock>(frames)),
        given);
    ASSERT_TRUE(controller->audioFeedback().isActive());
    ASSERT_FALSE(presentation().audioFeedback().has_value());

    // The overall volume and both channels move together from 0.5 to 0.75, so the reading stays
    // consistent.
    reading.volume = 0.75;
    reading.channelVolumes = {0.75, 0.75};
    audio->setReading(reading);
    // The change need not arrive within the call, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return presentation().audioFeedback().has_value(); }))
        << "the service's notice reaches the notch";
    EXPECT_TRUE(presentation().copied());
    EXPECT_EQ(presentation().audioFeedback(), controller->audioFeedback().event());
    // Fatal on failure, since the next line reads the level out of the optional.
    ASSERT_TRUE(presentation().audioFeedback()->level.has_value());
    EXPECT_DOUBLE_EQ(*presentation().audioFeedback()->level, 0.75);
}

// Times below count from the first notice of each part. In the first, the repeat at 1.0 moves the
// end from 1.3 to 2.3, so the notice is up at 2.29 and gone at 2.31.
TEST_F(NotchAudioNoticeTest, ARepeatedNoticeRestartsItsTime)
{
    make();
    controller->showAudioFeedback(volume);
    advance(1.0);
    controller->showAudioFeedback(volume);
    advance(1.0); // 2.0 after the first: held by the repeat
    EXPECT_TRUE(shows(presentation(), volume));
    advance(0.29);
    EXPECT_TRUE(shows(presentation(), volume));
    advance(0.02);
    EXPECT_FALSE(presentation().copied());

    // A new level takes the place of the old one and its time.
    controller->showAudioFeedback(volume);
    // The louder notice arrives at 1.2, before the old end at 1.3, and lasts until 2.5. At 2.4 it
    // still shows, so the first notice's end has not cut it short; at 2.51 it is gone.
    advance(1.2);
    controller->showAudioFeedback(louder);
    EXPECT_TRUE(shows(presentation(), louder));
    advance(1.2);
    EXPECT_TRUE(shows(presentation(), louder));
    advance(0.11);
    EXPECT_FALSE(presentation().copied());

    // A device notice after a level one runs for its own, longer time.
    controller->showAudioFeedback(volume);
    // The device notice starts at 1.0 and lasts 2.0 seconds: still up at 2.99, gone at 3.01.
    advance(1.0);
    controller->showAudioFeedback(device);
    advance(1.99);
    EXPECT_TRUE(shows(presentation(), device));
    advance(0.02);
    EXPECT_FALSE(presentation().copied());
}

TEST_F(NotchAudioNoticeTest, NothingShowsWhileTheNotchMayNotPresent)
{
    // `block` brings on one condition that forbids notices and `release` undoes it. The rows share
    // one controller, so a release that left something behind would spoil the next row.
    struct Case {
        const char* name;
        std::function<void()> block;
        std::function<void()> release;
    };
    // Posted with the dock as the sender, the same widget the controller was built with.
    auto suspend = [this](bool suspended) {
        notifications.post(NotificationName::compositorSuspensionChanged, QVariant::fromValue<QObject*>(&dock),
                           {{QStringLiteral("suspended"), suspended}});
    };
    auto presentationMode = [this](bool on) {
        privacy.setPresentationMode(on);
        // Runs what the change of mode has queued, so the notch has heard of it before a notice is
        // tried.
        QCoreApplication::processEvents();
    };
    const Case cases[] = {
        {"notices switched off", [this] { preferences->setAudioFeedbackEnabled(false); },
         [this] { preferences->setAudioFeedbackEnabled(true); }},
        {"the notch switched off", [this] { preferences->setEnabled(false); },
         [this] { preferences->setEnabled(true); }},
        {"the notch open", [this] { controller->expand(true); }, [this] { controller->collapse(); }},
        {"presentation mode", [=] { presentationMode(true); }, [=] { presentationMode(false); }},
        {"a blocked transition", [=] { suspend(true); }, [=] { suspend(false); }},
        {"a permission request under way", [this] { permissionPending = true; },
         [this] { permissionPending = false; }},
    };
    make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.block();
        controller->showAudioFeedback(volume);
        EXPECT_FALSE(presentation().audioFeedback().has_value());
        EXPECT_FALSE(presentation().copied());
        c.release();
        // Matters for the row that opened the notch: the collapse has to finish before the notch
        // rests and can show a notice again.
        finishAnimation();
        advance(0.5);
        // Once it may present again, the next notice shows.
        controller->showAudioFeedback(volume);
        EXPECT_TRUE(shows(presentation(), volume));
        // Just past the 1.3 seconds of a level notice, so the next row starts with nothing up.
        advance(1.31);
        EXPECT_FALSE(presentation().copied());
    }
}

TEST_F(NotchAudioNoticeTest, OpeningTheNotchEndsANotice)
{
    make();
    controller->showAudioFeedback(device);
    ASSERT_TRUE(shows(presentation(), device));
    controller->expand(true);
    // Checked before any time passes: the opening itself removes the notice, not the end of its
    // time.
    EXPECT_FALSE(presentation().audioFeedback().has_value());
    controller->collapse();
    finishAnimation();
    // Goes beyond the device notice's 2.0 seconds, to show that neither the collapse nor the rest
    // of its time brings it back.
    advance(2.1);
    EXPECT_FALSE(presentation().audioFeedback().has_value());
    EXPECT_FALSE(presentation().copied());
}

} // namespace
