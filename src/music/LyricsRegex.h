#pragma once

// A compiled ICU regular expression for the lyrics texts. The lyrics rules are
// written in ICU's syntax (Unicode-aware \s, \b, case folding and line
// terminators), so they run on ICU itself rather than on a look-alike engine.
// A compiled pattern is immutable and may be shared between threads; each call
// makes its own matcher.

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace pierlane {

class LyricsRegex {
public:
    struct Match {
        qsizetype start = 0; // UTF-16 offsets into the searched text
        qsizetype end = 0;
        QList<std::optional<QString>> captures; // capture 1 at index 0; absent when the group took no part
    };

    // The pattern must be valid; an invalid one matches nothing.
    explicit LyricsRegex(const QString& pattern);
    ~LyricsRegex();
    LyricsRegex(const LyricsRegex&) = delete;
    LyricsRegex& operator=(const LyricsRegex&) = delete;

    bool isValid() const { return m_pattern != nullptr; }
    QList<Match> allMatches(const QString& text) const;
    std::optional<Match> firstMatch(const QString& text) const;
    bool matches(const QString& text) const { return firstMatch(text).has_value(); }
    // The text with every match replaced by nothing.
    QString removingMatches(const QString& text) const;

private:
    QList<Match> find(const QString& text, bool firstOnly) const;

    struct Compiled;
    std::unique_ptr<Compiled> m_pattern;
};

} // namespace pierlane
