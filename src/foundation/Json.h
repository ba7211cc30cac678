#pragma once

// Strict JSON decoding: a required key that is missing or null, a value of
// the wrong JSON type or an unknown enumeration string fails the whole decode
// with a JsonDecodeError that names the key. Optional keys read missing and
// null alike as absent. Nothing is clamped or repaired here.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <stdexcept>

namespace pierlane {

class JsonDecodeError : public std::runtime_error {
public:
    explicit JsonDecodeError(const QString& message);
    QString message() const { return QString::fromUtf8(what()); }
};

namespace json {

// The value at key, or nothing when the key is missing or holds null.
std::optional<QJsonValue> optionalValue(const QJsonObject& object, const QString& key);
// The value at key; throws when the key is missing or holds null.
QJsonValue requiredValue(const QJsonObject& object, const QString& key);

// Conversions of one value; `what` names the value in the error.
QJsonObject toObject(const QJsonValue& value, const QString& what);
QJsonArray toArray(const QJsonValue& value, const QString& what);
double toDouble(const QJsonValue& value, const QString& what);
qint64 toInteger(const QJsonValue& value, const QString& what);
bool toBool(const QJsonValue& value, const QString& what);
QString toString(const QJsonValue& value, const QString& what);
QUuid toUuid(const QJsonValue& value, const QString& what);
// A URL string that parses strictly (no spaces or stray characters); an
// empty string is not a URL. Either spelling of a character that a URL may
// carry raw or escaped reads as the same URL, the one urlText writes.
QUrl toUrl(const QJsonValue& value, const QString& what);
QByteArray toBase64Data(const QJsonValue& value, const QString& what);

// Enumerations with fromRawValue(QString) -> std::optional<E>.
template <typename E, typename FromRaw>
E toEnum(const QJsonValue& value, const QString& what, FromRaw fromRawValue)
{
    const QString raw = toString(value, what);
    if (auto e = fromRawValue(raw))
        return *e;
    throw JsonDecodeError(QStringLiteral("%1: unknown value \"%2\"").arg(what, raw));
}

// An optional enumeration key: absent when missing or null, an error when of
// the wrong type or an unknown raw value.
template <typename E, typename FromRaw>
std::optional<E> optionalEnum(const QJsonObject& object, const QString& key, FromRaw fromRawValue)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd() || it->isNull() || it->isUndefined())
        return std::nullopt;
    return toEnum<E>(*it, key, fromRawValue);
}

// Required keys.
inline double requiredDouble(const QJsonObject& o, const QString& k) { return toDouble(requiredValue(o, k), k); }
inline qint64 requiredInteger(const QJsonObject& o, const QString& k) { return toInteger(requiredValue(o, k), k); }
inline bool requiredBool(const QJsonObject& o, const QString& k) { return toBool(requiredValue(o, k), k); }
inline QString requiredString(const QJsonObject& o, const QString& k) { return toString(requiredValue(o, k), k); }
inline QUuid requiredUuid(const QJsonObject& o, const QString& k) { return toUuid(requiredValue(o, k), k); }
inline QUrl requiredUrl(const QJsonObject& o, const QString& k) { return toUrl(requiredValue(o, k), k); }
inline QJsonArray requiredArray(const QJsonObject& o, const QString& k) { return toArray(requiredValue(o, k), k); }
inline QJsonObject requiredObject(const QJsonObject& o, const QString& k) { return toObject(requiredValue(o, k), k); }

// Optional keys: absent when missing or null, an error when of the wrong type.
std::optional<double> optionalDouble(const QJsonObject& o, const QString& k);
std::optional<qint64> optionalInteger(const QJsonObject& o, const QString& k);
std::optional<bool> optionalBool(const QJsonObject& o, const QString& k);
std::optional<QString> optionalString(const QJsonObject& o, const QString& k);
std::optional<QUuid> optionalUuid(const QJsonObject& o, const QString& k);
std::optional<QUrl> optionalUrl(const QJsonObject& o, const QString& k);
std::optional<QByteArray> optionalBase64Data(const QJsonObject& o, const QString& k);

// Encoding helpers.
QString uuidText(const QUuid& uuid); // upper case, no braces
QString urlText(const QUrl& url);     // the fully encoded form toUrl reads back
// Appends `text` as a JSON string in quotes, the way documents that must
// match byte for byte write it: UTF-8, '"' and '\\' escaped, a solidus as
// "\/", \b \f \n \r \t by name and other control characters as \u00xx.
void appendEscapedString(QByteArray& out, const QString& text);

// Parses a whole document that must be an object.
QJsonObject parseObject(const QByteArray& bytes);

// Whether the JSON text `bytes` stays within two bounds that make parsing it
// cheap: no array or object nested deeper than `maximumDepth` (the outermost
// one is at depth 1), and at most `maximumItems` items, counting each array
// or object and each separating comma (about one per value). Looks at the
// bytes only, in one pass that stops at the first bound passed, so it can
// guard a parser whose cost grows with the number of values; text inside
// strings does not count, and malformed JSON is left to the parser.
bool withinLimits(const QByteArray& bytes, int maximumDepth, qsizetype maximumItems);

} // namespace json
} // namespace pierlane
