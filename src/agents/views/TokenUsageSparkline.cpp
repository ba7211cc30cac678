/*
 * Turns a fixed list of trend points into one stroked line, computed again from the widget's
 * current size at each paint.
 */
#include "agents/views/TokenUsageSparkline.h"

#include "agents/views/TokenUsageViewStyle.h"

#include <QPainter>

#include <algorithm>

namespace pierlane {

TokenUsageSparkline::TokenUsageSparkline(std::vector<TokenUsageTrendPoint> points, QWidget* parent)
    : QWidget(parent)
    , m_points(std::move(points))
{
    setAccessibleName(tr("Recorded hourly token changes in the last 24 hours"));
    setToolTip(tr("Observed token deltas in recent logs, by hour. Missing hours are not account-wide zeros."));
    // The widget has to receive the mouse for its tooltip to appear.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

QPainterPath TokenUsageSparkline::path(const std::vector<TokenUsageTrendPoint>& points, const QSizeF& size)
{
    QPainterPath line;
    // Starting at 1 avoids dividing by zero when all values are 0; the line then runs flat at the
    // bottom margin.
    double scale = 1;
    for (const TokenUsageTrendPoint& point : points)
        scale = std::max(scale, double(point.tokens));
    const double w = size.width();
    const double h = size.height();
    // The signed count keeps an empty list from wrapping around, and the minimum of 1 covers a
    // single point, which only starts the path and adds no line.
    const double step = w / double(std::max<qsizetype>(qsizetype(points.size()) - 1, 1));
    for (size_t i = 0; i < points.size(); ++i) {
        // At a height of 40, values 0, 50 and 100 land at y 38, 20 and 2.
        const QPointF at(double(i) * step, (h - 2) - double(points[i].tokens) * (h - 4) / scale);
        if (i == 0)
            line.moveTo(at);
        else
            line.lineTo(at);
    }
    return line;
}

QPen TokenUsageSparkline::pen(const QColor& color)
{
    QPen stroke(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    stroke.setMiterLimit(10);
    return stroke;
}

void TokenUsageSparkline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen(TokenUsageViewStyle::secondary(palette())));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path(m_points, QSizeF(size())));
}

} // namespace pierlane
