/*
 * Lays out contribution days as columns of seven squares and paints them. grid() derives the
 * geometry from the day count and canvas size, cells() turns it into rectangles and colours, and
 * paintEvent() fills those. Nothing is cached between paints, so a resize needs no bookkeeping.
 * The accessible label sums the whole list, including days too far back to fit.
 */
#include "widgets/GitHubHeatmap.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pierlane {

namespace {

constexpr double gitHubHeatmapGap = 2;
constexpr double gitHubHeatmapCorner = 1;
constexpr int gitHubHeatmapRows = 7;

} // namespace

QColor GitHubActivityStyle::green()
{
    return QColor::fromRgbF(96.0f / 255.0f, 211.0f / 255.0f, 148.0f / 255.0f, 1.0f);
}

std::optional<GitHubHeatmap::Grid> GitHubHeatmap::grid(qsizetype dayCount, const QSizeF& size)
{
    Grid result;
    // The 12 is the six gaps of 2 between seven rows. A height of 40 gives cells of 4 and a pitch
    // of 6; the size stays between 2 and 5.
    result.cell = std::max(2.0, std::min(5.0, (size.height() - 12) / gitHubHeatmapRows));
    result.pitch = result.cell + gitHubHeatmapGap;
    // The last column needs no gap after it, hence the added gap: width 100 at pitch 6 gives 102 /
    // 6 = 17 columns.
    const double fitting = (size.width() + gitHubHeatmapGap) / result.pitch;
    // A width without a finite column count is the caller's layout fault;
    // such a canvas draws nothing rather than an unbounded grid.
    if (!std::isfinite(fitting) || fitting >= double(std::numeric_limits<qint64>::max())
        || fitting <= double(std::numeric_limits<qint64>::min()))
        return std::nullopt;
    // The range check above keeps this conversion defined. One column is kept even at zero width.
    result.visibleColumns = std::max<qint64>(1, qint64(std::trunc(fitting)));
    // Rounds up to whole weeks, then skips whole weeks from the front, so each day keeps its row.
    // With 365 days and 17 columns, 53 weeks leave 36 to skip, and drawing starts at index 252.
    const qint64 weeks = (qint64(std::max<qsizetype>(0, dayCount)) + gitHubHeatmapRows - 1) / gitHubHeatmapRows;
    result.firstDrawn = qsizetype(std::max<qint64>(0, weeks - result.visibleColumns) * gitHubHeatmapRows);
    result.top = std::max(0.0, (size.height() - (gitHubHeatmapRows * result.cell + 12)) / 2);
    return result;
}

QColor GitHubHeatmap::fill(qint64 count)
{
    if (count == 0) {
        QColor white(Qt::white);
        white.setAlphaF(0.09f);
        return white;
    }
    QColor green = GitHubActivityStyle::green();
    // Negative counts never come from GitHub; they draw like one contribution.
    const double opacity = std::min(1.0, 0.28 + 0.07 * double(std::max<qint64>(1, std::min<qint64>(count, 100))));
    green.setAlphaF(float(opacity));
    return green;
}

QList<GitHubHeatmap::Cell> GitHubHeatmap::cells(const QList<ContributionDay>& days, const QSizeF& size)
{
    QList<Cell> out;
    const std::optional<Grid> layout = grid(days.size(), size);
    if (!layout)
        return out;
    // The skipped part is smaller than any non-empty list, so the last column holds at least one
    // day.
    out.reserve(days.size() - layout->firstDrawn);
    for (qsizetype index = layout->firstDrawn; index < days.size(); ++index) {
        const qsizetype i = index - layout->firstDrawn;
        const double x = double(i / gitHubHeatmapRows) * layout->pitch;
        const double y = double(i % gitHubHeatmapRows) * layout->pitch + layout->top;
        out.append(Cell{QRectF(x, y, layout->cell, layout->cell), fill(days[index].contributionCount)});
    }
    return out;
}

QString GitHubHeatmap::accessibleLabel(const QList<ContributionDay>& days)
{
    qint64 sum = 0;
    for (const ContributionDay& day : days) {
        // Tests the room left before adding, because signed overflow is undefined; the total
        // sticks at the maximum instead.
        if (day.contributionCount > 0 && sum > std::numeric_limits<qint64>::max() - day.contributionCount)
            sum = std::numeric_limits<qint64>::max();
        else
            sum += day.contributionCount;
    }
    return QStringLiteral("Contribution calendar, ") + QString::number(sum)
        + QStringLiteral(" contributions in available history");
}

GitHubHeatmap::GitHubHeatmap(QList<ContributionDay> days, QWidget* parent)
    : QWidget(parent)
    , m_days(std::move(days))
{
    // The gaps and translucent squares do not cover the widget, so Qt must still prepare the
    // background beneath them.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAccessibleName(accessibleLabel(m_days));
}

void GitHubHeatmap::setDays(const QList<ContributionDay>& days)
{
    // An equal list costs neither a repaint nor a new accessible name.
    if (days == m_days)
        return;
    m_days = days;
    setAccessibleName(accessibleLabel(m_days));
    update();
}

void GitHubHeatmap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const Cell& cell : cells(m_days, QSizeF(size()))) {
        QPainterPath square;
        square.addRoundedRect(cell.rect, gitHubHeatmapCorner, gitHubHeatmapCorner);
        painter.fillPath(square, cell.fill);
    }
}

} // namespace pierlane
