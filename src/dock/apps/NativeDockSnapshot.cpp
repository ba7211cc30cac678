#include "dock/apps/NativeDockSnapshot.h"

#include "foundation/StandardizedPath.h"
#include "dock/model/PlatformApps.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QVariantHash>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

bool isPresent(const QVariant& value)
{
    return value.isValid() && !value.isNull();
}

std::optional<QVariantMap> dictionary(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QVariantMap>())
        return value.toMap();
    if (value.metaType() == QMetaType::fromType<QVariantHash>()) {
        QVariantMap map;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    return std::nullopt;
}

// The "persistent-apps" value when it is an array whose every element is a
// dictionary.
std::optional<QList<QVariantMap>> entries(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<QVariantList>())
        return std::nullopt;
    QList<QVariantMap> result;
    for (const QVariant& element : value.toList()) {
        auto entry = dictionary(element);
        if (!entry)
            return std::nullopt;
        result.append(*entry);
    }
    return result;
}

// The standardized path of the desktop entry a dock tile names, when the
// tile is a file tile naming a local desktop entry.
std::optional<QString> tileAppPath(const QVariantMap& entry)
{
    const QVariant type = entry.value(QStringLiteral("tile-type"));
    if (isPresent(type)
        && (type.metaType() != QMetaType::fromType<QString>() || type.toString() != QLatin1String("file-tile")))
        return std::nullopt;
    const auto tileData = dictionary(entry.value(QStringLiteral("tile-data")));
    if (!tileData)
        return std::nullopt;
    const auto fileData = dictionary(tileData->value(QStringLiteral("file-data")));
    if (!fileData)
        return std::nullopt;
    const QVariant urlText = fileData->value(QStringLiteral("_CFURLString"));
    if (urlText.metaType() != QMetaType::fromType<QString>())
        return std::nullopt;

    const QUrl url(urlText.toString());
    if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString path = url.path(QUrl::FullyDecoded);
    if (path.isEmpty())
        return std::nullopt;
    const QString clean = QDir::cleanPath(path);
    if (QFileInfo(clean).suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return standardizedPath(clean);
}

std::optional<double> tileSize(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        break;
    default:
        return std::nullopt; // Booleans, texts and everything else
    }
    const double size = value.toDouble();
    if (!std::isfinite(size) || size < 16 || size > 256)
        return std::nullopt;
    return size;
}

} // namespace

NativeDockSnapshot NativeDockSnapshot::fromPreferences(const QVariantMap& preferences)
{
    NativeDockSnapshot snapshot;
    if (const auto tiles = entries(preferences.value(QStringLiteral("persistent-apps")))) {
        QStringList paths{PlatformApps::finder()};
        for (const QVariantMap& entry : *tiles) {
            const auto path = tileAppPath(entry);
            if (path && !paths.contains(*path))
                paths.append(*path);
        }
        snapshot.appPaths = paths;
    }
    snapshot.iconSize = tileSize(preferences.value(QStringLiteral("tilesize")));
    return snapshot;
}

DockConfiguration NativeDockSnapshot::applying(const DockConfiguration& configuration) const
{
    DockConfiguration result = configuration;
    if (appPaths) {
        QStringList existing;
        for (const AppShortcut& shortcut : configuration.shortcuts)
            existing.append(standardizedPath(shortcut.path));
        QList<AppShortcut> shortcuts;
        for (const QString& path : *appPaths) {
            const qsizetype index = existing.indexOf(standardizedPath(path));
            shortcuts.append(index >= 0 ? AppShortcut{configuration.shortcuts.at(index).id, path}
                                        : AppShortcut::create(path));
        }
        result.shortcuts = shortcuts;
    }
    if (iconSize) {
        const double padding = configuration.padding;
        const double inset = std::isfinite(padding) && padding >= 4 ? 2 * std::min(padding, 16.0) : 8;
        result.iconSize = *iconSize;
        result.height = std::max(44.0, *iconSize + 6 + inset);
    }
    return result;
}

} // namespace pierlane
