/*
 * Pins how cursor settings are read from a stored JSON object, repaired and written back. Reading
 * is tolerant in one direction only: an absent or null key takes its default and a number out of
 * range is pulled to the nearest limit, but a value of the wrong type throws JsonDecodeError.
 * Expected results are built from a default object plus the changes a row names, so each row also
 * checks that the other fields kept their defaults.
 */
#include "recorder/capture/RecorderCursorSettings.h"

#include "foundation/Json.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

using namespace pierlane;

namespace {

// Takes an object directly, so text that doesn't parse, or isn't an object, becomes an empty
// object and reads as the defaults instead of an empty optional. A typing slip in a row can
// therefore look like a successful read.
std::optional<RecorderCursorSettings> decodedCursorSettings(const char* text)
{
    try {
        return RecorderCursorSettings::fromJson(QJsonDocument::fromJson(QByteArray(text)).object());
    } catch (const JsonDecodeError&) {
        return std::nullopt;
    }
}

RecorderCursorSettings withCursor(const std::function<void(RecorderCursorSettings&)>& change)
{
    RecorderCursorSettings s;
    change(s);
    return s;
}

} // namespace

// The other tests compare against a default-constructed object and would follow a changed default
// unnoticed; the literal values are held here.
TEST(RecorderCursorSettings, DefaultsAreTheLookWithoutStoredSettings)
{
    const RecorderCursorSettings s;
    EXPECT_FALSE(s.enabled);
    EXPECT_TRUE(s.highlight);
    EXPECT_EQ(s.size, 1.0);
    EXPECT_EQ(s.smoothing, 0.5);
    EXPECT_TRUE(s.clickEmphasis);
    EXPECT_EQ(s.opacity, 0.85);
    EXPECT_FALSE(s.drawnCursor);
    EXPECT_TRUE(s.clickBounce);
    EXPECT_FALSE(s.sway);
    EXPECT_EQ(s.swayStrength, 0.5);
}

TEST(RecorderCursorSettings, ReadsTolerantlyAndRepairs)
{
    struct Case {
        const char* name;
        const char* text;
        std::optional<RecorderCursorSettings> expected;
    };
    // The limits that follow from the rows are 0.5 to 3 for size and 0 to 1 for smoothing, opacity
    // and sway strength. So size 7 becomes 3 and size 0.1 becomes 0.5, while 2.25 stays.
    const std::vector<Case> cases{
        {"empty object", "{}", RecorderCursorSettings{}},
        {"nulls are absent", R"({"enabled":null,"size":null,"sway":null})", RecorderCursorSettings{}},
        {"size 7", R"({"size":7})", withCursor([](auto& s) { s.size = 3; })},
        {"size 0.1", R"({"size":0.1})", withCursor([](auto& s) { s.size = 0.5; })},
        {"smoothing -2", R"({"smoothing":-2})", withCursor([](auto& s) { s.smoothing = 0; })},
        {"smoothing 4", R"({"smoothing":4})", withCursor([](auto& s) { s.smoothing = 1; })},
        {"opacity 1.5", R"({"opacity":1.5})", withCursor([](auto& s) { s.opacity = 1; })},
        {"opacity -1", R"({"opacity":-1})", withCursor([](auto& s) { s.opacity = 0; })},
        {"sway strength 9", R"({"swayStrength":9})", withCursor([](auto& s) { s.swayStrength = 1; })},
        {"in range kept", R"({"size":2.25,"smoothing":0.1,"opacity":0.4,"swayStrength":0.9})",
         withCursor([](auto& s) {
             s.size = 2.25;
             s.smoothing = 0.1;
             s.opacity = 0.4;
             s.swayStrength = 0.9;
         })},
        {"every switch flipped",
         R"({"enabled":true,"highlight":false,"clickEmphasis":false,"drawnCursor":true,"clickBounce":false,"sway":true})",
         withCursor([](auto& s) {
             s.enabled = true;
             s.highlight = false;
             s.clickEmphasis = false;
             s.drawnCursor = true;
             s.clickBounce = false;
             s.sway = true;
         })},
        {"other keys ignored", R"({"colour":"red","enabled":true})", withCursor([](auto& s) { s.enabled = true; })},
        {"size as text", R"({"size":"2"})", std::nullopt},
        {"enabled as number", R"({"enabled":1})", std::nullopt},
        {"sway as text", R"({"sway":"true"})", std::nullopt},
        {"opacity as Boolean", R"({"opacity":true})", std::nullopt},
        {"smoothing as object", R"({"smoothing":{}})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodedCursorSettings(c.text), c.expected);
    }
}

TEST(RecorderCursorSettings, NonFiniteNumbersTakeTheirDefaults)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Built as an object because JSON text has no way to write infinity or a non-number.
    const QJsonObject stored{
        {QStringLiteral("size"), infinity},
        {QStringLiteral("smoothing"), nan},
        {QStringLiteral("opacity"), -infinity},
        {QStringLiteral("swayStrength"), nan},
        {QStringLiteral("enabled"), true},
    };
    // Infinity isn't pulled to a limit: size goes back to 1, not 3, and opacity to 0.85, not 0.
    // The switch stored beside them must still be read.
    EXPECT_EQ(RecorderCursorSettings::fromJson(stored), withCursor([](auto& s) { s.enabled = true; }));
}

TEST(RecorderCursorSettings, WritesAllTenKeys)
{
    // All ten values differ from their defaults, so a key lost in writing or reading can't hide
    // behind the default in the round trip. The numbers also lie inside their limits, so the
    // repair on reading leaves them alone.
    const RecorderCursorSettings s = withCursor([](auto& v) {
        v.enabled = true;
        v.highlight = false;
        v.size = 2;
        v.smoothing = 0.25;
        v.clickEmphasis = false;
        v.opacity = 0.5;
        v.drawnCursor = true;
        v.clickBounce = false;
        v.sway = true;
        v.swayStrength = 0.75;
    });
    const QJsonObject expected{
        {QStringLiteral("enabled"), true},      {QStringLiteral("highlight"), false},
        {QStringLiteral("size"), 2.0},          {QStringLiteral("smoothing"), 0.25},
        {QStringLiteral("clickEmphasis"), false}, {QStringLiteral("opacity"), 0.5},
        {QStringLiteral("drawnCursor"), true},  {QStringLiteral("clickBounce"), false},
        {QStringLiteral("sway"), true},         {QStringLiteral("swayStrength"), 0.75},
    };
    EXPECT_EQ(s.toJson(), expected);
    EXPECT_EQ(RecorderCursorSettings::fromJson(s.toJson()), s);
}
