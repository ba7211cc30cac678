#pragma once

// How a part of the notch comes in, for reveals that the widget framework
// has no property for: drawn at an opacity and a scale anchored at its top
// centre, so that it grows down from where the part above it ends. Both
// change with the animation; at 1 and 1 the part looks as it does without
// the effect.

#include <QGraphicsEffect>

namespace pierlane {

class NotchEntranceEffect : public QGraphicsEffect {
    Q_OBJECT

public:
    // Fully in (opacity 1, scale 1), and so out of the way, until told
    // otherwise.
    explicit NotchEntranceEffect(QObject* parent = nullptr);

    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    double scale() const { return m_scale; }
    // A scale that is not finite or not above 0 counts as 1.
    void setScale(double scale);
    void setReveal(double opacity, double scale);

protected:
    void draw(QPainter* painter) override;

private:
    void settle();

    double m_opacity = 1;
    double m_scale = 1;
};

} // namespace pierlane
