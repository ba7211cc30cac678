/*
 * Checks how motion settings are read from and written to JSON, which raw texts name a preset, and
 * how settings and focus values compare. One helper turns a refused decode into an empty optional,
 * the other builds the expected value, so a table row can state either outcome. Reading is uneven:
 * an unusable easing falls back to smooth, while an unknown preset or a strength of the wrong type
 * refuses the whole object.
 */
#include "recorder/capture/RecorderMotionSettings.h"

#include "foundation/Json.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <limits>
#include <optional>
#include <vector>

using namespace pierlane;

namespace {

// Only a JsonDecodeError becomes an empty optional; another exception would fail the test. Text
// that doesn't parse turns into an empty object, which decodes to the defaults, so a row's JSON
// has to be well formed to test what its name says.
std::optional<RecorderMotionSettings> decodedMotionSettings(const char* text)
{
    try {
        return RecorderMotionSettings::fromJson(QJsonDocument::fromJson(QByteArray(text)).object());
    } catch (const JsonDecodeError&) {
        return std::nullopt;
    }
}

RecorderMotionSettings motionSettings(RecorderMotionPreset preset, double zoomStrength, RecorderZoomEasing easing)
{
    return RecorderMotionSettings{preset, zoomStrength, easing};
}

} // namespace

TEST(RecorderMotionPreset, RawValuesAndTimeConstants)
{
    // The vector comparison pins the order as well as the members, so reordering the cases fails
    // here.
    const std::vector<RecorderMotionPreset> offered{RecorderMotionPreset::gentle, RecorderMotionPreset::balanced,
                                                    RecorderMotionPreset::quick};
    EXPECT_EQ(allCases<RecorderMotionPreset>(), offered);

    struct Case {
        const char* text;
        std::optional<RecorderMotionPreset> expected;
        double timeConstant;
    };
    const std::vector<Case> cases{
        {"Gentle", RecorderMotionPreset::gentle, 0.3},
        {"Balanced", RecorderMotionPreset::balanced, 0.16},
        {"Quick", RecorderMotionPreset::quick, 0.07},
        {"gentle", std::nullopt, 0},
        {"QUICK", std::nullopt, 0},
        {"", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fromRawValue<RecorderMotionPreset>(QString::fromLatin1(c.text)), c.expected);
        // Rows without an expected preset stop here, so their time constant of 0 is never
        // compared.
        if (c.expected) {
            EXPECT_EQ(rawValue(*c.expected), QString::fromLatin1(c.text));
            EXPECT_EQ(smoothingTimeConstant(*c.expected), c.timeConstant);
        }
    }
}

TEST(RecorderMotionSettings, DefaultsAreBalancedAtTheRecordersZoomWithSmoothEasing)
{
    EXPECT_EQ(RecorderMotionSettings{}, motionSettings(RecorderMotionPreset::balanced, 1.65, RecorderZoomEasing::smooth));
}

TEST(RecorderMotionSettings, ReadsTolerantlyWhereTheProjectRelies)
{
    const auto defaults = motionSettings(RecorderMotionPreset::balanced, 1.65, RecorderZoomEasing::smooth);
    struct Case {
        const char* name;
        const char* text;
        std::optional<RecorderMotionSettings> expected;
    };
    // A number outside 1 to 2 is pulled to the nearer end, so 5 reads as 2 and 0 as 1, but the
    // text "1.5" is refused, not converted. In the "lower-case easing" row the preset stays gentle
    // while "snappy" becomes smooth: one bad easing doesn't reset its neighbours.
    const std::vector<Case> cases{
        {"empty object", "{}", defaults},
        {"all keys", R"({"preset":"Quick","zoomStrength":1.25,"easing":"Cinematic"})",
         motionSettings(RecorderMotionPreset::quick, 1.25, RecorderZoomEasing::cinematic)},
        {"nulls are absent", R"({"preset":null,"zoomStrength":null,"easing":null})", defaults},
        {"strength above", R"({"zoomStrength":5})", motionSettings(RecorderMotionPreset::balanced, 2, RecorderZoomEasing::smooth)},
        {"strength below", R"({"zoomStrength":0})", motionSettings(RecorderMotionPreset::balanced, 1, RecorderZoomEasing::smooth)},
        {"lower-case easing", R"({"preset":"Gentle","easing":"snappy"})",
         motionSettings(RecorderMotionPreset::gentle, 1.65, RecorderZoomEasing::smooth)},
        {"easing as number", R"({"easing":3})", defaults},
        {"easing as object", R"({"easing":{"curve":"Linear"}})", defaults},
        {"linear easing", R"({"easing":"Linear"})", motionSettings(RecorderMotionPreset::balanced, 1.65, RecorderZoomEasing::linear)},
        {"unknown preset", R"({"preset":"Wild"})", std::nullopt},
        {"lower-case preset", R"({"preset":"balanced"})", std::nullopt},
        {"preset as number", R"({"preset":1})", std::nullopt},
        {"strength as text", R"({"zoomStrength":"1.5"})", std::nullopt},
        {"strength as Boolean", R"({"zoomStrength":true})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodedMotionSettings(c.text), c.expected);
    }
}

TEST(RecorderMotionSettings, NonFiniteStrengthIsTheDefault)
{
    // JSON text can't spell these numbers, so the object is built directly. Infinity yields 1.65
    // and not the upper limit 2, which means the finite check has to come before the clamp.
    for (double stored : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(stored);
        const QJsonObject o{{QStringLiteral("zoomStrength"), stored}};
        EXPECT_EQ(RecorderMotionSettings::fromJson(o).zoomStrength, 1.65);
    }
}

TEST(RecorderMotionSettings, WritesAllThreeKeysAsRawValues)
{
    // All three values differ from the defaults, so a key lost in writing or reading breaks the
    // round trip.
    const auto s = motionSettings(RecorderMotionPreset::gentle, 1.8, RecorderZoomEasing::snappy);
    const QJsonObject expected{
        {QStringLiteral("preset"), QStringLiteral("Gentle")},
        {QStringLiteral("zoomStrength"), 1.8},
        {QStringLiteral("easing"), QStringLiteral("Snappy")},
    };
    EXPECT_EQ(s.toJson(), expected);
    EXPECT_EQ(RecorderMotionSettings::fromJson(s.toJson()), s);
}

TEST(RecorderMotionFocus, EqualityComparesEveryField)
{
    const QUuid id = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-00000000000A"));
    const RecorderMotionFocus base{id, 2.5, QPointF(0.25, 0.75)};
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments. Each unequal value below changes a single field.
    EXPECT_EQ(base, (RecorderMotionFocus{id, 2.5, QPointF(0.25, 0.75)}));
    EXPECT_NE(base, (RecorderMotionFocus{QUuid(), 2.5, QPointF(0.25, 0.75)}));
    EXPECT_NE(base, (RecorderMotionFocus{id, 2.6, QPointF(0.25, 0.75)}));
    EXPECT_NE(base, (RecorderMotionFocus{id, 2.5, QPointF(0.3, 0.75)}));
}
