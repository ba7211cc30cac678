// The camera pipeline for real: clips made by ffmpeg in the formats webcams
// deliver (Motion JPEG, packed YUYV) read through libavformat's demuxers as
// a device is read, decoded, scaled to the requested size and paced by their
// timestamps; and the device opens refused for paths that are no camera.
#include "platform/linux/V4l2CameraCapture.h"

#include "foundation/MonotonicClock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

using namespace pierlane;

namespace {

// A three-second test pattern at 640 x 480 and 30 frames a second.
QString cameraTestClip(const QTemporaryDir& folder, const QString& name, const QStringList& encoding)
{
    // The extension in the name chooses the container, as ffmpeg derives it from the output path.
    const QString path = folder.filePath(name);
    QStringList arguments {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                           QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("testsrc2=size=640x480:rate=30:duration=3")};
    // The encoding options must stand between the input and the output path: ffmpeg applies
    // options to the next file named after them.
    arguments << encoding << path;
    // An empty string reports failure, whether ffmpeg failed or could not be started; callers
    // check for it before opening the clip.
    return QProcess::execute(QStringLiteral("ffmpeg"), arguments) == 0 ? path : QString();
}

// Collects the frames delivered on the capture's thread for the test's thread to read. The
// stream's sink points to this object, so the tests declare it before the stream.
struct CameraFrames {
    std::mutex mutex;
    QList<CameraFrame> frames;

    CameraCapture::FrameSink sink()
    {
        return [this](const CameraFrame& frame) {
            std::lock_guard lock(mutex);
            frames.append(frame);
        };
    }
    qsizetype count()
    {
        std::lock_guard lock(mutex);
        return frames.size();
    }
    // Polls every 10 ms and returns as soon as enough frames are there. The last check after the
    // loop catches a frame that arrived during the final sleep. It locks through count(), so the
    // caller must not hold the mutex.
    bool waitFor(qsizetype wanted, int timeoutMs = 10000)
    {
        for (int waited = 0; waited < timeoutMs; waited += 10) {
            if (count() >= wanted)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return count() >= wanted;
    }
};

struct CameraClipCase {
    const char* name;
    QString file;
    QStringList encoding;
};

} // namespace

// Runs each clip through the whole pipeline and checks the source's reported size and rate, the
// scaled pictures, their times and the silence after stop().
TEST(V4l2CameraCapture, ClipsInWebcamFormatsArriveScaledPacedAndStampedOnTheBootClock)
{
    const CameraClipCase cases[] = {
        {"Motion JPEG", QStringLiteral("clip.mkv"),
         {QStringLiteral("-c:v"), QStringLiteral("mjpeg"), QStringLiteral("-q:v"), QStringLiteral("5")}},
        {"packed YUYV", QStringLiteral("clip.nut"),
         {QStringLiteral("-c:v"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("yuyv422")}},
    };
    for (const CameraClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString clip = cameraTestClip(folder, c.file, c.encoding);
        ASSERT_FALSE(clip.isEmpty());
        // The second option turns pacing on. Without it the clip would be read as fast as it can
        // be decoded.
        V4l2CameraCapture capture({QString(), true});
        CameraFrames received;
        const double opened = bootClockSeconds();
        QString failure;
        std::unique_ptr<CameraStream> stream = capture.open(clip, {QSize(1280, 720), 30}, received.sink(), &failure);
        ASSERT_NE(stream, nullptr) << failure.toStdString();
        // The stream reports the size of the clip itself, not the 1280 x 720 requested, which
        // applies only to the delivered pictures.
        EXPECT_EQ(stream->sourceSize(), QSize(640, 480));
        EXPECT_DOUBLE_EQ(stream->sourceFrameRate(), 30.0);
        // Twelve frames make index 11 below valid and span eleven gaps, 11/30 = 0.367 s. The check
        // accepts 0.02 s less and sets no upper limit, so a slow machine does not fail it.
        ASSERT_TRUE(received.waitFor(12));
        stream->stop();
        // Counted after stop() has returned; the next 100 ms would bring about three more frames
        // at 30 a second.
        const qsizetype stoppedAt = received.count();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(received.count(), stoppedAt) << "frames after stop()";
        EXPECT_TRUE(stream->failure().isEmpty()) << stream->failure().toStdString();

        std::lock_guard lock(received.mutex);
        const QList<CameraFrame>& frames = received.frames;
        // Starting from the opening time also requires the first frame to be no older than the
        // open call. Equal times are accepted.
        double last = opened;
        for (const CameraFrame& frame : frames) {
            ASSERT_EQ(frame.image.size(), QSize(1280, 720));
            ASSERT_EQ(frame.image.format(), QImage::Format_RGB32);
            EXPECT_GE(frame.time, last);
            last = frame.time;
        }
        // Held back to the clip's own rate: eleven frame times of 1/30 s
        // lie between the first frame and the twelfth.
        EXPECT_GE(frames.at(11).time - frames.first().time, 11.0 / 30.0 - 0.02);
        // The pattern's colours survive decoding and scaling: no plain frame.
        const QImage& image = frames.first().image;
        // The two points also rule out side bars: 640 x 480 fitted into a height of 720 is 960
        // wide, which leaves 160 on each side, and both points would then lie in bars of one
        // colour.
        EXPECT_NE(image.pixelColor(100, 100), image.pixelColor(1180, 100));
        EXPECT_NE(image.pixelColor(640, 360), QColor(Qt::black));
    }
}

TEST(V4l2CameraCapture, EveryOpenIsAFreshPipelineThatDeliversFrames)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString clip = cameraTestClip(folder, QStringLiteral("clip.mkv"),
                                        {QStringLiteral("-c:v"), QStringLiteral("mjpeg")});
    ASSERT_FALSE(clip.isEmpty());
    // One capture object serves all three takes, so anything left over from an earlier stream
    // would disturb the next open.
    V4l2CameraCapture capture({QString(), true});
    for (int take = 1; take <= 3; ++take) {
        SCOPED_TRACE(take);
        CameraFrames received;
        QString failure;
        std::unique_ptr<CameraStream> stream = capture.open(clip, {QSize(1280, 720), 30}, received.sink(), &failure);
        ASSERT_NE(stream, nullptr) << failure.toStdString();
        EXPECT_TRUE(received.waitFor(3));
        // Destroyed while the clip still has frames to give, without stop() first, and while the
        // sink's target still exists.
        stream.reset(); // destroying stops it
    }
}

TEST(V4l2CameraCapture, AClipThatEndsEndsItsPipelineWithAReason)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString clip = cameraTestClip(folder, QStringLiteral("clip.mkv"),
                                        {QStringLiteral("-c:v"), QStringLiteral("mjpeg")});
    ASSERT_FALSE(clip.isEmpty());
    // Pacing is off, so the test need not wait out the clip's three seconds.
    V4l2CameraCapture capture({QString(), false});
    CameraFrames received;
    // The null pointer shows that a caller may open without asking for the failure text.
    std::unique_ptr<CameraStream> stream = capture.open(clip, {QSize(320, 180), 30}, received.sink(), nullptr);
    ASSERT_NE(stream, nullptr);
    // Waits at most 1000 x 10 ms, ten seconds, for the pipeline to end by itself.
    for (int wait = 0; wait < 1000 && stream->failure().isEmpty(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The count below is read as soon as the reason is visible, so the last frame must have
    // reached the sink before the reason is set.
    EXPECT_EQ(stream->failure(), QStringLiteral("The camera “%1” stopped: End of file").arg(clip));
    // Unpaced, the whole clip went through: 3 s at 30 frames a second.
    EXPECT_EQ(received.count(), 90);
}

TEST(V4l2CameraCapture, PathsThatAreNoCameraAreRefusedWithTheReason)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Named like a video device although it is a plain file: the name alone must not get a path
    // accepted.
    const QString plain = folder.filePath(QStringLiteral("video0"));
    {
        // The inner scope closes the file, so its text is on disk before the capture looks at it.
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a device");
    }
    const QString missing = folder.filePath(QStringLiteral("video9"));
    struct Case {
        const char* name;
        QString path;
        QString failure;
    };
    // There are two kinds of refusal. A path that exists but is the wrong kind of file is called
    // no camera, while a path that cannot be opened or queried gives the system's error. /dev/null
    // is a character device like a real camera, so it passes as far as the video query, which it
    // does not support.
    const Case cases[] = {
        {"a missing device", missing,
         QStringLiteral("The camera “%1” could not be opened: No such file or directory").arg(missing)},
        {"a plain file", plain, QStringLiteral("“%1” is not a camera.").arg(plain)},
        {"a folder", folder.path(), QStringLiteral("“%1” is not a camera.").arg(folder.path())},
        {"a character device that captures nothing", QStringLiteral("/dev/null"),
         QStringLiteral("The camera “/dev/null” could not be opened: Inappropriate ioctl for device")},
    };
    V4l2CameraCapture capture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool called = false;
        QString failure;
        // An empty request is enough, as none of these paths gets as far as delivering a picture.
        std::unique_ptr<CameraStream> stream
            = capture.open(c.path, {}, [&](const CameraFrame&) { called = true; }, &failure);
        EXPECT_EQ(stream, nullptr);
        EXPECT_EQ(failure, c.failure);
        EXPECT_FALSE(called);
    }
    // The file that was there is untouched.
    QFile file(plain);
    // Read back to show that the refused open neither truncated the file nor wrote to it.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("not a device"));
}
