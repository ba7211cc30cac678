#include "dock/view/DockTheme.h"
#include "dock/view/DockThemeObserver.h"
#include "platform/SystemAppearance.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

TEST(DockThemeTest, DarkFollowsTheAppearanceAndForSystemTheSystem)
{
    EXPECT_TRUE(DockTheme(DockAppearance::dark, false).isDark());
    EXPECT_TRUE(DockTheme(DockAppearance::dark, true).isDark());
    EXPECT_FALSE(DockTheme(DockAppearance::light, true).isDark());
    EXPECT_FALSE(DockTheme(DockAppearance::light, false).isDark());
    EXPECT_TRUE(DockTheme(DockAppearance::system, true).isDark());
    EXPECT_FALSE(DockTheme(DockAppearance::system, false).isDark());
}

TEST(DockThemeTest, SurfaceMaterialPerTheme)
{
    struct Case {
        DockMaterial configured;
        DockMaterial light;
    };
    const std::vector<Case> cases{
        {DockMaterial::mooryGlass, DockMaterial::glass},   {DockMaterial::desktopGlass, DockMaterial::frosted},
        {DockMaterial::glass, DockMaterial::glass},        {DockMaterial::frosted, DockMaterial::frosted},
        {DockMaterial::solid, DockMaterial::glass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.configured));
        DockConfiguration configuration;
        configuration.material = c.configured;
        EXPECT_EQ(DockTheme(DockAppearance::dark, false).surfaceConfiguration(configuration).material,
                  DockMaterial::solid);
        EXPECT_EQ(DockTheme(DockAppearance::light, false).surfaceConfiguration(configuration).material, c.light);
    }
}

TEST(DockThemeTest, DarkSurfaceIsOpaqueWithShadowAndLightDropsTheTint)
{
    DockConfiguration configuration;
    configuration.opacity = 0.6;
    configuration.radius = 18;
    DockGlassSettings glass;
    glass.tint = 0.3;
    glass.shadow = false;
    glass.edge = 0.4;
    configuration.glassSettings = glass;

    const DockConfiguration dark = DockTheme(DockAppearance::dark, false).surfaceConfiguration(configuration);
    EXPECT_EQ(dark.opacity, 1.0);
    ASSERT_TRUE(dark.glassSettings);
    EXPECT_TRUE(dark.glassSettings->shadow);
    EXPECT_EQ(dark.glassSettings->tint, 0.3);
    EXPECT_EQ(dark.glassSettings->edge, 0.4);
    EXPECT_EQ(dark.radius, 18);

    const DockConfiguration light = DockTheme(DockAppearance::light, false).surfaceConfiguration(configuration);
    EXPECT_EQ(light.opacity, 0.6);
    ASSERT_TRUE(light.glassSettings);
    EXPECT_FALSE(light.glassSettings->shadow);
    EXPECT_EQ(light.glassSettings->tint, 0);
    EXPECT_EQ(light.glassSettings->edge, 0.4);

    // Without stored glass settings the surface gets the effective defaults.
    configuration.glassSettings.reset();
    const DockConfiguration defaults = DockTheme(DockAppearance::light, false).surfaceConfiguration(configuration);
    EXPECT_EQ(defaults.glassSettings, DockGlassSettings{});
    // Everything else is kept.
    DockConfiguration expected = configuration;
    expected.material = defaults.material;
    expected.glassSettings = defaults.glassSettings;
    EXPECT_EQ(defaults, expected);
}

} // namespace

TEST(DockThemeObserver, FollowsTheSystemAppearance)
{
    MemorySystemAppearance system;
    system.set({true, false, false, false});
    DockThemeObserver observer(&system);
    EXPECT_TRUE(observer.systemIsDark());
    QSignalSpy changed(&observer, &DockThemeObserver::systemIsDarkChanged);

    system.set({true, true, false, false}); // another setting: no news
    EXPECT_EQ(changed.size(), 0);
    system.set({false, true, false, false});
    EXPECT_FALSE(observer.systemIsDark());
    ASSERT_EQ(changed.size(), 1);
    EXPECT_FALSE(changed.front().front().toBool());
}
