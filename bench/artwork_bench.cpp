// Artwork of a playing track: a 1500 x 1500 JPEG cover read from a file,
// checked, decoded into the 192-pixel thumbnail and reduced to its palette.
// BM_ArtworkThroughLoader goes through the loader's worker thread and waits
// for the result on the main thread, as the now-playing service does;
// BM_ArtworkWorkOnly measures the same work on the calling thread.

#include "BenchApplication.h"

#include "music/ArtworkLoader.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace pierlane;

namespace {

// A photo-like cover: soft gradients, a few shapes and a light grain, so
// that the JPEG carries detail like a real cover (a few hundred kilobytes);
// saved once per process in a private folder.
QString artworkBenchCover()
{
    static QTemporaryDir folder;
    static QString path;
    if (!path.isEmpty())
        return path;
    QImage image(1500, 1500, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int((x * 7919 + y * 104729) % 7) - 3;
            line[x] = qRgb(qBound(0, x * 255 / 1500 + noise, 255), qBound(0, y * 200 / 1500 + noise, 255),
                           qBound(0, 120 + int(60 * std::sin(x / 90.0)) + noise, 255));
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(230, 60, 40));
    painter.drawEllipse(QPointF(750, 700), 380, 380);
    painter.setBrush(QColor(30, 40, 70));
    painter.drawRect(200, 1150, 1100, 180);
    painter.end();
    path = folder.filePath(QStringLiteral("cover.jpg"));
    image.save(path, "JPEG", 90);
    return path;
}

double artworkBenchCoverBytes()
{
    return double(QFileInfo(artworkBenchCover()).size());
}

void BM_ArtworkThroughLoader(benchmark::State& state)
{
    ensureBenchApplication("bench_artwork");
    const QString address = QUrl::fromLocalFile(artworkBenchCover()).toString();
    state.counters["jpeg_bytes"] = artworkBenchCoverBytes();
    ArtworkLoader loader;
    QEventLoop loop;
    ArtworkResult last;
    QObject::connect(&loader, &ArtworkLoader::loaded, &loop, [&](const ArtworkResult& result) {
        last = result;
        loop.quit();
    });
    for (auto _ : state) {
        loader.load(address, QUuid::createUuid());
        loop.exec();
        if (last.thumbnail.isNull() || !last.palette) {
            state.SkipWithError("the cover gave no thumbnail or palette");
            break;
        }
    }
}

void BM_ArtworkWorkOnly(benchmark::State& state)
{
    ensureBenchApplication("bench_artwork");
    const QString address = QUrl::fromLocalFile(artworkBenchCover()).toString();
    for (auto _ : state) {
        const ArtworkResult result = ArtworkLoader::loadNow(nullptr, address, {}, ArtworkLimits{}, ArtworkSchemePolicy{});
        benchmark::DoNotOptimize(result.palette);
        if (result.thumbnail.isNull()) {
            state.SkipWithError("the cover gave no thumbnail");
            break;
        }
    }
}

} // namespace

BENCHMARK(BM_ArtworkThroughLoader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ArtworkWorkOnly)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
