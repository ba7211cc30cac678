// The PDF workbench's export of 500 pages beside the qpdf tool doing the
// same (`qpdf --empty --pages ... -- out.pdf`): a merge of five files of 100
// pages each (light, and heavy with a picture on every page), and an extract
// of every other page of a 1000-page file; and the light merge with its
// import, the whole way from the files. Also page previews beside pdftoppm. Ours
// works from sources already in memory (read once at import); the tool reads
// the files from the page cache and starts a process, as a user would run
// it. Also our export's peak memory beyond the sources and the output
// (counter extraMiB). The page limit is raised to 1000 for the run; the
// files are drawn by Qt's PDF writer into a temporary folder.

#include "BenchApplication.h"
#include "MeasuredChild.h"

#include "platform/linux/PopplerPdfPageRenderer.h"
#include "platform/linux/QpdfDocumentEngine.h"
#include "platform/memory/MemoryPdfPageRenderer.h"
#include "support/TestPdf.h"
#include "tools/pdf/PDFWorkbenchImport.h"
#include "tools/pdf/PDFWorkbenchService.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>
#include <functional>
#include <malloc.h>

using namespace pierlane;

namespace {

PDFWorkbenchLimits benchLimits()
{
    PDFWorkbenchLimits limits;
    limits.pages = 1000;
    return limits;
}

// Pages of text and line art; with `photo`, each page also carries a
// picture of noise that no compression shrinks (the heavy sources).
void drawPages(const QString& path, int first, int count, bool photo = false)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    QImage noise(320, 320, QImage::Format_RGB32);
    QRandomGenerator generator{quint32(first)};
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            writer.newPage();
        painter.drawText(QRect(0, 0, writer.width(), writer.height() / 4), Qt::AlignCenter,
                         QStringLiteral("Page %1 of the benchmark's sources").arg(first + i));
        painter.drawRect(QRect(writer.width() / 8, writer.height() / 3, writer.width() / 2, writer.height() / 3));
        if (photo) {
            for (int y = 0; y < noise.height(); ++y)
                generator.fillRange(reinterpret_cast<quint32*>(noise.scanLine(y)), noise.width());
            painter.drawImage(QRect(writer.width() / 4, writer.height() / 2, writer.width() / 2, writer.width() / 2),
                              noise);
        }
    }
}

struct Fixture {
    QTemporaryDir folder;
    QStringList fiveFiles;
    QStringList fiveHeavyFiles;
    QString thousandPages;
    QpdfDocumentEngine engine;
    MemoryPdfPageRenderer renderer;
    PDFWorkbenchImported five;
    PDFWorkbenchImported fiveHeavy;
    PDFWorkbenchImported thousand;
    int outputs = 0;

    Fixture()
    {
        ensureBenchApplication("bench_pdf_workbench");
        QList<QUrl> urls;
        for (int f = 0; f < 5; ++f) {
            fiveFiles.append(folder.filePath(QStringLiteral("part%1.pdf").arg(f)));
            drawPages(fiveFiles.last(), f * 100 + 1, 100);
            urls.append(QUrl::fromLocalFile(fiveFiles.last()));
        }
        QList<QUrl> heavyUrls;
        for (int f = 0; f < 5; ++f) {
            fiveHeavyFiles.append(folder.filePath(QStringLiteral("heavy%1.pdf").arg(f)));
            drawPages(fiveHeavyFiles.last(), f * 100 + 1, 100, true);
            heavyUrls.append(QUrl::fromLocalFile(fiveHeavyFiles.last()));
        }
        fiveHeavy = std::get<PDFWorkbenchImported>(importPDFs(engine, heavyUrls, {}, benchLimits()));
        thousandPages = folder.filePath(QStringLiteral("thousand.pdf"));
        drawPages(thousandPages, 1, 1000);
        five = std::get<PDFWorkbenchImported>(importPDFs(engine, urls, {}, benchLimits()));
        thousand = std::get<PDFWorkbenchImported>(
            importPDFs(engine, {QUrl::fromLocalFile(thousandPages)}, {}, benchLimits()));
    }
    QString nextOutput() { return folder.filePath(QStringLiteral("out%1.pdf").arg(outputs++)); }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

QList<PDFWorkbenchPage> everyOther(const QList<PDFWorkbenchPage>& pages)
{
    QList<PDFWorkbenchPage> chosen;
    for (qsizetype i = 0; i < pages.size(); i += 2)
        chosen.append(pages[i]);
    return chosen;
}

qint64 statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stoll(line.substr(prefix.size()));
    }
    return -1;
}

void exportPages(benchmark::State& state, const QList<PDFWorkbenchPage>& pages, const PDFWorkbenchImported& sources)
{
    Fixture& f = fixture();
    PDFWorkbenchService service(f.engine, f.renderer);
    for (auto _ : state) {
        const QString out = f.nextOutput();
        const auto outcome = service.exportNow(pages, sources.sources, QUrl::fromLocalFile(out), benchLimits());
        if (failureOf(outcome))
            state.SkipWithError("export failed");
        state.PauseTiming();
        QFile::remove(out);
        state.ResumeTiming();
    }
    // One more export with the free heap handed back and the peak resident
    // size reset first: how far above what it started with (the sources
    // held) it went, less the output it had to hold.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const qint64 before = statusKiB("VmRSS");
    const QString out = f.nextOutput();
    service.exportNow(pages, sources.sources, QUrl::fromLocalFile(out), benchLimits());
    const qint64 peak = statusKiB("VmHWM");
    const qint64 output = QFile(out).size();
    QFile::remove(out);
    state.counters["extraMiB"] = double(peak - before) / 1024.0 - double(output) / (1024.0 * 1024.0);
    state.counters["outputMiB"] = double(output) / (1024.0 * 1024.0);
}

void runTool(benchmark::State& state, const QStringList& pagesArguments)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        const QString out = f.nextOutput();
        QProcess process;
        process.start(QStringLiteral("qpdf"), QStringList{QStringLiteral("--empty"), QStringLiteral("--pages")}
                                                  + pagesArguments + QStringList{QStringLiteral("--"), out});
        if (!process.waitForFinished(60'000) || process.exitCode() != 0)
            state.SkipWithError("qpdf failed");
        state.PauseTiming();
        QFile::remove(out);
        state.ResumeTiming();
    }
}

void BM_WorkbenchMerge500(benchmark::State& state)
{
    exportPages(state, fixture().five.pages, fixture().five);
}
BENCHMARK(BM_WorkbenchMerge500)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_QpdfToolMerge500(benchmark::State& state)
{
    runTool(state, fixture().fiveFiles);
}
BENCHMARK(BM_QpdfToolMerge500)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The whole way from the files: import (read, parse, check every page),
// then the export, as the tool goes from the files too.
void BM_WorkbenchImportAndMerge500(benchmark::State& state)
{
    Fixture& f = fixture();
    PDFWorkbenchService service(f.engine, f.renderer);
    QList<QUrl> urls;
    for (const QString& file : std::as_const(f.fiveFiles))
        urls.append(QUrl::fromLocalFile(file));
    for (auto _ : state) {
        const QString out = f.nextOutput();
        const auto imported = importPDFs(f.engine, urls, {}, benchLimits());
        const auto* sources = std::get_if<PDFWorkbenchImported>(&imported);
        if (!sources || failureOf(service.exportNow(sources->pages, sources->sources, QUrl::fromLocalFile(out),
                                                    benchLimits())))
            state.SkipWithError("import or export failed");
        state.PauseTiming();
        QFile::remove(out);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WorkbenchImportAndMerge500)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_WorkbenchMergeHeavy500(benchmark::State& state)
{
    Fixture& f = fixture();
    qint64 sourceBytes = 0;
    for (const PDFWorkbenchSource& source : std::as_const(f.fiveHeavy.sources))
        sourceBytes += source.data.size();
    exportPages(state, f.fiveHeavy.pages, f.fiveHeavy);
    state.counters["sourcesMiB"] = double(sourceBytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_WorkbenchMergeHeavy500)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_QpdfToolMergeHeavy500(benchmark::State& state)
{
    runTool(state, fixture().fiveHeavyFiles);
}
BENCHMARK(BM_QpdfToolMergeHeavy500)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_WorkbenchExtract500Of1000(benchmark::State& state)
{
    exportPages(state, everyOther(fixture().thousand.pages), fixture().thousand);
}
BENCHMARK(BM_WorkbenchExtract500Of1000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_QpdfToolExtract500Of1000(benchmark::State& state)
{
    runTool(state, {fixture().thousandPages, QStringLiteral("1-z:odd")});
}
BENCHMARK(BM_QpdfToolExtract500Of1000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Previews drawn by Poppler: the first page of the 1000-page file from a
// fresh service (the file parsed for it), and pages 1 to 500 in a row
// (parsed once), beside pdftoppm drawing the same 500 pages at 176 pixels.
void BM_WorkbenchFirstThumbnailOf1000(benchmark::State& state)
{
    Fixture& f = fixture();
    PopplerPdfPageRenderer poppler;
    for (auto _ : state) {
        PDFWorkbenchService service(f.engine, poppler);
        if (failureOf(service.thumbnailNow(f.thousand.pages[0], f.thousand.sources[0])))
            state.SkipWithError("preview failed");
    }
}
BENCHMARK(BM_WorkbenchFirstThumbnailOf1000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_WorkbenchThumbnails500(benchmark::State& state)
{
    Fixture& f = fixture();
    PopplerPdfPageRenderer poppler;
    for (auto _ : state) {
        PDFWorkbenchService service(f.engine, poppler);
        for (int i = 0; i < 500; ++i) {
            if (failureOf(service.thumbnailNow(f.thousand.pages[i], f.thousand.sources[0])))
                state.SkipWithError("preview failed");
        }
    }
    state.counters["pages/s"] = benchmark::Counter(500.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WorkbenchThumbnails500)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_PdftoppmThumbnails500(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QTemporaryDir pictures(f.folder.filePath(QStringLiteral("pictures-XXXXXX")));
        QProcess process;
        process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-scale-to"), QStringLiteral("176"),
                                                   QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                   QStringLiteral("500"), f.thousandPages, pictures.filePath(QStringLiteral("p"))});
        if (!process.waitForFinished(120'000) || process.exitCode() != 0)
            state.SkipWithError("pdftoppm failed");
        state.PauseTiming();
        pictures.remove();
        state.ResumeTiming();
    }
    state.counters["pages/s"] = benchmark::Counter(500.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PdftoppmThumbnails500)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// A file of 100,000 small pages, written once, for the refusal.
struct ManyPages {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("many.pdf"));
    ManyPages()
    {
        ensureBenchApplication("bench_pdf_workbench");
        const QList<testsupport::TestPdfPage> pages(100'000, testsupport::TestPdfPage{QRectF(0, 0, 612, 792), std::nullopt, 0});
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(testsupport::testPdf(pages)) <= 0)
            path.clear();
    }
};

ManyPages& manyPages()
{
    static ManyPages m;
    return m;
}

// The peak resident size of one run of `work` beyond what the process held
// before it, in MiB.
double extraPeakMiB(const std::function<void()>& work)
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const qint64 before = statusKiB("VmRSS");
    work();
    return double(statusKiB("VmHWM") - before) / 1024.0;
}

// The import that refuses the file with the standard limits (pageLimit),
// counting its pages before loading any, and its peak memory (extraMiB).
void BM_WorkbenchRefuse100000Pages(benchmark::State& state)
{
    const QString path = manyPages().path;
    QpdfDocumentEngine engine;
    const QList<QUrl> urls{QUrl::fromLocalFile(path)};
    const auto refuse = [&] {
        const auto outcome = importPDFs(engine, urls, {}, PDFWorkbenchLimits{});
        const auto* error = std::get_if<PDFWorkbenchError>(&outcome);
        return error && *error == PDFWorkbenchError::pageLimit;
    };
    for (auto _ : state) {
        if (!refuse())
            state.SkipWithError("the file was not refused for its pages");
    }
    state.counters["extraMiB"] = extraPeakMiB(refuse);
    state.counters["fileMiB"] = double(QFile(path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_WorkbenchRefuse100000Pages)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// What the refusal no longer does: opening the same bytes with all their
// pages loaded (how the import refused before it counted first).
void BM_EngineOpenAll100000Pages(benchmark::State& state)
{
    QFile file(manyPages().path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QpdfDocumentEngine engine;
    const auto openAll = [&] {
        const PdfDocumentEngine::Opened opened = engine.open(bytes);
        return opened.document && opened.document->pageCount() == 100'000;
    };
    for (auto _ : state) {
        if (!openAll())
            state.SkipWithError("the file did not open with its pages");
    }
    state.counters["extraMiB"] = extraPeakMiB(openAll);
}
BENCHMARK(BM_EngineOpenAll100000Pages)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The tool counting the same file's pages, its own peak (peakMiB) as GNU
// time reports it: a spawned child's figure from wait4 would include the
// benchmark's own memory, which the child shares until it runs the tool.
void BM_QpdfToolShowNpages100000(benchmark::State& state)
{
    const std::string path = manyPages().path.toStdString();
    double peak = 0;
    for (auto _ : state) {
        const MeasuredChild run =
            runMeasuredChild({"/usr/bin/time", "-o", "/dev/stdout", "-f", "%M", "qpdf", "--show-npages", path});
        const QList<QByteArray> lines = QByteArray::fromStdString(run.output).trimmed().split('\n');
        if (!run.exitedZero || lines.size() != 2 || lines.first() != "100000") {
            state.SkipWithError("qpdf (or GNU time) failed");
            break;
        }
        peak = std::max(peak, lines.last().toDouble() / 1024.0);
    }
    state.counters["peakMiB"] = peak;
}
BENCHMARK(BM_QpdfToolShowNpages100000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace

BENCHMARK_MAIN();
