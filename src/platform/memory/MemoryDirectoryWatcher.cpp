/*
 * Tracks one watched path and sends folder events on request, but only while watching.
 */
#include "platform/memory/MemoryDirectoryWatcher.h"

namespace pierlane {

bool MemoryDirectoryWatcher::watch(const QString& path)
{
    // The old watch ends, and counts as a cancel, even if the new one then fails.
    if (m_watching)
        cancel();
    m_requested.append(path);
    if (!m_watchSucceeds || path.isEmpty())
        return false;
    m_watching = true;
    m_path = path;
    return true;
}

void MemoryDirectoryWatcher::cancel()
{
    if (!m_watching)
        return;
    m_watching = false;
    m_path.clear();
    ++m_cancelCount;
}

bool MemoryDirectoryWatcher::sendEntriesChanged()
{
    if (!m_watching)
        return false;
    emit entriesChanged();
    return true;
}

bool MemoryDirectoryWatcher::sendFolderMoved()
{
    if (!m_watching)
        return false;
    emit folderMoved();
    return true;
}

bool MemoryDirectoryWatcher::sendFolderDeleted()
{
    if (!m_watching)
        return false;
    // Cleared before the signal so that a slot sees the watch as ended and may start another; this
    // does not count as a cancel.
    m_watching = false;
    m_path.clear();
    emit folderDeleted();
    return true;
}

DirectoryWatcherFactory MemoryDirectoryWatcher::factory(MemoryDirectoryWatcher** last, bool watchSucceeds)
{
    // Each call writes through `last`, so the pointer it refers to must outlive the factory.
    return [last, watchSucceeds]() -> std::unique_ptr<DirectoryWatcher> {
        auto watcher = std::make_unique<MemoryDirectoryWatcher>();
        watcher->setWatchSucceeds(watchSucceeds);
        if (last)
            *last = watcher.get();
        return watcher;
    };
}

} // namespace pierlane
