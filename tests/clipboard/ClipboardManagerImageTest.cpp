/*
 * Tests how untrusted image bytes become small PNG thumbnails, and how a clipboard snapshot
 * becomes a history item with or without one. The first test feeds thumbnail() with many formats
 * and with headers that claim extreme sizes, the second checks that EXIF rotation is applied, and
 * the last runs whole snapshots through prepare(). Nearly all images are built in memory; only the
 * rotation test needs a temporary folder and the external exiftool program.
 */
#include "clipboard/ClipboardManagerImage.h"

#include "clipboard/ClipboardPngFixtures.h"
#include "clipboard/ClipboardTestSupport.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QImageReader>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

namespace Image = ClipboardManagerImage;
namespace Policy = ClipboardManagerPasteboardPolicy;

QSize decodedSize(const QByteArray& png)
{
    QImage image;
    // Names the format, so bytes of another image type fail here. After a failure the size is 0 by
    // 0, and the caller's comparison fails as well.
    EXPECT_TRUE(image.loadFromData(png, "png"));
    return image.size();
}

// A 1 by 1 PNG whose header claims `width` by `height` pixels: only a reader
// that decodes before checking the size gets further.
QByteArray pngHeaderClaiming(quint32 width, quint32 height) { return pngClaiming(encodedImage(1, 1), width, height); }

// The smallest GIF: one white pixel (Qt reads GIF but cannot write it).
const QByteArray onePixelGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00"
                             "\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02" "D\x01\x00;",
                             43);

struct ThumbnailCase {
    const char* name;
    QByteArray data;
    // Highest number of input bytes accepted. Two rows set it around the size of the small PNG to
    // show that the limit itself still passes and one byte less refuses.
    int inputLimit;
    std::optional<QSize> size; // nothing: refused
};

TEST(ClipboardManagerImage, ThumbnailsStayWithinTheLimits)
{
    const QByteArray small = encodedImage(200, 100);
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"></svg>";
    QByteArray truncated = encodedImage(300, 300);
    // Half of the bytes are kept: the header with its plausible size is intact, but the pixel data
    // ends early, so only decoding can reveal the damage.
    truncated.chop(truncated.size() / 2);
    // Larger images are scaled so that the long side becomes 640: 900 by 300 gives 300 * 640 / 900
    // = 213, and 16384 by 2000 gives 78. A claim of 10000 by 5000 keeps both sides under 16384 but
    // makes 50 million pixels, over the area limit. For GIFs the screen and the frame, including
    // its offset, are each held to the limits, so one tiny pixel cannot hide a huge screen.
    const std::vector<ThumbnailCase> cases{
        {"small PNG kept at its size", small, Image::captureInputLimit, QSize(200, 100)},
        {"JPEG", encodedImage(64, 32, "jpeg"), Image::captureInputLimit, QSize(64, 32)},
        {"GIF", onePixelGif, Image::captureInputLimit, QSize(1, 1)},
        {"GIF screen of 63745 by 4 behind one pixel", gifOf(63745, 4, 1, 1), Image::captureInputLimit, std::nullopt},
        {"GIF screen of 505 by 26987 behind one pixel", gifOf(505, 26987, 1, 1), Image::captureInputLimit,
         std::nullopt},
        {"GIF frame of 63745 by 4 on no screen", gifOf(0, 0, 63745, 4), Image::captureInputLimit, std::nullopt},
        {"GIF frame reaching past 16384", gifOf(2, 2, 1, 1, 60000), Image::captureInputLimit, std::nullopt},
        {"GIF screen of 2000 by 1000 behind one pixel shrunk", gifOf(2000, 1000, 1, 1), Image::captureInputLimit,
         QSize(640, 320)},
        {"GIF screen of 600 by 20 kept at its size", gifOf(600, 20, 1, 1), Image::captureInputLimit, QSize(600, 20)},
        {"GIF cut before its frame", gifOf(20, 20, 1, 1).left(15), Image::captureInputLimit, std::nullopt},
        {"claimed size within the limits is decoded", pngHeaderClaiming(1, 1), Image::captureInputLimit, QSize(1, 1)},
        {"TIFF", encodedImage(900, 300, "tiff"), Image::captureInputLimit, QSize(640, 213)},
        {"wide PNG shrunk", encodedImage(16384, 2000), Image::captureInputLimit, QSize(640, 78)},
        {"input over the limit", small, int(small.size()) - 1, std::nullopt},
        {"input at the limit", small, int(small.size()), QSize(200, 100)},
        {"empty", QByteArray(), Image::captureInputLimit, std::nullopt},
        {"SVG", svg, Image::captureInputLimit, std::nullopt},
        {"PDF", QByteArray("%PDF-1.4\n1 0 obj\n<<>>\nendobj\n"), Image::captureInputLimit, std::nullopt},
        {"BMP is not among the formats", encodedImage(10, 10, "bmp"), Image::captureInputLimit, std::nullopt},
        {"side over 16384", pngHeaderClaiming(1, 20000), Image::captureInputLimit, std::nullopt},
        {"area over 40 million", pngHeaderClaiming(10000, 5000), Image::captureInputLimit, std::nullopt},
        {"zero width", pngHeaderClaiming(0, 10), Image::captureInputLimit, std::nullopt},
        {"truncated PNG", truncated, Image::captureInputLimit, std::nullopt},
        {"not an image", QByteArray("just some words"), Image::captureInputLimit, std::nullopt},
    };
    for (const ThumbnailCase& c : cases) {
        const std::optional<QByteArray> thumbnail = Image::thumbnail(c.data, c.inputLimit);
        // Must stop the test on a mismatch, because the expected size is dereferenced below once a
        // thumbnail exists.
        ASSERT_EQ(thumbnail.has_value(), c.size.has_value()) << c.name;
        if (!thumbnail)
            continue;
        EXPECT_TRUE(thumbnail->startsWith("\x89PNG")) << c.name;
        EXPECT_LE(thumbnail->size(), 1048576) << c.name; // thumbnails stay within 1 MiB
        const QSize size = decodedSize(*thumbnail);
        // One pixel of leeway per side, since a scaled side such as 213.33 may be rounded either
        // way.
        EXPECT_LE(std::abs(size.width() - c.size->width()), 1) << c.name;
        EXPECT_LE(std::abs(size.height() - c.size->height()), 1) << c.name;
    }
}

TEST(ClipboardManagerImage, ThumbnailsAreTurnedUpright)
{
    // A 40 by 20 JPEG whose EXIF orientation (6) turns it a quarter shows 20 by 40.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("turned.jpg"));
    {
        // Lives in its own scope so that the file is flushed and closed before exiftool rewrites
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(encodedImage(40, 20, "jpeg"));
    }
    QProcess exiftool;
    // With -n the value 6 is taken as the raw number rather than as a description, and
    // -overwrite_original keeps exiftool from leaving a backup copy beside the file.
    exiftool.start(QStringLiteral("exiftool"), {QStringLiteral("-n"), QStringLiteral("-Orientation=6"),
                                                QStringLiteral("-overwrite_original"), path});
    // Covers a missing program as well, because waiting on a process that never started returns
    // false.
    ASSERT_TRUE(exiftool.waitForFinished(30000) && exiftool.exitCode() == 0) << "exiftool (scripts/setup installs it)";
    QFile turned(path);
    ASSERT_TRUE(turned.open(QIODevice::ReadOnly));
    const QByteArray jpeg = turned.readAll();
    const std::optional<QByteArray> thumbnail = Image::thumbnail(jpeg, Image::captureInputLimit);
    ASSERT_TRUE(thumbnail.has_value());
    // The swapped sides show that the rotation went into the pixels themselves.
    EXPECT_EQ(decodedSize(*thumbnail), QSize(20, 40));
}

TEST(ClipboardManagerImage, PrepareAddsThumbnailsAndDropsUnusableImages)
{
    const QByteArray png = encodedImage(100, 50);
    QByteArray corrupt = png;
    // Zeroes bytes 20 to 49. The PNG signature and the width before them survive, so the data
    // still looks like a PNG at its start, but the height and what follows are gone.
    corrupt.replace(20, 30, QByteArray(30, '\0'));

    struct Case {
        const char* name;
        ClipboardManagerSnapshot snapshot;
        // Nothing here means that the whole clip is dropped, not just its thumbnail.
        std::optional<ClipboardManagerKind> kind;
        bool thumbnail;
    };
    // What an unusable image costs depends on the kind. The same corrupt PNG drops a clip that is
    // only an image, but a link that carries it stays a link and merely goes without a thumbnail.
    const std::vector<Case> cases{
        {"image", clipSnapshot({{Policy::pngType, png}}), ClipboardManagerKind::image, true},
        {"TIFF image", clipSnapshot({{Policy::tiffType, encodedImage(30, 30, "tiff")}}), ClipboardManagerKind::image,
         true},
        {"corrupt image dropped", clipSnapshot({{Policy::pngType, corrupt}}), std::nullopt, false},
        {"too many pixels dropped", clipSnapshot({{Policy::pngType, pngHeaderClaiming(10000, 5000)}}), std::nullopt,
         false},
        {"link with PNG keeps a thumbnail",
         clipSnapshot({{Policy::pngType, png}, {Policy::plainTextType, "https://example.com/p"}}),
         ClipboardManagerKind::link, true},
        {"link with corrupt PNG stays a link",
         clipSnapshot({{Policy::pngType, corrupt}, {Policy::plainTextType, "https://example.com/p"}}),
         ClipboardManagerKind::link, false},
        {"GIF offered as PNG with a screen of 63745 by 4 dropped", clipSnapshot({{Policy::pngType, gifOf(63745, 4, 1, 1)}}),
         std::nullopt, false},
        {"text", textSnapshot(QStringLiteral("words")), ClipboardManagerKind::text, false},
        {"files", fileSnapshot({QStringLiteral("file:///tmp/a")}), ClipboardManagerKind::file, false},
        {"refused by the policy", textSnapshot(QStringLiteral("password: x")), std::nullopt, false},
    };
    for (const Case& c : cases) {
        const std::optional<ClipboardManagerItem> item = Image::prepare(c.snapshot);
        // Stops on a mismatch so that the expected kind can be dereferenced below.
        ASSERT_EQ(item.has_value(), c.kind.has_value()) << c.name;
        if (!item)
            continue;
        EXPECT_EQ(item->kind, *c.kind) << c.name;
        EXPECT_EQ(item->thumbnailPNG.has_value(), c.thumbnail) << c.name;
        if (item->thumbnailPNG) {
            // A thumbnail that is present must also decode, so leftover or broken bytes do not
            // count as one.
            const QImage thumb = QImage::fromData(*item->thumbnailPNG, "png");
            EXPECT_FALSE(thumb.isNull()) << c.name;
        }
    }
}

} // namespace
