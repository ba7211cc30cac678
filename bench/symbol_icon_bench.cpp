// A button's symbol icon is made as its view is built and painted once on a
// plain screen: the cost of both, with the picture cache emptied first (a
// new window's first icons), beside the icon made of all its pictures up
// front (1x and 2x, resting and disabled), the way it was made before.

#include "widgets/kit/SymbolCatalog.h"

#include "BenchApplication.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>

#include <benchmark/benchmark.h>

using namespace pierlane;

namespace {

const QString symbol = QStringLiteral("plus");

QIcon madeOfPictures(const QColor& ink, int size)
{
    QIcon icon;
    QColor dimmed = ink;
    dimmed.setAlphaF(ink.alphaF() * 0.5f);
    for (qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(SymbolCatalog::pixmap(symbol, size, ink, ratio), QIcon::Normal);
        icon.addPixmap(SymbolCatalog::pixmap(symbol, size, dimmed, ratio), QIcon::Disabled);
    }
    return icon;
}

template<typename Make>
void makeAndPaint(benchmark::State& state, Make make)
{
    ensureBenchApplication("bench_symbol_icon");
    QImage target(32, 32, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPixmapCache::clear();
        const QIcon icon = make();
        QPainter painter(&target);
        icon.paint(&painter, QRect(8, 8, 16, 16));
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

} // namespace

static void BM_SymbolIconMadeAndPainted(benchmark::State& state)
{
    makeAndPaint(state, [] { return SymbolCatalog::icon(symbol, Qt::black, 16); });
}
BENCHMARK(BM_SymbolIconMadeAndPainted)->Unit(benchmark::kMicrosecond);

static void BM_IconOfAllItsPicturesMadeAndPainted(benchmark::State& state)
{
    makeAndPaint(state, [] { return madeOfPictures(Qt::black, 16); });
}
BENCHMARK(BM_IconOfAllItsPicturesMadeAndPainted)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
