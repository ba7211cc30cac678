#include "widgets/utility/UtilityBackgroundSnapshot.h"

#include "foundation/OneOffThreads.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>

namespace pierlane {

double UtilitySnapshotWorker::uptimeSeconds()
{
    // Keeps counting while the system sleeps, like the system uptime.
    return double(QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs()) / 1e9;
}

UtilitySnapshotWorker::UtilitySnapshotWorker(int limit, Clock now, QObject* parent)
    : QObject(parent)
    , m_limit(std::max(1, limit))
    , m_now(now ? std::move(now) : Clock(&UtilitySnapshotWorker::uptimeSeconds))
{
    m_pool.setMaxThreadCount(m_limit);
    // Probes come when a face appears or is tapped, not on a schedule: the
    // threads of the first faces' probes end soon after, not half a minute
    // into the dock's rest.
    expireOneOffThreadsSoon(m_pool);
    m_pool.setObjectName(QStringLiteral("PierLane.utility-snapshots"));
}

UtilitySnapshotWorker::~UtilitySnapshotWorker()
{
    *m_alive = false;
    m_pool.waitForDone();
}

bool UtilitySnapshotWorker::enqueue(Key key, double minimumInterval, Job job)
{
    // A key still running under an older generation does not block.
    if (const auto running = m_running.constFind(key); running != m_running.cend() && *running == m_generation)
        return false;
    if (m_pending.contains(key))
        return false;
    if (const auto completed = m_completed.constFind(key); completed != m_completed.cend()) {
        if (minimumInterval > m_now() - *completed)
            return false;
    }
    m_pending.insert(key, std::move(job));
    m_order.append(key);
    drain();
    return true;
}

void UtilitySnapshotWorker::drain()
{
    while (m_running.size() < m_limit) {
        // The first waiting key that is not running; keys skipped because
        // they still run (from an older generation) keep their place.
        const auto next = std::find_if(m_order.begin(), m_order.end(), [this](Key key) { return !m_running.contains(key); });
        if (next == m_order.end())
            return;
        const Key key = *next;
        m_order.erase(next);
        auto found = m_pending.find(key);
        if (found == m_pending.end())
            continue;
        Job job = std::move(found.value());
        m_pending.erase(found);
        start(key, std::move(job));
    }
}

void UtilitySnapshotWorker::start(Key key, Job job)
{
    const quint64 generation = m_generation;
    m_running.insert(key, generation);
    QPointer<UtilitySnapshotWorker> self(this);
    m_pool.start([self, alive = m_alive, key, generation, job = std::move(job)]() mutable {
        std::function<void()> deliver = job();
        if (!*alive)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, key, generation, deliver = std::move(deliver)] {
                if (self)
                    self->finish(key, generation, deliver);
            },
            Qt::QueuedConnection);
    });
}

void UtilitySnapshotWorker::finish(Key key, quint64 generation, const std::function<void()>& deliver)
{
    m_running.remove(key);
    if (generation == m_generation) {
        m_completed.insert(key, m_now());
        if (deliver)
            deliver();
    }
    drain();
}

void UtilitySnapshotWorker::invalidate()
{
    ++m_generation;
    m_pending.clear();
    m_order.clear();
    m_completed.clear();
}

} // namespace pierlane
