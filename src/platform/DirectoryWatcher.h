#pragma once

// Follows one folder: tells when entries of the folder are added, removed or
// renamed, and when the folder itself is moved away or deleted. Events come
// on the thread that owns the watcher, as they happen (a caller that wants a
// burst folded into one action does the folding).

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace pierlane {

class DirectoryWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts following the folder at `path` (a folder already followed is
    // let go first). False when the folder cannot be opened for watching;
    // nothing is followed then.
    virtual bool watch(const QString& path) = 0;
    // Stops following; no event comes after it returns.
    virtual void cancel() = 0;
    virtual bool isWatching() const = 0;
    // The folder being followed (empty when none).
    virtual QString path() const = 0;

signals:
    // An entry of the folder was added, removed or renamed (or the system
    // dropped events and the folder must be read again).
    void entriesChanged();
    // The folder itself was renamed or moved elsewhere.
    void folderMoved();
    // The folder itself was deleted or its file system went away; the
    // watcher follows nothing afterwards.
    void folderDeleted();
};

// Makes a fresh watcher each time; the composition root hands in the
// system's, tests an in-memory one.
using DirectoryWatcherFactory = std::function<std::unique_ptr<DirectoryWatcher>()>;

} // namespace pierlane
