/*
 * Feeds the static text helpers of UtilityKit fixed inputs and compares what comes back; no kit
 * object is built. Rules that turn one text into another share a single table, in which a row
 * pairs a rule with its input and expected text. Helpers that return a flag, a list or a count get
 * checks of their own. The random passphrase is judged by its shape and by how its draws cover the
 * word list, since its exact text can't be predicted. The tests share no state, so their order
 * does not matter.
 */
#include "widgets/utility/UtilityKit.h"

#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace pierlane;

namespace {

// std::function lets a row hold either a static member of the kit or a lambda that fixes an extra
// argument. Narrow literals turn into QString as UTF-8, so the source has to be saved in that
// encoding.
struct RuleCase {
    const char* name;
    std::function<QString(const QString&)> rule;
    QString input;
    QString expected;
};

} // namespace

TEST(UtilityKitTextTest, rulesTurnTextAsSpecified)
{
    const auto wrap72 = [](const QString& t) { return UtilityKit::wrapped(t, 72); };
    // A width of 2 is under the smallest the rule uses. At 4, "ab cd" still needs five columns, so
    // each word gets its own line.
    const auto wrap2 = [](const QString& t) { return UtilityKit::wrapped(t, 2); };
    const QString longWord(80, QLatin1Char('w'));
    // Several rows sit right at a limit. With 70 letters, a space and "bb" the line would take 73
    // columns and breaks, while 69 letters make exactly 72 and stay. "hello big\tworld" counts 5 +
    // 1 + 3 + 1 + 5 = 15 characters after trimming. In "a\r\nb\rc" the CR LF pair is one break and
    // the lone CR another, giving 3 lines. The composed and decomposed forms of é are equal, so
    // uniqueLines keeps only the first.
    const std::vector<RuleCase> cases {
        { "base64 of a word", UtilityKit::base64Encoded, "hello", "aGVsbG8=" },
        { "base64 of UTF-8", UtilityKit::base64Encoded, "é", "w6k=" },
        { "sha256", UtilityKit::sha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { "percent-encode keeps query marks", UtilityKit::percentEncoded, "a b&c/d", "a%20b&c/d" },
        { "percent-encode UTF-8", UtilityKit::percentEncoded, "ü?x=1#", "%C3%BC?x=1%23" },
        { "percent-decode", UtilityKit::percentDecoded, "caf%C3%A9+x%2Fy", "café+x/y" },
        { "percent-decode leaves a loose %", UtilityKit::percentDecoded, "100%", "100%" },
        { "percent-decode leaves bad UTF-8", UtilityKit::percentDecoded, "%FF%FE", "%FF%FE" },
        { "trim both ends", UtilityKit::trimmed, " \n\u2028 hi there \r\n", "hi there" },
        { "trim blanks only", UtilityKit::trimmed, "  \n ", "" },
        { "sort by scalar, empty dropped", UtilityKit::sortedLines, "b\r\nB\n\na", "B\na\nb" },
        { "sort is canonical", UtilityKit::sortedLines, "e\u0301z\n\u00e9a", "\u00e9a\ne\u0301z" },
        { "unique keeps first", UtilityKit::uniqueLines, "a\nb\na\nA\n", "a\nb\nA" },
        { "unique by canonical equality", UtilityKit::uniqueLines, "\u00e9\ne\u0301", "\u00e9" },
        { "reverse lines", UtilityKit::reversedLines, "one\ntwo\n\nthree\n", "three\ntwo\none" },
        { "join lines", UtilityKit::joinedLines, "  one \n\n\ttwo  ", "one two" },
        { "join drops blank lines", UtilityKit::joinedLines, "a\n \t \nb", "a b" },
        { "wrap keeps paragraphs", wrap72, "one  two\n\nthree", "one two\n\nthree" },
        { "wrap drops blank-only lines", wrap72, "a\n   \nb", "a\nb" },
        { "wrap never breaks a word", wrap72, "x " + longWord + " y", "x\n" + longWord + "\ny" },
        { "wrap at 72", wrap72, QString(70, 'a') + " bb", QString(70, 'a') + "\nbb" },
        { "wrap fits 72 exactly", wrap72, QString(69, 'a') + " bb", QString(69, 'a') + " bb" },
        { "wrap width below 5 is 4", wrap2, "ab cd ef", "ab\ncd\nef" },
        { "markdown quote", UtilityKit::markdownQuote, "a\n\nb\n", "> a\n>\n> b\n>" },
        { "title case keeps spaces", UtilityKit::titleCased, "hELLO  wORLD", "Hello  World" },
        { "title case splits at spaces only", UtilityKit::titleCased, "hello\nworld", "Hello\nworld" },
        { "sentence case", UtilityKit::sentenceCased, "hELLO World", "Hello world" },
        { "sentence case from a space", UtilityKit::sentenceCased, " hello", " hello" },
        { "invert", UtilityKit::inverted, "abc", "cba" },
        { "invert keeps a flag whole", UtilityKit::inverted, "\U0001F1E9\U0001F1EAx", "x\U0001F1E9\U0001F1EA" },
        { "invert keeps accents on their letter", UtilityKit::inverted, "e\u0301o", "oe\u0301" },
        { "slug folds", UtilityKit::slug, "Ünïcode & Friends!", "unicode-friends" },
        { "slug of nothing", UtilityKit::slug, "!!!", "untitled" },
        { "slug collapses hyphens", UtilityKit::slug, "--a--b--", "a-b" },
        { "slug keeps other scripts", UtilityKit::slug, "Привет мир 42", "привет-мир-42" },
        { "slug is cut at 80", UtilityKit::slug, QString(90, 'a'), QString(80, 'a') },
        { "word summary", UtilityKit::wordSummary, "one", "1 words · 3 chars" },
        { "word summary trims", UtilityKit::wordSummary, "  hello big\tworld \n", "3 words · 15 chars" },
        { "word summary of blanks", UtilityKit::wordSummary, " \n ", "Clipboard empty" },
        { "line count of a line feed", UtilityKit::lineCountText, "\n", "2 lines" },
        { "line count of one line", UtilityKit::lineCountText, "abc", "1 line" },
        { "line count with CR LF", UtilityKit::lineCountText, "a\r\nb\rc", "3 lines" },
        { "line count of nothing", UtilityKit::lineCountText, "", "Clipboard empty" },
        { "pretty JSON sorts and indents", UtilityKit::prettifyJSON, "{\"b\":1,\"a\":[true,null,\"x/y\"]}",
          "{\n  \"a\" : [\n    true,\n    null,\n    \"x\\/y\"\n  ],\n  \"b\" : 1\n}" },
        { "pretty JSON nested object", UtilityKit::prettifyJSON, "[{\"k\":1.5}]", "[\n  {\n    \"k\" : 1.5\n  }\n]" },
        { "pretty JSON refuses a number", UtilityKit::prettifyJSON, "42", "Not JSON" },
        { "pretty JSON refuses broken text", UtilityKit::prettifyJSON, "{\"a\":", "Not JSON" },
        { "clean link", UtilityKit::cleaned, "  https://user:pw@example.com/path?utm_source=x&id=7&GCLID=3#frag \n",
          "https://example.com/path?id=7" },
        { "clean link drops an emptied query", UtilityKit::cleaned, "http://example.com/a?utm_medium=m", "http://example.com/a" },
        { "clean link keeps other items in order", UtilityKit::cleaned, "https://example.com/?b=2&fbclid=z&a=1", "https://example.com/?b=2&a=1" },
        { "clean link refuses ftp", UtilityKit::cleaned, "ftp://example.com/file", "" },
        { "clean link refuses mailto", UtilityKit::cleaned, "mailto:someone@example.com", "" },
        { "clean link refuses no host", UtilityKit::cleaned, "https:///path", "" },
        { "clean link refuses plain text", UtilityKit::cleaned, "just words", "" },
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT lets the remaining rows run after a mismatch, and the traced name tells which row
        // failed.
        EXPECT_EQ(c.rule(c.input), c.expected);
    }
}

// Text equal to its own upper case counts as already upper and is lowered. So "123" reports
// lowered although nothing changes, and "straße" grows from 6 to 7 letters because "ß" becomes
// "SS".
TEST(UtilityKitTextTest, caseToggleLowersOnlyWhatIsAlreadyUpper)
{
    struct Case {
        QString input;
        QString expected;
        bool lowered;
    };
    const std::vector<Case> cases {
        { "Hello", "HELLO", false },
        { "HELLO", "hello", true },
        { "123", "123", true },
        { "straße", "STRASSE", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.input));
        const auto [result, lowered] = UtilityKit::toggledCase(c.input);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(lowered, c.lowered);
    }
}

// Links come back in text order, spelled as in the input and with repeats kept. Punctuation that
// ends the sentence is left out, yet a bracket opened inside the link stays: "p_(1))" loses only
// its last bracket. A scheme with nothing after it is no link.
TEST(UtilityKitTextTest, linksAreFoundAsWritten)
{
    struct Case {
        QString input;
        QStringList expected;
    };
    const std::vector<Case> cases {
        { "see https://a.example/x?q=1, and www.b.example/y.", { "https://a.example/x?q=1", "www.b.example/y" } },
        { "https://same.example https://same.example", { "https://same.example", "https://same.example" } },
        { "(http://c.example/p_(1))", { "http://c.example/p_(1)" } },
        { "HTTPS://Upper.Example/Path", { "HTTPS://Upper.Example/Path" } },
        { "nothing here, not even https://", {} },
        { "", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.input));
        EXPECT_EQ(UtilityKit::urls(c.input), c.expected);
    }
}

TEST(UtilityKitTextTest, charactersAreGraphemeClusters)
{
    // The text has 8 UTF-16 units, 2 for the accented letter, 2 for CR LF and 4 for the flag, but
    // only 3 clusters.
    EXPECT_EQ(UtilityKit::characterCount("e\u0301\r\n\U0001F1E9\U0001F1EA"), 3);
    // Four regional indicators make two flags. Cutting by code unit or code point would leave half
    // a flag.
    EXPECT_EQ(UtilityKit::firstCharacters("\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 1), QString("\U0001F1E9\U0001F1EA"));
}

TEST(UtilityKitTextTest, passphraseDrawsThreeListedWords)
{
    const QStringList& words = UtilityKit::passphraseWords();
    ASSERT_EQ(words.size(), 12);
    // A set drops duplicates, so an equal size proves the words distinct.
    EXPECT_EQ(QSet<QString>(words.begin(), words.end()).size(), 12);
    std::vector<int> lengths;
    for (const QString& w : words) {
        lengths.push_back(int(w.size()));
        EXPECT_EQ(w, w.toLower());
    }
    EXPECT_EQ(std::count(lengths.begin(), lengths.end(), 5), 8);
    EXPECT_EQ(std::count(lengths.begin(), lengths.end(), 6), 2);
    EXPECT_EQ(std::count(lengths.begin(), lengths.end(), 4), 2);

    QSet<QString> seen;
    for (int i = 0; i < 400; ++i) {
        const QString phrase = UtilityKit::passphrase(words, 3);
        // This gives three parts only while no listed word contains a hyphen itself.
        const QStringList parts = phrase.split('-');
        ASSERT_EQ(parts.size(), 3) << qPrintable(phrase);
        for (const QString& part : parts) {
            ASSERT_TRUE(words.contains(part)) << qPrintable(phrase);
            seen.insert(part);
        }
        // The limits are three words plus two hyphens: 3 × 4 + 2 = 14 and 3 × 6 + 2 = 20. Reaching
        // either end takes a repeated word, as only two words have four letters and two have six.
        EXPECT_GE(phrase.size(), 14);
        EXPECT_LE(phrase.size(), 20);
    }
    // 1,200 uniform draws miss one of twelve words with odds of about 1e-44.
    EXPECT_EQ(seen.size(), 12);
}

// The two texts read one outcome differently. Caches treat a refused folder like a missing one,
// while the trash calls a missing folder empty and a refused one unreadable. An unreadable folder
// hides the cache count, but the trash still tells that it emptied 2.
TEST(UtilityKitTextTest, cleanupStatusesTellWhatHappened)
{
    using F = CleanupOutcome::Folder;
    struct Case {
        // Filled in as folder state, number removed, number failed.
        CleanupOutcome outcome;
        QString caches;
        QString trash;
    };
    const std::vector<Case> cases {
        { { F::ok, 3, 0 }, "Cleared 3", "Emptied 3" },
        { { F::ok, 0, 0 }, "Already empty", "Trash empty" },
        { { F::ok, 2, 1 }, "Cleared 2 · 1 failed", "Emptied 2 · 1 failed" },
        { { F::ok, 0, 4 }, "Cleared 0 · 4 failed", "Emptied 0 · 4 failed" },
        { { F::missing, 0, 0 }, "No cache folder", "Trash empty" },
        { { F::refused, 0, 0 }, "No cache folder", "Could not read Trash" },
        { { F::unreadable, 0, 0 }, "Could not read caches", "Could not read Trash" },
        { { F::unreadable, 2, 0 }, "Could not read caches", "Emptied 2 · some locations unreadable" },
        { { F::refused, 1, 1 }, "No cache folder", "Emptied 1 · 1 failed" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.caches));
        EXPECT_EQ(UtilityKit::cacheStatusText(c.outcome), c.caches);
        EXPECT_EQ(UtilityKit::trashStatusText(c.outcome), c.trash);
    }
}
