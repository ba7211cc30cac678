// A text scan of a five-minute 1280 × 720 screen recording with a page of
// text on screen (18 frames read through the FFmpeg reader, each recognised
// by Tesseract at the fast level): the wall time of a whole scan, which the
// scan's own limit cuts off at 12 s, with the recogniser's engine already
// loaded (as in the application after its first scan) and loaded afresh,
// beside the frames alone (a recogniser that reads nothing). The machine's
// load is printed with the results.

#include "LoadAverage.h"

#include "platform/linux/FfmpegMediaAssetReader.h"
#include "platform/linux/TesseractTextRecognizer.h"
#include "platform/memory/MemoryTextRecognizer.h"
#include "recorder/render/RecorderTextAnalysis.h"
#include "recorder/render/RecorderTextFrames.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace pierlane;

namespace {

// Made once for the process, in a private temporary folder; a key frame a
// second, as the recorder writes its takes.
const QString& recording()
{
    static QTemporaryDir folder;
    static QString path;
    if (!path.isEmpty())
        return path;
    path = folder.filePath(QStringLiteral("page.mp4"));
    QStringList filters;
    for (int row = 0; row < 12; ++row) {
        filters.append(QStringLiteral("drawtext=fontfile=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
                                      ":text='Line %1 of the page shows %2 words':fontsize=30"
                                      ":fontcolor=black:x=60:y=%3")
                           .arg(row + 1)
                           .arg(row + 6)
                           .arg(40 + row * 54));
    }
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=c=white:s=1280x720:r=5:d=300"),
                  QStringLiteral("-vf"), filters.join(QLatin1Char(',')), QStringLiteral("-c:v"),
                  QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
                  QStringLiteral("-g"), QStringLiteral("5"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                  path});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        path.clear();
    return path;
}

void reportLoad(benchmark::State& state)
{
    if (const std::string load = loadAverage(); !load.empty())
        state.SetLabel("loadavg " + load.substr(0, 14));
}

void scan(benchmark::State& state, TextRecognizer& recognizer, FfmpegMediaAssetReader& reader, qsizetype* found)
{
    const RecorderTextAnalysis analysis(readerTextFrames(reader), recognizer);
    *found = analysis.analyze(QUrl::fromLocalFile(recording()), 300).size();
    benchmark::DoNotOptimize(found);
    (void)state;
}

void BM_TextScanWarm(benchmark::State& state)
{
    if (recording().isEmpty()) {
        state.SkipWithError("ffmpeg could not make the recording");
        return;
    }
    FfmpegMediaAssetReader reader;
    TesseractTextRecognizer recognizer;
    qsizetype found = 0;
    scan(state, recognizer, reader, &found);
    for (auto _ : state)
        scan(state, recognizer, reader, &found);
    state.counters["moments"] = double(found);
    reportLoad(state);
}
BENCHMARK(BM_TextScanWarm)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_TextScanCold(benchmark::State& state)
{
    if (recording().isEmpty()) {
        state.SkipWithError("ffmpeg could not make the recording");
        return;
    }
    FfmpegMediaAssetReader reader;
    qsizetype found = 0;
    for (auto _ : state) {
        TesseractTextRecognizer recognizer;
        scan(state, recognizer, reader, &found);
    }
    state.counters["moments"] = double(found);
    reportLoad(state);
}
BENCHMARK(BM_TextScanCold)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_TextScanFramesOnly(benchmark::State& state)
{
    if (recording().isEmpty()) {
        state.SkipWithError("ffmpeg could not make the recording");
        return;
    }
    FfmpegMediaAssetReader reader;
    MemoryTextRecognizer nothing;
    qsizetype found = 0;
    for (auto _ : state)
        scan(state, nothing, reader, &found);
    reportLoad(state);
}
BENCHMARK(BM_TextScanFramesOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// One frame of the page, as the scan hands it over, recognised at the fast
// level without language correction.
void BM_RecogniseOneFrame(benchmark::State& state)
{
    if (recording().isEmpty()) {
        state.SkipWithError("ffmpeg could not make the recording");
        return;
    }
    FfmpegMediaAssetReader reader;
    const RecorderTextFrame frame = readerTextFrames(reader)(recording(), {})->frame(150);
    TesseractTextRecognizer recognizer;
    TextRecognitionOptions options;
    options.recognitionLevel = TextRecognitionLevel::fast;
    options.usesLanguageCorrection = false;
    options.minimumTextHeight = 0.025;
    qsizetype lines = recognizer.createRequest(options)->perform(frame.image).observations.size();
    for (auto _ : state) {
        lines = recognizer.createRequest(options)->perform(frame.image).observations.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = double(lines);
    reportLoad(state);
}
BENCHMARK(BM_RecogniseOneFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

BENCHMARK_MAIN();
