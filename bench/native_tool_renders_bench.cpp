// The tool renders: one whole "--render-native-tools" run of the real
// executable in a child process (wall time, processor time and its own peak
// resident size), and the PNG encoding of one picture of that run beside
// ImageMagick's convert encoding the same pixels from a raw dump.
#include "BenchApplication.h"
#include "MeasuredChild.h"
#include "devtools/render/NativeViewBitmap.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// The child's environment: offscreen, with every folder of its own.
void isolate(const QTemporaryDir& home)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "HOME"})
        setenv(variable, home.path().toLocal8Bit().constData(), 1);
    // One runtime folder for the whole process (mode 0700), which the
    // benchmark's own application uses too.
    static QTemporaryDir runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
}

MeasuredChild renderRun(const QTemporaryDir& home, const QString& folder, const char* scale = "1")
{
    isolate(home);
    setenv("QT_SCALE_FACTOR", scale, 1);
    MeasuredChild run = runMeasuredChild(
        {pierlane::testsupport::buildPath("pierlane").toStdString(), "--render-native-tools", folder.toStdString()},
        true);
    unsetenv("QT_SCALE_FACTOR");
    return run;
}

void BM_RenderNativeTools(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir home;
        const MeasuredChild run = renderRun(home, home.filePath(QStringLiteral("pictures")));
        if (!run.exitedZero) {
            state.SkipWithError("the render run failed");
            return;
        }
        state.SetIterationTime(run.wallSeconds);
        state.counters["wall_s"] = run.wallSeconds;
        state.counters["cpu_s"] = run.cpuSeconds;
        state.counters["peak_MB"] = run.peakMegabytes;
        state.counters["files"] = double(QDir(home.filePath(QStringLiteral("pictures"))).entryList(QDir::Files).size());
    }
}
BENCHMARK(BM_RenderNativeTools)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

// The settings window picture of a run at scale 2: 2080 by 1440 pixels of
// real interface.
const QImage& samplePicture()
{
    static const QImage picture = [] {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral("pictures"));
        renderRun(home, folder, "2");
        return QImage(QDir(folder).filePath(QStringLiteral("settings-dark-view-bitmap.png")))
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }();
    return picture;
}

void BM_EncodePNG(benchmark::State& state)
{
    ensureBenchApplication("bench_native_tool_renders");
    const QImage& picture = samplePicture();
    if (picture.isNull()) {
        state.SkipWithError("no sample picture");
        return;
    }
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray png = pierlane::NativeToolsPreview::encodePNG(picture);
        bytes = png.size();
        benchmark::DoNotOptimize(png.constData());
    }
    state.counters["pixels"] = double(picture.width()) * picture.height();
    state.counters["png_bytes"] = double(bytes);
}
BENCHMARK(BM_EncodePNG)->Unit(benchmark::kMillisecond)->Iterations(10);

// convert reading the same pixels as raw RGBA and writing a PNG, timed as a
// child process (its start included).
void BM_ConvertEncodePNG(benchmark::State& state)
{
    ensureBenchApplication("bench_native_tool_renders");
    const QImage picture = samplePicture().convertToFormat(QImage::Format_RGBA8888);
    if (picture.isNull()) {
        state.SkipWithError("no sample picture");
        return;
    }
    QTemporaryDir folder;
    const QString raw = folder.filePath(QStringLiteral("pixels.rgba"));
    QFile file(raw);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes()) != picture.sizeInBytes()) {
        state.SkipWithError("no raw dump");
        return;
    }
    file.close();
    const std::string size = QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height()).toStdString();
    for (auto _ : state) {
        const MeasuredChild run = runMeasuredChild({"convert", "-size", size, "-depth", "8", "rgba:" + raw.toStdString(),
                                                    "png:" + folder.filePath(QStringLiteral("out.png")).toStdString()},
                                                   true);
        if (!run.exitedZero) {
            state.SkipWithError("convert failed");
            return;
        }
        state.SetIterationTime(run.wallSeconds);
    }
}
BENCHMARK(BM_ConvertEncodePNG)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
