#pragma once

// The button style of the companion controls (the notch, the tool windows,
// the clipboard views, the dock's profile popover, the quick-actions
// palette): pads the label, gives it a minimum height, draws a hover surface
// in the ink colour when asked, and press and disabled feedback. Every effect
// follows Increase Contrast and Reduce Motion: under Increase Contrast the
// surface is stronger and framed, and a pressed control keeps its full
// opacity; under Reduce Motion nothing animates or shrinks.

#include "widgets/kit/HoverPressButton.h"

#include <QColor>

#include <optional>

namespace pierlane {

struct CompanionControlStyle {
    bool showsHoverSurface = false;
    QColor surfaceInk = Qt::white;
    double horizontalPadding = 0;
    std::optional<double> minimumHeight;

    static constexpr double cornerRadius = 9;
    static constexpr double borderWidth = 1;
    static constexpr double pressedScale = 0.985;
    static constexpr double hoverDuration = 0.12;
    static constexpr double pressDuration = 0.1;

    // The control's opacity when fully pressed (or not pressed).
    static double opacity(bool enabled, bool pressed, bool increasedContrast);
    // The hover surface's fill opacity for an active hover of 0 ... 1.
    static double surfaceOpacity(double activeHover, bool increasedContrast);
    // The contrast border's opacity for an active hover of 0 ... 1; none
    // without Increase Contrast.
    static std::optional<double> borderOpacity(double activeHover, bool increasedContrast);
    // How much brighter the control is drawn for an active hover of 0 ... 1.
    static double brightness(double activeHover, bool increasedContrast);

    friend bool operator==(const CompanionControlStyle&, const CompanionControlStyle&) = default;
};

// A button drawn in the companion control style: an optional symbol and a
// title, in the widget's text colour. The whole padded rectangle is the hit
// area.
class CompanionButton : public HoverPressButton {
    Q_OBJECT

public:
    // `appearance` supplies Increase Contrast and Reduce Motion; it outlives
    // the button.
    CompanionButton(SystemAppearance& appearance, const CompanionControlStyle& style, QWidget* parent = nullptr);
    // Without the system's appearance: every accessibility setting off (the
    // button keeps a settings object of its own).
    explicit CompanionButton(const CompanionControlStyle& style, QWidget* parent = nullptr);
    ~CompanionButton() override;

    const CompanionControlStyle& style() const { return m_style; }
    void setSymbol(const QString& symbol);
    // Extra padding of the label itself, inside the style's padding.
    void setLabelPadding(double horizontal);
    void setSymbolSize(int size);
    bool isHovered() const { return hovered(); }

    // As drawn now: the whole control's opacity, the surface's fill opacity,
    // the border's opacity (none when there is no border) and the added
    // brightness.
    double currentOpacity() const { return opacity(); }
    double currentSurfaceOpacity() const;
    std::optional<double> currentBorderOpacity() const;
    double currentBrightness() const;

    QSize sizeHint() const override;

protected:
    QPainterPath shape(const QRectF& bounds) const override;
    void paintBackground(QPainter& painter, const QRectF& bounds) override;
    void paintOverlay(QPainter& painter, const QRectF& bounds) override;
    double opacity() const override;
    QColor labelInk() const override;

private:
    void applyMargins();

    CompanionControlStyle m_style;
    double m_labelPadding = 0;
    int m_symbolSize = 12;
};

} // namespace pierlane
