#include "notch/tabs/views/NotchPressStyle.h"

#include "platform/SystemAppearance.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

void pressHover(QWidget& widget)
{
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QApplication::sendEvent(&widget, &enter);
}

} // namespace

TEST(NotchPressStyle, IsTheCompanionStyleWithAWhiteSurfaceAndNoPadding)
{
    const CompanionControlStyle style = NotchPressStyle::style();
    EXPECT_TRUE(style.showsHoverSurface);
    EXPECT_EQ(style.surfaceInk, QColor(Qt::white));
    EXPECT_DOUBLE_EQ(style.horizontalPadding, 0);
    EXPECT_EQ(style.minimumHeight, std::nullopt);
}

TEST(NotchPressStyle, PressStates)
{
    const struct {
        const char* name;
        bool enabled, reduceMotion, contrast, hovered, pressed;
        double opacity, surface, scale;
    } cases[] = {
        {"resting", true, false, false, false, false, 1, 0, 1},
        {"hovered", true, false, false, true, false, 1, 0.06, 1},
        {"pressed", true, false, false, true, true, 0.88, 0.06, 0.985},
        {"pressed under reduce motion dims without shrinking", true, true, false, true, true, 0.88, 0.06, 1},
        {"pressed under increased contrast keeps full opacity", true, false, true, true, true, 1, 0.10, 0.985},
        {"disabled: no surface, no shrink", false, false, false, true, true, 0.5, 0, 1},
        {"disabled under increased contrast", false, false, true, true, false, 0.65, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySystemAppearance appearance;
        AppearanceSettings settings;
        settings.reduceMotion = c.reduceMotion;
        settings.increaseContrast = c.contrast;
        appearance.set(settings);
        std::unique_ptr<CompanionButton> button(NotchPressStyle::makeButton(appearance));
        button->setText(QStringLiteral("Start"));
        button->setEnabled(c.enabled);
        // Away from where the pointer rests, which would hover it.
        button->move(3000, 3000);
        button->show();
        QTest::qWait(20);
        if (c.hovered)
            pressHover(*button);
        if (c.pressed)
            QTest::mousePress(button.get(), Qt::LeftButton, {}, QPoint(4, 4));
        QTest::qWait(260);
        EXPECT_NEAR(button->currentOpacity(), c.opacity, 1e-9);
        EXPECT_NEAR(button->currentSurfaceOpacity(), c.surface, 1e-9);
        EXPECT_NEAR(button->currentScale(), c.scale, 1e-9);
        // The border exists only under increased contrast.
        EXPECT_EQ(button->currentBorderOpacity().has_value(), c.contrast);
    }
}

TEST(NotchPressStyle, AControlShownAgainAfterHidingWhileHoveredHasNoSurface)
{
    MemorySystemAppearance appearance;
    AppearanceSettings settings;
    settings.reduceMotion = true;
    appearance.set(settings);
    std::unique_ptr<CompanionButton> button(NotchPressStyle::makeButton(appearance));
    button->setText(QStringLiteral("Reset"));
    button->show();
    pressHover(*button);
    EXPECT_DOUBLE_EQ(button->currentSurfaceOpacity(), 0.06);
    button->hide();
    button->show();
    EXPECT_DOUBLE_EQ(button->currentSurfaceOpacity(), 0);
}
