#pragma once

// A battery cell drawn as five columns filled from the bottom to the charge
// level, with a thin wave on the liquid's surface while `waveTime` is given.

#include <QColor>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

namespace pierlane {

class BatteryChargeFill : public QWidget {
    Q_OBJECT
public:
    static constexpr int columns = 5;
    static constexpr double gap = 1;
    static constexpr double cornerSize = 0.65;
    static constexpr double wavePeriod = 2.8; // seconds
    static constexpr int wavePoints = 25;

    BatteryChargeFill(double fill, const QColor& accent, std::optional<double> waveTime, QWidget* parent = nullptr);

    double fill() const { return m_fill; }
    void setValues(double fill, const QColor& accent, std::optional<double> waveTime);

    // The drawing's pieces for a canvas of `size`: the fraction drawn, the
    // columns' shape, the liquid's rectangle and the wave's polyline (empty
    // without a wave or without liquid).
    static double drawnFraction(double fill);
    static double columnWidth(double width);
    static QPainterPath cellPath(const QSizeF& size);
    static QRectF liquidRect(const QSizeF& size, double fill);
    static QPolygonF wave(const QSizeF& size, double fill, std::optional<double> waveTime);
    static void paint(QPainter& painter, const QSizeF& size, double fill, const QColor& accent,
                      std::optional<double> waveTime, bool dark);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fill;
    QColor m_accent;
    std::optional<double> m_waveTime;
};

} // namespace pierlane
