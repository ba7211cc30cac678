/*
 * Turns loosely typed stored values into the kind a caller asks for, or nothing when they do not
 * fit. The boolean, integer and double readers fetch through the backend's value() and pass the
 * result to static conversions, which branch on the variant's type id. An absent key arrives as an
 * invalid variant, matches no branch and so ends as nothing. String and data reads convert
 * nothing, while string lists travel as JSON text. No state is kept here.
 */
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <QMetaType>

#include <cmath>
#include <limits>

namespace pierlane {

namespace {

// Bool is left out on purpose: the callers test for it before they ask this.
bool isIntegral(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloating(int type)
{
    return type == QMetaType::Double || type == QMetaType::Float;
}

// Drops the fraction towards zero, so -2.9 gives -2. The upper bound is exclusive because it is
// 2^63, one more than qint64 holds; casting a double outside the range would be undefined
// behaviour.
std::optional<qint64> truncated(double value)
{
    // Only values that fit in 64 bits; NaN fails both comparisons.
    if (!(value >= -9.2233720368547758e18 && value < 9.2233720368547758e18))
        return std::nullopt;
    return qint64(value);
}

} // namespace

std::optional<bool> UserDefaults::toBool(const QVariant& value)
{
    const int type = value.typeId();
    if (type == QMetaType::Bool)
        return value.toBool();
    if (isIntegral(type))
        return value.toLongLong() != 0;
    if (isFloating(type))
        return value.toDouble() != 0.0;
    // Text is matched more strictly than numbers: " TRUE " and "1" are true, but "2" answers
    // nothing although a stored integer 2 is true.
    if (type == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"))
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0"))
            return false;
    }
    return std::nullopt;
}

std::optional<qint64> UserDefaults::toInteger(const QVariant& value)
{
    const int type = value.typeId();
    if (type == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (isIntegral(type))
        return value.toLongLong();
    if (isFloating(type))
        return truncated(value.toDouble());
    if (type == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        bool ok = false;
        // Tried before the double, which is exact only up to 2^53: "9007199254740993" keeps its
        // last digit this way.
        const qint64 integer = text.toLongLong(&ok);
        if (ok)
            return integer;
        // Reached by text such as "2.9", which gives 2, or "1e3", which gives 1000.
        const double number = text.toDouble(&ok);
        if (ok)
            return truncated(number);
    }
    return std::nullopt;
}

std::optional<double> UserDefaults::toDouble(const QVariant& value)
{
    const int type = value.typeId();
    if (type == QMetaType::Bool)
        return value.toBool() ? 1.0 : 0.0;
    if (isIntegral(type) || isFloating(type))
        return value.toDouble();
    if (type == QMetaType::QString) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

std::optional<bool> UserDefaults::boolValue(const QString& key) const
{
    return toBool(value(key));
}

std::optional<qint64> UserDefaults::integerValue(const QString& key) const
{
    return toInteger(value(key));
}

std::optional<double> UserDefaults::doubleValue(const QString& key) const
{
    return toDouble(value(key));
}

std::optional<QString> UserDefaults::stringValue(const QString& key) const
{
    const QVariant stored = value(key);
    // A stored number or boolean is not turned into text; it answers nothing.
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    return stored.toString();
}

std::optional<QByteArray> UserDefaults::dataValue(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return stored.toByteArray();
}

std::optional<QStringList> UserDefaults::stringListValue(const QString& key) const
{
    const QVariant stored = value(key);
    if (stored.metaType() == QMetaType::fromType<QStringList>())
        return stored.toStringList();
    if (stored.metaType() != QMetaType::fromType<QString>() && stored.metaType() != QMetaType::fromType<QByteArray>())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8());
    // Text that is not valid JSON parses to a null document and also stops here.
    if (!document.isArray())
        return std::nullopt;
    QStringList result;
    for (const QJsonValue& element : document.array()) {
        // One element of another kind rejects the whole list: ["a",1] answers nothing, whereas []
        // answers an empty list.
        if (!element.isString())
            return std::nullopt;
        result.append(element.toString());
    }
    return result;
}

void UserDefaults::setStringList(const QString& key, const QStringList& list)
{
    // An empty list is stored as "[]", so the key stays present.
    setValue(key, QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact)));
}

} // namespace pierlane
