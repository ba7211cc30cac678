// The parts of the snapshot child's protocol that need no pasteboard: the
// change count as written on the command line and the property list on the
// wire (the parent decodes it, so it is fuzzed on its own).

#include "clipboard/ClipboardManagerCaptureHelper.h"

#include "clipboard/ClipboardManagerPasteboardPolicy.h"
#include "platform/PropertyList.h"

#include <QRegularExpression>

#include <limits>

namespace pierlane::ClipboardManagerCaptureHelper {

std::optional<qint64> parseCount(const QString& text)
{
    static const QRegularExpression shape(QStringLiteral("^[+-]?[0-9]+$"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    // toLongLong refuses a leading "+"; the sign is read here.
    const bool negative = text.startsWith(QLatin1Char('-'));
    const QString digits = (text.startsWith(QLatin1Char('+')) || negative) ? text.mid(1) : text;
    bool ok = false;
    const qulonglong magnitude = digits.toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    constexpr qulonglong largest = qulonglong(std::numeric_limits<qint64>::max());
    if (negative) {
        if (magnitude > largest + 1)
            return std::nullopt;
        return magnitude == largest + 1 ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    }
    if (magnitude > largest)
        return std::nullopt;
    return qint64(magnitude);
}

std::optional<QByteArray> encode(const ClipboardManagerSnapshot& snapshot)
{
    return PropertyList::toBinary(snapshot.toPropertyList());
}

std::optional<ClipboardManagerSnapshot> decode(const QByteArray& data, qint64 expectedCount)
{
    if (data.size() > encodedLimit)
        return std::nullopt;
    const std::optional<QVariant> value = PropertyList::parse(data);
    if (!value)
        return std::nullopt;
    std::optional<ClipboardManagerSnapshot> decoded = ClipboardManagerSnapshot::fromPropertyList(*value);
    if (!decoded || decoded->changeCount != expectedCount || !ClipboardManagerPasteboardPolicy::valid(*decoded))
        return std::nullopt;
    return decoded;
}

} // namespace pierlane::ClipboardManagerCaptureHelper
