// The kit's sound toggles against a real PulseAudio server of the test's own
// (a null output and a null input, its socket and folders in a temporary
// folder) through the real pactl: the level set is the server's level, and
// once the server is gone a toggle keeps the state it showed and says so.
#include "widgets/utility/UtilityKit.h"

#include "platform/linux/LinuxSystemControls.h"
#include "support/PrivateSoundServer.h"
#include "support/TestEnvironment.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

TEST(UtilityKitSoundServerTest, volumeAndMicrophoneFollowTheServerAndKeepTheirStateWhenItIsGone)
{
    const QString pactlPath = LinuxSystemControls::Programs::standard().pactl;
    if (pactlPath.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
        GTEST_SKIP() << "pulseaudio and pactl are needed (scripts/setup installs them)";
    PrivateSoundServer server;
    ASSERT_TRUE(server.ready()) << "the private PulseAudio server did not start";

    LinuxSystemControls::Programs programs;
    programs.pactl = pactlPath;
    UtilityKit kit(false);
    kit.setSystemControls(
        std::make_shared<LinuxSystemControls>(programs, LinuxSystemControls::Endpoints{QString(), server.address(), QString(), QString()}));

    kit.setVolume(0.42);
    ASSERT_TRUE(waitUntil([&] { return kit.volume() == 0.42; })) << kit.systemStatus().toStdString();
    EXPECT_TRUE(server.pactl({QStringLiteral("get-sink-volume"), QStringLiteral("@DEFAULT_SINK@")}).contains(QStringLiteral("42%")));
    EXPECT_FALSE(kit.muted());

    kit.toggleMute();
    ASSERT_TRUE(waitUntil([&] { return kit.muted(); }));
    EXPECT_EQ(server.pactl({QStringLiteral("get-sink-mute"), QStringLiteral("@DEFAULT_SINK@")}).trimmed(), QStringLiteral("Mute: yes"));

    kit.toggleMicMute();
    ASSERT_TRUE(waitUntil([&] { return kit.micStatus() == QStringLiteral("Muted"); }));
    EXPECT_TRUE(kit.micMuted());
    EXPECT_EQ(server.pactl({QStringLiteral("get-source-mute"), QStringLiteral("@DEFAULT_SOURCE@")}).trimmed(), QStringLiteral("Mute: yes"));

    server.stop();
    kit.toggleMicMute();
    ASSERT_TRUE(waitUntil([&] { return kit.micStatus() == QStringLiteral("Could not change the microphone"); }));
    EXPECT_TRUE(kit.micMuted());
    kit.setVolume(0.1);
    ASSERT_TRUE(waitUntil([&] { return kit.systemStatus() == QStringLiteral("Could not change the volume"); }));
    EXPECT_DOUBLE_EQ(kit.volume(), 0.42);
    EXPECT_TRUE(kit.muted());
}
