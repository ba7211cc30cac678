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

#include <optional>

class QPainter;
class QRectF;
class QWidget;

namespace pierlane {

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

} // namespace pierlane
