// A voice memo started against a sound server of the test's own, with the
// desktop's microphone check: with only the monitor of an output there is no
// microphone, and the memo says so instead of recording nothing in silence.
#include "widgets/personal/ProductivityService.h"

#include "platform/linux/LinuxPermissionProvider.h"
#include "platform/linux/PulseCaptureSources.h"
#include "platform/memory/MemoryAudioCapture.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "support/PrivateSoundServer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::PrivateSoundServer;
using pierlane::testsupport::waitUntil;

namespace {

struct MemoRig {
    QTemporaryDir music;
    MemoryUserDefaults defaults;
    std::shared_ptr<MemoryAudioCapture> capture = std::make_shared<MemoryAudioCapture>();
    std::unique_ptr<ProductivityService> service;

    explicit MemoRig(const QString& soundServer)
    {
        LinuxPermissionProvider::Endpoints endpoints;
        endpoints.soundServer = soundServer;
        ProductivityService::Environment environment;
        environment.audioCapture = capture;
        environment.permissions = std::make_shared<LinuxPermissionProvider>(endpoints, PulseCaptureSources::present);
        environment.musicFolder = [this] { return music.path(); };
        service = std::make_unique<ProductivityService>(false, &defaults, environment);
    }
    QStringList files() const
    {
        return QDir(QDir(music.path()).filePath(QStringLiteral("PierLane Recordings"))).entryList(QDir::Files);
    }
};

} // namespace

TEST(VoiceMemoSoundServer, OnlyAMonitorSourceSaysThereIsNoMicrophone)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.ready()) << "pulseaudio did not start";
    // Leave the output (and its monitor) alone: take the input away.
    ASSERT_TRUE(server.run({QStringLiteral("unload-module"), QStringLiteral("module-null-source")}));
    const QString sources = server.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")});
    ASSERT_TRUE(sources.contains(QStringLiteral(".monitor"))) << sources.toStdString();
    ASSERT_EQ(sources.trimmed().count(QLatin1Char('\n')), 0) << sources.toStdString();

    MemoRig rig(server.address());
    QElapsedTimer clock;
    clock.start();
    rig.service->startRecording();
    EXPECT_TRUE(rig.service->recordingRequested());
    // The check has a deadline of its own: the start ends, it never hangs.
    ASSERT_TRUE(waitUntil([&] { return !rig.service->recordingRequested(); }, 15000));
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_FALSE(rig.service->recording());
    EXPECT_EQ(rig.service->status(), QStringLiteral("No microphone is available"));
    EXPECT_TRUE(rig.capture->createdPaths().isEmpty());
    EXPECT_TRUE(rig.files().isEmpty());
}

TEST(VoiceMemoSoundServer, AnInputSourceRecords)
{
    PrivateSoundServer server;
    ASSERT_TRUE(server.ready()) << "pulseaudio did not start";

    MemoRig rig(server.address());
    rig.service->startRecording();
    ASSERT_TRUE(waitUntil([&] { return !rig.service->recordingRequested(); }, 15000));
    EXPECT_TRUE(rig.service->recording());
    EXPECT_EQ(rig.service->status(), std::nullopt);
    EXPECT_EQ(rig.capture->createdPaths().size(), 1);
    rig.service->stopRecording();
    EXPECT_EQ(rig.files().size(), 1);
}
