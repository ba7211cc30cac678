// The microphones a recording can take, listed from a private PulseAudio
// with a null output (whose monitor is no microphone) and null inputs.
#include "platform/ModuleCaptureSources.h"
#include "platform/linux/LinuxCaptureDevices.h"
#include "platform/linux/PulseCaptureSources.h"

#include "support/PrivateSoundServer.h"
#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using SoundServer = pierlane::testsupport::PrivateSoundServer;

namespace {

// Success is read from the output: pactl prints the index of a module it has loaded, so empty text
// means the load failed. The descriptions passed in hold no blank, because PulseAudio splits
// module arguments at blanks unless they are quoted.
bool loadNullSource(const SoundServer& server, const QString& name, const QString& description)
{
    return !server
                .pactl({QStringLiteral("load-module"), QStringLiteral("module-null-source"),
                        QStringLiteral("source_name=") + name,
                        QStringLiteral("description=") + description})
                .isEmpty();
}

TEST(PulseCaptureSources, MicrophonesAreTheSourcesThatAreNoMonitorsWithTheDefaultFirst)
{
    SoundServer server;
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(loadNullSource(server, QStringLiteral("desk-mic"), QStringLiteral("DeskMic")));
    ASSERT_TRUE(loadNullSource(server, QStringLiteral("headset"), QStringLiteral("Headset")));
    struct Case {
        const char* defaultSource;
        QList<CaptureDevice> expected;
    };
    // No test loads this source; the expected lists count on the server having it already, ahead
    // of the two loaded above.
    const CaptureDevice nullInput{QStringLiteral("source.null"), QStringLiteral("Null Input")};
    const CaptureDevice desk{QStringLiteral("desk-mic"), QStringLiteral("DeskMic")};
    const CaptureDevice headset{QStringLiteral("headset"), QStringLiteral("Headset")};
    // The default moves to the front and the rest keep the server's order. The server holds
    // source.null, desk-mic, headset; with headset as the default the list becomes headset,
    // source.null, desk-mic.
    const Case cases[] = {
        {"headset", {headset, nullInput, desk}},
        {"desk-mic", {desk, nullInput, headset}},
        {"source.null", {nullInput, desk, headset}},
        // A monitor as the default is no microphone: the server's order.
        {"null.monitor", {nullInput, desk, headset}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultSource);
        // One server serves all the cases, so a default that failed to change would leave the
        // previous case's order in place.
        ASSERT_TRUE(server.run({QStringLiteral("set-default-source"), QString::fromUtf8(c.defaultSource)}));
        const std::optional<QList<CaptureDevice>> found =
            PulseCaptureSources::sources(server.address(), std::chrono::milliseconds(5000));
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, c.expected);
        EXPECT_TRUE(PulseCaptureSources::present(server.address(), std::chrono::milliseconds(5000)));
    }
}

TEST(PulseCaptureSources, NoServerListsNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder exists but is empty, so the address names a socket that nobody listens on.
    const QString nobody = QStringLiteral("unix:") + folder.filePath(QStringLiteral("native"));
    // No value, rather than an empty list: a caller can tell an unreachable server from one
    // without microphones.
    EXPECT_EQ(PulseCaptureSources::sources(nobody, std::chrono::milliseconds(2000)), std::nullopt);
    EXPECT_FALSE(PulseCaptureSources::present(nobody, std::chrono::milliseconds(2000)));
}

TEST(PulseCaptureSources, TheModuleAndTheDesktopListTheSameMicrophones)
{
    SoundServer server;
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(loadNullSource(server, QStringLiteral("desk-mic"), QStringLiteral("DeskMic")));
    // Without this, desk-mic would not be sure of its place before source.null, which the server
    // lists first.
    ASSERT_TRUE(server.run({QStringLiteral("set-default-source"), QStringLiteral("desk-mic")}));
    const QList<CaptureDevice> expected{{QStringLiteral("desk-mic"), QStringLiteral("DeskMic")},
                                        {QStringLiteral("source.null"), QStringLiteral("Null Input")}};

    const ModuleCaptureSources module({QFileInfo(testsupport::buildPath("pierlane_sound_server")).absolutePath()});
    EXPECT_EQ(module.sources(server.address(), std::chrono::milliseconds(5000)), expected);
    EXPECT_TRUE(module.isLoaded());

    QTemporaryDir noCameras;
    ASSERT_TRUE(noCameras.isValid());
    // The lambda keeps its own copy of the module object. The empty folder takes the place of the
    // device folder, so cameras of the machine running the test cannot appear in the list.
    LinuxCaptureDevices devices(
        [module](const QString& address, std::chrono::milliseconds deadline) {
            return module.sources(address, deadline);
        },
        server.address(), noCameras.path());
    EXPECT_EQ(devices.microphones(), expected);
    EXPECT_EQ(devices.cameras(), QList<CaptureDevice>());

    // Without a module to load, no microphone.
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const ModuleCaptureSources missing({empty.path()});
    // The server still runs and still has both microphones, so the empty list comes from the
    // absent module alone.
    EXPECT_EQ(missing.sources(server.address(), std::chrono::milliseconds(2000)), QList<CaptureDevice>());
    EXPECT_FALSE(missing.isLoaded());
}

} // namespace
