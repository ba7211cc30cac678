#pragma once

// The strip's music phase: 0 while it shows applications and widgets, 1 while
// it shows the music player, moving linearly between them over
// DockMusicMode::phaseDuration. The strip calls update() when it is first
// shown, when music mode starts or stops playing, when Reduce Motion changes
// and when the dock is hidden.

#include <QObject>
#include <QVariantAnimation>

namespace pierlane {

class DockMusicPhase : public QObject {
    Q_OBJECT
    Q_PROPERTY(double phase READ phase NOTIFY phaseChanged)

public:
    explicit DockMusicPhase(QObject* parent = nullptr);

    double phase() const { return m_phase; }
    // Where the phase is heading (the phase itself when at rest).
    double target() const { return m_target; }
    bool isAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }

    // Moves the phase to 1 while music mode plays, else to 0. It jumps when
    // `immediately`, under Reduce Motion and while the dock is hidden;
    // otherwise it runs linearly over the phase duration from where it is.
    void update(bool musicModePlaying, bool immediately, bool reduceMotion, bool dockVisible);

signals:
    void phaseChanged(double phase);

private:
    void setPhase(double phase);

    QVariantAnimation m_animation;
    double m_phase = 0;
    double m_target = 0;
};

} // namespace pierlane
