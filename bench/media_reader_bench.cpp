// Decoding a 10-second 1920x1080 H.264 clip at 30 frames a second into RGB
// pictures through the media reader (the export's and the player's source of
// frames), beside the ffmpeg program decoding and converting the same clip to
// BGRA with the same number of decoder threads; and exact seeks (key frame
// before, decode forward) to 30 random times. The clip is made once by ffmpeg
// in a temporary folder.
//
// Run with --benchmark_enable_random_interleaving=true so that both see the
// same load.

#include "platform/linux/FfmpegMediaAssetReader.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

using namespace pierlane;

namespace {

constexpr int frameCount = 300;

const QString& clip()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("clip.mp4"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30", "-t", "10",
                      "-c:v", "libx264", "-preset", "veryfast", "-g", "60", "-pix_fmt", "yuv420p", file});
        ffmpeg.waitForFinished(300000);
        return file;
    }();
    return path;
}

int decoderThreads()
{
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

void BM_ReaderDecodesEveryPicture(benchmark::State& state)
{
    FfmpegMediaAssetReader reader;
    const auto asset = reader.loadAsset(clip());
    for (auto _ : state) {
        auto video = reader.openVideo(*asset, 1, MediaTime::fromRational(0, 1));
        int pictures = 0;
        while (const auto frame = video->nextFrame()) {
            benchmark::DoNotOptimize(frame->image.constBits());
            ++pictures;
        }
        if (pictures != frameCount)
            state.SkipWithError("not every picture was decoded");
    }
    state.SetItemsProcessed(state.iterations() * frameCount);
}

void BM_FfmpegDecodesEveryPicture(benchmark::State& state)
{
    const QStringList arguments{"-nostdin", "-v",   "error",    "-threads", QString::number(decoderThreads()),
                                "-i",       clip(), "-f",       "rawvideo", "-pix_fmt",
                                "bgra",     "-y",   "/dev/null"};
    for (auto _ : state) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
        if (!ffmpeg.waitForFinished(300000) || ffmpeg.exitCode() != 0)
            state.SkipWithError("ffmpeg failed");
    }
    state.SetItemsProcessed(state.iterations() * frameCount);
}

void BM_ReaderSeeksExactly(benchmark::State& state)
{
    FfmpegMediaAssetReader reader;
    const auto asset = reader.loadAsset(clip());
    auto video = reader.openVideo(*asset, 1, MediaTime::fromRational(0, 1));
    std::mt19937 random(7);
    std::uniform_int_distribution<int> frames(0, frameCount - 1);
    for (auto _ : state) {
        const int target = frames(random);
        video->seek(MediaTime::fromRational(target, 30));
        const auto frame = video->nextFrame();
        if (!frame || frame->presentationTime != MediaTime::fromRational(target, 30))
            state.SkipWithError("the seek missed its picture");
    }
}

} // namespace

BENCHMARK(BM_ReaderDecodesEveryPicture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_FfmpegDecodesEveryPicture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ReaderSeeksExactly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

BENCHMARK_MAIN();
