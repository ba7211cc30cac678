#include "widgets/kit/AlignedTimeline.h"

#include <QTimer>

#include <algorithm>

namespace pierlane {

AlignedTimeline::AlignedTimeline(QObject* parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    // A readout of minutes may fire a little late; the system may batch it.
    m_timer->setTimerType(Qt::CoarseTimer);
    connect(m_timer, &QTimer::timeout, this, &AlignedTimeline::fire);
}

qint64 AlignedTimeline::msecsToNextBoundary(qint64 epochMsecs, qint64 periodMsecs)
{
    const qint64 period = std::max<qint64>(periodMsecs, 1);
    // The phase stays in [0, period) before the epoch too.
    const qint64 phase = ((epochMsecs % period) + period) % period;
    return period - phase;
}

void AlignedTimeline::setPeriod(int seconds)
{
    if (seconds == m_periodSeconds)
        return;
    m_periodSeconds = seconds;
    if (m_periodSeconds <= 0) {
        m_timer->stop();
        m_scheduled = {};
    } else if (isRunning() || m_live) {
        // Running or waiting for a period: start over on the new boundaries.
        const bool wasRunning = isRunning();
        m_timer->stop();
        const QDateTime date = now();
        schedule(date);
        if (!wasRunning)
            Q_EMIT ticked(date);
    }
}

void AlignedTimeline::setTimerType(Qt::TimerType type)
{
    m_timer->setTimerType(type);
}

void AlignedTimeline::setClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

QDateTime AlignedTimeline::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void AlignedTimeline::setLive(bool live)
{
    m_live = live;
    if (!live || m_periodSeconds <= 0) {
        m_timer->stop();
        m_scheduled = {};
        return;
    }
    if (isRunning())
        return;
    const QDateTime date = now();
    schedule(date);
    Q_EMIT ticked(date);
}

bool AlignedTimeline::isRunning() const
{
    return m_timer->isActive();
}

void AlignedTimeline::schedule(const QDateTime& from)
{
    const qint64 delay = msecsToNextBoundary(from.toMSecsSinceEpoch(), qint64(m_periodSeconds) * 1000);
    m_scheduled = from.addMSecs(delay);
    m_timer->start(int(delay));
}

void AlignedTimeline::fire()
{
    const QDateTime date = now();
    // Scheduled before the signal, so a receiver that stops the timeline
    // (it went off screen) stays stopped.
    schedule(date);
    Q_EMIT ticked(date);
}

} // namespace pierlane
