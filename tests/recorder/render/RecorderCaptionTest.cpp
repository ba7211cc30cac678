/*
 * Checks the caption value itself: its JSON form, its equality, the rules for one text and for a
 * whole list, and the message of each error. The two rule tables go through textFailure() and
 * listFailure(), which turn a caption exception into an optional error, so a case states either
 * nothing or the exact error expected. Where a list breaks several rules, the table also fixes
 * which error wins, and callers see that one.
 */
#include "foundation/Json.h"
#include "recorder/render/RecorderCaption.h"
#include "recorder/render/RecorderCaptionError.h"
#include "recorder/render/RecorderCaptionValidation.h"

#include <QJsonDocument>

#include "support/JsonValueChecks.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace pierlane {
namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

QJsonObject object(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

std::optional<RecorderCaptionError> textFailure(const QString& text)
{
    try {
        RecorderCaptionValidation::validateText(text);
        return std::nullopt;
    } catch (const RecorderCaptionException& e) {
        return e.error();
    }
}

std::optional<RecorderCaptionError> listFailure(const std::vector<RecorderCaption>& captions)
{
    try {
        RecorderCaptionValidation::validate(captions);
        return std::nullopt;
    } catch (const RecorderCaptionException& e) {
        return e.error();
    }
}

// Nothing is checked here, so tests can build captions that break the rules. The id is new on each
// call; a repeated id has to be copied over by hand.
RecorderCaption caption(double start, double end, const QString& text = QStringLiteral("Hello"))
{
    return RecorderCaption{QUuid::createUuid(), start, end, text};
}

TEST(RecorderCaptionTest, EncodesFourKeysWithAnUpperCaseIdAndDecodesBack)
{
    // The id is given in lower case and expected in upper case, while decoding must still give an
    // equal id.
    const RecorderCaption c{QUuid(QStringLiteral("6b29fc40-ca47-1067-b31d-00dd010662da")), 1.25, 3, QStringLiteral("Hi\nthere")};
    EXPECT_EQ(c.toJson(), object(R"({"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","start":1.25,"end":3,"text":"Hi\nthere"})"));
    EXPECT_EQ(RecorderCaption::fromJson(c.toJson()), c);
}

TEST(RecorderCaptionTest, AllFourKeysAreRequired)
{
    // The complete object has to decode first; otherwise a refusal with a key missing would prove
    // nothing about that key.
    const QJsonObject full = object(R"({"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","start":1,"end":3,"text":"Hi"})");
    EXPECT_NO_THROW(RecorderCaption::fromJson(full));
    testsupport::expectEveryKeyRequired(full, [](const QJsonObject& o) { return RecorderCaption::fromJson(o); });
    EXPECT_THROW(RecorderCaption::fromJson(QJsonValue(QStringLiteral("caption"))), JsonDecodeError);
}

TEST(RecorderCaptionTest, EqualityComparesEveryField)
{
    const RecorderCaption base = caption(1, 2);
    // A copy shares the id, so it starts out equal. Resetting it to base before each change leaves
    // one field different at a time, and a field left out of the comparison is noticed.
    RecorderCaption other = base;
    EXPECT_EQ(other, base);
    other.id = QUuid::createUuid();
    EXPECT_NE(other, base);
    other = base;
    other.start = 1.5;
    EXPECT_NE(other, base);
    other = base;
    other.end = 2.5;
    EXPECT_NE(other, base);
    other = base;
    other.text = QStringLiteral("Other");
    EXPECT_NE(other, base);
}

TEST(RecorderCaptionValidationTest, TextRule)
{
    const QString e = QString::fromUtf8("e\u0301"); // one character of two code points
    struct Case {
        const char* name;
        QString text;
        bool passes;
    };
    // Characters are counted as the reader sees them, not as code points: 2,000 accented letters
    // are 4,000 code points and pass. At 3 bytes each, 2,001 of them are only 6,003 bytes, so the
    // count alone refuses them. The byte limit is separate: 2,000 emoji of 4 bytes are exactly
    // 8,000, while 1,999 of them (7,996) and an e with two accents (1 + 2 + 2) reach 8,001 with
    // the count still at 2,000. A line of no-break spaces or a line separator counts as blank.
    const Case cases[] = {
        {"a word", QStringLiteral("Hello"), true},
        {"two lines", QStringLiteral("Hello\nworld"), true},
        {"padded lines", QStringLiteral("  Hello \n world  "), true},
        {"empty", QString(), false},
        {"spaces only", QStringLiteral("   "), false},
        {"leading line feed", QStringLiteral("\nHello"), false},
        {"trailing line feed", QStringLiteral("Hello\n"), false},
        {"blank line between", QStringLiteral("Hello\n\nworld"), false},
        {"line of spaces between", QStringLiteral("Hello\n   \nworld"), false},
        {"line of no-break spaces", QStringLiteral("Hello\n\u00A0\u3000\nworld"), false},
        {"tab", QStringLiteral("Hello\tworld"), false},
        {"carriage return", QStringLiteral("Hello\r\nworld"), false},
        {"zero-width space", QStringLiteral("Hello\u200Bworld"), false},
        {"zero-width joiner", QStringLiteral("Hello\u200Dworld"), false},
        {"byte-order mark", QStringLiteral("\uFEFFHello"), false},
        {"line separator is blank", QStringLiteral("Hello\n\u2028"), false},
        {"lone surrogate", QString(QChar(0xD800)) + QStringLiteral("Hello"), false},
        {"2,000 characters", QString(2000, QLatin1Char('a')), true},
        {"2,001 characters", QString(2001, QLatin1Char('a')), false},
        {"2,000 characters of two code points each", e.repeated(2000), true},
        {"2,001 characters of two code points each", e.repeated(2001), false},
        {"8,000 bytes in 2,000 characters", QString::fromUcs4(U"\U0001F600").repeated(2000), true},
        {"8,001 bytes in 2,000 characters",
            QString::fromUcs4(U"\U0001F600").repeated(1999) + QString::fromUtf8("e\u0301\u0301"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textFailure(c.text), c.passes ? std::nullopt : std::optional(RecorderCaptionError::invalidText))
            << c.name;
}

TEST(RecorderCaptionValidationTest, ListRule)
{
    const RecorderCaption first = caption(0, 1);
    RecorderCaption sameId = caption(5, 6);
    sameId.id = first.id;
    std::vector<RecorderCaption> tooMany;
    // Times stay far below 24 hours and ids differ, so the count is the only rule this list
    // breaks. Dropping the last caption gives the longest list allowed.
    for (int i = 0; i < 2001; ++i)
        tooMany.push_back(caption(i, i + 0.5));
    std::vector<RecorderCaption> most(tooMany.begin(), tooMany.end() - 1);
    using E = RecorderCaptionError;
    struct Case {
        const char* name;
        std::vector<RecorderCaption> captions;
        std::optional<E> expected;
    };
    // Ids are compared across the whole list before any time is looked at: with a caption from -1
    // to 0 in front, the repeated id still wins. After that the captions are checked in list
    // order, each for its times and then its text. So 2 to 1 with a blank text reports the timing,
    // but a blank text in the first caption is reported before a bad time in the second.
    const Case cases[] = {
        {"empty", {}, std::nullopt},
        {"2,000 captions", most, std::nullopt},
        {"2,001 captions", tooMany, E::tooManyCaptions},
        {"unsorted and overlapping", {caption(5, 9), caption(0, 6)}, std::nullopt},
        {"repeated id", {first, sameId}, E::invalidSRT},
        {"repeated id before a bad time", {caption(-1, 0), first, sameId}, E::invalidSRT},
        {"end at 24 hours", {caption(86399, 86400)}, std::nullopt},
        {"end past 24 hours", {caption(86399, 86400.001)}, E::invalidTiming},
        {"negative start", {caption(-0.001, 1)}, E::invalidTiming},
        {"start equal to end", {caption(1, 1)}, E::invalidTiming},
        {"NaN start", {caption(nan, 1)}, E::invalidTiming},
        {"infinite end", {caption(0, inf)}, E::invalidTiming},
        {"bad text", {caption(0, 1, QStringLiteral(" "))}, E::invalidText},
        {"bad time is found before bad text", {caption(2, 1, QStringLiteral(" "))}, E::invalidTiming},
        {"in list order: bad text before a later bad time",
            {caption(0, 1, QStringLiteral(" ")), caption(2, 1)}, E::invalidText},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listFailure(c.captions), c.expected) << c.name;
}

TEST(RecorderCaptionErrorTest, EachCaseHasItsMessage)
{
    using E = RecorderCaptionError;
    // The rows must stand in the order of allCases(), since the last check compares the two lists.
    // A new error therefore needs a row at its own place here.
    const std::pair<E, const char*> cases[] = {
        {E::invalidTiming, "Caption times must be finite, increasing, and within 24 hours."},
        {E::invalidText, "Each caption needs text, at most 2,000 characters, without blank lines or control characters."},
        {E::tooManyCaptions, "Use at most 2,000 captions."},
        {E::fileTooLarge, "The subtitle file exceeds the 2 MB limit."},
        {E::invalidSRT, "This is not valid SRT. Use numbered captions and HH:MM:SS,mmm timestamps."},
        {E::noAudio, "This recording has no audio. Add captions manually or import SRT."},
        {E::silentAudio, "No audible audio was found. Add captions manually or import SRT."},
        {E::durationLimit, "Local captions support recordings up to 10 minutes. Use a shorter timeline or import SRT."},
        {E::decodeFailed, "The recording\u2019s audio could not be read. You can still import SRT."},
        {E::bufferLimit, "The audio exceeds the local caption processing limits. Import SRT instead."},
        {E::onDeviceUnavailable,
            "On-device speech is unavailable for this language on this computer. Try another language, add captions, or "
            "import SRT."},
        {E::missingUsageDescription,
            "This app is missing its speech permission description. Add captions manually or import SRT."},
        {E::permissionDenied, "Speech recognition permission is unavailable. Add captions manually or import SRT."},
        {E::timedOut, "Local caption generation timed out. Try a shorter recording or import SRT."},
        {E::noSpeech, "No speech was recognized. Add captions manually or import SRT."},
        {E::recognitionFailed, "Local speech recognition failed. Your existing captions have not been replaced."},
    };
    std::vector<E> order;
    for (const auto& [error, text] : cases) {
        EXPECT_EQ(message(error), QString::fromUtf8(text));
        EXPECT_EQ(RecorderCaptionException(error).errorDescription(), QString::fromUtf8(text));
        // Converting to the raw value and back must give the same error, so two errors cannot
        // share a raw value.
        EXPECT_EQ(fromRawValue<E>(rawValue(error)), error);
        order.push_back(error);
    }
    EXPECT_EQ(allCases<E>(), order);
}

} // namespace
} // namespace pierlane
