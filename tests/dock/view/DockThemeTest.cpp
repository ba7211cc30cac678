/*
 * Turns an appearance choice and the system's dark flag into a DockTheme, then checks the
 * configuration that theme derives for a dock surface. The theme tests are tables: each case
 * builds a fresh theme and compares isDark or the result of surfaceConfiguration with expected
 * values. The observer tests set a MemorySystemAppearance by hand and watch what DockThemeObserver
 * reports through its getter and its change signal.
 */
#include "dock/view/DockTheme.h"
#include "dock/model/DockThemeObserver.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/WidgetEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

TEST(DockTheme, DarkFollowsTheAppearanceAndForSystemTheSystem)
{
    struct Case {
        DockAppearance appearance;
        bool systemIsDark;
        bool dark;
    };
    // Dark and light are each paired with both system values, so a system flag leaking into an
    // explicit choice would fail. The flag decides only for system.
    const std::vector<Case> cases{
        {DockAppearance::dark, false, true},   {DockAppearance::dark, true, true},
        {DockAppearance::light, true, false},  {DockAppearance::light, false, false},
        {DockAppearance::system, true, true},  {DockAppearance::system, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.appearance).toStdString() + (c.systemIsDark ? " on dark" : " on light"));
        EXPECT_EQ(DockTheme(c.appearance, c.systemIsDark).isDark(), c.dark);
    }
}

TEST(DockTheme, SurfaceMaterialPerTheme)
{
    struct Case {
        DockMaterial configured;
        DockMaterial light;
    };
    // In light, mooryGlass becomes glass, desktopGlass becomes frosted and solid becomes glass;
    // glass and frosted stay as configured.
    const std::vector<Case> cases{
        {DockMaterial::mooryGlass, DockMaterial::glass},   {DockMaterial::desktopGlass, DockMaterial::frosted},
        {DockMaterial::glass, DockMaterial::glass},        {DockMaterial::frosted, DockMaterial::frosted},
        {DockMaterial::solid, DockMaterial::glass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.configured).toStdString());
        DockConfiguration configuration;
        configuration.material = c.configured;
        EXPECT_EQ(DockTheme(DockAppearance::dark, false).surfaceConfiguration(configuration).material,
                  DockMaterial::solid);
        EXPECT_EQ(DockTheme(DockAppearance::light, false).surfaceConfiguration(configuration).material, c.light);
    }
}

TEST(DockTheme, SurfaceOpacityTintAndShadowPerTheme)
{
    struct Case {
        const char* name;
        bool dark;
        std::optional<DockGlassSettings> stored;
        double opacity;
        double tint;
        bool shadow;
    };
    // These values differ from the defaults pinned below, such as edge 0.3 against 0, so a field
    // reset on the way shows up.
    DockGlassSettings tinted;
    tinted.tint = 0.4;
    tinted.shadow = false;
    tinted.edge = 0.3;
    tinted.clarity = GlassClarity::soft;
    tinted.blurRadius = 12;
    // With 0.6 configured, dark forces opacity to 1.0 and the shadow on but keeps the tint of 0.4.
    // Light keeps 0.6 and the stored shadow but drops the tint to 0.
    const std::vector<Case> cases{
        {"dark, stored", true, tinted, 1.0, 0.4, true},
        {"light, stored", false, tinted, 0.6, 0, false},
        {"dark, none stored", true, std::nullopt, 1.0, 0, true},
        {"light, none stored", false, std::nullopt, 0.6, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DockConfiguration configuration;
        configuration.opacity = 0.6;
        configuration.radius = 18;
        configuration.height = 70;
        configuration.glassSettings = c.stored;
        const DockConfiguration surface =
            DockTheme(c.dark ? DockAppearance::dark : DockAppearance::light, false).surfaceConfiguration(configuration);
        EXPECT_EQ(surface.opacity, c.opacity);
        // A surface carries glass settings even when none were stored. The assertion also guards
        // the dereferences that follow.
        ASSERT_TRUE(surface.glassSettings.has_value());
        EXPECT_EQ(surface.glassSettings->tint, c.tint);
        EXPECT_EQ(surface.glassSettings->shadow, c.shadow);

        // Every other field of the glass settings and the configuration is kept.
        DockGlassSettings expectedGlass = c.stored.value_or(DockGlassSettings{});
        // With nothing stored the expectation starts from default settings, so those defaults are
        // pinned here; otherwise a changed default would alter both sides unnoticed.
        if (!c.stored) {
            EXPECT_EQ(expectedGlass.clarity, GlassClarity::clear);
            EXPECT_EQ(expectedGlass.edge, 0);
            EXPECT_EQ(expectedGlass.widgetBacking, 0.15);
            EXPECT_FALSE(expectedGlass.blurRadius.has_value());
        }
        expectedGlass.tint = c.tint;
        expectedGlass.shadow = c.shadow;
        EXPECT_EQ(*surface.glassSettings, expectedGlass);
        DockConfiguration expected = configuration;
        // The material is copied from the result because its mapping has its own test.
        expected.material = surface.material;
        expected.opacity = c.opacity;
        expected.glassSettings = expectedGlass;
        EXPECT_EQ(surface, expected);
    }
}

TEST(DockTheme, ViewsAssumeADarkSurfaceUntilToldOtherwise)
{
    EXPECT_TRUE(WidgetEnvironment{}.darkDockSurface);
}

TEST(DockThemeObserver, FollowsTheSystemAppearanceLive)
{
    MemorySystemAppearance system;
    // The first flag is the one the observer reports as dark.
    system.set({false, false, false, false});
    DockThemeObserver observer(system);
    EXPECT_FALSE(observer.systemIsDark());
    // The spy is attached after construction, so it counts only later changes.
    QSignalSpy changed(&observer, &DockThemeObserver::systemIsDarkChanged);

    system.set({true, false, false, false});
    EXPECT_TRUE(observer.systemIsDark());
    ASSERT_EQ(changed.size(), 1);
    EXPECT_TRUE(changed.front().front().toBool());

    // A notice that finds the same appearance (another setting changed)
    // publishes nothing.
    system.set({true, true, true, false});
    EXPECT_EQ(changed.size(), 1);

    system.set({false, true, true, false});
    EXPECT_FALSE(observer.systemIsDark());
    ASSERT_EQ(changed.size(), 2);
    EXPECT_FALSE(changed.back().front().toBool());
}

TEST(DockThemeObserver, StartsFromTheCurrentAppearance)
{
    MemorySystemAppearance system;
    system.set({true, false, false, false});
    // Each observer is built after the set, so its answer has to come from reading the appearance
    // at construction, not from a notice.
    EXPECT_TRUE(DockThemeObserver(system).systemIsDark());
    system.set({false, false, false, false});
    EXPECT_FALSE(DockThemeObserver(system).systemIsDark());
}

} // namespace
