// The album tint each widget of the strip takes on, where the glow starts,
// and the glow behind the strip, against the worked values of their rules.

#include "dock/model/DockLayout.h"
#include "dock/view/DockWidgetTint.h"
#include "dock/model/WidgetMetrics.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pierlane;

namespace {

constexpr double tintNaN = std::numeric_limits<double>::quiet_NaN();

DockWidget tintWidget(WidgetKind kind, double fraction = 1)
{
    DockWidget w = DockWidget::create(kind);
    w.heightFraction = fraction;
    return w;
}

const AlbumPalette tintPalette{{0.8, 0.2, 0.1}, {0.1, 0.3, 0.9}};

} // namespace

TEST(DockWidgetTintTest, StrengthIsCappedByTheThemeAndRaisedInMusicMode)
{
    struct Case {
        double setting;
        bool music, dark;
        double expected;
    };
    const std::vector<Case> cases{
        {1, false, true, 0.18},      // 0.75 capped on dark
        {1, false, false, 0.12},     // 0.75 capped on light
        {0.22, false, true, 0.165},  // 0.75 x 0.22, under the cap
        {0.22, false, false, 0.12},  // 0.165 capped on light
        {0.1, false, true, 0.075},   // 0.75 x 0.1
        {0.1, true, true, 0.1575},   // 0.75 x 0.21
        {0.1, true, false, 0.12},    // 0.1575 capped on light
        {0.05, true, false, 0.07875}, // 0.75 x 0.105
        {-0.5, false, true, 0},
        {-0.5, true, false, 0},
        {tintNaN, false, true, 0},
        {0, true, true, 0},
    };
    for (const Case& test : cases) {
        EXPECT_NEAR(DockWidgetTint::strength(test.setting, test.music, test.dark), test.expected, 1e-12)
            << test.setting << " music " << test.music << " dark " << test.dark;
    }
}

TEST(DockWidgetTintTest, NoTintWithoutPaletteSourceOrCentre)
{
    const DockWidget clock = tintWidget(WidgetKind::clock);
    DockWidgetTint::Inputs full;
    full.palette = tintPalette;
    full.ambientSource = 0.5;
    full.centers = {{clock.id, 0.3}};
    full.stripWidth = 800;
    ASSERT_TRUE(DockWidgetTint::tint(clock, 120, full).has_value());

    struct Case {
        const char* name;
        std::function<void(DockWidgetTint::Inputs&)> change;
    };
    const std::vector<Case> cases{
        {"no palette", [](DockWidgetTint::Inputs& in) { in.palette.reset(); }},
        {"no source", [](DockWidgetTint::Inputs& in) { in.ambientSource.reset(); }},
        {"no centres", [](DockWidgetTint::Inputs& in) { in.centers.clear(); }},
        {"no centre for this widget", [](DockWidgetTint::Inputs& in) { in.centers = {{QUuid::createUuid(), 0.3}}; }},
    };
    for (const Case& test : cases) {
        DockWidgetTint::Inputs inputs = full;
        test.change(inputs);
        EXPECT_FALSE(DockWidgetTint::tint(clock, 120, inputs).has_value()) << test.name;
    }
}

TEST(DockWidgetTintTest, TintFieldsAndRegion)
{
    // Height 64, padding 6: inset 6, inner height 52; a fraction 0.8 widget is
    // max(0.8 x 52, 36) = 41.6 high.
    DockConfiguration panel;
    panel.height = 64;
    panel.padding = 6;
    const DockWidget clock = tintWidget(WidgetKind::clock, 0.8);
    ASSERT_DOUBLE_EQ(WidgetMetrics::resolvedHeight(64, DockLayout::contentInset(panel), 0.8), 41.6);

    DockWidgetTint::Inputs inputs;
    inputs.palette = tintPalette;
    inputs.ambientSource = 0.6;
    inputs.centers = {{clock.id, 0.25}};
    inputs.ambientStrength = 0.22;
    inputs.musicModePlaying = true;
    inputs.darkTheme = true;
    inputs.albumSpread = 0.4;
    inputs.stripWidth = 800;
    inputs.panelConfiguration = panel;

    const std::optional<WidgetAmbientTint> tint = DockWidgetTint::tint(clock, 120, inputs);
    ASSERT_TRUE(tint);
    EXPECT_EQ(tint->color, QColor::fromRgbF(0.8f, 0.2f, 0.1f, 1.0f));
    EXPECT_NEAR(tint->strength, 0.18, 1e-12); // 0.75 x 0.22 x 2.1 = 0.3465, capped
    EXPECT_NEAR(tint->distance, 0.35, 1e-12);
    EXPECT_DOUBLE_EQ(tint->spread, 0.4);
    ASSERT_TRUE(tint->region);
    EXPECT_EQ(tint->region->palette, tintPalette);
    EXPECT_EQ(tint->region->source, QPointF(0.6, 0.5));
    EXPECT_EQ(tint->region->dockSize, QSizeF(800, 64));
    EXPECT_DOUBLE_EQ(tint->region->origin.x(), 0.25 * 800 - 60);
    EXPECT_DOUBLE_EQ(tint->region->origin.y(), (64 - 41.6) * 0.5);

    // Light theme, out of music mode: the lighter cap; a widget left of the
    // source has the same positive distance.
    inputs.musicModePlaying = false;
    inputs.darkTheme = false;
    inputs.centers = {{clock.id, 0.9}};
    const std::optional<WidgetAmbientTint> light = DockWidgetTint::tint(clock, 120, inputs);
    ASSERT_TRUE(light);
    EXPECT_NEAR(light->strength, 0.12, 1e-12);
    EXPECT_NEAR(light->distance, 0.3, 1e-12);
}

TEST(DockWidgetTintTest, GlowSourceMovesFromTheWidgetToThePlayer)
{
    struct Case {
        std::optional<double> resting;
        double phase, expected;
    };
    const std::vector<Case> cases{
        {0.2, 0, 0.2},    {0.2, 0.08, 0.2}, {0.2, 0.5, 0.45}, // halfway of 0.08...0.92: smooth step 0.5
        {0.2, 0.92, 0.7}, {0.2, 1, 0.7},    {0.2, tintNaN, 0.2},
        {std::nullopt, 0, 0.7}, {std::nullopt, 1, 0.7},
    };
    for (const Case& test : cases) {
        const QPointF source = DockAlbumGlow::ambient(tintPalette, test.resting, 0.7, 0.22, test.phase, 1).source();
        EXPECT_NEAR(source.x(), test.expected, 1e-12) << test.phase;
        EXPECT_EQ(source.y(), 0.5);
    }
    // A quarter of the way (phase 0.29): 3t^2 - 2t^3 at t = 0.25 is 0.15625.
    EXPECT_NEAR(DockAlbumGlow::ambient(tintPalette, 0.0, 1.0, 0.22, 0.29, 1).source().x(), 0.15625, 1e-12);
}

TEST(DockWidgetTintTest, GlowIsMadeFromThePaletteByThePaintRule)
{
    EXPECT_FALSE(DockAlbumGlow::ambient(std::nullopt, 0.2, 0.7, 0.22, 0, 1).paint.has_value());
    const DockAlbumAmbient glow = DockAlbumGlow::ambient(tintPalette, 0.2, 0.7, 0.22, 1, 0.6);
    ASSERT_TRUE(glow.paint);
    EXPECT_EQ(*glow.paint, AlbumAmbientPaint::make(tintPalette));
    // In music mode the glow sits at the player, 2.1 times as strong.
    const AlbumAmbientCanvas canvas = glow.canvas();
    EXPECT_EQ(canvas.source, QPointF(0.7, 0.5));
    EXPECT_NEAR(canvas.strength, 0.22 * 2.1, 1e-12);
    EXPECT_DOUBLE_EQ(canvas.reachScale, 0.6);
}
