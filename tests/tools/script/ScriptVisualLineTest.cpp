/*
 * Wraps sample scripts into visual lines and checks the pieces against the text they came from.
 * Each line carries an id, a range in code units of the whole script, a text to show and a width.
 * The range and the text differ where a hard break ends a line, so the helper checks the ranges
 * while the tests check the texts. The last test maps script positions to horizontal offsets
 * within one line.
 */
#include "tools/script/ScriptVisualLine.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// The lines' ranges cover the text from its start to its end, in order,
// without gap or overlap, and no line is empty of code units.
void expectCovers(const std::vector<ScriptVisualLine>& lines, const QString& text)
{
    // Holds where the next range has to begin. With no lines it stays 0, so an empty list passes
    // only for an empty text.
    qsizetype next = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].id, int(i));
        EXPECT_EQ(lines[i].range.location, next);
        EXPECT_GE(lines[i].range.length, 1);
        next = lines[i].range.location + lines[i].range.length;
    }
    EXPECT_EQ(next, text.size());
}

} // namespace

TEST(ScriptVisualLineTest, NothingToWrap)
{
    EXPECT_TRUE(ScriptVisualLine::wrap(QString(), 300, 22).empty());
    // Wrapping needs a width above 1: at 1 and at 0.5 there are no lines at all, while 1.5 gives
    // some, even though no letter would fit.
    EXPECT_TRUE(ScriptVisualLine::wrap(QStringLiteral("Hello"), 1, 22).empty());
    EXPECT_TRUE(ScriptVisualLine::wrap(QStringLiteral("Hello"), 0.5, 22).empty());
    EXPECT_FALSE(ScriptVisualLine::wrap(QStringLiteral("Hello"), 1.5, 22).empty());
}

TEST(ScriptVisualLineTest, HardBreaksEndLinesAndBelongToTheLineBefore)
{
    struct Row {
        const char* name;
        QString text;
        std::vector<QString> texts;
        std::vector<ScriptTextRange> ranges;
    };
    // A range counts the break's code units, but the text leaves them out. In "a\n\nb" the first
    // line takes 0 and 1, the empty paragraph takes only the break at 2, and "b" starts at 3. A
    // break at the very end adds no empty line after it.
    const Row rows[] = {
        {"emptyParagraph", QStringLiteral("a\n\nb"), {QStringLiteral("a"), QString(), QStringLiteral("b")},
         {{0, 2}, {2, 1}, {3, 1}}},
        {"crlfIsOneBreak", QStringLiteral("one\r\ntwo"), {QStringLiteral("one"), QStringLiteral("two")},
         {{0, 5}, {5, 3}}},
        {"trailingBreak", QStringLiteral("end\n"), {QStringLiteral("end")}, {{0, 4}}},
        {"paragraphSeparator", QStringLiteral("x\u2029y"), {QStringLiteral("x"), QStringLiteral("y")},
         {{0, 2}, {2, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<ScriptVisualLine> lines = ScriptVisualLine::wrap(row.text, 400, 22);
        // This has to stop the test on a mismatch, because the loop below indexes both expected
        // lists by line.
        ASSERT_EQ(lines.size(), row.texts.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, row.texts[i]);
            EXPECT_EQ(lines[i].range, row.ranges[i]);
        }
        expectCovers(lines, row.text);
    }
}

TEST(ScriptVisualLineTest, LongTextBreaksAtWordsWithinTheWidth)
{
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("word%1 ").arg(i);
    const double width = 200;
    const std::vector<ScriptVisualLine> lines = ScriptVisualLine::wrap(text, width, 22);
    ASSERT_GT(lines.size(), 5u);
    expectCovers(lines, text);
    const QFontMetricsF metrics(ScriptVisualLine::font(22));
    for (const ScriptVisualLine& line : lines) {
        SCOPED_TRACE(line.text.toStdString());
        // Breaks fall after the spaces between words: no word is cut.
        EXPECT_TRUE(line.text.startsWith(QStringLiteral("word")));
        // The width is measured with the same font that wrapped the text. Trailing spaces belong
        // to the line but may hang past the edge, so they are trimmed first.
        EXPECT_LE(metrics.horizontalAdvance(line.text.trimmed()), width + 0.5);
    }
}

TEST(ScriptVisualLineTest, AWordWiderThanTheAreaIsBrokenInsideIt)
{
    // Eighty letters without a space offer no word boundary, so the break has to fall between
    // letters.
    const QString word(80, QLatin1Char('m'));
    const std::vector<ScriptVisualLine> lines = ScriptVisualLine::wrap(word, 120, 22);
    ASSERT_GT(lines.size(), 1u);
    expectCovers(lines, word);
}

TEST(ScriptVisualLineTest, OffsetsRunAcrossTheLine)
{
    const QString text = QStringLiteral("First line here\nSecond");
    const std::vector<ScriptVisualLine> lines = ScriptVisualLine::wrap(text, 600, 22);
    ASSERT_EQ(lines.size(), 2u);
    const ScriptVisualLine& second = lines[1];
    // Positions passed to offsetOf count from the start of the script, not of the line. The first
    // line takes 15 letters and spaces plus the break, so this one starts at 16 and ends at 22.
    EXPECT_DOUBLE_EQ(second.offsetOf(second.range.location), 0);
    const double middle = second.offsetOf(second.range.location + 3);
    const double end = second.offsetOf(text.size());
    EXPECT_GT(middle, 0);
    EXPECT_GT(end, middle);
    EXPECT_NEAR(end, second.width, 0.5);
    // Positions outside the line are held at its ends.
    EXPECT_DOUBLE_EQ(second.offsetOf(0), 0);
}
