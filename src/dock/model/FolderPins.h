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

class FileReveal;

// The folders that folder widgets are pinned to. Each widget stores a folder
// bookmark (path, device and inode, see FolderBookmark) and its display name
// in its own configuration entry; the pins turn those into folder addresses
// while the widgets are on the bar, show the folder chooser and open or
// reveal a pinned folder.
//
// A bookmark whose path leads to no folder any more, or to another folder
// than the chosen one, pins nothing: its widget reads "Choose folder again".
// Open and reveal look again before they act, so a folder removed or
// replaced since the last sync is never handed to the file manager; the
// widget is then asked to be chosen again and `status` says why.
class FolderPins : public QObject {
    Q_OBJECT

public:
    // A chosen folder: its bookmark data and its display name.
    struct Choice {
        QByteArray bookmark;
        QString name;
        bool operator==(const Choice&) const = default;
    };

    static inline const QString chooseName = QStringLiteral("Choose folder");
    static inline const QString chooseAgainName = QStringLiteral("Choose folder again");
    static inline const QString chooserTitle = QStringLiteral("Choose a folder");
    static inline const QString chooserPrompt = QStringLiteral("Use folder");

    explicit FolderPins(bool preview = false, QObject* parent = nullptr);

    bool isPreview() const { return m_preview; }

    // The name each folder widget shows, per widget id.
    const QHash<QUuid, QString>& names() const { return m_names; }
    // Pinned folder per widget id.
    const QHash<QUuid, QUrl>& urls() const { return m_urls; }
    // The bookmark each pinned folder was resolved from.
    const QHash<QUuid, QByteArray>& bookmarks() const { return m_bookmarks; }
    // One line about the last open, reveal or choice that could not be
    // carried out; empty when there is nothing to say.
    QString status() const { return m_status; }

    // Keeps one pin per folder widget of the list and releases the others.
    void sync(const QList<DockWidget>& widgets);
    // Forgets the pin of one widget.
    void release(const QUuid& widgetID);
    // Forgets every pin.
    void releaseAll();

    // Lets the user choose a folder for the widget; `update` receives the
    // folder's bookmark and name, and is not called when nothing is chosen.
    void choose(const QUuid& widgetID, const std::function<void(QByteArray, QString)>& update);
    // Opens the pinned folder with the desktop's folder handler.
    void open(const QUuid& widgetID);
    // Shows the pinned folder selected in the file manager.
    void reveal(const QUuid& widgetID);

    // Shows the folder chooser for a widget and answers with the chosen
    // folder's path, or nothing when it was cancelled; may answer later.
    // The shell sets it to its folder dialog.
    std::function<void(const QUuid& widgetID, std::function<void(std::optional<QString>)> answer)> folderChooser;
    // A chooser that hands over ready bookmark data (tests); used when
    // `folderChooser` is unset. Unset too: no folder is ever chosen.
    std::function<std::optional<Choice>(const QUuid& widgetID)> chooser;
    // Opens a folder address; unset: the desktop's URL opener.
    std::function<bool(const QUrl&)> openUrl;
    // Reveals a path (the store hands in the session's file manager); unset:
    // nothing is shown.
    FileReveal* fileReveal = nullptr;

    // The widgets of the last sync, when there was one.
    const std::optional<QList<DockWidget>>& lastSync() const { return m_lastSync; }
    int syncCount() const { return m_syncCount; }

signals:
    void namesChanged();
    void statusChanged();

private:
    void resolve(const DockWidget& widget);
    void bind(const QUuid& widgetID, const QUrl& url, const QString& name);
    void setName(const QUuid& widgetID, const QString& name);
    void setStatus(const QString& status);
    // The pinned folder's path when it is still the folder that was pinned;
    // otherwise drops the pin, asks for the folder again and answers nothing.
    std::optional<QString> checkedPath(const QUuid& widgetID);

    bool m_preview = false;
    QHash<QUuid, QString> m_names;
    QHash<QUuid, QUrl> m_urls;
    QHash<QUuid, QByteArray> m_bookmarks;
    QString m_status;
    std::optional<QList<DockWidget>> m_lastSync;
    int m_syncCount = 0;
};

} // namespace pierlane
