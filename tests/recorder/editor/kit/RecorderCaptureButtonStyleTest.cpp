/*
 * Draws the capture buttons over a plain backdrop and reads single pixels, and drives them with
 * synthetic hover, press and click events. The appearance object is declared ahead of the button
 * that takes it, so it is destroyed after it. Tests that look only at resting or settled fills
 * turn Reduce Motion on and read the pixel straight away, while those about shrinking leave it off
 * and poll until the scale arrives. Expected colours are a tint at some opacity blended over the
 * backdrop and rounded to whole channel values.
 */
#include "recorder/editor/kit/RecorderCaptureButtonStyle.h"

#include "platform/SystemAppearance.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include "recorder/RecorderWidgetProbe.h"

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {


AppearanceSettings settings(bool reduceMotion, bool dark = false)
{
    AppearanceSettings made;
    made.reduceMotion = reduceMotion;
    made.dark = dark;
    return made;
}

// The default tolerance of 2 absorbs rounding in the blend. Alpha is not compared, since the
// probes read a finished image over an opaque backdrop.
void expectColour(const QColor& actual, const QColor& expected, int tolerance = 2)
{
    EXPECT_NEAR(actual.red(), expected.red(), tolerance);
    EXPECT_NEAR(actual.green(), expected.green(), tolerance);
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance);
}

// A button with no label, 200 x 40, so every probe falls on the fill.
template <typename Button>
void prepare(Button& button, bool enabled)
{
    button.resize(200, 40);
    button.setEnabled(enabled);
    button.show();
}

} // namespace

TEST(RecorderCaptureQuietButton, FillByState)
{
    // A fill is the text colour blended over the backdrop. Light hover is 255 - 0.055 * (255 -
    // 21), about 242, and light press is 255 - 0.10 * 234, about 232. In dark, 245 * 0.055 gives
    // 13 and 245 * 0.10 gives 25.
    struct Case {
        bool dark, enabled, hovered, pressed;
        QColor under;
        QColor fill;
    };
    // Light: the primary text colour #151515 over white; dark: #F5F5F5 over
    // black.
    const Case cases[] = {
        {false, true, false, false, Qt::white, QColor(255, 255, 255)},
        {false, true, true, false, Qt::white, QColor(242, 242, 242)}, // 0.055
        {false, true, true, true, Qt::white, QColor(232, 232, 232)},  // 0.10 wins over hover
        {false, true, false, true, Qt::white, QColor(232, 232, 232)},
        {false, false, true, true, Qt::white, QColor(255, 255, 255)}, // disabled: none
        {true, true, true, false, Qt::black, QColor(13, 13, 13)},
        {true, true, true, true, Qt::black, QColor(25, 25, 25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dark << c.enabled << c.hovered << c.pressed);
        // A new appearance and button for each case keep the hover or press of one row out of the
        // next.
        MemorySystemAppearance appearance;
        appearance.set(settings(true, c.dark));
        RecorderCaptureQuietButton button(appearance);
        prepare(button, c.enabled);
        // Hover comes before press, as with a real pointer. The press has no position, so QTest
        // puts it at the button's centre.
        if (c.hovered)
            pointerEnters(button, QPointF(20, 10));
        if (c.pressed)
            QTest::mousePress(&button, Qt::LeftButton);
        expectColour(drawnOver(button, c.under).pixelColor(100, 20), c.fill);
        // Under Reduce Motion a press never shrinks the button.
        EXPECT_DOUBLE_EQ(button.currentScale(), 1.0);
        // The release pairs with the press above, so no mouse button is left held when the next
        // case starts.
        if (c.pressed)
            QTest::mouseRelease(&button, Qt::LeftButton);
    }
}

TEST(RecorderCaptureQuietButton, DisabledDrawsTheWholeButtonAtFourTenths)
{
    MemorySystemAppearance appearance;
    appearance.set(settings(true));
    RecorderCaptureQuietButton button(appearance);
    // A solid white label makes the label's opacity readable from one pixel: the resting quiet
    // button adds no fill of its own, so the centre shows only the label over black.
    button.setLabelPainter([](QPainter& p, const QRectF& r, const QColor&) { p.fillRect(r, Qt::white); },
                           QSize(40, 20));
    prepare(button, true);
    EXPECT_EQ(drawnOver(button, Qt::black).pixelColor(100, 20).red(), 255);
    button.setEnabled(false);
    // 0.4 * 255 is 102, which shows that the opacity covers the label and not just the background.
    EXPECT_NEAR(drawnOver(button, Qt::black).pixelColor(100, 20).red(), 102, 2);
}

TEST(RecorderCaptureQuietButton, PressShrinksHoveredButtonAndAnimates)
{
    MemorySystemAppearance appearance;
    RecorderCaptureQuietButton button(appearance);
    prepare(button, true);
    pointerEnters(button, QPointF(20, 10));
    QTest::mousePress(&button, Qt::LeftButton);
    // Straight after the press the scale must still be above its target; a jump to 0.985 would
    // fail here.
    EXPECT_GT(button.currentScale(), 0.985);
    // The limit sits slightly above 0.985, so an ease that ends a rounding error away still counts
    // as arrived.
    ASSERT_TRUE(waitUntil([&] { return button.currentScale() <= 0.98501; }, 2000));
    ASSERT_TRUE(waitUntil([&] { return button.currentHover() >= 0.9999; }, 2000));
    expectColour(drawnOver(button, Qt::white).pixelColor(100, 20), QColor(232, 232, 232));
    QTest::mouseRelease(&button, Qt::LeftButton);
}

TEST(RecorderCaptureQuietButton, HidingForgetsTheHover)
{
    MemorySystemAppearance appearance;
    appearance.set(settings(true));
    RecorderCaptureQuietButton button(appearance);
    prepare(button, true);
    pointerEnters(button, QPointF(20, 10));
    EXPECT_TRUE(button.hovered());
    // Hiding has to clear the hover by itself, because the test sends no leave event. Without
    // that, the button would come back with the hover fill of 242 instead of bare white.
    button.hide();
    button.show();
    EXPECT_FALSE(button.hovered());
    expectColour(drawnOver(button, Qt::white).pixelColor(100, 20), QColor(255, 255, 255));
}

TEST(RecorderCapturePrimaryButton, FillAndBorderByState)
{
    // The selection colour, sRGB 0.24, 0.39, 0.94 = (61, 99, 240), over black.
    struct Case {
        bool enabled, hovered;
        QColor fill;
        QColor edge;
    };
    // Over black a fill is the colour times its opacity: 0.92 * (61, 99, 240) gives (56, 91, 221),
    // and 0.35 gives (21, 35, 84). The hovered edge adds a quarter of the way to white, so red is
    // 61 + 0.25 * 194, about 110.
    const Case cases[] = {
        {true, false, QColor(56, 91, 221), QColor(56, 91, 221)},     // 0.92, no border
        {true, true, QColor(61, 99, 240), QColor(110, 138, 244)},    // 1, white 0.25 edge
        {false, false, QColor(21, 35, 84), QColor(21, 35, 84)},      // 0.35
        {false, true, QColor(21, 35, 84), QColor(21, 35, 84)},       // still no border
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << c.hovered);
        MemorySystemAppearance appearance;
        appearance.set(settings(true));
        RecorderCapturePrimaryButton button(appearance);
        prepare(button, c.enabled);
        if (c.hovered)
            pointerEnters(button, QPointF(20, 10));
        const QImage image = drawnOver(button, Qt::black);
        expectColour(image.pixelColor(100, 20), c.fill);
        // Column 0 at mid-height lies on the straight part of the side, clear of the rounded
        // corners, so it shows the border if there is one.
        expectColour(image.pixelColor(0, 20), c.edge, 4);
    }
}

TEST(RecorderCapturePrimaryButton, PressShrinksEnabledButtonsOnly)
{
    MemorySystemAppearance appearance;
    RecorderCapturePrimaryButton button(appearance);
    prepare(button, true);
    QTest::mousePress(&button, Qt::LeftButton);
    // At 0.985 the 200-point width loses 3 points, half of it on each side.
    ASSERT_TRUE(waitUntil([&] { return button.currentScale() <= 0.98501; }, 2000));
    // Shrunk about the centre by 1.5 points a side: the left column is bare.
    EXPECT_LT(drawnOver(button, Qt::black).pixelColor(0, 20).blue(), 10);
    QTest::mouseRelease(&button, Qt::LeftButton);
    // The button must be back at full size before it is disabled, or the exact 1.0 below would be
    // measured against a shrink left over from the first press.
    ASSERT_TRUE(waitUntil([&] { return button.currentScale() >= 0.99999; }, 2000));

    button.setEnabled(false);
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(button.currentScale(), 1.0);
    // The left column still carries the disabled fill, so the drawing has not shrunk either, not
    // only the reported scale.
    expectColour(drawnOver(button, Qt::black).pixelColor(0, 20), QColor(21, 35, 84));
    QTest::mouseRelease(&button, Qt::LeftButton);
}

TEST(RecorderCapturePrimaryButton, HeadingTextInBlackAtEightyFivePercent)
{
    MemorySystemAppearance appearance;
    RecorderCapturePrimaryButton button(appearance, QStringLiteral("Record video"));
    EXPECT_EQ(button.font().pixelSize(), 13);
    EXPECT_EQ(button.font().weight(), QFont::DemiBold);
    // No padding of its own: the label alone sizes the button.
    button.setContentsMargins(0, 0, 0, 0);
    // Measuring the label first keeps the check free of font metrics: margins of 16 and 10 on both
    // sides must add exactly 32 by 20.
    const QSize bare = button.sizeHint();
    button.setContentsMargins(16, 10, 16, 10);
    EXPECT_EQ(button.sizeHint(), bare + QSize(32, 20));
    EXPECT_NEAR(RecorderCapturePrimaryButtonStyle::foreground().alphaF(), 0.85, 0.003);
    // rgb() carries the alpha in its top byte, so the mask leaves only the colour channels to
    // compare with black.
    EXPECT_EQ(RecorderCapturePrimaryButtonStyle::foreground().rgb() & 0xFFFFFF, 0u);
}

TEST(RecorderCaptureButtons, TheRoundedShapeIsTheHitArea)
{
    MemorySystemAppearance appearance;
    RecorderCapturePrimaryButton primary(appearance);
    RecorderCaptureQuietButton quiet(appearance);
    // Both types are handled through their common base, so one loop holds them to the same hit
    // area.
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(&primary), static_cast<QAbstractButton*>(&quiet)}) {
        button->resize(200, 40);
        button->show();
        int clicks = 0;
        QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(1, 1)); // the rounded-off corner
        EXPECT_EQ(clicks, 0);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(3, 20)); // bare, but inside the shape
        EXPECT_EQ(clicks, 1);
    }
}
