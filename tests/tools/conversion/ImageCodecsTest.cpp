/*
 * Tests how ImageCodecs recognises, measures, decodes and encodes pictures held in memory.
 * signatureType and sniff name a type from bytes; probe returns either a type, image count and
 * size or a failure, and decode then needs that probe along with the same bytes. Tables of named
 * cases drive several tests, and a mismatch prints the case's name. The plugin test runs in a
 * child process of its own, since a plugin that an earlier test loaded would stay mapped and spoil
 * the answer.
 */
#include "tools/conversion/ImageCodecs.h"

#include "ConversionTestImages.h"
#include "platform/memory/MemoryImageCodec.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace pierlane;
using namespace pierlane::conversiontest;

namespace {

// Builds the first 24 bytes of a HEIF-style file: box length 0x18, "ftyp", the main brand, four
// zero bytes, then mif1 and heic as compatible brands. brand must have four characters, because
// the length is fixed: 8 + 4 + 12 = 24.
QByteArray boxed(const char* brand)
{
    // The explicit lengths keep the zero bytes, at which a plain C string would end. "ftyp" is a
    // literal of its own because its f would otherwise be read as part of the hex escape.
    return QByteArray("\0\0\0\x18" "ftyp", 8) + brand + QByteArray("\0\0\0\0mif1heic", 12);
}

// A 3 x 2 grey PNG put together byte by byte: Qt's own writer would load
// the image plugins the test looks for.
QByteArray handMadeGreyPng()
{
    // Thirteen bytes: width, height, then bit depth 8 and four zeros for greyscale, deflate,
    // standard filtering and no interlacing.
    const QByteArray header = bigEndian(3) + bigEndian(2) + QByteArray("\x08\x00\x00\x00\x00", 5);
    // Each row: filter "none", then its grey levels.
    const QByteArray rows("\x00\x00\x80\xff\x00\x40\x40\x40", 8);
    // qCompress puts a four-byte length before the zlib stream. IDAT holds the bare stream, so
    // mid(4) drops it.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header)
        + pngChunk("IDAT", qCompress(rows).mid(4)) + pngChunk("IEND", {});
}

// The image plugins this process has mapped, one line each.
QStringList mappedImagePlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    // An unreadable map must not pass for an empty one: the placeholder makes the list non-empty,
    // so the caller's check for no plugins fails.
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no maps)")};
    QStringList plugins;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        // A library is mapped in several segments with a line for each, hence the check for
        // duplicates below.
        const qsizetype at = line.indexOf("/imageformats/");
        if (at >= 0) {
            // "/imageformats/" is 14 characters long, so this leaves the plugin's file name.
            const QString name = QString::fromLocal8Bit(line.mid(at + 14));
            if (!plugins.contains(name))
                plugins << name;
        }
    }
    return plugins;
}

} // namespace

// A first read of a PNG in a process, as a text recognition of a file
// makes it: the type is known from the signature, so no image plugin is
// loaded (Qt reads PNG itself), rather than every one installed with its
// libraries.
TEST(ImageCodecsFirstReadDeathTest, APngLoadsNoImagePlugin)
{
    // This style starts the test program afresh for the child instead of only forking, so the
    // child does not inherit libraries already mapped here.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code tells which step failed: 90 for the probe, 91 for the pixels, 1 for a mapped
    // plugin. The plugin list goes to stderr, which GoogleTest shows when the expectation fails,
    // and _Exit skips exit handlers and static destructors.
    EXPECT_EXIT(
        {
            const QByteArray png = handMadeGreyPng();
            const ImageCodecs codecs;
            const auto probed = codecs.probe(png);
            const auto* probe = std::get_if<ImageCodecs::Probe>(&probed);
            if (!probe || probe->type != QLatin1String("image/png") || probe->size != QSize(3, 2))
                std::_Exit(90);
            const QImage image = codecs.decode(png, *probe);
            if (image.size() != QSize(3, 2) || image.pixel(1, 0) != qRgb(0x80, 0x80, 0x80)
                || image.pixel(2, 0) != qRgb(0xff, 0xff, 0xff) || image.pixel(0, 1) != qRgb(0x40, 0x40, 0x40))
                std::_Exit(91);
            const QStringList plugins = mappedImagePlugins();
            std::fprintf(stderr, "mapped: %s\n", qPrintable(plugins.join(QLatin1Char(' '))));
            std::_Exit(plugins.isEmpty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// An empty type means that no signature was recognised. The AVIF row still lists mif1 and heic as
// compatible brands, so it also shows that these do not make a file HEIF when the main brand
// differs.
TEST(ImageCodecs, AFilesTypeIsItsSignatureAtOffsetZero)
{
    const QImage image = halfTransparent();
    struct Case {
        const char* name;
        QByteArray data;
        const char* type;
    };
    const Case cases[] = {
        {"PNG", encoded(image, "PNG"), "image/png"},
        {"JPEG", encoded(image, "JPEG"), "image/jpeg"},
        {"GIF", twoFrameGif(), "image/gif"},
        {"BMP", encoded(image, "BMP"), "image/bmp"},
        {"TIFF", encoded(image, "TIFF"), "image/tiff"},
        {"WebP", encoded(image, "WEBP"), "image/webp"},
        {"HEIC brand", boxed("heic"), "image/heif"},
        {"HEIF still-image brand", boxed("mif1"), "image/heif"},
        {"AVIF is not HEIF", boxed("avif"), ""},
        {"JP2 container", QByteArray("\0\0\0\x0cjP  \r\n\x87\n\0\0\0\x14", 16), "image/jp2"},
        {"JPEG 2000 code stream", QByteArray("\xFF\x4F\xFF\x51\0\x2f", 6), "image/jp2"},
        {"a PNG that holds a PDF marker", withTextChunk(encoded(image, "PNG"), "%PDF-1.7 inside"), "image/png"},
        {"a PDF", QByteArray("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj"), ""},
        {"the PNG signature further in", " " + encoded(image, "PNG"), ""},
        {"text", QByteArray("plain words, no picture"), ""},
        {"nothing", QByteArray(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageCodecs::signatureType(c.data), QString::fromLatin1(c.type)) << c.name;
}

// Unlike signatureType, sniff is asked of an ImageCodecs object. Content recognition can name a
// PDF or plain text too, but sniff must return an empty type for both.
TEST(ImageCodecs, WithoutASignatureOnlyATypeQtReadsIsRecognisedByContent)
{
    const ImageCodecs codecs;
    QImage grey(3, 2, QImage::Format_Grayscale8);
    grey.fill(128);
    struct Case {
        const char* name;
        QByteArray data;
        const char* type;
    };
    const Case cases[] = {
        {"a portable pixmap", encoded(grey, "PGM"), "image/x-portable-graymap"},
        {"a PNG", encoded(halfTransparent(), "PNG"), "image/png"},
        {"a PDF is not an image", QByteArray("%PDF-1.7\n1 0 obj\n<< >>\nendobj\n"), ""},
        {"text", QByteArray("plain words, no picture"), ""},
        {"nothing", QByteArray(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(codecs.sniff(c.data), QString::fromLatin1(c.type)) << c.name;
}

TEST(ImageCodecs, TheHeaderGivesTheCountAndSizeBeforeAnyPixelIsDecoded)
{
    const ImageCodecs codecs;
    const QByteArray png = encoded(halfTransparent(), "PNG");
    using Failure = ImageCodecs::ProbeFailure;
    struct Case {
        const char* name;
        QByteArray data;
        // The loop compares index() directly, so the alternatives must stand in the same order as
        // in probe's result.
        std::variant<ImageCodecs::Probe, Failure> expected;
    };
    // The claimed 60'000 x 50'000 is 3,000,000,000 pixels, yet probe reports it without a failure;
    // it does not judge the size. The two failures differ: unsupported is for data no codec here
    // reads, malformed for a known type whose header cannot be read.
    const Case cases[] = {
        {"a PNG", png, ImageCodecs::Probe{QStringLiteral("image/png"), 1, QSize(40, 30)}},
        {"a hostile header", pngClaiming(png, 60'000, 50'000),
         ImageCodecs::Probe{QStringLiteral("image/png"), 1, QSize(60'000, 50'000)}},
        {"an animation", twoFrameGif(), ImageCodecs::Probe{QStringLiteral("image/gif"), 2, QSize(1, 1)}},
        {"a TIFF of one page", greyTiff(1), ImageCodecs::Probe{QStringLiteral("image/tiff"), 1, QSize(1, 1)}},
        {"a TIFF of two pages", greyTiff(2), ImageCodecs::Probe{QStringLiteral("image/tiff"), 2, QSize(1, 1)}},
        {"HEIC without a HEIC codec", boxed("heic"), Failure::unsupported},
        {"text", QByteArray("plain words, no picture"), Failure::unsupported},
        {"a PNG signature and nothing more", png.left(8), Failure::malformed},
    };
    for (const Case& c : cases) {
        const auto probed = codecs.probe(c.data);
        // Must be fatal: std::get below throws if the other alternative is held.
        ASSERT_EQ(probed.index(), c.expected.index()) << c.name;
        if (const auto* probe = std::get_if<ImageCodecs::Probe>(&probed)) {
            const auto& expected = std::get<ImageCodecs::Probe>(c.expected);
            EXPECT_EQ(probe->type, expected.type) << c.name;
            EXPECT_EQ(probe->imageCount, expected.imageCount) << c.name;
            EXPECT_EQ(probe->size, expected.size) << c.name;
        } else {
            EXPECT_EQ(std::get<Failure>(probed), std::get<Failure>(c.expected)) << c.name;
        }
    }
}

TEST(ImageCodecs, ThePlatformsCodecsAddTheirTypesAndAreAskedBeforeQt)
{
    MemoryImageCodec heif(QStringLiteral("image/heif"));
    MemoryImageCodec gifWriter(QStringLiteral("image/gif"), false, true);
    const ImageCodecs plain;
    // The codecs are handed over by address, so they are declared first and outlive this object.
    const ImageCodecs codecs({&heif, &gifWriter});
    EXPECT_FALSE(plain.readableTypes().contains(QStringLiteral("image/heif")));
    EXPECT_FALSE(plain.writableTypes().contains(QStringLiteral("image/gif")));
    EXPECT_TRUE(codecs.readableTypes().contains(QStringLiteral("image/heif")));
    EXPECT_TRUE(codecs.writableTypes().contains(QStringLiteral("image/heif")));
    EXPECT_TRUE(codecs.writableTypes().contains(QStringLiteral("image/gif")));
    EXPECT_TRUE(codecs.readableTypes().contains(QStringLiteral("image/gif")));

    QImage photo(6, 4, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    // These 24 bytes hold no pixels. The blue picture can come back only from the memory codec,
    // which finds it by equal bytes.
    heif.addImage(boxed("heic"), photo);
    const auto probed = codecs.probe(boxed("heic"));
    ASSERT_TRUE(std::holds_alternative<ImageCodecs::Probe>(probed));
    const QImage decoded = codecs.decode(boxed("heic"), std::get<ImageCodecs::Probe>(probed));
    EXPECT_EQ(decoded.size(), QSize(6, 4));
    EXPECT_EQ(decoded.pixel(1, 1), QColor(Qt::blue).rgb());

    QByteArray written;
    QBuffer buffer(&written);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(codecs.encode(photo, QStringLiteral("image/gif"), 90, &buffer));
    // The memory codec writes a text instead of a real GIF, which proves that encode went to
    // gifWriter; the next line proves that the quality of 90 reached it.
    EXPECT_TRUE(written.startsWith("memory-image 6x4"));
    EXPECT_EQ(gifWriter.encodedQualities(), QList<int>{90});
}

TEST(ImageCodecs, DecodingAppliesTheOrientationAndHoldsTheLongerSide)
{
    const ImageCodecs codecs;
    const QByteArray turned = sidewaysJpeg();
    struct Case {
        const char* name;
        QByteArray data;
        int maxSide;
        QSize expected;
    };
    // A maxSide of 0 sets no limit. Otherwise the longer side shrinks to it and the ratio stays:
    // 20 x 60 held to 30 becomes 10 x 30.
    const Case cases[] = {
        {"stored sideways", turned, 0, QSize(20, 60)},
        {"stored sideways, reduced", turned, 30, QSize(10, 30)},
        {"a PNG at full size", encoded(halfTransparent(), "PNG"), 0, QSize(40, 30)},
        {"a PNG reduced", encoded(halfTransparent(), "PNG"), 20, QSize(20, 15)},
    };
    for (const Case& c : cases) {
        const auto probed = codecs.probe(c.data);
        ASSERT_TRUE(std::holds_alternative<ImageCodecs::Probe>(probed)) << c.name;
        const QImage image = codecs.decode(c.data, std::get<ImageCodecs::Probe>(probed), c.maxSide);
        EXPECT_EQ(image.size(), c.expected) << c.name;
    }
    // The probe's size is already the upright one, so it agrees with what decode returns at full
    // size.
    const auto probed = codecs.probe(turned);
    EXPECT_EQ(std::get<ImageCodecs::Probe>(probed).size, QSize(20, 60));
}

TEST(ImageCodecs, AJpegCutShortIsNotDecoded)
{
    const ImageCodecs codecs;
    // Large enough that its header (and the size in it) lies in the first half.
    QImage gradient(300, 300, QImage::Format_RGB32);
    // Varied pixels compress poorly. A flat picture would shrink to little more than its headers,
    // and halving it could cut into them.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            gradient.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    const QByteArray jpeg = encoded(gradient, "JPEG");
    const QByteArray cut = jpeg.left(jpeg.size() / 2);
    const auto probed = codecs.probe(cut);
    ASSERT_TRUE(std::holds_alternative<ImageCodecs::Probe>(probed));
    // The probe succeeds because the header is whole, but decode must return a null image and not
    // one whose missing rows were filled in.
    EXPECT_TRUE(codecs.decode(cut, std::get<ImageCodecs::Probe>(probed)).isNull());
}
