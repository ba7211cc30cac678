/*
 * Tests how a script's text becomes words, each with its written form, a normalized key and a
 * range in the text, and a list of sentence ends that counts words. The same normalization is also
 * tested on single tokens, where one without letters or digits gives an empty key.
 */
#include "tools/voice/ScriptDocument.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

namespace {

// Only the normalized keys, in text order, so that a whole document compares with one list.
QStringList keys(const ScriptDocument& document)
{
    QStringList out;
    for (const ScriptWord& word : document.words)
        out.append(word.normalized);
    return out;
}

TEST(ScriptDocument, SplitsWordsAndSentenceEnds)
{
    // Each sentence end is the number of words up to and including that sentence. "Good evening
    // everyone. Thank you." gives 3 and then 3 + 2 = 5, so an entry is also the index of the next
    // sentence's first word.
    struct Case {
        const char* name;
        QString text;
        QStringList keys;
        std::vector<int> sentenceEnds;
    };
    const Case cases[] = {
        {"empty text", QString(), {}, {}},
        {"only punctuation and symbols", QStringLiteral("… — !? ★ ##"), {}, {}},
        {"words without sentence punctuation", QStringLiteral("good evening everyone"),
         {"good", "evening", "everyone"}, {3}},
        {"two sentences of three and two words", QStringLiteral("Good evening everyone. Thank you."),
         {"good", "evening", "everyone", "thank", "you"}, {3, 5}},
        {"a sentence of symbols between two adds no entry", QStringLiteral("One two. !!! ??? Three four five."),
         {"one", "two", "three", "four", "five"}, {2, 5}},
        {"an unfinished last sentence is closed", QStringLiteral("One two. Three four"),
         {"one", "two", "three", "four"}, {2, 4}},
        {"apostrophes, accents and digits", QStringLiteral("Don't stop at Café 42"),
         {"dont", "stop", "at", "cafe", "42"}, {5}},
    };
    for (const Case& c : cases) {
        const ScriptDocument document(c.text);
        EXPECT_EQ(document.text, c.text) << c.name;
        EXPECT_EQ(keys(document), c.keys) << c.name;
        EXPECT_EQ(document.sentenceEnds, c.sentenceEnds) << c.name;
    }
}

TEST(ScriptDocument, NormalizeFoldsCaseAndDiacriticsAndKeepsLettersAndDigits)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Café"), QStringLiteral("cafe")},
        {QStringLiteral("Don't"), QStringLiteral("dont")},
        {QStringLiteral("Don’t"), QStringLiteral("dont")},
        {QStringLiteral("HELLO"), QStringLiteral("hello")},
        {QStringLiteral("42"), QStringLiteral("42")},
        {QStringLiteral("Naïve"), QStringLiteral("naive")},
        {QStringLiteral("NAIVE"), QStringLiteral("naive")},
        {QStringLiteral("naive"), QStringLiteral("naive")},
        {QStringLiteral("well-known."), QStringLiteral("wellknown")},
        {QStringLiteral("😀"), QString()},
        {QStringLiteral("#$%"), QString()},
    };
    for (const auto& [token, key] : cases)
        EXPECT_EQ(ScriptDocument::normalize(token), key) << qPrintable(token);
}

TEST(ScriptDocument, RangesCountUtf16UnitsAndKeepTheWrittenForm)
{
    // The emoji outside the basic plane takes two units.
    const ScriptDocument document(QStringLiteral("Hi 😀 Naïve world"));
    // Four tokens give three words, as the emoji has no key, yet its units still count in the
    // positions after it.
    ASSERT_EQ(document.words.size(), 3u);
    EXPECT_EQ(document.words[0], (ScriptWord{QStringLiteral("Hi"), QStringLiteral("hi"), {0, 2}}));
    // A range is start and length: "Hi" and a space take 0 to 2, the emoji 3 and 4, a space 5, so
    // this word starts at 6. Its length is that of the written form.
    EXPECT_EQ(document.words[1], (ScriptWord{QStringLiteral("Naïve"), QStringLiteral("naive"), {6, 5}}));
    EXPECT_EQ(document.words[2], (ScriptWord{QStringLiteral("world"), QStringLiteral("world"), {12, 5}}));
}

} // namespace
