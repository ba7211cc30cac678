/*
 * Pins the rules of one audio region: which values validate() accepts, how long the region lasts
 * on the timeline, how it maps to JSON and what equality compares. The validation and length tests
 * start from one valid region and change a few fields, while the JSON and equality tests start
 * from the text in kRegion. Decoding and validation are separate steps, and a decoded region has
 * not yet been checked against the rule.
 */
#include "foundation/Json.h"
#include "recorder/project/RecorderAudioRegion.h"
#include "recorder/project/RecorderRenderCheck.h"
#include "recorder/project/RecorderTestValues.h"

#include "support/JsonValueChecks.h"

#include <gtest/gtest.h>

#include <functional>

namespace pierlane {
namespace {

using test::inf;
using test::jsonObject;
using test::nan;
using test::passes;

// Source 10 to 20 s at speed 2: 5 s of the edited timeline.
RecorderAudioRegion region(const std::function<void(RecorderAudioRegion&)>& change)
{
    // The values are positional: source start and end, start, speed, volume, fade in, fade out.
    // Reordering the struct's fields would silently shift them. Each call makes a new id, so two
    // regions built here do not compare equal.
    RecorderAudioRegion r{QUuid::createUuid(), QUrl(QStringLiteral("file:///audio/music.m4a")), 10, 20, 0, 2, 1, 0, 0};
    change(r);
    return r;
}

// The two fades together may not exceed the 5 s the region lasts, apart from a small tolerance:
// 2.5 + 2.5000005 is 5e-7 over and passes, 2.5 + 2.50001 is 1e-5 over and fails. NaN has its own
// rows because comparisons such as NaN < 0 are false, so a check that only looks for values out of
// range would let it through.
TEST(RecorderAudioRegionTest, RegionRuleAcceptsItsBoundsAndRefusesJustPastThem)
{
    struct Case {
        const char* name;
        RecorderAudioRegion value;
        bool passes;
    };
    const Case cases[] = {
        {"plain", region([](auto&) {}), true},
        {"fades of 2 and 3 s fit 5 s", region([](auto& r) { r.fadeIn = 2; r.fadeOut = 3; }), true},
        {"fades of 3 and 3 s do not fit 5 s", region([](auto& r) { r.fadeIn = 3; r.fadeOut = 3; }), false},
        {"fades just over the length", region([](auto& r) { r.fadeIn = 2.5; r.fadeOut = 2.50001; }), false},
        {"fades within the tolerance", region([](auto& r) { r.fadeIn = 2.5; r.fadeOut = 2.5000005; }), true},
        {"negative fade in", region([](auto& r) { r.fadeIn = -0.001; }), false},
        {"negative fade out", region([](auto& r) { r.fadeOut = -0.001; }), false},
        {"NaN fade", region([](auto& r) { r.fadeOut = nan; }), false},
        {"source from 0 to a day", region([](auto& r) { r.sourceStart = 0; r.sourceEnd = 86400; }), true},
        {"source end past a day", region([](auto& r) { r.sourceStart = 0; r.sourceEnd = 86400.5; }), false},
        {"negative source start", region([](auto& r) { r.sourceStart = -0.1; }), false},
        {"empty source range", region([](auto& r) { r.sourceEnd = 10; }), false},
        {"infinite source end", region([](auto& r) { r.sourceEnd = inf; }), false},
        {"volume 0", region([](auto& r) { r.volume = 0; }), true},
        {"volume 2", region([](auto& r) { r.volume = 2; }), true},
        {"volume 2.01", region([](auto& r) { r.volume = 2.01; }), false},
        {"volume -0.01", region([](auto& r) { r.volume = -0.01; }), false},
        {"volume NaN", region([](auto& r) { r.volume = nan; }), false},
        {"speed 0.25", region([](auto& r) { r.speed = 0.25; }), true},
        {"speed 4", region([](auto& r) { r.speed = 4; }), true},
        {"speed 0.2", region([](auto& r) { r.speed = 0.2; }), false},
        {"speed 5", region([](auto& r) { r.speed = 5; }), false},
        {"start 0", region([](auto& r) { r.start = 0; }), true},
        {"start -0.001", region([](auto& r) { r.start = -0.001; }), false},
        {"no upper bound on start", region([](auto& r) { r.start = 1e12; }), true},
        {"infinite start", region([](auto& r) { r.start = inf; }), false},
        {"web source", region([](auto& r) { r.sourceURL = QUrl(QStringLiteral("https://e.com/a.m4a")); }), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(passes([&] { c.value.validate(); }), c.passes) << c.name;
}

TEST(RecorderAudioRegionTest, TimelineLengthDividesTheSourceRangeBySpeed)
{
    // (20 - 10) / 2 is 5 s; at half speed the same 10 s of source take 20 s.
    EXPECT_DOUBLE_EQ(region([](auto&) {}).timelineLength(), 5);
    EXPECT_DOUBLE_EQ(region([](auto& r) { r.speed = 0.5; }).timelineLength(), 20);
}

// This region also satisfies the rule: its fades take 1 + 2 = 3 s of the 5 s available.
const char* const kRegion = R"({"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","sourceURL":"file:///audio/music.m4a",
    "sourceStart":10,"sourceEnd":20,"start":1.5,"speed":2,"volume":0.8,"fadeIn":1,"fadeOut":2})";

TEST(RecorderAudioRegionTest, DecodesAllNineKeysAndRoundTrips)
{
    const RecorderAudioRegion r = RecorderAudioRegion::fromJson(jsonObject(kRegion));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(r, (RecorderAudioRegion{QUuid(QStringLiteral("6B29FC40-CA47-1067-B31D-00DD010662DA")),
                     QUrl(QStringLiteral("file:///audio/music.m4a")), 10, 20, 1.5, 2, 0.8, 1, 2}));
    // JSON strings compare exactly, so the id must be written in upper case and without braces,
    // whereas QUuid::toString() by default gives lower case with braces.
    EXPECT_EQ(r.toJson(), jsonObject(kRegion));
    EXPECT_EQ(RecorderAudioRegion::fromJson(r.toJson()), r);
}

// fromJson() refuses a missing key but lets a volume of 9 and a web address through, both of which
// validate() refuses. Code that loads a region must therefore call validate() itself before
// relying on the ranges.
TEST(RecorderAudioRegionTest, EveryKeyIsRequiredAndTheRuleIsNotCheckedWhenDecoding)
{
    const QJsonObject full = jsonObject(kRegion);
    testsupport::expectEveryKeyRequired(full, [](const QJsonObject& o) { return RecorderAudioRegion::fromJson(o); });
    QJsonObject broken = full;
    broken.insert(QStringLiteral("volume"), 9);
    broken.insert(QStringLiteral("sourceURL"), QStringLiteral("https://e.com/a.m4a"));
    EXPECT_EQ(RecorderAudioRegion::fromJson(broken).volume, 9);
}

TEST(RecorderAudioRegionTest, EqualityComparesEveryField)
{
    const RecorderAudioRegion base = RecorderAudioRegion::fromJson(jsonObject(kRegion));
    // Each change touches one field and departs from the value in kRegion, so a field left out of
    // the comparison shows up. A field added to the struct needs its own line here. The last line
    // relies on NaN being unequal to every number.
    testsupport::expectEachChangeUnequal<RecorderAudioRegion>(base, {
        [](auto& r) { r.id = QUuid::createUuid(); },
        [](auto& r) { r.sourceURL = QUrl(QStringLiteral("file:///audio/other.m4a")); },
        [](auto& r) { r.sourceStart = 11; },
        [](auto& r) { r.sourceEnd = 19; },
        [](auto& r) { r.start = 2; },
        [](auto& r) { r.speed = 1; },
        [](auto& r) { r.volume = 1; },
        [](auto& r) { r.fadeIn = 0; },
        [](auto& r) { r.fadeOut = 0; },
        [](auto& r) { r.volume = nan; },
    });
}

} // namespace
} // namespace pierlane
