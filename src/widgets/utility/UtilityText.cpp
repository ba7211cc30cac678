// The pure text rules of the utility kit's clipboard tools.

#include "widgets/utility/UtilityText.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pierlane {

namespace {

// The text cut into user-perceived characters.
QStringList graphemeClusters(const QString& text)
{
    QStringList pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // `start` trails one boundary behind the finder, and -1 means there is no further boundary. A
    // letter followed by a combining accent comes out as one piece of two code units; empty text
    // gives no pieces at all.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start)
            pieces.append(text.mid(start, end - start));
        start = end;
    }
    return pieces;
}

bool isTextLineBreak(QChar c)
{
    // 0x0A to 0x0D takes in LF, vertical tab, form feed and CR; the others are NEL and the Unicode
    // line and paragraph separators.
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Unicode category Z, LF to CR and NEL: what trimming removes.
bool isTextWhitespaceOrNewline(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= 0x0A && u <= 0x0D) || u == 0x85)
        return true;
    // A tab is a control character outside the range tested above, so it stays in place here,
    // while isTextBlank accepts it.
    const QChar::Category category = c.category();
    return category == QChar::Separator_Space || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
}

// Unicode category Zs and the tab.
bool isTextBlank(QChar c)
{
    return c.unicode() == 0x09 || c.category() == QChar::Separator_Space;
}

// Splits at every line break (CR LF counting as one); `keepEmpty` false
// drops the pieces without characters.
QStringList splitTextLines(const QString& text, bool keepEmpty)
{
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!isTextLineBreak(c)) {
            current.append(c);
            continue;
        }
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        lines.append(current);
        current.clear();
    }
    // The last piece is added even when empty: with `keepEmpty`, "a\n" gives "a" and "", and empty
    // text gives one empty line.
    lines.append(current);
    if (!keepEmpty)
        lines.removeAll(QString());
    return lines;
}

QString textTrimmedBy(const QString& text, bool (*inSet)(QChar))
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && inSet(text.at(start)))
        ++start;
    // Stopping at `start` makes text that consists wholly of matching characters end as an empty
    // string.
    while (end > start && inSet(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// Words between White_Space characters, empty pieces dropped.
QStringList whitespaceWords(const QString& text)
{
    QStringList found;
    QString current;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!current.isEmpty())
                found.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        found.append(current);
    return found;
}

// The rest is cut by the size the first piece had before the mapping, since upper-casing can
// lengthen it: "ßa" gives "SS" for the first unit, and the rest still starts at "a".
QString firstUpperRestLowerText(const QString& text)
{
    const QStringList pieces = graphemeClusters(text);
    if (pieces.isEmpty())
        return text;
    return pieces.first().toUpper() + text.mid(pieces.first().size()).toLower();
}

// Returns the text with its quotes, for keys as well as values. Slashes are escaped too; non-ASCII
// characters go out as they are.
QString prettyJsonString(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '/':
            out += QStringLiteral("\\/");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\b':
            out += QStringLiteral("\\b");
            break;
        case '\f':
            out += QStringLiteral("\\f");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

QString prettyJsonNumber(double value)
{
    // Whole numbers below 1e15 print without fraction or exponent, so 3.0 gives "3"; the bound
    // also keeps the cast within qint64. Anything else takes the shortest digits that read back as
    // the same double.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Appends the value where `out` stands: the caller has already indented the first line, and
// `indent` serves the lines below it. For {"a":[1]} the 1 stands four spaces in, the "]" two and
// the "}" none.
void writePrettyJson(const QJsonValue& value, int indent, QString& out)
{
    const QString inner(indent + 2, QLatin1Char(' '));
    const QString outer(indent, QLatin1Char(' '));
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out += QStringLiteral("null");
        return;
    case QJsonValue::Bool:
        out += value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        return;
    case QJsonValue::Double:
        out += prettyJsonNumber(value.toDouble());
        return;
    case QJsonValue::String:
        out += prettyJsonString(value.toString());
        return;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        if (array.isEmpty()) {
            out += QStringLiteral("[]");
            return;
        }
        out += QStringLiteral("[\n");
        for (qsizetype i = 0; i < array.size(); ++i) {
            out += inner;
            writePrettyJson(array.at(i), indent + 2, out);
            out += i + 1 < array.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
        }
        out += outer + QLatin1Char(']');
        return;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        if (object.isEmpty()) {
            out += QStringLiteral("{}");
            return;
        }
        QStringList keys = object.keys();
        // Keys are ordered by UTF-16 code unit, so "B" comes before "a".
        std::sort(keys.begin(), keys.end());
        out += QStringLiteral("{\n");
        for (qsizetype i = 0; i < keys.size(); ++i) {
            out += inner + prettyJsonString(keys.at(i)) + QStringLiteral(" : ");
            writePrettyJson(object.value(keys.at(i)), indent + 2, out);
            out += i + 1 < keys.size() ? QStringLiteral(",\n") : QStringLiteral("\n");
        }
        out += outer + QLatin1Char('}');
        return;
    }
    }
}

} // namespace

// Counts the same boundaries that graphemeClusters cuts at, so a count here agrees with a cut by
// firstCharacters.
int utilityText::characterCount(const QString& text)
{
    // Counted without cutting the text into pieces.
    int count = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        if (finder.position() > start)
            ++count;
        start = finder.position();
    }
    return count;
}

QString utilityText::firstCharacters(const QString& text, int count)
{
    return graphemeClusters(text).mid(0, count).join(QString());
}

QString utilityText::base64Encoded(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QString utilityText::sha256(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The percent sign is not in the allowed set, so it is escaped as well and percentDecoded can
// restore the input: "50% a&b" becomes "50%25%20a&b".
std::optional<QString> utilityText::percentEncoded(const QString& text)
{
    // Text that is not well-formed UTF-16 (a lone surrogate) has no UTF-8
    // bytes to encode; converting would silently put "?" in its place.
    if (!text.isValidUtf16())
        return std::nullopt;
    // Beyond the unreserved marks, the URL-query set allows these.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!$&'()*+,;=:@/?")));
}

std::optional<QString> utilityText::percentDecoded(const QString& text)
{
    // fromPercentEncoding reports no errors, so malformed escapes have to be found beforehand:
    // "100%" and "%4g" are refused, "%41" passes.
    static const QRegularExpression looseEscape(QStringLiteral("%(?![0-9A-Fa-f]{2})"));
    if (!text.isValidUtf16() || text.contains(looseEscape))
        return std::nullopt;
    const QByteArray bytes = QByteArray::fromPercentEncoding(text.toUtf8());
    // Stateless: a sequence cut short at the end is an error too, not a
    // remainder kept for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder answers a lazy object and does its work on conversion to QString. The explicit
    // type forces that here; with `auto`, hasError would be asked before anything was decoded.
    const QString decoded = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

bool utilityText::isPrivateClipboardType(const QString& mimeType)
{
    // Entries must be written in lower case, because only the type is folded before the search.
    static const QStringList fragments {
        QStringLiteral("concealed"), QStringLiteral("transient"), QStringLiteral("autogenerated"),
        QStringLiteral("password"), QStringLiteral("sensitive"), QStringLiteral("com.agilebits"),
        QStringLiteral("com.1password"), QStringLiteral("com.apple.is-remote-clipboard"),
    };
    const QString lower = mimeType.toLower();
    return std::any_of(fragments.begin(), fragments.end(), [&lower](const QString& fragment) { return lower.contains(fragment); });
}

std::pair<QString, bool> utilityText::toggledCase(const QString& text)
{
    // Text that equals its own upper-case form is lowered: "ABC" gives "abc" and true, "Abc" gives
    // "ABC" and false. Text without letters, such as "123", comes back unchanged with true.
    const QString upper = text.toUpper();
    if (text.normalized(QString::NormalizationForm_C) == upper.normalized(QString::NormalizationForm_C))
        return { text.toLower(), true };
    return { upper, false };
}

QString utilityText::trimmed(const QString& text)
{
    return textTrimmedBy(text, isTextWhitespaceOrNewline);
}

QString utilityText::sortedLines(const QString& text)
{
    QStringList lines = splitTextLines(text, false);
    // Comparing UTF-32 gives code point order; UTF-16 order would put characters beyond U+FFFF
    // before those from U+E000 on. Being stable, the sort leaves canonically equal lines in the
    // order they had.
    std::stable_sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
        return a.normalized(QString::NormalizationForm_C).toUcs4() < b.normalized(QString::NormalizationForm_C).toUcs4();
    });
    return lines.join(QLatin1Char('\n'));
}

QString utilityText::uniqueLines(const QString& text)
{
    QStringList kept;
    // `seen` holds normalised keys while `kept` holds the lines as written, so of two canonically
    // equal lines the first survives in its own spelling.
    QSet<QString> seen;
    for (const QString& line : splitTextLines(text, false)) {
        const QString key = line.normalized(QString::NormalizationForm_C);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(line);
    }
    return kept.join(QLatin1Char('\n'));
}

QString utilityText::reversedLines(const QString& text)
{
    QStringList lines = splitTextLines(text, false);
    std::reverse(lines.begin(), lines.end());
    return lines.join(QLatin1Char('\n'));
}

QString utilityText::joinedLines(const QString& text)
{
    QStringList kept;
    for (const QString& line : splitTextLines(text, false)) {
        // A line of blanks passes splitTextLines and turns empty only here, hence the second test;
        // without it the join would leave double spaces.
        const QString bare = textTrimmedBy(line, isTextBlank);
        if (!bare.isEmpty())
            kept.append(bare);
    }
    return kept.join(QLatin1Char(' '));
}

QString utilityText::wrapped(const QString& text, int width)
{
    // Widths below 5, zero and negative ones included, are treated as 4.
    const int limit = width < 5 ? 4 : width;
    QStringList output;
    for (const QString& line : splitTextLines(text, true)) {
        if (line.isEmpty()) {
            output.append(QString());
            continue;
        }
        // The current line's length is kept, not counted again for every
        // word: a long paragraph stays linear.
        QString current;
        int currentCount = 0;
        for (const QString& word : whitespaceWords(line)) {
            const int wordCount = characterCount(word);
            // The first word of a line is taken whatever its length: words are never split, so one
            // longer than the limit stands alone and overflows.
            if (current.isEmpty()) {
                current = word;
                currentCount = wordCount;
            } else if (currentCount + 1 + wordCount > limit) {
                // The 1 in the test is the joining space. With a limit of 10, "aaaa bbbb cc"
                // reaches 4 + 1 + 4 = 9, then 9 + 1 + 2 = 12 is too much and "cc" starts the next
                // line.
                output.append(current);
                current = word;
                currentCount = wordCount;
            } else {
                current += QLatin1Char(' ') + word;
                currentCount += 1 + wordCount;
            }
        }
        // A line of blanks only leaves nothing behind.
        if (!current.isEmpty())
            output.append(current);
    }
    return output.join(QLatin1Char('\n'));
}

QString utilityText::markdownQuote(const QString& text)
{
    QStringList quoted;
    // An empty line still gets its ">", which keeps the quote one block in Markdown.
    for (const QString& line : splitTextLines(text, true))
        quoted.append(line.isEmpty() ? QStringLiteral(">") : QStringLiteral("> ") + line);
    return quoted.join(QLatin1Char('\n'));
}

QString utilityText::titleCased(const QString& text)
{
    // Only the space character separates words here. Empty pieces are kept, so runs of spaces come
    // out as they were.
    QStringList pieces = text.split(QLatin1Char(' '));
    for (QString& piece : pieces)
        piece = firstUpperRestLowerText(piece);
    return pieces.join(QLatin1Char(' '));
}

QString utilityText::sentenceCased(const QString& text)
{
    // Lower-casing comes first because it can change the length of the text; the first piece and
    // the cut after it must both be measured in the lowered text.
    const QString lower = text.toLower();
    const QStringList pieces = graphemeClusters(lower);
    if (pieces.isEmpty())
        return lower;
    return pieces.first().toUpper() + lower.mid(pieces.first().size());
}

QString utilityText::inverted(const QString& text)
{
    // Reversing whole pieces keeps accents on their letters and surrogate pairs in order, which
    // reversing code units would not.
    QStringList pieces = graphemeClusters(text);
    std::reverse(pieces.begin(), pieces.end());
    return pieces.join(QString());
}

QString utilityText::slug(const QString& text)
{
    // Fold diacritics away (decompose, drop the marks that carry them) and case.
    QString folded;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            folded.append(c);
    }
    // Composing again rejoins what the decomposition split but the loop kept, such as the parts of
    // Hangul syllables.
    folded = folded.normalized(QString::NormalizationForm_C).toCaseFolded().toLower();

    QString dashed;
    // Going by code point lets letters beyond U+FFFF pass; their surrogate halves, taken singly,
    // are not letters and would become dashes.
    for (const char32_t scalar : folded.toUcs4()) {
        if (QChar::isLetterOrNumber(scalar) || QChar::isMark(scalar))
            dashed.append(QString::fromUcs4(&scalar, 1));
        else
            dashed.append(QLatin1Char('-'));
    }
    // Dropping empty parts merges runs of dashes and removes those at the ends: "Crème Brûlée!"
    // becomes "creme-brulee-" and then "creme-brulee".
    const QString joined = dashed.split(QLatin1Char('-'), Qt::SkipEmptyParts).join(QLatin1Char('-'));
    if (joined.isEmpty())
        return QStringLiteral("untitled");
    return firstCharacters(joined, 80);
}

// The look-behind in the pattern keeps a link from starting inside a word, after a dot or after
// the "@" of a mail address. Links come back in text order, repeated ones included.
QStringList utilityText::urls(const QString& in)
{
    // Web links with a scheme, and host names that begin with "www.".
    static const QRegularExpression link(QStringLiteral(R"((?<![\w@.])(?:https?://|www\.)[^\s<>"'`]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    auto matches = link.globalMatch(in);
    while (matches.hasNext()) {
        QString candidate = matches.next().captured();
        // Sentence punctuation and an unopened closing bracket end the link.
        while (!candidate.isEmpty()) {
            // One character is removed per turn, with the brackets counted afresh. A candidate
            // ending in "_(x))." loses the dot, then the surplus ")", and stops at the balanced
            // "(x)".
            const QChar last = candidate.back();
            const bool unopened = (last == QLatin1Char(')') && candidate.count(QLatin1Char('(')) < candidate.count(QLatin1Char(')')))
                || (last == QLatin1Char(']') && candidate.count(QLatin1Char('[')) < candidate.count(QLatin1Char(']')));
            if (!QStringLiteral(".,;:!?").contains(last) && !unopened)
                break;
            candidate.chop(1);
        }
        const bool schemeOnly = candidate.endsWith(QStringLiteral("://")) || candidate.compare(QStringLiteral("www."), Qt::CaseInsensitive) == 0;
        if (!schemeOnly)
            found.append(candidate);
    }
    return found;
}

QString utilityText::wordSummary(const QString& text)
{
    // Both numbers are taken from the trimmed text: "  hi there " gives 2 words and 8 chars, the
    // inner space counted.
    const QString bare = trimmed(text);
    if (bare.isEmpty())
        return QStringLiteral("Clipboard empty");
    return QStringLiteral("%1 words · %2 chars").arg(whitespaceWords(bare).size()).arg(characterCount(bare));
}

QString utilityText::lineCountText(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Clipboard empty");
    // A final line break opens one more line, so "a\n" has 2 lines.
    const qsizetype count = splitTextLines(text, true).size();
    return QString::number(count) + (count == 1 ? QStringLiteral(" line") : QStringLiteral(" lines"));
}

QString utilityText::prettifyJSON(const QString& text)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !(document.isObject() || document.isArray()))
        return QStringLiteral("Not JSON");
    QString out;
    writePrettyJson(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()), 0, out);
    return out;
}

QString utilityText::cleaned(const QString& text)
{
    static const QSet<QString> tracking {
        QStringLiteral("utm_source"), QStringLiteral("utm_medium"), QStringLiteral("utm_campaign"),
        QStringLiteral("utm_term"), QStringLiteral("utm_content"), QStringLiteral("utm_id"),
        QStringLiteral("gclid"), QStringLiteral("fbclid"), QStringLiteral("igshid"),
        QStringLiteral("mc_cid"), QStringLiteral("mc_eid"),
    };
    const QString source = trimmed(text);
    QUrl url(source, QUrl::StrictMode);
    if (source.isEmpty() || !url.isValid())
        return QString();
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QString();
    if (url.host().isEmpty())
        return QString();

    url.setUserInfo(QString());
    url.setFragment(QString());
    if (url.hasQuery()) {
        // Items stay percent-encoded from reading to writing, so an escaped "&" inside a value
        // does not become a separator.
        const QUrlQuery query(url.query(QUrl::FullyEncoded));
        QList<std::pair<QString, QString>> kept;
        for (const auto& item : query.queryItems(QUrl::FullyEncoded)) {
            // Only this copy is decoded, for the comparison: "UTM%5Fsource" is recognised as
            // "utm_source", while kept items retain their spelling.
            const QString name = QUrl::fromPercentEncoding(item.first.toUtf8()).toLower();
            if (!tracking.contains(name))
                kept.append(item);
        }
        if (kept.isEmpty()) {
            // A null query also removes the "?", which an empty one would leave behind. A link
            // that ended in a bare "?" comes through here too.
            url.setQuery(QString());
        } else {
            QUrlQuery rebuilt;
            rebuilt.setQueryItems(kept);
            url.setQuery(rebuilt.query(QUrl::FullyEncoded));
        }
    }
    QString result = url.toString(QUrl::FullyEncoded);
    if (result.isEmpty())
        return QString();
    // The scheme is written as the link had it.
    const QString originalScheme = source.left(source.indexOf(QLatin1Char(':')));
    // QUrl answers the scheme in lower case, so for a link typed with "HTTPS" the first five
    // characters are put back.
    if (result.startsWith(scheme + QLatin1Char(':')) && originalScheme.size() == scheme.size())
        result.replace(0, scheme.size(), originalScheme);
    return result;
}

const QStringList& utilityText::passphraseWords()
{
    static const QStringList list {
        QStringLiteral("amber"), QStringLiteral("cloud"), QStringLiteral("river"), QStringLiteral("stone"),
        QStringLiteral("maple"), QStringLiteral("frost"), QStringLiteral("tiger"), QStringLiteral("ocean"),
        QStringLiteral("garden"), QStringLiteral("silver"), QStringLiteral("lake"), QStringLiteral("moon"),
    };
    return list;
}

QString utilityText::passphrase(const QStringList& words, int count)
{
    // An empty list must be turned away before the modulo below, which would divide by zero.
    if (words.isEmpty() || count <= 0)
        return QString();
    const quint64 size = quint64(words.size());
    // Rejection sampling keeps every word equally likely.
    const quint64 range = quint64(std::numeric_limits<quint32>::max()) + 1;
    // `limit` is the largest multiple of `size` within 2^32. For 12 words 4294967296 % 12 is 4, so
    // the top 4 of the 32-bit values are drawn again; otherwise the first four words would come up
    // slightly more often. The arithmetic is 64-bit because 2^32 does not fit in quint32.
    const quint64 limit = range - range % size;
    QStringList drawn;
    for (int i = 0; i < count; ++i) {
        quint64 value = 0;
        do
            value = QRandomGenerator::system()->generate();
        while (value >= limit);
        drawn.append(words.at(qsizetype(value % size)));
    }
    return drawn.join(QLatin1Char('-'));
}

} // namespace pierlane
