#include "clipboard/ClipboardManagerMetadata.h"

#include "clipboard/ClipboardManagerURLPolicy.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <array>
#include <vector>

// The page is hostile input. Its scans follow these patterns (case-insensitive,
// "." matching line breaks, "\s" being tab, line feed, form feed, carriage
// return and the Unicode separators):
//   comments, scripts, styles  <!--.*?-->|<script\b[^>]*>.*?</script\s*>|<style\b[^>]*>.*?</style\s*>
//   meta tags                  <meta\b[^>]{0,8192}>
//   attributes                 ([a-z_:][a-z0-9_:.-]*)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+))
//   title element              <title\b[^>]*>(.{0,4096}?)</title\s*>
// A backtracking engine (ICU's, for one) retries every unclosed "<script" to
// the end of the page: some 10 seconds for 64 KiB of them, growing with the
// square of the size, and minutes at the 262,144-byte limit. The scanners
// below find the same matches in one pass: each search for the next closing
// mark is remembered, and a search that found nothing also answers every
// later start. Letters are compared in ASCII only.

namespace pierlane {

namespace {

constexpr std::array<QLatin1StringView, 5> imageKeys{
    QLatin1StringView("og:image:secure_url"), QLatin1StringView("og:image"), QLatin1StringView("og:image:url"),
    QLatin1StringView("twitter:image"), QLatin1StringView("twitter:image:src")};

char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// Whether `literal` (lower-case ASCII) stands at `at` in `text`, letters in
// either case.
bool startsWithAt(QStringView text, qsizetype at, QLatin1StringView literal)
{
    if (at < 0 || at + literal.size() > text.size())
        return false;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        if (asciiLower(text[at + i].unicode()) != char16_t(literal[i].unicode()))
            return false;
    }
    return true;
}

char32_t codePointAt(QStringView text, qsizetype at)
{
    const QChar c = text[at];
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[at + 1]);
    return c.unicode();
}

// "\w" of the patterns: letters, marks, decimal digits, connector punctuation
// and the two joiners.
bool isWordCharacter(char32_t c)
{
    if (c == 0x200C || c == 0x200D)
        return true;
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Punctuation_Connector:
        return true;
    default:
        return false;
    }
}

// "\b" right after a literal that ends in a word character.
bool wordEndsAt(QStringView text, qsizetype at)
{
    return at >= text.size() || !isWordCharacter(codePointAt(text, at));
}

// "\s" of the patterns.
bool isPatternSpace(char32_t c)
{
    if (c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r')
        return true;
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// Every pattern space is in the Basic Multilingual Plane.
bool isPatternSpace(QChar c)
{
    return isPatternSpace(char32_t(c.unicode()));
}

// The first position at or after a start where `needle` (a character)
// occurs, remembered between calls with rising starts.
class CharacterFinder {
public:
    CharacterFinder(QStringView text, char16_t needle)
        : m_text(text)
        , m_needle(needle)
    {
    }

    qsizetype from(qsizetype start)
    {
        if (m_searchedFrom < 0 || start < m_searchedFrom || (m_found >= 0 && start > m_found)) {
            m_found = m_text.indexOf(QChar(m_needle), start);
            m_searchedFrom = start;
        }
        return m_found;
    }

private:
    QStringView m_text;
    char16_t m_needle;
    qsizetype m_searchedFrom = -1;
    qsizetype m_found = -1;
};

// The first closing mark "</name\s*>" (or "-->" for comments) at or after a
// start: where it begins and where it ends, remembered like CharacterFinder.
class CloseFinder {
public:
    CloseFinder(QStringView text, QLatin1StringView opening, bool spacesBeforeEnd)
        : m_text(text)
        , m_opening(opening)
        , m_spaces(spacesBeforeEnd)
    {
    }

    struct Found {
        qsizetype begin = -1;
        qsizetype end = -1;
    };

    Found from(qsizetype start)
    {
        if (m_searchedFrom >= 0 && start >= m_searchedFrom && (m_found.begin < 0 || start <= m_found.begin))
            return m_found;
        m_searchedFrom = start;
        m_found = search(start);
        return m_found;
    }

private:
    Found search(qsizetype start) const
    {
        const QChar first(m_opening[0]);
        for (qsizetype at = m_text.indexOf(first, start); at >= 0; at = m_text.indexOf(first, at + 1)) {
            if (!startsWithAt(m_text, at, m_opening))
                continue;
            qsizetype end = at + m_opening.size();
            if (m_spaces) {
                while (end < m_text.size() && isPatternSpace(m_text[end]))
                    ++end;
                if (end >= m_text.size() || m_text[end] != u'>')
                    continue;
                ++end;
            }
            return {at, end};
        }
        return {};
    }

    QStringView m_text;
    QLatin1StringView m_opening;
    bool m_spaces;
    qsizetype m_searchedFrom = -1;
    Found m_found;
};

// Code points before each position, so that the "{0,n}" bounds count
// characters the way the patterns do even when a pair of surrogates stands
// in between.
class CodePointIndex {
public:
    explicit CodePointIndex(QStringView text)
        : m_before(size_t(text.size()) + 1, 0)
    {
        qsizetype count = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            m_before[size_t(i)] = count;
            if (!(text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate()))
                ++count;
        }
        m_before[size_t(text.size())] = count;
    }

    qsizetype between(qsizetype from, qsizetype to) const { return m_before[size_t(to)] - m_before[size_t(from)]; }

private:
    std::vector<qsizetype> m_before;
};

// The text without comments, scripts and styles.
QString withoutHiddenParts(QStringView text)
{
    CharacterFinder tagEnd(text, u'>');
    CloseFinder commentEnd(text, QLatin1StringView("-->"), false);
    CloseFinder scriptEnd(text, QLatin1StringView("</script"), true);
    CloseFinder styleEnd(text, QLatin1StringView("</style"), true);

    QString kept;
    kept.reserve(text.size());
    qsizetype copiedUpTo = 0;
    qsizetype at = text.indexOf(u'<');
    while (at >= 0) {
        qsizetype matchEnd = -1;
        if (startsWithAt(text, at, QLatin1StringView("<!--"))) {
            const CloseFinder::Found close = commentEnd.from(at + 4);
            if (close.begin >= 0)
                matchEnd = close.end;
        } else {
            CloseFinder* closing = nullptr;
            qsizetype nameEnd = -1;
            if (startsWithAt(text, at, QLatin1StringView("<script"))) {
                closing = &scriptEnd;
                nameEnd = at + 7;
            } else if (startsWithAt(text, at, QLatin1StringView("<style"))) {
                closing = &styleEnd;
                nameEnd = at + 6;
            }
            if (closing && wordEndsAt(text, nameEnd)) {
                const qsizetype open = tagEnd.from(nameEnd);
                if (open >= 0) {
                    const CloseFinder::Found close = closing->from(open + 1);
                    if (close.begin >= 0)
                        matchEnd = close.end;
                }
            }
        }
        if (matchEnd < 0) {
            at = text.indexOf(u'<', at + 1);
            continue;
        }
        kept.append(text.mid(copiedUpTo, at - copiedUpTo));
        copiedUpTo = matchEnd;
        at = text.indexOf(u'<', matchEnd);
    }
    kept.append(text.mid(copiedUpTo));
    return kept;
}

// The texts of the first `limit` meta tags, "<meta" to ">" inclusive.
QList<QStringView> metaTags(QStringView text, const CodePointIndex& codePoints, int limit)
{
    QList<QStringView> tags;
    CharacterFinder tagEnd(text, u'>');
    qsizetype at = text.indexOf(u'<');
    while (at >= 0 && tags.size() < limit) {
        const qsizetype nameEnd = at + 5;
        if (startsWithAt(text, at, QLatin1StringView("<meta")) && wordEndsAt(text, nameEnd)) {
            const qsizetype close = tagEnd.from(nameEnd);
            if (close >= 0 && codePoints.between(nameEnd, close) <= ClipboardManagerMetadata::metaTagLength) {
                tags.append(text.mid(at, close + 1 - at));
                at = text.indexOf(u'<', close + 1);
                continue;
            }
        }
        at = text.indexOf(u'<', at + 1);
    }
    return tags;
}

bool isNameStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':';
}

bool isNameCharacter(char16_t c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
}

// The attributes of one tag: lower-cased name to entity-decoded value, a
// later attribute replacing an earlier one of the same name.
QHash<QString, QString> attributes(QStringView tag)
{
    QHash<QString, QString> found;
    const qsizetype lastDouble = tag.lastIndexOf(u'"');
    const qsizetype lastSingle = tag.lastIndexOf(u'\'');
    qsizetype at = 0;
    while (at < tag.size()) {
        if (!isNameStart(tag[at].unicode())) {
            ++at;
            continue;
        }
        qsizetype nameEnd = at + 1;
        while (nameEnd < tag.size() && isNameCharacter(tag[nameEnd].unicode()))
            ++nameEnd;
        qsizetype cursor = nameEnd;
        while (cursor < tag.size() && isPatternSpace(tag[cursor]))
            ++cursor;
        // Every start inside the name reaches the same end and fails the
        // same way, so the scan goes on after the name.
        if (cursor >= tag.size() || tag[cursor] != u'=') {
            at = nameEnd;
            continue;
        }
        ++cursor;
        while (cursor < tag.size() && isPatternSpace(tag[cursor]))
            ++cursor;
        QStringView value;
        qsizetype valueEnd = -1;
        if (cursor < tag.size()) {
            const QChar quote = tag[cursor];
            const qsizetype last = quote == u'"' ? lastDouble : quote == u'\'' ? lastSingle : -1;
            if (last > cursor) {
                const qsizetype close = tag.indexOf(quote, cursor + 1);
                value = tag.mid(cursor + 1, close - cursor - 1);
                valueEnd = close + 1;
            } else {
                qsizetype end = cursor;
                while (end < tag.size() && tag[end] != u'>' && !isPatternSpace(tag[end]))
                    ++end;
                if (end > cursor) {
                    value = tag.mid(cursor, end - cursor);
                    valueEnd = end;
                }
            }
        }
        if (valueEnd < 0) {
            at = nameEnd;
            continue;
        }
        found.insert(tag.mid(at, nameEnd - at).toString().toLower(),
                     ClipboardManagerMetadata::decodeEntities(value.toString()));
        at = valueEnd;
    }
    return found;
}

// The text of the first title element whose text is short enough.
std::optional<QString> titleElement(QStringView text, const CodePointIndex& codePoints)
{
    CharacterFinder tagEnd(text, u'>');
    CloseFinder titleEnd(text, QLatin1StringView("</title"), true);
    for (qsizetype at = text.indexOf(u'<'); at >= 0; at = text.indexOf(u'<', at + 1)) {
        const qsizetype nameEnd = at + 6;
        if (!startsWithAt(text, at, QLatin1StringView("<title")) || !wordEndsAt(text, nameEnd))
            continue;
        const qsizetype open = tagEnd.from(nameEnd);
        if (open < 0)
            return std::nullopt;
        const CloseFinder::Found close = titleEnd.from(open + 1);
        if (close.begin < 0)
            return std::nullopt;
        if (codePoints.between(open + 1, close.begin) <= ClipboardManagerMetadata::titleElementLength)
            return text.mid(open + 1, close.begin - open - 1).toString();
    }
    return std::nullopt;
}

// The first `limit` user-perceived characters of `text`.
QString firstCharacters(const QString& text, qsizetype limit)
{
    // Each character takes at least one code unit.
    if (text.size() <= limit)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype end = 0;
    while (count < limit) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
        ++count;
    }
    return text.left(end);
}

// Tags removed, white space runs made single spaces, cut to 200 characters.
// U+0000 separates words like white space: the history's file cannot hold it
// in a string.
QString cleanTitle(const QString& title)
{
    QString untagged;
    untagged.reserve(title.size());
    qsizetype copiedUpTo = 0;
    for (qsizetype open = title.indexOf(u'<'); open >= 0;) {
        const qsizetype close = title.indexOf(u'>', open + 1);
        if (close < 0)
            break;
        untagged.append(QStringView(title).mid(copiedUpTo, open - copiedUpTo));
        copiedUpTo = close + 1;
        open = title.indexOf(u'<', copiedUpTo);
    }
    untagged.append(QStringView(title).mid(copiedUpTo));

    QStringList words;
    qsizetype wordStart = -1;
    for (qsizetype i = 0; i <= untagged.size(); ++i) {
        const bool space = i == untagged.size() || untagged[i].isSpace() || untagged[i].isNull();
        if (space && wordStart >= 0) {
            words.append(untagged.mid(wordStart, i - wordStart));
            wordStart = -1;
        } else if (!space && wordStart < 0) {
            wordStart = i;
        }
    }
    return firstCharacters(words.join(u' '), ClipboardManagerMetadata::titleLimit);
}

// Whether every character may stand in a URI reference (RFC 3986): printable
// ASCII without space, quotes, angle brackets, backslash, caret, backtick
// and braces.
bool isURIReferenceText(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u <= 0x20 || u >= 0x7F)
            return false;
        if (u == u'"' || u == u'<' || u == u'>' || u == u'\\' || u == u'^' || u == u'`' || u == u'{' || u == u'|'
            || u == u'}')
            return false;
    }
    return true;
}

std::optional<QUrl> resolvedImageURL(const QString& value, const QUrl& pageURL)
{
    if (value.isEmpty() || !isURIReferenceText(value))
        return std::nullopt;
    const QUrl reference(value, QUrl::StrictMode);
    if (!reference.isValid())
        return std::nullopt;
    const QUrl absolute = pageURL.resolved(reference);
    if (!absolute.isValid())
        return std::nullopt;
    return ClipboardManagerURLPolicy::publicHTTPS(absolute.toString(QUrl::FullyEncoded));
}

std::optional<QString> decodePage(const QByteArray& data)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    // Every byte sequence is ISO Latin 1.
    return QString::fromLatin1(data);
}

} // namespace

ClipboardManagerMetadata ClipboardManagerMetadata::parse(const QByteArray& data, const QUrl& pageURL)
{
    ClipboardManagerMetadata metadata;
    if (data.size() > pageLimit)
        return metadata;
    const std::optional<QString> page = decodePage(data);
    if (!page)
        return metadata;
    const qsizetype headEnd = page->indexOf(QLatin1StringView("</head"), 0, Qt::CaseInsensitive);
    const QString head = withoutHiddenParts(headEnd >= 0 ? QStringView(*page).left(headEnd) : QStringView(*page));
    const CodePointIndex codePoints(head);

    QHash<QString, QString> meta;
    for (const QStringView tag : metaTags(head, codePoints, metaTagLimit)) {
        const QHash<QString, QString> fields = attributes(tag);
        const auto property = fields.constFind(QStringLiteral("property"));
        const auto name = fields.constFind(QStringLiteral("name"));
        const auto content = fields.constFind(QStringLiteral("content"));
        const auto key = property != fields.cend() ? property : name;
        if (key == fields.cend() || content == fields.cend())
            continue;
        const QString lowered = key->toLower();
        if (!meta.contains(lowered))
            meta.insert(lowered, *content);
    }

    std::optional<QString> title;
    if (const auto found = meta.constFind(QStringLiteral("og:title")); found != meta.cend())
        title = *found;
    else if (const auto twitter = meta.constFind(QStringLiteral("twitter:title")); twitter != meta.cend())
        title = *twitter;
    else if (const std::optional<QString> element = titleElement(head, codePoints))
        title = decodeEntities(*element);
    if (title)
        metadata.title = cleanTitle(*title);

    for (const QLatin1StringView key : imageKeys) {
        const auto found = meta.constFind(QString(key));
        if (found == meta.cend())
            continue;
        metadata.imageURL = resolvedImageURL(*found, pageURL);
        break;
    }
    return metadata;
}

QString ClipboardManagerMetadata::decodeEntities(const QString& text)
{
    QString decoded = firstCharacters(text, entityTextLimit);
    // Every reference starts with "&"; most attribute values have none.
    if (!decoded.contains(u'&'))
        return decoded;
    decoded.replace(QLatin1StringView("&quot;"), QLatin1StringView("\""));
    decoded.replace(QLatin1StringView("&apos;"), QLatin1StringView("'"));
    decoded.replace(QLatin1StringView("&lt;"), QLatin1StringView("<"));
    decoded.replace(QLatin1StringView("&gt;"), QLatin1StringView(">"));
    decoded.replace(QLatin1StringView("&nbsp;"), QLatin1StringView(" "));

    static const QRegularExpression numeric(QStringLiteral("&#(?:[xX][0-9a-fA-F]{1,6}|[0-9]{1,7});"));
    QStringList references;
    for (auto it = numeric.globalMatch(decoded); it.hasNext();)
        references.append(it.next().captured(0));
    for (const QString& reference : std::as_const(references)) {
        const bool hex = reference[2] == u'x' || reference[2] == u'X';
        const QStringView digits = QStringView(reference).mid(hex ? 3 : 2, reference.size() - (hex ? 4 : 3));
        bool ok = false;
        const uint value = digits.toUInt(&ok, hex ? 16 : 10);
        if (!ok || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
            continue;
        const QChar::Category category = QChar::category(char32_t(value));
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            continue;
        const char32_t character = value;
        decoded.replace(reference, QString::fromUcs4(&character, 1));
    }
    decoded.replace(QLatin1StringView("&amp;"), QLatin1StringView("&"));
    return decoded;
}

} // namespace pierlane
