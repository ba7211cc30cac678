/*
 * Feeds hand-built JSON and sample projects to the coding functions and compares each refusal
 * sentence, stored reference and rebuilt project with a literal expectation. Small builders make
 * texts that sit exactly on a limit or one past it, so that a bound that shifts by one fails a
 * named row. Most tests loop over a local table whose optional sentence is empty when the input
 * must be accepted. Encoding and decoding take the same document URL, because references below its
 * folder are written relative to it.
 */
#include "recorder/project/RecorderProjectCoding.h"
#include "recorder/project/RecorderProjectSamples.h"
#include "recorder/project/RecorderTestValues.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace pierlane {
namespace {

namespace Coding = RecorderProjectCoding;
using test::refusal;
using test::sampleClip;
using test::sampleProject;

// The base that relative references are resolved against: media below /home/u/Projects/Demo/ are
// stored relative. The tests here use only the path text and never create the file.
const QUrl documentURL = QUrl::fromLocalFile(QStringLiteral("/home/u/Projects/Demo/edit.pierlaneproject"));

// "[" and "]" `levels` deep inside the object {"a": ...}.
QByteArray nested(int levels)
{
    // The object is itself one level, so nested(15) is 16 levels deep and nested(16) is 17.
    return "{\"a\":" + QByteArray(levels, '[') + QByteArray(levels, ']') + "}";
}

// {"a":[1,1,...]} with `count` ones: 3 + count values.
QByteArray ones(int count)
{
    // The three extra values are the root object, the key "a" and the array, since keys count as
    // values too. ones(19997) therefore holds exactly 20,000.
    QByteArray text = "{\"a\":[";
    for (int i = 0; i < count; ++i)
        text += i ? ",1" : "1";
    return text + "]}";
}

// {"a":[s, s, ...]}: one key of one byte and strings of the given byte lengths.
QByteArray strings(const std::vector<int>& lengths, char fill = 'x')
{
    // The key's one byte is part of the total, so the lengths must add up to one less than the
    // total text a case wants.
    QByteArray text = "{\"a\":[";
    for (size_t i = 0; i < lengths.size(); ++i)
        text += (i ? ",\"" : "\"") + QByteArray(lengths[i], fill) + "\"";
    return text + "]}";
}

TEST(RecorderProjectCodingTest, TheBoundedParseHoldsEachLimitAndRefusesOnePast)
{
    // The deepest bracket is the 20,001st value too: the depth is named.
    QByteArray deepAndMany = "{\"a\":[";
    // Root, key and array make 3 values and the ones bring that to 19,986. The 15 brackets added
    // next end at value 20,001 and at depth 2 + 15 = 17, so both limits break on the same
    // character.
    for (int i = 0; i < 19983; ++i)
        deepAndMany += "1,";
    deepAndMany += QByteArray(15, '[') + QByteArray(15, ']') + "]}";
    const QByteArray twoE = "\xC3\xA9"; // é: two UTF-8 bytes
    // Each key counts beside its value: 1 root + 10,000 keys + 10,000 ones = 20,001 values, one
    // too many. If keys were not counted, this text would pass with 10,001.
    QByteArray keyed = "{";
    for (int i = 0; i < 10000; ++i)
        keyed += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":1";
    keyed += "}";
    struct Case {
        const char* name;
        QByteArray text;
        std::optional<QString> sentence; // nothing: parses
    };
    // 128 × 4,096 = 524,288 bytes, and the key "a" makes 524,289, one past the total. No single
    // string here is over its own limit of 4,096, so only the sum can be refused.
    std::vector<int> full(128, 4096);
    std::vector<int> fullLessOne = full;
    // Taking one byte from the last string makes room for the key, and the total is exactly
    // 524,288.
    fullLessOne.back() = 4095;
    // Text is measured in UTF-8 bytes, not in characters or UTF-16 units: 2,048 two-byte letters
    // or 1,024 four-byte letters are both 4,096 bytes, and one "x" more is refused. Counted as
    // QString units, the longer texts would have only 2,049 and 2,049 and would slip through.
    const std::vector<Case> cases = {
        {"16 levels", nested(15), std::nullopt},
        {"17 levels", nested(16), test::limitSentence("nesting depth")},
        {"17 levels at the 20,001st value", deepAndMany, test::limitSentence("nesting depth")},
        {"20,000 values", ones(19997), std::nullopt},
        {"20,001 values", ones(19998), test::limitSentence("JSON nodes")},
        {"10,000 keys with their values and the root", keyed, test::limitSentence("JSON nodes")},
        {"brackets and quotes inside strings count nothing",
         "{\"a\":\"[[[[[[[[[[[[[[[[[[\\\"{{{{{{{{{{{{{{{{{{{\"}", std::nullopt},
        {"closing with nothing open", "]{}", test::invalidSentence("JSON nesting")},
        {"closing twice", "{\"a\":1}}", test::invalidSentence("JSON nesting")},
        {"a string of 4,096 bytes", strings({4096}), std::nullopt},
        {"a string of 4,097 bytes", strings({4097}), test::limitSentence("text")},
        {"2,048 two-byte letters", "{\"a\":\"" + twoE.repeated(2048) + "\"}", std::nullopt},
        {"2,048 two-byte letters and one more byte", "{\"a\":\"x" + twoE.repeated(2048) + "\"}", test::limitSentence("text")},
        {"1,024 four-byte letters", "{\"a\":\"" + QByteArray("\xF0\x9F\x98\x80").repeated(1024) + "\"}", std::nullopt},
        {"1,024 four-byte letters and one more byte",
         "{\"a\":\"x" + QByteArray("\xF0\x9F\x98\x80").repeated(1024) + "\"}", test::limitSentence("text")},
        {"a key of 4,097 bytes", "{\"" + QByteArray(4097, 'k') + "\":1}", test::limitSentence("text")},
        {"524,288 bytes of text", strings(fullLessOne), std::nullopt},
        {"524,289 bytes of text", strings(full), test::limitSentence("text")},
        {"a top-level array", "[1,2]", test::invalidSentence("document")},
        {"an empty object", "{}", std::nullopt},
    };
    for (const Case& c : cases) {
        // An accepted text gives an empty optional, which equals the std::nullopt in the table, so
        // one comparison serves accepted and refused rows alike.
        EXPECT_EQ(refusal([&] { Coding::boundedObject(c.text); }), c.sentence) << c.name;
    }
    // Malformed text is the parser's own error.
    for (const QByteArray& text : {QByteArray("[}"), QByteArray("{\"a\":[}"), QByteArray("1"), QByteArray(),
                                   QByteArray("{\"a\":tru}"), QByteArray("{\"a\":1")}) {
        // "[}" opens and closes once, so the bracket count finds nothing wrong and the mismatch is
        // left to the parser. That makes it a JsonDecodeError, unlike "]{}", where the count
        // itself goes below zero.
        EXPECT_THROW(Coding::boundedObject(text), JsonDecodeError) << text.constData();
    }
}

TEST(RecorderProjectCodingTest, ADocumentOfTwoMebibytesIsReadAndOneByteMoreIsNot)
{
    const QByteArray document = Coding::encode(sampleProject(), documentURL);
    // Trailing spaces are valid JSON whitespace, so padding changes the size without changing the
    // project. The encoded sample has to be smaller than 2 MiB for the count of spaces to be
    // positive.
    const QByteArray exact = document + QByteArray(2 * 1024 * 1024 - document.size(), ' ');
    ASSERT_EQ(exact.size(), 2097152);
    EXPECT_EQ(refusal([&] { Coding::decode(exact, documentURL); }), std::nullopt);
    EXPECT_EQ(refusal([&] { Coding::decode(exact + ' ', documentURL); }), test::limitSentence("file size"));
}

TEST(RecorderProjectCodingTest, TheDocumentIsCompactSortedAndEscapesTheSolidus)
{
    // In the raw literal the backslashes belong to the JSON, so "c" holds a quote, a backslash, a
    // newline, the control character U+0001 and é.
    const QJsonObject tree = test::jsonObject(R"({"b":[true,null,"a/b"],"a":{"y":1,"x":-2.5},"c":"q\"\\\n\u0001é"})");
    // Keys are sorted at every depth while arrays keep their order. The é stays as two raw bytes,
    // which are appended from an ordinary literal because a raw literal does not interpret \x.
    EXPECT_EQ(Coding::sortedCompact(tree),
              QByteArray(R"({"a":{"x":-2.5,"y":1},"b":[true,null,"a\/b"],"c":"q\"\\\n\u0001)") + "\xC3\xA9\"}");
    // The second argument caps the output length. The full text is longer than 10 bytes, so the
    // result is empty rather than a cut-off document.
    EXPECT_EQ(Coding::sortedCompact(tree, 10), std::nullopt);
    // Pins the number format: whole numbers have no fraction, negative zero loses its sign, and
    // exponents have at least two digits, as in 1e-09.
    EXPECT_EQ(Coding::sortedCompact(QJsonArray{0.1, 1e-9, 123456789012.0, -0.0, 1e300}),
              QByteArray("[0.1,1e-09,123456789012,0,1e+300]"));

    // Sorting puts "clips" first and "zoomRegions" last, which is why the start and the end of the
    // text can be checked literally.
    const QByteArray written = Coding::encode(sampleProject(), documentURL);
    EXPECT_TRUE(written.startsWith("{\"clips\":[{\"end\":10,\"id\":\"")) << written.left(60).constData();
    EXPECT_TRUE(written.contains("\"sourceURL\":\"file:\\/\\/\\/tmp\\/a.mp4\"")) << written.constData();
    EXPECT_FALSE(written.contains(' '));
    EXPECT_FALSE(written.contains('\n'));
    EXPECT_TRUE(written.endsWith(",\"version\":1,\"zoomRegions\":[]}")) << written.right(60).constData();
}

TEST(RecorderProjectCodingTest, MediaBelowTheDocumentAreStoredRelativeAndReadBackAsTheSameFile)
{
    struct Case {
        const char* name;
        QUrl source;
        QString stored; // the reference as written in the document (unescaped)
    };
    // Demo2 begins with the same letters as Demo, so a bare text prefix test would wrongly take it
    // for the document's folder. "a:b.mp4" stays absolute because, read as a relative reference,
    // the "a" before the colon would be a URL scheme.
    const std::vector<Case> cases = {
        {"in a subfolder with a space", QUrl::fromLocalFile(QStringLiteral("/home/u/Projects/Demo/Media/take one.mp4")),
         QStringLiteral("Media/take%20one.mp4")},
        {"beside the document", QUrl::fromLocalFile(QStringLiteral("/home/u/Projects/Demo/a.mp4")),
         QStringLiteral("a.mp4")},
        {"letters of other scripts and marks", QUrl::fromLocalFile(QStringLiteral("/home/u/Projects/Demo/Über_映像~1.mp4")),
         QStringLiteral("Über_映像~1.mp4")},
        {"symbols encoded", QUrl::fromLocalFile(QStringLiteral("/home/u/Projects/Demo/a+b&c(1).mp4")),
         QStringLiteral("a%2Bb%26c%281%29.mp4")},
        {"a colon keeps it absolute", QUrl::fromLocalFile(QStringLiteral("/home/u/Projects/Demo/a:b.mp4")),
         QStringLiteral("file:///home/u/Projects/Demo/a:b.mp4")},
        {"elsewhere", QUrl::fromLocalFile(QStringLiteral("/tmp/take.mp4")), QStringLiteral("file:///tmp/take.mp4")},
        {"a sibling folder", QUrl::fromLocalFile(QStringLiteral("/home/u/Projects/Demo2/a.mp4")),
         QStringLiteral("file:///home/u/Projects/Demo2/a.mp4")},
    };
    for (const Case& c : cases) {
        const RecorderProject project = sampleProject(c.source);
        const QByteArray written = Coding::encode(project, documentURL);
        // Parsing undoes the escaped slashes, so the stored reference can be compared in its plain
        // form.
        const QJsonObject tree = QJsonDocument::fromJson(written).object();
        EXPECT_EQ(tree[QStringLiteral("clips")][0][QStringLiteral("sourceURL")].toString(), c.stored) << c.name;
        const RecorderProject read = Coding::decode(written, documentURL);
        EXPECT_EQ(read.clips[0].sourceURL, c.source) << c.name;
        // Comparing whole projects also shows that rewriting the reference disturbed no other
        // field.
        EXPECT_EQ(read, project) << c.name;
    }
    // A moved folder takes its relative media along.
    const QUrl inside = QUrl::fromLocalFile(QStringLiteral("/home/u/Projects/Demo/Media/a.mp4"));
    const QByteArray written = Coding::encode(sampleProject(inside), documentURL);
    // The same bytes are decoded with another document URL, so Media/a.mp4 resolves below
    // /mnt/usb/Demo/ instead of the folder it was written for.
    const RecorderProject moved
        = Coding::decode(written, QUrl::fromLocalFile(QStringLiteral("/mnt/usb/Demo/edit.pierlaneproject")));
    EXPECT_EQ(moved.clips[0].sourceURL, QUrl::fromLocalFile(QStringLiteral("/mnt/usb/Demo/Media/a.mp4")));
}

TEST(RecorderProjectCodingTest, EveryMediaPlaceIsRewrittenAndOtherValuesAreLeftToTheDecoder)
{
    const QJsonObject tree = test::jsonObject(R"({
        "clips": [{"sourceURL": "c"}, {"sourceURL": null}],
        "renderOptions": {
            "webcamURL": "w",
            "frameStyle": {"mediaURL": "m"},
            "audioTracks": [{"sourceURL": "a"}],
            "annotations": [{"imageURL": "i"}, {"imageURL": null}],
            "webcamSegments": [{"sourceURL": "s"}, {"other": "x"}],
            "unlisted": {"sourceURL": "u"}
        },
        "sourceURL": "top"
    })");
    // mapReferences edits the object in place, so it works on a copy here.
    QJsonObject mapped = tree;
    QStringList visited;
    Coding::mapReferences(mapped, [&](const QString& s) {
        visited.append(s);
        return s.toUpper();
    });
    // The visiting order is the function's own: QJsonObject keeps its keys sorted, and a plain
    // walk over renderOptions would meet "annotations" before "webcamURL". Nulls, "unlisted" and
    // the top-level "sourceURL" do not reach the callback.
    EXPECT_EQ(visited, QStringList({"c", "w", "m", "a", "i", "s"}));
    EXPECT_EQ(mapped[QStringLiteral("clips")][1][QStringLiteral("sourceURL")], QJsonValue(QJsonValue::Null));
    EXPECT_EQ(mapped[QStringLiteral("renderOptions")][QStringLiteral("frameStyle")][QStringLiteral("mediaURL")], "M");
    EXPECT_EQ(mapped[QStringLiteral("renderOptions")][QStringLiteral("unlisted")][QStringLiteral("sourceURL")], "u");
    EXPECT_EQ(mapped[QStringLiteral("sourceURL")], "top");

    struct Case {
        const char* name;
        const char* json;
        std::optional<QString> sentence;
    };
    // A number or an array in a media place is refused at once. When the container has the wrong
    // shape, though, the whole container is passed over: the clip list holding a bare 1 is
    // skipped, and the 5 beside it raises no error.
    const std::vector<Case> cases = {
        {"numeric webcam file", R"({"renderOptions":{"webcamURL":5}})", QStringLiteral("Choose a local file with a safe media reference.")},
        {"array as a source", R"({"clips":[{"sourceURL":[]}]})", QStringLiteral("Choose a local file with a safe media reference.")},
        {"a clip list with a non-object is skipped", R"({"clips":[{"sourceURL":5},1]})", std::nullopt},
        {"render options that are not an object", R"({"renderOptions":[{"webcamURL":5}]})", std::nullopt},
    };
    for (const Case& c : cases) {
        QJsonObject object = test::jsonObject(c.json);
        EXPECT_EQ(refusal([&] { Coding::mapReferences(object, [](const QString& s) { return s; }); }), c.sentence)
            << c.name;
    }
}

TEST(RecorderProjectCodingTest, DecodingRefusesHostileDocumentsWithTheirSentences)
{
    const QByteArray good = Coding::encode(sampleProject(), documentURL);
    // The replacement works on a copy, and QByteArray::replace changes nothing when the search
    // text is absent. Search texts must therefore match the written form exactly, including "\/"
    // for each slash.
    auto replaced = [&](const char* from, const char* to) { return QByteArray(good).replace(from, to); };
    struct Case {
        const char* name;
        QByteArray data;
        QUrl document;
        std::optional<QString> sentence;
    };
    const QString unsafe = QStringLiteral("Choose a local file with a safe media reference.");
    // In the version 2 row the source is refusable as well, yet the version sentence is expected,
    // so the version must be looked at before the references. The document's own URL is held to
    // the local-file rule even when the bytes are good.
    const std::vector<Case> cases = {
        {"the written document", good, documentURL, std::nullopt},
        {"version 2 with an unsafe source", replaced("\"version\":1", "\"version\":2").replace("file:", "http:"),
         documentURL, QStringLiteral("Recorder project version 2 is not supported.")},
        {"a web source", replaced("file:", "https:"), documentURL, unsafe},
        {"a relative escape", replaced("file:\\/\\/\\/tmp\\/a.mp4", "..\\/..\\/etc\\/passwd"), documentURL, unsafe},
        {"an absolute path", replaced("file:\\/\\/\\/tmp\\/a.mp4", "\\/etc\\/passwd"), documentURL, unsafe},
        {"a remote document", good, QUrl(QStringLiteral("https://example.com/edit.pierlaneproject")), unsafe},
        {"a null webcam file", replaced("\"sourceVolume\"", "\"webcamURL\":null,\"sourceVolume\""), documentURL,
         std::nullopt},
        {"a numeric webcam file", replaced("\"sourceVolume\"", "\"webcamURL\":7,\"sourceVolume\""), documentURL,
         unsafe},
        {"a top-level array", "[" + good + "]", documentURL, test::invalidSentence("document")},
        {"nesting past 16", nested(16), documentURL, test::limitSentence("nesting depth")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal([&] { Coding::decode(c.data, c.document); }), c.sentence) << c.name;
    }
    // With the key misspelt there is no version at all, which is a decoding error and not an
    // unsupported version.
    EXPECT_THROW(Coding::decode(replaced("\"version\":1", "\"versio\":1"), documentURL), JsonDecodeError);
    EXPECT_THROW(Coding::decode("not json", documentURL), JsonDecodeError);
}

TEST(RecorderProjectCodingTest, AProjectBeyondTheLimitsIsNotWritten)
{
    // Captions within the check whose texts together pass the text bound.
    RecorderProject wordy = sampleProject();
    // 300 captions of 2,000 bytes are 600,000 bytes, past the 524,288 in total, though each is
    // within the limit for one string. validate() accepts them, so encode has to apply the text
    // bound itself.
    for (int i = 0; i < 300; ++i)
        wordy.renderOptions.captions.push_back(
            RecorderCaption{QUuid::createUuid(), 0, 1, QString(2000, QLatin1Char('w'))});
    EXPECT_EQ(refusal([&] { wordy.validate(); }), std::nullopt);
    EXPECT_EQ(refusal([&] { Coding::encode(wordy, documentURL); }), test::limitSentence("text"));
    // Texts within the text bound that the escapes make longer than 2 MiB.
    RecorderProject escaped = sampleProject();
    for (int i = 0; i < 200; ++i)
        escaped.renderOptions.captions.push_back(
            RecorderCaption{QUuid::createUuid(), 0, 1, QString(2048, QChar(0x01))});
    EXPECT_EQ(refusal([&] { escaped.validate(); }), std::nullopt);
    EXPECT_EQ(refusal([&] { Coding::encode(escaped, documentURL); }), test::limitSentence("file size"));

    RecorderProject unchecked = sampleProject();
    // The style is set directly without calling validate(), so the refusal shows that encode
    // validates the project on its own.
    unchecked.style = QStringLiteral("Neon");
    EXPECT_EQ(refusal([&] { Coding::encode(unchecked, documentURL); }), test::invalidSentence("style"));
    EXPECT_EQ(refusal([&] { Coding::encode(sampleProject(), QUrl(QStringLiteral("file:///tmp/a?b"))); }),
              QStringLiteral("Choose a local file with a safe media reference."));
}

} // namespace
} // namespace pierlane
