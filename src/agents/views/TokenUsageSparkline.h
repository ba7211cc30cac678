#pragma once

// The line graph of the hourly token trend. Points are spaced by their place
// in the list, not by their time, so hours without usage close up; zero
// lies 2 points above the bottom edge and the largest value 2 points below
// the top. Stroked only, in the secondary text colour.

#include "agents/TokenUsageSnapshot.h"

#include <QPainterPath>
#include <QPen>
#include <QWidget>

#include <vector>

namespace pierlane {

class TokenUsageSparkline : public QWidget {
    Q_OBJECT

public:
    explicit TokenUsageSparkline(std::vector<TokenUsageTrendPoint> points, QWidget* parent = nullptr);

    const std::vector<TokenUsageTrendPoint>& points() const { return m_points; }

    // The path through the points in a `size` rectangle at the origin.
    static QPainterPath path(const std::vector<TokenUsageTrendPoint>& points, const QSizeF& size);
    // The stroke: 1.5 points, round caps and joins, mitre limit 10.
    static QPen pen(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<TokenUsageTrendPoint> m_points;
};

} // namespace pierlane
