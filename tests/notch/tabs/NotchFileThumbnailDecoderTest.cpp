// The file previews of the notch: which files and sizes are refused, how the
// cache is keyed, the first page of a PDF, and that a FIFO put where a file
// was never holds the one worker that every preview waits on.

#include "notch/tabs/NotchFileThumbnailDecoder.h"
#include "platform/memory/MemoryPdfPageRenderer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace pierlane;

namespace {

// Feeds generated images and made-up PDF bytes to NotchFileThumbnailDecoder, where each refusal
// shows as an empty optional. decodeImage and renderPdf work on bytes alone; thumbnail reads a
// URL, answers in the calling thread and fills the cache. image() queues the same work on a worker
// and delivers to a receiver, so a test that uses it has to process events before its callback can
// run. The PNGs have a single colour, which keeps even very large ones small on disk.
QByteArray png(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    image.fill(format == QImage::Format_Mono ? 1 : 0xff3366aa);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A PNG signature and header chunk claiming `width` by `height`, without a
// pixel.
QByteArray pngHeader(quint32 width, quint32 height)
{
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    QByteArray chunk("IHDR");
    // PNG stores its numbers with the highest byte first: 10,001 becomes 00 00 27 11.
    const auto appendWord = [](QByteArray& to, quint32 value) {
        for (int shift : {24, 16, 8, 0})
            to.append(char((value >> shift) & 0xff));
    };
    appendWord(chunk, width);
    appendWord(chunk, height);
    // The length is given because the text contains zero bytes and would otherwise end at the
    // first. The values mean 8 bits per channel, RGB colour, and the standard compression and
    // filter without interlacing.
    chunk.append("\x08\x02\x00\x00\x00", 5);
    // The checksum covers the chunk's type and data but not its length. It starts with all bits
    // set and is inverted at the end, as PNG requires; with a wrong one, a reader could reject the
    // header for its checksum and the size limit would go untested.
    quint32 crc = 0xffffffff;
    for (char byte : chunk) {
        crc ^= quint8(byte);
        // 0 - (crc & 1) is all ones when the lowest bit is set and zero otherwise, so the
        // polynomial is applied only for a set bit.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
    }
    // Counts the data alone: 4 bytes of width, 4 of height and the 5 above, without the type
    // "IHDR".
    appendWord(bytes, 13);
    bytes.append(chunk);
    appendWord(bytes, ~crc);
    return bytes;
}

class NotchFileThumbnailDecoderTest : public ::testing::Test {
protected:
    // Truncating lets a test write the same name twice and so replace a file in place. The file is
    // closed on return, before the decoder looks at it.
    QUrl write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return QUrl::fromLocalFile(path);
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(NotchFileThumbnailDecoderTest, RefusesFilesSizesAndPlacesOutsideItsLimits)
{
    const QByteArray small = png(40, 30);
    // Zeros after the end of a PNG do not change its picture, so these files differ from the small
    // one only in length. "full" is exactly largestFile bytes long and "over" has one more, which
    // pins the limit as inclusive.
    QByteArray full = small;
    full.append(QByteArray(NotchFileThumbnailDecoder::largestFile - small.size(), '\0'));
    QByteArray over = full;
    over.append('\0');
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.png")));

    struct Row {
        const char* what;
        QUrl url;
        int maxPixelSize;
        bool decoded;
    };
    // The refused places all end in ".png", so it is not the extension that rules them out. The
    // accepted pixel sizes run from 1 to 256, with 0 and 257 refused just outside.
    const Row rows[] = {
        {"a small image", write(QStringLiteral("small.png"), small), 192, true},
        {"exactly 32 MiB", write(QStringLiteral("full.png"), full), 192, true},
        {"one byte more", write(QStringLiteral("over.png"), over), 192, false},
        {"an empty file", write(QStringLiteral("empty.png"), {}), 192, false},
        {"a folder", QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("folder.png"))), 192, false},
        {"a missing file", QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("gone.png"))), 192, false},
        {"a remote host", QUrl(QStringLiteral("file://server/share/small.png")), 192, false},
        {"a web address", QUrl(QStringLiteral("https://example.org/small.png")), 192, false},
        {"a document that is no image", write(QStringLiteral("notes.txt"), "plain words\n"), 192, false},
        {"pixel size 0", write(QStringLiteral("zero.png"), small), 0, false},
        {"pixel size 1", write(QStringLiteral("one.png"), small), 1, true},
        {"pixel size 256", write(QStringLiteral("most.png"), small), 256, true},
        {"pixel size 257", write(QStringLiteral("past.png"), small), 257, false},
    };
    NotchFileThumbnailDecoder decoder;
    for (const Row& row : rows)
        EXPECT_EQ(decoder.thumbnail(row.url, row.maxPixelSize).has_value(), row.decoded) << row.what;
}

TEST_F(NotchFileThumbnailDecoderTest, ScalesTheLongerSideDownNeverUpAndLimitsThePixelCount)
{
    struct Row {
        QByteArray bytes;
        int maxPixelSize;
        std::optional<QSize> size;
    };
    // 400 by 200 is scaled by 192/400 to 192 by 96, and 150 by 600 by 192/600 to 48 by 192. The
    // limit is 100,000,000 pixels, and 10,001 by 10,000 is 100,010,000. One bit per pixel keeps
    // the source image at the limit to about 12.5 MB. The narrow GIF would come out far less than
    // a pixel wide, so its width is held at 1.
    const Row rows[] = {
        {png(400, 200), 192, QSize(192, 96)},
        {png(150, 600), 192, QSize(48, 192)},
        {png(40, 30), 192, QSize(40, 30)},
        // 10,000 by 10,000 is at the limit and decoded; one column more is
        // refused from the header alone.
        {png(10'000, 10'000, QImage::Format_Mono), 192, QSize(192, 192)},
        {pngHeader(10'001, 10'000), 192, std::nullopt},
        // A GIF whose screen (2 by 63,490) disagrees with its 2-by-2 image:
        // never larger than asked.
        {QByteArray::fromBase64("R0lGODlhAgAC+IAAAAAAAP///ywAAAAAAgACAAACAkQBADs="), 33, QSize(1, 33)},
        {QByteArray("GIF89a"), 192, std::nullopt},
    };
    for (const Row& row : rows) {
        const std::optional<QImage> image = NotchFileThumbnailDecoder::decodeImage(row.bytes, row.maxPixelSize);
        // Stops before the size is read when only one side has a value. The byte count tells which
        // row failed.
        ASSERT_EQ(image.has_value(), row.size.has_value()) << row.bytes.size();
        if (image) {
            EXPECT_EQ(image->size(), *row.size);
        }
    }
}

TEST_F(NotchFileThumbnailDecoderTest, AFifoInPlaceOfTheFileIsRefusedAtOnceAndTheWorkerGoesOn)
{
    const QString fifo = m_dir.filePath(QStringLiteral("photo.png"));
    // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody
    // does here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QUrl image = write(QStringLiteral("next.png"), png(64, 48));

    NotchFileThumbnailDecoder decoder;
    // Starts out holding an image, so the check for no value below can pass only if the callback
    // really delivered an empty result.
    std::optional<QImage> fifoResult = QImage();
    std::optional<QImage> nextResult;
    int delivered = 0;
    QObject receiver;
    // Queued first on purpose: the image behind it can arrive only after the worker has let go of
    // the FIFO.
    decoder.image(QUrl::fromLocalFile(fifo), 192, nullptr, &receiver, [&](std::optional<QImage> result) {
        fifoResult = std::move(result);
        ++delivered;
    });
    decoder.image(image, 192, nullptr, &receiver, [&](std::optional<QImage> result) {
        nextResult = std::move(result);
        ++delivered;
    });
    QElapsedTimer clock;
    clock.start();
    while (delivered < 2 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Has to come before the ASSERT below, which leaves the test at once.
    if (delivered < 2) {
        // Free the blocked worker so that the test can end.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        // With O_NONBLOCK the open fails when no reader has the FIFO open, so a negative value
        // just means nobody is waiting. Otherwise the open releases the reader, and closing gives
        // it the end of the file.
        if (writer >= 0)
            ::close(writer);
    }
    ASSERT_EQ(delivered, 2) << "the worker waited on the FIFO";
    EXPECT_FALSE(fifoResult.has_value());
    ASSERT_TRUE(nextResult.has_value());
    EXPECT_EQ(nextResult->size(), QSize(64, 48));
}

TEST_F(NotchFileThumbnailDecoderTest, TheCacheKeyNamesTheFileItsSizeItsDateAndThePixelSize)
{
    // The path is normalised first, so "/tmp/a/../Plan 1.png" and "/tmp/Plan 1.png" share one
    // entry. The date has nine decimals, which keeps apart two versions written within the same
    // second.
    EXPECT_EQ(NotchFileThumbnailDecoder::cacheKey(QUrl::fromLocalFile(QStringLiteral("/tmp/a/../Plan 1.png")), 2048,
                                                  1'700'000'000.5, 192),
              QStringLiteral("file:///tmp/Plan%201.png|2048|1700000000.500000000|192"));
    // A file without a date gets the fixed text 0.0 in its place.
    EXPECT_EQ(NotchFileThumbnailDecoder::cacheKey(QUrl::fromLocalFile(QStringLiteral("/tmp/x.pdf")), 1, std::nullopt, 64),
              QStringLiteral("file:///tmp/x.pdf|1|0.0|64"));
}

TEST_F(NotchFileThumbnailDecoderTest, AFileReplacedInPlaceIsDecodedAgain)
{
    const QUrl url = write(QStringLiteral("photo.png"), png(100, 50));
    NotchFileThumbnailDecoder decoder;
    ASSERT_EQ(decoder.thumbnail(url, 192)->size(), QSize(100, 50));
    EXPECT_EQ(decoder.cachedCount(), 1);
    // The same file again comes from the cache.
    EXPECT_EQ(decoder.thumbnail(url, 192)->size(), QSize(100, 50));
    EXPECT_EQ(decoder.cachedCount(), 1);

    write(QStringLiteral("photo.png"), png(60, 120));
    const QString path = url.toLocalFile();
    struct timespec times[2] = {{0, UTIME_OMIT}, {1'800'000'000, 0}};
    // Sets the modification time and leaves the access time alone. Two quick writes could
    // otherwise carry the same timestamp, and the test would depend on how finely the file system
    // keeps time.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    EXPECT_EQ(decoder.thumbnail(url, 192)->size(), QSize(60, 120));
    // The new date and size make a new key. The old entry is not removed; it stays until the
    // cache's limits push it out.
    EXPECT_EQ(decoder.cachedCount(), 2);
}

TEST_F(NotchFileThumbnailDecoderTest, TheCacheKeepsAtMostFortyEightPreviewsAndEightMebibytes)
{
    NotchFileThumbnailDecoder decoder;
    const QByteArray bytes = png(16, 16);
    // Fifty names give fifty keys. At 16 by 16 pixels they come nowhere near 8 MiB, so the limit
    // on the count is the one that acts, and two previews are dropped.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(decoder.thumbnail(write(QStringLiteral("small-%1.png").arg(i), bytes), 192));
    EXPECT_EQ(decoder.cachedCount(), 48);

    // 256 by 256 pixels of 4 bytes cost 262,144: 32 of them fill 8 MiB.
    NotchFileThumbnailDecoder large;
    // Scaled down to 256 by 256, forty of these would cost 10,485,760 bytes. The cost limit stops
    // them at 32, well before the count of 48 matters.
    const QByteArray big = png(400, 400);
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(large.thumbnail(write(QStringLiteral("large-%1.png").arg(i), big), 256));
    EXPECT_EQ(large.cachedCount(), 32);
    EXPECT_LE(large.cachedCost(), 8'388'608);
}

TEST_F(NotchFileThumbnailDecoderTest, ACancelledRequestLeavesNoCacheEntry)
{
    const QUrl url = write(QStringLiteral("photo.png"), png(100, 50));
    NotchFileThumbnailDecoder decoder;
    // Set before the call, so thumbnail has to give up without storing anything.
    std::atomic<bool> cancelled{true};
    EXPECT_FALSE(decoder.thumbnail(url, 192, &cancelled));
    EXPECT_EQ(decoder.cachedCount(), 0);

    // Shared, because the worker may still read the flag after the caller has let go of it.
    auto cancellation = std::make_shared<std::atomic<bool>>(false);
    bool delivered = false;
    QObject receiver;
    decoder.image(url, 192, cancellation, &receiver, [&](std::optional<QImage>) { delivered = true; });
    // The worker may not have started, may be decoding or may be done by now; the callback must
    // stay silent in each case. The cache is not checked again, since the decoding may have
    // finished before the flag was set.
    cancellation->store(true);
    // Waiting first and processing events afterwards gives a delivery that was already queued its
    // chance to run. Without both steps, delivered could be false merely because it was too early.
    decoder.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

TEST_F(NotchFileThumbnailDecoderTest, APdfShowsItsFirstPageScaledToTheLongerSide)
{
    MemoryPdfPageRenderer renderer;
    const QByteArray wide("%PDF-wide"), portrait("%PDF-portrait"), locked("%PDF-locked"), empty("%PDF-empty");
    // The second page is square and red, so a result of 192 by 96 with a white centre can come
    // only from the first.
    renderer.addDocument(wide, {{{QSizeF(600, 300), 0, Qt::white}, {QSizeF(100, 100), 0, Qt::red}}, false});
    renderer.addDocument(portrait, {{{QSizeF(612, 792), 0, Qt::white}}, false});
    renderer.addDocument(locked, {{{QSizeF(612, 792), 0, Qt::white}}, true});
    renderer.addDocument(empty, {{}, false});
    NotchFileThumbnailDecoder decoder({&renderer, {}});

    struct Row {
        const char* name;
        QByteArray bytes;
        std::optional<QSize> size;
    };
    // 612 by 792 scaled to a height of 192 gives a width of 148.4, which is rounded up to 149. The
    // damaged file's bytes were never added to the renderer, so it knows no such document.
    const Row rows[] = {
        {"wide.pdf", wide, QSize(192, 96)},
        {"Letter.PDF", portrait, QSize(149, 192)},
        {"locked.pdf", locked, std::nullopt},
        {"empty.pdf", empty, std::nullopt},
        {"damaged.pdf", "%PDF-1.7 nothing", std::nullopt},
    };
    for (const Row& row : rows) {
        const std::optional<QImage> image = decoder.thumbnail(write(QString::fromUtf8(row.name), row.bytes), 192);
        ASSERT_EQ(image.has_value(), row.size.has_value()) << row.name;
        if (image) {
            EXPECT_EQ(image->size(), *row.size) << row.name;
            EXPECT_EQ(image->pixel(image->width() / 2, image->height() / 2), qRgb(255, 255, 255)) << row.name;
        }
    }
    // Without a renderer a PDF has no preview.
    NotchFileThumbnailDecoder withoutPdf;
    EXPECT_FALSE(withoutPdf.thumbnail(write(QStringLiteral("again.pdf"), wide), 192));
}

TEST_F(NotchFileThumbnailDecoderTest, OnlyURLsTheShelfAdmitsAreOpened)
{
    const QUrl url = write(QStringLiteral("photo.png"), png(10, 10));
    int asked = 0;
    // The image is valid and within the limits, so only this function can cause the refusal. Left
    // empty, as in the PDF test above, it turns no file away.
    NotchFileThumbnailDecoder decoder({nullptr, [&](const QUrl&) {
                                           ++asked;
                                           return false;
                                       }});
    EXPECT_FALSE(decoder.thumbnail(url, 192));
    // Asked exactly once for a single request.
    EXPECT_EQ(asked, 1);
}

TEST_F(NotchFileThumbnailDecoderTest, APagesLongerSideIsExactlyTheSizeAskedForEverySize)
{
    MemoryPdfPageRenderer renderer;
    const QByteArray wide("%PDF-wide"), tall("%PDF-tall");
    renderer.addDocument(wide, {{{QSizeF(600, 300), 0, Qt::white}}, false});
    renderer.addDocument(tall, {{{QSizeF(595.28, 841.89), 0, Qt::white}}, false});
    // Goes through every size because a rounding error of one pixel would show up at some sizes
    // only.
    for (int size = 1; size <= NotchFileThumbnailDecoder::largestPixelSize; ++size) {
        // One page is wider than tall and the other taller than wide, so each side takes its turn
        // as the longer one. The A4 measurements are not whole numbers, which makes rounding
        // matter.
        for (const QByteArray& bytes : {wide, tall}) {
            const std::optional<QImage> page = NotchFileThumbnailDecoder::renderPdf(renderer, bytes, size);
            ASSERT_TRUE(page) << size;
            EXPECT_EQ(std::max(page->width(), page->height()), size) << size;
        }
    }
}
