#pragma once

// A text split into the words that voice following compares and the places
// where its sentences end. Scripts and recognised transcripts both go
// through the one constructor, so a script word and a spoken word are the
// same word exactly when their comparison keys are equal.

#include <QString>

#include <vector>

namespace pierlane {

// Where a word stands in its document's text, in UTF-16 code units.
struct ScriptTextRange {
    qsizetype location = 0;
    qsizetype length = 0;

    friend bool operator==(const ScriptTextRange&, const ScriptTextRange&) = default;
};

struct ScriptWord {
    // The token as written (case, accents and apostrophes kept).
    QString text;
    // The comparison key; never empty.
    QString normalized;
    ScriptTextRange range;

    friend bool operator==(const ScriptWord&, const ScriptWord&) = default;
};

struct ScriptDocument {
    ScriptDocument() = default;
    // Builds the document of a text. Pure; never fails.
    explicit ScriptDocument(const QString& text);

    // The comparison key of one token: case and diacritics folded, then
    // only letters, marks and digits kept. Empty for a token of symbols.
    static QString normalize(const QString& token);

    // The text the document was built from, unchanged.
    QString text;
    // Every word with a non-empty key, in text order.
    std::vector<ScriptWord> words;
    // For each sentence the number of words before its end: strictly
    // increasing, the last entry equal to the word count; empty when there
    // are no words.
    std::vector<int> sentenceEnds;

    friend bool operator==(const ScriptDocument&, const ScriptDocument&) = default;
};

} // namespace pierlane
