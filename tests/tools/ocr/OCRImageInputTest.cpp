/*
 * Checks how image data gets in: reading a local file under a byte limit, then decoding it to a
 * QImage whose sides stay within a cap derived from the limits. Helpers build the inputs in
 * memory, both ordinary encoded pictures and files altered to be truncated, animated or false
 * about their size. The file tests write these into a temporary folder and pass URLs to read(),
 * while the decode tests hand bytes straight to decode(). Both methods give a value, an OCRError
 * or OCRCancelled, and the tests tell these apart.
 */
#include "tools/ocr/OCRImageInput.h"
#include "tools/ocr/OCRTestValues.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace pierlane;
using namespace pierlane::ocrtest;

namespace {

// The buffer writes into `bytes` through a pointer, so `bytes` is declared first and outlives it.
// A format that Qt cannot write fails the expectation here, before the bytes reach the code under
// test.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// The checksum that PNG chunks carry, worked out bit by bit with the reflected polynomial. It
// starts from all ones and is inverted at the end, and both steps are needed to match what a PNG
// reader computes.
quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        // The cast to uchar matters: where char is signed, a byte above 0x7F would otherwise be
        // sign-extended and disturb the upper 24 bits. In the inner loop, 0u - (crc & 1u) is all
        // ones when the low bit is set and zero otherwise, so the polynomial is applied without a
        // branch.
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Overwrites four existing bytes, most significant first, as PNG stores its numbers. 40,000 is
// 0x00009C40 and becomes 00 9C 40 after a first 00. The array must already reach at + 3.
void putBigEndian(QByteArray& bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
}

// A small PNG whose header claims `width` × `height`: a hostile file that
// asks for far more memory than it holds.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray bytes = encoded(picture(4, 4), "PNG");
    // Signature (8), length (4), "IHDR" (4), then width and height.
    putBigEndian(bytes, 16, width);
    putBigEndian(bytes, 20, height);
    // The checksum covers the chunk type and its 13 data bytes, 17 from offset 12, and is stored
    // right after them at 29. It has to be computed after both sizes are written; with the old
    // checksum a reader could reject the header as corrupt before looking at the claimed size.
    putBigEndian(bytes, 29, crc32(bytes.mid(12, 17)));
    return bytes;
}

// Two 1×1 frames: an animation.
QByteArray twoFrameGif()
{
    // Built by hand because Qt reads GIF but does not write it, so encoded() cannot produce one.
    QByteArray gif = QByteArray::fromHex("474946383961" "01000100" "800000" "000000ffffff");
    const QByteArray frame = QByteArray::fromHex("21f90400" "0a000000" "2c000000000100010000" "0202440100");
    gif += frame;
    gif += frame;
    gif += char(0x3B);
    return gif;
}

// Gives each test its own temporary folder, removed with its contents when the test ends. Tests
// check folder.isValid() before they write.
class OCRImageInputFiles : public ::testing::Test {
protected:
    QString pathOf(const QString& name) const { return folder.filePath(name); }
    QUrl write(const QString& name, const QByteArray& bytes)
    {
        // The file is closed when this local goes out of scope, so the bytes have been flushed by
        // the time the caller uses the URL.
        QFile file(pathOf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QUrl::fromLocalFile(pathOf(name));
    }

    QTemporaryDir folder;
};

TEST_F(OCRImageInputFiles, ReadRefusesWhatIsNotOneLocalRegularFileWithinTheLimit)
{
    ASSERT_TRUE(folder.isValid());
    const QByteArray png = encoded(picture(8, 8), "PNG");
    const QUrl image = write("image.png", png);
    const QUrl empty = write("empty.png", {});
    // The link's target is a valid image that read() accepts by its own name, so the refusal can
    // only come from the link itself.
    ASSERT_EQ(::symlink(pathOf("image.png").toLocal8Bit().constData(), pathOf("link.png").toLocal8Bit().constData()),
              0);
    // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would hang the
    // test instead of failing it.
    ASSERT_EQ(::mkfifo(pathOf("fifo").toLocal8Bit().constData(), 0600), 0);
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder"));

    struct Case {
        const char* name;
        QUrl url;
        qint64 limit;
        OCROutcome<QByteArray> expected;
    };
    // The limit is inclusive: a file of exactly png.size() bytes passes and one byte less is
    // refused. The limit itself must lie between 1 and 33,554,432, and outside that the answer is
    // invalidLimits even for a good image. A link gives the same error as a missing file, while a
    // folder, a FIFO and a web address give localImageRequired.
    const Case cases[] = {
        {"a regular file", image, 33'554'432, png},
        {"exactly at the limit", image, png.size(), png},
        {"one byte over the limit", image, png.size() - 1, OCRError::imageTooLarge},
        {"an empty file", empty, 33'554'432, OCRError::malformedImage},
        {"a folder", QUrl::fromLocalFile(pathOf("folder")), 33'554'432, OCRError::localImageRequired},
        {"a FIFO is refused, not waited on", QUrl::fromLocalFile(pathOf("fifo")), 33'554'432,
         OCRError::localImageRequired},
        {"a link to a valid image", QUrl::fromLocalFile(pathOf("link.png")), 33'554'432, OCRError::unreadableImage},
        {"a missing file", QUrl::fromLocalFile(pathOf("missing.png")), 33'554'432, OCRError::unreadableImage},
        {"a web address", QUrl("https://example.org/image.png"), 33'554'432, OCRError::localImageRequired},
        {"limit 0", image, 0, OCRError::invalidLimits},
        {"limit above 32 MiB", image, 33'554'433, OCRError::invalidLimits},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OCRImageInput::read(c.url, c.limit), c.expected) << c.name;
}

TEST_F(OCRImageInputFiles, AFileOf32MiBIsReadAndOneByteMoreIsRefused)
{
    ASSERT_TRUE(folder.isValid());
    // The content is not an image, yet reading succeeds: read() judges the kind and size of the
    // file, and decode() judges the bytes.
    const QUrl exact = write("exact.bin", QByteArray(33'554'432, 'x'));
    const QUrl over = write("over.bin", QByteArray(33'554'433, 'x'));
    const OCROutcome<QByteArray> read = OCRImageInput::read(exact, 33'554'432);
    ASSERT_TRUE(std::holds_alternative<QByteArray>(read));
    EXPECT_EQ(std::get<QByteArray>(read).size(), 33'554'432);
    EXPECT_EQ(OCRImageInput::read(over, 33'554'432), (OCROutcome<QByteArray>(OCRError::imageTooLarge)));
}

TEST_F(OCRImageInputFiles, ACancelledReadStopsBeforeItsFirstChunk)
{
    ASSERT_TRUE(folder.isValid());
    const QUrl image = write("image.png", encoded(picture(8, 8), "PNG"));
    TaskCancellation cancellation;
    // Cancelled before the call, on a file that would otherwise be read, so the cancellation alone
    // explains the outcome.
    cancellation.cancel();
    EXPECT_EQ(OCRImageInput::read(image, 33'554'432, &cancellation), (OCROutcome<QByteArray>(OCRCancelled{})));
}

TEST(OCRImageInput, TheSizeCapIsTheSmallerOfTheRecognitionSideAndTheDecodedBudget)
{
    struct Case {
        qint64 recognitionDimension, decodedBytes, expected;
    };
    // The budget side is the square root of decodedBytes / 8, rounded down: 80,000 / 8 = 10,000
    // gives 100. In the second row the budget would allow 2,896 but the recognition side of 1,000
    // is smaller and wins. Seven bytes do not pay for one pixel, so the cap is 0, which decode()
    // refuses as imageTooLarge.
    const Case cases[] = {
        {4'096, 67'108'864, 2'896}, // √8,388,608 ≈ 2,896.3
        {1'000, 67'108'864, 1'000},
        {4'096, 80'000, 100},
        {4'096, 7, 0},
    };
    for (const Case& c : cases) {
        OCRLimits limits = standardLimits();
        limits.recognitionDimension = c.recognitionDimension;
        limits.decodedBytes = c.decodedBytes;
        EXPECT_EQ(OCRImageInput::sizeCap(limits), c.expected) << c.recognitionDimension << "/" << c.decodedBytes;
    }
}

TEST(OCRImageInput, DecodeRefusesHostileIncompleteAndManyImageData)
{
    const QByteArray jpeg = encoded(picture(64, 64), "JPEG");
    const QByteArray png = encoded(picture(64, 64), "PNG");
    // Each of these changes one field of the standard limits, so its row has one cause. The zero
    // textBytes has no bearing on pixels, yet decode() still refuses the set as a whole.
    OCRLimits smallInput = standardLimits();
    smallInput.inputBytes = png.size() - 1;
    OCRLimits noCap = standardLimits();
    noCap.decodedBytes = 7;
    OCRLimits broken = standardLimits();
    broken.textBytes = 0;
    struct Case {
        const char* name;
        QByteArray data;
        OCRLimits limits;
        OCRError expected;
    };
    // 40,000 × 10 is only 400,000 pixels, so it is the long side that is refused, not the area.
    // 6,000 × 4,001 is one row more than the 6,000 × 4,000 photograph accepted below. A PNG side
    // may be at most 2^31 - 1, so 2^31 is malformed rather than too large.
    const Case cases[] = {
        {"no bytes", {}, standardLimits(), OCRError::malformedImage},
        {"not an image", QByteArray("hello, this is text and not a picture"), standardLimits(),
         OCRError::malformedImage},
        {"a truncated JPEG", jpeg.left(jpeg.size() / 2), standardLimits(), OCRError::malformedImage},
        {"a truncated PNG", png.left(png.size() / 2), standardLimits(), OCRError::malformedImage},
        {"an animation", twoFrameGif(), standardLimits(), OCRError::multipleImages},
        {"a header claiming 40,000 × 10", pngClaiming(40'000, 10), standardLimits(), OCRError::imageTooLarge},
        {"a header claiming 6,000 × 4,001", pngClaiming(6'000, 4'001), standardLimits(), OCRError::imageTooLarge},
        {"a header claiming 2^31 × 1", pngClaiming(0x80000000u, 1), standardLimits(), OCRError::malformedImage},
        {"data over inputBytes", png, smallInput, OCRError::imageTooLarge},
        {"a cap below 1", png, noCap, OCRError::imageTooLarge},
        {"invalid limits", png, broken, OCRError::invalidLimits},
    };
    for (const Case& c : cases) {
        const OCROutcome<QImage> decoded = OCRImageInput::decode(c.data, c.limits);
        const OCRError* error = std::get_if<OCRError>(&decoded);
        ASSERT_NE(error, nullptr) << c.name;
        EXPECT_EQ(*error, c.expected) << c.name;
    }
}

TEST(OCRImageInput, DecodeKeepsSmallImagesAndReducesLargeOnesToTheCap)
{
    struct Case {
        const char* name;
        QImage image;
        const char* format;
        QSize expected;
    };
    // Images within the cap keep their size and are never enlarged. The tall one is reduced by
    // 2,896 / 4,000 = 0.724, so its width of 100 becomes 72.4 and then 72.
    const Case cases[] = {
        {"a small PNG", picture(300, 200), "PNG", QSize(300, 200)},
        {"a whole JPEG", picture(640, 480), "JPEG", QSize(640, 480)},
        {"a TIFF", picture(100, 50), "TIFF", QSize(100, 50)},
        {"a tall PNG", picture(100, 4'000), "PNG", QSize(72, 2'896)},
    };
    for (const Case& c : cases) {
        const OCROutcome<QImage> decoded = OCRImageInput::decode(encoded(c.image, c.format), standardLimits());
        ASSERT_TRUE(std::holds_alternative<QImage>(decoded)) << c.name;
        EXPECT_EQ(std::get<QImage>(decoded).size(), c.expected) << c.name;
    }
}

TEST(OCRImageInput, APhotographOf24MegapixelsIsReducedTo2896OnItsLongerSide)
{
    const OCROutcome<QImage> decoded = OCRImageInput::decode(encoded(picture(6'000, 4'000), "JPEG"), standardLimits());
    ASSERT_TRUE(std::holds_alternative<QImage>(decoded));
    const QImage image = std::get<QImage>(decoded);
    // The longer side must hit the cap exactly; it is the same 2,896 that sizeCap() gives for
    // 4,096 and 67,108,864.
    EXPECT_EQ(image.width(), 2'896);
    // 4,000 × 2,896 ÷ 6,000 = 1,930.7: either whole number is a faithful reduction.
    EXPECT_GE(image.height(), 1'930);
    EXPECT_LE(image.height(), 1'931);
}

TEST(OCRImageInput, AGifFrameLargerThanItsDeclaredScreenStillComesOutWithinTheCap)
{
    // A 1×2817 screen whose one frame says otherwise: the reader does not
    // return the size the header declared.
    const QByteArray gif = QByteArray::fromHex("4749463839610100010b80000000fd21f900002c00000100010000000000004e");
    OCRLimits limits = standardLimits();
    // Follows from sizeCap(): 524,288 / 8 = 65,536, whose square root is 256.
    limits.decodedBytes = 8 * 256 * 256; // a cap of 256
    const OCROutcome<QImage> decoded = OCRImageInput::decode(gif, limits);
    // Either an image within the cap or an error is acceptable, because readers may differ on such
    // a file. What must not appear is an image larger than the cap, or a cancellation that nobody
    // asked for.
    if (const QImage* image = std::get_if<QImage>(&decoded)) {
        EXPECT_LE(image->width(), 256);
        EXPECT_LE(image->height(), 256);
    } else {
        EXPECT_TRUE(std::holds_alternative<OCRError>(decoded));
    }
}

TEST(OCRImageInput, ACancelledDecodeStopsBeforeDecodingPixels)
{
    TaskCancellation cancellation;
    cancellation.cancel();
    EXPECT_EQ(OCRImageInput::decode(encoded(picture(8, 8), "PNG"), standardLimits(), &cancellation),
              (OCROutcome<QImage>(OCRCancelled{})));
}

} // namespace
