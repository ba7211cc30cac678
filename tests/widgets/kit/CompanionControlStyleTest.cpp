/*
 * Checks how a companion control looks when hovered, pressed, disabled, or shown under Reduce
 * Motion and Increase Contrast. The static functions of CompanionControlStyle are tested first as
 * plain formulas, then CompanionButton is driven by events and its current values are read back.
 * The usual order is to set the appearance, show the button, send the hover or press, and call
 * settle() so that the easing has ended before exact values are compared. Tests of the easing
 * itself leave out the wait.
 */
#include "widgets/kit/CompanionControlStyle.h"

#include "platform/SystemAppearance.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Delivers the enter event straight to the widget before returning, so the result does not depend
// on where the real pointer is.
void hoverOver(QWidget& widget)
{
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QApplication::sendEvent(&widget, &enter);
}

AppearanceSettings controlSettings(bool reduceMotion, bool increaseContrast)
{
    AppearanceSettings made;
    made.reduceMotion = reduceMotion;
    made.increaseContrast = increaseContrast;
    return made;
}

// Lets every eased hover and press change reach its end.
void settle()
{
    // The hover eases over 0.12 s, so 260 ms leaves more than twice that.
    QTest::qWait(260);
}

} // namespace

TEST(CompanionControlStyle, DerivedValuesFollowEnabledPressAndContrast)
{
    // Disabled outranks pressed: the opacity is 0.5, or 0.65 with more contrast, whether or not
    // the control is down. An enabled control dims to 0.88 when pressed, but not under Increase
    // Contrast.
    const struct {
        bool enabled, pressed, contrast;
        double opacity;
    } cases[] = {
        {false, false, false, 0.5}, {false, true, false, 0.5}, {false, false, true, 0.65}, {false, true, true, 0.65},
        {true, true, false, 0.88},  {true, false, false, 1},   {true, true, true, 1},      {true, false, true, 1},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CompanionControlStyle::opacity(c.enabled, c.pressed, c.contrast), c.opacity)
            << c.enabled << c.pressed << c.contrast;

    // The first argument is the amount of hover from 0 to 1. Contrast strengthens the surface,
    // adds a border that goes from 0.5 at rest to 0.85 under the pointer, and removes the
    // brightening. No border is nullopt, not an opacity of 0.
    EXPECT_DOUBLE_EQ(CompanionControlStyle::surfaceOpacity(1, false), 0.06);
    EXPECT_DOUBLE_EQ(CompanionControlStyle::surfaceOpacity(1, true), 0.10);
    EXPECT_DOUBLE_EQ(CompanionControlStyle::surfaceOpacity(0, true), 0);
    EXPECT_EQ(CompanionControlStyle::borderOpacity(1, false), std::nullopt);
    EXPECT_EQ(CompanionControlStyle::borderOpacity(0, false), std::nullopt);
    EXPECT_DOUBLE_EQ(*CompanionControlStyle::borderOpacity(1, true), 0.85);
    EXPECT_DOUBLE_EQ(*CompanionControlStyle::borderOpacity(0, true), 0.5);
    EXPECT_DOUBLE_EQ(CompanionControlStyle::brightness(1, false), 0.035);
    EXPECT_DOUBLE_EQ(CompanionControlStyle::brightness(1, true), 0);
    EXPECT_DOUBLE_EQ(CompanionControlStyle::brightness(0, false), 0);
}

TEST(CompanionControlStyle, ButtonShowsHoverPressAndDisabledLooks)
{
    const struct {
        bool reduceMotion, contrast, enabled;
        // After hovering and pressing, settled.
        double opacity, surface, scale, brightness;
        std::optional<double> border;
    } cases[] = {
        {false, false, true, 0.88, 0.06, 0.985, 0.035, std::nullopt},
        {true, false, true, 0.88, 0.06, 1, 0.035, std::nullopt},
        {false, true, true, 1, 0.10, 0.985, 0, 0.85},
        {true, true, true, 1, 0.10, 1, 0, 0.85},
        // Disabled: no hover surface, no brightness, no shrink, whatever the pointer does.
        {false, false, false, 0.5, 0, 1, 0, std::nullopt},
        {false, true, false, 0.65, 0, 1, 0, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.reduceMotion) + std::to_string(c.contrast) + std::to_string(c.enabled));
        // Declared before the button, so it is destroyed after it.
        MemorySystemAppearance appearance;
        appearance.set(controlSettings(c.reduceMotion, c.contrast));
        CompanionButton button(appearance, CompanionControlStyle{true, Qt::white, 8, 28.0});
        button.setText(QStringLiteral("Open"));
        button.resize(button.sizeHint());
        button.setEnabled(c.enabled);
        button.show();
        hoverOver(button);
        // setDown changes the state without emitting a signal, so the test emits pressed() itself
        // to complete the press.
        button.setDown(true);
        emit button.pressed();
        settle();
        EXPECT_NEAR(button.currentOpacity(), c.opacity, 1e-9);
        EXPECT_NEAR(button.currentSurfaceOpacity(), c.surface, 1e-9);
        EXPECT_NEAR(button.currentScale(), c.scale, 1e-9);
        EXPECT_NEAR(button.currentBrightness(), c.brightness, 1e-9);
        // Presence is compared first, and the values are read only when both exist, so a missing
        // border is reported as a failure and no empty optional is dereferenced.
        EXPECT_EQ(button.currentBorderOpacity().has_value(), c.border.has_value());
        if (c.border && button.currentBorderOpacity()) {
            EXPECT_NEAR(*button.currentBorderOpacity(), *c.border, 1e-9);
        }
    }
}

TEST(CompanionControlStyle, WithoutHoverSurfaceStillDimsAndShrinks)
{
    MemorySystemAppearance appearance;
    // Increase Contrast would normally bring a border and a stronger surface. Turning it on shows
    // that the style's first field, set to false, suppresses both.
    appearance.set(controlSettings(false, true));
    CompanionButton button(appearance, CompanionControlStyle{false, Qt::white, 0, std::nullopt});
    button.setText(QStringLiteral("Row"));
    button.resize(button.sizeHint());
    button.show();
    hoverOver(button);
    settle();
    EXPECT_EQ(button.currentSurfaceOpacity(), 0);
    EXPECT_EQ(button.currentBorderOpacity(), std::nullopt);
    button.setDown(true);
    emit button.pressed();
    settle();
    EXPECT_NEAR(button.currentScale(), 0.985, 1e-9);
    // Under Increase Contrast a pressed control keeps its full opacity.
    EXPECT_DOUBLE_EQ(button.currentOpacity(), 1);
}

TEST(CompanionControlStyle, HoverEasesUnlessReduceMotionAndEndsWhenHidden)
{
    MemorySystemAppearance appearance;
    CompanionButton button(appearance, CompanionControlStyle{true, Qt::white, 0, std::nullopt});
    button.setText(QStringLiteral("Tab"));
    button.resize(button.sizeHint());
    button.show();
    hoverOver(button);
    // Eased over 0.12 s: not there at once.
    EXPECT_LT(button.currentSurfaceOpacity(), 0.06);
    settle();
    EXPECT_NEAR(button.currentSurfaceOpacity(), 0.06, 1e-9);
    button.hide();
    // Checked without settle(): hiding clears the hover at once, so a button shown again does not
    // start out lit.
    EXPECT_FALSE(button.isHovered());
    EXPECT_EQ(button.currentSurfaceOpacity(), 0);

    appearance.set(controlSettings(true, false));
    button.show();
    hoverOver(button);
    // Again without a wait, because under Reduce Motion the full value has to be there
    // immediately.
    EXPECT_NEAR(button.currentSurfaceOpacity(), 0.06, 1e-9);
}

TEST(CompanionControlStyle, MinimumHeightRaisesShortLabelsOnly)
{
    CompanionButton natural(CompanionControlStyle{false, Qt::white, 0, std::nullopt});
    natural.setText(QStringLiteral("Label"));
    const int naturalHeight = natural.sizeHint().height();
    EXPECT_GT(naturalHeight, 0);
    // The next check depends on this: a label already 28 tall would not show that the minimum
    // raises anything.
    EXPECT_LT(naturalHeight, 28);

    CompanionButton raised(CompanionControlStyle{false, Qt::white, 8, 28.0});
    raised.setText(QStringLiteral("Label"));
    EXPECT_EQ(raised.sizeHint().height(), 28);
    // The padding is added on both sides.
    EXPECT_EQ(raised.sizeHint().width(), natural.sizeHint().width() + 16);

    // A minimum of 4 is below the label's own height and must not shrink it.
    CompanionButton tall(CompanionControlStyle{false, Qt::white, 0, 4.0});
    tall.setText(QStringLiteral("Label"));
    EXPECT_EQ(tall.sizeHint().height(), naturalHeight);
}
