/*
 * Turns the bookmarks stored in folder widgets into pinned addresses, held with names and bookmark
 * data in three hashes keyed by widget id. sync() drops the pins of widgets that have left and
 * passes the folder widgets to resolve(), which keeps, binds or refuses a pin. A folder picked
 * through `folderChooser` is bound at once, before the caller's `update` receives its bookmark.
 * open() and reveal() both go through checkedPath(), which resolves the bookmark again before
 * anything is shown.
 */
#include "dock/model/FolderPins.h"

#include "platform/FileReveal.h"
#include "platform/FolderBookmark.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace pierlane {

namespace {

QString folderPinLastComponent(const QString& path)
{
    // cleanPath drops a trailing slash, after which fileName() would be empty: "/home/docs/" gives
    // "docs". The root has no last component and is shown as "/".
    const QString name = QFileInfo(QDir::cleanPath(path)).fileName();
    return name.isEmpty() ? QDir::cleanPath(path) : name;
}

} // namespace

FolderPins::FolderPins(bool preview, QObject* parent)
    : QObject(parent)
    , m_preview(preview)
{
}

void FolderPins::sync(const QList<DockWidget>& widgets)
{
    if (m_preview)
        return;
    m_lastSync = widgets;
    ++m_syncCount;

    QList<DockWidget> folders;
    for (const DockWidget& widget : widgets) {
        if (widget.kind == WidgetKind::folder)
            folders.append(widget);
    }
    // A copy of the keys, because release() removes entries from m_urls during the loop.
    const QList<QUuid> pinned = m_urls.keys();
    for (const QUuid& widgetID : pinned) {
        const bool kept = std::any_of(folders.begin(), folders.end(),
                                      [&](const DockWidget& widget) { return widget.id == widgetID; });
        if (!kept)
            release(widgetID);
    }
    for (const DockWidget& widget : folders)
        resolve(widget);
}

void FolderPins::resolve(const DockWidget& widget)
{
    const QUuid& id = widget.id;
    if (!widget.folderBookmark) {
        if (m_urls.contains(id))
            release(id);
        setName(id, widget.folderName.value_or(chooseName));
        return;
    }
    // Unchanged bookmark data keeps the pin and refreshes only the name, without looking at the
    // disk; checkedPath() does that later.
    if (m_urls.contains(id) && m_bookmarks.value(id) == *widget.folderBookmark) {
        setName(id, widget.folderName.value_or(folderPinLastComponent(m_urls.value(id).toLocalFile())));
        return;
    }
    // The old pin goes before the new bookmark is checked, so a refused bookmark cannot leave the
    // widget pinned to its former folder.
    if (m_urls.contains(id))
        release(id);
    // Only the very folder that was chosen counts: a path that now leads to
    // another folder would open something the user never picked.
    const std::optional<FolderBookmark> bookmark = FolderBookmark::fromData(*widget.folderBookmark);
    if (!bookmark || bookmark->resolve() != FolderBookmark::Resolution::current) {
        setName(id, chooseAgainName);
        return;
    }
    bind(id, QUrl::fromLocalFile(bookmark->path), widget.folderName.value_or(folderPinLastComponent(bookmark->path)));
    // Has to follow bind(), whose release() removes the bookmark entry of this id.
    m_bookmarks.insert(id, *widget.folderBookmark);
}

void FolderPins::bind(const QUuid& widgetID, const QUrl& url, const QString& name)
{
    // Clears the former name too, so binding a named widget again emits namesChanged() twice: for
    // the removal and for the new name.
    release(widgetID);
    m_urls.insert(widgetID, url);
    setName(widgetID, name);
}

void FolderPins::release(const QUuid& widgetID)
{
    m_bookmarks.remove(widgetID);
    m_urls.remove(widgetID);
    if (m_names.remove(widgetID) > 0)
        emit namesChanged();
}

void FolderPins::releaseAll()
{
    const QList<QUuid> pinned = m_urls.keys();
    for (const QUuid& widgetID : pinned)
        release(widgetID);
}

void FolderPins::setName(const QUuid& widgetID, const QString& name)
{
    auto found = m_names.find(widgetID);
    if (found != m_names.end() && *found == name)
        return;
    m_names.insert(widgetID, name);
    emit namesChanged();
}

void FolderPins::setStatus(const QString& status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void FolderPins::choose(const QUuid& widgetID, const std::function<void(QByteArray, QString)>& update)
{
    if (m_preview || !update)
        return;
    if (folderChooser) {
        // The answer may arrive after this object is gone. The pin is then skipped, but `update`
        // still receives the bookmark and name.
        QPointer<FolderPins> self(this);
        folderChooser(widgetID, [self, widgetID, update](std::optional<QString> path) {
            if (!path)
                return;
            const std::optional<FolderBookmark> bookmark = FolderBookmark::make(*path);
            if (!bookmark)
                return;
            const QByteArray data = bookmark->toData();
            const QString name = folderPinLastComponent(bookmark->path);
            if (self) {
                self->bind(widgetID, QUrl::fromLocalFile(bookmark->path), name);
                // Stored after bind() for the same reason as in resolve(). A later sync carrying
                // the same data then finds the pin unchanged.
                self->m_bookmarks.insert(widgetID, data);
                self->setStatus({});
            }
            update(data, name);
        });
        return;
    }
    if (!chooser)
        return;
    // Nothing is bound on this path; the pin appears once a sync brings the widget with its new
    // bookmark.
    if (const std::optional<Choice> choice = chooser(widgetID))
        update(choice->bookmark, choice->name);
}

std::optional<QString> FolderPins::checkedPath(const QUuid& widgetID)
{
    if (!m_urls.contains(widgetID))
        return std::nullopt;
    const std::optional<FolderBookmark> bookmark = FolderBookmark::fromData(m_bookmarks.value(widgetID));
    if (bookmark && bookmark->resolve() == FolderBookmark::Resolution::current)
        return bookmark->path;
    // Read before release(), which erases the name the status message below needs.
    const QString name = m_names.value(widgetID, folderPinLastComponent(m_urls.value(widgetID).toLocalFile()));
    release(widgetID);
    // Follows release(), which would otherwise remove this prompt again.
    setName(widgetID, chooseAgainName);
    setStatus(QStringLiteral("\u201C%1\u201D is no longer there. Choose the folder again.").arg(name));
    return std::nullopt;
}

void FolderPins::open(const QUuid& widgetID)
{
    const std::optional<QString> path = checkedPath(widgetID);
    if (!path)
        return;
    const QUrl url = QUrl::fromLocalFile(*path);
    const bool opened = openUrl ? openUrl(url) : QDesktopServices::openUrl(url);
    // Success clears the message of an earlier failure.
    setStatus(opened ? QString() : QStringLiteral("The folder could not be opened."));
}

void FolderPins::reveal(const QUuid& widgetID)
{
    const std::optional<QString> path = checkedPath(widgetID);
    if (!path)
        return;
    if (fileReveal)
        fileReveal->reveal(*path);
    setStatus({});
}

} // namespace pierlane
