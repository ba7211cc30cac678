/*
 * Reads typed values out of parsed JSON and writes a few kinds of text for it. parseObject turns
 * bytes into an object; the optional readers look a key up through optionalValue and hand a
 * present value to the matching converter, so absence gives nullopt while a wrong type throws
 * JsonDecodeError naming the key. withinLimits scans raw bytes without parsing and answers false
 * instead of throwing. No state is kept between calls.
 */
#include "foundation/Json.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace pierlane {

JsonDecodeError::JsonDecodeError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

namespace json {

namespace {
// Never returns, so the converters can read the value right after their type check.
[[noreturn]] void fail(const QString& what, const char* expected)
{
    throw JsonDecodeError(QStringLiteral("%1: expected %2").arg(what, QString::fromLatin1(expected)));
}
} // namespace

// An explicit null counts as absent, so {"a": null} and {} give the same answer for "a".
std::optional<QJsonValue> optionalValue(const QJsonObject& object, const QString& key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd() || it->isNull() || it->isUndefined())
        return std::nullopt;
    return *it;
}

// Goes through optionalValue, so a key present with null is reported as missing too.
QJsonValue requiredValue(const QJsonObject& object, const QString& key)
{
    if (auto v = optionalValue(object, key))
        return *v;
    throw JsonDecodeError(QStringLiteral("%1: missing required key").arg(key));
}

QJsonObject toObject(const QJsonValue& value, const QString& what)
{
    if (!value.isObject())
        fail(what, "an object");
    return value.toObject();
}

QJsonArray toArray(const QJsonValue& value, const QString& what)
{
    if (!value.isArray())
        fail(what, "an array");
    return value.toArray();
}

double toDouble(const QJsonValue& value, const QString& what)
{
    if (!value.isDouble())
        fail(what, "a number");
    return value.toDouble();
}

qint64 toInteger(const QJsonValue& value, const QString& what)
{
    if (!value.isDouble())
        fail(what, "an integer");
    const double d = value.toDouble();
    // The bound is 2^53, up to which a double holds every integer exactly; it also keeps the cast
    // below within qint64. 3.0 passes as 3, while 3.5 and 1e16 are refused.
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > 9.007199254740992e15)
        fail(what, "an integer");
    return static_cast<qint64>(d);
}

bool toBool(const QJsonValue& value, const QString& what)
{
    if (!value.isBool())
        fail(what, "a Boolean");
    return value.toBool();
}

QString toString(const QJsonValue& value, const QString& what)
{
    if (!value.isString())
        fail(what, "a string");
    return value.toString();
}

QUuid toUuid(const QJsonValue& value, const QString& what)
{
    const QString text = toString(value, what);
    // Only the plain 36-character form is a UUID here; braces and other
    // spellings are not accepted.
    const QUuid uuid = QUuid::fromString(text);
    // Text that does not parse gives the null UUID, so the all-zero UUID is refused along with it.
    // The braced spelling has 38 characters and fails on its length.
    if (text.size() != 36 || uuid.isNull())
        fail(what, "a UUID");
    return uuid;
}

QUrl toUrl(const QJsonValue& value, const QString& what)
{
    const QString text = toString(value, what);
    const QUrl parsed(text, QUrl::StrictMode);
    if (text.isEmpty() || !parsed.isValid())
        fail(what, "a URL");
    // Kept in the fully encoded form urlText writes, so that whatever is
    // read writes and reads back as an equal URL: QUrl keeps a "#" inside a
    // fragment as it is, and the "%23" that it writes for it as that, and
    // the two compare unequal.
    const QUrl url(parsed.toString(QUrl::FullyEncoded), QUrl::StrictMode);
    if (!url.isValid())
        fail(what, "a URL");
    return url;
}

QByteArray toBase64Data(const QJsonValue& value, const QString& what)
{
    const QString text = toString(value, what);
    // Aborting on errors makes a stray character fail the whole value instead of being skipped,
    // which would yield wrong bytes.
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        fail(what, "Base64 data");
    return *result;
}

// This and the optional readers below let the converter's exception through: a present value of
// the wrong type is an error, not nullopt. The key doubles as the name in the message.
std::optional<double> optionalDouble(const QJsonObject& o, const QString& k)
{
    if (auto v = optionalValue(o, k))
        return toDouble(*v, k);
    return std::nullopt;
}

std::optional<qint64> optionalInteger(const QJsonObject& o, const QString& k)
{
    if (auto v = optionalValue(o, k))
        return toInteger(*v, k);
    return std::nullopt;
}

std::optional<bool> optionalBool(const QJsonObject& o, const QString& k)
{
    if (auto v = optionalValue(o, k))
        return toBool(*v, k);
    return std::nullopt;
}

std::optional<QString> optionalString(const QJsonObject& o, const QString& k)
{
    if (auto v = optionalValue(o, k))
        return toString(*v, k);
    return std::nullopt;
}

std::optional<QUuid> optionalUuid(const QJsonObject& o, const QString& k)
{
    if (auto v = optionalValue(o, k))
        return toUuid(*v, k);
    return std::nullopt;
}

std::optional<QByteArray> optionalBase64Data(const QJsonObject& o, const QString& k)
{
    if (auto v = optionalValue(o, k))
        return toBase64Data(*v, k);
    return std::nullopt;
}

std::optional<QUrl> optionalUrl(const QJsonObject& o, const QString& k)
{
    if (auto v = optionalValue(o, k))
        return toUrl(*v, k);
    return std::nullopt;
}

QString urlText(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

void appendEscapedString(QByteArray& out, const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    out.append('"');
    const QChar* const chars = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char32_t c = chars[i].unicode();
        if (c >= 0x80) {
            // UTF-8 straight from UTF-16, a lone surrogate as "?" as
            // QString::toUtf8 writes it.
            char32_t point = c;
            // A valid pair is joined into one code point, and ++i consumes its low half so the
            // loop does not meet it again as a lone surrogate. D83D DE00 becomes U+1F600, written
            // as F0 9F 98 80.
            if (QChar::isHighSurrogate(c) && i + 1 < size && chars[i + 1].isLowSurrogate()) {
                point = QChar::surrogateToUcs4(char16_t(c), chars[++i].unicode());
            } else if (QChar::isSurrogate(c)) {
                out.append('?');
                continue;
            }
            char bytes[4];
            int count = 0;
            // The lead byte tells the length of the sequence and holds the top bits; each later
            // byte carries six more. U+00E9 takes the first branch and gives C3 A9.
            if (point < 0x800) {
                bytes[count++] = char(0xC0 | (point >> 6));
            } else if (point < 0x10000) {
                bytes[count++] = char(0xE0 | (point >> 12));
                bytes[count++] = char(0x80 | ((point >> 6) & 0x3F));
            } else {
                bytes[count++] = char(0xF0 | (point >> 18));
                bytes[count++] = char(0x80 | ((point >> 12) & 0x3F));
                bytes[count++] = char(0x80 | ((point >> 6) & 0x3F));
            }
            // Every length ends with the lowest six bits, so the branches above leave this byte
            // out.
            bytes[count++] = char(0x80 | (point & 0x3F));
            out.append(bytes, count);
            continue;
        }
        switch (c) {
        case '"': out.append("\\\"", 2); break;
        case '\\': out.append("\\\\", 2); break;
        case '/': out.append("\\/", 2); break;
        case '\b': out.append("\\b", 2); break;
        case '\f': out.append("\\f", 2); break;
        case '\n': out.append("\\n", 2); break;
        case '\r': out.append("\\r", 2); break;
        case '\t': out.append("\\t", 2); break;
        default:
            if (c < 0x20) {
                const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                out.append(escape, sizeof escape);
            } else {
                out.append(char(c));
            }
        }
    }
    out.append('"');
}

// Gives the 36-character form without braces that toUuid accepts, with its letters in upper case.
QString uuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QJsonObject parseObject(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonDecodeError(QStringLiteral("not valid JSON: %1").arg(error.errorString()));
    // Valid JSON whose root is an array is refused here.
    if (!doc.isObject())
        throw JsonDecodeError(QStringLiteral("the document is not a JSON object"));
    return doc.object();
}

// One pass over the bytes that builds no document, so it can run before parseObject. It does not
// check that the JSON is valid. Bytes of multi-byte UTF-8 characters are all 0x80 or above and
// cannot be mistaken for the ASCII marks it looks for.
bool withinLimits(const QByteArray& bytes, int maximumDepth, qsizetype maximumItems)
{
    int depth = 0;
    qsizetype items = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // Each opening bracket counts as an item besides adding a level, so nested empty
            // containers use up the item limit too. [1,2,{"a":3}] reaches depth 2 and counts 4
            // items: two brackets and two commas.
            if (++depth > maximumDepth || ++items > maximumItems)
                return false;
            break;
        case ']':
        case '}':
            --depth;
            break;
        case ',':
            if (++items > maximumItems)
                return false;
            break;
        default:
            break;
        }
    }
    return true;
}

} // namespace json
} // namespace pierlane
