/*
 * Checks render options on their way from JSON to a checked value and back to JSON. Decoding fills
 * gaps with defaults and refuses wrong types, but leaves ranges alone; validated() judges those
 * and returns a value equal to its input, or throws. The tables build each value from the defaults
 * with one small change and run it through passes(), which turns the refusal into a bool. The last
 * tests cover encoding, round trips with oddly spelled URLs, and equality, on which most of the
 * other checks lean.
 */
#include "foundation/Json.h"
#include "recorder/project/RecorderRenderCheck.h"
#include "recorder/project/RecorderRenderOptions.h"
#include "recorder/project/RecorderTestValues.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace pierlane {
namespace {

using test::inf;
using test::jsonObject;
using test::nan;
using test::passes;

using Change = std::function<void(RecorderRenderOptions&)>;

// Starts from the defaults, which pass validation, so whatever a case's outcome is, it comes from
// its change.
RecorderRenderOptions options(const Change& change)
{
    RecorderRenderOptions o;
    change(o);
    return o;
}

// The timeline position comes first here but fourth in the struct. A piece takes (sourceEnd -
// sourceStart) / speed seconds of the timeline, which the overlap cases depend on.
RecorderWebcamSegment piece(double timelineStart, double sourceStart, double sourceEnd, double speed = 1)
{
    return RecorderWebcamSegment{QUrl(QStringLiteral("file:///cam/take.mp4")), sourceStart, sourceEnd, timelineStart,
        speed};
}

// Apart from the new id, every call gives the same region, so several of them in one list always
// overlap.
RecorderAudioRegion audio()
{
    return RecorderAudioRegion{QUuid::createUuid(), QUrl(QStringLiteral("file:///audio/a.m4a")), 0, 10, 0, 1, 1, 0, 0};
}

RecorderCaption line(double start, double end, const QString& text = QStringLiteral("Hi"))
{
    return RecorderCaption{QUuid::createUuid(), start, end, text};
}

// Spells the defaults out as literals. Comparing with a default-constructed value would not notice
// a changed default, because both sides would change together.
void expectDefaults(const RecorderRenderOptions& o)
{
    EXPECT_EQ(o.framing, std::nullopt);
    EXPECT_TRUE(o.annotations.empty());
    EXPECT_TRUE(o.captions.empty());
    EXPECT_FALSE(o.cursor.enabled);
    EXPECT_TRUE(o.cursor.highlight);
    EXPECT_EQ(o.cursor.size, 1);
    EXPECT_EQ(o.cursor.smoothing, 0.5);
    EXPECT_TRUE(o.cursor.clickEmphasis);
    EXPECT_EQ(o.cursor.opacity, 0.85);
    EXPECT_FALSE(o.cursor.drawnCursor);
    EXPECT_TRUE(o.cursor.clickBounce);
    EXPECT_FALSE(o.cursor.sway);
    EXPECT_EQ(o.cursor.swayStrength, 0.5);
    EXPECT_EQ(o.webcamURL, std::nullopt);
    EXPECT_TRUE(o.webcamSegments.empty());
    EXPECT_EQ(o.webcamPosition, RecorderWebcamPosition::bottomRight);
    EXPECT_EQ(o.webcamSize, 0.22);
    EXPECT_TRUE(o.webcamMirror);
    EXPECT_EQ(o.frameStyle.background, RecorderFrameStyle::Background::gradient);
    // The outer parentheses keep the macro from taking the commas in the braces as separators
    // between its arguments.
    EXPECT_EQ(o.frameStyle.secondColor, (RecorderRenderColor{0.14, 0.24, 0.62}));
    EXPECT_EQ(o.frameStyle.mediaURL, std::nullopt);
    EXPECT_EQ(o.frameStyle.aspect, RecorderFrameStyle::Aspect::source);
    EXPECT_EQ(o.frameStyle.blur, 0);
    EXPECT_EQ(o.frameStyle.shadow, 0.35);
    EXPECT_EQ(o.frameStyle.cropX, 0);
    EXPECT_EQ(o.frameStyle.cropY, 0);
    EXPECT_EQ(o.frameStyle.cropWidth, 1);
    EXPECT_EQ(o.frameStyle.cropHeight, 1);
    EXPECT_TRUE(o.webcamStyle.enabled);
    EXPECT_EQ(o.webcamStyle.roundness, 0.5);
    EXPECT_EQ(o.webcamStyle.shadow, 0.35);
    EXPECT_EQ(o.webcamStyle.margin, 0.04);
    EXPECT_TRUE(o.webcamStyle.zoomReactive);
    EXPECT_FALSE(o.webcamStyle.customPosition);
    EXPECT_EQ(o.webcamStyle.x, 0.85);
    EXPECT_EQ(o.webcamStyle.y, 0.15);
    EXPECT_TRUE(o.audioTracks.empty());
    EXPECT_EQ(o.sourceVolume, 1);
}

TEST(RecorderRenderOptionsTest, AnEmptyObjectDecodesToTheDefaultWhichPasses)
{
    expectDefaults(RecorderRenderOptions{});
    const RecorderRenderOptions decoded = RecorderRenderOptions::fromJson(QJsonObject{});
    expectDefaults(decoded);
    EXPECT_EQ(decoded, RecorderRenderOptions{});
    // Two things are checked at once: the outer expectation that nothing is thrown, and the inner
    // one that the returned value equals the input.
    EXPECT_TRUE(passes([&] { EXPECT_EQ(decoded.validated(), decoded); }));
}

// A null counts as an absent key, for all thirteen keys, including those whose value is a list, an
// object or a plain number.
TEST(RecorderRenderOptionsTest, NullKeysKeepTheirDefaults)
{
    const RecorderRenderOptions o = RecorderRenderOptions::fromJson(jsonObject(R"({"framing":null,"annotations":null,
        "captions":null,"cursor":null,"webcamURL":null,"webcamSegments":null,"webcamPosition":null,"webcamSize":null,
        "webcamMirror":null,"frameStyle":null,"webcamStyle":null,"audioTracks":null,"sourceVolume":null})"));
    EXPECT_EQ(o, RecorderRenderOptions{});
}

TEST(RecorderRenderOptionsTest, PresentValuesReplaceTheDefaults)
{
    const RecorderRenderOptions o = RecorderRenderOptions::fromJson(jsonObject(R"({
        "framing":{},
        "captions":[{"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","start":1,"end":2,"text":"Hi"}],
        "cursor":{"enabled":true},
        "webcamURL":"file:///cam/take.mp4",
        "webcamSegments":[{"sourceURL":"file:///cam/take.mp4","sourceStart":0,"sourceEnd":4,"timelineStart":1,"speed":2}],
        "webcamPosition":"topLeft","webcamSize":0.3,"webcamMirror":false,"sourceVolume":0.5,
        "webcamStyle":{"enabled":false,"roundness":1,"shadow":0,"margin":0,"zoomReactive":false,"customPosition":true,
            "x":0.1,"y":0.9}})"));
    // An empty object is not the same as null: it sets framing, filled with the defaults of its
    // own type, where null would leave it unset.
    EXPECT_EQ(o.framing, RecorderFrameOptions{});
    ASSERT_EQ(o.captions.size(), 1u);
    EXPECT_EQ(o.captions[0].text, QStringLiteral("Hi"));
    // The cursor object names one key and decodes all the same, so its other keys are optional.
    EXPECT_TRUE(o.cursor.enabled);
    EXPECT_EQ(o.webcamURL, QUrl(QStringLiteral("file:///cam/take.mp4")));
    // The JSON gives the timeline start as 1 and the source as 0 to 4 at speed 2, so the piece
    // would play for two seconds.
    EXPECT_EQ(o.webcamSegments, std::vector<RecorderWebcamSegment>{piece(1, 0, 4, 2)});
    EXPECT_EQ(o.webcamPosition, RecorderWebcamPosition::topLeft);
    EXPECT_EQ(o.webcamSize, 0.3);
    EXPECT_FALSE(o.webcamMirror);
    EXPECT_EQ(o.sourceVolume, 0.5);
    EXPECT_EQ(o.webcamStyle, (RecorderWebcamStyle{false, 1, 0, 0, false, true, 0.1, 0.9}));
    // The document has no frameStyle, and the keys around it must not disturb its default.
    EXPECT_EQ(o.frameStyle, RecorderFrameStyle{});
}

TEST(RecorderRenderOptionsTest, WrongTypesAndFailingNestedValuesFailTheDecoding)
{
    // Being optional ends at the top level for several of these types: a caption without text, a
    // webcam piece without speed or a webcam style without zoomReactive fails the whole decoding
    // and is not filled in. Types aren't converted either, so 1 is no boolean and "0.3" is no
    // number. Each document has to fail by itself, so a new one should be otherwise acceptable.
    const char* documents[] = {
        R"({"webcamSize":"0.3"})",
        R"({"webcamMirror":1})",
        R"({"sourceVolume":[1]})",
        R"({"framing":true})",
        R"({"framing":{"padding":"wide"}})",
        R"({"annotations":{}})",
        R"({"annotations":[5]})",
        R"({"annotations":[{"start":0,"end":1}]})",
        R"({"captions":[{"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","start":1,"end":2}]})",
        R"({"cursor":{"enabled":"yes"}})",
        R"({"cursor":[]})",
        R"({"webcamURL":7})",
        R"({"webcamSegments":[{"sourceURL":"file:///c.mp4","sourceStart":0,"sourceEnd":4,"timelineStart":1}]})",
        R"({"webcamPosition":"middle"})",
        R"({"frameStyle":{"background":"gradient","secondColor":{"red":0.14,"green":0.24,"blue":0.62},
            "aspect":"Auto","blur":0,"cropX":0,"cropY":0,"cropWidth":1,"cropHeight":1}})",
        R"({"webcamStyle":{"enabled":true,"roundness":0.5,"shadow":0.35,"margin":0.04,"customPosition":false,
            "x":0.85,"y":0.15}})",
        R"({"audioTracks":[{"id":"6B29FC40-CA47-1067-B31D-00DD010662DA"}]})",
    };
    for (const char* document : documents)
        EXPECT_THROW(RecorderRenderOptions::fromJson(jsonObject(document)), JsonDecodeError) << document;
}

// Separates the two stages: a size of 9, a volume of -3 and a web address all decode unchanged,
// and the refusal comes when validated() is called.
TEST(RecorderRenderOptionsTest, NothingIsCheckedWhileDecoding)
{
    const RecorderRenderOptions o = RecorderRenderOptions::fromJson(
        jsonObject(R"({"webcamSize":9,"sourceVolume":-3,"webcamURL":"https://e.com/cam.mp4"})"));
    EXPECT_EQ(o.webcamSize, 9);
    EXPECT_EQ(o.sourceVolume, -3);
    // The returned value is dropped on purpose, since the outcome wanted here is the exception.
    EXPECT_FALSE(passes([&] { o.validated(); }));
}

TEST(RecorderRenderOptionsTest, ListLimitsAcceptTheirBoundAndRefuseOneMore)
{
    // assign() copies one annotation n times, so all of them share an id. 256 such copies pass,
    // which shows that ids are not compared at this level; the project's own validation does that.
    const auto annotations = [](size_t n) {
        return options([n](auto& o) { o.annotations.assign(n, RecorderAnnotation{}); });
    };
    // Each caption lasts half a second and starts a second after the one before, so they neither
    // overlap nor break their own rule, and the count is what decides.
    const auto captions = [](size_t n) {
        return options([n](auto& o) {
            for (size_t i = 0; i < n; ++i)
                o.captions.push_back(line(double(i), double(i) + 0.5));
        });
    };
    // Pieces of two seconds are laid end to end: the third covers 4 to 6 and the fourth starts at
    // 6. Overlapping pieces are refused, so with a smaller step even a short list would fail, for
    // the wrong reason.
    const auto segments = [](size_t n) {
        return options([n](auto& o) {
            for (size_t i = 0; i < n; ++i)
                o.webcamSegments.push_back(piece(double(i) * 2, 0, 2));
        });
    };
    // These tracks all cover the same stretch of time, and 16 of them pass, so audio may overlap
    // where webcam pieces may not.
    const auto tracks = [](size_t n) {
        return options([n](auto& o) {
            for (size_t i = 0; i < n; ++i)
                o.audioTracks.push_back(audio());
        });
    };
    struct Case {
        const char* name;
        RecorderRenderOptions value;
        bool passes;
    };
    const Case cases[] = {
        {"256 annotations", annotations(256), true},
        {"257 annotations", annotations(257), false},
        {"2,000 captions", captions(2000), true},
        {"2,001 captions", captions(2001), false},
        {"32 webcam pieces", segments(32), true},
        {"33 webcam pieces", segments(33), false},
        {"16 audio tracks", tracks(16), true},
        {"17 audio tracks", tracks(17), false},
    };
    // When a case should fail, validated() throws before the inner comparison is made; when it
    // should pass, the comparison also proves that the value came back unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(passes([&] { EXPECT_EQ(c.value.validated(), c.value); }), c.passes) << c.name;
}

TEST(RecorderRenderOptionsTest, ValueBoundsAndNestedChecks)
{
    RecorderFrameOptions wideFraming;
    wideFraming.padding = 0.31;
    RecorderAnnotation blank;
    // Text made of spaces alone is refused in an annotation, while a caption may be entirely
    // empty.
    blank.text = QStringLiteral("  ");
    RecorderAudioRegion loud = audio();
    // The volume is over what a region accepts. In its case this region follows a valid one, as
    // the blank annotation does in its own, so a check that stopped after the first element would
    // be noticed.
    loud.volume = 2.5;
    struct Case {
        const char* name;
        RecorderRenderOptions value;
        bool passes;
    };
    // Both ends of a range are allowed: 0.1 and 0.5 for the webcam size, 0 and 2 for the source
    // volume. NaN and infinity are refused. The caption limit counts UTF-8 bytes, not characters:
    // 1,024 times U+00E9 at two bytes each is 2,048 and passes, and one more "a" makes 2,049. A
    // webcam style is checked even while it is disabled. Captions have no upper limit in time
    // here, so an end at 1e6 seconds passes.
    const Case cases[] = {
        {"webcam size 0.1", options([](auto& o) { o.webcamSize = 0.1; }), true},
        {"webcam size 0.5", options([](auto& o) { o.webcamSize = 0.5; }), true},
        {"webcam size 0.09", options([](auto& o) { o.webcamSize = 0.09; }), false},
        {"webcam size 0.51", options([](auto& o) { o.webcamSize = 0.51; }), false},
        {"webcam size NaN", options([](auto& o) { o.webcamSize = nan; }), false},
        {"source volume 0", options([](auto& o) { o.sourceVolume = 0; }), true},
        {"source volume 2", options([](auto& o) { o.sourceVolume = 2; }), true},
        {"source volume 2.01", options([](auto& o) { o.sourceVolume = 2.01; }), false},
        {"source volume -0.1", options([](auto& o) { o.sourceVolume = -0.1; }), false},
        {"source volume infinite", options([](auto& o) { o.sourceVolume = inf; }), false},
        {"web webcam file", options([](auto& o) { o.webcamURL = QUrl(QStringLiteral("https://e.com/c.mp4")); }),
            false},
        {"local webcam file", options([](auto& o) { o.webcamURL = QUrl(QStringLiteral("file:///c.mp4")); }), true},
        {"valid framing", options([](auto& o) { o.framing = RecorderFrameOptions{}; }), true},
        {"invalid framing", options([&](auto& o) { o.framing = wideFraming; }), false},
        {"invalid frame style", options([](auto& o) { o.frameStyle.blur = 41; }), false},
        {"invalid webcam style", options([](auto& o) { o.webcamStyle.margin = 1.5; }), false},
        {"invalid webcam style while disabled",
            options([](auto& o) { o.webcamStyle.enabled = false; o.webcamStyle.x = -1; }), false},
        {"invalid audio region", options([&](auto& o) { o.audioTracks = {audio(), loud}; }), false},
        {"invalid annotation", options([&](auto& o) { o.annotations = {RecorderAnnotation{}, blank}; }), false},
        {"caption with empty text", options([](auto& o) { o.captions = {line(0, 1, QString())}; }), true},
        {"caption ending at its start", options([](auto& o) { o.captions = {line(1, 1)}; }), false},
        {"caption with a negative start", options([](auto& o) { o.captions = {line(-0.5, 1)}; }), false},
        {"caption with an infinite end", options([](auto& o) { o.captions = {line(0, inf)}; }), false},
        {"caption with a NaN start", options([](auto& o) { o.captions = {line(nan, 1)}; }), false},
        {"caption of 2,048 bytes",
            options([](auto& o) { o.captions = {line(0, 1, QString(1024, QChar(0x00E9)))}; }), true},
        {"caption of 2,049 bytes",
            options([](auto& o) { o.captions = {line(0, 1, QString(1024, QChar(0x00E9)) + QLatin1Char('a'))}; }),
            false},
        {"caption past a day is left to the caption rules", options([](auto& o) { o.captions = {line(0, 1e6)}; }),
            true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(passes([&] { EXPECT_EQ(c.value.validated(), c.value); }), c.passes) << c.name;
}

// Pieces are judged by the time they take on the timeline, after speed, and in order of time, not
// in the order they are stored.
TEST(RecorderRenderOptionsTest, WebcamPiecesMayTouchButNotOverlap)
{
    struct Case {
        const char* name;
        std::vector<RecorderWebcamSegment> pieces;
        bool passes;
    };
    // Ten source seconds at speed 2 end at 5, just where the next piece starts, so they touch. At
    // speed 0.5 they last until 20 and run into the piece at 19. In the out-of-order overlap, the
    // piece stored second runs from 0 to 11 and covers the start of the one at 10, which comparing
    // neighbours as stored could miss.
    const Case cases[] = {
        {"one piece", {piece(0, 0, 5)}, true},
        {"the second begins where the first ends", {piece(0, 0, 5), piece(5, 10, 12)}, true},
        {"the second begins a millisecond early", {piece(0, 0, 5), piece(4.999, 10, 12)}, false},
        {"the same start", {piece(3, 0, 1), piece(3, 4, 5)}, false},
        {"stored out of order without overlap", {piece(10, 0, 2), piece(0, 0, 5), piece(5, 0, 5)}, true},
        {"stored out of order with overlap", {piece(10, 0, 2), piece(0, 0, 11)}, false},
        {"speed shortens a piece", {piece(0, 0, 10, 2), piece(5, 0, 1)}, true},
        {"slow speed lengthens a piece", {piece(0, 0, 10, 0.5), piece(19, 0, 1)}, false},
        {"a piece breaking its own rule", {piece(0, 0, 5), piece(6, 5, 5)}, false},
        {"a web piece", {RecorderWebcamSegment{QUrl(QStringLiteral("https://e.com/c.mp4")), 0, 1, 0, 1}}, false},
        {"a piece before the timeline", {piece(-1, 0, 1)}, false},
    };
    for (const Case& c : cases) {
        const RecorderRenderOptions o = options([&](auto& v) { v.webcamSegments = c.pieces; });
        EXPECT_EQ(passes([&] {
            const RecorderRenderOptions checked = o.validated();
            EXPECT_EQ(checked, o);
            // The stored order has to survive the check. If validation sorts the pieces to find
            // overlaps, it must do so on a copy, or the out-of-order case fails here.
            EXPECT_EQ(checked.webcamSegments, c.pieces);
        }),
            c.passes)
            << c.name;
    }
}

TEST(RecorderRenderOptionsTest, EncodesEveryKeyLeavingAbsentOnesOutAndRoundTrips)
{
    const RecorderRenderOptions defaults;
    const QJsonObject plain = defaults.toJson();
    // QJsonObject returns its keys sorted, so this list has to stay in alphabetical order. It has
    // eleven entries: framing and webcamURL are unset by default and are left out, not written as
    // null.
    const QStringList expectedKeys{QStringLiteral("annotations"), QStringLiteral("audioTracks"),
        QStringLiteral("captions"), QStringLiteral("cursor"), QStringLiteral("frameStyle"),
        QStringLiteral("sourceVolume"), QStringLiteral("webcamMirror"), QStringLiteral("webcamPosition"),
        QStringLiteral("webcamSegments"), QStringLiteral("webcamSize"), QStringLiteral("webcamStyle")};
    EXPECT_EQ(plain.keys(), expectedKeys);
    EXPECT_EQ(plain.value(QStringLiteral("webcamPosition")).toString(), QStringLiteral("bottomRight"));
    EXPECT_EQ(RecorderRenderOptions::fromJson(plain), defaults);

    // Sets both optional fields and puts something in every list, so that no key can be skipped
    // and no list is empty on the way back.
    const RecorderRenderOptions full = options([](auto& o) {
        o.framing = RecorderFrameOptions{0.1, 0.2, {0, 0, 0}};
        o.annotations = {RecorderAnnotation{}};
        o.captions = {line(1, 2)};
        o.cursor.enabled = true;
        o.webcamURL = QUrl::fromLocalFile(QStringLiteral("/cam/my take.mp4"));
        o.webcamSegments = {piece(0, 0, 5)};
        o.webcamPosition = RecorderWebcamPosition::topRight;
        o.webcamSize = 0.4;
        o.webcamMirror = false;
        o.frameStyle.aspect = RecorderFrameStyle::Aspect::square;
        o.webcamStyle.customPosition = true;
        o.audioTracks = {audio()};
        o.sourceVolume = 1.5;
    });
    const QJsonObject encoded = full.toJson();
    // The eleven keys of the defaults, plus framing and webcamURL.
    EXPECT_EQ(encoded.size(), 13);
    // The path given above has a space in it, which is written percent-encoded.
    EXPECT_EQ(encoded.value(QStringLiteral("webcamURL")).toString(), QStringLiteral("file:///cam/my%20take.mp4"));
    // Comparing objects and not text makes spacing and key order irrelevant.
    EXPECT_EQ(encoded.value(QStringLiteral("framing")).toObject(),
        jsonObject(R"({"padding":0.1,"cornerRadius":0.2,"background":{"red":0,"green":0,"blue":0}})"));
    EXPECT_EQ(RecorderRenderOptions::fromJson(encoded), full);
}

// Options read from a document, written again and read back are the
// options read first, whatever the spelling of their URLs.
TEST(RecorderRenderOptionsTest, DecodedOptionsSurviveEncodingAndDecodingAgain)
{
    // Both of these URLs have a second "#" inside the fragment, the part where writing and reading
    // again could give a URL that no longer compares equal.
    std::vector<QJsonObject> documents{
        QJsonDocument::fromJson(R"({"webcamSegments":[{"sourceURL":"##","sourceStart":0,"sourceEnd":5,)"
                                R"("timelineStart":9,"speed":1}]})")
            .object(),
        QJsonObject{{QStringLiteral("webcamURL"), QStringLiteral("file:///media/cam.mp4#a#b")}},
    };
    // The canvas medium, in the default canvas style.
    QJsonObject withMedium = RecorderRenderOptions().toJson();
    // toObject() returns a copy, so the changed style has to be inserted again below; without
    // that, the document would keep its old frameStyle.
    QJsonObject style = withMedium.value(QStringLiteral("frameStyle")).toObject();
    style.insert(QStringLiteral("mediaURL"), QStringLiteral("file:///media/bg.png?x#y#z"));
    withMedium.insert(QStringLiteral("frameStyle"), style);
    documents.push_back(withMedium);
    for (const QJsonObject& document : documents) {
        SCOPED_TRACE(QJsonDocument(document).toJson(QJsonDocument::Compact).toStdString());
        // Malformed JSON text would give an empty object here. That decodes to the defaults and
        // survives any round trip, so without this line a typing slip in a document would go
        // unnoticed.
        ASSERT_FALSE(document.isEmpty());
        const RecorderRenderOptions options = RecorderRenderOptions::fromJson(document);
        // Compares decoded values, not JSON, because the encoder may spell a URL differently from
        // the document as long as it reads back as the same one.
        EXPECT_EQ(RecorderRenderOptions::fromJson(options.toJson()), options);
    }
    // A file written before, with the fragment's "#" escaped, reads the same.
    const auto segmentURL = [](const char* url) {
        return RecorderRenderOptions::fromJson(
                   QJsonObject{{QStringLiteral("webcamSegments"),
                                QJsonArray{QJsonObject{{QStringLiteral("sourceURL"), QString::fromUtf8(url)},
                                                       {QStringLiteral("sourceStart"), 0},
                                                       {QStringLiteral("sourceEnd"), 5},
                                                       {QStringLiteral("timelineStart"), 9},
                                                       {QStringLiteral("speed"), 1}}}}})
            .webcamSegments.front()
            .sourceURL;
    };
    // The first "#" opens the fragment and the second is its content. Written plainly or as %23,
    // that content has to give equal URLs.
    EXPECT_EQ(segmentURL("##"), segmentURL("#%23"));
}

TEST(RecorderRenderOptionsTest, EqualityComparesEveryField)
{
    const RecorderRenderOptions base;
    // One change for each of the thirteen fields, so a field left out of the comparison makes its
    // row fail. Every new value has to differ from the default: the mirror is on by default and is
    // turned off, and the blur goes from 0 to 2. A field added to the options needs a row here.
    const Change changes[] = {
        [](auto& o) { o.framing = RecorderFrameOptions{}; },
        [](auto& o) { o.annotations = {RecorderAnnotation{}}; },
        [](auto& o) { o.captions = {line(0, 1)}; },
        [](auto& o) { o.cursor.sway = true; },
        [](auto& o) { o.webcamURL = QUrl(QStringLiteral("file:///c.mp4")); },
        [](auto& o) { o.webcamSegments = {piece(0, 0, 1)}; },
        [](auto& o) { o.webcamPosition = RecorderWebcamPosition::topLeft; },
        [](auto& o) { o.webcamSize = 0.3; },
        [](auto& o) { o.webcamMirror = false; },
        [](auto& o) { o.frameStyle.blur = 2; },
        [](auto& o) { o.webcamStyle.y = 0.5; },
        [](auto& o) { o.audioTracks = {audio()}; },
        [](auto& o) { o.sourceVolume = 0.5; },
    };
    for (const Change& change : changes)
        EXPECT_NE(options(change), base);
}

} // namespace
} // namespace pierlane
