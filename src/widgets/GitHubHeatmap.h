#pragma once

// The contribution heat map: one rounded square per day, seven days to a
// column, the newest weeks that fit the width. Days with contributions are
// green, stronger with the count; days without are a faint white.

#include "widgets/personal/ContributionCalendar.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

namespace pierlane {

namespace GitHubActivityStyle {
// sRGB 96, 211, 148 at full opacity.
QColor green();
} // namespace GitHubActivityStyle

class GitHubHeatmap : public QWidget {
    Q_OBJECT

public:
    struct Grid {
        double cell = 2;            // side of a day's square
        double pitch = 4;           // cell plus the 2-point gap
        qint64 visibleColumns = 1;  // weeks that fit the width
        qsizetype firstDrawn = 0;   // index of the first drawn day
        double top = 0;             // vertical offset of row 0

        friend bool operator==(const Grid&, const Grid&) = default;
    };
    // The grid for `dayCount` days on a canvas of `size`; none when the
    // width gives no finite column count.
    static std::optional<Grid> grid(qsizetype dayCount, const QSizeF& size);

    struct Cell {
        QRectF rect;
        QColor fill; // alpha carries the opacity

        friend bool operator==(const Cell&, const Cell&) = default;
    };
    // The squares to draw, in the order of the drawn days.
    static QList<Cell> cells(const QList<ContributionDay>& days, const QSizeF& size);
    // The fill of a day with `count` contributions.
    static QColor fill(qint64 count);
    // "Contribution calendar, 42 contributions in available history".
    static QString accessibleLabel(const QList<ContributionDay>& days);

    explicit GitHubHeatmap(QList<ContributionDay> days = {}, QWidget* parent = nullptr);

    QList<ContributionDay> days() const { return m_days; }
    void setDays(const QList<ContributionDay>& days);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<ContributionDay> m_days;
};

} // namespace pierlane
