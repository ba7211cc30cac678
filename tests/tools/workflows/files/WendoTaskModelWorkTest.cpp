// The workflow model over its real work: a fresh inspector for each
// selection and each run on the shared pool, the executor over the real
// converter, qpdf and the presentation export service (over a stand-in
// office program), files made by ImageMagick and Qt's PDF writer in a
// folder of the test's own.

#include "tools/workflows/WendoTaskModel.h"

#include "WorkflowTestFiles.h"
#include "WorkflowTestRuns.h"

#include "platform/linux/QpdfDocumentEngine.h"
#include "platform/memory/MemoryPdfPageRenderer.h"
#include "support/TestEnvironment.h"
#include "tools/conversion/FileConversionService.h"
#include "tools/conversion/ImageCodecs.h"
#include "tools/presentations/PresentationFakeOffice.h"
#include "tools/presentations/PresentationPDFService.h"
#include "tools/presentations/PresentationTestFiles.h"

#include <QDir>
#include <QFileInfo>

using namespace pierlane;
using namespace pierlane::workflowtest;

namespace {

// Drives the workflow model through its whole sequence: choose files, wait for the inspection,
// plan a recipe, take an output folder, run, wait again, then compare status, error and results
// with what lies on disk. The fixture owns the codecs, engines and services, and work() hands them
// to a model that each test creates for itself. That model is a local of the test body, so it is
// destroyed before the fixture's members. Choosing and running both finish later, so settled() has
// to come between them and the checks that follow.
class WendoTaskModelWorkTest : public ::testing::Test {
protected:
    WendoTaskModel::Work work()
    {
        return WendoTaskModel::workOver(m_codecs, m_engine,
                                        realServices(m_conversion, m_codecs, m_engine, m_renderer,
                                                     WendoTaskExecutor::presentationsThrough(m_presentations)));
    }
    bool settled(WendoTaskModel& model)
    {
        return testsupport::waitUntil([&] { return !model.isBusy(); }, 30000);
    }

    // The export service over a stand-in office program that leaves a
    // one-page PDF where it is told.
    PresentationPDFService::Environment office()
    {
        m_folder.pdf(QStringLiteral("page.pdf"), 1);
        PresentationPDFService::Environment environment;
        environment.program =
            test::writeFakeOffice(m_folder.folder(QStringLiteral("bin")),
                                  QStringLiteral("cp '%1' \"$out/Presentation.pdf\"").arg(m_folder.path(QStringLiteral("page.pdf"))));
        environment.profileFolder = m_folder.folder(QStringLiteral("profile"));
        environment.temporaryFolder = m_folder.folder(QStringLiteral("tmp"));
        environment.pdfEngine = &m_engine;
        return environment;
    }

    // Declaration order matters: office() writes into m_folder and takes the address of m_engine,
    // and m_conversion is built from m_codecs and m_renderer. Destruction goes in reverse, so the
    // folder is removed last.
    WorkflowFolder m_folder;
    ImageCodecs m_codecs;
    QpdfDocumentEngine m_engine;
    MemoryPdfPageRenderer m_renderer;
    FileConversionService m_conversion{m_codecs, m_renderer};
    PresentationPDFService m_presentations{office()};
};

} // namespace

TEST_F(WendoTaskModelWorkTest, ThreeImagesBecomeCopiesAndOneCombinedPDF)
{
    WendoTaskModel model(work());
    const QList<QUrl> images{m_folder.picture(QStringLiteral("one.png")), m_folder.picture(QStringLiteral("two.png")),
                             m_folder.picture(QStringLiteral("three.png"))};
    model.chooseFiles(images);
    ASSERT_TRUE(settled(model));
    ASSERT_EQ(model.files().size(), 3);
    EXPECT_EQ(model.files()[0].format, QStringLiteral("PNG"));
    EXPECT_EQ(model.status(), QStringLiteral("Choose a workflow, then review its steps."));

    model.plan(WendoTaskRecipe::imagesCombinedPDF);
    const QString out = m_folder.folder(QStringLiteral("out"));
    // The sources lie in the parent of this folder, so counting its entries later counts only what
    // the run left.
    model.takeOutputFolder(QUrl::fromLocalFile(out));
    ASSERT_TRUE(model.canRun());
    model.run();
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(model.phase(), WendoTaskPhase::finished);
    EXPECT_FALSE(model.error()) << model.error().value_or(QString()).toStdString();
    // Three copies and the combined file, all counted.
    EXPECT_EQ(model.status(), QStringLiteral("Saved 4 new files."));
    // Fatal on a mismatch, because last() below needs a list that is not empty.
    ASSERT_EQ(model.results().size(), 4);
    for (const WendoTaskResult& result : model.results()) {
        SCOPED_TRACE(result.url.toLocalFile().toStdString());
        EXPECT_EQ(result.format, QStringLiteral("PDF"));
        EXPECT_EQ(QFileInfo(result.url.toLocalFile()).absolutePath(), out);
        EXPECT_EQ(runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), result.url.toLocalFile()}).exitCode, 0);
    }
    EXPECT_EQ(model.results().last().url.fileName(), QStringLiteral("Combined.pdf"));
    // Hidden files are counted too: a leftover dot file beside the four results would make this 5.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

TEST_F(WendoTaskModelWorkTest, AFileThatChangedAfterTheReviewStopsTheRun)
{
    WendoTaskModel model(work());
    const QList<QUrl> pdfs{m_folder.pdf(QStringLiteral("a.pdf"), 1), m_folder.pdf(QStringLiteral("b.pdf"), 2)};
    model.chooseFiles(pdfs);
    ASSERT_TRUE(settled(model));
    model.plan(WendoTaskRecipe::combinePDFs);
    model.takeOutputFolder(QUrl::fromLocalFile(m_folder.folder(QStringLiteral("out"))));
    // One more page than was reviewed.
    m_folder.pdf(QStringLiteral("b.pdf"), 3);
    // The plan was made for b.pdf with two pages, and the same path now holds three. The run still
    // starts, and the change is found before anything is written, so results and folder both stay
    // empty.
    model.run();
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(model.status(), QStringLiteral("Stopped. Any completed files are listed below."));
    EXPECT_EQ(model.error(), QStringLiteral("The selected files changed. Select them again and review a new plan."));
    EXPECT_TRUE(model.results().isEmpty());
    EXPECT_TRUE(QDir(m_folder.path(QStringLiteral("out"))).isEmpty());
}

TEST_F(WendoTaskModelWorkTest, AnUnreadableSelectionEndsInTheSelectionSentence)
{
    WendoTaskModel model(work());
    // url() only builds the address and creates nothing, so the inspection meets a path with no
    // file.
    model.chooseFiles({m_folder.url(QStringLiteral("missing.png"))});
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(model.phase(), WendoTaskPhase::selection);
    EXPECT_EQ(model.status(), QStringLiteral("Choose another selection."));
    EXPECT_EQ(model.error(), QStringLiteral("The source could not be read. Check file access."));
    EXPECT_TRUE(model.files().isEmpty());
}

TEST_F(WendoTaskModelWorkTest, ADeckBecomesACheckedPDFThroughTheExportService)
{
    WendoTaskModel model(work());
    const QUrl deck = m_folder.written(QStringLiteral("Talk.pptx"),
                                       test::minimalPackage(test::presentationContentTypes()).bytes());
    model.chooseFiles({deck});
    ASSERT_TRUE(settled(model));
    // The whole list is compared, so a second recipe offered for a lone deck would fail here too.
    ASSERT_EQ(model.recipes(), QList<WendoTaskRecipe>{WendoTaskRecipe::presentationsPDF});
    model.plan(WendoTaskRecipe::presentationsPDF);
    const QString out = m_folder.folder(QStringLiteral("out"));
    model.takeOutputFolder(QUrl::fromLocalFile(out));
    ASSERT_TRUE(model.canRun());
    model.run();
    ASSERT_TRUE(settled(model));
    EXPECT_FALSE(model.error()) << model.error().value_or(QString()).toStdString();
    EXPECT_EQ(model.status(), QStringLiteral("Saved 1 new file."));
    const QList<WendoTaskResult> saved{{QUrl::fromLocalFile(out + QStringLiteral("/Talk-converted.pdf")),
                                        QStringLiteral("PDF")}};
    EXPECT_EQ(model.results(), saved);
    EXPECT_TRUE(m_folder.checks(QStringLiteral("out/Talk-converted.pdf")));
    // This is the service's temporaryFolder. It is read without a further wait, so the export's
    // work files must be gone by the time the model stops being busy.
    EXPECT_TRUE(QDir(m_folder.path(QStringLiteral("tmp"))).isEmpty());
}
