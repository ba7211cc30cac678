/*
 * Checks the tool colours and the action button, partly through DeskToolActionStyle's own
 * functions and partly by drawing the button and reading pixels. Drawing over opaque black turns
 * an opacity into a brightness that can be worked out by hand. Most pixel tests turn on Reduce
 * Motion first, so that hover and press take full effect at once, and the tests of the easing
 * leave it off and wait. The expected numbers build on each other: the raised fill of 14 is also
 * the base for the border and the disabled look.
 */
#include "widgets/kit/DeskToolActionStyle.h"
#include "widgets/kit/DeskToolStyle.h"
#include "platform/SystemAppearance.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// The button drawn over opaque black, without a window background.
QImage drawn(QWidget& widget)
{
    // The backdrop is part of the arithmetic: white at opacity 0.055 over black gives 0.055 * 255,
    // about 14. The empty render flags keep the window background from covering it.
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

void hover(QWidget& widget)
{
    // Sent directly to the widget, so the hover begins without moving the real pointer.
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QApplication::sendEvent(&widget, &enter);
}

AppearanceSettings settings(bool reduceMotion, bool increaseContrast = false)
{
    AppearanceSettings made;
    made.reduceMotion = reduceMotion;
    made.increaseContrast = increaseContrast;
    return made;
}

// A fill pixel: inside the pill, left of the label, clear of the border.
QColor fillAt(const QImage& image)
{
    // The label starts 12 pixels in and the border lies at the very edge, so x = 5 at half height
    // meets neither.
    return image.pixelColor(5, image.height() / 2);
}

} // namespace

TEST(DeskToolAdaptive, ResolvesByAppearanceWithItsNameAndIgnoresTheTopByte)
{
    const DeskToolAdaptiveColor colour = DeskToolStyle::adaptive(QStringLiteral("Test.Ink"), 0xFFFFFF, 0x000000);
    EXPECT_EQ(colour.name, QStringLiteral("PierLane.Tool.Test.Ink"));
    // The first colour passed to adaptive() is for the light appearance and the second for the
    // dark one.
    EXPECT_EQ(colour.resolve(false), QColor(255, 255, 255));
    EXPECT_EQ(colour.resolve(true), QColor(0, 0, 0));

    MemorySystemAppearance appearance;
    // A fresh MemorySystemAppearance is light. The same colour object gives the other value after
    // the change, so it is resolved at each call and not fixed when made.
    EXPECT_EQ(colour.resolve(appearance), QColor(255, 255, 255));
    AppearanceSettings dark;
    dark.dark = true;
    appearance.set(dark);
    EXPECT_EQ(colour.resolve(appearance), QColor(0, 0, 0));

    // The bytes 0xAB and 0x7F are not taken as alpha: both colours come out fully opaque with
    // their lower three bytes unchanged.
    const DeskToolAdaptiveColor topByte = DeskToolStyle::adaptive(QStringLiteral("Top"), 0xAB123456, 0x7F654321);
    EXPECT_EQ(topByte.resolve(false), QColor(0x12, 0x34, 0x56, 255));
    EXPECT_EQ(topByte.resolve(true), QColor(0x65, 0x43, 0x21, 255));
}

TEST(DeskToolActionStyle, FillsAndOpacityByState)
{
    // Over black, white at an opacity shows as that fraction of 255.
    struct Case {
        bool prominent, enabled, hovered, pressed;
        QColor fill;
    };
    const QColor accent(163, 227, 201); // sRGB 0.64, 0.89, 0.79
    // The whole button is dimmed, so the state's opacity multiplies the fill: hover 22 * 0.86 is
    // about 19, and the accent's red 163 * 0.86 is about 140. The third case is hovered but
    // disabled and still shows the raised fill at half strength, 7, so disabled controls do not
    // react to hover.
    const Case cases[] = {
        {false, true, false, false, QColor(14, 14, 14)},  // raised, white 0.055
        {false, true, true, false, QColor(22, 22, 22)},   // hover, white 0.085
        {false, false, true, false, QColor(7, 7, 7)},     // raised at 0.5
        {false, true, true, true, QColor(19, 19, 19)},    // hover at 0.86
        {true, true, false, false, accent},
        {true, true, true, false, accent},                // no hover change
        {true, true, false, true, QColor(140, 195, 173)}, // accent at 0.86
        {true, false, false, false, QColor(82, 114, 100)}, // accent at 0.5
    };
    MemorySystemAppearance appearance;
    // The image is taken right after the events, which works because Reduce Motion skips the
    // easing.
    appearance.set(settings(true));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.prominent << c.enabled << c.hovered << c.pressed);
        DeskToolActionButton button(appearance, QStringLiteral("Go"), DeskToolActionStyle{c.prominent});
        button.resize(button.sizeHint());
        button.setEnabled(c.enabled);
        button.show();
        if (c.hovered)
            hover(button);
        if (c.pressed)
            QTest::mousePress(&button, Qt::LeftButton);
        const QColor fill = fillAt(drawn(button));
        // A tolerance of 2 absorbs rounding and still separates the closest pair of plain fills,
        // 19 and 22.
        EXPECT_NEAR(fill.red(), c.fill.red(), 2);
        EXPECT_NEAR(fill.green(), c.fill.green(), 2);
        EXPECT_NEAR(fill.blue(), c.fill.blue(), 2);
        // Ends the press before the button is destroyed, so that no held mouse button carries over
        // into the next case.
        if (c.pressed)
            QTest::mouseRelease(&button, Qt::LeftButton);
    }
}

TEST(DeskToolActionStyle, BorderIsClearUnderIncreaseContrast)
{
    for (const bool contrast : {false, true}) {
        MemorySystemAppearance appearance;
        appearance.set(settings(true, contrast));
        DeskToolActionButton button(appearance, QStringLiteral("Export"));
        button.resize(button.sizeHint());
        button.show();
        const QImage image = drawn(button);
        // The left edge, halfway down: white over the raised fill.
        const int edge = image.pixelColor(0, image.height() / 2).red();
        // Normally 0.09 * 255 + 0.91 * 14 is about 36; with more contrast 0.5 * 255 + 0.5 * 14 is
        // about 135. The two lie far apart compared with the tolerance of 4.
        const double opacity = contrast ? 0.5 : 0.09;
        EXPECT_NEAR(edge, opacity * 255 + (1 - opacity) * 14, 4) << contrast;
    }
}

TEST(DeskToolActionStyle, ProminentTextIsBlackPlainTextPrimary)
{
    MemorySystemAppearance appearance;
    appearance.set(settings(true));
    // The wide letters make sure that the middle row crosses strokes of the text.
    DeskToolActionButton prominent(appearance, QStringLiteral("MMMM"), DeskToolActionStyle{true});
    prominent.resize(prominent.sizeHint());
    const QImage image = drawn(prominent);
    // The darkest pixel of the label row is the text's black.
    int darkest = 255;
    // The scan leaves out the 12 pixels of padding on both sides. The accent's green is 227, so a
    // value below 60 can come only from the dark text.
    for (int x = 12; x < image.width() - 12; ++x)
        darkest = std::min(darkest, image.pixelColor(x, image.height() / 2).green());
    EXPECT_LT(darkest, 60);
}

TEST(DeskToolActionStyle, PaddedTwelveEachSideAndAtLeastThirtyTwoTall)
{
    MemorySystemAppearance appearance;
    for (const QString& text : {QStringLiteral("A"), QStringLiteral("A much longer action title")}) {
        DeskToolActionButton button(appearance, text);
        // Measured with the button's own font, so the expected width holds on machines with
        // different fonts.
        const QFontMetrics metrics(button.font());
        EXPECT_EQ(button.sizeHint().width(), metrics.horizontalAdvance(text) + 24);
        EXPECT_GE(button.sizeHint().height(), 32);
    }
    // The size is set in pixels, so the screen's resolution does not change it.
    EXPECT_EQ(DeskToolActionStyle::font().pixelSize(), 12);
    EXPECT_EQ(DeskToolActionStyle::font().weight(), QFont::Medium);
}

TEST(DeskToolActionStyle, PressShrinksOverTimeButNotUnderReduceMotion)
{
    // Motion is allowed by default here; the setting changes halfway through, on the same button.
    MemorySystemAppearance appearance;
    DeskToolActionButton button(appearance, QStringLiteral("Scan"));
    button.resize(button.sizeHint());
    button.show();
    QTest::mousePress(&button, Qt::LeftButton);
    // Not at once: the press eases in over 0.1 s.
    EXPECT_GT(button.currentScale(), 0.985);
    // Stops just short of the exact end values, 0.985 and 1, to allow for floating-point rounding.
    // Waiting for the return to full size also means that the next press starts from rest.
    ASSERT_TRUE(waitUntil([&] { return button.currentScale() <= 0.98501; }, 2000));
    QTest::mouseRelease(&button, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return button.currentScale() >= 0.99999; }, 2000));

    appearance.set(settings(true));
    QTest::mousePress(&button, Qt::LeftButton);
    // Reduce Motion removes the shrinking but not the press itself: the scale stays at 1 while the
    // press amount jumps straight to 1.
    EXPECT_DOUBLE_EQ(button.currentScale(), 1.0);
    EXPECT_DOUBLE_EQ(button.currentPress(), 1.0); // the dimming is there at once
    QTest::mouseRelease(&button, Qt::LeftButton);

    // A disabled button ignores the press. Reduce Motion is still on at this point, so the scale
    // would be 1 in either case.
    button.setEnabled(false);
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(button.currentScale(), 1.0);
}

TEST(DeskToolActionStyle, HoverFadesInOverTime)
{
    MemorySystemAppearance appearance;
    DeskToolActionButton button(appearance, QStringLiteral("Open"));
    button.resize(button.sizeHint());
    button.show();
    hover(button);
    // Read before any event loop has run, so the fade has barely begun.
    EXPECT_LT(button.currentHover(), 1.0);
    ASSERT_TRUE(waitUntil([&] { return button.currentHover() >= 0.9999; }, 2000));
    // Confirms that the finished fade reaches the drawing: 22 is white at 0.085 over black.
    EXPECT_NEAR(fillAt(drawn(button)).red(), 22, 2);
}

TEST(DeskToolActionStyle, ProminentButtonsShareTheBorderPressAndDisabledLook)
{
    struct Case {
        const char* name;
        bool increasedContrast;
        bool enabled;
        bool pressed;
        double opacity;
        double border;
    };
    // Disabled wins over pressed: the opacity stays at 0.5 and is not multiplied by 0.86. The
    // border depends on contrast alone.
    const Case cases[] = {
        {"at rest", false, true, false, 1.0, 0.09},
        {"pressed", false, true, true, 0.86, 0.09},
        {"disabled", false, false, false, 0.5, 0.09},
        {"disabled and pressed", false, false, true, 0.5, 0.09},
        {"increased contrast", true, true, false, 1.0, 0.5},
    };
    for (const Case& c : cases) {
        for (const bool prominent : {false, true}) {
            const DeskToolActionStyle style{prominent};
            // The first argument is the press amount from 0 to 1, so the two ends of the easing
            // are tested here.
            EXPECT_NEAR(style.opacity(c.pressed ? 1 : 0, c.enabled), c.opacity, 1e-9) << c.name << prominent;
            EXPECT_NEAR(style.border(c.increasedContrast).alphaF(), c.border, 0.003) << c.name << prominent;
            // The mask drops the alpha byte, which the line above has checked, and leaves the
            // colour, which must be white.
            EXPECT_EQ(style.border(c.increasedContrast).rgb() & 0xFFFFFF, 0xFFFFFFu) << c.name << prominent;
        }
    }
    EXPECT_EQ(DeskToolActionStyle{true}.textColor(), QColor(Qt::black));
    EXPECT_EQ(DeskToolActionStyle{false}.textColor(), DeskToolStyle::primary());
}

TEST(DeskToolActionStyle, TheWholePillTakesClicksButNotTheCornersOutsideIt)
{
    struct Case {
        const char* name;
        QPoint at; // from the top left; negative counts from the far edge
        bool clicks;
    };
    // The two corner points lie inside the widget's rectangle but outside the rounded shape, so a
    // hit test on the rectangle alone would fail here. The padding points lie inside the shape but
    // away from the label.
    const Case cases[] = {
        {"centre", QPoint(-1000, -1000), true},
        {"left padding", QPoint(3, 16), true},
        {"top padding", QPoint(30, 2), true},
        // (0, 0) would mean the centre to QTest.
        {"top-left corner", QPoint(1, 1), false},
        {"bottom-right corner", QPoint(-1, -1), false},
    };
    MemorySystemAppearance appearance;
    appearance.set(settings(true));
    for (const Case& c : cases) {
        DeskToolActionButton button(appearance, QStringLiteral("Merge pages"));
        button.resize(button.sizeHint());
        button.show();
        QPoint at = c.at;
        // The centre's marker is negative too, so it has to be recognised before the branch that
        // counts from the far edge. There, (-1, -1) becomes (width - 1, height - 1), the last
        // pixel.
        if (at == QPoint(-1000, -1000))
            at = button.rect().center();
        else if (at.x() < 0)
            at = QPoint(button.width() + at.x(), button.height() + at.y());
        // Counts the signals, so a point that should click must give exactly one.
        int clicked = 0;
        QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicked; });
        QTest::mouseClick(&button, Qt::LeftButton, {}, at);
        EXPECT_EQ(clicked == 1, c.clicks) << c.name;
    }
}
