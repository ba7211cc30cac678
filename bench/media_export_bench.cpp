// Exporting a 10-second 1920x1080 30 fps clip with its sound through the
// export session (FFmpeg reader, the standard composing, the faststart MP4
// writer: x264 "medium" at the session's bit rate, AAC at 192 kbit/s),
// beside the ffmpeg program transcoding the same clip with the same preset,
// bit rate, no B frames, AAC and +faststart. Both decode, compose nothing
// more than a copy, and encode; the session also converts every picture to
// RGB and back, as the compositor needs it. The clip is made once by ffmpeg
// in a temporary folder.
//
// Run with --benchmark_enable_random_interleaving=true so that both see the
// same load.

#include "platform/MediaExportSession.h"
#include "platform/linux/FfmpegAudioTimeStretch.h"
#include "platform/linux/FfmpegMediaAssetReader.h"
#include "platform/linux/FfmpegMediaFileEncoder.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <future>

using namespace pierlane;

namespace {

// The session's bit rate for 1080p30: a fifth of a bit a pixel.
constexpr qint64 bitRate = qint64(1920) * 1080 * 30 / 5;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

const QString& clip()
{
    static const QString path = [] {
        const QString file = folder().filePath(QStringLiteral("clip.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30", "-f",
                      "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "10", "-c:v", "libx264", "-preset",
                      "veryfast", "-g", "60", "-pix_fmt", "yuv420p", "-c:a", "aac", file});
        ffmpeg.waitForFinished(300000);
        return file;
    }();
    return path;
}

QString freshOutput()
{
    const QString path = folder().filePath(QStringLiteral("export.mp4"));
    QFile::remove(path);
    return path;
}

void BM_SessionExports(benchmark::State& state)
{
    FfmpegMediaAssetReader reader;
    FfmpegAudioTimeStretch timeStretch;
    FfmpegMediaFileEncoder encoder;
    const std::shared_ptr<const MediaAsset> asset = reader.loadAsset(clip());
    auto instruction = std::make_shared<MediaVideoCompositionInstruction>();
    instruction->setTimeRange({MediaTime::fromRational(0, 1), asset->duration()});
    instruction->setLayerInstructions({MediaVideoCompositionLayerInstruction(1)});
    MediaVideoComposition video;
    video.renderSize = QSize(1920, 1080);
    video.frameDuration = MediaTime::fromRational(1, 30);
    video.instructions = {instruction};
    for (auto _ : state) {
        MediaExportSession session(asset, reader, timeStretch, encoder);
        session.setOutputPath(freshOutput());
        session.setVideoComposition(video);
        session.setTimeRange({MediaTime::fromRational(0, 1), MediaTime::fromRational(10, 1)});
        std::promise<void> ended;
        session.exportAsynchronously([&] { ended.set_value(); });
        ended.get_future().wait();
        if (session.status() != MediaExportSession::Status::completed)
            state.SkipWithError(session.errorDescription().toUtf8().constData());
    }
}
BENCHMARK(BM_SessionExports)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FfmpegExports(benchmark::State& state)
{
    for (auto _ : state) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-nostdin", "-v", "error", "-i", clip(), "-t", "10", "-c:v", "libx264", "-preset", "medium",
                      "-b:v", QString::number(bitRate), "-bf", "0", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a",
                      "192k", "-movflags", "+faststart", freshOutput()});
        if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0)
            state.SkipWithError("ffmpeg failed");
    }
}
BENCHMARK(BM_FfmpegExports)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
