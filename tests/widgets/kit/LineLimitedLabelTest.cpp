// A label limited to a number of lines: the clip texts of the history cards
// carry their own line breaks, and the card's title has one line and its
// summary two, whatever the text.

#include "widgets/kit/LineLimitedLabel.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>

using pierlane::LineLimitedLabel;

namespace {

QFont testFont()
{
    QFont font;
    font.setPixelSize(13);
    return font;
}

TEST(LineLimitedLabelTest, TextIsShownOnAtMostItsLinesWithTheRestCut)
{
    const QFont font = testFont();
    const QFontMetrics metrics(font);
    const int wide = 4000;
    const QString ellipsis(QChar(0x2026));
    struct Case {
        const char* name;
        QString text;
        int width;
        int lines;
        QStringList expected;
    };
    const QList<Case> cases{
        {"empty", QString(), wide, 2, {}},
        {"one short line", QStringLiteral("Short"), wide, 1, {QStringLiteral("Short")}},
        {"line breaks on one line become blanks", QStringLiteral("24 Example Lane\nSample City, CA 00000"), wide, 1,
         {QStringLiteral("24 Example Lane Sample City, CA 00000")}},
        {"a blank line on one line is one blank",
         QStringLiteral("Weekend field notes\n\nTake the coastal path"), wide, 1,
         {QStringLiteral("Weekend field notes Take the coastal path")}},
        {"two lines hold the text below a blank line",
         QStringLiteral("Weekend field notes\n\nTake the coastal path"), wide, 2,
         {QStringLiteral("Weekend field notes"), QStringLiteral("Take the coastal path")}},
        {"lines as the text has them", QStringLiteral("one\r\ntwo"), wide, 3,
         {QStringLiteral("one"), QStringLiteral("two")}},
        {"a break at the end opens no line", QStringLiteral("alone\n"), wide, 2, {QStringLiteral("alone")}},
        {"a short text on one line", QStringLiteral("a\nb"), wide, 1, {QStringLiteral("a b")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineLimitedLabel::fitted(c.text, font, c.width, c.lines), c.expected) << c.name;

    // A long text in a narrow place: wrapped onto the lines allowed, the last
    // one cut with an ellipsis, none wider than the place.
    const QString words = QStringLiteral("Take the coastal path. Bring a sketchbook, find a quiet spot, and leave "
                                         "room for an unplanned stop on the way back home.");
    const int narrow = metrics.horizontalAdvance(QStringLiteral("Take the coastal path. Bring"));
    for (const int allowed : {1, 2}) {
        const QStringList lines = LineLimitedLabel::fitted(words, font, narrow, allowed);
        ASSERT_EQ(lines.size(), allowed) << allowed;
        EXPECT_TRUE(lines.last().endsWith(ellipsis)) << lines.last().toStdString();
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), narrow) << line.toStdString();
        EXPECT_TRUE(words.startsWith(lines.first().chopped(allowed == 1 ? 1 : 0).trimmed()))
            << lines.first().toStdString();
    }
}

TEST(LineLimitedLabelTest, TakesTheHeightOfTheLinesItShowsAndKeepsTheWholeText)
{
    const QString text = QStringLiteral("Weekend field notes\n\nTake the coastal path\nand more");
    LineLimitedLabel title(1);
    title.setFont(testFont());
    title.setText(text);
    LineLimitedLabel summary(2);
    summary.setFont(testFont());
    summary.setText(text);
    const int lineSpacing = QFontMetrics(testFont()).lineSpacing();
    EXPECT_EQ(title.heightForWidth(600), lineSpacing);
    EXPECT_EQ(summary.heightForWidth(600), 2 * lineSpacing);
    summary.setText(QStringLiteral("one line"));
    EXPECT_EQ(summary.heightForWidth(600), lineSpacing);
    // What a screen reader reads is the whole text, never the cut one.
    EXPECT_EQ(title.text(), text);
    EXPECT_EQ(title.textFormat(), Qt::PlainText);
}

TEST(LineLimitedLabelTest, AMiddleElidedTextKeepsItsStartAndItsEnd)
{
    // A long file name on two lines keeps its beginning and its extension.
    const QFont font = testFont();
    const QFontMetrics metrics(font);
    const QString ellipsis(QChar(0x2026));
    const QString name = QStringLiteral("quarterly-report-scan-of-the-signed-contract-pages-with-annotations-final-v7.png");
    const int narrow = metrics.horizontalAdvance(QStringLiteral("quarterly-report-scan"));
    const QStringList lines = LineLimitedLabel::fitted(name, font, narrow, 2, Qt::ElideMiddle);
    ASSERT_EQ(lines.size(), 2);
    const QString shown = lines.join(QString());
    ASSERT_EQ(shown.count(ellipsis), 1) << shown.toStdString();
    const QString start = shown.section(ellipsis, 0, 0);
    const QString end = shown.section(ellipsis, 1, 1);
    EXPECT_TRUE(name.startsWith(start)) << shown.toStdString();
    EXPECT_TRUE(name.endsWith(end)) << shown.toStdString();
    EXPECT_TRUE(end.endsWith(QStringLiteral(".png"))) << shown.toStdString();
    // Nearly as much as two lines hold: the start takes most of a line.
    EXPECT_GT(start.size(), 10);
    EXPECT_LE(end.size(), start.size());
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), narrow) << line.toStdString();

    // What fits is shown whole, on as many lines as it needs.
    struct Case {
        const char* name;
        QString text;
        int lines;
    };
    const int spaced = metrics.horizontalAdvance(QStringLiteral("quarterly report scan "));
    const QList<Case> whole{
        {"one line", QStringLiteral("scan.png"), 1},
        {"two lines", QStringLiteral("quarterly report scan signed.png"), 2},
    };
    for (const Case& c : whole) {
        const QStringList fitted = LineLimitedLabel::fitted(c.text, font, spaced, 2, Qt::ElideMiddle);
        EXPECT_EQ(fitted.size(), c.lines) << c.name;
        EXPECT_EQ(fitted.join(QString()), c.text) << c.name;
    }

    // The label itself draws the cut text but keeps the whole one.
    LineLimitedLabel label(2, Qt::ElideMiddle);
    label.setFont(font);
    label.setText(name);
    EXPECT_EQ(label.text(), name);
    EXPECT_EQ(label.heightForWidth(narrow), 2 * metrics.lineSpacing());
}

} // namespace
