/*
 * Checks how a zoom region is restored from JSON, written back and compared. The id and both ends
 * of the span are required, while the position and zoom have defaults and limits. Wrong types
 * refuse the region, but numbers out of range in the optional fields are repaired. Both helpers
 * serve the tables: one reports a refusal as an empty optional, the other builds a region under
 * one shared id.
 */
#include "recorder/capture/RecorderZoomRegion.h"

#include "foundation/Json.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <limits>
#include <optional>
#include <vector>

using namespace pierlane;

namespace {

// Upper case and without braces, because the write test compares the stored id with this very
// text.
const QString zoomRegionId = QStringLiteral("5B1C2C3E-8F0A-4D6B-9E2F-0123456789AB");

// Malformed text parses to an empty object and is then refused for its missing id. A row meant to
// fail for another reason therefore needs valid JSON, or it would pass without testing that
// reason.
std::optional<RecorderZoomRegion> decodedRegion(const char* text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text));
    try {
        return RecorderZoomRegion::fromJson(document.object());
    } catch (const JsonDecodeError&) {
        return std::nullopt;
    }
}

RecorderZoomRegion zoomRegion(double start, double end, double x, double y, double zoom)
{
    return RecorderZoomRegion{QUuid::fromString(zoomRegionId), start, end, x, y, zoom};
}

} // namespace

TEST(RecorderZoomRegion, ReadsAndRepairsTheStoredForm)
{
    struct Case {
        const char* name;
        const char* text;
        std::optional<RecorderZoomRegion> expected;
    };
    // A missing or null position reads as 0.5 and a missing or null zoom as 1.65. Zoom is held to
    // 1 to 2 and the position to 0 to 1, so zoom 3 becomes 2 and x -1 becomes 0. The span gets no
    // such repair: -3 to -7 stays negative and reversed, so code that uses a region can't rely on
    // start coming before end.
    const std::vector<Case> cases{
        {"all keys", R"({"id":"5B1C2C3E-8F0A-4D6B-9E2F-0123456789AB","start":2,"end":5,"x":0.25,"y":0.75,"zoom":1.4})",
         zoomRegion(2, 5, 0.25, 0.75, 1.4)},
        {"defaults", R"({"id":"5B1C2C3E-8F0A-4D6B-9E2F-0123456789AB","start":2,"end":5})",
         zoomRegion(2, 5, 0.5, 0.5, 1.65)},
        {"nulls are absent", R"({"id":"5B1C2C3E-8F0A-4D6B-9E2F-0123456789AB","start":2,"end":5,"x":null,"y":null,"zoom":null})",
         zoomRegion(2, 5, 0.5, 0.5, 1.65)},
        {"lower-case id", R"({"id":"5b1c2c3e-8f0a-4d6b-9e2f-0123456789ab","start":2,"end":5})",
         zoomRegion(2, 5, 0.5, 0.5, 1.65)},
        {"zoom above", R"({"id":"5B1C2C3E-8F0A-4D6B-9E2F-0123456789AB","start":2,"end":5,"zoom":3})",
         zoomRegion(2, 5, 0.5, 0.5, 2)},
        {"zoom below", R"({"id":"5B1C2C3E-8F0A-4D6B-9E2F-0123456789AB","start":2,"end":5,"zoom":0.2})",
         zoomRegion(2, 5, 0.5, 0.5, 1)},
        {"x below", R"({"id":"5B1C2C3E-8F0A-4D6B-9E2F-0123456789AB","start":2,"end":5,"x":-1})",
         zoomRegion(2, 5, 0, 0.5, 1.65)},
        {"y above", R"({"id":"5B1C2C3E-8F0A-4D6B-9E2F-0123456789AB","start":2,"end":5,"y":1.5})",
         zoomRegion(2, 5, 0.5, 1, 1.65)},
        {"span as stored", R"({"id":"5B1C2C3E-8F0A-4D6B-9E2F-0123456789AB","start":-3,"end":-7})",
         zoomRegion(-3, -7, 0.5, 0.5, 1.65)},
        {"other keys ignored", R"({"id":"5B1C2C3E-8F0A-4D6B-9E2F-0123456789AB","start":1,"end":2,"label":"x"})",
         zoomRegion(1, 2, 0.5, 0.5, 1.65)},
        {"no end", R"({"id":"5B1C2C3E-8F0A-4D6B-9E2F-0123456789AB","start":2})", std::nullopt},
        {"no start", R"({"id":"5B1C2C3E-8F0A-4D6B-9E2F-0123456789AB","end":2})", std::nullopt},
        {"no id", R"({"start":2,"end":5})", std::nullopt},
        {"null end", R"({"id":"5B1C2C3E-8F0A-4D6B-9E2F-0123456789AB","start":2,"end":null})", std::nullopt},
        {"id not a UUID", R"({"id":"region-1","start":2,"end":5})", std::nullopt},
        {"start as text", R"({"id":"5B1C2C3E-8F0A-4D6B-9E2F-0123456789AB","start":"2","end":5})", std::nullopt},
        {"zoom as text", R"({"id":"5B1C2C3E-8F0A-4D6B-9E2F-0123456789AB","start":2,"end":5,"zoom":"2"})", std::nullopt},
        {"x as Boolean", R"({"id":"5B1C2C3E-8F0A-4D6B-9E2F-0123456789AB","start":2,"end":5,"x":true})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodedRegion(c.text), c.expected);
    }
}

TEST(RecorderZoomRegion, NonFiniteNumbersTakeTheirDefaults)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Built as an object because JSON text has no form for these numbers. Negative infinity gives
    // y 0.5, not the lower limit 0, and infinite zoom gives 1.65, not 2: the default wins over the
    // clamp.
    const QJsonObject stored{
        {QStringLiteral("id"), zoomRegionId}, {QStringLiteral("start"), 1.0},   {QStringLiteral("end"), 4.0},
        {QStringLiteral("x"), nan},       {QStringLiteral("y"), -infinity}, {QStringLiteral("zoom"), infinity},
    };
    EXPECT_EQ(RecorderZoomRegion::fromJson(stored), zoomRegion(1, 4, 0.5, 0.5, 1.65));
}

TEST(RecorderZoomRegion, WritesAllSixKeysAndReadsBackEqual)
{
    // None of the optional values equals its default, so a key that was dropped would not read
    // back equal.
    const RecorderZoomRegion original = zoomRegion(0.125, 9.5, 0.3, 0.9, 1.2);
    const QJsonObject written = original.toJson();
    EXPECT_EQ(written.value(QStringLiteral("id")).toString(), zoomRegionId);
    EXPECT_EQ(written.value(QStringLiteral("start")).toDouble(), 0.125);
    EXPECT_EQ(written.value(QStringLiteral("end")).toDouble(), 9.5);
    EXPECT_EQ(written.value(QStringLiteral("x")).toDouble(), 0.3);
    EXPECT_EQ(written.value(QStringLiteral("y")).toDouble(), 0.9);
    EXPECT_EQ(written.value(QStringLiteral("zoom")).toDouble(), 1.2);
    // The lookups above would miss an additional key; the count catches it.
    EXPECT_EQ(written.size(), 6);
    // Goes through real text and not just the object, so the numbers must also survive being
    // printed and parsed.
    const QByteArray text = QJsonDocument(written).toJson(QJsonDocument::Compact);
    EXPECT_EQ(RecorderZoomRegion::fromJson(QJsonDocument::fromJson(text).object()), original);
}

TEST(RecorderZoomRegion, EqualityComparesEveryField)
{
    const RecorderZoomRegion base = zoomRegion(1, 2, 0.5, 0.5, 1.5);
    EXPECT_EQ(base, zoomRegion(1, 2, 0.5, 0.5, 1.5));
    // A difference of one ten-millionth already counts, so the comparison isn't a loose one.
    EXPECT_NE(base, zoomRegion(1.0000001, 2, 0.5, 0.5, 1.5));
    EXPECT_NE(base, zoomRegion(1, 2.5, 0.5, 0.5, 1.5));
    EXPECT_NE(base, zoomRegion(1, 2, 0.6, 0.5, 1.5));
    EXPECT_NE(base, zoomRegion(1, 2, 0.5, 0.4, 1.5));
    EXPECT_NE(base, zoomRegion(1, 2, 0.5, 0.5, 1.6));
    // The helper gives every region the same id, so the id is changed on a copy.
    RecorderZoomRegion other = base;
    other.id = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-000000000001"));
    EXPECT_NE(base, other);
}
