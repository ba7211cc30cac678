/*
 * Turns inotify events for one folder into the signals for changed entries, a moved folder and a
 * deleted one. A successful watch() opens a descriptor and ties it to a socket notifier, so the
 * event loop calls readEvents(), which drains the queue before it emits. cancel() returns
 * everything to the idle state and also serves the destructor, a new watch and a deleted folder.
 */
#include "platform/linux/InotifyDirectoryWatcher.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

namespace pierlane {

namespace {

// Entries added, removed or renamed, and the folder's own move and deletion.
constexpr uint32_t inotifyWatchedEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;

} // namespace

InotifyDirectoryWatcher::InotifyDirectoryWatcher(QObject* parent)
    : DirectoryWatcher(parent)
{
}

InotifyDirectoryWatcher::~InotifyDirectoryWatcher() { cancel(); }

DirectoryWatcherFactory InotifyDirectoryWatcher::factory()
{
    return [] { return std::make_unique<InotifyDirectoryWatcher>(); };
}

bool InotifyDirectoryWatcher::watch(const QString& path)
{
    // The old watch ends first, so a call that fails leaves the watcher idle. Members are set only
    // once both inotify calls have succeeded.
    cancel();
    if (path.isEmpty())
        return false;
    // Non-blocking, so the drain loop in readEvents() ends with EAGAIN instead of stalling the
    // event loop.
    const int descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor < 0)
        return false;
    const QByteArray native = QFile::encodeName(path);
    const int watch = inotify_add_watch(descriptor, native.constData(), inotifyWatchedEvents);
    if (watch < 0) {
        ::close(descriptor);
        return false;
    }
    m_descriptor = descriptor;
    m_watch = watch;
    m_path = path;
    m_notifier = new QSocketNotifier(qintptr(descriptor), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InotifyDirectoryWatcher::readEvents);
    return true;
}

void InotifyDirectoryWatcher::cancel()
{
    // The notifier goes before its descriptor is closed, so it never polls a closed or reused
    // number.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        delete m_notifier;
        m_notifier = nullptr;
    }
    if (m_descriptor >= 0)
        ::close(m_descriptor); // also drops the watch
    m_descriptor = -1;
    m_watch = -1;
    m_path.clear();
}

void InotifyDirectoryWatcher::readEvents()
{
    bool entries = false;
    bool moved = false;
    bool gone = false;
    alignas(struct inotify_event) char buffer[16 * 1024];
    while (m_descriptor >= 0) {
        const ssize_t length = ::read(m_descriptor, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            break; // EAGAIN: drained
        ssize_t offset = 0;
        while (offset + ssize_t(sizeof(struct inotify_event)) <= length) {
            struct inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            // The name's length varies: a 16-byte header with len 16 moves the offset by 32.
            offset += ssize_t(sizeof(struct inotify_event)) + ssize_t(event.len);
            // Tested before the watch number, because an overflow event carries wd -1 and would be
            // skipped below. Events were lost, so it counts as a change.
            if (event.mask & IN_Q_OVERFLOW) {
                entries = true;
                continue;
            }
            if (event.wd != m_watch)
                continue;
            if (event.mask & (IN_DELETE_SELF | IN_IGNORED | IN_UNMOUNT))
                gone = true;
            else if (event.mask & IN_MOVE_SELF)
                moved = true;
            else if (event.mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO))
                entries = true;
        }
    }
    // A deleted folder follows nothing any more; the events go out after
    // the state is settled so that a handler may watch again.
    if (gone)
        cancel();
    // However many events were drained, each signal goes out at most once.
    if (entries)
        emit entriesChanged();
    if (moved)
        emit folderMoved();
    if (gone)
        emit folderDeleted();
}

} // namespace pierlane
