// A take as the session starts it, end to end: the X11 stream of an Xvfb
// display (with openbox and a playing ffplay testsrc2 window) or of that
// window, through the recording writer and the FFmpeg encoder into an MP4
// file that ffprobe reads back.
#include "platform/linux/FfmpegMediaFileEncoder.h"
#include "platform/linux/X11ScreenFrameStream.h"
#include "platform/x11/XServer.h"
#include "recorder/capture/RecordingCapture.h"
#include "support/MediaProbe.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace pierlane;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::XServer;

TEST(RecordingCaptureX11, DisplayAndWindowTakesBecomeH264FilesOfTheFittedSize)
{
    struct Case {
        const char* name;
        QString screen;
        bool window;
        int width;
        int height;
    };
    const Case cases[] = {
        {"a 1080p display", QStringLiteral("1920x1080x24"), false, 1920, 1080},
        {"an odd display", QStringLiteral("1001x601x24"), false, 1000, 600},
        {"a playing window", QStringLiteral("1280x800x24"), true, 320, 240},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        XServer server(XServer::WindowManager::openbox, {test.screen});
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
        QProcess video;
        video.setProcessEnvironment(server.environment());
        video.setStandardOutputFile(QProcess::nullDevice());
        video.setStandardErrorFile(QProcess::nullDevice());
        video.start(QStringLiteral("ffplay"),
                    {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("testsrc2=size=320x240:rate=30"), QStringLiteral("-an"),
                     QStringLiteral("-window_title"), QStringLiteral("testsrc2"), QStringLiteral("-loglevel"),
                     QStringLiteral("quiet")});
        ASSERT_TRUE(video.waitForStarted(10000));

        X11ScreenFrameStreams streams(server.display());
        FfmpegMediaFileEncoder encoder;
        RecordingCapture::Services services;
        services.streams = &streams;
        services.ownPid = getpid();
        services.makeWriter = RecordingCapture::encodingWriters(encoder);
        services.preflight = [] { return true; };

        std::optional<RecordingSource> source;
        ASSERT_TRUE(waitUntil([&] {
            for (const RecordingSource& candidate : RecordingCapture::sources(services)) {
                const bool isWindow = candidate.kind.type == RecordingSource::Kind::Type::window;
                if (isWindow == test.window && (!isWindow || candidate.title.endsWith(QStringLiteral("testsrc2"))))
                    source = candidate;
            }
            return source.has_value();
        }, 15000));

        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("take.mp4"));
        QList<RecordingFailure> failures;
        auto capture = RecordingCapture::prepare(services, *source, true, QUrl::fromLocalFile(path), {}, {},
                                                 [&](const RecordingFailure& failure) { failures.append(failure); });
        capture->start();
        QThread::msleep(2000);
        capture->finish(false);
        EXPECT_TRUE(failures.isEmpty());

        const QJsonArray videos = testsupport::streamsOf(testsupport::probe(path), QStringLiteral("video"));
        ASSERT_EQ(videos.size(), 1);
        const QJsonObject stream = videos[0].toObject();
        EXPECT_EQ(stream.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
        EXPECT_EQ(stream.value(QStringLiteral("width")).toInt(), test.width);
        EXPECT_EQ(stream.value(QStringLiteral("height")).toInt(), test.height);
        // Two seconds of a moving picture at up to 30 a second.
        EXPECT_GE(testsupport::readFrames(path), 20);
        video.kill();
        video.waitForFinished(5000);
    }
}
