// The video's smoothing into an export's frame, the part of each composed
// frame that grows with the picture: a 1920 x 1080 take drawn into the
// padded 1080p frame's inset (1802 x 1014), held still (shrunk to 0.94) and
// zoomed in 1.25x (a 1536 x 864 crop enlarged to 1.17). Ours
// (RecorderSmoothScale, with each set of loops, copied in by bands or
// written straight onto the frame) beside the raster engine
// drawing the same picture under the same mapping, clipped to the same
// area, which gives the same pixels. Run it on two cores or more: the
// engine's share of them is part of what it costs.

#include "recorder/render/RecorderSmoothScale.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace pierlane;

QImage take()
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    std::mt19937 random(3);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xff000000u | (random() & 0xffffffu);
    }
    return image;
}

struct Placement {
    QTransform mapping;
    QRect area;
};

// 0: the camera still; 1: zoomed in 1.25x on the centre.
Placement placement(int zoomed)
{
    const double inset = 1014;
    const double crop = zoomed ? 864 : 1080;
    const double scale = inset / crop;
    const QPointF from = zoomed ? QPointF(192, 108) : QPointF(0, 0);
    const QTransform mapping = QTransform::fromTranslate(-from.x(), -from.y()) * QTransform::fromScale(scale, scale)
                             * QTransform::fromTranslate(59, 33);
    // The wholly covered rows between the rounded corners.
    return {mapping, QRect(61, 63, 1798, 954)};
}

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bench_smooth_scale";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv); // kept for the process
    }
}

void BM_Engine(benchmark::State& state)
{
    ensureApplication();
    const QImage picture = take();
    const Placement p = placement(static_cast<int>(state.range(0)));
    QImage canvas(1920, 1080, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    for (auto _ : state) {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipRect(p.area);
        painter.setTransform(p.mapping);
        painter.drawImage(QPointF(0, 0), picture);
    }
    benchmark::DoNotOptimize(canvas.constBits());
}

void BM_Ours(benchmark::State& state)
{
    ensureApplication();
    const QImage picture = take();
    const Placement p = placement(static_cast<int>(state.range(0)));
    const auto kernel = state.range(1) ? RecorderSmoothScale::Kernel::widest : RecorderSmoothScale::Kernel::portable;
    QImage canvas(1920, 1080, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    const bool onto = state.range(2) != 0;
    for (auto _ : state) {
        QPainter painter(&canvas);
        if (onto) {
            // Straight into the frame, as the fill writes onto an image.
            RecorderSmoothScale::smoothOnto(picture, p.mapping, p.area, canvas, kernel);
        } else {
            // In bands of 32 rows, as the fill copies them onto any other device.
            RecorderSmoothScale::smoothInBands(
                picture, p.mapping, p.area, 32,
                [&](const QImage& band, int top) { painter.drawImage(QPoint(p.area.left(), top), band); }, kernel);
        }
    }
    benchmark::DoNotOptimize(canvas.constBits());
}

} // namespace

// The engine spreads a large drawing over its pool of threads: CPU is the
// whole process's, Time the wall's.
BENCHMARK(BM_Engine)->ArgName("zoomed")->Arg(0)->Arg(1)->MeasureProcessCPUTime()->UseRealTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_Ours)
    ->ArgNames({"zoomed", "widest", "onto"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
