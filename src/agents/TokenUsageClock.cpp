#include "agents/TokenUsageClock.h"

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

} // namespace

QDateTime BootTokenUsageClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

std::unique_ptr<TokenUsageTimer> BootTokenUsageClock::after(double seconds, std::function<void()> fire)
{
    return std::make_unique<BootTimer>(seconds, std::move(fire));
}

} // namespace pierlane
