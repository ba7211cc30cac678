#include "foundation/SerialWorker.h"

#include <QMutexLocker>

namespace pierlane {

SerialWorker::SerialWorker(QObject* parent)
    : QObject(parent)
{
    // One thread keeps the jobs strictly in submission order; it stays alive
    // between jobs so that a burst does not create a thread per job.
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(30000);
}

SerialWorker::~SerialWorker()
{
    m_pool.clear();
    m_pool.waitForDone();
    // Results posted by the last job are discarded with this object's posted
    // events when the QObject part is destroyed.
}

void SerialWorker::setThreadPriority(QThread::Priority priority)
{
    m_pool.setThreadPriority(priority);
}

void SerialWorker::setThreadExpiry(int milliseconds)
{
    m_pool.setExpiryTimeout(milliseconds);
}

QUuid SerialWorker::begin()
{
    const QUuid fresh = QUuid::createUuid();
    QMutexLocker lock(&m_mutex);
    m_generation = fresh;
    return fresh;
}

QUuid SerialWorker::generation() const
{
    QMutexLocker lock(&m_mutex);
    return m_generation;
}

bool SerialWorker::isCurrent(const QUuid& generation) const
{
    QMutexLocker lock(&m_mutex);
    return generation == m_generation;
}

void SerialWorker::run(std::function<void()> job)
{
    enqueue(std::move(job));
}

void SerialWorker::waitForDone()
{
    m_pool.waitForDone();
}

void SerialWorker::enqueue(std::function<void()> job)
{
    m_pool.start(std::move(job));
}

} // namespace pierlane
