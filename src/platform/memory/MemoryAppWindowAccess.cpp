/*
 * Scripted application windows kept in one list, read and changed under one mutex, so a test can
 * set them up while other threads ask. Listings and window reads first sleep for their set delay
 * with the mutex free, then lock again and answer from the state of that moment. Actions go
 * through act(), which puts the scripted failure before the lookup of the window, and what they
 * did stays readable through raised(), mainWindow() and closePresses().
 */
#include "platform/memory/MemoryAppWindowAccess.h"

#include <QMutexLocker>
#include <QThread>

namespace pierlane {

bool MemoryAppWindowAccess::isTrusted()
{
    QMutexLocker lock(&m_mutex);
    return m_trusted;
}

std::optional<QList<quint32>> MemoryAppWindowAccess::windows(qint32 pid, std::chrono::milliseconds timeout)
{
    std::chrono::milliseconds delay{0};
    {
        QMutexLocker lock(&m_mutex);
        // Counted before the sleep and the hold, so a test can wait for this number to rise and
        // know that a listing is under way.
        ++m_listingsStarted;
        delay = m_listDelay;
    }
    // A process that answers later than the caller waits counts as not
    // answering, as a real time-out would.
    QThread::msleep(qMax<qint64>(0, qMin(delay, timeout).count()));
    // Locked again only now: sleeping with the mutex held would block every other call for the
    // whole delay.
    QMutexLocker lock(&m_mutex);
    // The wait gives the mutex up, so holdListings(false) can get in; the loop checks m_hold again
    // after each wake. The hold is not bounded by the timeout.
    while (m_hold)
        m_released.wait(&m_mutex);
    // A delay equal to the timeout is already late: 50 ms against 50 ms gives nothing, and so does
    // a timeout of 0 with no delay. An unset m_unavailable equals no pid.
    if (delay >= timeout || m_unavailable == pid)
        return std::nullopt;
    QList<quint32> ids;
    for (const Window& window : std::as_const(m_windows)) {
        if (window.pid == pid)
            ids.append(window.id);
    }
    return ids;
}

AppWindowFacts MemoryAppWindowAccess::window(quint32 id, std::chrono::milliseconds timeout)
{
    std::chrono::milliseconds delay{0};
    {
        QMutexLocker lock(&m_mutex);
        delay = m_windowDelay;
    }
    QThread::msleep(qMax<qint64>(0, qMin(delay, timeout).count()));
    AppWindowFacts facts;
    facts.id = id;
    QMutexLocker lock(&m_mutex);
    const qsizetype index = indexOf(id);
    // An unknown window and a late answer look the same to the caller: only the id is filled in.
    if (index < 0 || delay >= timeout)
        return facts;
    const Window& window = m_windows[index];
    facts.title = window.title;
    if (!window.stateUnreadable)
        facts.minimized = window.minimized;
    facts.minimizeSettable = window.minimizeSettable;
    facts.closeEnabled = window.closeEnabled;
    return facts;
}

AppWindowAccessResult MemoryAppWindowAccess::setMinimized(quint32 id, bool minimized)
{
    QMutexLocker lock(&m_mutex);
    const qsizetype index = indexOf(id);
    // A set m_actionFailure must win over this refusal, so the check steps aside and act() returns
    // it. An unknown id goes on to act() too.
    if (index >= 0 && !m_windows[index].minimizeSettable && !m_actionFailure)
        return AppWindowAccessResult::failure;
    return act(id, [&](Window& window) { window.minimized = minimized; });
}

AppWindowAccessResult MemoryAppWindowAccess::raise(quint32 id)
{
    QMutexLocker lock(&m_mutex);
    return act(id, [&](Window& window) {
        window.minimized = false;
        m_raised = window.id;
    });
}

AppWindowAccessResult MemoryAppWindowAccess::setMain(quint32 id)
{
    QMutexLocker lock(&m_mutex);
    return act(id, [&](Window& window) { m_main = window.id; });
}

AppWindowAccessResult MemoryAppWindowAccess::pressClose(quint32 id)
{
    QMutexLocker lock(&m_mutex);
    const qsizetype index = indexOf(id);
    if (index >= 0 && !m_windows[index].closeEnabled && !m_actionFailure)
        return AppWindowAccessResult::failure;
    // The press is noted before the window can go, so closePresses() still names a window that its
    // press removed.
    const AppWindowAccessResult result = act(id, [&](Window& window) { m_closePresses.append(window.id); });
    if (result == AppWindowAccessResult::success && m_closeRemoves)
        m_windows.removeAt(indexOf(id));
    return result;
}

// The caller must hold m_mutex: a default QMutex is not recursive, so locking here, or calling a
// public method from `change`, would deadlock.
AppWindowAccessResult MemoryAppWindowAccess::act(quint32 id, const std::function<void(Window&)>& change)
{
    if (m_actionFailure)
        return *m_actionFailure;
    const qsizetype index = indexOf(id);
    if (index < 0)
        return AppWindowAccessResult::invalidElement;
    change(m_windows[index]);
    return AppWindowAccessResult::success;
}

void MemoryAppWindowAccess::setTrusted(bool trusted)
{
    QMutexLocker lock(&m_mutex);
    m_trusted = trusted;
}

void MemoryAppWindowAccess::setWindows(const QList<Window>& windows)
{
    QMutexLocker lock(&m_mutex);
    m_windows = windows;
}

void MemoryAppWindowAccess::removeWindow(quint32 id)
{
    QMutexLocker lock(&m_mutex);
    const qsizetype index = indexOf(id);
    if (index >= 0)
        m_windows.removeAt(index);
}

QList<MemoryAppWindowAccess::Window> MemoryAppWindowAccess::allWindows() const
{
    QMutexLocker lock(&m_mutex);
    return m_windows;
}

std::optional<MemoryAppWindowAccess::Window> MemoryAppWindowAccess::find(quint32 id) const
{
    QMutexLocker lock(&m_mutex);
    const qsizetype index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    return m_windows[index];
}

void MemoryAppWindowAccess::setUnavailable(std::optional<qint32> pid)
{
    QMutexLocker lock(&m_mutex);
    m_unavailable = pid;
}

void MemoryAppWindowAccess::setListDelay(std::chrono::milliseconds delay)
{
    QMutexLocker lock(&m_mutex);
    m_listDelay = delay;
}

void MemoryAppWindowAccess::setWindowDelay(std::chrono::milliseconds delay)
{
    QMutexLocker lock(&m_mutex);
    m_windowDelay = delay;
}

void MemoryAppWindowAccess::holdListings(bool hold)
{
    QMutexLocker lock(&m_mutex);
    m_hold = hold;
    if (!hold)
        m_released.wakeAll();
}

int MemoryAppWindowAccess::listingsStarted() const
{
    QMutexLocker lock(&m_mutex);
    return m_listingsStarted;
}

void MemoryAppWindowAccess::setActionFailure(std::optional<AppWindowAccessResult> result)
{
    QMutexLocker lock(&m_mutex);
    m_actionFailure = result;
}

std::optional<quint32> MemoryAppWindowAccess::raised() const
{
    QMutexLocker lock(&m_mutex);
    return m_raised;
}

std::optional<quint32> MemoryAppWindowAccess::mainWindow() const
{
    QMutexLocker lock(&m_mutex);
    return m_main;
}

QList<quint32> MemoryAppWindowAccess::closePresses() const
{
    QMutexLocker lock(&m_mutex);
    return m_closePresses;
}

void MemoryAppWindowAccess::setCloseRemoves(bool removes)
{
    QMutexLocker lock(&m_mutex);
    m_closeRemoves = removes;
}

// Gives the first match when ids repeat, and -1 for none. The index holds only while the caller
// keeps m_mutex locked, since removals shift it.
qsizetype MemoryAppWindowAccess::indexOf(quint32 id) const
{
    for (qsizetype i = 0; i < m_windows.size(); ++i) {
        if (m_windows[i].id == id)
            return i;
    }
    return -1;
}

} // namespace pierlane
