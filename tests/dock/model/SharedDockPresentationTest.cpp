/*
 * Checks how four dock values (height, width, widget backing and white tint) are read from a
 * DockConfiguration, carried over after an edit, written back into another configuration and
 * stored as JSON. Backing and tint are handled by their effective values: clamped to 0 to 0.3 and
 * 0 to 0.08, or 0.15 and 0 when the configuration has no glass settings. Two configurations with
 * different raw numbers can therefore count as equal, and several cases rest on that.
 */
#include "dock/model/SharedDockPresentation.h"

#include "foundation/Json.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pierlane;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
const double notANumber = std::nan("");

// Height, width limit and the other fields keep their constructed defaults. A tint left out stays
// nullopt, which the shared look reads as 0.
DockConfiguration withGlass(double backing, std::optional<double> whiteTint = std::nullopt)
{
    DockConfiguration configuration;
    DockGlassSettings glass;
    glass.widgetBacking = backing;
    glass.whiteTint = whiteTint;
    configuration.glassSettings = glass;
    return configuration;
}

// Assigns the fields directly, so nothing is clamped here; clamping happens when a look is built
// from a configuration or applied to one.
SharedDockPresentation look(double height, double width, double backing, double tint)
{
    SharedDockPresentation shared;
    shared.height = height;
    shared.width = width;
    shared.widgetBacking = backing;
    shared.whiteTint = tint;
    return shared;
}

} // namespace

TEST(SharedDockPresentation, TakesTheFourValuesFromAConfiguration)
{
    DockConfiguration configuration;
    configuration.height = 70;
    configuration.widthLimit = 900;
    // Clearing the glass settings makes the fallback values visible: backing 0.15 and tint 0,
    // whatever a new configuration starts with.
    configuration.glassSettings.reset();
    const SharedDockPresentation bare(configuration);
    EXPECT_EQ(bare.height, 70);
    EXPECT_EQ(bare.width, 900);
    EXPECT_DOUBLE_EQ(bare.widgetBacking, 0.15);
    EXPECT_EQ(bare.whiteTint, 0);

    configuration.glassSettings = DockGlassSettings{};
    configuration.glassSettings->widgetBacking = 0.2;
    configuration.glassSettings->whiteTint = 0.05;
    const SharedDockPresentation glassy(configuration);
    EXPECT_DOUBLE_EQ(glassy.widgetBacking, 0.2);
    EXPECT_DOUBLE_EQ(glassy.whiteTint, 0.05);
}

TEST(SharedDockPresentation, ClampsBackingAndTint)
{
    struct Case {
        double backing;
        std::optional<double> tint;
        double expectedBacking;
        double expectedTint;
    };
    // Finite values move to the nearer bound: a backing of 0.5 becomes 0.3 and -1 becomes 0. A
    // tint of 0.2 becomes 0.08.
    const std::vector<Case> cases{
        {0.5, 0.2, 0.3, 0.08},
        {-1, -0.5, 0, 0},
        {inf, inf, 0, 0},       // infinity is not a number in range: 0, not the bound
        {-inf, -inf, 0, 0},
        {notANumber, notANumber, 0, 0},
        {0.1, std::nullopt, 0.1, 0},
    };
    for (const Case& c : cases) {
        const SharedDockPresentation shared(withGlass(c.backing, c.tint));
        EXPECT_DOUBLE_EQ(shared.widgetBacking, c.expectedBacking) << c.backing;
        EXPECT_DOUBLE_EQ(shared.whiteTint, c.expectedTint) << c.backing;
    }
}

TEST(SharedDockPresentation, UpdatingCarriesOnlyWhatTheEditChanged)
{
    // Distinct from every value the configurations hold, so a carried value shows.
    const SharedDockPresentation shared = look(60, 1000, 0.2, 0.03);

    struct Case {
        const char* name;
        std::function<void(DockConfiguration&)> edit;
        SharedDockPresentation expected;
    };
    // The raw backing 0.5 is above the limit on purpose. It reads as 0.3, so an edit counts as a
    // change only if its own clamped value differs from 0.3.
    const DockConfiguration base = withGlass(0.5, 0.01);
    // A carried value is the clamped one: the tint edit to 0.5 arrives as 0.08. Removing the glass
    // settings changes two effective values at once, backing from 0.3 to 0.15 and tint from 0.01
    // to 0, so both are carried.
    const std::vector<Case> cases{
        {"height", [](DockConfiguration& c) { c.height = 70; }, look(70, 1000, 0.2, 0.03)},
        {"width", [](DockConfiguration& c) { c.widthLimit = 800; }, look(60, 800, 0.2, 0.03)},
        {"backing", [](DockConfiguration& c) { c.glassSettings->widgetBacking = 0.1; }, look(60, 1000, 0.1, 0.03)},
        // 0.5 and 0.4 both read as 0.3: nothing to carry.
        {"backing clamped alike", [](DockConfiguration& c) { c.glassSettings->widgetBacking = 0.4; }, look(60, 1000, 0.2, 0.03)},
        {"tint", [](DockConfiguration& c) { c.glassSettings->whiteTint = 0.5; }, look(60, 1000, 0.2, 0.08)},
        {"material only", [](DockConfiguration& c) { c.material = DockMaterial::solid; }, look(60, 1000, 0.2, 0.03)},
        {"autoWidth only", [](DockConfiguration& c) { c.autoWidth = !c.autoWidth; }, look(60, 1000, 0.2, 0.03)},
        {"widgets only", [](DockConfiguration& c) { c.widgets.append(DockWidget::create(WidgetKind::clock)); },
         look(60, 1000, 0.2, 0.03)},
        {"glass removed", [](DockConfiguration& c) { c.glassSettings.reset(); }, look(60, 1000, 0.15, 0)},
    };
    for (const Case& c : cases) {
        // Each case edits its own copy, so one edit does not leak into the next comparison with
        // base.
        DockConfiguration edited = base;
        c.edit(edited);
        const SharedDockPresentation result = shared.updating(base, edited);
        EXPECT_EQ(result.height, c.expected.height) << c.name;
        EXPECT_EQ(result.width, c.expected.width) << c.name;
        EXPECT_DOUBLE_EQ(result.widgetBacking, c.expected.widgetBacking) << c.name;
        EXPECT_DOUBLE_EQ(result.whiteTint, c.expected.whiteTint) << c.name;
    }
}

TEST(SharedDockPresentation, ApplyingSetsTheSharedLookAndKeepsTheRest)
{
    SharedDockPresentation shared;
    shared.height = 70;
    shared.width = 900;
    shared.widgetBacking = 0.15;
    shared.whiteTint = 0;

    DockConfiguration configuration;
    configuration.glassSettings.reset();
    // Starts as true so that the switch to false shows: a shared width is a fixed width and cannot
    // take effect beside an automatic one.
    configuration.autoWidth = true;
    configuration.height = 50;
    configuration.material = DockMaterial::solid;
    configuration.widgets = {DockWidget::create(WidgetKind::clock)};

    const DockConfiguration applied = shared.applying(configuration);
    EXPECT_EQ(applied.height, 70);
    EXPECT_EQ(applied.widthLimit, 900);
    EXPECT_FALSE(applied.autoWidth);
    // The defaults already equal the shared values: no glass settings appear.
    EXPECT_FALSE(applied.glassSettings.has_value());
    // Built from the input, with just the three expected changes, so an unwanted change to the
    // material, the widgets or another compared field fails the test.
    DockConfiguration expected = configuration;
    expected.height = 70;
    expected.widthLimit = 900;
    expected.autoWidth = false;
    EXPECT_EQ(applied, expected);
}

TEST(SharedDockPresentation, ApplyingCreatesOrUpdatesGlassOnlyWhenItDiffers)
{
    DockConfiguration bare;
    bare.glassSettings.reset();

    SharedDockPresentation tinted;
    tinted.height = 64;
    tinted.width = 1100;
    tinted.widgetBacking = 0.15;
    tinted.whiteTint = 0.05;
    // Backing 0.15 equals the fallback but tint 0.05 differs from 0, and that one difference is
    // enough to create glass settings. Their other fields stay at the DockGlassSettings defaults.
    const DockConfiguration created = tinted.applying(bare);
    ASSERT_TRUE(created.glassSettings.has_value());
    DockGlassSettings expected;
    expected.whiteTint = 0.05;
    EXPECT_EQ(*created.glassSettings, expected);

    // A stored value out of range is clamped on its way in.
    SharedDockPresentation outOfRange = tinted;
    outOfRange.widgetBacking = -1;
    outOfRange.whiteTint = 0.5;
    // Both effective values differ from the target's 0.2 and 0.01, so both are written, as 0 and
    // 0.08 rather than -1 and 0.5.
    const DockConfiguration clamped = outOfRange.applying(withGlass(0.2, 0.01));
    EXPECT_EQ(clamped.glassSettings->widgetBacking, 0);
    EXPECT_DOUBLE_EQ(*clamped.glassSettings->whiteTint, 0.08);

    // Equal effective values leave the raw glass values as they were.
    SharedDockPresentation backed = tinted;
    backed.widgetBacking = 0.3;
    backed.whiteTint = 0;
    // Raw 0.9 reads as 0.3 and the missing tint as 0, which match the shared look. Nothing is
    // written, so 0.9 is not cut down to 0.3 and the tint does not turn into an explicit 0.
    DockConfiguration raw = withGlass(0.9, std::nullopt);
    raw.glassSettings->widgetBackingCustomized = true;
    const DockConfiguration untouched = backed.applying(raw);
    EXPECT_EQ(untouched.glassSettings->widgetBacking, 0.9);
    EXPECT_FALSE(untouched.glassSettings->whiteTint.has_value());
    EXPECT_EQ(untouched.glassSettings->widgetBackingCustomized, std::optional<bool>(true));
}

TEST(SharedDockPresentation, JsonRoundTripAndStrictDecoding)
{
    SharedDockPresentation shared;
    shared.height = 66;
    shared.width = 1234.5;
    shared.widgetBacking = 0.2;
    shared.whiteTint = 0.01;
    const QJsonObject object = shared.toJson();
    // QJsonObject returns its keys sorted, so this list is alphabetical whatever order toJson
    // inserts them in. It also fails if a fifth key appears.
    EXPECT_EQ(object.keys(), (QStringList{"height", "whiteTint", "widgetBacking", "width"}));
    EXPECT_EQ(SharedDockPresentation::fromJson(object), shared);

    // Each key is required and must hold a number; the text "1" is refused rather than converted.
    for (const QString& key : object.keys()) {
        QJsonObject missing = object;
        missing.remove(key);
        EXPECT_THROW(SharedDockPresentation::fromJson(missing), JsonDecodeError) << key.toStdString();
        QJsonObject wrongType = object;
        wrongType.insert(key, QStringLiteral("1"));
        EXPECT_THROW(SharedDockPresentation::fromJson(wrongType), JsonDecodeError) << key.toStdString();
    }
    // A value that is not an object throws as well, instead of giving a default look.
    EXPECT_THROW(SharedDockPresentation::fromJson(QJsonValue(3)), JsonDecodeError);
}
