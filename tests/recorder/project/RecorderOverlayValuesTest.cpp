/*
 * Checks the values drawn over or around a recording: colours, annotations, frame options, webcam
 * segments and positions, and the render errors. For most types the tests form a pair, one for
 * decoding, which settles which keys are required and which have defaults, and one for
 * validated(), which settles the numeric limits. Rows start from a valid value and usually spoil
 * one part of it, so a failure points at a single rule. Values that pass must come back from
 * validated() unchanged.
 */
#include "foundation/Json.h"
#include "recorder/project/RecorderAnnotation.h"
#include "recorder/project/RecorderFrameOptions.h"
#include "recorder/project/RecorderTestValues.h"
#include "recorder/project/RecorderRenderCheck.h"
#include "recorder/project/RecorderRenderColor.h"
#include "recorder/project/RecorderRenderError.h"
#include "recorder/project/RecorderWebcamPlacement.h"

#include "support/JsonValueChecks.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace pierlane {
namespace {

using test::jsonObject;
using test::passes;

using test::inf;
using test::nan;

// Applies one change to a default annotation, which is itself valid, so a refusal can be put down
// to that change. A new id is made on each call, so two results are unequal even with the same
// change.
RecorderAnnotation annotation(const std::function<void(RecorderAnnotation&)>& change)
{
    RecorderAnnotation a;
    change(a);
    return a;
}

// The components are pushed past 1 one at a time, so a check that forgets one of them is caught.
// Negative zero passes because it compares equal to 0.
TEST(RecorderRenderColorTest, ValidOnlyWithFiniteComponentsWithinZeroToOne)
{
    struct Case {
        RecorderRenderColor color;
        bool valid;
    };
    const Case cases[] = {
        {{0, 0, 0}, true},
        {{1, 1, 1}, true},
        {{-0.0, 0.5, 1}, true},
        {{1.0000001, 0, 0}, false},
        {{0, 1.0000001, 0}, false},
        {{0, 0, 1.0000001}, false},
        {{-0.0001, 0, 0}, false},
        {{nan, 0, 0}, false},
        {{0, inf, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.color.isValid(), c.valid) << c.color.red << " " << c.color.green << " " << c.color.blue;
}

// A colour has no default for a single component, and null counts as missing. A partly written
// colour is therefore an error and is not filled up with zeros.
TEST(RecorderRenderColorTest, EveryComponentIsRequiredWhenDecoding)
{
    EXPECT_EQ(RecorderRenderColor::fromJson(jsonObject(R"({"red":0.1,"green":0.2,"blue":0.3})")),
        (RecorderRenderColor{0.1, 0.2, 0.3}));
    const char* documents[] = {
        R"({"red":0.1,"green":0.2})",
        R"({"red":0.1,"blue":0.3})",
        R"({"green":0.2,"blue":0.3})",
        R"({"red":0.1,"green":0.2,"blue":null})",
        R"({"red":0.1,"green":"0.2","blue":0.3})",
    };
    for (const char* document : documents)
        EXPECT_THROW(RecorderRenderColor::fromJson(jsonObject(document)), JsonDecodeError) << document;
}

// Positions run from 0 to 1, width from 0.02 to 1 and font size from 0.01 to 0.15, ends included.
// Text must hold something besides white space and take at most 2,048 bytes of UTF-8. The table
// has no upper limit for the end time: 1e9 seconds passes, since an annotation does not know its
// timeline.
TEST(RecorderAnnotationTest, BoundsAreInclusiveAndOnePastIsRefused)
{
    const QString bytes2048(2048, QLatin1Char('a'));
    // 682 three-byte characters and two ASCII letters: 2,048 bytes in 684 characters.
    const QString wide2048 = QString(682, QChar(0x20AC)) + QStringLiteral("ab");
    struct Case {
        const char* name;
        RecorderAnnotation value;
        bool passes;
    };
    // The wide text with one more letter has 685 characters but 2,049 bytes, so a limit that
    // counted characters would let it through. The limit applies to the text as it stands: 2,048
    // letters and a trailing blank are refused although trimming would make them fit. A picture
    // must be a local file whatever the kind is, yet an image annotation without a picture passes,
    // so code that draws one has to cope with that.
    const Case cases[] = {
        {"the default", RecorderAnnotation{}, true},
        {"start 0 with a later end", annotation([](auto& a) { a.start = 0; a.end = 1e9; }), true},
        {"start equal to end", annotation([](auto& a) { a.start = 2; a.end = 2; }), false},
        {"start after end", annotation([](auto& a) { a.start = 3; a.end = 2; }), false},
        {"negative start", annotation([](auto& a) { a.start = -0.001; }), false},
        {"infinite end", annotation([](auto& a) { a.end = inf; }), false},
        {"NaN start", annotation([](auto& a) { a.start = nan; }), false},
        {"x 1 and y 0", annotation([](auto& a) { a.x = 1; a.y = 0; }), true},
        {"x past 1", annotation([](auto& a) { a.x = 1.0001; }), false},
        {"y below 0", annotation([](auto& a) { a.y = -0.0001; }), false},
        {"NaN y", annotation([](auto& a) { a.y = nan; }), false},
        {"blank text", annotation([](auto& a) { a.text = QStringLiteral(" \n\t \r\n "); }), false},
        {"empty text", annotation([](auto& a) { a.text.clear(); }), false},
        {"padded text", annotation([](auto& a) { a.text = QStringLiteral("  hi \n"); }), true},
        {"2,048 bytes", annotation([&](auto& a) { a.text = bytes2048; }), true},
        {"2,049 bytes", annotation([&](auto& a) { a.text = bytes2048 + QLatin1Char('a'); }), false},
        {"2,048 bytes of wide characters", annotation([&](auto& a) { a.text = wide2048; }), true},
        {"2,049 bytes in fewer characters", annotation([&](auto& a) { a.text = wide2048 + QLatin1Char('c'); }), false},
        {"2,049 bytes counting surrounding blanks",
            annotation([&](auto& a) { a.text = bytes2048 + QLatin1Char(' '); }), false},
        {"invalid colour", annotation([](auto& a) { a.color = {1.0000001, 0, 0}; }), false},
        {"width 0.02", annotation([](auto& a) { a.width = 0.02; }), true},
        {"width 0.019", annotation([](auto& a) { a.width = 0.019; }), false},
        {"width 1", annotation([](auto& a) { a.width = 1; }), true},
        {"width past 1", annotation([](auto& a) { a.width = 1.001; }), false},
        {"height 0.02", annotation([](auto& a) { a.height = 0.02; }), true},
        {"height 0.019", annotation([](auto& a) { a.height = 0.019; }), false},
        {"height NaN", annotation([](auto& a) { a.height = nan; }), false},
        {"font size 0.15", annotation([](auto& a) { a.fontSize = 0.15; }), true},
        {"font size 0.151", annotation([](auto& a) { a.fontSize = 0.151; }), false},
        {"font size 0.01", annotation([](auto& a) { a.fontSize = 0.01; }), true},
        {"font size 0.0099", annotation([](auto& a) { a.fontSize = 0.0099; }), false},
        {"web picture", annotation([](auto& a) { a.imageURL = QUrl(QStringLiteral("https://e.com/p.png")); }), false},
        {"local picture on a text annotation",
            annotation([](auto& a) { a.imageURL = QUrl(QStringLiteral("file:///p.png")); }), true},
        {"image annotation without a picture", annotation([](auto& a) { a.kind = RecorderAnnotation::Kind::image; }),
            true},
    };
    for (const Case& c : cases) {
        // The inner comparison runs when validated() returns and shows that it hands the value
        // back untouched, with the padding of "  hi \n" still there. For a refused row the
        // exception leaves before comparing.
        EXPECT_EQ(passes([&] { EXPECT_EQ(c.value.validated(), c.value); }), c.passes) << c.name;
    }
}

// id, start and end are given because they have no default when decoding. The null x and imageURL
// behave like absent keys: x becomes 0.5 and the picture stays empty.
TEST(RecorderAnnotationTest, DecodesWithDeclaredDefaultsBesidesTheRequiredKeys)
{
    const RecorderAnnotation a = RecorderAnnotation::fromJson(
        jsonObject(R"({"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","start":1,"end":2,"imageURL":null,"x":null})"));
    EXPECT_EQ(a.id, QUuid(QStringLiteral("6B29FC40-CA47-1067-B31D-00DD010662DA")));
    EXPECT_EQ(a.start, 1);
    EXPECT_EQ(a.end, 2);
    EXPECT_EQ(a.text, QStringLiteral("Text"));
    EXPECT_EQ(a.x, 0.5);
    EXPECT_EQ(a.y, 0.75);
    EXPECT_EQ(a.kind, RecorderAnnotation::Kind::text);
    EXPECT_EQ(a.imageURL, std::nullopt);
    EXPECT_EQ(a.width, 0.28);
    EXPECT_EQ(a.height, 0.14);
    EXPECT_EQ(a.color, (RecorderRenderColor{1, 1, 1}));
    EXPECT_EQ(a.fontSize, 0.035);
}

// A new object runs from 0 to 3 seconds, although a document must state both times. Two new
// annotations have different ids, so they are never equal.
TEST(RecorderAnnotationTest, AFreshAnnotationCarriesTheDeclaredDefaults)
{
    const RecorderAnnotation a;
    EXPECT_FALSE(a.id.isNull());
    EXPECT_EQ(a.start, 0);
    EXPECT_EQ(a.end, 3);
    EXPECT_EQ(a.text, QStringLiteral("Text"));
    EXPECT_NE(RecorderAnnotation{}.id, RecorderAnnotation{}.id);
}

// Unlike a clip, an annotation without an id is refused and does not get a new one. Kinds are
// matched with case, so "Text" fails where "text" works. A colour must be an object with its three
// components; an array of three numbers is not accepted.
TEST(RecorderAnnotationTest, DecodingFailsOnRequiredKeysWrongTypesAndUnknownKinds)
{
    const char* documents[] = {
        R"({"start":1,"end":2})",
        R"({"id":null,"start":1,"end":2})",
        R"({"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","end":2})",
        R"({"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","start":1})",
        R"({"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","start":1,"end":2,"kind":"circle"})",
        R"({"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","start":1,"end":2,"kind":"Text"})",
        R"({"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","start":1,"end":2,"text":5})",
        R"({"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","start":1,"end":2,"width":"0.3"})",
        R"({"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","start":1,"end":2,"color":{"red":1,"green":1}})",
        R"({"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","start":1,"end":2,"color":[1,1,1]})",
        R"({"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","start":1,"end":2,"imageURL":3})",
    };
    for (const char* document : documents)
        EXPECT_THROW(RecorderAnnotation::fromJson(jsonObject(document)), JsonDecodeError) << document;
}

// The table doubles as the expected order of allCases, so a new kind needs a row at the matching
// place. The names are the ones found under "kind" in a document.
TEST(RecorderAnnotationTest, KindsReadTheirRawValues)
{
    using K = RecorderAnnotation::Kind;
    const std::pair<K, const char*> cases[] = {
        {K::text, "text"}, {K::arrow, "arrow"}, {K::rectangle, "rectangle"}, {K::ellipse, "ellipse"},
        {K::image, "image"}};
    std::vector<K> order;
    for (const auto& [kind, raw] : cases) {
        EXPECT_EQ(rawValue(kind), QString::fromUtf8(raw));
        EXPECT_EQ(fromRawValue<K>(QString::fromUtf8(raw)), kind);
        order.push_back(kind);
    }
    EXPECT_EQ(allCases<K>(), order);
}

// There are twelve fields, and an absent picture is left out and not written as null, which leaves
// eleven keys. Reading the object back restores the empty picture.
TEST(RecorderAnnotationTest, EncodesEveryFieldAndLeavesAnAbsentPictureOut)
{
    RecorderAnnotation a;
    a.id = QUuid(QStringLiteral("6b29fc40-ca47-1067-b31d-00dd010662da"));
    a.kind = RecorderAnnotation::Kind::ellipse;
    QJsonObject object = a.toJson();
    EXPECT_FALSE(object.contains(QStringLiteral("imageURL")));
    EXPECT_EQ(object.value(QStringLiteral("id")).toString(), QStringLiteral("6B29FC40-CA47-1067-B31D-00DD010662DA"));
    EXPECT_EQ(object.value(QStringLiteral("kind")).toString(), QStringLiteral("ellipse"));
    EXPECT_EQ(object.value(QStringLiteral("color")).toObject(), jsonObject(R"({"red":1,"green":1,"blue":1})"));
    EXPECT_EQ(object.size(), 11);
    EXPECT_EQ(RecorderAnnotation::fromJson(object), a);

    // The space in the path is written as %20 and must lead back to the same URL when decoded.
    a.imageURL = QUrl::fromLocalFile(QStringLiteral("/p/a b.png"));
    object = a.toJson();
    EXPECT_EQ(object.value(QStringLiteral("imageURL")).toString(), QStringLiteral("file:///p/a%20b.png"));
    EXPECT_EQ(RecorderAnnotation::fromJson(object), a);
}

// An entry has to differ from the default for its field, or it proves nothing. x appears twice:
// once with another number and once with NaN, which compares unequal to anything. For the colour,
// a change in blue alone must be noticed.
TEST(RecorderAnnotationTest, EqualityComparesEveryField)
{
    const RecorderAnnotation base;
    testsupport::expectEachChangeUnequal<RecorderAnnotation>(base, {
        [](auto& a) { a.id = QUuid::createUuid(); },
        [](auto& a) { a.start = 0.5; },
        [](auto& a) { a.end = 4; },
        [](auto& a) { a.text = QStringLiteral("Other"); },
        [](auto& a) { a.x = 0.4; },
        [](auto& a) { a.y = 0.4; },
        [](auto& a) { a.kind = RecorderAnnotation::Kind::arrow; },
        [](auto& a) { a.imageURL = QUrl(QStringLiteral("file:///p.png")); },
        [](auto& a) { a.width = 0.3; },
        [](auto& a) { a.height = 0.3; },
        [](auto& a) { a.color.blue = 0.5; },
        [](auto& a) { a.fontSize = 0.04; },
        [](auto& a) { a.x = nan; },
    });
    // Copying keeps the id, whereas building a second default annotation would not; without this
    // an equality that always said no would pass the test.
    EXPECT_EQ(RecorderAnnotation(base), base);
}

// The defaults are written out as numbers so that a changed default shows up here. Null keys give
// the same result as an empty object.
TEST(RecorderFrameOptionsTest, AnEmptyObjectDecodesToTheDefaults)
{
    const RecorderFrameOptions options = RecorderFrameOptions::fromJson(QJsonObject{});
    EXPECT_EQ(options.padding, 0.055);
    EXPECT_EQ(options.cornerRadius, 0.0275);
    EXPECT_EQ(options.background, (RecorderRenderColor{0.075, 0.08, 0.09}));
    EXPECT_EQ(options, RecorderFrameOptions{});
    EXPECT_EQ(RecorderFrameOptions::fromJson(
                  jsonObject(R"({"padding":null,"cornerRadius":null,"background":null})")),
        RecorderFrameOptions{});
    // The aggregate takes padding, corner radius and background in that order. The first two are
    // both plain numbers, so swapping them would compile; the different values 0.1 and 0.2 reveal
    // it.
    const RecorderFrameOptions given = RecorderFrameOptions::fromJson(
        jsonObject(R"({"padding":0.1,"cornerRadius":0.2,"background":{"red":1,"green":0,"blue":0}})"));
    EXPECT_EQ(given, (RecorderFrameOptions{0.1, 0.2, {1, 0, 0}}));
    EXPECT_EQ(RecorderFrameOptions::fromJson(given.toJson()), given);
}

// A background that is present must be complete: with blue missing, decoding fails and does not
// fall back to the default colour.
TEST(RecorderFrameOptionsTest, MistypedValuesFailToDecode)
{
    const char* documents[] = {
        R"({"padding":"0.1"})",
        R"({"cornerRadius":true})",
        R"({"background":{"red":1,"green":0}})",
        R"({"background":"black"})",
    };
    for (const char* document : documents)
        EXPECT_THROW(RecorderFrameOptions::fromJson(jsonObject(document)), JsonDecodeError) << document;
}

// Padding runs from 0 to 0.3 and the corner radius from 0 to 0.5, ends included. The last row has
// good numbers and a blue of 1.01, so validated() has to check the colour as well.
TEST(RecorderFrameOptionsTest, BoundsAreInclusiveAndOnePastIsRefused)
{
    struct Case {
        RecorderFrameOptions value;
        bool passes;
    };
    // The same grey as the default background, valid in itself, so the two numbers beside it
    // decide the result.
    const RecorderRenderColor grey{0.075, 0.08, 0.09};
    const Case cases[] = {
        {{}, true},
        {{0, 0, grey}, true},
        {{0.3, 0.5, grey}, true},
        {{0.31, 0.0275, grey}, false},
        {{-0.01, 0.0275, grey}, false},
        {{nan, 0.0275, grey}, false},
        {{0.055, 0.51, grey}, false},
        {{0.055, -0.01, grey}, false},
        {{0.055, inf, grey}, false},
        {{0.055, 0.0275, {0, 0, 1.01}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(passes([&] { EXPECT_EQ(c.value.validated(), c.value); }), c.passes) << c.value.padding << " "
                                                                                        << c.value.cornerRadius;
}

// Puts the URL last so that it can be left out, although it is the first member of the segment.
// The four numbers are easy to swap: the source range comes first, then the place on the timeline,
// then the speed.
RecorderWebcamSegment segment(double sourceStart, double sourceEnd, double timelineStart, double speed,
    const char* url = "file:///m/cam.mp4")
{
    return RecorderWebcamSegment{QUrl(QString::fromUtf8(url)), sourceStart, sourceEnd, timelineStart, speed};
}

TEST(RecorderWebcamSegmentTest, BoundsAreInclusiveAndOnePastIsRefused)
{
    struct Case {
        const char* name;
        RecorderWebcamSegment value;
        bool passes;
    };
    // The duration on the timeline is (sourceEnd - sourceStart) / speed, and it must be finite
    // too. In the overflow row the inputs are finite, but 1.7e308 / 0.25 is 6.8e308, beyond the
    // largest double, and becomes infinity. Testing the inputs one by one would miss that.
    const Case cases[] = {
        {"plain", segment(0, 10, 0, 1), true},
        {"slowest speed", segment(0, 10, 0, 0.25), true},
        {"fastest speed", segment(0, 10, 0, 4), true},
        {"too slow", segment(0, 10, 0, 0.24), false},
        {"too fast", segment(0, 10, 0, 4.01), false},
        {"NaN speed", segment(0, 10, 0, nan), false},
        {"empty source range", segment(3, 3, 0, 1), false},
        {"reversed source range", segment(4, 3, 0, 1), false},
        {"negative source start", segment(-0.1, 3, 0, 1), false},
        {"negative timeline start", segment(0, 3, -0.1, 1), false},
        {"infinite source end", segment(0, inf, 0, 1), false},
        {"NaN timeline start", segment(0, 3, nan, 1), false},
        {"duration overflowing to infinity", segment(0, 1.7e308, 0, 0.25), false},
        {"web source", segment(0, 3, 0, 1, "https://e.com/cam.mp4"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(passes([&] { EXPECT_EQ(c.value.validated(), c.value); }), c.passes) << c.name;
}

// No key has a default, not even speed, which a clip may leave out. The range from 1 to 5 at speed
// 2 lasts (5 - 1) / 2 = 2 seconds on the timeline. Encoding must give back the same object, with
// no key added or lost.
TEST(RecorderWebcamSegmentTest, EveryKeyIsRequiredWhenDecoding)
{
    const QJsonObject full =
        jsonObject(R"({"sourceURL":"file:///m/cam.mp4","sourceStart":1,"sourceEnd":5,"timelineStart":2,"speed":2})");
    const RecorderWebcamSegment decoded = RecorderWebcamSegment::fromJson(full);
    EXPECT_EQ(decoded, segment(1, 5, 2, 2));
    EXPECT_DOUBLE_EQ(decoded.timelineDuration(), 2);
    EXPECT_EQ(RecorderWebcamSegment::fromJson(decoded.toJson()), decoded);
    EXPECT_EQ(decoded.toJson(), full);
    testsupport::expectEveryKeyRequired(full, [](const QJsonObject& o) { return RecorderWebcamSegment::fromJson(o); });
}

// An unknown name gives std::nullopt and does not throw, so the caller decides what to do with it.
// "BottomRight" differs from a real name by one capital and is still unknown.
TEST(RecorderWebcamPositionTest, CasesReadTheirRawValuesAndOthersAreUnknown)
{
    using P = RecorderWebcamPosition;
    const std::pair<P, const char*> cases[] = {
        {P::bottomRight, "bottomRight"}, {P::bottomLeft, "bottomLeft"}, {P::topRight, "topRight"},
        {P::topLeft, "topLeft"}};
    std::vector<P> order;
    for (const auto& [position, raw] : cases) {
        EXPECT_EQ(rawValue(position), QString::fromUtf8(raw));
        EXPECT_EQ(fromRawValue<P>(QString::fromUtf8(raw)), position);
        order.push_back(position);
    }
    EXPECT_EQ(allCases<P>(), order);
    EXPECT_EQ(fromRawValue<P>(QStringLiteral("BottomRight")), std::nullopt);
    EXPECT_EQ(fromRawValue<P>(QStringLiteral("center")), std::nullopt);
}

// gifLimit is the error that carries its own text, placed after a fixed prefix. With a null string
// the prefix remains, including its trailing space. The exception has to repeat the sentence of
// its error exactly.
TEST(RecorderRenderErrorTest, DescriptionsAreTheSentencesShown)
{
    struct Case {
        RecorderRenderError error;
        const char* description;
    };
    const Case cases[] = {
        {RecorderRenderError::gifLimit(QStringLiteral("This milestone exports MP4 only.")),
            "GIF export limit: This milestone exports MP4 only."},
        {RecorderRenderError::gifLimit(QString()), "GIF export limit: "},
        {RecorderRenderError::invalidOptions(), "The render settings contain an invalid value."},
        {RecorderRenderError::unsupportedComposition(), "The timeline contains unsupported video instructions."},
        {RecorderRenderError::missingWebcam(), "A webcam companion is missing or does not cover its timeline segment."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.errorDescription(), QString::fromUtf8(c.description));
        EXPECT_EQ(RecorderRenderException(c.error).errorDescription(), QString::fromUtf8(c.description));
        // what() is compared as a C string. Its pointer belongs to the temporary exception, which
        // lives until the comparison is done; storing the pointer for later use would leave it
        // dangling.
        EXPECT_STREQ(RecorderRenderException(c.error).what(), c.description);
    }
    // The text takes part in equality, so two GIF limit errors with different reasons are
    // different errors.
    EXPECT_NE(RecorderRenderError::gifLimit(QStringLiteral("a")), RecorderRenderError::gifLimit(QStringLiteral("b")));
}

} // namespace
} // namespace pierlane
