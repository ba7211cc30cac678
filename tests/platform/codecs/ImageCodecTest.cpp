/*
 * Encodes small pictures made in memory through the common ImageCodec interface, then probes or
 * decodes the bytes and compares a few chosen pixels within a tolerance. The GIF codec writes but
 * does not read, so its output goes back through Qt's own loader. Two small devices take the
 * buffer's place where the output side is what matters: one refuses bytes, the other cannot seek.
 * Each test builds its own codecs and pictures, so the tests share no state and need no order.
 */
#include "foundation/TaskCancellation.h"
#include "platform/linux/GifImageWriter.h"
#include "platform/linux/HeifImageCodec.h"
#include "platform/linux/OpenJpegImageCodec.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace pierlane;

namespace {

// An odd-sized picture with four opaque colour blocks over its top half and
// a fully transparent bottom half, so that sizes, colours and alpha are all
// seen coming back.
QImage sample(QSize size = QSize(45, 31))
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory, and this fill is what makes the lower half
    // transparent. For 45x31, w / 2 is 22 and h is 15: red covers columns 0 to 21 and green 22 to
    // 44, both in rows 0 to 14, and rows 15 to 30 stay at zero alpha.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const int w = size.width();
    const int h = size.height() / 2;
    painter.fillRect(QRect(0, 0, w / 2, h), QColor(220, 30, 30));
    painter.fillRect(QRect(w / 2, 0, w - w / 2, h), QColor(30, 200, 40));
    painter.fillRect(QRect(0, h, w, size.height() - h), Qt::transparent);
    return image;
}

// A failed encode is reported with EXPECT because ASSERT cannot return from a function that has a
// result; the caller then still gets whatever bytes were written.
QByteArray encoded(const ImageCodec& codec, const QImage& image, int quality = 90)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(codec.encode(image, quality, &buffer));
    return bytes;
}

// Each channel, alpha included, may differ by up to the tolerance itself: 220 against 196 passes
// at 24, 195 does not. A tolerance of 0 asks for equal pixels.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

// A device that takes nothing, like a writer past its cap.
class RefusingDevice : public QIODevice {
public:
    // QIODevice::write() turns down a device that is not open before it reaches writeData(), so
    // the device opens itself and the refusal comes from the -1 below.
    RefusingDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override { return -1; }
};

// A device that only takes bytes in order, like a pipe.
class SequentialDevice : public QIODevice {
public:
    SequentialDevice() { open(QIODevice::WriteOnly); }
    // With this true, QIODevice refuses seek(), so an encoder cannot go back to patch a length or
    // header it has already written.
    bool isSequential() const override { return true; }
    QByteArray bytes;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 n) override
    {
        bytes.append(data, qsizetype(n));
        return n;
    }
};

} // namespace

TEST(ImageCodecs, EveryCodecWritesToADeviceThatCannotSeek)
{
    const HeifImageCodec heif;
    const OpenJpegImageCodec jpeg2000;
    const GifImageWriter gif;
    // The casts give the braced list one element type; pointers to three different classes would
    // not deduce.
    for (const ImageCodec* codec : {static_cast<const ImageCodec*>(&heif), static_cast<const ImageCodec*>(&jpeg2000),
                                    static_cast<const ImageCodec*>(&gif)}) {
        SequentialDevice device;
        ASSERT_TRUE(codec->encode(sample(), 90, &device)) << codec->mimeType().toStdString();
        QBuffer seekable;
        seekable.open(QIODevice::WriteOnly);
        ASSERT_TRUE(codec->encode(sample(), 90, &seekable)) << codec->mimeType().toStdString();
        // Equal bytes show that the sequential path loses and reorders nothing. It also relies on
        // two encodes of the same picture giving the same output.
        EXPECT_EQ(device.bytes, seekable.data()) << codec->mimeType().toStdString();
    }
}

TEST(ImageCodecs, HeicAndJpeg2000RoundTripKeepingSizeColoursAndTransparency)
{
    const HeifImageCodec heif;
    const OpenJpegImageCodec jpeg2000;
    struct Case {
        const char* name;
        // A reference, so the codecs are declared before the table and outlive it.
        const ImageCodec& codec;
        const char* mime;
        // How far a channel may move: JPEG 2000 is written reversibly.
        int tolerance;
    };
    const Case cases[] = {
        {"HEIC", heif, "image/heif", 24},
        {"JPEG 2000", jpeg2000, "image/jp2", 0},
    };
    const QImage image = sample();
    for (const Case& c : cases) {
        EXPECT_EQ(c.codec.mimeType(), QString::fromLatin1(c.mime)) << c.name;
        // ASSERT leaves the whole test, not just this case, so a failure here also skips the cases
        // after it.
        ASSERT_TRUE(c.codec.canRead()) << c.name;
        ASSERT_TRUE(c.codec.canWrite()) << c.name;
        const QByteArray bytes = encoded(c.codec, image);
        ASSERT_FALSE(bytes.isEmpty()) << c.name;
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments. An empty probe result compares unequal and fails here.
        EXPECT_EQ(c.codec.probe(bytes), (ImageCodecProbe{1, QSize(45, 31)})) << c.name;
        const QImage back = c.codec.decode(bytes);
        ASSERT_EQ(back.size(), QSize(45, 31)) << c.name;
        EXPECT_EQ(back.format(), QImage::Format_ARGB32) << c.name;
        // One point in each area, away from the edges where lossy coding mixes colours: red at (5,
        // 5), green at (40, 5), transparent at (20, 28). The transparent pixel is all zero, so its
        // colour channels must come back near zero too, not just its alpha.
        for (const QPoint at : {QPoint(5, 5), QPoint(40, 5), QPoint(20, 28)})
            EXPECT_TRUE(near(back.pixel(at), image.pixel(at), c.tolerance))
                << c.name << " at " << at.x() << "," << at.y() << ": " << std::hex << back.pixel(at) << " for "
                << image.pixel(at);
    }
}

TEST(ImageCodecs, AnOpaquePictureComesBackOpaque)
{
    const HeifImageCodec heif;
    const OpenJpegImageCodec jpeg2000;
    // RGB32 has no alpha channel, and the decoded format must say the same; the round trip above
    // expects ARGB32 for a picture with transparency.
    QImage opaque(20, 12, QImage::Format_RGB32);
    opaque.fill(QColor(10, 90, 200));
    for (const ImageCodec* codec : {static_cast<const ImageCodec*>(&heif), static_cast<const ImageCodec*>(&jpeg2000)}) {
        const QImage back = codec->decode(encoded(*codec, opaque));
        EXPECT_EQ(back.format(), QImage::Format_RGB32) << codec->mimeType().toStdString();
        EXPECT_TRUE(near(back.pixel(10, 6), opaque.pixel(10, 6), 8)) << codec->mimeType().toStdString();
    }
}

TEST(ImageCodecs, WhatIsNotTheirFormatOrIsCutShortIsRefused)
{
    const HeifImageCodec heif;
    const OpenJpegImageCodec jpeg2000;
    const QByteArray heic = encoded(heif, sample());
    const QByteArray jp2 = encoded(jpeg2000, sample());
    struct Case {
        const char* name;
        const ImageCodec& codec;
        QByteArray data;
        // Whether probe() is expected to accept the data. decode() has to return a null image in
        // all the cases, even where the probe succeeds.
        bool probes;
    };
    const Case cases[] = {
        {"HEIC: nothing", heif, QByteArray(), false},
        {"HEIC: text", heif, QByteArray("this is certainly not an image file"), false},
        {"HEIC: a JPEG 2000 file", heif, jp2, false},
        // libheif checks every box against the bytes there are.
        {"HEIC: the first half", heif, heic.left(heic.size() / 2), false},
        {"JPEG 2000: nothing", jpeg2000, QByteArray(), false},
        {"JPEG 2000: text", jpeg2000, QByteArray("this is certainly not an image file"), false},
        {"JPEG 2000: a HEIC file", jpeg2000, heic, false},
        // The header is whole; the code stream is not.
        {"JPEG 2000: the first half", jpeg2000, jp2.left(jp2.size() / 2), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.codec.probe(c.data).has_value(), c.probes) << c.name;
        EXPECT_TRUE(c.codec.decode(c.data).isNull()) << c.name;
    }
}

TEST(ImageCodecs, GifIsWrittenWithTheExactColoursOrAReducedTableQtReadsBack)
{
    const GifImageWriter gif;
    EXPECT_EQ(gif.mimeType(), QStringLiteral("image/gif"));
    EXPECT_FALSE(gif.canRead());
    EXPECT_TRUE(gif.canWrite());
    QImage few(45, 31, QImage::Format_RGB32);
    few.fill(Qt::white);
    // The temporary painter ends with this statement, so painting is over before the picture is
    // copied into the table. Columns 0 to 21 turn red and the rest stays white.
    QPainter(&few).fillRect(QRect(0, 0, 22, 31), QColor(220, 30, 30));
    QImage many(64, 64, QImage::Format_RGB32);
    // Red follows x and green follows y, so all 64 x 64 = 4,096 pixels differ, far more than the
    // 256 entries a GIF colour table can hold. The largest values, 63 * 4 and (63 + 63) * 2, are
    // both 252 and fit a channel.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            many.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
    struct Case {
        const char* name;
        QImage image;
        int tolerance;
    };
    const Case cases[] = {{"two colours", few, 0}, {"4,096 colours", many, 24}};
    for (const Case& c : cases) {
        const QByteArray bytes = encoded(gif, c.image);
        ASSERT_TRUE(bytes.startsWith("GIF89a") || bytes.startsWith("GIF87a")) << c.name;
        QImage back;
        ASSERT_TRUE(back.loadFromData(bytes, "GIF")) << c.name;
        ASSERT_EQ(back.size(), c.image.size()) << c.name;
        // The points lie inside both pictures; (30, 30) is on the last row of the 31-row one.
        // Alpha is forced to opaque on the decoded side, so the comparison is about colour alone.
        for (const QPoint at : {QPoint(3, 3), QPoint(40, 20), QPoint(30, 30)})
            EXPECT_TRUE(near(back.pixel(at) | 0xFF000000u, c.image.pixel(at), c.tolerance)) << c.name;
    }
}

TEST(ImageCodecs, ARefusedWriteOrAGivenUpEncodeFails)
{
    const HeifImageCodec heif;
    const OpenJpegImageCodec jpeg2000;
    const GifImageWriter gif;
    TaskCancellation cancellation;
    // Cancelled before any encode starts, so an encoder has to look at the flag at least once to
    // fail.
    cancellation.cancel();
    for (const ImageCodec* codec : {static_cast<const ImageCodec*>(&heif), static_cast<const ImageCodec*>(&jpeg2000),
                                    static_cast<const ImageCodec*>(&gif)}) {
        RefusingDevice refusing;
        EXPECT_FALSE(codec->encode(sample(), 90, &refusing)) << codec->mimeType().toStdString();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        // This buffer is open and accepts bytes, which leaves the cancellation, and then the null
        // image, as the reason for the next two failures.
        buffer.open(QIODevice::WriteOnly);
        EXPECT_FALSE(codec->encode(sample(), 90, &buffer, &cancellation)) << codec->mimeType().toStdString();
        EXPECT_FALSE(codec->encode(QImage(), 90, &buffer)) << codec->mimeType().toStdString();
    }
}

TEST(ImageCodecs, AOnePixelPictureIsWrittenAndReadBack)
{
    const HeifImageCodec heif;
    const OpenJpegImageCodec jpeg2000;
    QImage dot(1, 1, QImage::Format_ARGB32);
    dot.fill(QColor(200, 100, 50, 255));
    for (const ImageCodec* codec : {static_cast<const ImageCodec*>(&heif), static_cast<const ImageCodec*>(&jpeg2000)}) {
        const QImage back = codec->decode(encoded(*codec, dot));
        // A failed decode gives a null image of size 0x0, so the size check catches that as well.
        // The colour is not compared.
        EXPECT_EQ(back.size(), QSize(1, 1)) << codec->mimeType().toStdString();
    }
}
