// One capture of a large PNG copy as the clipboard history makes it: the
// snapshot built from the pasteboard and encoded as the child prints it,
// decoded on the parent's side and prepared into an item with its thumbnail.
// The PNG is a 1200 x 1100 picture of noise (about 4 MB, just under the
// 4 MiB limit of a PNG copy), so neither the encoder nor the decoder gets an
// easy picture.

#include "BenchApplication.h"

#include "clipboard/ClipboardManagerCaptureHelper.h"
#include "clipboard/ClipboardManagerImage.h"
#include "clipboard/ClipboardManagerPasteboardPolicy.h"
#include "platform/memory/MemoryPasteboard.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace pierlane;

namespace {

QByteArray clipboardBenchPng()
{
    QImage image(1200, 1100, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xff000000u | (random.generate() & 0x00ffffffu);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(image);
    return png;
}

void BM_ClipboardCaptureLargePng(benchmark::State& state)
{
    ensureBenchApplication("bench_clipboard_capture");
    namespace Policy = ClipboardManagerPasteboardPolicy;
    const QByteArray png = clipboardBenchPng();
    if (png.size() > Policy::limit(Policy::pngType)) {
        state.SkipWithError("the noise picture came out over the PNG limit");
        return;
    }
    MemoryPasteboard pasteboard;
    pasteboard.setContent({{{Policy::pngType, png}}});
    state.counters["png_bytes"] = double(png.size());
    for (auto _ : state) {
        const qint64 count = pasteboard.changeCount();
        const std::optional<ClipboardManagerSnapshot> snapshot =
            ClipboardManagerCaptureHelper::capture(pasteboard, count);
        const std::optional<QByteArray> wire = snapshot ? ClipboardManagerCaptureHelper::encode(*snapshot) : std::nullopt;
        const std::optional<ClipboardManagerSnapshot> decoded =
            wire ? ClipboardManagerCaptureHelper::decode(*wire, count) : std::nullopt;
        const std::optional<ClipboardManagerItem> item =
            decoded ? ClipboardManagerImage::prepare(*decoded) : std::nullopt;
        if (!item || !item->thumbnailPNG) {
            state.SkipWithError("the capture gave no item");
            return;
        }
        benchmark::DoNotOptimize(item->thumbnailPNG->size());
    }
}
BENCHMARK(BM_ClipboardCaptureLargePng)->Unit(benchmark::kMillisecond);

// The thumbnail alone, the largest share of the capture.
void BM_ClipboardThumbnailLargePng(benchmark::State& state)
{
    ensureBenchApplication("bench_clipboard_capture");
    const QByteArray png = clipboardBenchPng();
    for (auto _ : state)
        benchmark::DoNotOptimize(ClipboardManagerImage::thumbnail(png, ClipboardManagerImage::captureInputLimit));
}
BENCHMARK(BM_ClipboardThumbnailLargePng)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
