#include "tools/pdf/views/PDFWorkbenchStyle.h"

#include "platform/SystemAppearance.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

TEST(PDFWorkbenchStyleTest, FontsAndColoursAreTheWorkbenchsOwn)
{
    // Points are device-independent pixels, as every other length.
    EXPECT_EQ(PDFWorkbenchStyle::heading().pixelSize(), 13);
    EXPECT_EQ(PDFWorkbenchStyle::heading().weight(), QFont::DemiBold);
    // One point under the tool windows' body text.
    EXPECT_EQ(PDFWorkbenchStyle::body().pixelSize(), 12);
    EXPECT_EQ(PDFWorkbenchStyle::body().weight(), QFont::Normal);
    EXPECT_EQ(PDFWorkbenchStyle::caption().pixelSize(), 11);
    EXPECT_EQ(PDFWorkbenchStyle::accent().rgba(), QColor::fromRgbF(0.64f, 0.89f, 0.79f).rgba());
    EXPECT_EQ(PDFWorkbenchStyle::secondary().red(), 255);
    EXPECT_NEAR(PDFWorkbenchStyle::secondary().alphaF(), 0.60, 0.01);
}

QImage drawn(bool reduceTransparency, bool increasedContrast, QSize size = QSize(200, 200))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    PDFWorkbenchSurface::paint(painter, QRectF(QPointF(0, 0), size), reduceTransparency, increasedContrast);
    return image;
}

TEST(PDFWorkbenchStyleTest, TheCardIsFlatGreyUnderReducedTransparencyOrIncreasedContrast)
{
    struct Case {
        const char* name;
        bool reduceTransparency;
        bool increasedContrast;
        bool flat;
    };
    const Case cases[] = {
        {"standard", false, false, false},
        {"reduce transparency", true, false, true},
        {"increased contrast", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor middle = drawn(c.reduceTransparency, c.increasedContrast).pixelColor(100, 100);
        if (c.flat) {
            // An opaque grey of white level 0.075: 19 of 255.
            EXPECT_EQ(middle.alpha(), 255);
            EXPECT_NEAR(middle.red(), 19, 1);
            EXPECT_EQ(middle.red(), middle.blue());
        } else {
            // The tool windows' near-black gradient, darker than the flat grey.
            EXPECT_LT(middle.red(), 12);
            EXPECT_GT(middle.alpha(), 200);
        }
    }
}

TEST(PDFWorkbenchStyleTest, TheBorderIsStrongerUnderIncreasedContrastAndFadesDownwards)
{
    // The top border line over the flat fill: 20 % white in standard
    // contrast (19 + 0.2 × 236 ≈ 66), 55 % under Increase Contrast (≈ 149).
    const QImage standard = drawn(true, false);
    const QImage contrast = drawn(false, true);
    EXPECT_NEAR(standard.pixelColor(100, 0).red(), 66, 6);
    EXPECT_NEAR(contrast.pixelColor(100, 0).red(), 149, 6);
    // Near the bottom: 4 % (≈ 28) and 35 % (≈ 101).
    EXPECT_NEAR(standard.pixelColor(100, 199).red(), 28, 6);
    EXPECT_NEAR(contrast.pixelColor(100, 199).red(), 101, 8);
    // Inside the ring the fill shows again.
    EXPECT_NEAR(standard.pixelColor(100, 3).red(), 19, 1);
}

TEST(PDFWorkbenchStyleTest, TheBottomCornersAreRounderThanTheTopOnes)
{
    const QImage card = drawn(true, false);
    // Seven pixels in from both edges lies inside a corner of radius 20 but
    // outside one of radius 30.
    EXPECT_GT(card.pixelColor(7, 7).alpha(), 200);
    EXPECT_GT(card.pixelColor(192, 7).alpha(), 200);
    EXPECT_EQ(card.pixelColor(7, 192).alpha(), 0);
    EXPECT_EQ(card.pixelColor(192, 192).alpha(), 0);
    // The very corners are cut at both ends.
    EXPECT_EQ(card.pixelColor(1, 1).alpha(), 0);
}

TEST(PDFWorkbenchStyleTest, ButtonsAreTheToolWindowsActionButtons)
{
    MemorySystemAppearance appearance;
    PDFWorkbenchButton prominent(appearance, QStringLiteral("Add PDFs…"), true);
    PDFWorkbenchButton plain(appearance, QStringLiteral("Clear"), false);
    EXPECT_TRUE(prominent.style().prominent);
    EXPECT_FALSE(plain.style().prominent);
    EXPECT_GE(prominent.sizeHint().height(), 32);
    // Black on the accent fill for the emphasised one, near-white on the
    // others.
    EXPECT_EQ(prominent.style().textColor(), QColor(Qt::black));
    EXPECT_EQ(prominent.style().fill(0).rgb(), PDFWorkbenchStyle::accent().rgb());
    EXPECT_EQ(plain.style().textColor().red(), 255);
    EXPECT_NEAR(plain.style().textColor().alphaF(), 0.94, 0.01);
}

} // namespace
