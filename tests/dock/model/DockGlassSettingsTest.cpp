/*
 * Checks how the dock's glass settings travel between JSON and memory and how out-of-range values
 * are brought back in range. Reading starts from the defaults, treats null like a missing key and
 * throws JsonDecodeError on a wrong type, while writing leaves out optional fields that hold
 * nothing. Clamping is a separate step: neither the defaults fallback in DockConfiguration nor
 * assignment to a field applies it, so a caller has to run normalize() itself. The tests share no
 * state and build their settings afresh.
 */
#include "dock/model/DockConfiguration.h"
#include "dock/model/DockGlassSettings.h"

#include "foundation/Json.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pierlane;

namespace {
// NaN compares unequal to everything, itself included, so a settings object holding it cannot be
// checked with EXPECT_EQ; the last test uses std::isnan instead.
constexpr double glassNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double glassInf = std::numeric_limits<double>::infinity();
} // namespace

TEST(DockGlassSettingsTest, ClarityRawValues)
{
    EXPECT_EQ(allCases<GlassClarity>(), (std::vector<GlassClarity>{GlassClarity::clear, GlassClarity::soft}));
    EXPECT_EQ(rawValue(GlassClarity::clear), "clear");
    EXPECT_EQ(rawValue(GlassClarity::soft), "soft");
    EXPECT_EQ(fromRawValue<GlassClarity>("soft"), GlassClarity::soft);
    // Raw values match by exact case, and an unknown text gives an empty optional rather than some
    // default clarity.
    EXPECT_FALSE(fromRawValue<GlassClarity>("Soft").has_value());
    EXPECT_FALSE(fromRawValue<GlassClarity>("frosted").has_value());
}

TEST(DockGlassSettingsTest, EmptyObjectDecodesToTheDefaultsWhichEncodeFiveKeys)
{
    const DockGlassSettings decoded = DockGlassSettings::fromJson(QJsonObject{});
    const DockGlassSettings defaults;
    EXPECT_EQ(decoded, defaults);
    EXPECT_EQ(decoded.clarity, GlassClarity::clear);
    EXPECT_EQ(decoded.tint, 0);
    EXPECT_EQ(decoded.edge, 0);
    EXPECT_EQ(decoded.widgetBacking, 0.15);
    EXPECT_TRUE(decoded.shadow);
    // The four optionals are tested for holding a value, not for the value itself, so a blurRadius
    // of 0 would count as set and fail here.
    EXPECT_FALSE(decoded.widgetBackingCustomized || decoded.blurRadius || decoded.removeSystemWash || decoded.whiteTint
                 || decoded.lensIntensity);

    // Optionals without a value must not appear as null keys. Sorting frees the check from the
    // order in which keys() lists them.
    QStringList keys = defaults.toJson().keys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"clarity", "edge", "shadow", "tint", "widgetBacking"}));
}

TEST(DockGlassSettingsTest, RetiredDefaultBackingIsReplacedUnlessCustomised)
{
    struct Case {
        QJsonObject json;
        double expected;
    };
    // The stored number 0.015 reads as 0.15 unless the customised flag is true; false, null and a
    // missing flag all count as not customised. The near miss 0.0151 stays, and a stored 0 is a
    // real value, not a missing one.
    const std::vector<Case> cases{
        {{{"widgetBacking", 0.015}}, 0.15},
        {{{"widgetBacking", 0.015}, {"widgetBackingCustomized", false}}, 0.15},
        {{{"widgetBacking", 0.015}, {"widgetBackingCustomized", QJsonValue::Null}}, 0.15},
        {{{"widgetBacking", 0.015}, {"widgetBackingCustomized", true}}, 0.015},
        {{{"widgetBacking", 0.0151}}, 0.0151},
        {{{"widgetBacking", 0.2}}, 0.2},
        {{{"widgetBacking", 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QJsonDocument(c.json).toJson(QJsonDocument::Compact).toStdString());
        EXPECT_EQ(DockGlassSettings::fromJson(c.json).widgetBacking, c.expected);
    }
}

TEST(DockGlassSettingsTest, ShadowDefaultsToTrueWhenMissingOrNull)
{
    EXPECT_FALSE(DockGlassSettings::fromJson(QJsonObject{{"shadow", false}}).shadow);
    EXPECT_TRUE(DockGlassSettings::fromJson(QJsonObject{{"shadow", QJsonValue::Null}}).shadow);
    EXPECT_TRUE(DockGlassSettings::fromJson(QJsonObject{}).shadow);
}

TEST(DockGlassSettingsTest, NullOptionalKeysReadAsAbsent)
{
    const DockGlassSettings decoded = DockGlassSettings::fromJson(QJsonObject{
        {"clarity", QJsonValue::Null},
        {"tint", QJsonValue::Null},
        {"blurRadius", QJsonValue::Null},
        {"removeSystemWash", QJsonValue::Null},
        {"whiteTint", QJsonValue::Null},
        {"lensIntensity", QJsonValue::Null},
    });
    EXPECT_EQ(decoded, DockGlassSettings{});
}

TEST(DockGlassSettingsTest, WrongTypesAndUnknownClarityFail)
{
    // Each object breaks a single key, so a throw can come from nowhere else. JSON types are not
    // converted: 1 is no true, 0 is no false and "0.1" is no number.
    const std::vector<QJsonObject> bad{
        {{"clarity", "frosted"}},
        {{"clarity", "Clear"}},
        {{"clarity", 1}},
        {{"tint", "0.1"}},
        {{"shadow", 1}},
        {{"blurRadius", true}},
        {{"widgetBackingCustomized", "yes"}},
        {{"removeSystemWash", 0}},
        {{"whiteTint", QJsonArray{}}},
        {{"lensIntensity", "1"}},
    };
    for (const QJsonObject& json : bad)
        EXPECT_THROW(DockGlassSettings::fromJson(json), JsonDecodeError)
            << QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString();
    // The root has to be an object too, even though "clear" would be a valid clarity inside one.
    EXPECT_THROW(DockGlassSettings::fromJson(QJsonValue("clear")), JsonDecodeError);
}

TEST(DockGlassSettingsTest, EveryFieldRoundTripsAndUnknownKeysAreIgnored)
{
    DockGlassSettings settings;
    settings.clarity = GlassClarity::soft;
    settings.tint = 0.2;
    settings.edge = 0.1;
    // This is the number that reading would replace with 0.15; the flag on the next line is what
    // carries it through the round trip.
    settings.widgetBacking = 0.015;
    settings.widgetBackingCustomized = true;
    settings.shadow = false;
    settings.blurRadius = 12;
    // A set false has to be written out, because leaving the key away would read back as an empty
    // optional.
    settings.removeSystemWash = false;
    settings.whiteTint = 0.04;
    settings.lensIntensity = 0.7;

    QJsonObject json = settings.toJson();
    // The five keys that are written even for defaults plus the five optionals filled above.
    EXPECT_EQ(json.size(), 10);
    EXPECT_EQ(json.value("clarity").toString(), "soft");
    json.insert("somethingNew", 5);
    EXPECT_EQ(DockGlassSettings::fromJson(json), settings);
}

TEST(DockGlassSettingsTest, NormalizeClampsEachFieldAndKeepsAbsentFieldsAbsent)
{
    DockGlassSettings high;
    high.tint = 0.5;
    high.edge = -1;
    high.widgetBacking = 0.4;
    high.blurRadius = 100;
    high.whiteTint = 0.2;
    high.lensIntensity = 2;
    high.normalize();
    EXPECT_EQ(high.tint, 0.35);
    EXPECT_EQ(high.edge, 0);
    EXPECT_EQ(high.widgetBacking, 0.3);
    EXPECT_EQ(high.blurRadius, 48);
    EXPECT_EQ(high.whiteTint, 0.08);
    EXPECT_EQ(high.lensIntensity, 1);

    // Infinity is not clamped to the nearer bound: a tint of plus infinity becomes 0, not 0.35,
    // the same as NaN.
    for (double broken : {glassNaN, glassInf, -glassInf}) {
        DockGlassSettings settings;
        settings.tint = settings.edge = settings.widgetBacking = broken;
        settings.blurRadius = settings.whiteTint = settings.lensIntensity = broken;
        settings.normalize();
        EXPECT_EQ(settings.tint, 0);
        EXPECT_EQ(settings.edge, 0);
        EXPECT_EQ(settings.widgetBacking, 0);
        EXPECT_EQ(settings.blurRadius, 0);
        EXPECT_EQ(settings.whiteTint, 0);
        EXPECT_EQ(settings.lensIntensity, 0);
    }

    // Clamping must not turn an empty optional into 0, since the two are written differently and
    // compare unequal.
    DockGlassSettings absent;
    absent.clarity = GlassClarity::soft;
    absent.shadow = false;
    absent.widgetBackingCustomized = false;
    const DockGlassSettings before = absent;
    absent.normalize();
    EXPECT_EQ(absent, before);
    EXPECT_FALSE(absent.blurRadius || absent.whiteTint || absent.lensIntensity || absent.removeSystemWash);
}

TEST(DockGlassSettingsTest, LightTint)
{
    // lightTint() does its own range check without a prior normalize(): 0.5 gives 0.08, while an
    // empty, negative or non-finite whiteTint gives 0.
    const std::vector<std::pair<std::optional<double>, double>> cases{
        {std::nullopt, 0}, {0.05, 0.05}, {0.5, 0.08}, {glassNaN, 0}, {glassInf, 0}, {-0.1, 0}};
    for (const auto& [white, expected] : cases) {
        DockGlassSettings settings;
        settings.whiteTint = white;
        // The -1.0 merely labels the empty case in a failure message.
        EXPECT_EQ(settings.lightTint(), expected) << (white ? *white : -1.0);
    }
}

TEST(DockGlassSettingsTest, ConfigurationGlassFallsBackToTheDefaults)
{
    DockConfiguration configuration = DockConfiguration::standard();
    EXPECT_EQ(configuration.glass(), DockGlassSettings{});

    // glass() hands back stored settings as they are: a tint of 9 stays 9 and NaN stays NaN, so
    // code that uses the result cannot count on the ranges.
    DockGlassSettings unnormalised;
    unnormalised.tint = 9;
    unnormalised.blurRadius = glassNaN;
    configuration.glassSettings = unnormalised;
    const DockGlassSettings glass = configuration.glass();
    EXPECT_EQ(glass.tint, 9);
    ASSERT_TRUE(glass.blurRadius.has_value());
    EXPECT_TRUE(std::isnan(*glass.blurRadius));
}
