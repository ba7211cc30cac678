#pragma once

// The text buttons of the desk tools' action rows, also in the recorder
// editor's inspector panels. Prominent: black text on the accent fill, for a
// view's main action. Plain: primary text on a quiet raised fill that lights
// up under the pointer. Both have a faint white border (a clear one under
// Increase Contrast), dim to 0.86 and shrink to 0.985 while pressed (no
// shrink under Reduce Motion) and fade to 0.5 when disabled. Hover changes
// ease out over 0.12 s, press changes over 0.1 s, at once under Reduce
// Motion.

#include "widgets/kit/HoverPressButton.h"

#include <QColor>
#include <QFont>

namespace pierlane {

struct DeskToolActionStyle {
    bool prominent = false;

    static constexpr double fontSize = 12; // medium weight
    static constexpr int horizontalPadding = 12;
    static constexpr int verticalPadding = 7;
    static constexpr double minimumHeight = 32;
    static constexpr double cornerRadius = 10;
    static constexpr double borderWidth = 1;
    static constexpr double pressedScale = 0.985;
    static constexpr double hoverDuration = 0.12;
    static constexpr double pressDuration = 0.1;

    static QFont font();
    QColor textColor() const;
    // The fill for a hover of 0 ... 1 (an enabled button's eased hover).
    QColor fill(double hover) const;
    QColor border(bool increasedContrast) const;
    // The whole button's opacity for a press of 0 ... 1.
    double opacity(double press, bool enabled) const;

    friend bool operator==(const DeskToolActionStyle&, const DeskToolActionStyle&) = default;
};

// A button drawn in the action style; its text is its label and its
// accessible name unless one is set. The whole pill takes clicks.
class DeskToolActionButton : public HoverPressButton {
    Q_OBJECT
public:
    // `appearance` says whether Reduce Motion and Increase Contrast are on;
    // it outlives the button.
    DeskToolActionButton(SystemAppearance& appearance, const QString& text, DeskToolActionStyle style = {},
                         QWidget* parent = nullptr);
    // Without the system's appearance: every accessibility setting off (the
    // button keeps a settings object of its own).
    explicit DeskToolActionButton(const QString& text, DeskToolActionStyle style = {}, QWidget* parent = nullptr);

    const DeskToolActionStyle& style() const { return m_style; }

    QSize sizeHint() const override;

protected:
    QPainterPath shape(const QRectF& bounds) const override;
    void paintBackground(QPainter& painter, const QRectF& bounds) override;
    void paintOverlay(QPainter& painter, const QRectF& bounds) override;
    double opacity() const override;
    QColor labelInk() const override;

private:
    DeskToolActionStyle m_style;
};

} // namespace pierlane
