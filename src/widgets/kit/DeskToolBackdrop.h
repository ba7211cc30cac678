#pragma once

// The near-black backdrop of the desk tool windows, also behind the widget
// details panel and the settings rows: a top-to-bottom black gradient that
// turns fully opaque when Reduce Transparency is on. No blur, no material.

#include <QWidget>

class QPainter;
class QRectF;

namespace pierlane {

class SystemAppearance;

class DeskToolBackdrop : public QWidget {
    Q_OBJECT
public:
    // Starts from, and follows, the Reduce Transparency setting of
    // `appearance`, which outlives the backdrop.
    explicit DeskToolBackdrop(SystemAppearance& appearance, QWidget* parent = nullptr);

    bool reduceTransparency() const { return m_reduceTransparency; }
    void setReduceTransparency(bool reduce);

    // Fills `rect` with the backdrop; hosts that paint their own background
    // call this instead of stacking a child widget.
    static void paint(QPainter& painter, const QRectF& rect, bool reduceTransparency);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_reduceTransparency = false;
};

} // namespace pierlane
