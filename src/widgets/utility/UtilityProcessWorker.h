#pragma once

// Runs the utility kit's one-shot commands (a toggle, a flush, a ping) in the
// background, each under a free text key. A key that is already waiting or
// running is refused, so repeated taps never pile up children; at most
// `limit` jobs run at once and the others start in arrival order. Every job
// gets a cancellation token that reaches the child processes it runs;
// `cancelAll` kills them and drops their results. Results come back on the
// thread that owns the worker (the main thread) through the request's
// `receive`, never after the worker is gone.

#include "platform/UtilityProcess.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace pierlane {

class UtilityProcessWorker : public QObject {
    Q_OBJECT
public:
    explicit UtilityProcessWorker(int limit = 2, QObject* parent = nullptr);
    // Cancels every job, so no child outlives the worker; nothing is delivered.
    ~UtilityProcessWorker() override;

    UtilityProcessWorker(const UtilityProcessWorker&) = delete;
    UtilityProcessWorker& operator=(const UtilityProcessWorker&) = delete;

    // How long an idle thread of the worker waits for the next job before
    // it ends.
    static constexpr int threadExpiryMilliseconds = 90000;

    int limit() const { return m_limit; }
    int threadExpiry() const { return m_pool.expiryTimeout(); }

    // Queues `capture(token)` to run off the owner's thread, then
    // `receive(value)` on it. False (and nothing queued) when a job with the
    // same key is waiting or running. Call on the owner's thread.
    template <typename Capture, typename Receive>
    bool request(const QString& key, Capture capture, Receive receive)
    {
        using Value = std::invoke_result_t<Capture&, UtilityProcessCancellation&>;
        return enqueue(key, [capture = std::move(capture), receive = std::move(receive)](
                                UtilityProcessCancellation& token) mutable -> std::function<void()> {
            Value value = capture(token);
            return [receive, value = std::move(value)]() mutable { receive(std::move(value)); };
        });
    }

    // Kills every running job's children and forgets the waiting ones; none
    // of their results is delivered. New requests are accepted at once.
    void cancelAll();

    // The tokens of every waiting and running job.
    const UtilityProcessLifetime& lifetime() const { return m_lifetime; }

    bool isWaiting(const QString& key) const { return m_pending.contains(key); }
    bool isRunning(const QString& key) const { return m_running.contains(key); }
    int runningCount() const { return int(m_running.size()); }

private:
    // Runs on the pool; answers what to do on the owner's thread.
    using Job = std::function<std::function<void()>(UtilityProcessCancellation&)>;
    struct Pending {
        Job job;
        std::shared_ptr<UtilityProcessCancellation> token;
    };

    bool enqueue(const QString& key, Job job);
    void drain();
    void start(const QString& key, Pending pending);
    void finish(const QString& key, quint64 generation, const std::shared_ptr<UtilityProcessCancellation>& token,
                const std::function<void()>& deliver);

    const int m_limit;
    quint64 m_generation = 0;
    QHash<QString, std::shared_ptr<UtilityProcessCancellation>> m_running;
    QHash<QString, Pending> m_pending;
    QStringList m_order;
    UtilityProcessLifetime m_lifetime;
    QThreadPool m_pool;
};

} // namespace pierlane
