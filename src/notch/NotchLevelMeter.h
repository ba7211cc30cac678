#pragma once

// The short level bar of a volume or brightness notice in the notch: a
// capsule track 48 x 5 points in faint white, filled from the leading edge in
// the tint up to the level. A new level slides the fill there over 0.12 s
// (ease-out), or jumps with reduce motion.

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace pierlane {

class NotchLevelMeter : public QWidget {
    Q_OBJECT

public:
    static constexpr double trackWidth = 48;
    static constexpr double trackHeight = 5;
    static constexpr double fillDuration = 0.12;
    // The track: white at this opacity.
    static constexpr double trackOpacity = 0.13;

    NotchLevelMeter(double level, const QColor& tint, QWidget* parent = nullptr);

    // The level drawn: clamped to 0...1; negative or not finite counts as 0.
    static double clampedLevel(double level);

    double level() const { return m_level; }
    void setLevel(double level);
    QColor tint() const { return m_tint; }
    void setTint(const QColor& tint);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduce);

    // The width the fill settles at, and the width drawn at this moment
    // (they differ while the fill slides).
    double fillWidth() const { return clampedLevel(m_level) * trackWidth; }
    double shownFillWidth() const { return m_shownFill; }
    // The running slide, if any (tests step it to a chosen time).
    QVariantAnimation* fillAnimation() const { return m_animation; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_level = 0;
    QColor m_tint;
    bool m_reduceMotion = false;
    double m_shownFill = 0;
    QVariantAnimation* m_animation = nullptr;
};

} // namespace pierlane
