/*
 * Pins two style values of a recording, the frame around the picture and the webcam overlay. For
 * both, the default object and a JSON text must match in either direction, validate() is tried at
 * and just past its bounds, and equality is tried one field at a time. The frame style also has
 * enums with fixed raw strings and an optional media address, which get tests of their own.
 * Decoding judges keys, types and enum strings; validate() judges ranges and the kind of address.
 */
#include "foundation/Json.h"
#include "recorder/project/RecorderFrameStyle.h"
#include "recorder/project/RecorderRenderCheck.h"
#include "recorder/project/RecorderTestValues.h"
#include "recorder/project/RecorderWebcamStyle.h"

#include "support/JsonValueChecks.h"

#include <gtest/gtest.h>

#include <functional>

namespace pierlane {
namespace {

using test::inf;
using test::jsonObject;
using test::nan;
using test::passes;

// There is no mediaURL key, because the default has no media. Since toJson() must equal this
// object, an absent address is left out of the output, not written as null.
const char* const kDefaultFrameStyle = R"({"background":"gradient","secondColor":{"red":0.14,"green":0.24,"blue":0.62},
    "aspect":"Auto","blur":0,"shadow":0.35,"cropX":0,"cropY":0,"cropWidth":1,"cropHeight":1})";
// Unlike the frame style, this one has no optional key: these eight are the whole object.
const char* const kDefaultWebcamStyle = R"({"enabled":true,"roundness":0.5,"shadow":0.35,"margin":0.04,
    "zoomReactive":true,"customPosition":false,"x":0.85,"y":0.15})";

RecorderFrameStyle frameStyle(const std::function<void(RecorderFrameStyle&)>& change)
{
    // Starts from the default, which is itself valid, so a refusal in the bounds table comes from
    // the fields that row changed.
    RecorderFrameStyle s;
    change(s);
    return s;
}

RecorderWebcamStyle webcamStyle(const std::function<void(RecorderWebcamStyle&)>& change)
{
    // The same scheme as frameStyle(): a valid default with only the named fields changed.
    RecorderWebcamStyle s;
    change(s);
    return s;
}

TEST(RecorderFrameStyleTest, TheDefaultIsTheDocumentedStyleAndRoundTrips)
{
    const RecorderFrameStyle style;
    // Decoding is compared with a default-constructed object, so changing a default in the struct
    // means changing the JSON text too.
    EXPECT_EQ(RecorderFrameStyle::fromJson(jsonObject(kDefaultFrameStyle)), style);
    EXPECT_EQ(style.toJson(), jsonObject(kDefaultFrameStyle));
    EXPECT_TRUE(passes([&] { style.validate(); }));
    EXPECT_EQ(RecorderFrameStyle::fromJson(style.toJson()), style);

    RecorderFrameStyle withMedia;
    withMedia.background = RecorderFrameStyle::Background::image;
    withMedia.mediaURL = QUrl::fromLocalFile(QStringLiteral("/pics/sky blue.png"));
    // The space must be written as %20. QUrl::toString() shows it as a plain space by default, so
    // the style has to ask for the encoded form.
    EXPECT_EQ(withMedia.toJson().value(QStringLiteral("mediaURL")).toString(),
        QStringLiteral("file:///pics/sky%20blue.png"));
    EXPECT_EQ(RecorderFrameStyle::fromJson(withMedia.toJson()), withMedia);
}

TEST(RecorderFrameStyleTest, EveryKeyButTheMediaIsRequired)
{
    const QJsonObject full = jsonObject(kDefaultFrameStyle);
    // The object passed in holds only the required keys, which keeps the optional mediaURL out of
    // this check.
    testsupport::expectEveryKeyRequired(full, [](const QJsonObject& o) { return RecorderFrameStyle::fromJson(o); });
    QJsonObject nullMedia = full;
    // An explicit null and a missing key both decode to no media.
    nullMedia.insert(QStringLiteral("mediaURL"), QJsonValue::Null);
    EXPECT_EQ(RecorderFrameStyle::fromJson(nullMedia).mediaURL, std::nullopt);
    EXPECT_EQ(RecorderFrameStyle::fromJson(full).mediaURL, std::nullopt);
}

// Raw strings are case-sensitive and are not the enumerators' names: Aspect::source is stored as
// Auto, so the text source is refused, and so is auto. A ratio outside the list, such as 16:10, is
// an error and does not fall back to a default.
TEST(RecorderFrameStyleTest, RawValuesAreReadExactly)
{
    struct Case {
        const char* key;
        const char* raw;
        bool decodes;
    };
    const Case cases[] = {
        {"aspect", "Auto", true},
        {"aspect", "16:9", true},
        {"aspect", "9:16", true},
        {"aspect", "1:1", true},
        {"aspect", "4:3", true},
        {"aspect", "4:5", true},
        {"aspect", "source", false},
        {"aspect", "auto", false},
        {"aspect", "16:10", false},
        {"background", "solid", true},
        {"background", "blurred", true},
        {"background", "Gradient", false},
        {"background", "SOLID", false},
        {"background", "picture", false},
    };
    for (const Case& c : cases) {
        QJsonObject object = jsonObject(kDefaultFrameStyle);
        // insert() replaces the value already under that key, so the rest of the object stays
        // valid and only this string can cause the error.
        object.insert(QString::fromUtf8(c.key), QString::fromUtf8(c.raw));
        if (c.decodes)
            EXPECT_NO_THROW(RecorderFrameStyle::fromJson(object)) << c.raw;
        else
            EXPECT_THROW(RecorderFrameStyle::fromJson(object), JsonDecodeError) << c.raw;
    }
    // A value of the wrong JSON type raises the same error as an unknown string; the number is not
    // converted to text.
    QJsonObject numberAspect = jsonObject(kDefaultFrameStyle);
    numberAspect.insert(QStringLiteral("aspect"), 1.5);
    EXPECT_THROW(RecorderFrameStyle::fromJson(numberAspect), JsonDecodeError);
}

TEST(RecorderFrameStyleTest, CasesAreListedInOrderWithTheirRawValues)
{
    using A = RecorderFrameStyle::Aspect;
    using B = RecorderFrameStyle::Background;
    // The order is part of the expectation, so moving an entry fails here even if its raw string
    // stays the same.
    EXPECT_EQ(allCases<A>(), (std::vector<A>{A::source, A::wide, A::tall, A::square, A::classic, A::portrait}));
    EXPECT_EQ(allCases<B>(), (std::vector<B>{B::solid, B::gradient, B::image, B::video, B::blurred}));
    const std::pair<A, const char*> aspects[] = {{A::source, "Auto"}, {A::wide, "16:9"}, {A::tall, "9:16"},
        {A::square, "1:1"}, {A::classic, "4:3"}, {A::portrait, "4:5"}};
    // Both directions are checked, because a string that is written but not read back would make a
    // saved style unreadable.
    for (const auto& [aspect, raw] : aspects) {
        EXPECT_EQ(rawValue(aspect), QString::fromUtf8(raw));
        EXPECT_EQ(fromRawValue<A>(QString::fromUtf8(raw)), aspect);
    }
    const std::pair<B, const char*> backgrounds[] = {{B::solid, "solid"}, {B::gradient, "gradient"},
        {B::image, "image"}, {B::video, "video"}, {B::blurred, "blurred"}};
    for (const auto& [background, raw] : backgrounds) {
        EXPECT_EQ(rawValue(background), QString::fromUtf8(raw));
        EXPECT_EQ(fromRawValue<B>(QString::fromUtf8(raw)), background);
    }
}

// Offset plus size of the crop may reach 1 with a tiny excess: 0.5 + 0.5000005 is 5e-7 over and
// passes, 0.5 + 0.500002 is 2e-6 over and fails. That tolerance covers the sum only; a colour
// component of 1.0000001 or a crop width of 0.0999 is refused. Negative zero passes because it
// compares equal to 0.
TEST(RecorderFrameStyleTest, BoundsAreInclusiveAndOnePastIsRefused)
{
    using B = RecorderFrameStyle::Background;
    struct Case {
        const char* name;
        RecorderFrameStyle style;
        bool passes;
    };
    // The negative offsets come with a size of 0.5, so the sum, 0.49, is within range and only the
    // sign can be the cause. The last rows show that background and media are not tied together: a
    // solid background may keep a local address, and an image background may have none.
    const Case cases[] = {
        {"blur 40", frameStyle([](auto& s) { s.blur = 40; }), true},
        {"blur 40.0001", frameStyle([](auto& s) { s.blur = 40.0001; }), false},
        {"blur negative zero", frameStyle([](auto& s) { s.blur = -0.0; }), true},
        {"blur negative", frameStyle([](auto& s) { s.blur = -0.01; }), false},
        {"blur NaN", frameStyle([](auto& s) { s.blur = nan; }), false},
        {"shadow 1", frameStyle([](auto& s) { s.shadow = 1; }), true},
        {"shadow 1.01", frameStyle([](auto& s) { s.shadow = 1.01; }), false},
        {"shadow 0", frameStyle([](auto& s) { s.shadow = 0; }), true},
        {"invalid second colour", frameStyle([](auto& s) { s.secondColor.green = 1.0000001; }), false},
        {"crop width 0.1", frameStyle([](auto& s) { s.cropWidth = 0.1; }), true},
        {"crop width 0.0999", frameStyle([](auto& s) { s.cropWidth = 0.0999; }), false},
        {"crop height 0.0999", frameStyle([](auto& s) { s.cropHeight = 0.0999; }), false},
        {"crop x 0.9 width 0.1", frameStyle([](auto& s) { s.cropX = 0.9; s.cropWidth = 0.1; }), true},
        {"crop x 0.5 width 0.5000005", frameStyle([](auto& s) { s.cropX = 0.5; s.cropWidth = 0.5000005; }), true},
        {"crop x 0.5 width 0.500002", frameStyle([](auto& s) { s.cropX = 0.5; s.cropWidth = 0.500002; }), false},
        {"crop y 0.5 height 0.5000005", frameStyle([](auto& s) { s.cropY = 0.5; s.cropHeight = 0.5000005; }), true},
        {"crop y 0.5 height 0.500002", frameStyle([](auto& s) { s.cropY = 0.5; s.cropHeight = 0.500002; }), false},
        {"crop x negative", frameStyle([](auto& s) { s.cropX = -0.01; s.cropWidth = 0.5; }), false},
        {"crop y negative", frameStyle([](auto& s) { s.cropY = -0.01; s.cropHeight = 0.5; }), false},
        {"crop x infinite", frameStyle([](auto& s) { s.cropX = inf; }), false},
        {"crop height NaN", frameStyle([](auto& s) { s.cropHeight = nan; }), false},
        {"web media", frameStyle([](auto& s) { s.mediaURL = QUrl(QStringLiteral("https://e.com/a.png")); }), false},
        {"solid background with local media",
            frameStyle([](auto& s) { s.background = B::solid; s.mediaURL = QUrl(QStringLiteral("file:///a.png")); }),
            true},
        {"image background without media", frameStyle([](auto& s) { s.background = B::image; }), true},
    };
    // The name is added to the message because all rows share this one check.
    for (const Case& c : cases)
        EXPECT_EQ(passes([&] { c.style.validate(); }), c.passes) << c.name;
}

TEST(RecorderFrameStyleTest, EqualityComparesEveryField)
{
    const RecorderFrameStyle base;
    // Every value differs from the default, and secondColor.red shows that the comparison reaches
    // into the nested colour. A new field needs a line here, or leaving it out of the comparison
    // would go unnoticed.
    testsupport::expectEachChangeUnequal<RecorderFrameStyle>(base, {
        [](auto& s) { s.background = RecorderFrameStyle::Background::solid; },
        [](auto& s) { s.secondColor.red = 0.5; },
        [](auto& s) { s.mediaURL = QUrl(QStringLiteral("file:///a.png")); },
        [](auto& s) { s.aspect = RecorderFrameStyle::Aspect::square; },
        [](auto& s) { s.blur = 1; },
        [](auto& s) { s.shadow = 0.5; },
        [](auto& s) { s.cropX = 0.1; },
        [](auto& s) { s.cropY = 0.1; },
        [](auto& s) { s.cropWidth = 0.5; },
        [](auto& s) { s.cropHeight = 0.5; },
    });
}

TEST(RecorderWebcamStyleTest, TheDefaultIsTheDocumentedStyleAndRoundTrips)
{
    const RecorderWebcamStyle style;
    // Both directions are compared with the JSON text, so decoding that text and encoding it again
    // gives the same object.
    EXPECT_EQ(RecorderWebcamStyle::fromJson(jsonObject(kDefaultWebcamStyle)), style);
    EXPECT_EQ(style.toJson(), jsonObject(kDefaultWebcamStyle));
    EXPECT_TRUE(passes([&] { style.validate(); }));
}

TEST(RecorderWebcamStyleTest, EveryKeyIsRequired)
{
    const QJsonObject full = jsonObject(kDefaultWebcamStyle);
    testsupport::expectEveryKeyRequired(full, [](const QJsonObject& o) { return RecorderWebcamStyle::fromJson(o); });
}

// Roundness, shadow, margin, x and y each have to lie from 0 to 1, with no tolerance: a roundness
// of 1.0000001 is refused.
TEST(RecorderWebcamStyleTest, BoundsAreInclusiveAndOnePastIsRefused)
{
    struct Case {
        const char* name;
        RecorderWebcamStyle style;
        bool passes;
    };
    // The first row sits on three bounds at once. Turning the webcam off does not relax the rule:
    // x = 2 is still refused, so a hidden overlay needs valid numbers too. The three flags
    // themselves are free in any combination.
    const Case cases[] = {
        {"margin 1, x 1, y 0", webcamStyle([](auto& s) { s.margin = 1; s.x = 1; s.y = 0; }), true},
        {"roundness 1.0000001", webcamStyle([](auto& s) { s.roundness = 1.0000001; }), false},
        {"roundness negative", webcamStyle([](auto& s) { s.roundness = -0.0001; }), false},
        {"shadow past 1", webcamStyle([](auto& s) { s.shadow = 1.01; }), false},
        {"margin NaN", webcamStyle([](auto& s) { s.margin = nan; }), false},
        {"x past 1", webcamStyle([](auto& s) { s.x = 1.0001; }), false},
        {"y infinite", webcamStyle([](auto& s) { s.y = inf; }), false},
        {"y negative zero", webcamStyle([](auto& s) { s.y = -0.0; }), true},
        {"disabled is still checked", webcamStyle([](auto& s) { s.enabled = false; s.x = 2; }), false},
        {"flags are not checked",
            webcamStyle([](auto& s) { s.enabled = false; s.zoomReactive = false; s.customPosition = true; }), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(passes([&] { c.style.validate(); }), c.passes) << c.name;
}

TEST(RecorderWebcamStyleTest, EqualityComparesEveryField)
{
    const RecorderWebcamStyle base;
    // The flags are flipped and the numbers moved off their defaults, for example roundness from
    // 0.5 to 0.2, so each line differs from the base in exactly one field.
    testsupport::expectEachChangeUnequal<RecorderWebcamStyle>(base, {
        [](auto& s) { s.enabled = false; },
        [](auto& s) { s.roundness = 0.2; },
        [](auto& s) { s.shadow = 0.2; },
        [](auto& s) { s.margin = 0.2; },
        [](auto& s) { s.zoomReactive = false; },
        [](auto& s) { s.customPosition = true; },
        [](auto& s) { s.x = 0.2; },
        [](auto& s) { s.y = 0.2; },
    });
}

} // namespace
} // namespace pierlane
