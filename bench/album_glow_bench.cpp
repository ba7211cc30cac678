// One frame of the album glow behind a 900 x 72 point dock strip at device
// pixel ratio 2, as the strip's backdrop draws it on every animation frame:
// the radial glow mid-way between rest and music mode, and the flat wash a
// music widget draws.

#include "music/AlbumAmbient.h"
#include "music/DockAlbumAmbient.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace pierlane;

namespace {

const AlbumPalette albumGlowBenchPalette{{0.8, 0.2, 0.1}, {0.1, 0.3, 0.9}};

QImage albumGlowBenchTarget(QSize points)
{
    QImage image(points * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    return image;
}

void BM_DockGlowFrame(benchmark::State& state)
{
    QImage image = albumGlowBenchTarget(QSize(900, 72));
    DockAlbumAmbient glow;
    glow.paint = AlbumAmbientPaint::make(albumGlowBenchPalette);
    glow.restingSource = 0.2;
    glow.musicSource = 0.6;
    glow.strength = 0.22;
    glow.spread = 1;
    double phase = 0;
    for (auto _ : state) {
        image.fill(Qt::transparent);
        // A new phase each frame, as during the move into music mode.
        phase = phase >= 1 ? 0 : phase + 0.01;
        glow.phase = phase;
        QPainter painter(&image);
        glow.draw(painter, QRectF(0, 0, 900, 72));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_DockGlowFrame)->Unit(benchmark::kMicrosecond);

void BM_WidgetWashFrame(benchmark::State& state)
{
    QImage image = albumGlowBenchTarget(QSize(240, 56));
    AlbumAmbientCanvas canvas{AlbumAmbientPaint::make(albumGlowBenchPalette), std::nullopt, 0.22, 1};
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        canvas.draw(painter, QRectF(0, 0, 240, 56));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_WidgetWashFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
