/*
 * Feeds lyrics text to parseLRC() and compares the lines it returns. The table covers which time
 * tags match, how an offset shifts the times, how the text is trimmed and how lines are ordered
 * and numbered. A second test changes nothing but the line endings and expects equal results.
 * Times are in seconds, while the offset tag counts milliseconds.
 */
#include "music/LRCParser.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace pierlane;

namespace {

using TimedText = std::vector<std::pair<double, QString>>;

// Keeps time and text and drops the id, which the test checks separately against the position in
// the list.
TimedText lrcTimedText(const QList<LyricsLine>& lines)
{
    TimedText result;
    for (const LyricsLine& line : lines)
        result.emplace_back(line.time, line.text);
    return result;
}

struct LrcCase {
    const char* name;
    QString text;
    TimedText expected;
};

} // namespace

TEST(LRCParserTest, ReadsTagsOffsetsAndTexts)
{
    // The digits after the seconds are a decimal fraction, so 5, 50 and 500 all mean half a second
    // and 07 means 0.07. An offset is subtracted: +500 turns 10 into 9.5, and 3000 turns 1 into
    // -2, which becomes 0. The last offset holds for the whole text, even for lines above it, so
    // times can't be final before all the lines have been read. Each valid tag yields its own
    // line, with the text left after all the tags are taken out.
    const std::vector<LrcCase> cases = {
        {"one line", QStringLiteral("[00:12.34]Hello"), {{12.34, QStringLiteral("Hello")}}},
        {"minutes without a fraction", QStringLiteral("[1:02]Hi"), {{62, QStringLiteral("Hi")}}},
        {"fraction after a colon", QStringLiteral("[00:12:50]x"), {{12.5, QStringLiteral("x")}}},
        {"fraction digits scale", QStringLiteral("[00:01.5]a\n[00:02.50]b\n[00:03.500]c\n[00:04:07]d"),
         {{1.5, QStringLiteral("a")}, {2.5, QStringLiteral("b")}, {3.5, QStringLiteral("c")}, {4.07, QStringLiteral("d")}}},
        {"seconds of 60 or more are ignored", QStringLiteral("[00:75.00]Gone\n[00:60]Gone too\n[00:59.99]Kept"),
         {{59.99, QStringLiteral("Kept")}}},
        {"one ignored tag of two", QStringLiteral("[00:75.00][00:05]Half"), {{5, QStringLiteral("Half")}}},
        {"one seconds digit does not match", QStringLiteral("[00:5.00]Nope"), {}},
        {"seven minute digits do not match", QStringLiteral("[1234567:00.00]Nope"), {}},
        {"six minute digits match", QStringLiteral("[000001:00]Yes"), {{60, QStringLiteral("Yes")}}},
        {"four fraction digits do not match", QStringLiteral("[00:12.3456]Nope"), {}},
        {"chorus with two tags", QStringLiteral("[00:10.00][00:20.00]Chorus"),
         {{10, QStringLiteral("Chorus")}, {20, QStringLiteral("Chorus")}}},
        {"tags anywhere in the line", QStringLiteral("Hey [00:03.00] there [00:01]"),
         {{1, QStringLiteral("Hey  there")}, {3, QStringLiteral("Hey  there")}}},
        {"spaces and tabs trimmed", QStringLiteral("[00:01.00] \t Words\u3000 "), {{1, QStringLiteral("Words")}}},
        {"timed line without words", QStringLiteral("[00:04.00]"), {{4, QString()}}},
        {"metadata, untimed and empty lines give nothing",
         QStringLiteral("[ar:Someone]\n[ti:Song]\n\nJust words\n[length:03:20]\n[00:01.00]One"),
         {{1, QStringLiteral("One")}}},
        {"positive offset moves lines earlier", QStringLiteral("[offset:+500]\n[00:10.00]a"), {{9.5, QStringLiteral("a")}}},
        {"negative offset moves lines later", QStringLiteral("[offset:-250]\n[00:10.00]a"), {{10.25, QStringLiteral("a")}}},
        {"offset in any letter case with spaces", QStringLiteral("  [OFFSET:1000]  \n[00:10.00]a"), {{9, QStringLiteral("a")}}},
        {"offset with other text is ignored", QStringLiteral("[offset:500] words\n[00:10.00]a"), {{10, QStringLiteral("a")}}},
        {"last offset counts", QStringLiteral("[offset:500]\n[00:10.00]a\n[offset:2000]"), {{8, QStringLiteral("a")}}},
        {"time below zero becomes zero", QStringLiteral("[offset:3000]\n[00:01.00]a\n[00:05.00]b"),
         {{0, QStringLiteral("a")}, {2, QStringLiteral("b")}}},
        {"sorted by time", QStringLiteral("[00:30.00]c\n[00:10.00]a\n[00:20.00]b"),
         {{10, QStringLiteral("a")}, {20, QStringLiteral("b")}, {30, QStringLiteral("c")}}},
        {"equal times keep file order then tag order", QStringLiteral("[00:05.00]first\n[00:05.00][00:01]second\n[00:05]third"),
         {{1, QStringLiteral("second")}, {5, QStringLiteral("first")}, {5, QStringLiteral("second")}, {5, QStringLiteral("third")}}},
        {"carriage returns split lines", QStringLiteral("[00:01]a\r[00:02]b\r\n[00:03]c"),
         {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}, {3, QStringLiteral("c")}}},
        {"unicode line breaks split lines", QStringLiteral("[00:01]a\u2028[00:02]b\u0085[00:03]c\u2029[00:04]d\f[00:05]e\v[00:06]f"),
         {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}, {3, QStringLiteral("c")}, {4, QStringLiteral("d")},
          {5, QStringLiteral("e")}, {6, QStringLiteral("f")}}},
        {"offset on a carriage-return line", QStringLiteral("[offset:1000]\r[00:10.00]a"), {{9, QStringLiteral("a")}}},
        {"nothing timed", QStringLiteral("plain words\nmore words"), {}},
        {"empty text", QString(), {}},
    };
    for (const LrcCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<LyricsLine> lines = parseLRC(c.text);
        const TimedText got = lrcTimedText(lines);
        // The sizes must agree before the loop indexes both lists. A mismatch ends the whole test,
        // so later cases don't run.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            // Times are built from parts and shifted by the offset, so they are compared with a
            // tolerance and not bit by bit.
            EXPECT_NEAR(got[i].first, c.expected[i].first, 1e-9) << "line " << i;
            // A null QString equals an empty one, so the case without words accepts either.
            EXPECT_EQ(got[i].second, c.expected[i].second) << "line " << i;
            // Ids follow the sorted order and not the file order: in the case with equal times,
            // the line at 1 second gets id 0 although it stands second in the text.
            EXPECT_EQ(lines[static_cast<qsizetype>(i)].id, static_cast<qint64>(i));
        }
    }
}

TEST(LRCParserTest, CarriageReturnEndingsGiveTheSameLinesAsLineFeeds)
{
    // The metadata line, the blank line and the final line break must add nothing, which leaves
    // two timed lines.
    const QString lf = QStringLiteral("[ti:x]\n[00:01.00]One\n\n[00:02.00]Two\n");
    QString cr = lf;
    cr.replace(u'\n', u'\r');
    QString crlf = lf;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    EXPECT_EQ(parseLRC(cr), parseLRC(lf));
    EXPECT_EQ(parseLRC(crlf), parseLRC(lf));
    // Keeps the comparisons above from passing merely because each parse came back empty.
    EXPECT_EQ(parseLRC(lf).size(), 2);
}
