/*
 * Registers documents with the in-memory renderer under their bytes, opens them through the same
 * bytes and compares what comes back with what was registered. The first test covers the three
 * outcomes of an opening, the second the page data and images of an opened document, including a
 * page past the end and a cancelled render.
 */
#include "platform/memory/MemoryPdfPageRenderer.h"

#include "foundation/TaskCancellation.h"

#include <gtest/gtest.h>

using namespace pierlane;

TEST(MemoryPdfPageRenderer, OpensTheRegisteredDocumentsByTheirBytesAndCountsEachOpening)
{
    MemoryPdfPageRenderer renderer;
    renderer.addDocument("two pages", {{{QSizeF(612, 792), 0, Qt::red}, {QSizeF(792, 612), 90, Qt::blue}}, false});
    renderer.addDocument("locked", {{{QSizeF(612, 792), 0, Qt::white}}, true});
    struct Case {
        QByteArray data;
        PdfOpenResult::Status status;
    };
    const Case cases[] = {
        {"two pages", PdfOpenResult::Status::opened},
        {"locked", PdfOpenResult::Status::encrypted},
        {"unknown", PdfOpenResult::Status::malformed},
    };
    for (const Case& c : cases) {
        const PdfOpenResult opened = renderer.open(c.data);
        EXPECT_EQ(opened.status, c.status) << c.data.constData();
        EXPECT_EQ(bool(opened.document), c.status == PdfOpenResult::Status::opened) << c.data.constData();
    }
    // Refused openings count too: three calls give 3, though only "two pages" yields a document.
    EXPECT_EQ(renderer.openCount(), 3);
}

TEST(MemoryPdfPageRenderer, DrawsEachPageInItsColourAtTheAskedSize)
{
    MemoryPdfPageRenderer renderer;
    renderer.addDocument("two pages", {{{QSizeF(612, 792), 0, Qt::red}, {QSizeF(792, 612), 90, Qt::blue}}, false});
    const PdfOpenResult opened = renderer.open("two pages");
    ASSERT_TRUE(opened.document);
    EXPECT_EQ(opened.document->pageCount(), 2);
    EXPECT_EQ(opened.document->pageSize(1), QSizeF(792, 612));
    EXPECT_EQ(opened.document->pageRotation(1), 90);
    const QImage second = opened.document->render(1, QSize(40, 30));
    EXPECT_EQ(second.size(), QSize(40, 30));
    EXPECT_EQ(second.pixel(20, 15), QColor(Qt::blue).rgb());
    // Pages are numbered from 0, so 2 is one past the last page and draws nothing.
    EXPECT_TRUE(opened.document->render(2, QSize(40, 30)).isNull());
    TaskCancellation cancellation;
    // Page 0 exists and the size is one that worked above, so the null image comes from the
    // cancellation.
    cancellation.cancel();
    EXPECT_TRUE(opened.document->render(0, QSize(40, 30), &cancellation).isNull());
}
