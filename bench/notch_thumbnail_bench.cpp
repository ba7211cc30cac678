// The shelf's 192-pixel previews beside the tools a user would run for the
// same picture, on the same files in the same run: a 24-megapixel JPEG
// (6000 by 4000, a photo-like gradient with noise) beside
// `convert -thumbnail 192x192`, and an A4 PDF page (text and line art drawn
// by Qt's PDF writer) beside `pdftoppm -scale-to 192 -singlefile`. Ours goes
// the whole way from the file each time (open, fstat, read, decode or draw)
// on a decoder whose cache is fresh; the tools start a process and write a
// PNG, as they would when run. ImageMagick's own convert is called
// (/usr/bin/convert-im6.q16), not a wrapper in front of it.

#include "BenchApplication.h"

#include "notch/tabs/NotchFileThumbnailDecoder.h"
#include "platform/linux/PopplerPdfPageRenderer.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace pierlane;

namespace {

struct Files {
    QTemporaryDir folder;
    QString jpeg = folder.filePath(QStringLiteral("photo.jpg"));
    QString pdf = folder.filePath(QStringLiteral("page.pdf"));
    bool ready = false;

    Files()
    {
        ensureBenchApplication("bench_notch_thumbnail");
        QImage photo(6000, 4000, QImage::Format_RGB32);
        QRandomGenerator noise(7);
        for (int y = 0; y < photo.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x) {
                const int grain = int(noise.bounded(24));
                line[x] = qRgb((x * 255 / 6000 + grain) & 255, (y * 255 / 4000 + grain) & 255, (128 + grain) & 255);
            }
        }
        const bool wroteJpeg = photo.save(jpeg, "JPEG", 90);
        {
            QPdfWriter writer(pdf);
            writer.setPageSize(QPageSize(QPageSize::A4));
            QPainter painter(&writer);
            for (int i = 0; i < 40; ++i)
                painter.drawText(QRect(writer.width() / 10, writer.height() * i / 44, writer.width(), writer.height() / 44),
                                 QStringLiteral("Line %1 of the page the shelf shows in its card.").arg(i));
            painter.drawRect(QRect(writer.width() / 8, writer.height() / 3, writer.width() / 2, writer.height() / 3));
        }
        ready = wroteJpeg && QFile(pdf).size() > 0;
    }
};

Files& files()
{
    static Files instance;
    return instance;
}

void ours(benchmark::State& state, const QString& path, PdfPageRenderer* renderer)
{
    Files& f = files();
    if (!f.ready) {
        state.SkipWithError("the files could not be written");
        return;
    }
    const QUrl url = QUrl::fromLocalFile(path);
    for (auto _ : state) {
        NotchFileThumbnailDecoder decoder({renderer, {}});
        const std::optional<QImage> image = decoder.thumbnail(url, NotchFileThumbnailDecoder::previewSize);
        if (!image || std::max(image->width(), image->height()) != NotchFileThumbnailDecoder::previewSize)
            state.SkipWithError("no preview");
    }
}

void tool(benchmark::State& state, const QString& program, const QStringList& arguments)
{
    Files& f = files();
    if (!f.ready) {
        state.SkipWithError("the files could not be written");
        return;
    }
    for (auto _ : state) {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            state.SkipWithError("the tool failed");
    }
}

void BM_PreviewOfA24MegapixelJpeg(benchmark::State& state)
{
    ours(state, files().jpeg, nullptr);
}
BENCHMARK(BM_PreviewOfA24MegapixelJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_ConvertThumbnailOfA24MegapixelJpeg(benchmark::State& state)
{
    tool(state, QStringLiteral("/usr/bin/convert-im6.q16"),
         {files().jpeg, QStringLiteral("-thumbnail"), QStringLiteral("192x192"),
          files().folder.filePath(QStringLiteral("convert.png"))});
}
BENCHMARK(BM_ConvertThumbnailOfA24MegapixelJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_PreviewOfAnA4PdfPage(benchmark::State& state)
{
    PopplerPdfPageRenderer poppler;
    ours(state, files().pdf, &poppler);
}
BENCHMARK(BM_PreviewOfAnA4PdfPage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_PdftoppmOfAnA4PdfPage(benchmark::State& state)
{
    tool(state, QStringLiteral("pdftoppm"),
         {QStringLiteral("-png"), QStringLiteral("-scale-to"), QStringLiteral("192"), QStringLiteral("-singlefile"),
          files().pdf, files().folder.filePath(QStringLiteral("pdftoppm"))});
}
BENCHMARK(BM_PdftoppmOfAnA4PdfPage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace

BENCHMARK_MAIN();
