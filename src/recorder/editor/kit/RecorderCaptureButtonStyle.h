#pragma once

// The two button looks of the recorder's capture controls, also used by the
// floating recording view, the focus navigation, the import button and the
// motion inspector. Primary: the record button, a selection-blue rounded
// rectangle (radius 12) with dark heading text that brightens and gains a
// faint white edge under the pointer. Quiet: no fill at rest, a faint fill
// of the primary text colour (radius 6) under the pointer and a stronger one
// while pressed. Both shrink to 0.985 while pressed (not under Reduce
// Motion); neither adds padding: the caller's contents margins and label
// decide the size. A disabled button ignores the pointer and the press.

#include "widgets/kit/HoverPressButton.h"

#include <QColor>

namespace pierlane {

struct RecorderCaptureQuietButtonStyle {
    static constexpr double cornerRadius = 6;
    static constexpr double pressedScale = 0.985;
    static constexpr double hoverDuration = 0.1;
    static constexpr double pressDuration = 0.1;

    // The opacity of the primary text colour behind the label, for a hover
    // and a press of 0 ... 1: pressed 0.10, hovered 0.055, else none, and
    // none when disabled.
    static double fillOpacity(double hover, double press, bool enabled);
    // The whole button's opacity: 1, or 0.4 when disabled.
    static double opacity(bool enabled);
};

struct RecorderCapturePrimaryButtonStyle {
    static constexpr double cornerRadius = 12;
    static constexpr double pressedScale = 0.985;
    static constexpr double borderWidth = 1;
    static constexpr double hoverDuration = 0.14;
    static constexpr double pressDuration = 0.12;

    // The selection colour's opacity: 0.92 at rest to 1 hovered; 0.35
    // disabled.
    static double fillOpacity(double hover, bool enabled);
    // The white edge's opacity: up to 0.25 hovered; none disabled.
    static double borderOpacity(double hover, bool enabled);
    // The label: black at 0.85.
    static QColor foreground();
};

class RecorderCaptureQuietButton : public HoverPressButton {
    Q_OBJECT
public:
    // `appearance` gives Reduce Motion and the primary text colour of the
    // light or dark look; it outlives the button.
    explicit RecorderCaptureQuietButton(SystemAppearance& appearance, const QString& text = QString(),
                                        QWidget* parent = nullptr);

protected:
    QPainterPath shape(const QRectF& bounds) const override;
    void paintBackground(QPainter& painter, const QRectF& bounds) override;
    double opacity() const override;
};

class RecorderCapturePrimaryButton : public HoverPressButton {
    Q_OBJECT
public:
    // `appearance` gives Reduce Motion; it outlives the button.
    explicit RecorderCapturePrimaryButton(SystemAppearance& appearance, const QString& text = QString(),
                                          QWidget* parent = nullptr);

protected:
    QPainterPath shape(const QRectF& bounds) const override;
    void paintBackground(QPainter& painter, const QRectF& bounds) override;
    void paintOverlay(QPainter& painter, const QRectF& bounds) override;
    QColor labelInk() const override;
};

} // namespace pierlane
