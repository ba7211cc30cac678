/*
 * Pins the value rules of a recorder clip and the wording of the timeline errors. Clips go through
 * validate() by way of a helper that turns the thrown error into a value, and the decoding tests
 * then show that fromJson applies the same rule. Decoding can thus fail in two ways:
 * JsonDecodeError for a missing or mistyped key, RecorderTimelineException for well-formed values
 * that break the rule.
 */
#include "foundation/Json.h"
#include "recorder/project/RecorderClip.h"
#include "recorder/project/RecorderTimelineError.h"
#include "recorder/project/RecorderTestValues.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace pierlane {
namespace {

using test::jsonObject;

using test::inf;
using test::nan;

// Does not validate, so rows can hold values the rule refuses. The id is random: two calls with
// the same numbers give unequal clips, and a test that compares clips has to copy one.
RecorderClip clip(double start, double end, double speed, const QString& url = QStringLiteral("file:///tmp/a.mp4"))
{
    return RecorderClip{QUuid::createUuid(), QUrl(url), start, end, speed};
}

// Makes the outcome of validate() a value a table can hold, std::nullopt meaning accepted. An
// exception of another type is not caught here and fails the calling test.
std::optional<RecorderTimelineError> failure(const RecorderClip& c)
{
    try {
        c.validate();
        return std::nullopt;
    } catch (const RecorderTimelineException& e) {
        return e.error();
    }
}

struct RuleCase {
    const char* name;
    RecorderClip clip;
    std::optional<RecorderTimelineError> expected;
};

// The shortest scene is measured after the speed change, as (end - start) / speed: 0.4 s at speed
// 4 gives 0.1 and passes, 0.39 s gives 0.0975 and fails. When several values are bad, the first
// failing check names the error, in the order source, speed, range. So clip(5, 1, 9), reversed and
// too fast, reports invalidSpeed.
TEST(RecorderClipTest, SceneRuleAcceptsItsBoundsAndRefusesJustPastThem)
{
    using E = RecorderTimelineError;
    // Seven days is 604800 seconds; the rows around it start at 604799, so the end limit alone
    // decides them. The NaN rows catch a check written as value < low || value > high, which NaN
    // passes because both comparisons are false.
    const RuleCase cases[] = {
        {"a tenth of a second at speed 1", clip(0, 0.1, 1), std::nullopt},
        {"0.4 s at speed 4 is a tenth of edited video", clip(0, 0.4, 4), std::nullopt},
        {"0.39 s at speed 4 is too short", clip(0, 0.39, 4), E::invalidRange},
        {"0.0999 s at speed 1 is too short", clip(0, 0.0999, 1), E::invalidRange},
        {"slowest speed", clip(0, 1, 0.25), std::nullopt},
        {"fastest speed", clip(0, 1, 4), std::nullopt},
        {"just under the slowest speed", clip(0, 1, 0.2499), E::invalidSpeed},
        {"just over the fastest speed", clip(0, 1, 4.0001), E::invalidSpeed},
        {"NaN speed", clip(0, 1, nan), E::invalidSpeed},
        {"infinite speed", clip(0, 1, inf), E::invalidSpeed},
        {"zero speed", clip(0, 1, 0), E::invalidSpeed},
        {"start equal to end", clip(2, 2, 1), E::invalidRange},
        {"start after end", clip(3, 2, 1), E::invalidRange},
        {"negative start", clip(-0.5, 2, 1), E::invalidRange},
        {"end at seven days", clip(604799, 604800, 1), std::nullopt},
        {"end past seven days", clip(604799, 604800.5, 1), E::invalidRange},
        {"NaN start", clip(nan, 2, 1), E::invalidRange},
        {"infinite end", clip(0, inf, 1), E::invalidRange},
        {"web source", clip(0, 1, 1, QStringLiteral("https://example.com/a.mp4")), E::nonLocalMedia},
        {"web source is reported before a bad speed", clip(0, 1, 10, QStringLiteral("https://example.com/a.mp4")),
            E::nonLocalMedia},
        {"web source is reported before a bad range", clip(5, 1, 1, QStringLiteral("https://example.com/a.mp4")),
            E::nonLocalMedia},
        {"relative source is not a file URL", clip(0, 1, 1, QStringLiteral("a.mp4")), E::nonLocalMedia},
        {"a bad speed is reported before a bad range", clip(5, 1, 9), E::invalidSpeed},
    };
    for (const RuleCase& c : cases)
        EXPECT_EQ(failure(c.clip), c.expected) << c.name;
}

// The row from 5 to 8 shows that start is subtracted before dividing, giving 3 and not 8. Slow
// speeds lengthen: 1 s at 0.25 lasts 4 s.
TEST(RecorderClipTest, EditedLengthDividesTheSourceRangeBySpeed)
{
    EXPECT_DOUBLE_EQ(clip(0, 10, 2).editedLength(), 5);
    EXPECT_DOUBLE_EQ(clip(5, 8, 1).editedLength(), 3);
    EXPECT_DOUBLE_EQ(clip(2, 3, 0.25).editedLength(), 4);
}

TEST(RecorderClipTest, DecodesWithDefaultsForIdAndSpeed)
{
    const RecorderClip a = RecorderClip::fromJson(jsonObject(R"({"sourceURL":"file:///m/a.mp4","start":1,"end":3})"));
    EXPECT_EQ(a.sourceURL, QUrl(QStringLiteral("file:///m/a.mp4")));
    EXPECT_EQ(a.start, 1);
    EXPECT_EQ(a.end, 3);
    EXPECT_EQ(a.speed, 1);
    EXPECT_FALSE(a.id.isNull());

    // A null id or speed counts as absent and takes the default, and the unknown key "other" is
    // ignored.
    const RecorderClip nulls = RecorderClip::fromJson(
        jsonObject(R"({"id":null,"sourceURL":"file:///m/a.mp4","start":1,"end":3,"speed":null,"other":5})"));
    EXPECT_EQ(nulls.speed, 1);
    EXPECT_FALSE(nulls.id.isNull());

    const RecorderClip given = RecorderClip::fromJson(jsonObject(
        R"({"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","sourceURL":"file:///m/a.mp4","start":0,"end":8,"speed":2})"));
    EXPECT_EQ(given.id, QUuid(QStringLiteral("6B29FC40-CA47-1067-B31D-00DD010662DA")));
    EXPECT_EQ(given.speed, 2);
}

// The id is generated during decoding, so two decodes of one object are unequal clips. Code that
// needs a stable id must keep the decoded clip.
TEST(RecorderClipTest, AMissingIdIsFreshOnEveryDecode)
{
    const QJsonObject object = jsonObject(R"({"sourceURL":"file:///m/a.mp4","start":1,"end":3})");
    EXPECT_NE(RecorderClip::fromJson(object).id, RecorderClip::fromJson(object).id);
}

// sourceURL, start and end have no default, so null fails for them although id and speed accept
// it. Values are not converted: the string "1" is not taken as a number. A URL with a raw space is
// refused too, which is why encoding has to write %20.
TEST(RecorderClipTest, DecodingFailsOnMissingOrMistypedKeys)
{
    const char* documents[] = {
        R"({"start":1,"end":3})",
        R"({"sourceURL":null,"start":1,"end":3})",
        R"({"sourceURL":"file:///m/a.mp4","end":3})",
        R"({"sourceURL":"file:///m/a.mp4","start":1})",
        R"({"sourceURL":"file:///m/a.mp4","start":null,"end":3})",
        R"({"sourceURL":"file:///m/a.mp4","start":"1","end":3})",
        R"({"sourceURL":"file:///m/a.mp4","start":1,"end":3,"speed":"2"})",
        R"({"sourceURL":5,"start":1,"end":3})",
        R"({"sourceURL":"","start":1,"end":3})",
        R"({"sourceURL":"file:///m/a b.mp4","start":1,"end":3})",
        R"({"id":"not-a-uuid","sourceURL":"file:///m/a.mp4","start":1,"end":3})",
        R"({"id":7,"sourceURL":"file:///m/a.mp4","start":1,"end":3})",
    };
    for (const char* document : documents)
        EXPECT_THROW(RecorderClip::fromJson(jsonObject(document)), JsonDecodeError) << document;
}

// Keys and types are right here, so it is the value rule that refuses. The first document also has
// speed 10, yet the source is reported.
TEST(RecorderClipTest, DecodingChecksTheSceneRule)
{
    struct Case {
        const char* document;
        RecorderTimelineError expected;
    };
    const Case cases[] = {
        {R"({"sourceURL":"https://example.com/a.mp4","start":0,"end":3,"speed":10})",
            RecorderTimelineError::nonLocalMedia},
        {R"({"sourceURL":"file:///m/a.mp4","start":0,"end":3,"speed":5})", RecorderTimelineError::invalidSpeed},
        {R"({"sourceURL":"file:///m/a.mp4","start":0,"end":0.39,"speed":4})", RecorderTimelineError::invalidRange},
    };
    for (const Case& c : cases) {
        try {
            RecorderClip::fromJson(jsonObject(c.document));
            // Reached when fromJson did not throw; without it a document that wrongly decodes
            // would pass unnoticed.
            ADD_FAILURE() << c.document;
        } catch (const RecorderTimelineException& e) {
            EXPECT_EQ(e.error(), c.expected) << c.document;
        }
    }
}

// The id goes in as lower case and comes out as upper case without braces. The key count catches
// an extra key, which the lookups by name would miss.
TEST(RecorderClipTest, EncodesAllFiveKeysAndDecodesBackEqual)
{
    const RecorderClip c{QUuid(QStringLiteral("6b29fc40-ca47-1067-b31d-00dd010662da")),
        QUrl::fromLocalFile(QStringLiteral("/media/take one.mp4")), 1.5, 4, 0.5};
    const QJsonObject object = c.toJson();
    EXPECT_EQ(object.value(QStringLiteral("id")).toString(), QStringLiteral("6B29FC40-CA47-1067-B31D-00DD010662DA"));
    EXPECT_EQ(object.value(QStringLiteral("sourceURL")).toString(), QStringLiteral("file:///media/take%20one.mp4"));
    EXPECT_EQ(object.value(QStringLiteral("start")).toDouble(), 1.5);
    EXPECT_EQ(object.value(QStringLiteral("end")).toDouble(), 4);
    EXPECT_EQ(object.value(QStringLiteral("speed")).toDouble(), 0.5);
    EXPECT_EQ(object.size(), 5);
    EXPECT_EQ(RecorderClip::fromJson(object), c);
}

// other is reset to base before the next change, so one field differs at a time and a field left
// out of the comparison is caught.
TEST(RecorderClipTest, EqualityComparesEveryField)
{
    const RecorderClip base = clip(0, 2, 1);
    RecorderClip other = base;
    EXPECT_EQ(other, base);
    other.id = QUuid::createUuid();
    EXPECT_NE(other, base);
    other = base;
    other.sourceURL = QUrl(QStringLiteral("file:///tmp/b.mp4"));
    EXPECT_NE(other, base);
    other = base;
    other.start = 0.5;
    EXPECT_NE(other, base);
    other = base;
    other.end = 3;
    EXPECT_NE(other, base);
    other = base;
    other.speed = 2;
    EXPECT_NE(other, base);
    // NaN is unequal to itself, so an equality that took a shortcut on identical addresses would
    // fail here.
    RecorderClip withNaN = base;
    withNaN.speed = nan;
    EXPECT_NE(withNaN, withNaN);
}

// Follows a case to its message, to the description of an exception carrying it, and through its
// raw value back to itself. The table must match allCases in order, so a case added to the enum
// needs a row at the same place here.
TEST(RecorderTimelineErrorTest, EachCaseHasItsSentence)
{
    using E = RecorderTimelineError;
    const std::pair<E, const char*> cases[] = {
        {E::empty, "Add a scene to build a timeline."},
        {E::tooManyClips, "A timeline can contain up to 32 scenes."},
        {E::duplicateID, "Each scene must have a unique identifier."},
        {E::unknownClip, "The selected scene is no longer in this timeline."},
        {E::invalidRange, "A scene needs at least 0.1 seconds of edited video."},
        {E::invalidSpeed, "Scene speed must be between 0.25\u00D7 and 4\u00D7."},
        {E::invalidPosition, "That position is outside the timeline."},
        {E::nonLocalMedia, "Scenes must use local media files."},
        {E::durationLimit, "A timeline can be at most 24 hours long."},
        {E::missingVideo, "A scene has no video track."},
        {E::outsideSource, "A scene trim extends beyond its source video."},
        {E::invalidGeometry, "A scene has an unsupported video size or transform."},
        {E::tooManyAudioTracks, "A source can contain up to 32 audio tracks."},
        {E::invalidMotion, "A scene has invalid motion metadata."},
        {E::motionLimit, "This timeline exceeds the motion metadata limit."},
        {E::composition, "The scene tracks could not be assembled."},
    };
    std::vector<E> order;
    for (const auto& [error, sentence] : cases) {
        EXPECT_EQ(message(error), QString::fromUtf8(sentence)) << sentence;
        EXPECT_EQ(RecorderTimelineException(error).errorDescription(), QString::fromUtf8(sentence));
        EXPECT_EQ(fromRawValue<E>(rawValue(error)), error);
        order.push_back(error);
    }
    EXPECT_EQ(allCases<E>(), order);
}

TEST(RecorderTimelineErrorTest, SpeedSentenceUsesTheMultiplicationSign)
{
    const QString sentence = message(RecorderTimelineError::invalidSpeed);
    EXPECT_EQ(sentence.count(QChar(0x00D7)), 2);
    EXPECT_FALSE(sentence.contains(QStringLiteral("0.25x")));
}

} // namespace
} // namespace pierlane
