/*
 * Pins how one cursor sample is read from JSON and written back, and which lists of samples count
 * as valid. Reading and judging are separate steps: fromJson refuses a wrong shape by throwing
 * JsonDecodeError but lets odd numbers through, and valid then judges a list as a whole, by order,
 * range and length. The reading table goes through a helper that turns a refusal into an empty
 * optional, so accepted and refused input share one comparison.
 */
#include "recorder/capture/RecorderCursorSample.h"

#include "foundation/Json.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <limits>
#include <optional>
#include <vector>

using namespace pierlane;

namespace {

// Wraps the text in a one-element array so that a value other than an object, such as the plain
// list in the last row, still reaches fromJson as a single value. Text that isn't JSON gives an
// empty array here, and at(0) then yields an undefined value instead of a parse error, so the rows
// must be well formed to test what they name.
std::optional<RecorderCursorSample> decodedSample(const char* text)
{
    const QJsonValue value = QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
    try {
        return RecorderCursorSample::fromJson(value);
    } catch (const JsonDecodeError&) {
        // Only the decoding error counts as a refusal; another exception escapes and fails the
        // test.
        return std::nullopt;
    }
}

} // namespace

TEST(RecorderCursorSample, ReadsAllSixKeysStrictly)
{
    struct Case {
        const char* name;
        const char* text;
        std::optional<RecorderCursorSample> expected;
    };
    const std::vector<Case> cases{
        {"all keys", R"({"time":1.25,"x":0.5,"y":0.25,"visible":true,"pressed":false,"clicked":true})",
         RecorderCursorSample{1.25, 0.5, 0.25, true, false, true}},
        {"other keys ignored", R"({"time":0,"x":1,"y":0,"visible":false,"pressed":true,"clicked":false,"zoom":2})",
         RecorderCursorSample{0, 1, 0, false, true, false}},
        // Read as stored; whether a list is usable is for `valid` to say.
        {"out of range kept", R"({"time":-1,"x":1.5,"y":-2,"visible":true,"pressed":true,"clicked":true})",
         RecorderCursorSample{-1, 1.5, -2, true, true, true}},
        {"no time", R"({"x":0.5,"y":0.5,"visible":true,"pressed":false,"clicked":false})", std::nullopt},
        {"no x", R"({"time":1,"y":0.5,"visible":true,"pressed":false,"clicked":false})", std::nullopt},
        {"no y", R"({"time":1,"x":0.5,"visible":true,"pressed":false,"clicked":false})", std::nullopt},
        {"no visible", R"({"time":1,"x":0.5,"y":0.5,"pressed":false,"clicked":false})", std::nullopt},
        {"no pressed", R"({"time":1,"x":0.5,"y":0.5,"visible":true,"clicked":false})", std::nullopt},
        {"no clicked", R"({"time":1,"x":0.5,"y":0.5,"visible":true,"pressed":false})", std::nullopt},
        {"null clicked", R"({"time":1,"x":0.5,"y":0.5,"visible":true,"pressed":false,"clicked":null})", std::nullopt},
        {"time as text", R"({"time":"1","x":0.5,"y":0.5,"visible":true,"pressed":false,"clicked":false})", std::nullopt},
        {"visible as number", R"({"time":1,"x":0.5,"y":0.5,"visible":1,"pressed":false,"clicked":false})", std::nullopt},
        {"not an object", R"([1,0.5,0.5,true,false,false])", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodedSample(c.text), c.expected);
    }
}

TEST(RecorderCursorSample, WritesExactlyTheSixKeys)
{
    // These fractions are exact in binary, so the comparison below needs no tolerance.
    const QJsonObject written = RecorderCursorSample{2.5, 0.125, 0.875, true, true, false}.toJson();
    const QJsonObject expected{
        {QStringLiteral("time"), 2.5},        {QStringLiteral("x"), 0.125},
        {QStringLiteral("y"), 0.875},         {QStringLiteral("visible"), true},
        {QStringLiteral("pressed"), true},    {QStringLiteral("clicked"), false},
    };
    // Object equality compares the keys too, so a seventh key fails just as a lost one does.
    EXPECT_EQ(written, expected);
}

TEST(RecorderCursorSample, ValidListsAreOrderedAndInsideTheFrame)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The flags stay fixed, so the rows differ only in time and position.
    auto at = [](double time, double x, double y) { return RecorderCursorSample{time, x, y, true, false, false}; };
    struct Case {
        const char* name;
        std::vector<RecorderCursorSample> samples;
        bool expected;
    };
    const std::vector<Case> cases{
        {"empty", {}, true},
        {"one", {at(0, 0.5, 0.5)}, true},
        {"edges of the frame", {at(0, 0, 0), at(1, 1, 1)}, true},
        {"equal times", {at(0.5, 0.2, 0.2), at(0.5, 0.3, 0.3)}, true},
        {"time going back", {at(1, 0.5, 0.5), at(0.999, 0.5, 0.5)}, false},
        {"negative time", {at(-0.001, 0.5, 0.5)}, false},
        {"time not a number", {at(nan, 0.5, 0.5)}, false},
        {"time infinite", {at(0, 0.5, 0.5), at(infinity, 0.5, 0.5)}, false},
        {"x of 1.2", {at(0, 1.2, 0.5)}, false},
        {"x below", {at(0, -0.0001, 0.5)}, false},
        {"y above", {at(0, 0.5, 1.0001)}, false},
        {"y not a number", {at(0, 0.5, nan)}, false},
        {"x infinite", {at(0, infinity, 0.5)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecorderCursorSample::valid(c.samples), c.expected);
    }
}

TEST(RecorderCursorSample, ThreeHoursAtTwentyASecondIsTheLongestValidList)
{
    // 3 × 3600 × 20 = 216000 samples, at indexes 0 to 215999; the last lies at about 10799.95 s.
    std::vector<RecorderCursorSample> samples(216000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = RecorderCursorSample{i * 0.05, 0.5, 0.5, true, false, false};
    EXPECT_TRUE(RecorderCursorSample::valid(samples));
    // The extra sample comes later than the last one and sits in the middle of the frame, so order
    // and position give no reason to refuse the list; it is just one sample too long.
    samples.push_back(RecorderCursorSample{216000 * 0.05, 0.5, 0.5, true, false, false});
    EXPECT_FALSE(RecorderCursorSample::valid(samples));
}
