/*
 * Compiles a pattern once and runs each search through find, which makes a fresh matcher for the
 * text and copies out offsets and captures. The public searches only choose whether find stops
 * after one match, and removal is built from the gaps between the matches. A pattern that fails to
 * compile leaves no compiled state, so searches come back empty.
 */
#include "music/LyricsRegex.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace pierlane {

namespace {

// The alias is valid only while the QString lives and keeps its buffer unchanged.
icu::UnicodeString lyricsRegexAlias(const QString& text)
{
    // A read-only alias of the QString's UTF-16 buffer (no copy).
    return icu::UnicodeString(false, reinterpret_cast<const char16_t*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

} // namespace

struct LyricsRegex::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

LyricsRegex::LyricsRegex(const QString& pattern)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(lyricsRegexAlias(pattern), 0, parseError, status));
    if (U_SUCCESS(status))
        m_pattern = std::make_unique<Compiled>(Compiled{std::move(compiled)});
}

// Defined here because deleting Compiled needs its full type, which the header only declares.
LyricsRegex::~LyricsRegex() = default;

QList<LyricsRegex::Match> LyricsRegex::find(const QString& text, bool firstOnly) const
{
    QList<Match> found;
    if (!m_pattern || text.size() > INT32_MAX)
        return found;
    // The matcher keeps a reference to this string, so it must outlive the matcher.
    const icu::UnicodeString input = lyricsRegexAlias(text);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->pattern->matcher(input, status));
    if (U_FAILURE(status))
        return found;
    const int32_t groups = matcher->groupCount();
    while (matcher->find(status) && U_SUCCESS(status)) {
        Match match;
        match.start = matcher->start(status);
        match.end = matcher->end(status);
        for (int32_t group = 1; group <= groups; ++group) {
            const int32_t start = matcher->start(group, status);
            const int32_t end = matcher->end(group, status);
            // ICU gives -1 for a group that took no part; a group that matched no characters gives
            // an empty string instead.
            if (U_FAILURE(status) || start < 0)
                match.captures.append(std::nullopt);
            else
                match.captures.append(text.mid(start, end - start));
        }
        if (U_FAILURE(status))
            break;
        found.append(std::move(match));
        if (firstOnly)
            break;
    }
    return found;
}

QList<LyricsRegex::Match> LyricsRegex::allMatches(const QString& text) const
{
    return find(text, false);
}

std::optional<LyricsRegex::Match> LyricsRegex::firstMatch(const QString& text) const
{
    QList<Match> found = find(text, true);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QString LyricsRegex::removingMatches(const QString& text) const
{
    const QList<Match> found = allMatches(text);
    if (found.isEmpty())
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype from = 0;
    // For "a[x]b[y]c" with matches 1-4 and 5-8, the kept pieces are "a", "b" and the tail "c".
    for (const Match& match : found) {
        result += QStringView(text).mid(from, match.start - from);
        from = match.end;
    }
    result += QStringView(text).mid(from);
    return result;
}

} // namespace pierlane
