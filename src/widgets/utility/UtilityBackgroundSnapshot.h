#pragma once

// Runs the utility kit's read-only probes of the system (a file count, a
// volume list, a command's output) in the background, one per fixed key. A
// key that is waiting, or running in the current generation, is refused; a
// key whose last result arrived less than its minimum interval ago is
// refused too. At most `limit` probes run at once, the others start in
// arrival order. Results come back on the owner's thread (the main thread)
// through the request's `receive`, unless the owner has invalidated the
// worker since the request; the worker never outlives its deliveries.

#include <QHash>
#include <QList>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace pierlane {

class UtilitySnapshotWorker : public QObject {
    Q_OBJECT
public:
    // One readout of the kit each.
    enum class Key {
        trash,
        disks,
        diskFree,
        clipboard,
        radios,
        finder,
        volume,
        power,
        localIP,
        netPulse,
        loadAverage,
        processCount,
        identity,
        hiddenFiles,
        ports,
    };
    Q_ENUM(Key)

    // The clock of the minimum intervals, in seconds (by default a
    // monotonic clock).
    using Clock = std::function<double()>;
    static double uptimeSeconds();

    explicit UtilitySnapshotWorker(int limit = 2, Clock now = &UtilitySnapshotWorker::uptimeSeconds,
                                   QObject* parent = nullptr);
    // Running probes finish on their threads; nothing is delivered.
    ~UtilitySnapshotWorker() override;

    UtilitySnapshotWorker(const UtilitySnapshotWorker&) = delete;
    UtilitySnapshotWorker& operator=(const UtilitySnapshotWorker&) = delete;

    int limit() const { return m_limit; }
    // How long an idle probe thread waits for the next probe before it ends:
    // a few seconds, since probes come when a face appears or is tapped,
    // unless set longer for probes that come on a schedule. A thread that
    // is already waiting keeps the wait it began.
    int threadExpiry() const { return m_pool.expiryTimeout(); }
    void setThreadExpiry(int milliseconds) { m_pool.setExpiryTimeout(milliseconds); }
    quint64 generation() const { return m_generation; }

    // Queues `capture()` to run off the owner's thread, then
    // `receive(value)` on it. False (and the request forgotten) when
    // refused. `minimumInterval` is in seconds; 0 means none. Call on the
    // owner's thread; `capture` must not touch the owner's state.
    template <typename Capture, typename Receive>
    bool request(Key key, double minimumInterval, Capture capture, Receive receive)
    {
        using Value = std::invoke_result_t<Capture&>;
        return enqueue(key, minimumInterval, [capture = std::move(capture), receive = std::move(receive)]() mutable
                       -> std::function<void()> {
            Value value = capture();
            return [receive, value = std::move(value)]() mutable { receive(std::move(value)); };
        });
    }

    // Starts a new generation: waiting requests and the times of the last
    // results are forgotten; probes already running go on and their results
    // are dropped.
    void invalidate();

    bool isWaiting(Key key) const { return m_pending.contains(key); }
    bool isRunning(Key key) const { return m_running.contains(key); }
    int runningCount() const { return int(m_running.size()); }

    // Blocks until every running probe has returned (their deliveries are
    // still queued to the owner's thread). For orderly shutdown and tests.
    void waitForProbes() { m_pool.waitForDone(); }

private:
    // Runs on the pool; answers what to do on the owner's thread.
    using Job = std::function<std::function<void()>()>;

    bool enqueue(Key key, double minimumInterval, Job job);
    void drain();
    void start(Key key, Job job);
    void finish(Key key, quint64 generation, const std::function<void()>& deliver);

    const int m_limit;
    const Clock m_now;
    quint64 m_generation = 0;
    QHash<Key, quint64> m_running;
    QHash<Key, Job> m_pending;
    QList<Key> m_order;
    QHash<Key, double> m_completed;
    QThreadPool m_pool;
    // Shared with the jobs, so that a delivery after the worker is gone
    // finds it gone.
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

} // namespace pierlane
