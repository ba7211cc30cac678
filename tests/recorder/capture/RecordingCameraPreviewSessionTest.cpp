// The webcam preview's picture: frames only while the preview runs, the
// newest one kept, none after it stops, and one notice at a time however
// many frames arrive.
#include "recorder/capture/RecordingCameraCapture.h"
#include "recorder/capture/RecordingCameraPreviewSession.h"

#include "platform/memory/MemoryCameraCapture.h"
#include "platform/memory/MemoryMediaFileEncoder.h"
#include "support/TestEnvironment.h"

#include <QImage>

#include <gtest/gtest.h>

#include <thread>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

QImage solid(const QColor& colour)
{
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

TEST(RecordingCameraPreviewSession, KeepsTheNewestFrameOnlyWhileRunning)
{
    RecordingCameraPreviewSession session;
    int notices = 0;
    QObject::connect(&session, &RecordingCameraPreviewSession::frameChanged, [&] { ++notices; });
    session.deliver(solid(Qt::red));
    EXPECT_TRUE(session.frame().isNull()); // not running: nothing to show

    session.setRunning(true);
    // Many frames from another thread before the main thread looks: one
    // notice, and the newest frame.
    std::thread pipeline([&] {
        for (int i = 0; i < 50; ++i)
            session.deliver(solid(i == 49 ? Qt::blue : Qt::green));
    });
    pipeline.join();
    ASSERT_TRUE(waitUntil([&] { return notices > 0; }, 2000));
    spinFor(20);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(session.frame().pixelColor(0, 0), QColor(Qt::blue));

    session.setRunning(false);
    EXPECT_TRUE(session.frame().isNull());
    ASSERT_TRUE(waitUntil([&] { return notices == 2; }, 2000));
}

TEST(RecordingCameraPreviewSession, FollowsTheCaptureStartingAndStoppingItsPreview)
{
    MemoryCameraCapture camera;
    camera.setDevices({QStringLiteral("/dev/video0")});
    camera.setClip({solid(Qt::red)});
    MemoryMediaFileEncoder encoder;
    int sinkFrames = 0;
    std::mutex sinkMutex;
    RecordingCameraCapture capture(
        camera, [] { return QList<RecordingCameraCapture::Camera>{{QStringLiteral("/dev/video0"), QStringLiteral("Cam")}}; },
        encoder, [&](const CameraFrame&) {
            std::lock_guard lock(sinkMutex);
            ++sinkFrames;
        });
    RecordingCameraPreviewSession& session = capture.previewSession();
    EXPECT_FALSE(session.isRunning());

    capture.startPreview(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !session.frame().isNull(); }, 3000));
    EXPECT_TRUE(session.isRunning());
    EXPECT_EQ(session.frame().pixelColor(10, 10), QColor(Qt::red));
    {
        // The capture's own preview receiver still gets every frame.
        std::lock_guard lock(sinkMutex);
        EXPECT_GT(sinkFrames, 0);
    }

    capture.stopPreview();
    ASSERT_TRUE(waitUntil([&] { return !session.isRunning(); }, 3000));
    spinFor(50);
    EXPECT_TRUE(session.frame().isNull());
}
