// The output feedback service on a private PulseAudio: every pactl change of
// the default sink's volume or mute, and every change of the default sink,
// gives exactly one notice; switching on and changes of other sinks give
// none.
#include "music/NotchAudioFeedbackService.h"
#include "platform/linux/PulseAudioDevices.h"
#include "support/PrivateSoundServer.h"
#include "support/TestEnvironment.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::PrivateSoundServer;
using pierlane::testsupport::waitUntil;

// Drives a NotchAudioFeedbackService over a PulseAudioDevices that is bound to a server of the
// test's own, with pactl commands as the source of change. A change travels from the server
// through the device object to the service, whose eventChanged handler copies the current event
// into a list. The tests compare that whole list with the expected one, so a surplus, missing or
// misplaced notice fails them. The first test switches the service on after the device object has
// caught up, the second without waiting for it.
TEST(NotchAudioFeedbackPulse, EachChangeOfTheDefaultOutputGivesExactlyOneNotice)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(server.loadNullSink(QStringLiteral("desk"), QStringLiteral("DeskSpeakers")));
    ASSERT_TRUE(server.loadNullSink(QStringLiteral("phones"), QStringLiteral("AirPods-Max")));
    server.pactl({QStringLiteral("set-default-sink"), QStringLiteral("desk")});
    server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("desk"), QStringLiteral("50%")});
    server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("phones"), QStringLiteral("30%")});

    NotchHardwareEnvironment environment;
    auto audio = std::make_shared<PulseAudioDevices>(server.address());
    environment.audio = audio;
    // pactl addresses the sink as desk, while the device object reports it as DeskSpeakers. The
    // wait ends once the starting level of 50% has arrived, so the first step is a real change
    // from 0.5 to 0.75.
    ASSERT_TRUE(waitUntil([&] {
        return audio->defaultOutput().name == QLatin1String("DeskSpeakers") && audio->defaultOutput().volume == 0.5;
    }, 10000));

    NotchAudioFeedbackService service(environment);
    service.canPresent = [] { return true; };
    QList<NotchAudioFeedback> notices;
    // Connected before the service is switched on, so a notice given by switching on would land in
    // the list too. A signal with an empty event adds nothing.
    QObject::connect(&service, &NotchAudioFeedbackService::eventChanged, &service, [&] {
        if (service.event())
            notices.append(*service.event());
    });
    service.setActive(true);

    struct Step {
        QStringList command;
        std::optional<NotchAudioFeedback> notice; // none: the change is not ours
    };
    // The steps build on each other: unmuting shows 75% again because the first step set it, and
    // phones counts only after it has become the default. A switch of the default names the sink
    // and carries no level.
    const Step steps[] = {
        {{QStringLiteral("set-sink-volume"), QStringLiteral("desk"), QStringLiteral("75%")},
         NotchAudioFeedback{QStringLiteral("Volume 75%"), QStringLiteral("speaker.wave.3.fill"), 0.75}},
        {{QStringLiteral("set-sink-mute"), QStringLiteral("desk"), QStringLiteral("1")},
         NotchAudioFeedback{QStringLiteral("Muted"), QStringLiteral("speaker.slash.fill"), 0.0}},
        {{QStringLiteral("set-sink-mute"), QStringLiteral("desk"), QStringLiteral("0")},
         NotchAudioFeedback{QStringLiteral("Volume 75%"), QStringLiteral("speaker.wave.3.fill"), 0.75}},
        {{QStringLiteral("set-sink-volume"), QStringLiteral("phones"), QStringLiteral("10%")}, std::nullopt},
        {{QStringLiteral("set-default-sink"), QStringLiteral("phones")},
         NotchAudioFeedback{QStringLiteral("AirPods-Max"), QStringLiteral("headphones"), std::nullopt}},
        {{QStringLiteral("set-sink-volume"), QStringLiteral("phones"), QStringLiteral("0%")},
         NotchAudioFeedback{QStringLiteral("Volume 0%"), QStringLiteral("speaker.slash.fill"), 0.0}},
        {{QStringLiteral("set-default-sink"), QStringLiteral("desk")},
         NotchAudioFeedback{QStringLiteral("DeskSpeakers"), QStringLiteral("speaker.wave.2"), std::nullopt}},
    };
    QList<NotchAudioFeedback> expected;
    for (const Step& step : steps) {
        ASSERT_TRUE(server.run(step.command)) << step.command.join(' ').toStdString();
        if (!step.notice)
            continue;
        expected.append(*step.notice);
        // Each notice is awaited before the next command, so two changes can't run together. With
        // >= a surplus notice doesn't stall the wait; the final comparison finds it.
        ASSERT_TRUE(waitUntil([&] { return notices.size() >= expected.size(); }, 10000))
            << step.command.join(' ').toStdString();
    }
    // A last change closes the list: any notice too many would sit before it.
    server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("desk"), QStringLiteral("25%")});
    expected.append(NotchAudioFeedback{QStringLiteral("Volume 25%"), QStringLiteral("speaker.wave.3.fill"), 0.25});
    ASSERT_TRUE(waitUntil([&] { return notices.size() >= expected.size(); }, 10000));
    EXPECT_EQ(notices, expected);
    // Index 3 is the switch to phones, since the change of phones before it gave no notice.
    EXPECT_EQ(notices.at(3).accessory(), NotchAudioAccessory::headphones);
}

TEST(NotchAudioFeedbackPulse, SwitchedOnBeforeTheServerAnsweredItShowsNothingForTheFirstAnswer)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(server.run({QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"),
                                            QStringLiteral("50%")}));

    // Switched on at once, as at the application's start.
    NotchHardwareEnvironment environment;
    auto audio = std::make_shared<PulseAudioDevices>(server.address());
    environment.audio = audio;
    NotchAudioFeedbackService service(environment);
    service.canPresent = [] { return true; };
    QList<NotchAudioFeedback> notices;
    QObject::connect(&service, &NotchAudioFeedbackService::eventChanged, &service, [&] {
        if (service.event())
            notices.append(*service.event());
    });
    service.setActive(true);
    // The service has taken the first answer as the known state.
    ASSERT_TRUE(waitUntil([&] {
        // The level alone isn't enough: while a reread is still scheduled, a notice could follow
        // after the empty list has been checked.
        return audio->ready() && service.previous().level == 0.5 && !service.rereadScheduled();
    }, 10000));
    EXPECT_TRUE(notices.isEmpty());

    // A real change must still come through, which shows that the list was empty for want of
    // changes and not because the service was idle.
    ASSERT_TRUE(server.run({QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"),
                                            QStringLiteral("25%")}));
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }, 10000));
    EXPECT_EQ(notices, (QList<NotchAudioFeedback>{
                           NotchAudioFeedback{QStringLiteral("Volume 25%"), QStringLiteral("speaker.wave.3.fill"), 0.25}}));
}
