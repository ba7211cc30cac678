// The test camera: the devices it knows open, the others fail like a missing
// device, and a stopped pipeline never calls its sink again.
#include "platform/memory/MemoryCameraCapture.h"

#include "foundation/MonotonicClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace pierlane;

namespace {

// One row of the open test. The failure text is compared exactly, so a row that opens also checks
// that no text was left behind.
struct MemoryCameraOpenCase {
    const char* name;
    QString device;
    CameraCapture::Request request;
    bool opens;
    QString failure;
};

} // namespace

TEST(MemoryCameraCapture, OpensOnlyTheDevicesItKnowsInAModeThatCanBeMade)
{
    const MemoryCameraOpenCase cases[] = {
        {"a known device", QStringLiteral("/dev/video0"), {}, true, {}},
        {"an unknown device", QStringLiteral("/dev/video7"), {}, false,
         QStringLiteral("The camera “/dev/video7” could not be opened: No such device.")},
        {"a busy device", QStringLiteral("/dev/video1"), {}, false, QStringLiteral("Device or resource busy")},
        {"no size", QStringLiteral("/dev/video0"), {QSize(0, 0), 30}, false,
         QStringLiteral("The camera “/dev/video0” could not be set to the requested mode.")},
        {"no rate", QStringLiteral("/dev/video0"), {QSize(1280, 720), 0}, false,
         QStringLiteral("The camera “/dev/video0” could not be set to the requested mode.")},
    };
    for (const MemoryCameraOpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each row: the counts of running pipelines and recorded opens below
        // would otherwise add up across rows.
        MemoryCameraCapture capture;
        capture.setDevices({QStringLiteral("/dev/video0"), QStringLiteral("/dev/video1")});
        // This device is known and still fails. Its text comes back as it was set, without the
        // sentence that is put around the reason for an unknown device.
        capture.setOpenFailure(QStringLiteral("/dev/video1"), QStringLiteral("Device or resource busy"));
        QString failure;
        std::unique_ptr<CameraStream> stream = capture.open(c.device, c.request, [](const CameraFrame&) {}, &failure);
        EXPECT_EQ(stream != nullptr, c.opens);
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(capture.running(), c.opens ? 1 : 0);
        // A refused open is recorded too: the list holds one entry in the failing rows as well,
        // while the running count stays at 0.
        ASSERT_EQ(capture.opens().size(), 1);
        EXPECT_EQ(capture.opens().first().device, c.device);
    }
}

TEST(MemoryCameraCapture, FramesComeAtTheRequestedSizeOnTheBootClockAndStopForGood)
{
    MemoryCameraCapture capture;
    capture.setDevices({QStringLiteral("/dev/video0")});
    // At 200 frames a second, five frames take about 25 ms, far less than the 2.5 s or more that
    // the loop below is ready to wait.
    capture.setFramesPerSecond(200);
    // The clip differs from the request in size and from the delivered frames in format, so the
    // checks at the end show that frames are scaled to 64 × 36 and converted to RGB32.
    QImage clip(320, 240, QImage::Format_ARGB32);
    clip.fill(Qt::red);
    capture.setClip({clip});
    // The test thread only sleeps while it waits, so the sink runs on another thread and the list
    // needs a lock on both sides.
    std::mutex mutex;
    QList<CameraFrame> frames;
    std::atomic<bool> stopped {false};
    std::atomic<bool> calledAfterStop {false};
    // Read before the open, as the lower bound for the frame times; the upper bound is read after
    // the stop.
    const double before = bootClockSeconds();
    QString failure;
    std::unique_ptr<CameraStream> stream = capture.open(
        QStringLiteral("/dev/video0"), {QSize(64, 36), 30},
        [&](const CameraFrame& frame) {
            if (stopped)
                calledAfterStop = true;
            std::lock_guard lock(mutex);
            frames.append(frame);
        },
        &failure);
    ASSERT_NE(stream, nullptr) << failure.toStdString();
    // The source size is that of the clip, not the requested size at which frames are delivered.
    EXPECT_EQ(stream->sourceSize(), QSize(320, 240));
    for (int wait = 0; wait < 500; ++wait) {
        {
            std::lock_guard lock(mutex);
            if (frames.size() >= 5)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stream->stop();
    // Set only once stop() has returned. Set earlier, it would count a call that was still allowed
    // to finish as a late one.
    stopped = true;
    const double after = bootClockSeconds();
    // Six frame periods at 200 a second, so a pipeline that went on running would have time to
    // call the sink.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(calledAfterStop);
    EXPECT_EQ(capture.running(), 0);
    EXPECT_TRUE(stream->failure().isEmpty());
    std::lock_guard lock(mutex);
    ASSERT_GE(frames.size(), 5);
    double last = before;
    // Times may repeat but not run backwards, and they lie between the two clock readings.
    for (const CameraFrame& frame : frames) {
        EXPECT_EQ(frame.image.size(), QSize(64, 36));
        EXPECT_EQ(frame.image.format(), QImage::Format_RGB32);
        EXPECT_EQ(frame.image.pixelColor(10, 10), QColor(Qt::red));
        EXPECT_GE(frame.time, last);
        EXPECT_LE(frame.time, after);
        last = frame.time;
    }
}

TEST(MemoryCameraCapture, APulledDeviceEndsItsPipelineWithAReason)
{
    MemoryCameraCapture capture;
    capture.setDevices({QStringLiteral("/dev/video0")});
    capture.setFramesPerSecond(500);
    capture.setFramesBeforeLoss(3);
    std::atomic<int> frames {0};
    // The failure pointer may be null when the caller does not want the text.
    std::unique_ptr<CameraStream> stream
        = capture.open(QStringLiteral("/dev/video0"), {}, [&](const CameraFrame&) { ++frames; }, nullptr);
    ASSERT_NE(stream, nullptr);
    // Waits for the loss itself, not for a number of frames, and gives up after 400 sleeps, about
    // 2 s.
    for (int wait = 0; wait < 400 && stream->failure().isEmpty(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(stream->failure(), QStringLiteral("The camera “/dev/video0” was disconnected."));
    // The third frame still arrives and no fourth follows.
    EXPECT_EQ(frames.load(), 3);
    // Stopping after the loss must not clear the reason; an ordinary stop, as in the test before,
    // leaves it empty.
    stream->stop();
    EXPECT_EQ(stream->failure(), QStringLiteral("The camera “/dev/video0” was disconnected."));
}
