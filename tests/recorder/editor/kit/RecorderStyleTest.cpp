/*
 * Checks the recorder's shared look: time texts, colours, the floating surface brush and the
 * fonts. Several tests walk a local table and compare what RecorderStyle's functions return with
 * the expected values. Surface colours hold a light and a dark value and pick one when resolved,
 * so one test switches a MemorySystemAppearance and resolves the same token again. The brush is
 * judged by the pixels it paints.
 */
#include "recorder/editor/kit/RecorderStyle.h"

#include "platform/SystemAppearance.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace pierlane;

namespace {

const QString dash = QString(QChar(0x2014));

// A null text marks a time that cannot be shown; the em dash is expected for it.
struct TimeCase {
    double seconds;
    const char* timecode;
    const char* rulerTime;
};

} // namespace

// timecode() cuts to hundredths: 5.678 s is 567 of them, so 05.67. rulerTime() shows rounded
// tenths below 10 s and whole seconds from there on. That choice looks at the unrounded time, so
// 9.96 keeps the tenths form and reads 10.0s. Minutes do not roll over into hours: 3725.25 s is 62
// minutes and 5.25 s.
TEST(RecorderStyle, TimeTextsOfTheTable)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const TimeCase cases[] = {
        {0, "00:00.00", "0.0s"},
        {2.5, "00:02.50", "2.5s"},
        {5.678, "00:05.67", "5.7s"},
        {9.96, "00:09.96", "10.0s"},
        {10, "00:10.00", "0:10"},
        {61.5, "01:01.50", "1:01"},
        {75.9, "01:15.90", "1:15"},
        {3600, "60:00.00", "60:00"},
        {3725.25, "62:05.25", "62:05"},
        {6000, "100:00.00", "100:00"},
        // Hundredths are truncated, also where the product falls just short.
        {0.999, "00:00.99", "1.0s"},
        {0.29, "00:00.28", "0.3s"},
        {59.999, "00:59.99", "0:59"},
        // Minus zero is zero; every other negative time is unknown.
        {-0.0, "00:00.00", "0.0s"},
        {-1, nullptr, nullptr},
        {-0.001, nullptr, nullptr},
        {infinity, nullptr, nullptr},
        {-infinity, nullptr, nullptr},
        {std::nan(""), nullptr, nullptr},
        // Too many hundredths for a signed 64-bit count.
        {92'233'720'368'547'760.0, nullptr, nullptr},
        {1e300, nullptr, nullptr},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(RecorderStyle::timecode(c.seconds), c.timecode ? QString::fromLatin1(c.timecode) : dash);
        EXPECT_EQ(RecorderStyle::rulerTime(c.seconds), c.rulerTime ? QString::fromLatin1(c.rulerTime) : dash);
    }
}

TEST(RecorderStyle, TheLargestCountableTimeStillShows)
{
    // The double just below the bound counts in hundredths without overflow.
    const double below = std::nextafter(92'233'720'368'547'760.0, 0.0);
    // Doubles lie 16 apart here, so the input is 92233720368547744. Times 100 it rounds to
    // 9223372036854774784, just inside 64 bits, which is 7.84 s into the minute that starts at
    // second 92233720368547740.
    EXPECT_EQ(RecorderStyle::timecode(below), QStringLiteral("1537228672809129:07.84"));
    // 744 - 740 gives 04: the ruler text does not carry the rounding of the count in hundredths.
    EXPECT_EQ(RecorderStyle::rulerTime(below), QStringLiteral("1537228672809129:04"));
}

TEST(RecorderStyle, SurfaceColoursFollowTheAppearance)
{
    struct Case {
        const DeskToolAdaptiveColor& colour;
        const char* name;
        QRgb light;
        QRgb dark;
    };
    const Case cases[] = {
        {RecorderStyle::chrome(), "PierLane.Tool.Recorder.Chrome", 0xFAFAFB, 0x141416},
        {RecorderStyle::canvas(), "PierLane.Tool.Recorder.Canvas", 0xF4F4F6, 0x101012},
        {RecorderStyle::inset(), "PierLane.Tool.Recorder.Inset", 0xEDEDEF, 0x0F0F11},
        {RecorderStyle::raised(), "PierLane.Tool.Recorder.Raised", 0xFFFFFF, 0x202023},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.colour.name, QString::fromLatin1(c.name));
        EXPECT_EQ(c.colour.resolve(false), QColor(c.light | 0xFF000000u));
        EXPECT_EQ(c.colour.resolve(true), QColor(c.dark | 0xFF000000u));
    }
}

// The reference is taken before the switch, so the token has to read the appearance at each
// resolve; a colour kept from the first call would fail the second check.
TEST(RecorderStyle, OneChromeTokenSwitchesWhenTheAppearanceDoes)
{
    MemorySystemAppearance appearance;
    const DeskToolAdaptiveColor& chrome = RecorderStyle::chrome();
    EXPECT_EQ(chrome.resolve(appearance), QColor(0xFA, 0xFA, 0xFB));
    AppearanceSettings dark;
    dark.dark = true;
    appearance.set(dark);
    EXPECT_EQ(chrome.resolve(appearance), QColor(0x14, 0x14, 0x16));
    // The same token, made once.
    EXPECT_EQ(&RecorderStyle::chrome(), &chrome);
}

TEST(RecorderStyle, FixedColours)
{
    // Half a step of an 8-bit channel is 1/510, about 0.00196, so 0.002 accepts a component that
    // was rounded to 8 bits.
    const auto near = [](const QColor& colour, double r, double g, double b, double a) {
        return std::abs(colour.redF() - r) < 0.002 && std::abs(colour.greenF() - g) < 0.002
            && std::abs(colour.blueF() - b) < 0.002 && std::abs(colour.alphaF() - a) < 0.002;
    };
    EXPECT_TRUE(near(RecorderStyle::selection(), 0.24, 0.39, 0.94, 1));
    EXPECT_TRUE(near(RecorderStyle::recording(), 1.0, 0.48, 0.49, 1));
    EXPECT_EQ(RecorderStyle::stage().alpha(), 0);
    // The primary text colour at 0.08: near-black in light, near-white in dark.
    EXPECT_NEAR(RecorderStyle::hairline(false).alphaF(), 0.08, 0.003);
    EXPECT_LT(RecorderStyle::hairline(false).lightness(), 40);
    EXPECT_NEAR(RecorderStyle::hairline(true).alphaF(), 0.08, 0.003);
    EXPECT_GT(RecorderStyle::hairline(true).lightness(), 220);
}

TEST(RecorderStyle, FloatingSurfaceRunsFromLighterTopToDarkerBottomOfAnyRectangle)
{
    // The brush has to fit its colours to the rectangle it fills, so a tall and a wide one are
    // tried.
    for (const QSize size : {QSize(40, 100), QSize(300, 52)}) {
        QImage image(size, QImage::Format_ARGB32);
        // Where the brush leaves a pixel uncovered, red reads 255 and differs from blue, which
        // fails the checks below.
        image.fill(Qt::red);
        {
            QPainter p(&image);
            p.fillRect(image.rect(), RecorderStyle::floatingSurface());
        }
        const QColor top = image.pixelColor(size.width() / 2, 0);
        const QColor bottom = image.pixelColor(size.width() / 2, size.height() - 1);
        // 0.12 * 255 is 30.6 and 0.065 * 255 is about 16.6. The slack of 2 covers rounding and the
        // edge rows lying slightly inside the gradient's ends.
        EXPECT_NEAR(top.red(), 0.12 * 255, 2);
        EXPECT_NEAR(bottom.red(), 0.065 * 255, 2);
        EXPECT_EQ(top.alpha(), 255);
        EXPECT_EQ(top.red(), top.blue());
    }
}

TEST(RecorderStyle, Fonts)
{
    struct Case {
        QFont font;
        int pixels;
        QFont::Weight weight;
    };
    const Case cases[] = {
        {RecorderStyle::heading(), 13, QFont::DemiBold},
        {RecorderStyle::body(), 13, QFont::Normal},
        {RecorderStyle::caption(), 11, QFont::Normal},
        {RecorderStyle::section(), 15, QFont::Medium},
    };
    for (const Case& c : cases) {
        // pixelSize() is -1 for a font sized in points, so this also requires sizes set in pixels.
        EXPECT_EQ(c.font.pixelSize(), c.pixels);
        EXPECT_EQ(c.font.weight(), c.weight);
    }
}
