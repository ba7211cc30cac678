#pragma once

// Runs blocking jobs one at a time, in the order they were submitted, on a
// background thread, and hands their results back on the thread that owns the
// worker (the main thread). Every request carries a generation; starting a new
// generation makes the results of older requests stale, and a stale result is
// dropped instead of being delivered.
//
// Jobs run even when their generation has gone stale by the time they start
// (a queued save must still happen); a long job may call isCurrent() to stop
// early. Jobs must not throw.

#include <QMutex>
#include <QObject>
#include <QThread>
#include <QThreadPool>
#include <QUuid>

#include <functional>
#include <type_traits>
#include <utility>

namespace pierlane {

class SerialWorker : public QObject {
    Q_OBJECT
public:
    explicit SerialWorker(QObject* parent = nullptr);
    // Drops the jobs that have not started yet and waits for the running one;
    // nothing is delivered after destruction.
    ~SerialWorker() override;

    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // Makes a fresh generation current and returns it; every result of an
    // earlier generation is stale from now on.
    QUuid begin();
    QUuid newGeneration() { return begin(); }

    // The current generation (null until begin() is first called).
    QUuid generation() const;
    // Whether results of this generation would still be delivered. Safe to
    // call from a running job.
    bool isCurrent(const QUuid& generation) const;

    // Runs job() in order off the owner's thread, then deliver(result) on the
    // owner's thread, unless `generation` is no longer current by then.
    // For a job returning void, deliver takes no argument.
    template <typename Job, typename Deliver>
    void submit(const QUuid& generation, Job job, Deliver deliver)
    {
        using Result = std::invoke_result_t<Job&>;
        enqueue([this, generation, job = std::move(job), deliver = std::move(deliver)]() mutable {
            if constexpr (std::is_void_v<Result>) {
                job();
                QMetaObject::invokeMethod(
                    this,
                    [this, generation, deliver = std::move(deliver)]() mutable {
                        if (isCurrent(generation))
                            deliver();
                    },
                    Qt::QueuedConnection);
            } else {
                Result result = job();
                QMetaObject::invokeMethod(
                    this,
                    [this, generation, deliver = std::move(deliver), result = std::move(result)]() mutable {
                        if (isCurrent(generation))
                            deliver(std::move(result));
                    },
                    Qt::QueuedConnection);
            }
        });
    }

    // The same, for the current generation.
    template <typename Job, typename Deliver>
    void submit(Job job, Deliver deliver)
    {
        submit(generation(), std::move(job), std::move(deliver));
    }

    // Runs a job in order with nothing to deliver (a write, a clean-up).
    void run(std::function<void()> job);

    // The priority of the worker's thread, for work that should wait behind
    // what the user is doing (a search of the disk).
    void setThreadPriority(QThread::Priority priority);
    // How long the worker's thread waits for the next job before it ends
    // (30 s unless set): a worker whose jobs come every half minute or so
    // keeps its thread longer instead of starting one for nearly every job.
    void setThreadExpiry(int milliseconds);
    int threadExpiry() const { return m_pool.expiryTimeout(); }

    // Blocks until every job submitted so far has finished (for example before
    // the process quits, so that queued writes reach the disk). Results are
    // still delivered later through the owner's event loop.
    void waitForDone();

private:
    void enqueue(std::function<void()> job);

    QThreadPool m_pool;
    mutable QMutex m_mutex;
    QUuid m_generation;
};

} // namespace pierlane
