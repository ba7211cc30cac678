#pragma once

// One region-selection panel: a borderless window over exactly one display
// that dims it, shows the hint until the button goes down and then the part
// of the dragged rectangle that falls on this display as an undimmed hole
// with a white outline. Where no compositor draws translucent windows, the
// panel shows a still picture of its display (taken before any panel was
// up) under the dimming instead of the live screen.

#include "tools/ocr/OCRDisplayTarget.h"

#include <QImage>
#include <QWidget>

#include <optional>

namespace pierlane {

class OCRSelectionView : public QWidget {
    Q_OBJECT
public:
    // The hint shown on every display until the button goes down.
    static QString hint();
    // The title our own captures know the panels by.
    static QString panelTitle();

    // A panel over `display`, not shown yet. `backdrop`: the display's
    // picture for a screen without translucent windows; none to show the
    // screen through a translucent window.
    OCRSelectionView(const OCRDisplayTarget& display, std::optional<QImage> backdrop, QWidget* parent = nullptr);

    // The display's frame in global coordinates.
    const QRectF& displayFrame() const { return m_displayFrame; }
    // The dragged rectangle in global coordinates; none until the press.
    const std::optional<QRectF>& selection() const { return m_selection; }
    void setSelection(const std::optional<QRectF>& selection);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF m_displayFrame;
    std::optional<QImage> m_backdrop;
    std::optional<QRectF> m_selection;
};

} // namespace pierlane
