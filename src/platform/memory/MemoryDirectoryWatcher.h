#pragma once

// A directory watcher for tests: `watch` succeeds unless told otherwise, and
// the test sends the folder's events by hand.

#include "platform/DirectoryWatcher.h"

#include <QStringList>

namespace pierlane {

class MemoryDirectoryWatcher : public DirectoryWatcher {
    Q_OBJECT
public:
    using DirectoryWatcher::DirectoryWatcher;

    bool watch(const QString& path) override;
    void cancel() override;
    bool isWatching() const override { return m_watching; }
    QString path() const override { return m_path; }

    void setWatchSucceeds(bool succeeds) { m_watchSucceeds = succeeds; }
    // Every path asked for, in order, whether it could be watched or not.
    const QStringList& requestedPaths() const { return m_requested; }
    int cancelCount() const { return m_cancelCount; }

    // Send one event while watching, as the system would; answer whether it
    // went out.
    bool sendEntriesChanged();
    bool sendFolderMoved();
    // Also stops watching, as a deleted folder does.
    bool sendFolderDeleted();

    // A factory of memory watchers that keeps a pointer to the last one
    // made in `*last` (it stays valid while that watcher lives).
    static DirectoryWatcherFactory factory(MemoryDirectoryWatcher** last, bool watchSucceeds = true);

private:
    bool m_watchSucceeds = true;
    bool m_watching = false;
    QString m_path;
    QStringList m_requested;
    int m_cancelCount = 0;
};

} // namespace pierlane
