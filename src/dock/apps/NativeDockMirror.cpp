/*
 * Turns changes of a preferences file into snapshots for one handler. A signal from the file or
 * folder watch renews the file watch and restarts a single-shot timer; when that runs out the
 * reader is called, and the handler hears only of a snapshot that differs from the last one.
 * Starting skips the timer and delivers at once. The running flag is tested along the way, so a
 * signal that comes after a stop leads to no read.
 */
#include "dock/apps/NativeDockMirror.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

#include <algorithm>
#include <utility>
#include <cmath>

namespace pierlane {

std::optional<FileStamp> FileStamp::of(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    return FileStamp{info.size(), info.lastModified(), info.metadataChangeTime(), info.birthTime()};
}

NativeDockMirror::NativeDockMirror(std::shared_ptr<const SystemDock> systemDock, double coalescingDelay, Reader read,
                                   QObject* parent)
    : QObject(parent)
    , m_systemDock(std::move(systemDock))
    , m_path(m_systemDock ? m_systemDock->preferencesFilePath() : std::nullopt)
    , m_coalescingDelay(coalescingDelay)
    , m_read(std::move(read))
{
    if (!m_read) {
        // The reader holds its own share of the domain and needs nothing from the mirror.
        const std::shared_ptr<const SystemDock> domain = m_systemDock;
        m_read = [domain]() -> std::optional<NativeDockSnapshot> {
            if (!domain)
                return std::nullopt;
            return readPreferences(*domain);
        };
    }
    m_pending.setSingleShot(true);
    // A negative or non-finite delay becomes 0; 0.2 seconds becomes 200 ms.
    const double milliseconds = std::isfinite(coalescingDelay) ? std::max(0.0, coalescingDelay * 1000) : 0.0;
    m_pending.setInterval(int(std::lround(milliseconds)));
    connect(&m_pending, &QTimer::timeout, this, [this] {
        if (m_running)
            publish(false);
    });
}

NativeDockMirror::~NativeDockMirror()
{
    stop();
}

std::optional<NativeDockSnapshot> NativeDockMirror::readPreferences(const SystemDock& systemDock,
                                                                   const QString& fileManager)
{
    const std::optional<QVariantMap> layout = systemDock.readLayout();
    if (!layout)
        return std::nullopt;
    NativeDockSnapshot snapshot = NativeDockSnapshot::fromPreferences(*layout, fileManager);
    if (!snapshot.appPaths && !snapshot.iconSize)
        return std::nullopt;
    return snapshot;
}

void NativeDockMirror::start(ChangeHandler onChange)
{
    if (m_running)
        return;
    m_running = true;
    m_onChange = std::move(onChange);
    if (m_path) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { directoryChanged(); });
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
            if (!m_running)
                return;
            // The file may have been replaced by a new one under its name.
            rearmFileObservation();
            preferencesDidChange();
        });
        observeDirectory();
        rearmFileObservation();
    }
    // Read once the watches are armed, so a change made during the read still raises a signal.
    publish(true);
}

void NativeDockMirror::stop()
{
    m_running = false;
    m_pending.stop();
    delete std::exchange(m_watcher, nullptr);
    m_onChange = nullptr;
    m_stamp.reset();
}

void NativeDockMirror::observeDirectory()
{
    const QString folder = QFileInfo(*m_path).absolutePath();
    if (QFileInfo(folder).isDir())
        m_watcher->addPath(folder);
}

void NativeDockMirror::rearmFileObservation()
{
    // Removing and adding the path makes the watcher look the name up again, which moves a watch
    // left on a replaced file to the new one.
    if (m_watcher->files().contains(*m_path))
        m_watcher->removePath(*m_path);
    m_stamp = FileStamp::of(*m_path);
    // A missing file is noticed by the folder watch when it comes back.
    if (m_stamp)
        m_watcher->addPath(*m_path);
}

// The folder changes for every file in it: only a changed stamp of the
// preferences file counts.
void NativeDockMirror::directoryChanged()
{
    // Two empty stamps are equal, so nothing happens while the file stays missing; its loss and
    // its return both count as changes.
    if (!m_running || FileStamp::of(*m_path) == m_stamp)
        return;
    rearmFileObservation();
    preferencesDidChange();
}

void NativeDockMirror::preferencesDidChange()
{
    if (m_running)
        m_pending.start();
}

void NativeDockMirror::publish(bool deliverUnchanged)
{
    const std::optional<NativeDockSnapshot> read = m_read();
    // A failed read keeps the last snapshot and leaves the handler uncalled.
    if (!read)
        return;
    const bool unchanged = m_snapshot && *m_snapshot == *read && !deliverUnchanged;
    // Stored before the handler runs, so snapshot() called from inside it returns the new value.
    m_snapshot = read;
    if (!m_running || unchanged || !m_onChange)
        return;
    const ChangeHandler handler = m_onChange; // the handler may stop the mirror
    handler(*read);
}

} // namespace pierlane
