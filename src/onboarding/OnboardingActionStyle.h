#pragma once

// The capsule buttons of the welcome's screens ("Skip tour" and the tour's
// controls): a mint label on a faint mint capsule with a hairline mint edge
// when prominent, a quiet white label otherwise; large or regular. Pressed,
// the whole button is drawn at 0.65. No hover state and no animation.

#include <QAbstractButton>
#include <QColor>

namespace pierlane {

struct OnboardingActionStyle {
    bool prominent = false;
    bool large = false;

    static constexpr double borderWidth = 0.5;
    static constexpr double pressedOpacity = 0.65;

    // The label's font size (medium weight) in points.
    int fontSize() const { return large ? 13 : 11; }
    double horizontalPadding() const { return large ? 18 : 12; }
    double minimumHeight() const { return large ? 36 : 30; }
    // The label: the desk tools' accent when prominent, their secondary
    // text colour otherwise.
    QColor foreground() const;
    // The capsule's fill and its edge (a stroke lying inside the capsule).
    QColor fill() const;
    QColor border() const;
    double opacity(bool pressed) const { return pressed ? pressedOpacity : 1.0; }

    friend bool operator==(const OnboardingActionStyle&, const OnboardingActionStyle&) = default;
};

// A button drawn in the onboarding action style; its text is the label and
// its accessible name unless one is set.
class OnboardingActionButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit OnboardingActionButton(const QString& text, OnboardingActionStyle style = {}, QWidget* parent = nullptr);

    const OnboardingActionStyle& style() const { return m_style; }
    // The opacity the button is drawn at now.
    double currentOpacity() const { return m_style.opacity(isDown()); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OnboardingActionStyle m_style;
};

} // namespace pierlane
