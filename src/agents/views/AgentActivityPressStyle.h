#pragma once

// The press look of the agent views' buttons: while pressed the button
// shrinks slightly about its centre and fades, easing out over 0.12 s; with
// reduce motion on it does not shrink and changes at once.

#include <QGraphicsEffect>
#include <QPointer>

class QAbstractButton;
class QVariantAnimation;

namespace pierlane {

class AgentActivityPressStyle : public QGraphicsEffect {
    Q_OBJECT

public:
    static constexpr double pressedScale = 0.98;
    static constexpr double pressedOpacity = 0.8;
    static constexpr int durationMs = 120;

    struct Look {
        double scale = 1;
        double opacity = 1;
        friend bool operator==(const Look&, const Look&) = default;
    };
    // The look to reach in a pressed state.
    static Look look(bool pressed, bool reduceMotion);

    // Gives `button` the press look (the button owns the effect).
    static AgentActivityPressStyle* apply(QAbstractButton* button, bool reduceMotion);

    explicit AgentActivityPressStyle(bool reduceMotion, QObject* parent = nullptr);

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);
    // Moves towards the look of `pressed`.
    void setPressed(bool pressed);
    bool isPressed() const { return m_pressed; }
    // The look drawn now, and whether it is still moving.
    Look current() const { return m_current; }
    bool isAnimating() const;

protected:
    void draw(QPainter* painter) override;

private:
    void moveTo(const Look& target);

    bool m_reduceMotion;
    bool m_pressed = false;
    Look m_current;
    Look m_from;
    Look m_target;
    QVariantAnimation* m_animation;
};

} // namespace pierlane
