// The sound server's module against a private PulseAudio with a null output
// and a null input: the output through the module follows the server and
// writes reach it, and the microphone's read through the module finds the
// capture source, for the permission answers too.
#include "platform/ModuleAudioDevices.h"
#include "platform/ModuleCaptureSources.h"
#include "platform/linux/LinuxPermissionProvider.h"

#include "support/PrivateSoundServer.h"
#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using SoundServer = pierlane::testsupport::PrivateSoundServer;
using pierlane::testsupport::waitUntil;

namespace {

QString soundServerModuleFolder()
{
    return QFileInfo(testsupport::buildPath("pierlane_sound_server")).absolutePath();
}

bool levelNear(const std::optional<double>& level, double expected)
{
    return level && std::abs(*level - expected) < 0.001;
}

} // namespace

TEST(ModuleSoundServer, TheOutputThroughTheModuleFollowsTheServer)
{
    SoundServer server;
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(server.loadNullSink(QStringLiteral("desk"), QStringLiteral("DeskSpeakers")));
    server.pactl({QStringLiteral("set-default-sink"), QStringLiteral("desk")});
    server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("desk"), QStringLiteral("25%")});

    ModuleAudioDevices audio(server.address(), {soundServerModuleFolder()});
    QSignalSpy changed(&audio, &AudioDevices::changed);
    ASSERT_TRUE(waitUntil([&] {
        const AudioOutputReading reading = audio.defaultOutput();
        return audio.ready() && reading.name == QLatin1String("DeskSpeakers") && reading.volume == 0.25;
    }, 10000)) << audio.defaultOutput().name.toStdString();
    EXPECT_TRUE(audio.isLoaded());
    const quint32 device = audio.defaultOutput().device;
    EXPECT_NE(device, 0u);

    // A change on the server comes through the proxy.
    const qsizetype before = changed.size();
    ASSERT_TRUE(server.run({QStringLiteral("set-sink-volume"), QStringLiteral("desk"), QStringLiteral("40%")}));
    ASSERT_TRUE(waitUntil(
        [&] { return changed.size() > before && levelNear(audio.defaultOutput().volume, 0.4); }, 10000));

    // And a write reaches the server.
    ASSERT_TRUE(audio.setMuted(device, true));
    ASSERT_TRUE(waitUntil([&] {
        return server.pactl({QStringLiteral("get-sink-mute"), QStringLiteral("desk")}).contains(QStringLiteral("yes"));
    }, 10000));
    EXPECT_FALSE(audio.setMuted(device + 1, false));
}

TEST(ModuleSoundServer, TheMicrophonesReadThroughTheModuleFindsTheCaptureSource)
{
    SoundServer server;
    ASSERT_TRUE(server.ready());
    const ModuleCaptureSources read({soundServerModuleFolder()});
    EXPECT_TRUE(read(server.address(), std::chrono::milliseconds(2000)));
    EXPECT_TRUE(read.isLoaded());

    // The permission answers the application makes over it.
    LinuxPermissionProvider::Endpoints endpoints;
    endpoints.soundServer = server.address();
    LinuxPermissionProvider provider(endpoints, read);
    EXPECT_EQ(provider.microphone(), PermissionProvider::Status::authorized);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    endpoints.soundServer = QStringLiteral("unix:") + folder.filePath(QStringLiteral("no-server"));
    EXPECT_EQ(LinuxPermissionProvider(endpoints, read).microphone(), PermissionProvider::Status::notDetermined);
}
