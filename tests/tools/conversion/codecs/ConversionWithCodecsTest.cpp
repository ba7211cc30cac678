// The converter over this machine's real codecs: Qt's plugins, libheif,
// OpenJPEG, giflib and Poppler. Every copy is read back by programs that
// share none of our code: ImageMagick's identify, heif-info, opj_dump,
// webpinfo and pdfinfo.

#include "tools/conversion/FileConversionService.h"

#include "platform/linux/GifImageWriter.h"
#include "platform/linux/HeifImageCodec.h"
#include "platform/linux/OpenJpegImageCodec.h"
#include "platform/linux/PopplerPdfPageRenderer.h"
#include "support/TestPdf.h"
#include "tools/conversion/ImageCodecs.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pierlane;

namespace {

using Outcome = FileConversionService::Outcome;

// 40 × 30: the left half opaque red, the right half fully transparent.
QImage halfTransparent()
{
    // A new QImage has undefined pixels, so it is filled before anything is painted on it.
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is returned.
    QPainter(&image).fillRect(QRect(0, 0, 20, 30), QColor(230, 20, 20));
    return image;
}

// Returns standard output followed by standard error. The exit code is not looked at, and a
// program that cannot start gives the same text as one that runs over a minute, so callers notice
// a failure only because the words they expect are absent.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60'000))
        return QStringLiteral("(did not finish)");
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

// Gives each test a temporary folder that holds photo.png and is deleted afterwards, and a service
// built on the real codecs. Sources and copies share that folder, so tests find a copy by its
// name: photo.png becomes photo-converted.png, or another extension for another format.
class ConversionWithCodecs : public ::testing::Test {
protected:
    // A fatal failure raised directly in here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(halfTransparent().save(&buffer, "PNG"));
        put(QStringLiteral("photo.png"), buffer.data());
    }

    QString path(const QString& name) const { return m_folder.filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }

    // The ASSERTs return from this function only. The test is marked as failed, but its body goes
    // on after the call.
    void put(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Asks for the copy to be placed beside the source; the service chooses its name.
    FileConversionRequest intoFolder(const QString& source, FileConversionFormat format) const
    {
        return {url(source), format, FileConversionRequest::Destination::directory(QUrl::fromLocalFile(m_folder.path())),
                {}};
    }

    // Hidden and System bring in dot files and special files such as FIFOs, so leftovers show up
    // as well. Sorting by name lets two listings be compared directly.
    QStringList entries() const
    {
        return QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                               QDir::Name);
    }

    // The order of these members matters: they are constructed from top to bottom, m_codecs takes
    // the addresses of the three codecs above it, and m_service is built from m_codecs and
    // m_pages.
    HeifImageCodec m_heif;
    OpenJpegImageCodec m_jpeg2000;
    GifImageWriter m_gif;
    ImageCodecs m_codecs{{&m_heif, &m_jpeg2000, &m_gif}};
    PopplerPdfPageRenderer m_pages;
    FileConversionService m_service{m_codecs, m_pages};

private:
    QTemporaryDir m_folder;
};

} // namespace

TEST_F(ConversionWithCodecs, ThisMachineReadsAndWritesAllNineFormats)
{
    // Every case of the enum is expected to be both readable and writable. The lists are compared
    // in order, so a format added to the enum must also appear in the capabilities, at the same
    // place.
    QList<FileConversionCapability> all;
    for (FileConversionFormat format : allCases<FileConversionFormat>())
        all.append({format, true, true});
    EXPECT_EQ(FileConversionCapability::current(m_codecs), all);
    EXPECT_EQ(FileConversionCapability::sourceSummary(FileConversionCapability::current(m_codecs)),
              QStringLiteral("PNG, JPEG, TIFF, HEIC, BMP, GIF, JPEG 2000, WebP, PDF"));
}

TEST_F(ConversionWithCodecs, APngWithAlphaIsCopiedToEveryFormatAndReadBackByOtherPrograms)
{
    struct Case {
        FileConversionFormat format;
        const char* file;
        // ImageMagick's name for the format, and whether the copy keeps an
        // alpha channel ("True") or was drawn over white ("False").
        // ImageMagick 6 reads HEIC without its alpha image, so a HEIC copy
        // is first turned into a PNG by libheif's own heif-convert.
        const char* magick;
        bool alpha;
    };
    // PDF, the ninth format, has a test of its own below because it is checked in points and
    // pages. JPEG, BMP and GIF are the three expected without alpha.
    const Case cases[] = {
        {FileConversionFormat::png, "photo-converted.png", "PNG", true},
        {FileConversionFormat::jpeg, "photo-converted.jpg", "JPEG", false},
        {FileConversionFormat::tiff, "photo-converted.tiff", "TIFF", true},
        {FileConversionFormat::heic, "photo-converted.heic", "HEIC", true},
        {FileConversionFormat::bmp, "photo-converted.bmp", "BMP3", false},
        {FileConversionFormat::gif, "photo-converted.gif", "GIF", false},
        {FileConversionFormat::jpeg2000, "photo-converted.jp2", "JP2", true},
        {FileConversionFormat::webp, "photo-converted.webp", "WEBP", true},
    };
    for (const Case& c : cases) {
        const Outcome outcome = m_service.convertNow(intoFolder(QStringLiteral("photo.png"), c.format));
        ASSERT_TRUE(std::holds_alternative<FileConversionResult>(outcome)) << c.file;
        const FileConversionResult& result = std::get<FileConversionResult>(outcome);
        EXPECT_EQ(result.output, url(QString::fromLatin1(c.file)));
        EXPECT_EQ(result.sourceFormat, FileConversionFormat::png);
        EXPECT_EQ(result.width, 40);
        EXPECT_EQ(result.height, 30);
        const QString file = path(QString::fromLatin1(c.file));
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &status), 0) << c.file;
        // st_mode also carries the file type, which the mask removes. What is left must be exactly
        // read and write for the owner and nothing for anyone else.
        EXPECT_EQ(status.st_mode & 07777, 0600u) << c.file;
        QString readable = file;
        QString magick = QString::fromLatin1(c.magick);
        if (c.format == FileConversionFormat::heic) {
            readable = path(QStringLiteral("heic-as.png"));
            run(QStringLiteral("heif-convert"), {file, readable});
            // identify now looks at heif-convert's PNG, so that is the format name it reports.
            magick = QStringLiteral("PNG");
        }
        // Prints format, size and alpha, a bar, then the colour at (35, 15), which lies in the
        // transparent right half (x from 20 to 39). A good PNG copy gives something like "PNG 40
        // 30 True|srgba(0,0,0,0)".
        const QString identified = run(QStringLiteral("identify"), {QStringLiteral("-format"),
                                                                    QStringLiteral("%m %w %h %A|%[pixel:p{35,15}]"),
                                                                    readable});
        const QString head = identified.section(QLatin1Char('|'), 0, 0);
        const QString pixel = identified.section(QLatin1Char('|'), 1);
        EXPECT_EQ(head, QStringLiteral("%1 40 30 %2").arg(magick,
                                                          c.alpha ? QStringLiteral("True") : QStringLiteral("False")))
            << c.file << ": " << identified.toStdString();
        // ImageMagick may write a transparent pixel as a colour with alpha 0 or as "none". For the
        // formats drawn over white, 254 passes as well as 255, since JPEG is lossy.
        if (c.alpha)
            EXPECT_TRUE(pixel.contains(QStringLiteral(",0)")) || pixel == QStringLiteral("none"))
                << c.file << ": " << pixel.toStdString();
        else
            EXPECT_TRUE(pixel == QStringLiteral("white") || pixel.startsWith(QStringLiteral("srgb(255,255,255"))
                        || pixel.startsWith(QStringLiteral("srgb(254,254,254")))
                << c.file << ": " << pixel.toStdString();
    }
    // heif-info reads the HEIC file itself, which covers what the detour through a PNG above
    // cannot show directly.
    const QString heif = run(QStringLiteral("heif-info"), {path(QStringLiteral("photo-converted.heic"))});
    EXPECT_TRUE(heif.contains(QStringLiteral("image: 40x30"))) << heif.toStdString();
    EXPECT_TRUE(heif.contains(QStringLiteral("alpha channel: yes"))) << heif.toStdString();
    const QString jp2 = run(QStringLiteral("opj_dump"), {QStringLiteral("-i"), path(QStringLiteral("photo-converted.jp2"))});
    EXPECT_TRUE(jp2.contains(QStringLiteral("x1=40, y1=30"))) << jp2.toStdString();
    // Four components are the three colours and alpha; a copy that lost its transparency would
    // have three.
    EXPECT_TRUE(jp2.contains(QStringLiteral("numcomps=4"))) << jp2.toStdString();
    const QString webp = run(QStringLiteral("webpinfo"), {path(QStringLiteral("photo-converted.webp"))});
    EXPECT_TRUE(webp.contains(QStringLiteral("Width: 40"))) << webp.toStdString();
    EXPECT_TRUE(webp.contains(QStringLiteral("Height: 30"))) << webp.toStdString();
    EXPECT_TRUE(webp.contains(QStringLiteral("Alpha: 1"))) << webp.toStdString();
    // No working file of the service may remain after eight conversions. entries() lists hidden
    // names, without which this check would pass unseen leftovers.
    EXPECT_TRUE(entries().filter(QStringLiteral(".pierlane-conversion-")).isEmpty());
}

TEST_F(ConversionWithCodecs, AnImageBecomesAOnePagePdfOfHalfItsPixelsInPoints)
{
    const Outcome outcome = m_service.convertNow(intoFolder(QStringLiteral("photo.png"), FileConversionFormat::pdf));
    ASSERT_TRUE(std::holds_alternative<FileConversionResult>(outcome));
    const QString info = run(QStringLiteral("pdfinfo"), {path(QStringLiteral("photo-converted.pdf"))});
    // The run of spaces is pdfinfo's column padding and has to match exactly, here and in the next
    // line.
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           1"))) << info.toStdString();
    // Two pixels make one point: 40 x 30 pixels become 20 x 15 points. The way back doubles again,
    // which is why the PNG below is 40 x 30 once more.
    EXPECT_TRUE(info.contains(QStringLiteral("Page size:       20 x 15 pts"))) << info.toStdString();
    // And back: the page drawn again is the picture, its transparency on
    // the page's white.
    const Outcome back = m_service.convertNow(intoFolder(QStringLiteral("photo-converted.pdf"), FileConversionFormat::png));
    ASSERT_TRUE(std::holds_alternative<FileConversionResult>(back));
    EXPECT_EQ(std::get<FileConversionResult>(back).sourceFormat, FileConversionFormat::pdf);
    EXPECT_EQ(std::get<FileConversionResult>(back).width, 40);
    EXPECT_EQ(std::get<FileConversionResult>(back).height, 30);
    QImage page;
    // The suffix is added to the name of the source, which already had one, hence the doubled
    // "-converted".
    ASSERT_TRUE(page.load(path(QStringLiteral("photo-converted-converted.png"))));
    // Bounds are used instead of exact colours, as drawing the page may shift them slightly. (5,
    // 15) lies in the red half, painted as 230, 20, 20; at (35, 15) a high green value tells white
    // from that red.
    EXPECT_GE(qRed(page.pixel(5, 15)), 200);
    EXPECT_LE(qGreen(page.pixel(5, 15)), 60);
    EXPECT_GE(qGreen(page.pixel(35, 15)), 245);
}

TEST_F(ConversionWithCodecs, APdfPageIsDrawnAtItsSizeAndRotationAndBadPdfsAreRefused)
{
    using testsupport::testPdf;
    // US Letter in points. Each page below is given as its media box, its crop box ({} for none)
    // and its rotation in degrees.
    const QRectF letter(0, 0, 612, 792);
    put(QStringLiteral("letter.pdf"), testPdf({{letter, {}, 0}}));
    put(QStringLiteral("turned.pdf"), testPdf({{letter, {}, 90}}));
    put(QStringLiteral("turned-back.pdf"), testPdf({{letter, {}, 270}}));
    put(QStringLiteral("cropped.pdf"), testPdf({{letter, QRectF(100, 100, 300, 200), 0}}));
    // At two pixels a point this page is 16'385 x 200 pixels, which must be refused for its size.
    put(QStringLiteral("huge.pdf"), testPdf({{QRectF(0, 0, 8'192.5, 100), {}, 0}}));
    // The crop box starts at 300 while the media box ends at 200, so the two share no area and
    // nothing is left to draw. The table expects pixelLimit for that too.
    put(QStringLiteral("apart.pdf"), testPdf({{QRectF(0, 0, 200, 200), QRectF(300, 300, 100, 100), 0}}));
    put(QStringLiteral("two.pdf"), testPdf({{letter, {}, 0}, {letter, {}, 0}}));
    // A PDF keeps its cross-reference table and trailer at the end, so the first 200 bytes lack
    // both.
    put(QStringLiteral("broken.pdf"), testPdf({{letter, {}, 0}}).left(200));
    // qpdf makes the protected copy out of letter.pdf, which therefore has to be written first. A
    // failure here ends the test, as the locked.pdf row would otherwise fail for lack of a file.
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QString(), QStringLiteral("owner"),
                                        QStringLiteral("256"), QStringLiteral("--"), path(QStringLiteral("letter.pdf")),
                                        path(QStringLiteral("locked.pdf"))});
    ASSERT_TRUE(qpdf.waitForFinished(30'000));
    ASSERT_EQ(qpdf.exitCode(), 0);
    struct Case {
        const char* source;
        // Without a value the conversion must succeed and size is compared; with one, size is not
        // looked at.
        std::optional<FileConversionError> error;
        QSize size;
    };
    // Sizes are twice the points: 612 x 792 gives 1'224 x 1'584, a rotation by 90 or 270 degrees
    // swaps the sides, and the 300 x 200 crop box gives 600 x 400, not the media box's size.
    const Case cases[] = {
        {"letter.pdf", std::nullopt, QSize(1'224, 1'584)},
        {"turned.pdf", std::nullopt, QSize(1'584, 1'224)},
        {"turned-back.pdf", std::nullopt, QSize(1'584, 1'224)},
        {"cropped.pdf", std::nullopt, QSize(600, 400)},
        {"huge.pdf", FileConversionError::pixelLimit, QSize()},
        {"apart.pdf", FileConversionError::pixelLimit, QSize()},
        {"two.pdf", FileConversionError::multipleImages, QSize()},
        {"broken.pdf", FileConversionError::malformedImage, QSize()},
        {"locked.pdf", FileConversionError::protectedPDF, QSize()},
    };
    for (const Case& c : cases) {
        const Outcome outcome =
            m_service.convertNow(intoFolder(QString::fromLatin1(c.source), FileConversionFormat::jpeg));
        if (c.error) {
            ASSERT_TRUE(std::holds_alternative<FileConversionError>(outcome)) << c.source;
            EXPECT_EQ(std::get<FileConversionError>(outcome), *c.error) << c.source;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<FileConversionResult>(outcome)) << c.source;
        const FileConversionResult& result = std::get<FileConversionResult>(outcome);
        EXPECT_EQ(result.sourceFormat, FileConversionFormat::pdf) << c.source;
        EXPECT_EQ(QSize(int(result.width), int(result.height)), c.size) << c.source;
    }
    // The page turned by 90 degrees shows its stored left half (red) on top.
    QImage turned;
    ASSERT_TRUE(turned.load(path(QStringLiteral("turned-converted.jpg"))));
    // The turned page is 1'584 x 1'224 pixels, so x = 792 is its middle, y = 300 lies in the upper
    // half and y = 900 in the lower, which must be white. The copy is a JPEG, hence bounds again.
    // A turn the wrong way would swap the two colours.
    EXPECT_GE(qRed(turned.pixel(792, 300)), 200);
    EXPECT_LE(qGreen(turned.pixel(792, 300)), 60);
    EXPECT_GE(qGreen(turned.pixel(792, 900)), 240);
}

TEST_F(ConversionWithCodecs, AnImageThatHoldsThePdfMarkerIsConvertedAsTheImageItIs)
{
    // A PDF reader may accept its marker anywhere in the first 1'024 bytes, so this PNG could be
    // mistaken for a PDF if that search came before the image signature.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setText(QStringLiteral("Comment"), QStringLiteral("%PDF-1.7 scanned by a copier"));
    ASSERT_TRUE(writer.write(halfTransparent()));
    // Confirms that the marker is stored as plain text and early in the file; otherwise the test
    // would prove nothing. This check is needed beside the next one because indexOf returns -1 for
    // a missing marker, which is also below 1'024.
    ASSERT_GE(buffer.data().indexOf("%PDF-"), 0);
    ASSERT_LT(buffer.data().indexOf("%PDF-"), 1'024);
    put(QStringLiteral("scan.png"), buffer.data());
    const Outcome outcome = m_service.convertNow(intoFolder(QStringLiteral("scan.png"), FileConversionFormat::webp));
    ASSERT_TRUE(std::holds_alternative<FileConversionResult>(outcome));
    EXPECT_EQ(std::get<FileConversionResult>(outcome).sourceFormat, FileConversionFormat::png);
    EXPECT_EQ(std::get<FileConversionResult>(outcome).width, 40);
}

TEST_F(ConversionWithCodecs, CopiesOfHeicAndJpeg2000AreSourcesToo)
{
    // Both rounds turn a source called photo-converted into a PNG, so in the second one the first
    // round's PNG is already in the folder. That conversion must succeed all the same.
    for (FileConversionFormat format : {FileConversionFormat::heic, FileConversionFormat::jpeg2000}) {
        const Outcome made = m_service.convertNow(intoFolder(QStringLiteral("photo.png"), format));
        ASSERT_TRUE(std::holds_alternative<FileConversionResult>(made)) << rawValue(format).toStdString();
        const QString copy = std::get<FileConversionResult>(made).output.fileName();
        const Outcome back = m_service.convertNow(intoFolder(copy, FileConversionFormat::png));
        ASSERT_TRUE(std::holds_alternative<FileConversionResult>(back)) << rawValue(format).toStdString();
        EXPECT_EQ(std::get<FileConversionResult>(back).sourceFormat, format);
        EXPECT_EQ(std::get<FileConversionResult>(back).width, 40);
        EXPECT_EQ(std::get<FileConversionResult>(back).height, 30);
    }
}

TEST_F(ConversionWithCodecs, ALinkAFifoAndAFolderAreRefusedAsSources)
{
    // The link leads to a good PNG, so the refusal is due to the link and not to the content
    // behind it.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("photo.png")), path(QStringLiteral("link.png"))));
    // Opening a FIFO for reading normally blocks until a writer appears. The service has to turn
    // it down without waiting, or this test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.png"))).constData(), 0600), 0);
    ASSERT_TRUE(QDir(path(QString())).mkdir(QStringLiteral("folder.png")));
    struct Case {
        const char* source;
        FileConversionError error;
    };
    const Case cases[] = {
        {"link.png", FileConversionError::readFailed},
        {"pipe.png", FileConversionError::localFileRequired},
        {"folder.png", FileConversionError::localFileRequired},
    };
    for (const Case& c : cases) {
        // Listed anew for each case: a refused source must leave the folder as it was, without a
        // copy or a hidden working file.
        const QStringList before = entries();
        const Outcome outcome = m_service.convertNow(intoFolder(QString::fromLatin1(c.source), FileConversionFormat::png));
        ASSERT_TRUE(std::holds_alternative<FileConversionError>(outcome)) << c.source;
        EXPECT_EQ(std::get<FileConversionError>(outcome), c.error) << c.source;
        EXPECT_EQ(entries(), before) << c.source;
    }
}
