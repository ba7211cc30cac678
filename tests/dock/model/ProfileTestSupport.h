#pragma once

// A store over in-memory defaults and system dock, with its document in a
// private folder, for the profile and content-editing tests.

#include "dock/model/DockStore.h"
#include "foundation/Json.h"
#include "platform/AppNotifications.h"
#include "platform/memory/MemoryPermissionProvider.h"
#include "platform/memory/MemorySystemDock.h"
#include "platform/memory/MemoryUserDefaults.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace pierlane::testsupport {

// One tile of the system dock's layout naming a desktop entry.
inline QVariantMap dockTile(const QString& path)
{
    const QVariantMap fileData{{QStringLiteral("_CFURLString"), QUrl::fromLocalFile(path).toString()}};
    const QVariantMap tileData{{QStringLiteral("file-data"), fileData}};
    return {{QStringLiteral("tile-type"), QStringLiteral("file-tile")}, {QStringLiteral("tile-data"), tileData}};
}

inline QVariantMap dockLayout(const QStringList& apps, std::optional<QVariant> tileSize = std::nullopt)
{
    QVariantList tiles;
    for (const QString& app : apps)
        tiles.append(dockTile(app));
    QVariantMap layout{{QStringLiteral("persistent-apps"), tiles}};
    if (tileSize)
        layout.insert(QStringLiteral("tilesize"), *tileSize);
    return layout;
}

inline QStringList shortcutPaths(const DockConfiguration& configuration)
{
    QStringList paths;
    for (const AppShortcut& shortcut : configuration.shortcuts)
        paths.append(shortcut.path);
    return paths;
}

inline QList<WidgetKind> widgetKinds(const DockConfiguration& configuration)
{
    QList<WidgetKind> kinds;
    for (const DockWidget& widget : configuration.widgets)
        kinds.append(widget.kind);
    return kinds;
}

class StoreHarness {
public:
    StoreHarness() { systemDock.setLayout(std::nullopt); }

    QString documentPath() const { return dir.filePath(QStringLiteral("configuration.json")); }

    // Writes a version-11 document holding `live`, `presets` and the active id.
    void writeDocument(const DockConfiguration& live, const QList<SavedPreset>& presets,
                       const std::optional<QUuid>& active)
    {
        QJsonArray presetArray;
        for (const SavedPreset& preset : presets)
            presetArray.append(preset.toJson());
        QJsonObject document{
            {QStringLiteral("version"), 11},
            {QStringLiteral("configuration"), live.toJson()},
            {QStringLiteral("presets"), presetArray},
        };
        if (active)
            document.insert(QStringLiteral("activePresetID"), json::uuidText(*active));
        QFile file(documentPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(document).toJson());
    }

    // Builds the store and counts the saves it makes from then on.
    DockStore& make(bool preview = false)
    {
        DockStore::Environment environment{&defaults, &systemDock, fileExists, permissions};
        environment.notifications = &notifications;
        environment.appearance = appearance;
        environment.defaultApplications = defaultApplications;
        environment.musicPlayback = [this] { return musicPlayback ? musicPlayback() : DockMusicPlayback(); };
        store = std::make_unique<DockStore>(preview, documentPath(), std::move(environment));
        saves = 0;
        QObject::connect(store.get(), &DockStore::saved, [this](bool) { ++saves; });
        return *store;
    }

    const SavedPreset* starter(StarterProfile kind) const
    {
        for (const SavedPreset& preset : store->presets()) {
            if (preset.starter == kind)
                return &preset;
        }
        return nullptr;
    }

    const SavedPreset* preset(const QUuid& id) const
    {
        for (const SavedPreset& preset : store->presets()) {
            if (preset.id == id)
                return &preset;
        }
        return nullptr;
    }

    QTemporaryDir dir;
    // The notification centre the store posts on and listens to.
    AppNotifications notifications;
    MemoryUserDefaults defaults;
    MemorySystemDock systemDock;
    // Which desktop entries exist; every path by default.
    std::function<bool(const QString&)> fileExists = [](const QString&) { return true; };
    // The permission answers the store's monitor reads.
    std::shared_ptr<MemoryPermissionProvider> permissions = std::make_shared<MemoryPermissionProvider>();
    // The appearance the store and its views follow (outlives the store);
    // absent: the store's own, every setting off.
    SystemAppearance* appearance = nullptr;
    // The desktop's default applications (outlives the store); absent: the
    // GNOME desktop's entries.
    const DefaultApplications* defaultApplications = nullptr;
    // What the store is told plays; absent: nothing plays.
    std::function<DockMusicPlayback()> musicPlayback;

    std::unique_ptr<DockStore> store;
    int saves = 0;
};

} // namespace pierlane::testsupport
