/*
 * Works out the shape of the cell, the liquid and the wave in static functions that need only a
 * size and values, and layers them in paint(). The widget itself just keeps the last values and
 * paints them over its whole area. No timer runs here: the wave moves only as callers pass a new
 * waveTime to setValues().
 */
#include "widgets/kit/BatteryChargeFill.h"

#include "widgets/kit/WidgetStyle.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pierlane {

BatteryChargeFill::BatteryChargeFill(double fill, const QColor& accent, std::optional<double> waveTime, QWidget* parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_accent(accent)
    , m_waveTime(waveTime)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BatteryChargeFill::setValues(double fill, const QColor& accent, std::optional<double> waveTime)
{
    m_fill = fill;
    m_accent = accent;
    m_waveTime = waveTime;
    update();
}

double BatteryChargeFill::drawnFraction(double fill)
{
    // Clamping would let NaN through, so it is caught first; an infinite fill counts as empty too,
    // not as full.
    return std::isfinite(fill) ? std::clamp(fill, 0.0, 1.0) : 0.0;
}

double BatteryChargeFill::columnWidth(double width)
{
    // A width of 24 leaves (24 - 4) / 5 = 4 for each column. At 4 or less nothing is left beside
    // the gaps, the path stays empty and paint() draws nothing.
    return std::max((width - (columns - 1) * gap) / columns, 0.0);
}

QPainterPath BatteryChargeFill::cellPath(const QSizeF& size)
{
    const double c = columnWidth(size.width());
    QPainterPath path;
    if (c <= 0 || size.height() <= 0)
        return path;
    for (int k = 0; k < columns; ++k)
        path.addRoundedRect(QRectF(k * (c + gap), 0, c, size.height()), cornerSize, cornerSize);
    return path.simplified();
}

QRectF BatteryChargeFill::liquidRect(const QSizeF& size, double fill)
{
    const double f = drawnFraction(fill);
    // y grows downwards, so a fill of 0.25 on a height of 20 starts at 15 and is 5 high.
    return QRectF(0, (1 - f) * size.height(), size.width(), f * size.height());
}

QPolygonF BatteryChargeFill::wave(const QSizeF& size, double fill, std::optional<double> waveTime)
{
    const double f = drawnFraction(fill);
    QPolygonF line;
    if (!waveTime || !(f > 0))
        return line;
    const double liquid = f * size.height();
    const double top = (1 - f) * size.height();
    const double amplitude = std::min(0.2 * liquid, 0.7);
    const double base = top + std::min(0.45 * liquid, 2.0);
    const double phase = *waveTime * 2 * std::numbers::pi / wavePeriod;
    for (int i = 0; i < wavePoints; ++i) {
        const double x = i * size.width() / (wavePoints - 1);
        // The points span exactly one wavelength, and taking the phase off moves the crests to the
        // right as time grows.
        line << QPointF(x, base + amplitude * std::sin(2 * std::numbers::pi * i / (wavePoints - 1) - phase));
    }
    return line;
}

void BatteryChargeFill::paint(QPainter& painter, const QSizeF& size, double fill, const QColor& accent,
                              std::optional<double> waveTime, bool dark)
{
    const QPainterPath cell = cellPath(size);
    if (cell.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(cell, WidgetStyle::withOpacity(WidgetStyle::primary(dark), 0.07));
    painter.setClipPath(cell);
    const QRectF liquid = liquidRect(size, fill);
    // Intersecting keeps the columns' clip in force; replacing it would let the liquid and the
    // wave run across the gaps.
    painter.setClipRect(liquid, Qt::IntersectClip);
    painter.fillRect(liquid, WidgetStyle::withOpacity(accent, 0.8));
    const QPolygonF line = wave(size, fill, waveTime);
    if (!line.isEmpty()) {
        painter.setPen(QPen(WidgetStyle::withOpacity(Qt::white, 0.18), 0.8));
        painter.drawPolyline(line);
    }
    painter.restore();
}

void BatteryChargeFill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    paint(painter, size(), m_fill, m_accent, m_waveTime, dark);
}

} // namespace pierlane
