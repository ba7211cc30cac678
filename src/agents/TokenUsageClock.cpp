#include "agents/TokenUsageClock.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cmath>

namespace pierlane {

namespace {

class BootTimer final : public TokenUsageTimer {
public:
    BootTimer(double seconds, std::function<void()> fire)
        : m_fire(std::move(fire))
    {
        m_fd = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_fd < 0) {
            // Without a timerfd the sleep is measured on the monotonic clock.
            m_fallback = std::make_unique<QTimer>();
            m_fallback->setSingleShot(true);
            m_fallback->setTimerType(Qt::PreciseTimer);
            QObject::connect(m_fallback.get(), &QTimer::timeout, [this] { m_fire(); });
            m_fallback->start(int(std::lround(std::max(seconds, 0.0) * 1000)));
            return;
        }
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
            m_notifier->setEnabled(false);
            m_fire();
        });
    }

    ~BootTimer() override
    {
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
        const std::weak_ptr<Loop> weak = loop;
        loop->sleep = loop->clock->after(loop->seconds, [weak] {
            const std::shared_ptr<Loop> fired = weak.lock();
            if (!fired || !fired->context)
                return;
            QMetaObject::invokeMethod(
                fired->context.data(),
                [weak] {
                    // Held here, so that a tick that ends the loop does not
                    // destroy what is running.
                    const std::shared_ptr<Loop> due = weak.lock();
                    if (!due || !due->running)
                        return;
                    due->tick();
                    if (due->running)
                        sleep(due);
                },
                Qt::QueuedConnection);
        });
    }

    std::shared_ptr<Loop> m_loop;
};

} // namespace

QDateTime BootTokenUsageClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

std::unique_ptr<TokenUsageTimer> BootTokenUsageClock::after(double seconds, std::function<void()> fire)
{
    return std::make_unique<BootTimer>(seconds, std::move(fire));
}

std::unique_ptr<TokenUsageTimer> repeatEvery(std::shared_ptr<TokenUsageClock> clock, double seconds, QObject* context,
                                             std::function<void()> tick)
{
    return std::make_unique<RepeatingTimer>(std::move(clock), seconds, context, std::move(tick));
}

} // namespace pierlane
