/*
 * Converts a snapshot to a property-list map and back. Writing leaves out the optional keys that
 * have no value. Reading checks the stored type of a value before taking it and gives up at the
 * first mismatch, so a caller gets a whole snapshot or nothing. Both directions must agree on key
 * names and exact value types.
 */
#include "clipboard/ClipboardManagerSnapshot.h"

namespace pierlane {

namespace {

// Compares the stored type itself and ignores what QVariant could convert: an int is no LongLong
// here, although toLongLong() would accept it.
bool snapshotValueIs(const QVariant& value, QMetaType::Type type)
{
    return value.metaType().id() == type;
}

std::optional<QStringList> snapshotStrings(const QVariant& value)
{
    if (!snapshotValueIs(value, QMetaType::QVariantList))
        return std::nullopt;
    QStringList strings;
    for (const QVariant& element : value.toList()) {
        if (!snapshotValueIs(element, QMetaType::QString))
            return std::nullopt;
        strings.append(element.toString());
    }
    return strings;
}

// Wraps the strings in a QVariantList because snapshotStrings() asks for that type; a QStringList
// put into the record directly would be refused on reading.
QVariantList snapshotList(const QStringList& strings)
{
    QVariantList list;
    for (const QString& string : strings)
        list.append(string);
    return list;
}

} // namespace

QVariantMap ClipboardManagerSnapshot::toPropertyList() const
{
    QVariantMap record;
    record.insert(QStringLiteral("changeCount"), changeCount);
    record.insert(QStringLiteral("advertisedTypes"), snapshotList(advertisedTypes));
    QVariantMap data;
    for (auto it = representations.begin(); it != representations.end(); ++it)
        data.insert(it.key(), it.value());
    record.insert(QStringLiteral("representations"), data);
    if (sourceBundleIdentifier)
        record.insert(QStringLiteral("sourceBundleIdentifier"), *sourceBundleIdentifier);
    if (originalFileURLs)
        record.insert(QStringLiteral("originalFileURLs"), snapshotList(*originalFileURLs));
    return record;
}

std::optional<ClipboardManagerSnapshot> ClipboardManagerSnapshot::fromPropertyList(const QVariant& value)
{
    if (!snapshotValueIs(value, QMetaType::QVariantMap))
        return std::nullopt;
    const QVariantMap record = value.toMap();
    ClipboardManagerSnapshot snapshot;
    // A missing key yields an invalid QVariant, which fails the type check, so required keys need
    // no separate test for presence.
    const QVariant count = record.value(QStringLiteral("changeCount"));
    if (!snapshotValueIs(count, QMetaType::LongLong))
        return std::nullopt;
    snapshot.changeCount = count.toLongLong();
    const std::optional<QStringList> types = snapshotStrings(record.value(QStringLiteral("advertisedTypes")));
    if (!types)
        return std::nullopt;
    snapshot.advertisedTypes = *types;
    const QVariant data = record.value(QStringLiteral("representations"));
    if (!snapshotValueIs(data, QMetaType::QVariantMap))
        return std::nullopt;
    const QVariantMap map = data.toMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!snapshotValueIs(it.value(), QMetaType::QByteArray))
            return std::nullopt;
        snapshot.representations.insert(it.key(), it.value().toByteArray());
    }
    // Looked up with find() so that an absent key, which is allowed, stays distinct from one with
    // a wrong type, which fails the whole record.
    const auto source = record.find(QStringLiteral("sourceBundleIdentifier"));
    if (source != record.end()) {
        if (!snapshotValueIs(*source, QMetaType::QString))
            return std::nullopt;
        snapshot.sourceBundleIdentifier = source->toString();
    }
    const auto urls = record.find(QStringLiteral("originalFileURLs"));
    if (urls != record.end()) {
        // A present but empty list stays an empty list and does not become an absent one.
        snapshot.originalFileURLs = snapshotStrings(*urls);
        if (!snapshot.originalFileURLs)
            return std::nullopt;
    }
    return snapshot;
}

} // namespace pierlane
