/*
 * Pins down how timed words are grouped into captions, how many captions there may be at most, and
 * how the time limit follows from the recording's length. The functions under test are called on
 * the class itself, so no reader, recogniser or event loop is involved. The grouping table
 * compares text and times only, since the captions' ids differ from one another.
 */
#include "recorder/render/RecorderCaptionService.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pierlane::captiongrouptest {
namespace {

using Word = RecorderCaptionService::CaptionWord;

struct Cue {
    QString text;
    double start;
    double end;
    // Times to a nanosecond: the sums of decimal fractions are not exact.
    friend bool operator==(const Cue& a, const Cue& b)
    {
        return a.text == b.text && std::abs(a.start - b.start) < 1e-9 && std::abs(a.end - b.end) < 1e-9;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Cue's namespace;
// without it a failed comparison would print raw bytes.
void PrintTo(const Cue& cue, std::ostream* os)
{
    *os << '"' << cue.text.toStdString() << "\" " << cue.start << "-" << cue.end;
}

std::vector<Cue> grouped(const std::vector<Word>& words, double duration)
{
    std::vector<Cue> cues;
    for (const RecorderCaption& c : RecorderCaptionService::group(words, duration))
        cues.push_back(Cue{c.text, c.start, c.end});
    return cues;
}

// The third number is a duration, whereas a Cue holds an end: word("world.", 0.5, 0.4) ends at
// 0.9.
Word word(const char* text, double start, double duration)
{
    return Word{QString::fromUtf8(text), start, duration};
}

TEST(RecorderCaptionGroupTest, BreaksAtPausesSpansLengthsAndSentenceEnds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QString sixty(60, QLatin1Char('a'));
    // Nine words start at 0.0 to 4.0 and leave gaps of 0.25 s, too short for a pause, so only the
    // caption's span can break them. w7 starts at 3.5 and joins; w8 at 4.0 does not.
    std::vector<Word> everyHalfSecond;
    for (int i = 0; i <= 8; ++i)
        everyHalfSecond.push_back(Word{QStringLiteral("w%1").arg(i), i * 0.5, 0.25});
    // Starts and ends are in seconds, and duration is the recording's length, past which nothing
    // may reach: "late" runs from 1.8 to 2.3 but is cut at 2.0.
    struct Case {
        const char* name;
        std::vector<Word> words;
        double duration;
        std::vector<Cue> expected;
    };
    // A pause runs from the end of one word to the start of the next: after an end at 0.5, a start
    // at 1.3 leaves 0.8 s and joins, one at 1.4 leaves 0.9 s and breaks. Length counts the joining
    // space, so 60 + 1 + 4 = 65 characters fit and 66 do not. The accented case has 60 clusters
    // made of 120 code units, which would be too long if units were counted. In the running-end
    // case "abcde" would end at 0.7 but takes the 2.0 already reached.
    const Case cases[] = {
        {"a full stop closes, a pause opens",
            {word("Hello", 0.0, 0.4), word("world.", 0.5, 0.4), word("Next", 2.0, 0.3)}, 10,
            {{"Hello world.", 0.0, 0.9}, {"Next", 2.0, 2.3}}},
        {"a pause of 0.8 s joins", {word("one", 0.0, 0.5), word("two", 1.3, 0.5)}, 10, {{"one two", 0.0, 1.8}}},
        {"a pause of 0.9 s breaks", {word("one", 0.0, 0.5), word("two", 1.4, 0.5)}, 10,
            {{"one", 0.0, 0.5}, {"two", 1.4, 1.9}}},
        {"a 0.05 s word counts 0.15 s", {word("quick", 1.0, 0.05)}, 10, {{"quick", 1.0, 1.15}}},
        {"the pause counts from the 0.15 s end", {word("a", 0.0, 0.05), word("b", 0.95, 0.1)}, 10,
            {{"a b", 0.0, 1.1}}},
        {"3.5 s after the first word joins, 4.0 s starts anew", everyHalfSecond, 10,
            {{"w0 w1 w2 w3 w4 w5 w6 w7", 0.0, 3.75}, {"w8", 4.0, 4.25}}},
        {"60 characters take a 4-character word", {Word{sixty, 0, 0.2}, word("abcd", 0.3, 0.2)}, 10,
            {{sixty + QStringLiteral(" abcd"), 0.0, 0.5}}},
        {"but not a 5-character word", {Word{sixty, 0, 0.2}, word("abcde", 0.3, 0.2)}, 10,
            {{sixty, 0.0, 0.2}, {"abcde", 0.3, 0.5}}},
        {"characters are grapheme clusters",
            {Word{QString::fromUtf8("e\u0301").repeated(60), 0, 0.2}, word("abcd", 0.3, 0.2)}, 10,
            {{QString::fromUtf8("e\u0301").repeated(60) + QStringLiteral(" abcd"), 0.0, 0.5}}},
        {"a question mark and an exclamation mark close",
            {word("Why?", 0.0, 0.3), word("Stop!", 0.4, 0.3), word("Go", 0.8, 0.3)}, 10,
            {{"Why?", 0.0, 0.3}, {"Stop!", 0.4, 0.7}, {"Go", 0.8, 1.1}}},
        {"a quotation mark after the full stop does not close",
            {word("\"Done.\"", 0.0, 0.3), word("Then", 0.4, 0.3)}, 10, {{"\"Done.\" Then", 0.0, 0.7}}},
        {"words at or after the duration are skipped and ends are cut there",
            {word("late", 1.8, 0.5), word("after", 2.0, 0.3), word("beyond", 2.5, 0.3)}, 2.0, {{"late", 1.8, 2.0}}},
        {"words without finite times or text are skipped",
            {word("nan", nan, 0.3), word("negative", -0.1, 0.3), word("endless", 0.2, inf), word("", 0.3, 0.2),
                word("kept", 0.4, 0.2)},
            10, {{"kept", 0.4, 0.6}}},
        {"after a length break the next caption ends no earlier than the running end",
            {Word{sixty, 0, 2.0}, word("abcde", 0.5, 0.2)}, 10, {{sixty, 0.0, 2.0}, {"abcde", 0.5, 2.0}}},
        {"no words", {}, 10, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grouped(c.words, c.duration), c.expected) << c.name;
}

TEST(RecorderCaptionGroupTest, AtMostOneThousandCaptionsEachWithItsOwnId)
{
    std::vector<Word> words;
    // Each word ends in a full stop and so closes its own caption. The last one starts at 502 s,
    // well inside the 600 s, so only the cap can drop the final five.
    for (int i = 0; i < 1005; ++i)
        words.push_back(Word{QStringLiteral("w%1.").arg(i), i * 0.5, 0.25});
    const auto captions = RecorderCaptionService::group(words, 600);
    ASSERT_EQ(captions.size(), 1000u);
    EXPECT_EQ(captions.front().text, QStringLiteral("w0."));
    EXPECT_EQ(captions.back().text, QStringLiteral("w999."));
    // Exact comparison is fine here: 999 * 0.5 = 499.5 has an exact binary form.
    EXPECT_EQ(captions.back().start, 499.5);
    EXPECT_NE(captions[0].id, captions[1].id);
}

TEST(RecorderCaptionGroupTest, TimeoutGrowsWithTheRecordingBetween30And180Seconds)
{
    // The limit equals the duration, held between 30 and 180: 20 gives 30, 100 stays 100, 400
    // gives 180.
    const std::pair<double, double> cases[] = {{1, 30}, {20, 30}, {30, 30}, {100, 100}, {180, 180}, {400, 180},
        {600, 180}};
    for (const auto& [duration, timeout] : cases)
        EXPECT_EQ(RecorderCaptionService::timeout(duration), timeout) << duration;
}

} // namespace
} // namespace pierlane::captiongrouptest
