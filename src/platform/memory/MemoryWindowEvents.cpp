/*
 * Plays the source of window events: createObserver() hands out a registration, the registering
 * code fills that registration's record with the kinds it wants, and fire() searches the records
 * for the receivers to call. One mutex in the shared state guards the settings, the counters and
 * the records, since registering may happen on another thread. The state is held by shared
 * pointers, so a registration may outlive the object that created it. Events reach a registration
 * only between install() and remove().
 */
#include "platform/memory/MemoryWindowEvents.h"

#include <QMutex>
#include <QMutexLocker>

#include <vector>

namespace pierlane {

namespace {

// What one registration has asked for. The registration owns it and the state only observes it;
// the fields are read and written under the state's mutex once the record is listed.
struct MemoryWindowEventRecord {
    qint64 pid = 0;
    QSet<WindowEventKind> application;
    QMap<quint64, QSet<WindowEventKind>> windows;
    bool installed = false;
    std::function<void(WindowEventKind)> deliver;
};

} // namespace

struct MemoryWindowEvents::State {
    mutable QMutex mutex;
    bool trusted = true;
    bool createFails = false;
    // A pid without an entry has an empty list of windows, while an entry holding none means that
    // the windows cannot be read.
    QMap<qint64, std::optional<QList<quint64>>> windows;
    QSet<WindowEventKind> failing;
    std::function<void(WindowEventKind, std::optional<quint64>)> beforeRequest;
    // Weak, so that being listed does not keep a record alive and liveCount() can tell which
    // registrations still exist. Expired entries stay in the list, so each walk has to skip them.
    std::vector<std::weak_ptr<MemoryWindowEventRecord>> records;
    int created = 0;
    double lastTimeout = 0;

    // Decides whether a request succeeds. It takes the mutex itself, so callers must not hold it:
    // QMutex is not recursive.
    bool request(WindowEventKind kind, std::optional<quint64> window)
    {
        std::function<void(WindowEventKind, std::optional<quint64>)> hook;
        {
            QMutexLocker lock(&mutex);
            hook = beforeRequest;
        }
        // Called on a copy and without the mutex, so the hook may block or call the setters
        // without a deadlock.
        if (hook)
            hook(kind, window);
        QMutexLocker lock(&mutex);
        // Read after the hook, so a hook that calls setFailing() decides the outcome of the very
        // request it runs before.
        return !failing.contains(kind);
    }
};

namespace {

class MemoryWindowEventRegistration : public WindowEventRegistration {
public:
    MemoryWindowEventRegistration(std::shared_ptr<MemoryWindowEvents::State> state,
                                  std::shared_ptr<MemoryWindowEventRecord> record)
        : m_state(std::move(state))
        , m_record(std::move(record))
    {
    }
    // Destroying a registration also ends its delivery, so the owner need not call remove() first;
    // a second removal changes nothing.
    ~MemoryWindowEventRegistration() override { remove(); }

    bool addApplicationEvent(WindowEventKind kind) override
    {
        // A refused request leaves the record untouched, so fire() does not count this
        // registration for that kind.
        if (!m_state->request(kind, std::nullopt))
            return false;
        QMutexLocker lock(&m_state->mutex);
        m_record->application.insert(kind);
        return true;
    }

    std::optional<QList<quint64>> windows() override
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->windows.value(m_record->pid, QList<quint64>());
    }

    bool addWindowEvent(quint64 window, WindowEventKind kind) override
    {
        if (!m_state->request(kind, window))
            return false;
        QMutexLocker lock(&m_state->mutex);
        m_record->windows[window].insert(kind);
        return true;
    }

    void install(std::function<void(WindowEventKind)> deliver) override
    {
        QMutexLocker lock(&m_state->mutex);
        m_record->installed = true;
        m_record->deliver = std::move(deliver);
    }

    void remove() override
    {
        QMutexLocker lock(&m_state->mutex);
        m_record->installed = false;
        m_record->deliver = nullptr;
    }

private:
    std::shared_ptr<MemoryWindowEvents::State> m_state;
    std::shared_ptr<MemoryWindowEventRecord> m_record;
};

} // namespace

MemoryWindowEvents::MemoryWindowEvents()
    : m_state(std::make_shared<State>())
{
}

MemoryWindowEvents::~MemoryWindowEvents() = default;

bool MemoryWindowEvents::trusted() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->trusted;
}

std::unique_ptr<WindowEventRegistration> MemoryWindowEvents::createObserver(qint64 pid, double requestTimeout)
{
    QMutexLocker lock(&m_state->mutex);
    // Noted before the failure check, so a refused creation updates the timeout too, whereas the
    // created count covers successes only.
    m_state->lastTimeout = requestTimeout;
    if (m_state->createFails)
        return nullptr;
    ++m_state->created;
    auto record = std::make_shared<MemoryWindowEventRecord>();
    record->pid = pid;
    m_state->records.push_back(record);
    return std::make_unique<MemoryWindowEventRegistration>(m_state, std::move(record));
}

void MemoryWindowEvents::setTrusted(bool trusted)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->trusted = trusted;
}

void MemoryWindowEvents::setCreateFails(bool fails)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->createFails = fails;
}

void MemoryWindowEvents::setWindows(qint64 pid, std::optional<QList<quint64>> windows)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->windows.insert(pid, std::move(windows));
}

void MemoryWindowEvents::setFailing(WindowEventKind kind, bool fails)
{
    QMutexLocker lock(&m_state->mutex);
    if (fails)
        m_state->failing.insert(kind);
    else
        m_state->failing.remove(kind);
}

void MemoryWindowEvents::setBeforeRequest(std::function<void(WindowEventKind, std::optional<quint64>)> hook)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->beforeRequest = std::move(hook);
}

int MemoryWindowEvents::fire(qint64 pid, WindowEventKind kind, std::optional<quint64> window)
{
    // Receivers are copied out under the mutex and called after it is released, because a receiver
    // may call back into this object or its registration, which lock the same mutex.
    std::vector<std::function<void(WindowEventKind)>> receivers;
    {
        QMutexLocker lock(&m_state->mutex);
        for (const std::weak_ptr<MemoryWindowEventRecord>& weak : m_state->records) {
            const std::shared_ptr<MemoryWindowEventRecord> record = weak.lock();
            if (!record || !record->installed || record->pid != pid || !record->deliver)
                continue;
            // The two levels do not mix: firing a kind for window 42 ignores registrations that
            // asked for it only on the application. value() gives an empty set for an unknown
            // window and adds no entry.
            const bool asked = window ? record->windows.value(*window).contains(kind)
                                      : record->application.contains(kind);
            if (asked)
                receivers.push_back(record->deliver);
        }
    }
    for (const auto& deliver : receivers)
        deliver(kind);
    return static_cast<int>(receivers.size());
}

int MemoryWindowEvents::createdCount() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->created;
}

int MemoryWindowEvents::installedCount() const
{
    QMutexLocker lock(&m_state->mutex);
    int count = 0;
    for (const std::weak_ptr<MemoryWindowEventRecord>& weak : m_state->records) {
        const std::shared_ptr<MemoryWindowEventRecord> record = weak.lock();
        if (record && record->installed)
            ++count;
    }
    return count;
}

int MemoryWindowEvents::liveCount() const
{
    QMutexLocker lock(&m_state->mutex);
    int count = 0;
    for (const std::weak_ptr<MemoryWindowEventRecord>& weak : m_state->records) {
        // Unlike installedCount(), this includes registrations not yet installed or already
        // removed, as long as the object exists.
        if (!weak.expired())
            ++count;
    }
    return count;
}

QMap<quint64, QSet<WindowEventKind>> MemoryWindowEvents::watchedWindows(qint64 pid) const
{
    QMutexLocker lock(&m_state->mutex);
    QMap<quint64, QSet<WindowEventKind>> result;
    for (const std::weak_ptr<MemoryWindowEventRecord>& weak : m_state->records) {
        const std::shared_ptr<MemoryWindowEventRecord> record = weak.lock();
        if (record && record->installed && record->pid == pid)
            result.insert(record->windows);
    }
    return result;
}

QSet<WindowEventKind> MemoryWindowEvents::applicationEvents(qint64 pid) const
{
    QMutexLocker lock(&m_state->mutex);
    QSet<WindowEventKind> result;
    for (const std::weak_ptr<MemoryWindowEventRecord>& weak : m_state->records) {
        const std::shared_ptr<MemoryWindowEventRecord> record = weak.lock();
        // Kinds asked for by several registrations of the same pid are merged, so each appears
        // once.
        if (record && record->installed && record->pid == pid)
            result.unite(record->application);
    }
    return result;
}

double MemoryWindowEvents::lastRequestTimeout() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->lastTimeout;
}

} // namespace pierlane
