// The inspection of chosen files and of written ones over real files: what
// each is, its format, pages and size, the selection's limits and refusals,
// and an image that merely holds "%PDF-" near its start.

#include "tools/workflows/WendoTaskFiles.h"

#include "WorkflowTestFiles.h"

#include "foundation/TaskCancellation.h"
#include "platform/linux/QpdfDocumentEngine.h"
#include "tools/conversion/ImageCodecs.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

#include <sys/stat.h>
#include <unistd.h>

using namespace pierlane;
using namespace pierlane::workflowtest;

namespace {

using Inspection = WendoTaskFiles::Inspection;

class WendoTaskFilesTest : public ::testing::Test {
protected:
    Inspection inspect(const QList<QUrl>& urls, const TaskCancellation* cancellation = nullptr) const
    {
        return m_files.inspectNow(urls, cancellation);
    }
    // The one record of a single file, or a failed expectation.
    WendoTaskFile record(const QUrl& url) const
    {
        const Inspection result = inspect({url});
        EXPECT_TRUE(std::holds_alternative<QList<WendoTaskFile>>(result)) << url.toString().toStdString();
        if (!std::holds_alternative<QList<WendoTaskFile>>(result))
            return {};
        return std::get<QList<WendoTaskFile>>(result).value(0);
    }
    qint64 size(const QUrl& url) const { return QFileInfo(url.toLocalFile()).size(); }

    WorkflowFolder m_folder;
    ImageCodecs m_codecs;
    QpdfDocumentEngine m_engine;
    WendoTaskFiles m_files{m_codecs, m_engine};
};

template <typename E>
std::optional<E> failureOf(const Inspection& result)
{
    if (const E* error = std::get_if<E>(&result))
        return *error;
    return std::nullopt;
}

} // namespace

TEST_F(WendoTaskFilesTest, FilesAreRecordedWithKindFormatPagesAndSize)
{
    const QUrl png = m_folder.picture(QStringLiteral("a.png"));
    const QUrl jpeg = m_folder.picture(QStringLiteral("b.jpg"));
    const QUrl tiff = m_folder.picture(QStringLiteral("c.tiff"));
    const QUrl bmp = m_folder.picture(QStringLiteral("d.bmp"));
    const QUrl gif = m_folder.picture(QStringLiteral("e.gif"));
    // Named for another format: the bytes decide.
    const QUrl misnamed = m_folder.picture(QStringLiteral("f.jpg.png"), QStringLiteral("12x7"));
    m_folder.magick({m_folder.path(QStringLiteral("b.jpg"))}, QStringLiteral("g.jpeg"));
    QFile::rename(m_folder.path(QStringLiteral("g.jpeg")), m_folder.path(QStringLiteral("g.png")));
    const QUrl jpegNamedPNG = m_folder.url(QStringLiteral("g.png"));
    const QUrl pdf = m_folder.pdf(QStringLiteral("three.pdf"), 3);
    const QUrl pptx = m_folder.written(QStringLiteral("deck.pptx"), QByteArray("PK\x03\x04", 4) + QByteArray(60, 'x'));
    const QUrl ppt = m_folder.written(QStringLiteral("Old.PPT"),
                                      QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'));

    struct Case {
        QUrl url;
        WendoTaskFileKind kind;
        const char* format;
        qint64 pages;
    };
    const Case cases[] = {
        {png, WendoTaskFileKind::image, "PNG", 1},
        {jpeg, WendoTaskFileKind::image, "JPEG", 1},
        {tiff, WendoTaskFileKind::image, "TIFF", 1},
        {bmp, WendoTaskFileKind::image, "BMP", 1},
        {gif, WendoTaskFileKind::image, "GIF", 1},
        {misnamed, WendoTaskFileKind::image, "PNG", 1},
        {jpegNamedPNG, WendoTaskFileKind::image, "JPEG", 1},
        {pdf, WendoTaskFileKind::pdf, "PDF", 3},
        {pptx, WendoTaskFileKind::presentation, "PPTX", 0},
        {ppt, WendoTaskFileKind::presentation, "PPT", 0},
    };
    QList<QUrl> all;
    QList<WendoTaskFile> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.fileName().toStdString());
        const WendoTaskFile one{c.url, c.kind, QString::fromUtf8(c.format), c.pages, size(c.url)};
        EXPECT_GT(one.bytes, 0);
        EXPECT_EQ(record(c.url), one);
        all.append(c.url);
        expected.append(one);
    }
    // All together: one record each, in the order given, URLs as given.
    const Inspection together = inspect(all);
    ASSERT_TRUE(std::holds_alternative<QList<WendoTaskFile>>(together));
    EXPECT_EQ(std::get<QList<WendoTaskFile>>(together), expected);
}

TEST_F(WendoTaskFilesTest, AnImageHoldingThePDFMarkerStaysAnImage)
{
    const QByteArray png = m_folder.contents(m_folder.picture(QStringLiteral("plain.png")).fileName());
    const QByteArray marked = conversiontest::withTextChunk(png, "%PDF-1.7 0 obj");
    ASSERT_NE(marked.left(1024).indexOf("%PDF-"), -1);
    const QUrl url = m_folder.written(QStringLiteral("marked.png"), marked);
    EXPECT_EQ(record(url), (WendoTaskFile{url, WendoTaskFileKind::image, QStringLiteral("PNG"), 1, marked.size()}));

    // A JPEG whose comment holds the marker, written by Qt's JPEG writer.
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray jpegBytes;
    QBuffer buffer(&jpegBytes);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    QImageWriter writer(&buffer, "jpeg");
    writer.setText(QStringLiteral("Comment"), QStringLiteral("%PDF-1.4 trailer"));
    ASSERT_TRUE(writer.write(picture));
    ASSERT_NE(jpegBytes.left(1024).indexOf("%PDF-"), -1);
    const QUrl jpeg = m_folder.written(QStringLiteral("marked.jpg"), jpegBytes);
    EXPECT_EQ(record(jpeg).format, QStringLiteral("JPEG"));
    // The output check takes it as the image it is, too.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(m_files.validateOutput(url, FileConversionFormat::png)));
}

TEST_F(WendoTaskFilesTest, ThePDFMarkerCountsWithinTheFirstKibibyte)
{
    const QByteArray pdf = m_folder.contents(m_folder.pdf(QStringLiteral("one.pdf"), 1).fileName());
    struct Case {
        const char* name;
        qsizetype junk;
        bool isPDF;
    };
    // The marker's five bytes must lie wholly within bytes 0 to 1,023.
    const Case cases[] = {
        {"500 bytes before", 500, true},
        {"ending at byte 1023", 1019, true},
        {"starting at byte 1020", 1020, false},
        {"starting at byte 2000", 2000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QUrl url = m_folder.written(QStringLiteral("junk-%1.pdf").arg(c.junk), QByteArray(c.junk, ' ') + pdf);
        const Inspection result = inspect({url});
        if (c.isPDF) {
            ASSERT_TRUE(std::holds_alternative<QList<WendoTaskFile>>(result));
            EXPECT_EQ(std::get<QList<WendoTaskFile>>(result).value(0).kind, WendoTaskFileKind::pdf);
            EXPECT_EQ(std::get<QList<WendoTaskFile>>(result).value(0).pages, 1);
        } else {
            EXPECT_EQ(failureOf<WendoTaskError>(result), WendoTaskError::unsupported);
        }
    }
}

TEST_F(WendoTaskFilesTest, SelectionsOutsideTheLimitsAreRefused)
{
    const QUrl a = m_folder.picture(QStringLiteral("a.png"));
    QList<QUrl> thirteen;
    for (int i = 0; i < 13; ++i)
        thirteen.append(m_folder.url(QStringLiteral("missing-%1.png").arg(i)));
    QList<QUrl> twelveMissing = thirteen.mid(0, 12);
    m_folder.folder(QStringLiteral("sub"));
    const QUrl dotted = QUrl::fromLocalFile(m_folder.path(QStringLiteral("sub/../a.png")));
    ASSERT_EQ(::symlink(m_folder.path(QString()).toLocal8Bit().constData(),
                        m_folder.path(QStringLiteral("alias")).toLocal8Bit().constData()),
              0);
    const QUrl throughLink = QUrl::fromLocalFile(m_folder.path(QStringLiteral("alias/a.png")));
    QUrl otherHost = a;
    otherHost.setHost(QStringLiteral("elsewhere.example"));
    QUrl localhost = a;
    localhost.setHost(QStringLiteral("localhost"));

    struct Case {
        const char* name;
        QList<QUrl> urls;
        WendoTaskError error;
    };
    const Case cases[] = {
        {"no files", {}, WendoTaskError::selection},
        // Thirteen names that do not exist: refused before any is read.
        {"thirteen files", thirteen, WendoTaskError::selection},
        {"one file twice", {a, a}, WendoTaskError::selection},
        {"one file under a second spelling", {a, dotted}, WendoTaskError::selection},
        {"one file through a linked folder", {throughLink, a}, WendoTaskError::selection},
        {"a file on another host", {otherHost}, WendoTaskError::selection},
        {"this host's name and the plain form", {localhost, a}, WendoTaskError::selection},
        {"a web address", {QUrl(QStringLiteral("https://example.com/a.png"))}, WendoTaskError::selection},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf<WendoTaskError>(inspect(c.urls)), c.error);
    }
    // Twelve is allowed: the first missing file is what fails.
    EXPECT_EQ(failureOf<FileConversionError>(inspect(twelveMissing)), FileConversionError::readFailed);
    // "localhost" names this machine.
    EXPECT_EQ(record(localhost).url, localhost);
}

TEST_F(WendoTaskFilesTest, FilesThatCannotBeReadAreRefusedByTheReader)
{
    const QUrl a = m_folder.picture(QStringLiteral("a.png"));
    ASSERT_EQ(::symlink(a.toLocalFile().toLocal8Bit().constData(),
                        m_folder.path(QStringLiteral("link.png")).toLocal8Bit().constData()),
              0);
    ASSERT_EQ(::mkfifo(m_folder.path(QStringLiteral("pipe.png")).toLocal8Bit().constData(), 0600), 0);
    const QUrl empty = m_folder.written(QStringLiteral("empty.png"), {});
    // Sparse: larger than the reader's limit without taking the space.
    QFile big(m_folder.path(QStringLiteral("big.png")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(67'108'865));
    big.close();

    struct Case {
        const char* name;
        QUrl url;
        FileConversionError error;
    };
    const Case cases[] = {
        {"a symbolic link", m_folder.url(QStringLiteral("link.png")), FileConversionError::readFailed},
        {"a FIFO", m_folder.url(QStringLiteral("pipe.png")), FileConversionError::localFileRequired},
        {"a folder", QUrl::fromLocalFile(m_folder.folder(QStringLiteral("dir.png"))),
         FileConversionError::localFileRequired},
        {"an empty file", empty, FileConversionError::malformedImage},
        {"a file over 64 MiB", m_folder.url(QStringLiteral("big.png")), FileConversionError::inputLimit},
        {"a missing file", m_folder.url(QStringLiteral("gone.png")), FileConversionError::readFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf<FileConversionError>(inspect({c.url})), c.error);
    }
}

TEST_F(WendoTaskFilesTest, SizesAddUpWithinTheirLimits)
{
    const QByteArray png = m_folder.contents(m_folder.picture(QStringLiteral("small.png")).fileName());
    // 40 MB PNGs: a large private chunk the header reading skips.
    const QByteArray padding(40'000'000, 'p');
    const QUrl big1 = m_folder.written(QStringLiteral("big1.png"), withChunk(png, "prVt", padding));
    const QUrl big2 = m_folder.written(QStringLiteral("big2.png"), withChunk(png, "prVt", padding + "2"));
    const QUrl big3 = m_folder.written(QStringLiteral("big3.png"), withChunk(png, "prVt", padding + "33"));
    const QUrl big4 = m_folder.written(QStringLiteral("big4.png"), withChunk(png, "prVt", padding + "444"));
    // A 40 MB PDF: a sound one-page file with a long comment at its end.
    const QByteArray pdf = m_folder.contents(m_folder.pdf(QStringLiteral("one.pdf"), 1).fileName());
    const QUrl bigPDF = m_folder.written(QStringLiteral("big.pdf"), pdf + "%" + padding + "\n");

    // One 40 MB PNG passes the size checks.
    EXPECT_EQ(record(big1).bytes, png.size() + 12 + 40'000'000);
    // Three come to 120 MB (under 128 MiB); the fourth passes 128 MiB.
    EXPECT_TRUE(std::holds_alternative<QList<WendoTaskFile>>(inspect({big1, big2, big3})));
    EXPECT_EQ(failureOf<WendoTaskError>(inspect({big1, big2, big3, big4})), WendoTaskError::selection);
    // A PDF over 32 MiB is refused.
    EXPECT_EQ(failureOf<WendoTaskError>(inspect({bigPDF})), WendoTaskError::selection);
}

TEST_F(WendoTaskFilesTest, PDFsAreCheckedPageByPage)
{
    m_folder.pdf(QStringLiteral("one.pdf"), 1);
    const QUrl encrypted = m_folder.qpdf(QStringLiteral("one.pdf"),
                                         {QStringLiteral("--encrypt"), QString(), QStringLiteral("owner"),
                                          QStringLiteral("256"), QStringLiteral("--")},
                                         QStringLiteral("encrypted.pdf"));
    const QUrl pages301 = m_folder.pdf(QStringLiteral("301.pdf"), 301);
    const QUrl pages300 = m_folder.pdf(QStringLiteral("300.pdf"), 300);
    const QUrl wide = m_folder.handMadePDF(QStringLiteral("wide.pdf"), "/MediaBox [0 0 20001 100]");
    const QUrl widest = m_folder.handMadePDF(QStringLiteral("widest.pdf"), "/MediaBox [0 0 20000 100]");
    const QUrl flat = m_folder.handMadePDF(QStringLiteral("flat.pdf"), "/MediaBox [0 0 100 0]");
    const QUrl none = m_folder.written(QStringLiteral("none.pdf"), "%PDF-1.4\nnot really a PDF at all\n");
    QByteArray cut = m_folder.contents(QStringLiteral("one.pdf"));
    cut.truncate(cut.size() / 3);
    const QUrl truncated = m_folder.written(QStringLiteral("cut.pdf"), cut);

    struct Case {
        const char* name;
        QUrl url;
        std::optional<qint64> pages;
    };
    const Case cases[] = {
        {"encrypted with an empty password", encrypted, std::nullopt},
        {"301 pages", pages301, std::nullopt},
        {"300 pages", pages300, 300},
        {"a page 20,001 points wide", wide, std::nullopt},
        {"a page 20,000 points wide", widest, 1},
        {"a page without height", flat, std::nullopt},
        {"no PDF behind the marker", none, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Inspection result = inspect({c.url});
        if (c.pages) {
            ASSERT_TRUE(std::holds_alternative<QList<WendoTaskFile>>(result));
            EXPECT_EQ(std::get<QList<WendoTaskFile>>(result).value(0).pages, *c.pages);
        } else {
            EXPECT_EQ(failureOf<WendoTaskError>(result), WendoTaskError::unsupported);
        }
    }
    // A cut file: qpdf may mend what is left; if it opens at all it keeps
    // its one page, else it is refused.
    const Inspection cutResult = inspect({truncated});
    if (auto* list = std::get_if<QList<WendoTaskFile>>(&cutResult))
        EXPECT_EQ(list->value(0).pages, 1);
    else
        EXPECT_EQ(failureOf<WendoTaskError>(cutResult), WendoTaskError::unsupported);

    // Three PDFs of 120 pages: 360 together.
    const QUrl p1 = m_folder.pdf(QStringLiteral("p1.pdf"), 120);
    const QUrl p2 = m_folder.pdf(QStringLiteral("p2.pdf"), 120);
    const QUrl p3 = m_folder.pdf(QStringLiteral("p3.pdf"), 120);
    EXPECT_EQ(failureOf<PDFWorkbenchError>(inspect({p1, p2, p3})), PDFWorkbenchError::pageLimit);
    EXPECT_TRUE(std::holds_alternative<QList<WendoTaskFile>>(inspect({p1, p2})));
}

TEST_F(WendoTaskFilesTest, ImagesMustBeOneStillPictureOfAllowedSize)
{
    const QUrl animated = m_folder.magick({QStringLiteral("-delay"), QStringLiteral("10"), QStringLiteral("-size"),
                                           QStringLiteral("8x8"), QStringLiteral("xc:red"), QStringLiteral("xc:blue")},
                                          QStringLiteral("animated.gif"));
    const QUrl pages = m_folder.magick({QStringLiteral("-size"), QStringLiteral("8x8"), QStringLiteral("xc:red"),
                                        QStringLiteral("xc:blue")},
                                       QStringLiteral("pages.tiff"));
    const QUrl text = m_folder.written(QStringLiteral("notes.txt"), "just some words\n");
    // Larger than ImageMagick's own limits allow it to draw: written by Qt.
    const auto blank = [this](const QString& name, int width, int height) {
        QImage image(width, height, QImage::Format_Grayscale8);
        image.fill(255);
        EXPECT_TRUE(image.save(m_folder.path(name), "png"));
        return m_folder.url(name);
    };
    const QUrl largest = blank(QStringLiteral("largest.png"), 16'384, 1'464);
    const QUrl tooMany = blank(QStringLiteral("too-many.png"), 16'384, 1'465);
    const QUrl tooWide = blank(QStringLiteral("too-wide.png"), 16'385, 2);
    const QUrl tooHigh = blank(QStringLiteral("too-high.png"), 2, 16'385);
    // A header that declares no pixels.
    const QByteArray zero = conversiontest::pngClaiming(
        m_folder.contents(m_folder.picture(QStringLiteral("z.png")).fileName()), 0, 10);
    const QUrl zeroSize = m_folder.written(QStringLiteral("zero.png"), zero);

    struct Case {
        const char* name;
        QUrl url;
        WendoTaskOutcome<int> expected;
    };
    const Case cases[] = {
        {"an animated GIF", animated, WendoTaskError::unsupported},
        {"a TIFF of two pages", pages, WendoTaskError::unsupported},
        {"text", text, WendoTaskError::unsupported},
        {"16,384 x 1,464 pixels", largest, 1},
        {"16,384 x 1,465 pixels", tooMany, FileConversionError::pixelLimit},
        {"16,385 pixels wide", tooWide, WendoTaskError::unsupported},
        {"16,385 pixels high", tooHigh, WendoTaskError::unsupported},
        {"a size of nothing", zeroSize, WendoTaskError::unsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Inspection result = inspect({c.url});
        if (std::holds_alternative<int>(c.expected)) {
            ASSERT_TRUE(std::holds_alternative<QList<WendoTaskFile>>(result));
            EXPECT_EQ(std::get<QList<WendoTaskFile>>(result).value(0).pages, 1);
        } else if (auto* error = std::get_if<WendoTaskError>(&c.expected)) {
            EXPECT_EQ(failureOf<WendoTaskError>(result), *error);
        } else {
            EXPECT_EQ(failureOf<FileConversionError>(result), std::get<FileConversionError>(c.expected));
        }
    }
}

TEST_F(WendoTaskFilesTest, PresentationsNeedTheirSignature)
{
    const QByteArray zip = QByteArray("PK\x03\x04", 4) + QByteArray(60, 'x');
    const QByteArray compound = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0');
    struct Case {
        const char* name;
        QString file;
        QByteArray bytes;
        bool accepted;
    };
    const Case cases[] = {
        {"a PPTX that is a ZIP", QStringLiteral("a.pptx"), zip, true},
        {"a PPT that is a compound file", QStringLiteral("b.ppt"), compound, true},
        {"upper-case extension", QStringLiteral("C.PPTX"), zip, true},
        {"a PPT holding a ZIP", QStringLiteral("d.ppt"), zip, false},
        {"a PPTX holding a compound file", QStringLiteral("e.pptx"), compound, false},
        {"a PPTX holding a PDF", QStringLiteral("f.pptx"), "%PDF-1.4\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QUrl url = m_folder.written(c.file, c.bytes);
        const Inspection result = inspect({url});
        if (c.accepted) {
            const QString format = QFileInfo(c.file).suffix().toUpper();
            EXPECT_EQ(result, Inspection(QList<WendoTaskFile>{
                                  {url, WendoTaskFileKind::presentation, format, 0, c.bytes.size()}}));
        } else {
            EXPECT_EQ(failureOf<WendoTaskError>(result), WendoTaskError::unsupported);
        }
    }
}

TEST_F(WendoTaskFilesTest, ACancelledInspectionStopsAtItsNextCheck)
{
    const QUrl a = m_folder.picture(QStringLiteral("a.png"));
    TaskCancellation cancellation;
    cancellation.cancel();
    EXPECT_TRUE(std::holds_alternative<WendoTaskCancelled>(inspect({a}, &cancellation)));
    // On the inspector's worker, awaited.
    auto token = std::make_shared<TaskCancellation>();
    EXPECT_EQ(m_files.inspect({a}, token).result(),
              Inspection(QList<WendoTaskFile>{{a, WendoTaskFileKind::image, QStringLiteral("PNG"), 1, size(a)}}));
    token->cancel();
    EXPECT_TRUE(std::holds_alternative<WendoTaskCancelled>(m_files.inspect({a}, token).result()));
}

TEST_F(WendoTaskFilesTest, WrittenFilesAreValidatedAsTheirFormat)
{
    const QUrl png = m_folder.picture(QStringLiteral("a.png"));
    const QUrl jpeg = m_folder.picture(QStringLiteral("b.jpg"));
    const QUrl pdf = m_folder.pdf(QStringLiteral("one.pdf"), 1);
    const QUrl many = m_folder.pdf(QStringLiteral("many.pdf"), 2'001);
    const QUrl most = m_folder.pdf(QStringLiteral("most.pdf"), 2'000);
    const QUrl empty = m_folder.written(QStringLiteral("empty.pdf"), {});

    struct Case {
        const char* name;
        QUrl url;
        FileConversionFormat format;
        WendoTaskFiles::Validation expected;
    };
    const Case cases[] = {
        {"a PNG as PNG", png, FileConversionFormat::png, std::monostate{}},
        {"a JPEG as JPEG", jpeg, FileConversionFormat::jpeg, std::monostate{}},
        {"a JPEG as PNG", jpeg, FileConversionFormat::png, WendoTaskError::invalidOutput},
        {"a PNG as JPEG", png, FileConversionFormat::jpeg, WendoTaskError::invalidOutput},
        {"a PDF as PDF", pdf, FileConversionFormat::pdf, std::monostate{}},
        {"2,000 pages", most, FileConversionFormat::pdf, std::monostate{}},
        {"2,001 pages", many, FileConversionFormat::pdf, WendoTaskError::unsupported},
        {"a PNG as PDF", png, FileConversionFormat::pdf, WendoTaskError::unsupported},
        {"a PDF as PNG", pdf, FileConversionFormat::png, WendoTaskError::unsupported},
        {"an empty file", empty, FileConversionFormat::pdf, FileConversionError::malformedImage},
        {"a missing file", m_folder.url(QStringLiteral("gone.pdf")), FileConversionFormat::pdf,
         FileConversionError::readFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_files.validateOutput(c.url, c.format), c.expected);
    }
}
