/*
 * Checks drawing PDF pages through a module that is loaded on the first open(). An opened document
 * gives its page's size and an image of the page at the size asked for; without the module, the
 * opening fails with a status and no document.
 */
#include "platform/ModulePdfPageRenderer.h"

#include "support/TestEnvironment.h"
#include "support/TestPdf.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

QString pdfPagesModuleFolder()
{
    return QFileInfo(testsupport::buildPath("pierlane_pdf_pages")).absolutePath();
}

} // namespace

TEST(ModulePdfPageRenderer, LoadsNothingBeforeTheFirstDocument)
{
    ModulePdfPageRenderer renderer({pdfPagesModuleFolder()});
    EXPECT_FALSE(renderer.isLoaded());
}

TEST(ModulePdfPageRenderer, TheFirstDocumentLoadsTheModuleWhichDrawsItsPage)
{
    ModulePdfPageRenderer renderer({pdfPagesModuleFolder()});
    const PdfOpenResult opened = renderer.open(testsupport::testPdf({{QRectF(0, 0, 612, 792), {}, 0}}));
    EXPECT_TRUE(renderer.isLoaded());
    ASSERT_EQ(opened.status, PdfOpenResult::Status::opened);
    ASSERT_TRUE(opened.document);
    EXPECT_EQ(opened.document->pageSize(0), QSizeF(612, 792));
    // 306 by 396 is half of 612 by 792 each way, so the image follows the requested size and not
    // the page's own.
    EXPECT_EQ(opened.document->render(0, QSize(306, 396)).size(), QSize(306, 396));
}

TEST(ModulePdfPageRenderer, WithoutTheModuleEveryPdfIsMalformed)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ModulePdfPageRenderer renderer({folder.path()});
    const PdfOpenResult opened = renderer.open(testsupport::testPdf({{QRectF(0, 0, 612, 792), {}, 0}}));
    // The same bytes open in the test above, so this status can also mean that the module is
    // absent, not that the PDF is damaged.
    EXPECT_EQ(opened.status, PdfOpenResult::Status::malformed);
    EXPECT_FALSE(opened.document);
    EXPECT_FALSE(renderer.isLoaded());
}
