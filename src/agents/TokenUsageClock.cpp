/*
 * Provides sleeps on the boot clock and builds a repeating poll loop from them. A sleep asked for
 * on the thread that asked first joins a shared wheel, which multiplexes its deadlines over one
 * timer descriptor; other sleeps get a descriptor of their own, or a Qt timer when none can be
 * opened. Callbacks run from the event loop, so the calling thread needs one. The handle returned
 * for a sleep or a loop owns it, and destroying the handle cancels it.
 */
#include "agents/TokenUsageClock.h"

#include <QPointer>
#include <QThread>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <vector>

namespace pierlane {

namespace {

// A single sleep with its own descriptor. Exactly one of `m_notifier` and `m_fallback` is set,
// depending on whether the descriptor could be opened.
class BootTimer final : public TokenUsageTimer {
public:
    BootTimer(double seconds, std::function<void()> fire, const BootTokenUsageClock::TimerOpen& open)
        : m_fire(std::move(fire))
    {
        m_fd = open ? open() : -1;
        if (m_fd < 0) {
            // Without a timerfd the sleep is measured on the monotonic clock.
            m_fallback = std::make_unique<QTimer>();
            m_fallback->setSingleShot(true);
            m_fallback->setTimerType(Qt::PreciseTimer);
            QObject::connect(m_fallback.get(), &QTimer::timeout, [this] { m_fire(); });
            m_fallback->start(int(std::lround(std::max(seconds, 0.0) * 1000)));
            return;
        }
        // A zero time would disarm the descriptor and the sleep would never end, so it lasts at
        // least 1 ms. The whole seconds and the rest are then split: 1.5 becomes 1 s and
        // 500,000,000 ns.
        const double clamped = std::max(seconds, 0.001);
        struct itimerspec deadline {};
        deadline.it_value.tv_sec = time_t(clamped);
        deadline.it_value.tv_nsec = long((clamped - double(deadline.it_value.tv_sec)) * 1e9);
        ::timerfd_settime(m_fd, 0, &deadline, nullptr);
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] {
            quint64 expirations = 0;
            if (::read(m_fd, &expirations, sizeof expirations) != ssize_t(sizeof expirations))
                return;
            // No interval was set, so the descriptor expires once; switching the notifier off
            // keeps the call to one as well.
            m_notifier->setEnabled(false);
            m_fire();
        });
    }

    ~BootTimer() override
    {
        // The notifier goes before the descriptor is closed, so that it does not watch a number
        // the system may hand out again.
        m_notifier.reset();
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    std::function<void()> m_fire;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QTimer> m_fallback;
};

class RepeatingTimer final : public TokenUsageTimer {
public:
    RepeatingTimer(std::shared_ptr<TokenUsageClock> clock, double seconds, QObject* context,
                   std::function<void()> tick)
        : m_loop(std::make_shared<Loop>())
    {
        m_loop->clock = std::move(clock);
        m_loop->seconds = seconds;
        m_loop->context = context;
        m_loop->tick = std::move(tick);
        sleep(m_loop);
    }

    ~RepeatingTimer() override
    {
        // A tick may be running further up the stack and holding the loop. The flag tells it not
        // to start another sleep once it returns.
        m_loop->running = false;
        m_loop->sleep.reset();
    }

private:
    // Shared with the calls already queued, which find it ended when the
    // timer went meanwhile.
    struct Loop {
        std::shared_ptr<TokenUsageClock> clock;
        double seconds = 0;
        QPointer<QObject> context;
        std::function<void()> tick;
        std::unique_ptr<TokenUsageTimer> sleep;
        bool running = true;
    };

    static void sleep(const std::shared_ptr<Loop>& loop)
    {
        // The loop owns the sleep and the sleep owns this callback, so a strong pointer here would
        // form a cycle and the loop would never be freed.
        const std::weak_ptr<Loop> weak = loop;
        loop->sleep = loop->clock->after(loop->seconds, [weak] {
            const std::shared_ptr<Loop> fired = weak.lock();
            if (!fired || !fired->context)
                return;
            // Starting the next sleep replaces `loop->sleep`, which destroys the timer that has
            // just fired. A timer's callback must not do that, so the work moves to a later turn
            // of the event loop. It also brings the tick to the context's thread.
            QMetaObject::invokeMethod(
                fired->context.data(),
                [weak] {
                    // Held here, so that a tick that ends the loop does not
                    // destroy what is running.
                    const std::shared_ptr<Loop> due = weak.lock();
                    if (!due || !due->running)
                        return;
                    due->tick();
                    // The pause counts from the end of the tick: with a 60 s interval and a tick
                    // that takes 2 s, calls come about 62 s apart.
                    if (due->running)
                        sleep(due);
                },
                Qt::QueuedConnection);
        });
    }

    std::shared_ptr<Loop> m_loop;
};

// Reads the same clock the descriptor runs on, so these values can serve as its absolute
// deadlines.
qint64 bootNanoseconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace

// The pending sleeps of one thread on one timer descriptor, which is always
// set to the earliest deadline (or disarmed when none is pending).
class BootTokenUsageClock::Wheel {
public:
    Wheel(int fd, QThread* thread)
        : m_fd(fd)
        , m_thread(thread)
        , m_notifier(fd, QSocketNotifier::Read)
    {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, [this] { expire(); });
    }

    ~Wheel() { ::close(m_fd); }
    Wheel(const Wheel&) = delete;
    Wheel& operator=(const Wheel&) = delete;

    QThread* thread() const { return m_thread; }

    // Identifiers only grow and are not reused, so a handle that outlives its sleep cannot cancel
    // a newer one.
    quint64 add(qint64 deadline, std::function<void()> fire)
    {
        const quint64 id = ++m_lastId;
        m_pending.emplace(id, Pending{deadline, std::move(fire)});
        arm();
        return id;
    }

    void remove(quint64 id)
    {
        // A sleep that has fired is already gone from the map, so destroying its handle afterwards
        // changes nothing.
        if (m_pending.erase(id) > 0)
            arm();
    }

private:
    struct Pending {
        qint64 deadline = 0;
        std::function<void()> fire;
    };

    void arm()
    {
        itimerspec next {};
        if (!m_pending.empty()) {
            qint64 earliest = m_pending.begin()->second.deadline;
            for (const auto& [id, pending] : m_pending)
                earliest = std::min(earliest, pending.deadline);
            // An absolute time of 0 would disarm the timer.
            earliest = std::max<qint64>(earliest, 1);
            next.it_value.tv_sec = time_t(earliest / 1'000'000'000);
            next.it_value.tv_nsec = long(earliest % 1'000'000'000);
        }
        // Skips the system call when the earliest deadline is unchanged, as when a 60 s sleep is
        // added while one due in 5 s is pending.
        if (next.it_value.tv_sec == m_armed.tv_sec && next.it_value.tv_nsec == m_armed.tv_nsec)
            return;
        m_armed = next.it_value;
        ::timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &next, nullptr);
    }

    void expire()
    {
        quint64 expirations = 0;
        // Nothing to read: the timer was set anew since it fired.
        if (::read(m_fd, &expirations, sizeof expirations) != ssize_t(sizeof expirations))
            return;
        // The descriptor has run out and is now disarmed. Recording that keeps `arm` from taking
        // an old deadline for one still set.
        m_armed = {};
        const qint64 now = bootNanoseconds();
        // The due identifiers are collected first because a call may add or remove sleeps, which
        // would upset a walk over the map. A sleep added meanwhile waits for a later expiry, even
        // if it is already due.
        std::vector<std::pair<qint64, quint64>> due;
        for (const auto& [id, pending] : m_pending) {
            if (pending.deadline <= now)
                due.emplace_back(pending.deadline, id);
        }
        // Orders by deadline and then by identifier, so of two sleeps with the same deadline the
        // one asked for first fires first.
        std::sort(due.begin(), due.end());
        for (const auto& [deadline, id] : due) {
            // An earlier sleep's call may have cancelled this one.
            const auto found = m_pending.find(id);
            if (found == m_pending.end())
                continue;
            // Taken out of the map before the call, so that nothing the call does to the map can
            // destroy the function while it runs.
            const std::function<void()> fire = std::move(found->second.fire);
            m_pending.erase(found);
            fire();
        }
        arm();
    }

    int m_fd;
    QThread* m_thread;
    QSocketNotifier m_notifier;
    std::map<quint64, Pending> m_pending;
    quint64 m_lastId = 0;
    timespec m_armed {};
};

namespace {

// Shares ownership of the wheel, so a pending sleep still works after the clock itself is gone.
// The wheel has no lock, so the handle must be destroyed on the wheel's thread.
class WheelTimer final : public TokenUsageTimer {
public:
    WheelTimer(std::shared_ptr<BootTokenUsageClock::Wheel> wheel, quint64 id)
        : m_wheel(std::move(wheel))
        , m_id(id)
    {
    }
    ~WheelTimer() override { m_wheel->remove(m_id); }

private:
    std::shared_ptr<BootTokenUsageClock::Wheel> m_wheel;
    quint64 m_id;
};

} // namespace

int BootTokenUsageClock::openBootTimer()
{
    // Non-blocking matters to `expire`, which may read when nothing is there and must not stall
    // the event loop.
    return ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
}

BootTokenUsageClock::BootTokenUsageClock(TimerOpen open)
    : m_open(std::move(open))
{
}

BootTokenUsageClock::~BootTokenUsageClock() = default;

QDateTime BootTokenUsageClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

std::unique_ptr<TokenUsageTimer> BootTokenUsageClock::after(double seconds, std::function<void()> fire)
{
    QThread* thread = QThread::currentThread();
    // If opening fails, the wheel stays unset and the next call tries again; meanwhile each sleep
    // falls through to a timer of its own.
    if (!m_wheel) {
        const int fd = m_open ? m_open() : -1;
        if (fd >= 0)
            m_wheel = std::make_shared<Wheel>(fd, thread);
    }
    if (!m_wheel || m_wheel->thread() != thread)
        return std::make_unique<BootTimer>(seconds, std::move(fire), m_open);
    const double clamped = std::max(seconds, 0.001);
    // An absolute deadline lets sleeps begun at different moments share one descriptor: 2.5 s from
    // now is the current boot time plus 2,500,000,000 ns.
    const qint64 deadline = bootNanoseconds() + qint64(std::llround(clamped * 1e9));
    return std::make_unique<WheelTimer>(m_wheel, m_wheel->add(deadline, std::move(fire)));
}

std::unique_ptr<TokenUsageTimer> repeatEvery(std::shared_ptr<TokenUsageClock> clock, double seconds, QObject* context,
                                             std::function<void()> tick)
{
    return std::make_unique<RepeatingTimer>(std::move(clock), seconds, context, std::move(tick));
}

} // namespace pierlane
