/*
 * Opens PDFs with the Poppler renderer and checks page sizes, rotations, pixels, text and
 * refusals. The bytes come from testPdf, from Qt's PDF writer or from the qpdf tool and go to
 * open, which answers with a status and, on success, a document. That document then serves each
 * page by an index counted from zero. Input that is refused must leave the document empty, so
 * callers have to check it before use.
 */
#include "platform/linux/PopplerPdfPageRenderer.h"

#include "foundation/TaskCancellation.h"
#include "support/TestPdf.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using testsupport::TestPdfPage;
using testsupport::testPdf;

namespace {

// US Letter in PDF points, 72 to the inch: 8.5 * 72 = 612 and 11 * 72 = 792.
const QRectF letter(0, 0, 612, 792);

// The limits allow small colour deviations but no blends: a half-covered edge pixel such as (255,
// 128, 128) is neither red here nor white below.
bool isRed(QRgb pixel)
{
    return qRed(pixel) > 230 && qGreen(pixel) < 25 && qBlue(pixel) < 25;
}

bool isWhite(QRgb pixel)
{
    return qRed(pixel) > 230 && qGreen(pixel) > 230 && qBlue(pixel) > 230;
}

} // namespace

TEST(PopplerPdfPageRenderer, PagesShowAtTheirCropBoxWithinTheMediaBoxTurnedByTheirRotation)
{
    struct Case {
        const char* name;
        TestPdfPage page;
        QSizeF expected;
        int rotation;
    };
    // The visible area is where the two boxes overlap: a media box from 0 to 200 and a crop box
    // from 100 to 300 share 100 to 200, hence 100 by 100. A quarter turn swaps width and height.
    // Boxes that do not meet give QSizeF(), which is -1 by -1 and not 0 by 0.
    const Case cases[] = {
        {"letter", {letter, {}, 0}, QSizeF(612, 792), 0},
        {"letter turned 90", {letter, {}, 90}, QSizeF(792, 612), 90},
        {"letter turned 180", {letter, {}, 180}, QSizeF(612, 792), 180},
        {"letter turned 270", {letter, {}, 270}, QSizeF(792, 612), 270},
        {"crop box inside", {letter, QRectF(100, 100, 300, 200), 0}, QSizeF(300, 200), 0},
        {"crop box half outside", {QRectF(0, 0, 200, 200), QRectF(100, 100, 200, 200), 0}, QSizeF(100, 100), 0},
        {"boxes apart", {QRectF(0, 0, 200, 200), QRectF(300, 300, 100, 100), 0}, QSizeF(), 0},
    };
    PopplerPdfPageRenderer renderer;
    for (const Case& c : cases) {
        const PdfOpenResult opened = renderer.open(testPdf({c.page}));
        ASSERT_EQ(opened.status, PdfOpenResult::Status::opened) << c.name;
        ASSERT_TRUE(opened.document) << c.name;
        EXPECT_EQ(opened.document->pageCount(), 1) << c.name;
        EXPECT_EQ(opened.document->pageSize(0), c.expected) << c.name;
        EXPECT_EQ(opened.document->pageRotation(0), c.rotation) << c.name;
        // The document has one page, so index 1 is just past the end and gives the invalid size.
        EXPECT_EQ(opened.document->pageSize(1), QSizeF()) << c.name;
    }
}

TEST(PopplerPdfPageRenderer, APageIsDrawnUprightOverWhiteAtExactlyTheAskedSize)
{
    struct Case {
        const char* name;
        int rotate;
        QSize pixels;
        // Where the red half of the stored page ends up: a point inside it
        // and one outside it, as fractions of the picture.
        QPointF red;
        QPointF white;
    };
    // The left half of the stored page is red. Turned 90 degrees clockwise, left becomes top, so
    // red is found at (0.5, 0.25); at 180 it lies on the right and at 270 at the bottom. The large
    // pictures have two pixels per point, and the small one keeps the proportions, since 136 / 612
    // equals 176 / 792.
    const Case cases[] = {
        {"upright", 0, QSize(1224, 1584), QPointF(0.25, 0.5), QPointF(0.75, 0.5)},
        {"turned 90 clockwise", 90, QSize(1584, 1224), QPointF(0.5, 0.25), QPointF(0.5, 0.75)},
        {"turned 180", 180, QSize(1224, 1584), QPointF(0.75, 0.5), QPointF(0.25, 0.5)},
        {"turned 270", 270, QSize(1584, 1224), QPointF(0.5, 0.75), QPointF(0.5, 0.25)},
        {"a small preview", 0, QSize(136, 176), QPointF(0.25, 0.5), QPointF(0.75, 0.5)},
    };
    PopplerPdfPageRenderer renderer;
    for (const Case& c : cases) {
        const PdfOpenResult opened = renderer.open(testPdf({{letter, {}, c.rotate}}));
        ASSERT_TRUE(opened.document) << c.name;
        const QImage image = opened.document->render(0, c.pixels);
        ASSERT_FALSE(image.isNull()) << c.name;
        EXPECT_EQ(image.size(), c.pixels) << c.name;
        // The page is drawn over white, so the picture needs no transparency.
        EXPECT_FALSE(image.hasAlphaChannel()) << c.name;
        const auto at = [&](QPointF f) {
            // Scaling by the size minus one keeps even a fraction of 1 inside the picture. For a
            // width of 1224, 0.25 gives int(305.75), column 305.
            return image.pixel(int(f.x() * (image.width() - 1)), int(f.y() * (image.height() - 1)));
        };
        EXPECT_TRUE(isRed(at(c.red))) << c.name;
        EXPECT_TRUE(isWhite(at(c.white))) << c.name;
    }
}

TEST(PopplerPdfPageRenderer, EveryPageOfADocumentIsReachedFromOneOpening)
{
    PopplerPdfPageRenderer renderer;
    // The two pages differ in size, so an answer for the wrong page would be noticed.
    const PdfOpenResult opened = renderer.open(testPdf({{letter, {}, 0}, {QRectF(0, 0, 400, 300), {}, 0}}));
    ASSERT_TRUE(opened.document);
    EXPECT_EQ(opened.document->pageCount(), 2);
    EXPECT_EQ(opened.document->pageSize(1), QSizeF(400, 300));
    EXPECT_EQ(opened.document->render(1, QSize(200, 150)).size(), QSize(200, 150));
    // An index past the end, a negative index and an invalid size all give a null picture.
    EXPECT_TRUE(opened.document->render(2, QSize(200, 150)).isNull());
    EXPECT_TRUE(opened.document->render(-1, QSize(200, 150)).isNull());
    EXPECT_TRUE(opened.document->render(0, QSize()).isNull());
}

TEST(PopplerPdfPageRenderer, WhatIsNotAReadablePdfIsMalformed)
{
    const QByteArray pdf = testPdf({{letter, {}, 0}});
    struct Case {
        const char* name;
        QByteArray data;
    };
    // The header marker alone does not make a document: without any objects behind it the data
    // counts as malformed, just like plain text or no data.
    const Case cases[] = {
        {"nothing", QByteArray()},
        {"text", QByteArray("hello, this is not a PDF at all\n")},
        {"a marker and nothing else", QByteArray("%PDF-1.7\n")},
    };
    PopplerPdfPageRenderer renderer;
    for (const Case& c : cases) {
        const PdfOpenResult opened = renderer.open(c.data);
        EXPECT_EQ(opened.status, PdfOpenResult::Status::malformed) << c.name;
        EXPECT_FALSE(opened.document) << c.name;
    }
}

TEST(PopplerPdfPageRenderer, AnEncryptedPdfIsRefusedAlsoWhenItOpensWithoutAPassword)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString plain = folder.filePath(QStringLiteral("plain.pdf"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(testPdf({{letter, {}, 0}}));
    // Closing writes out what is still buffered, so qpdf reads the complete file.
    file.close();
    struct Case {
        const char* name;
        QString userPassword;
    };
    const Case cases[] = {{"empty user password", QString()}, {"user password", QStringLiteral("secret")}};
    PopplerPdfPageRenderer renderer;
    for (const Case& c : cases) {
        const QString locked = folder.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        QProcess qpdf;
        // After --encrypt come the user password, the owner password and the key length in bits;
        // -- ends these options, and the input and output files follow.
        qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), c.userPassword, QStringLiteral("owner"),
                                            QStringLiteral("256"), QStringLiteral("--"), plain, locked});
        // Also false when qpdf could not be started, so the test needs that tool installed.
        ASSERT_TRUE(qpdf.waitForFinished(30'000)) << c.name;
        ASSERT_EQ(qpdf.exitCode(), 0) << c.name << qpdf.readAllStandardError().constData();
        QFile made(locked);
        ASSERT_TRUE(made.open(QIODevice::ReadOnly)) << c.name;
        const PdfOpenResult opened = renderer.open(made.readAll());
        EXPECT_EQ(opened.status, PdfOpenResult::Status::encrypted) << c.name;
        EXPECT_FALSE(opened.document) << c.name;
    }
}

TEST(PopplerPdfPageRenderer, ACancelledDrawingAnswersNoPicture)
{
    PopplerPdfPageRenderer renderer;
    const PdfOpenResult opened = renderer.open(testPdf({{letter, {}, 0}}));
    ASSERT_TRUE(opened.document);
    TaskCancellation cancellation;
    // Cancelled before drawing starts, so the result does not depend on timing. The second token
    // is never cancelled and shows that passing one does not by itself suppress the picture.
    cancellation.cancel();
    EXPECT_TRUE(opened.document->render(0, QSize(612, 792), &cancellation).isNull());
    TaskCancellation running;
    EXPECT_FALSE(opened.document->render(0, QSize(612, 792), &running).isNull());
}

TEST(PopplerPdfPageRenderer, PageTextIsTheTextLayerOfEachPage)
{
    // A two-page document with words on each page, written by Qt's own PDF
    // writer.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("words.pdf"));
    {
        // The painter is destroyed before the writer it draws on, and both are gone at the end of
        // this block. Only then is the PDF complete and ready to be read back.
        QPdfWriter writer(path);
        QPainter painter(&writer);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(24);
        painter.setFont(font);
        painter.drawText(QPointF(400, 1200), QStringLiteral("First page words"));
        writer.newPage();
        painter.drawText(QPointF(400, 1200), QStringLiteral("Second page"));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    PopplerPdfPageRenderer renderer;
    const PdfOpenResult opened = renderer.open(file.readAll());
    ASSERT_EQ(opened.status, PdfOpenResult::Status::opened);
    // Extracted text can carry line ends and extra spaces from the layout; simplified() reduces
    // them so that only the words are compared.
    EXPECT_EQ(opened.document->pageText(0).simplified(), QStringLiteral("First page words"));
    EXPECT_EQ(opened.document->pageText(1).simplified(), QStringLiteral("Second page"));
    // A page past the end has empty text.
    EXPECT_EQ(opened.document->pageText(2), QString());

    // A page drawn without text has no text layer.
    const PdfOpenResult blank = renderer.open(testPdf({{letter, {}, 0}}));
    ASSERT_EQ(blank.status, PdfOpenResult::Status::opened);
    EXPECT_TRUE(blank.document->pageText(0).trimmed().isEmpty());
}
