/*
 * Preferences become a list of desktop-entry paths and an icon size, which applying() then merges
 * into a dock configuration. The two values are read independently, so an unusable app list does
 * not cost the icon size. Values are judged by their exact stored type and dropped when it does
 * not fit, not converted. standardizedPath() gives the key by which decodePaths() and applying()
 * recognise the same application, while the path that is kept is the one the tile named.
 */
#include "dock/model/NativeDockSnapshot.h"

#include "foundation/StandardizedPath.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUrl>
#include <QVariantHash>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

constexpr double smallestIconSize = 16;
constexpr double largestIconSize = 256;

// The type is compared first because toMap() answers an empty map for an unsuitable value, which
// would pass for an empty dictionary.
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
// dictionary; one element of another kind makes the whole list unusable.
std::optional<QList<QVariantMap>> tileList(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<QVariantList>())
        return std::nullopt;
    // An empty array yields an empty list, not nullopt: the preferences then count as naming no
    // applications, which is different from being unreadable.
    QList<QVariantMap> result;
    for (const QVariant& element : value.toList()) {
        auto tile = dictionary(element);
        if (!tile)
            return std::nullopt;
        result.append(*tile);
    }
    return result;
}

// The path of the desktop entry a tile names, cleaned of "." and ".." but
// with its symbolic links kept; nothing for a tile that names no local
// desktop entry.
std::optional<QString> tilePath(const QVariantMap& tile)
{
    // Only another kind of tile is skipped: a tile without a kind, or with a
    // kind that is not text, is judged by its URL.
    const QVariant type = tile.value(QStringLiteral("tile-type"));
    if (type.metaType() == QMetaType::fromType<QString>() && type.toString() != QLatin1String("file-tile"))
        return std::nullopt;
    const auto tileData = dictionary(tile.value(QStringLiteral("tile-data")));
    if (!tileData)
        return std::nullopt;
    const auto fileData = dictionary(tileData->value(QStringLiteral("file-data")));
    if (!fileData)
        return std::nullopt;
    const QVariant urlText = fileData->value(QStringLiteral("_CFURLString"));
    if (urlText.metaType() != QMetaType::fromType<QString>())
        return std::nullopt;

    const QString text = urlText.toString();
    // Text with a leading slash is a plain path, in which "%" and "#" are ordinary characters;
    // parsing it as a URL would decode or split at them.
    const QUrl url = text.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(text) : QUrl(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString host = url.host();
    // An empty host and "localhost" both mean this machine; a file URL with another host is not
    // local.
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // Decoding turns "/apps/My%20App.desktop" into "/apps/My App.desktop", the name as it is on
    // disk.
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    // Cleaning also removes a trailing slash, which would otherwise leave an empty file name and
    // no suffix to check.
    const QString clean = QDir::cleanPath(path);
    if (QFileInfo(clean).suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return clean;
}

// A number that is not a Boolean, finite, within 16...256.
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
    // A size out of range is dropped, not clamped: 300 gives no size at all, and applying() then
    // leaves icon size and height alone.
    if (!std::isfinite(size) || size < smallestIconSize || size > largestIconSize)
        return std::nullopt;
    return size;
}

} // namespace

NativeDockSnapshot NativeDockSnapshot::fromPreferences(const QVariantMap& preferences, const QString& fileManager)
{
    NativeDockSnapshot snapshot;
    // When the list is unusable appPaths stays absent and applying() keeps the present shortcuts.
    // A usable but empty list sets it, so the shortcuts are replaced by the file manager alone, or
    // by nothing.
    if (const auto tiles = tileList(preferences.value(QStringLiteral("persistent-apps"))))
        snapshot.appPaths = decodePaths(*tiles, fileManager);
    snapshot.iconSize = tileSize(preferences.value(QStringLiteral("tilesize")));
    return snapshot;
}

QStringList NativeDockSnapshot::decodePaths(const QList<QVariantMap>& tiles, const QString& fileManager)
{
    QStringList paths;
    QSet<QString> seen;
    if (!fileManager.isEmpty()) {
        paths.append(fileManager);
        // Marking the file manager as seen keeps its own tile, if the Dock has one, from listing
        // it a second time.
        seen.insert(standardizedPath(fileManager));
    }
    for (const QVariantMap& tile : tiles) {
        const std::optional<QString> path = tilePath(tile);
        if (!path)
            continue;
        // The key only serves the comparison; the first path to reach an application is stored as
        // the tile gave it.
        const QString key = standardizedPath(*path);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        paths.append(*path);
    }
    return paths;
}

DockConfiguration NativeDockSnapshot::applying(const DockConfiguration& configuration) const
{
    DockConfiguration result = configuration;
    if (appPaths) {
        // The first shortcut of each application keeps its id.
        QHash<QString, QUuid> ids;
        for (const AppShortcut& shortcut : configuration.shortcuts) {
            const QString key = standardizedPath(shortcut.path);
            // QHash::insert replaces an existing value, so without this check the last duplicate's
            // id would win.
            if (!ids.contains(key))
                ids.insert(key, shortcut.id);
        }
        QList<AppShortcut> shortcuts;
        for (const QString& path : *appPaths) {
            const auto existing = ids.constFind(standardizedPath(path));
            // A match keeps the old id but takes the snapshot's path, which may be spelled
            // differently from the shortcut's.
            shortcuts.append(existing != ids.cend() ? AppShortcut{*existing, path} : AppShortcut::create(path));
        }
        result.shortcuts = shortcuts;
    }
    // iconSize is a public field that can be set without tileSize(), so the range is tested again;
    // NaN fails both comparisons.
    if (iconSize && *iconSize >= smallestIconSize && *iconSize <= largestIconSize) {
        const double padding =
            std::isfinite(configuration.padding) ? std::clamp(configuration.padding, 4.0, 16.0) : 4.0;
        result.iconSize = *iconSize;
        // Icon size 48 with padding 8 gives 48 + 16 + 6 = 70; size 16 with padding 4 gives 30,
        // which is raised to 44.
        result.height = std::max(44.0, *iconSize + 2 * padding + 6);
    }
    return result;
}

} // namespace pierlane
