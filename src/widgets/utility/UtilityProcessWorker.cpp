#include "widgets/utility/UtilityProcessWorker.h"

#include <QMetaObject>

#include <algorithm>

namespace pierlane {

UtilityProcessWorker::UtilityProcessWorker(int limit, QObject* parent)
    : QObject(parent)
    , m_limit(std::max(1, limit))
{
    m_pool.setMaxThreadCount(m_limit);
    // A command waits on its child; idle threads outlast the pause between
    // two Trash readings (a few seconds, or a minute once the Trash is
    // watched), so that a visible Trash reuses one thread instead of
    // starting and ending one for each reading.
    m_pool.setExpiryTimeout(threadExpiryMilliseconds);
    m_pool.setObjectName(QStringLiteral("PierLane.utility-commands"));
}

UtilityProcessWorker::~UtilityProcessWorker()
{
    cancelAll();
    // The running captures end quickly now that their children are dead;
    // what they post back is dropped with this object.
    m_pool.waitForDone();
}

bool UtilityProcessWorker::enqueue(const QString& key, Job job)
{
    if (m_running.contains(key) || m_pending.contains(key))
        return false;
    auto token = std::make_shared<UtilityProcessCancellation>();
    // The worker's registry is never closed; were it, the token would be
    // cancelled already and the job would deliver nothing.
    m_lifetime.insert(token);
    m_pending.insert(key, Pending { std::move(job), std::move(token) });
    m_order.append(key);
    drain();
    return true;
}

void UtilityProcessWorker::drain()
{
    // Commands start strictly in arrival order.
    while (m_running.size() < m_limit && !m_order.isEmpty()) {
        const QString key = m_order.takeFirst();
        auto found = m_pending.find(key);
        if (found == m_pending.end())
            continue;
        Pending pending = std::move(found.value());
        m_pending.erase(found);
        start(key, std::move(pending));
    }
}

void UtilityProcessWorker::start(const QString& key, Pending pending)
{
    m_running.insert(key, pending.token);
    const quint64 generation = m_generation;
    QPointer<UtilityProcessWorker> self(this);
    m_pool.start([self, key, generation, job = std::move(pending.job), token = pending.token]() mutable {
        // A token cancelled before the job ran: the capture never runs.
        std::function<void()> deliver;
        if (!token->isCancelled())
            deliver = job(*token);
        // The worker waits for its pool before it goes, so it is still here.
        QMetaObject::invokeMethod(
            self.data(),
            [self, key, generation, token, deliver = std::move(deliver)] {
                if (self)
                    self->finish(key, generation, token, deliver);
            },
            Qt::QueuedConnection);
    });
}

void UtilityProcessWorker::finish(const QString& key, quint64 generation,
                                  const std::shared_ptr<UtilityProcessCancellation>& token,
                                  const std::function<void()>& deliver)
{
    m_lifetime.remove(token);
    if (m_running.value(key) == token)
        m_running.remove(key);
    if (generation == m_generation && !token->isCancelled() && deliver)
        deliver();
    drain();
}

void UtilityProcessWorker::cancelAll()
{
    ++m_generation;
    // Cancels the waiting jobs' tokens too, so none of them ever runs.
    m_lifetime.cancelAll(false);
    // The running entries stay until their jobs end, so their keys are still
    // refused meanwhile.
    m_pending.clear();
    m_order.clear();
}

} // namespace pierlane
