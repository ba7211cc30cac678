#pragma once

#include "dock/model/DockConfiguration.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

namespace pierlane {

// Keeps the folders that folder widgets are pinned to open for reading.
class FolderPins : public QObject {
    Q_OBJECT

public:
    // A chosen folder: its bookmark data and its display name.
    struct Choice {
        QByteArray bookmark;
        QString name;
        bool operator==(const Choice&) const = default;
    };

    explicit FolderPins(bool preview = false, QObject* parent = nullptr);

    bool isPreview() const { return m_preview; }

    // Pinned folder per widget id.
    const QHash<QUuid, QUrl>& urls() const { return m_urls; }

    // Keeps one pin per folder widget of the list and releases the others.
    void sync(const QList<DockWidget>& widgets);
    // Forgets the pin of one widget.
    void release(const QUuid& widgetID);
    // Asks the user for a folder for a widget; nothing answers a cancelled
    // choice. Unset, no folder is ever chosen.
    std::function<std::optional<Choice>(const QUuid& widgetID)> chooser;

    // Lets the user choose a folder for the widget through `chooser`;
    // `update` receives the folder's bookmark and name, and is not called
    // when nothing is chosen.
    void choose(const QUuid& widgetID, const std::function<void(QByteArray, QString)>& update);

    // The widgets of the last sync, when there was one.
    const std::optional<QList<DockWidget>>& lastSync() const { return m_lastSync; }
    int syncCount() const { return m_syncCount; }

private:
    bool m_preview = false;
    QHash<QUuid, QUrl> m_urls;
    std::optional<QList<DockWidget>> m_lastSync;
    int m_syncCount = 0;
};

} // namespace pierlane
