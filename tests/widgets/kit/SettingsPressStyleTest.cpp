/*
 * Pins the look of a settings button at rest, pressed and disabled, first as bare numbers from the
 * style and then on shown buttons driven by synthetic mouse events. Each button test builds its
 * in-memory appearance before the button, so the appearance is destroyed after it. Where a change
 * may animate, the test polls until the value settles; where it must be immediate, it reads the
 * value straight after the event.
 */
#include "widgets/kit/SettingsPressStyle.h"
#include "platform/SystemAppearance.h"
#include "support/TestEnvironment.h"

#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

TEST(SettingsPressStyle, OpacityAndScaleFollowTheButtonState)
{
    struct Case {
        bool scales, enabled, pressed, reduceMotion;
        double opacity, scale;
    };
    // Being disabled outranks being pressed: the fifth row is both and expects 0.45, not 0.76.
    // Reduced motion drops only the scaling, so the fourth row still dims to 0.76 but stays at
    // 1.0.
    const Case cases[] = {
        {true, true, false, false, 1.0, 1.0},   {true, true, true, false, 0.76, 0.98},
        {false, true, true, false, 0.76, 1.0},  {true, true, true, true, 0.76, 1.0},
        {true, false, true, false, 0.45, 1.0},  {true, false, false, false, 0.45, 1.0},
    };
    for (const Case& c : cases) {
        const SettingsPressStyle style{c.scales};
        EXPECT_DOUBLE_EQ(style.opacity(c.enabled, c.pressed), c.opacity);
        EXPECT_DOUBLE_EQ(style.scale(c.enabled, c.pressed, c.reduceMotion), c.scale);
    }
}

TEST(SettingsPressStyle, APressedButtonShrinksAndDimsThenComesBack)
{
    MemorySystemAppearance appearance;
    SettingsPressButton button(appearance, QStringLiteral("Show guide"), SettingsPressStyle{true});
    button.resize(button.sizeHint());
    button.show();
    EXPECT_DOUBLE_EQ(button.currentScale(), 1.0);
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });

    QTest::mousePress(&button, Qt::LeftButton);
    // Scale and opacity run as separate animations; wait until both have settled.
    ASSERT_TRUE(waitUntil(
        [&] { return button.currentScale() <= 0.9801 && std::abs(button.currentOpacity() - 0.76) < 1e-3; },
        2000));
    QTest::mouseRelease(&button, Qt::LeftButton);
    // Only the scale is awaited here; the click was already counted during the release.
    ASSERT_TRUE(waitUntil([&] { return button.currentScale() >= 0.9999; }, 2000));
    EXPECT_EQ(clicks, 1);

    button.setEnabled(false);
    ASSERT_TRUE(waitUntil([&] { return std::abs(button.currentOpacity() - 0.45) < 1e-3; }, 2000));
}

TEST(SettingsPressStyle, ReduceMotionDimsAtOnceWithoutScaling)
{
    MemorySystemAppearance appearance;
    AppearanceSettings settings;
    settings.reduceMotion = true;
    // Set before the button is built, so that the button starts out with reduced motion.
    appearance.set(settings);

    SettingsPressButton button(appearance, QStringLiteral("Open"), SettingsPressStyle{true});
    button.resize(button.sizeHint());
    button.show();
    QTest::mousePress(&button, Qt::LeftButton);
    // No animation: the pressed look is there as soon as the press is.
    EXPECT_DOUBLE_EQ(button.currentOpacity(), 0.76);
    EXPECT_DOUBLE_EQ(button.currentScale(), 1.0);
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(button.currentOpacity(), 1.0);
}

TEST(SettingsPressStyle, DisablingFadesAtOnceAndNeverScales)
{
    MemorySystemAppearance appearance;
    SettingsPressButton button(appearance, QStringLiteral("Open"), SettingsPressStyle{true});
    button.resize(button.sizeHint());
    button.show();
    button.setEnabled(false);
    // Read with no wait in between, so the fade from 1.0 to 0.45 has to be complete when
    // setEnabled returns.
    EXPECT_DOUBLE_EQ(button.currentOpacity(), 0.45);
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(button.currentScale(), 1.0);
    EXPECT_DOUBLE_EQ(button.currentOpacity(), 0.45);
    QTest::mouseRelease(&button, Qt::LeftButton);
    button.setEnabled(true);
    EXPECT_DOUBLE_EQ(button.currentOpacity(), 1.0);
}
