// The notch's motion: one spring step, one outline path, and one whole frame
// of the open/close motion (a spring step, the outline at that step's
// progress and its fill into an offscreen image of the panel at its largest
// size). The frame bench reports the 99th percentile of single frames in
// milliseconds as the counter p99_ms; the budget at 120 Hz is 8 ms.

#include "notch/NotchGeometry.h"
#include "notch/NotchMotion.h"
#include "notch/NotchSilhouette.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <vector>

using namespace pierlane;

namespace {

void ensureNotchBenchApplication()
{
    static int argc = 1;
    static char name[] = "notch_bench";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance())
        return;
    static QTemporaryDir home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, home.path().toUtf8());
    new QGuiApplication(argc, argv); // kept for the process
}

const QRectF notchBenchScreen(0, 0, 3440, 1440);

// The resting outline and the panel at its largest (both adjustments at
// their maximum) on a display without a housing.
NotchGeometry notchBenchRest()
{
    return NotchGeometry::resolve(notchBenchScreen, 0, 0, false, 1, false, false, 0, 0);
}
NotchGeometry notchBenchLargest()
{
    return NotchGeometry::resolve(notchBenchScreen, 0, 0, true, 1, false, false,
                                  NotchGeometry::maximumWidthAdjustment, NotchGeometry::maximumHeightAdjustment);
}

void BM_NotchSpringStep(benchmark::State& state)
{
    const QRectF rest = notchBenchRest().frame;
    const QRectF open = notchBenchLargest().frame;
    NotchMotion motion(rest);
    QRectF target = open;
    for (auto _ : state) {
        if (motion.advance(target, 1.0 / 120, 0.30))
            target = target == open ? rest : open;
        benchmark::DoNotOptimize(motion.frame);
    }
}
BENCHMARK(BM_NotchSpringStep);

void BM_NotchSilhouettePath(benchmark::State& state)
{
    const QRectF open = notchBenchLargest().frame;
    double progress = 0;
    for (auto _ : state) {
        QPainterPath path = NotchSilhouette::path(open, progress);
        benchmark::DoNotOptimize(path);
        progress = progress >= 1 ? 0 : progress + 0.01;
    }
}
BENCHMARK(BM_NotchSilhouettePath);

// One frame of the open/close motion at 120 Hz, at a device pixel ratio of
// state.range(0).
void BM_NotchOpenCloseFrame(benchmark::State& state)
{
    ensureNotchBenchApplication();
    const double ratio = double(state.range(0));
    const QRectF rest = notchBenchRest().frame;
    const QRectF open = notchBenchLargest().frame;
    QImage image((open.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);

    NotchMotion motion(rest);
    QRectF target = open;
    std::vector<double> frames;
    frames.reserve(1 << 16);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (motion.advance(target, 1.0 / 120, target == open ? 0.30 : 0.32))
            target = target == open ? rest : open;
        const double progress = std::clamp((motion.frame.height() - rest.height()) / (open.height() - rest.height()),
                                           0.0, 1.0);
        const QRectF local(QPointF(0, 0), motion.frame.size());
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(NotchSilhouette::path(local, progress), QColor(Qt::black));
        }
        benchmark::DoNotOptimize(image.constBits());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (frames.size() < frames.capacity())
            frames.push_back(seconds);
    }
    if (!frames.empty()) {
        std::sort(frames.begin(), frames.end());
        const std::size_t index = std::min(frames.size() - 1, frames.size() * 99 / 100);
        state.counters["p99_ms"] = frames[index] * 1000;
        state.counters["max_ms"] = frames.back() * 1000;
    }
}
BENCHMARK(BM_NotchOpenCloseFrame)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
