#pragma once

// The press feedback every control inside the notch shares: the companion
// control style with a white hover surface, no padding and no minimum height.
// It leaves the label's own look alone and adds only the hover surface, the
// hover brightness, the press shrink, the opacities (0.5 disabled, 0.65
// under Increase Contrast; 0.88 while pressed, not under Increase Contrast)
// and the contrast border, so controls of very different shapes react
// alike. Controls that draw themselves use the same figures through the
// helpers below.

#include "widgets/kit/CompanionControlStyle.h"

#include <QColor>
#include <QObject>

#include <optional>

class QPainter;
class QRectF;
class QWidget;

namespace pierlane {

class Animator;
class SystemAppearance;

struct NotchPressStyle {
    static constexpr double hoverDuration = CompanionControlStyle::hoverDuration;
    static constexpr double pressDuration = CompanionControlStyle::pressDuration;

    // The configuration of the companion style the notch's controls use.
    static CompanionControlStyle style();
    // A button in that style; `appearance` outlives it.
    static CompanionButton* makeButton(SystemAppearance& appearance, QWidget* parent = nullptr);

    // The content's colour before the state's opacity is applied.
    static QColor content() { return QColor(255, 255, 255); }
    // The whole control's opacity. `enabled` is the control's enabled flag
    // together with the host's live flag. The pointer plays no part: hover
    // shows as the surface and a brightness.
    static double opacity(bool enabled, bool pressed, bool increasedContrast)
    {
        return CompanionControlStyle::opacity(enabled, pressed, increasedContrast);
    }
    // The hover surface's fill opacity: only under an active hover (enabled
    // and hovered).
    static double surfaceOpacity(bool enabled, bool hovered, bool increasedContrast)
    {
        return CompanionControlStyle::surfaceOpacity(enabled && hovered ? 1 : 0, increasedContrast);
    }
    // The contrast border's opacity, stronger under an active hover; none
    // without Increase Contrast.
    static std::optional<double> borderOpacity(bool enabled, bool hovered, bool increasedContrast)
    {
        return CompanionControlStyle::borderOpacity(enabled && hovered ? 1 : 0, increasedContrast);
    }
    // Draws the hover surface of a self-drawn control behind its label.
    static void paintSurface(QPainter& painter, const QRectF& bounds, double opacity);
    // Draws the contrast border of a self-drawn control over its label, just
    // inside its edge; nothing when `opacity` is absent.
    static void paintBorder(QPainter& painter, const QRectF& bounds, std::optional<double> opacity);
};

// The hover and press feedback of a control that draws itself in the press
// style, eased as the style's buttons ease it: a change of the active hover
// over hoverDuration, of pressed-while-enabled over pressDuration, both at
// once under Reduce Motion, and a disabled control drops both at once. Every
// step repaints the control.
class NotchPressFeedback : public QObject {
public:
    explicit NotchPressFeedback(QWidget& control);
    // Reduce Motion and Increase Contrast come from `appearance`; none:
    // neither. `appearance` outlives the feedback.
    void setAppearance(SystemAppearance* appearance);
    // For a control that is handed the two settings instead of following an
    // appearance: used while no appearance is set.
    void setSettings(bool reduceMotion, bool increasedContrast);
    // The pointer is over the control, and it is held down.
    void follow(bool hovered, bool pressed);
    // Neither hovered nor pressed, at once (a control that left the screen).
    void reset();

    // 0 ... 1 as drawn now.
    double hover() const;
    double press() const;
    // The hover surface's fill and the control's opacity as drawn now.
    double surfaceOpacity() const;
    double opacity() const;
    // The contrast border's opacity as drawn now; none without Increase
    // Contrast.
    std::optional<double> borderOpacity() const;
    // The size about the centre as drawn now: shrinks while pressed, never
    // under Reduce Motion or when disabled.
    double scale() const;
    // What the hover adds to each colour channel as drawn now; none under
    // Increase Contrast.
    double brightness() const;
    // Paints about `bounds`' centre at scale().
    void applyScale(QPainter& painter, const QRectF& bounds) const;
    bool increasedContrast() const;
    bool reduceMotion() const;
    bool isMoving() const;

private:
    QWidget& m_control;
    SystemAppearance* m_appearance = nullptr;
    Animator* m_hover;
    Animator* m_press;
    QMetaObject::Connection m_settings;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_reduceMotion = false;
    bool m_increasedContrast = false;
};

} // namespace pierlane
