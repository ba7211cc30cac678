// The webcam for real: a Motion JPEG clip read through the camera pipeline
// as a device is read, recorded by the recorder's webcam through the FFmpeg
// encoder, three takes in a row; ffprobe reads each file back.
#include "recorder/capture/RecordingCameraCapture.h"

#include "platform/linux/FfmpegMediaFileEncoder.h"
#include "platform/linux/V4l2CameraCapture.h"
#include "support/MediaProbe.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace pierlane;

// One camera, one encoder and one capture serve all three takes, so the second and third start
// from whatever the finish before them left behind. Only the output path changes, and each file is
// checked before the next take begins.
TEST(RecordingCameraFile, ThreeTakesInARowEachLeaveAWholeWebcamFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString clip = folder.filePath(QStringLiteral("camera.mkv"));
    // QProcess::execute gives -2 when ffmpeg cannot be started and -1 when it crashes, so the
    // comparison with 0 also catches a machine without it.
    ASSERT_EQ(QProcess::execute(QStringLiteral("ffmpeg"),
                                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                 QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("testsrc2=size=640x480:rate=30:duration=5"), QStringLiteral("-c:v"),
                                 QStringLiteral("mjpeg"), clip}),
              0);
    V4l2CameraCapture camera({QString(), true});
    FfmpegMediaFileEncoder encoder;
    RecordingCameraCapture capture(camera, [&] { return QList<RecordingCameraCapture::Camera> {{clip, QStringLiteral("Clip")}}; },
                                   encoder);
    for (int take = 1; take <= 3; ++take) {
        SCOPED_TRACE(take);
        const QString path = folder.filePath(QStringLiteral("Demo-%1-webcam.mp4").arg(take));
        capture.startRecording(path, std::nullopt);
        // Waits for 20 frames and not for a fixed time, in at most 1000 naps of 10 ms. Running out
        // of time is not reported here; the count checked after the stop does that.
        for (int waited = 0; waited < 10000 && capture.framesWritten() < 20; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_NO_THROW(capture.finish());
        // Read once the take is finished, so that frames written after the loop's last look count
        // too; the file is compared with exactly this number.
        const int written = capture.framesWritten();
        ASSERT_GE(written, 20);

        const QJsonObject probed = testsupport::probe(path);
        const QJsonArray streams = probed.value(QStringLiteral("streams")).toArray();
        ASSERT_EQ(streams.size(), 1) << QJsonDocument(probed).toJson().toStdString();
        const QJsonObject video = streams.first().toObject();
        EXPECT_EQ(video.value(QStringLiteral("codec_type")).toString(), QStringLiteral("video"));
        EXPECT_EQ(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
        // The clip is 640 × 480, so this size is the recorder's own and not the source's.
        EXPECT_EQ(video.value(QStringLiteral("width")).toInt(), 1280);
        EXPECT_EQ(video.value(QStringLiteral("height")).toInt(), 720);
        // Every frame the take wrote is in the file.
        EXPECT_EQ(testsupport::readFrames(path), written);
        EXPECT_TRUE(probed.value(QStringLiteral("format")).toObject().value(QStringLiteral("format_name")).toString()
                        .contains(QStringLiteral("mp4")));
        // Masking with the two read bits must leave nothing: 0600 gives an empty set, 0640 leaves
        // ReadGroup and fails.
        EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                  QFileDevice::Permissions());
    }
}
