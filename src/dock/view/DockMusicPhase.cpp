/*
 * Drives one phase value towards 0 or 1, either by a jump or by a linear animation whose ticks
 * pass through setPhase().
 */
#include "dock/view/DockMusicPhase.h"

#include "dock/view/DockMusicLayout.h"

#include <QCoreApplication>
#include <QThread>

namespace pierlane {

DockMusicPhase::DockMusicPhase(QObject* parent)
    : QObject(parent)
{
    m_animation.setEasingCurve(QEasingCurve::Linear);
    // The animation takes whole milliseconds: 0.36 s becomes 360.
    m_animation.setDuration(int(DockMusicMode::phaseDuration * 1000));
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setPhase(value.toDouble()); });
}

void DockMusicPhase::update(bool musicModePlaying, bool immediately, bool reduceMotion, bool dockVisible)
{
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    const double target = DockMusicMode::phaseTarget(musicModePlaying);
    if (immediately || reduceMotion || !dockVisible) {
        // Stopped before the jump, or a later tick would pull the phase off the target again.
        m_animation.stop();
        m_target = target;
        setPhase(target);
        return;
    }
    // A repeated call for the same target leaves a running animation alone; restarting it on every
    // call would keep delaying its end.
    if (target == m_target && (isAnimating() || m_phase == target))
        return;
    m_animation.stop();
    m_target = target;
    // Reached when the direction reverses before the phase has moved, so there is no distance to
    // animate.
    if (m_phase == target)
        return;
    // A reversal at 0.4 runs from 0.4 back to 0 without a jump, and still takes the full duration.
    m_animation.setStartValue(m_phase);
    m_animation.setEndValue(target);
    m_animation.start();
}

void DockMusicPhase::setPhase(double phase)
{
    if (phase == m_phase)
        return;
    // Stored before the signal, so listeners that call phase() read the new value.
    m_phase = phase;
    emit phaseChanged(phase);
}

} // namespace pierlane
