/*
 * Ticks at about the screen's frame rate, records a metrics sample each time and then calls
 * didTick if it is set. stop() also drops didTick, so set it again before a restart.
 */
#include "devtools/stress/NativeDockDisplaySampler.h"

#include "devtools/stress/NativeDockResourceSnapshot.h"

#include <QScreen>
#include <QTimer>

#include <cmath>

namespace pierlane {

NativeDockDisplaySampler::NativeDockDisplaySampler(QObject* parent)
    : QObject(parent)
{
}

NativeDockDisplaySampler::~NativeDockDisplaySampler() = default;

double NativeDockDisplaySampler::frameInterval(double rate)
{
    // No screen, or a rate that is zero, negative or not finite, means requestedRate.
    const double capped = std::isfinite(rate) && rate > 0 ? std::min(rate, double(requestedRate)) : requestedRate;
    return 1.0 / capped;
}

void NativeDockDisplaySampler::start(QScreen* screen)
{
    m_interval = frameInterval(screen ? screen->refreshRate() : 0.0);
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setTimerType(Qt::PreciseTimer);
        connect(m_timer, &QTimer::timeout, this, &NativeDockDisplaySampler::tick);
    }
    // Whole milliseconds, at least 1: an interval of 1/60 s becomes 17, while tick() still reports
    // the unrounded value.
    m_timer->start(std::max(1, int(std::lround(m_interval * 1000.0))));
}

void NativeDockDisplaySampler::stop()
{
    if (m_timer)
        m_timer->stop();
    didTick = nullptr;
}

bool NativeDockDisplaySampler::isRunning() const
{
    return m_timer && m_timer->isActive();
}

void NativeDockDisplaySampler::tick()
{
    metrics.sample(nativeUptime(), m_interval > 0 ? m_interval : 1.0 / requestedRate);
    if (didTick)
        didTick();
}

} // namespace pierlane
