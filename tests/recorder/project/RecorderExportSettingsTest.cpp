/*
 * Fixes the defaults, the JSON form and the limits of the export settings, and the frame size they
 * produce. Absent or null keys fall back to the defaults, while unknown names, wrong types and GIF
 * numbers out of range make decoding throw. The size tests go through a helper that turns a
 * refused size into an empty optional, so accepted and refused sizes share one table.
 */
#include "foundation/Json.h"
#include "recorder/capture/RecordingError.h"
#include "recorder/project/RecorderExportSettings.h"
#include "recorder/project/RecorderRenderCheck.h"
#include "recorder/project/RecorderTestValues.h"

#include "support/JsonValueChecks.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace pierlane {
namespace {

using test::inf;
using test::jsonObject;
using test::nan;
using test::passes;
using Resolution = RecorderExportSettings::Resolution;

// Spells the defaults out as literals instead of comparing with a default-constructed object,
// which would follow a changed default and hide it. Documents written without a key depend on
// these values.
void expectDefaults(const RecorderExportSettings& s)
{
    EXPECT_EQ(s.format, RecorderExportSettings::Format::mp4);
    EXPECT_EQ(s.resolution, Resolution::source);
    EXPECT_EQ(s.frameRate, RecorderExportSettings::FrameRate::source);
    EXPECT_EQ(s.quality, RecorderExportSettings::Quality::best);
    EXPECT_TRUE(s.gifLoops);
    EXPECT_EQ(s.gifFPS, 15);
    EXPECT_EQ(s.gifLongEdge, 960);
}

TEST(RecorderExportSettingsTest, EmptyOrNullKeysDecodeToTheDefaults)
{
    expectDefaults(RecorderExportSettings{});
    expectDefaults(RecorderExportSettings::fromJson(QJsonObject{}));
    expectDefaults(RecorderExportSettings::fromJson(jsonObject(R"({"format":null,"resolution":null,"frameRate":null,
        "quality":null,"gifLoops":null,"gifFPS":null,"gifLongEdge":null})")));
    EXPECT_EQ(RecorderExportSettings::fromJson(QJsonObject{}), RecorderExportSettings{});
}

// Sets the seven fields away from their defaults, because a key that was dropped on the way would
// otherwise come back as the same value. The GIF numbers must stay within the decoding limits, or
// reading them back would throw.
TEST(RecorderExportSettingsTest, EncodesAllSevenKeysAndRoundTrips)
{
    RecorderExportSettings s;
    s.format = RecorderExportSettings::Format::gif;
    s.resolution = Resolution::p720;
    s.frameRate = RecorderExportSettings::FrameRate::fps60;
    s.quality = RecorderExportSettings::Quality::compact;
    s.gifLoops = false;
    s.gifFPS = 30;
    s.gifLongEdge = 240;
    EXPECT_EQ(s.toJson(), jsonObject(R"({"format":"gif","resolution":"p720","frameRate":"fps60",
        "quality":"compact","gifLoops":false,"gifFPS":30,"gifLongEdge":240})"));
    EXPECT_EQ(RecorderExportSettings::fromJson(s.toJson()), s);
    EXPECT_EQ(RecorderExportSettings{}.toJson(), jsonObject(R"({"format":"mp4","resolution":"source",
        "frameRate":"source","quality":"best","gifLoops":true,"gifFPS":15,"gifLongEdge":960})"));
}

// Names are matched exactly and with case: "best" is a quality, "Best" is not, and 1080 lines is
// "p1080", not "1080p". Booleans and strings are not converted to numbers. The two decodes at the
// end show that valid names do get through.
TEST(RecorderExportSettingsTest, UnknownRawValuesAndWrongTypesFailToDecode)
{
    const char* documents[] = {
        R"({"quality":"high"})",
        R"({"quality":"Best"})",
        R"({"resolution":"1080p"})",
        R"({"frameRate":"30 fps"})",
        R"({"format":"mov"})",
        R"({"format":1})",
        R"({"gifFPS":"15"})",
        R"({"gifLongEdge":true})",
        R"({"gifLoops":"yes"})",
    };
    for (const char* document : documents)
        EXPECT_THROW(RecorderExportSettings::fromJson(jsonObject(document)), JsonDecodeError) << document;
    EXPECT_EQ(RecorderExportSettings::fromJson(jsonObject(R"({"format":"gif"})")).format,
        RecorderExportSettings::Format::gif);
    EXPECT_EQ(RecorderExportSettings::fromJson(jsonObject(R"({"resolution":"p1080"})")).resolution, Resolution::p1080);
}

TEST(RecorderExportSettingsTest, GifBoundsAreEnforcedWhenDecodingWhateverTheFormat)
{
    struct Case {
        const char* document;
        bool decodes;
    };
    const Case cases[] = {
        {R"({"gifFPS":5})", true},
        {R"({"gifFPS":30})", true},
        {R"({"gifFPS":4.9})", false},
        {R"({"gifFPS":30.5})", false},
        {R"({"gifLongEdge":240})", true},
        {R"({"gifLongEdge":1280})", true},
        {R"({"gifLongEdge":239})", false},
        {R"({"gifLongEdge":1281})", false},
        {R"({"format":"mp4","gifFPS":40})", false},
        {R"({"format":"gif","gifFPS":40})", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(passes([&] { RecorderExportSettings::fromJson(jsonObject(c.document)); }), c.decodes)
            << c.document;
}

// Runs outputSize() with the resolution as the one setting changed. A refusal becomes
// std::nullopt, and the error it carried is checked here, so the table need not name it.
std::optional<QSizeF> output(Resolution resolution, double w, double h)
{
    RecorderExportSettings s;
    s.resolution = resolution;
    try {
        return s.outputSize(QSizeF(w, h));
    } catch (const RecordingException& e) {
        EXPECT_EQ(e.error(), RecordingError::invalidDimensions());
        return std::nullopt;
    }
}

// p1080 and p720 scale the longer side to 1920 or 1280, up as well as down, then both sides are
// cut to even numbers. For 1366x768 at p720 the height is 768 * 1280 / 1366 = 719.65, which
// becomes 718. A side never falls below 2: 2x16384 would scale to a width of 0.16.
TEST(RecorderExportSettingsTest, OutputSizeMeetsTheLongEdgeInEvenPixels)
{
    struct Case {
        Resolution resolution;
        double w, h;
        std::optional<QSizeF> expected;
    };
    // Source sides must lie between 2 and 16384. The output is also limited by area: 8192 * 8192
    // and 16384 * 4096 are both 67108864 and pass, while 8194x8192 and 16384x4098 exceed it. The
    // area of the source does not count, so 16384x16384 is accepted at p1080.
    const Case cases[] = {
        {Resolution::source, 1920, 1080, QSizeF(1920, 1080)},
        {Resolution::source, 1919, 1079, QSizeF(1918, 1078)},
        {Resolution::p1080, 1280, 720, QSizeF(1920, 1080)},
        {Resolution::p720, 1366, 768, QSizeF(1280, 718)},
        {Resolution::p720, 2, 16384, QSizeF(2, 1280)},
        {Resolution::source, 8192, 8192, QSizeF(8192, 8192)},
        {Resolution::source, 8194, 8192, std::nullopt},
        {Resolution::p1080, 16384, 16384, QSizeF(1920, 1920)},
        {Resolution::p1080, 1080, 1920, QSizeF(1080, 1920)},
        {Resolution::p1080, 1440, 1080, QSizeF(1920, 1440)},
        {Resolution::p720, 1920, 1080, QSizeF(1280, 720)},
        {Resolution::source, 2, 2, QSizeF(2, 2)},
        {Resolution::source, 3, 3, QSizeF(2, 2)},
        {Resolution::p720, 16384, 2, QSizeF(1280, 2)},
        {Resolution::source, 16384, 4096, QSizeF(16384, 4096)},
        {Resolution::source, 16384, 4098, std::nullopt},
        {Resolution::source, 1.5, 100, std::nullopt},
        {Resolution::source, 1.999, 100, std::nullopt},
        {Resolution::source, 100, 16385, std::nullopt},
        {Resolution::source, 100, 16384.5, std::nullopt},
        {Resolution::p720, nan, 100, std::nullopt},
        {Resolution::p720, 100, inf, std::nullopt},
        {Resolution::p1080, -1920, 1080, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(output(c.resolution, c.w, c.h), c.expected) << c.w << "x" << c.h << " " << rawValue(c.resolution).toStdString();
}

// Format gif with a long edge of 240 still yields the source size, merely evened from 1919x1079.
// gifLongEdge has no part in outputSize().
TEST(RecorderExportSettingsTest, OnlyTheResolutionDecidesTheOutputSize)
{
    RecorderExportSettings s;
    s.format = RecorderExportSettings::Format::gif;
    s.frameRate = RecorderExportSettings::FrameRate::fps30;
    s.quality = RecorderExportSettings::Quality::compact;
    s.gifLongEdge = 240;
    EXPECT_EQ(s.outputSize(QSizeF(1919, 1079)), QSizeF(1918, 1078));
}

// These names are what toJson() writes, so renaming one would make existing documents fail to
// decode. The order of allCases is fixed too; the default quality, best, comes last in it and not
// first.
TEST(RecorderExportSettingsTest, CasesAreListedInOrderWithTheirRawValues)
{
    using F = RecorderExportSettings::Format;
    using R = RecorderExportSettings::FrameRate;
    using Q = RecorderExportSettings::Quality;
    EXPECT_EQ(allCases<F>(), (std::vector<F>{F::mp4, F::gif}));
    EXPECT_EQ(allCases<Resolution>(), (std::vector<Resolution>{Resolution::source, Resolution::p1080, Resolution::p720}));
    EXPECT_EQ(allCases<R>(), (std::vector<R>{R::source, R::fps30, R::fps60}));
    EXPECT_EQ(allCases<Q>(), (std::vector<Q>{Q::compact, Q::balanced, Q::best}));
    const std::pair<QString, QString> raws[] = {
        {rawValue(F::mp4), QStringLiteral("mp4")},
        {rawValue(F::gif), QStringLiteral("gif")},
        {rawValue(Resolution::source), QStringLiteral("source")},
        {rawValue(Resolution::p1080), QStringLiteral("p1080")},
        {rawValue(Resolution::p720), QStringLiteral("p720")},
        {rawValue(R::source), QStringLiteral("source")},
        {rawValue(R::fps30), QStringLiteral("fps30")},
        {rawValue(R::fps60), QStringLiteral("fps60")},
        {rawValue(Q::compact), QStringLiteral("compact")},
        {rawValue(Q::balanced), QStringLiteral("balanced")},
        {rawValue(Q::best), QStringLiteral("best")},
    };
    for (const auto& [actual, expected] : raws)
        EXPECT_EQ(actual, expected);
    EXPECT_EQ(fromRawValue<Q>(QStringLiteral("balanced")), Q::balanced);
    EXPECT_EQ(fromRawValue<R>(QStringLiteral("fps60")), R::fps60);
}

// An entry must set a value other than the default, or it changes nothing. A field added to the
// settings needs its own entry.
TEST(RecorderExportSettingsTest, EqualityComparesEveryField)
{
    const RecorderExportSettings base;
    testsupport::expectEachChangeUnequal<RecorderExportSettings>(base, {
        [](auto& s) { s.format = RecorderExportSettings::Format::gif; },
        [](auto& s) { s.resolution = Resolution::p720; },
        [](auto& s) { s.frameRate = RecorderExportSettings::FrameRate::fps30; },
        [](auto& s) { s.quality = RecorderExportSettings::Quality::balanced; },
        [](auto& s) { s.gifLoops = false; },
        [](auto& s) { s.gifFPS = 20; },
        [](auto& s) { s.gifLongEdge = 480; },
    });
}

} // namespace
} // namespace pierlane
