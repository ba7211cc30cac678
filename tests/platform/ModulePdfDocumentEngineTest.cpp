/*
 * Checks reading and assembling PDF documents through a module that is loaded on the first open().
 * One test carries a page the whole way round: it opens a two-page document, copies a page into a
 * new one, serialises that and opens the bytes again. Without the module, open() reports a status
 * and createDocument() returns null, so callers have to check both.
 */
#include "platform/ModulePdfDocumentEngine.h"

#include "support/TestEnvironment.h"
#include "support/TestPdf.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

QString pdfStructureModuleFolder()
{
    return QFileInfo(testsupport::buildPath("pierlane_pdf_structure")).absolutePath();
}

} // namespace

TEST(ModulePdfDocumentEngine, LoadsNothingBeforeTheFirstDocument)
{
    ModulePdfDocumentEngine engine({pdfStructureModuleFolder()});
    EXPECT_FALSE(engine.isLoaded());
}

TEST(ModulePdfDocumentEngine, TheFirstDocumentLoadsTheModuleWhichReadsAndCopiesItsPages)
{
    const ModulePdfDocumentEngine engine({pdfStructureModuleFolder()});
    const PdfDocumentEngine::Opened opened = engine.open(
        testsupport::testPdf({{QRectF(0, 0, 612, 792), {}, 0}, {QRectF(0, 0, 400, 300), QRectF(10, 20, 100, 50), 270}}));
    EXPECT_TRUE(engine.isLoaded());
    ASSERT_EQ(opened.status, PdfDocumentEngine::OpenStatus::opened);
    ASSERT_TRUE(opened.document);
    EXPECT_EQ(opened.document->pageCount(), 2);
    EXPECT_FALSE(opened.document->isEncrypted());
    EXPECT_EQ(opened.document->page(1),
              (PdfPageGeometry{QRectF(0, 0, 400, 300), QRectF(10, 20, 100, 50), 270}));

    std::unique_ptr<PdfNewDocument> assembled = engine.createDocument();
    ASSERT_TRUE(assembled);
    // Page indexes count from zero, so 1 is the second page. The 90 replaces the page's own
    // rotation of 270 rather than adding to it: a sum would come to 360, a full turn, while the
    // copy is expected to say 90.
    ASSERT_TRUE(assembled->appendPage(*opened.document, 1, 90));
    const std::optional<QByteArray> bytes = assembled->serialize();
    ASSERT_TRUE(bytes);
    const PdfDocumentEngine::Opened copy = engine.open(*bytes);
    ASSERT_TRUE(copy.document);
    EXPECT_EQ(copy.document->page(0), (PdfPageGeometry{QRectF(0, 0, 400, 300), QRectF(10, 20, 100, 50), 90}));
}

TEST(ModulePdfDocumentEngine, WithoutTheModuleNothingOpensOrIsBuilt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const ModulePdfDocumentEngine engine({folder.path()});
    const PdfDocumentEngine::Opened opened = engine.open(testsupport::testPdf({{QRectF(0, 0, 612, 792), {}, 0}}));
    EXPECT_EQ(opened.status, PdfDocumentEngine::OpenStatus::unreadable);
    EXPECT_FALSE(opened.document);
    EXPECT_EQ(engine.createDocument(), nullptr);
    EXPECT_FALSE(engine.isLoaded());
}
