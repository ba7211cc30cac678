// One deck exported to PDF through the export service (reading, checks, the
// private copy and work folder, the bounded run under its address-space
// limit, reading back, checking with qpdf and publishing) beside the same
// LibreOffice conversion run directly on the same private profile, on the
// same decks. Run with --benchmark_enable_random_interleaving=true and
// repetitions so that both share the machine's state; the goal is an
// overhead under 10 %. Skipped where LibreOffice is not installed.
#include "tools/presentations/PresentationPDFService.h"

#include "foundation/TaskCancellation.h"
#include "platform/linux/QpdfDocumentEngine.h"

#include "BenchApplication.h"
#include "tools/presentations/office/FlatPresentation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

using namespace pierlane;
using pierlane::test::flatPresentation;

namespace {

bool runOffice(const QString& office, const QStringList& arguments)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(office, arguments);
    return process.waitForFinished(120'000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The decks, the shared private profile (warmed once) and the service,
// made once for the process in a temporary folder.
struct Decks {
    QTemporaryDir root;
    QString office, profile, deck, direct, output, temporary;
    QpdfDocumentEngine engine;
    std::unique_ptr<PresentationPDFService> service;

    Decks()
    {
        office = PresentationPDFService::installedProgram();
        if (office.isEmpty())
            return;
        profile = root.filePath("profile");
        direct = root.filePath("direct");
        output = root.filePath("out");
        temporary = root.filePath("tmp");
        for (const QString& folder : {direct, output, temporary})
            QDir().mkpath(folder);
        const QString flat = root.filePath("Deck.fodp");
        QFile file(flat);
        file.open(QIODevice::WriteOnly);
        file.write(flatPresentation(20));
        file.close();
        const QString maker = QUrl::fromLocalFile(root.filePath("maker")).toString();
        runOffice(office, {"-env:UserInstallation=" + maker, "--headless", "--norestore", "--convert-to", "pptx",
                           "--outdir", root.path(), flat});
        deck = root.filePath("Deck.pptx");
        PresentationPDFService::Environment environment;
        environment.program = office;
        environment.profileFolder = profile;
        environment.temporaryFolder = temporary;
        environment.pdfEngine = &engine;
        service = std::make_unique<PresentationPDFService>(environment);
        // The profile is made by the first run; both sides reuse it.
        convertThroughService();
    }

    bool convertThroughService()
    {
        TaskCancellation token;
        const PresentationConversion outcome =
            service->perform(QUrl::fromLocalFile(deck), QUrl::fromLocalFile(output + "/Deck.pdf"), token);
        const auto* path = std::get_if<QString>(&outcome);
        return path && QFile::remove(*path);
    }

    bool convertDirectly()
    {
        const bool ran = runOffice(office, {"-env:UserInstallation=" + QUrl::fromLocalFile(profile).toString(),
                                            "--headless", "--norestore", "--nolockcheck", "--convert-to", "pdf",
                                            "--outdir", direct, deck});
        return ran && QFile::remove(direct + "/Deck.pdf");
    }
};

Decks& decks()
{
    ensureBenchApplication("bench_presentation_pdf");
    static Decks shared;
    return shared;
}

void BM_DeckThroughService(benchmark::State& state)
{
    Decks& d = decks();
    if (d.office.isEmpty() || !QFile::exists(d.deck)) {
        state.SkipWithError("LibreOffice is not installed");
        return;
    }
    for (auto _ : state) {
        if (!d.convertThroughService()) {
            state.SkipWithError("the service did not publish a PDF");
            return;
        }
    }
}

void BM_DeckDirectSoffice(benchmark::State& state)
{
    Decks& d = decks();
    if (d.office.isEmpty() || !QFile::exists(d.deck)) {
        state.SkipWithError("LibreOffice is not installed");
        return;
    }
    for (auto _ : state) {
        if (!d.convertDirectly()) {
            state.SkipWithError("soffice did not write a PDF");
            return;
        }
    }
}

} // namespace

BENCHMARK(BM_DeckThroughService)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DeckDirectSoffice)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
