/*
 * Two timers and an animator produce the hops: the single-shot m_delay plays the first and starts
 * m_interval, which plays the following ones. The setters go through update(), which restarts the
 * timers when the token or the reduced state changes, and offset() reads the animator's value.
 */
#include "dock/apps/AppLaunchBounce.h"

#include <algorithm>

namespace pierlane {

AppLaunchBounce::AppLaunchBounce(QObject* parent) : QObject(parent)
{
    m_delay.setSingleShot(true);
    m_delay.setTimerType(Qt::PreciseTimer);
    m_delay.setInterval(firstBounceDelayMs);
    m_interval.setTimerType(Qt::PreciseTimer);
    m_interval.setInterval(bounceIntervalMs);
    connect(&m_delay, &QTimer::timeout, this, [this] {
        bounce();
        m_interval.start();
    });
    connect(&m_interval, &QTimer::timeout, this, &AppLaunchBounce::bounce);
    connect(&m_motion, &Animator::valueChanged, this, [this] {
        if (!m_reduced)
            emit offsetChanged(offset());
    });
}

double AppLaunchBounce::lift(double height, double iconSize)
{
    // Height 64 with icons of 44 gives 20 × 0.5 - 3 = 7; height 50 gives 0, raised to 6.
    return std::min(std::max((height - iconSize) * 0.5 - 3, 6.0), 12.0);
}

KeyframeTrack AppLaunchBounce::track(double lift)
{
    return KeyframeTrack{0, {{-lift, 0.24}, {0, 0.22}, {-0.42 * lift, 0.16}, {0, 0.18}}};
}

void AppLaunchBounce::setToken(const std::optional<QUuid>& token)
{
    update(token, m_lift, m_reduced);
}

void AppLaunchBounce::setLift(double lift)
{
    update(m_token, lift, m_reduced);
}

void AppLaunchBounce::setReduced(bool reduced)
{
    update(m_token, m_lift, reduced);
}

void AppLaunchBounce::update(const std::optional<QUuid>& token, double lift, bool reduced)
{
    // Stored before the early return, so a new lift alone leaves the rhythm running.
    m_lift = lift;
    if (token == m_token && reduced == m_reduced)
        return;
    // m_reduced is set before jumpTo(0), which mutes the animator's handler; the jump is reported
    // once, at the end.
    const double before = offset();
    m_token = token;
    m_reduced = reduced;
    if (reduced)
        m_motion.jumpTo(0); // held in place; nothing left to resume later
    restart();
    if (offset() != before)
        emit offsetChanged(offset());
}

double AppLaunchBounce::offset() const
{
    return m_reduced ? 0 : m_motion.value();
}

void AppLaunchBounce::restart()
{
    // A hop under way is left to finish; only the rhythm stops.
    m_delay.stop();
    m_interval.stop();
    if (m_token && !m_reduced)
        m_delay.start();
}

void AppLaunchBounce::bounce()
{
    ++m_trigger;
    m_motion.play(track(m_lift));
}

} // namespace pierlane
