// The two artwork colours taken from synthetic images: which pixels count,
// how buckets are weighed and ordered, and when a second colour is found.
#include "music/AlbumPalette.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace pierlane;

namespace {

// An image of `width` x `height` whose pixel colours come from `colourAt`,
// stored premultiplied so that partly transparent pixels are exact.
QImage paletteTestImage(int width, int height, const std::function<QColor(int x, int y)>& colourAt)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, colourAt(x, y));
    return image;
}

QImage paletteSolidImage(int width, int height, QColor colour)
{
    return paletteTestImage(width, height, [colour](int, int) { return colour; });
}

QColor premultipliedRed(int alpha)
{
    // Premultiplied red byte equal to the alpha byte: a plain opaque red
    // seen through `alpha`.
    return QColor::fromRgb(255, 0, 0, alpha);
}

::testing::AssertionResult paletteColourNear(const AlbumColor& actual, const AlbumColor& expected, double tolerance)
{
    const double d = std::max({std::abs(actual.red - expected.red), std::abs(actual.green - expected.green),
                               std::abs(actual.blue - expected.blue)});
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << actual.red << ", " << actual.green << ", " << actual.blue
                                         << "), expected (" << expected.red << ", " << expected.green << ", "
                                         << expected.blue << ")";
}

QByteArray encodedPaletteImage(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

constexpr double grey128 = 128 / 255.0;

struct PaletteCase {
    std::string name;
    QImage image;
    std::optional<AlbumPalette> expected; // none: no palette
    double tolerance = 1e-9;
};

std::vector<PaletteCase> paletteCases()
{
    const AlbumColor red{1, 0, 0};
    const AlbumColor blue{0, 0, 1};
    const AlbumColor grey{grey128, grey128, grey128};
    return {
        {"null image", QImage(), std::nullopt},
        {"fully transparent", paletteSolidImage(24, 24, Qt::transparent), std::nullopt},
        // 30 / 255 = 0.1176 is at most 0.12: too dark.
        {"all black", paletteSolidImage(24, 24, QColor(30, 30, 30)), std::nullopt},
        // 238 / 255 = 0.933 is at least 0.93: too light.
        {"all white", paletteSolidImage(24, 24, QColor(238, 238, 238)), std::nullopt},
        // 31 / 255 = 0.1216 is just bright enough, 237 / 255 = 0.929 just dark enough.
        {"just above the dark limit", paletteSolidImage(24, 24, QColor(31, 31, 31)),
         AlbumPalette{{31 / 255.0, 31 / 255.0, 31 / 255.0}, {31 / 255.0, 31 / 255.0, 31 / 255.0}}},
        {"just below the light limit", paletteSolidImage(24, 24, QColor(237, 237, 237)),
         AlbumPalette{{237 / 255.0, 237 / 255.0, 237 / 255.0}, {237 / 255.0, 237 / 255.0, 237 / 255.0}}},
        {"solid red", paletteSolidImage(24, 24, Qt::red), AlbumPalette{red, red}},
        {"solid mid grey", paletteSolidImage(24, 24, QColor(128, 128, 128)), AlbumPalette{grey, grey}},
        {"large solid red", paletteSolidImage(300, 200, Qt::red), AlbumPalette{red, red}},
        {"one blue pixel", paletteSolidImage(1, 1, Qt::blue), AlbumPalette{blue, blue}},
        // Each red pixel weighs 2.2 and each grey one 0.2: red leads, grey
        // is far enough to be the second colour.
        {"red over grey",
         paletteTestImage(24, 24, [](int, int y) { return y < 12 ? QColor(Qt::red) : QColor(128, 128, 128); }),
         AlbumPalette{red, grey}},
        // Grey covering most of the picture still loses to a colourful band.
        {"mostly grey with a red band",
         paletteTestImage(24, 24, [](int, int y) { return y < 4 ? QColor(Qt::red) : QColor(128, 128, 128); }),
         AlbumPalette{red, grey}},
        // Two buckets whose colours lie within 0.4 of each other (summed).
        {"close colours",
         paletteTestImage(24, 24, [](int x, int) { return x < 12 ? QColor(220, 40, 40) : QColor(170, 40, 40); }),
         AlbumPalette{{220 / 255.0, 40 / 255.0, 40 / 255.0}, {220 / 255.0, 40 / 255.0, 40 / 255.0}}},
        // Green (cell 30) and blue (cell 5) weigh the same; green comes
        // first in the buffer, the smaller cell number still wins.
        {"equal scores",
         paletteTestImage(24, 24, [](int, int y) { return y < 12 ? QColor(Qt::green) : QColor(Qt::blue); }),
         AlbumPalette{blue, {0, 1, 0}}},
        {"alpha 220 is ignored", paletteSolidImage(24, 24, premultipliedRed(220)), std::nullopt},
        {"alpha 221 counts", paletteSolidImage(24, 24, premultipliedRed(221)),
         AlbumPalette{{221 / 255.0, 0, 0}, {221 / 255.0, 0, 0}}},
        // A wide picture is squeezed into the square, so its far right
        // (red, a fifth of the width) takes part.
        {"wide picture",
         paletteTestImage(240, 24, [](int x, int) { return x >= 192 ? QColor(Qt::red) : QColor(128, 128, 128); }),
         AlbumPalette{red, grey}, 0.02},
    };
}

} // namespace

TEST(AlbumPaletteTest, ExtractsTheExpectedColours)
{
    for (const PaletteCase& c : paletteCases()) {
        SCOPED_TRACE(c.name);
        const std::optional<AlbumPalette> palette = AlbumPalette::extract(c.image);
        ASSERT_EQ(palette.has_value(), c.expected.has_value());
        if (!palette)
            continue;
        EXPECT_TRUE(paletteColourNear(palette->primary, c.expected->primary, c.tolerance)) << "primary";
        EXPECT_TRUE(paletteColourNear(palette->secondary, c.expected->secondary, c.tolerance)) << "secondary";
    }
}

TEST(AlbumPaletteTest, ReadsEncodedDataAndRefusesWhatIsNoImage)
{
    const QImage redOverGrey
        = paletteTestImage(48, 48, [](int, int y) { return y < 24 ? QColor(Qt::red) : QColor(128, 128, 128); });
    const std::optional<AlbumPalette> fromPng = AlbumPalette::extract(encodedPaletteImage(redOverGrey, "PNG"));
    ASSERT_TRUE(fromPng.has_value());
    EXPECT_TRUE(paletteColourNear(fromPng->primary, {1, 0, 0}, 0.02));
    EXPECT_TRUE(paletteColourNear(fromPng->secondary, {grey128, grey128, grey128}, 0.02));

    EXPECT_FALSE(AlbumPalette::extract(QByteArray("not an image at all")).has_value());
    EXPECT_FALSE(AlbumPalette::extract(QByteArray()).has_value());
    // A PNG cut short after its header cannot be read.
    EXPECT_FALSE(AlbumPalette::extract(encodedPaletteImage(redOverGrey, "PNG").left(40)).has_value());
}

TEST(AlbumPaletteTest, PrimaryIsTheHeaviestBucketNotTheLargest)
{
    // 3/4 of the pixels are a weakly tinted grey (weight 0.2 + small), a
    // quarter saturated blue: blue has the larger score.
    const QImage image
        = paletteTestImage(24, 24, [](int x, int) { return x < 18 ? QColor(120, 124, 128) : QColor(20, 40, 230); });
    const std::optional<AlbumPalette> palette = AlbumPalette::extract(image);
    ASSERT_TRUE(palette.has_value());
    EXPECT_TRUE(paletteColourNear(palette->primary, {20 / 255.0, 40 / 255.0, 230 / 255.0}, 1e-9));
    EXPECT_TRUE(paletteColourNear(palette->secondary, {120 / 255.0, 124 / 255.0, 128 / 255.0}, 1e-9));
}
