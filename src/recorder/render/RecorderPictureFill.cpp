#include "recorder/render/RecorderPictureFill.h"

#include "recorder/render/RecorderSmoothScale.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace pierlane::RecorderPictureFill {

void fill(QPainter& painter, const QPainterPath& shown, const QImage& picture, const QTransform& mapping,
          const QRectF& target, double radius)
{
    QBrush brush(picture);
    brush.setTransform(mapping);
    const auto plain = [&] { painter.fillPath(shown, brush); };
    const QImage::Format format = picture.format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) || picture.width() < 2
        || picture.height() < 2 || mapping.type() > QTransform::TxScale || !(mapping.m11() > 0)
        || !(mapping.m22() > 0))
        return plain();
    // The rows whose outline is the two straight sides, a row clear of where
    // the corners end.
    const double r = std::max(radius, 0.0);
    const int top = static_cast<int>(std::ceil(target.top() + r)) + 1;
    const int bottom = static_cast<int>(std::floor(target.bottom() - r)) - 2;
    const QRect device(0, 0, painter.device()->width(), painter.device()->height());
    if (bottom < top || top < 0 || bottom >= device.height())
        return plain();
    // Up to half size the two smooth alike; smaller, the picture is read
    // with coarser weights than the pattern.
    const QTransform back = mapping.inverted();
    if (!(back.m11() <= 2.0))
        return plain();
    // Which pixels of a row the outline covers wholly, as the raster engine
    // itself finds them: the rows filled alone, each straight row as the
    // middle one and the rows of the corners above and below it.
    const int firstRow = std::max(0, static_cast<int>(std::floor(target.top())));
    const int lastRow = std::min(device.height() - 1, static_cast<int>(std::ceil(target.bottom())) - 1);
    const auto coverageOf = [&](int from, int to) {
        QImage rows(device.width(), std::max(to - from + 1, 1), QImage::Format_Alpha8);
        if (rows.isNull())
            return rows;
        rows.fill(0);
        if (to < from)
            return rows;
        QPainter coverage(&rows);
        coverage.setRenderHint(QPainter::Antialiasing);
        coverage.translate(0, -from);
        coverage.fillPath(shown, Qt::black);
        return rows;
    };
    const int middle = (top + bottom) / 2;
    const QImage straight = coverageOf(middle, middle);
    const QImage above = coverageOf(firstRow, top - 1);
    const QImage below = coverageOf(bottom + 1, lastRow);
    if (straight.isNull() || above.isNull() || below.isNull())
        return plain();
    // Each pixel is smoothed from the four picture pixels round the point its
    // centre shows: all four must lie in the picture for every pixel of a
    // run, with a 256th of a pixel to spare for the rounding.
    constexpr double spare = 1.0 / 256;
    const auto readsInside = [&](int first, int last, int row) {
        const QPointF from = back.map(QPointF(first + 0.5, row + 0.5));
        const QPointF to = back.map(QPointF(last + 0.5, row + 0.5));
        return from.x() >= 0.5 + spare && from.y() >= 0.5 + spare && to.x() <= picture.width() - 0.5 - spare
            && to.y() <= picture.height() - 0.5 - spare;
    };
    // The one run of wholly covered pixels of a row of coverage; none when
    // there is no such run, or more than one.
    const auto runOf = [](const uchar* alpha, int width) -> std::optional<std::pair<int, int>> {
        int first = 0;
        while (first < width && alpha[first] != 255)
            ++first;
        int last = first;
        while (last + 1 < width && alpha[last + 1] == 255)
            ++last;
        if (first >= width || last - first < 2)
            return std::nullopt;
        for (int x = last + 1; x < width; ++x)
            if (alpha[x] == 255)
                return std::nullopt;
        return std::make_pair(first, last);
    };
    const std::optional<std::pair<int, int>> band = runOf(straight.constBits(), straight.width());
    if (!band || !readsInside(band->first, band->second, top) || !readsInside(band->first, band->second, bottom))
        return plain();
    std::vector<QRect> runs{QRect(QPoint(band->first, top), QPoint(band->second, bottom))};
    const auto addCornerRows = [&](const QImage& rows, int from, int to) {
        for (int y = from; y <= to; ++y) {
            const std::optional<std::pair<int, int>> run = runOf(rows.constScanLine(y - from), rows.width());
            if (run && readsInside(run->first, run->second, y))
                runs.push_back(QRect(QPoint(run->first, y), QPoint(run->second, y)));
        }
    };
    addCornerRows(above, firstRow, top - 1);
    addCornerRows(below, bottom + 1, lastRow);
    // The outline with the runs cut out: the path fills odd-even, so each
    // added rectangle is a hole.
    QPainterPath rest = shown;
    rest.setFillRule(Qt::OddEvenFill);
    for (const QRect& run : runs)
        rest.addRect(QRectF(run));
    painter.fillPath(rest, brush);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.resetTransform();
    // The runs smoothed here where that gives the engine's own pixels: on
    // an image the painter would only copy them onto, written straight into
    // it; otherwise copied in, in bands of rows that stay in the processor's
    // cache on their way. The others drawn by the engine through them as a
    // clip.
    QImage* canvas = nullptr;
    if (painter.device()->devType() == QInternal::Image && !painter.hasClipping()
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver && painter.opacity() == 1.0
        && painter.deviceTransform().isIdentity()) {
        canvas = static_cast<QImage*>(painter.device());
        // Written to in place: pixels shared with another image would be
        // copied away from under the painter.
        if (!canvas->isDetached())
            canvas = nullptr;
    }
    constexpr int bandRows = 32;
    QRegion left;
    for (const QRect& run : runs) {
        bool smoothed = false;
        if (painter.testRenderHint(QPainter::SmoothPixmapTransform)) {
            smoothed = canvas && RecorderSmoothScale::smoothOnto(picture, mapping, run, *canvas);
            if (!smoothed)
                smoothed = RecorderSmoothScale::smoothInBands(
                    picture, mapping, run, bandRows,
                    [&](const QImage& band, int top) { painter.drawImage(QPoint(run.left(), top), band); });
        }
        if (!smoothed)
            left += run;
    }
    if (!left.isEmpty()) {
        painter.setClipRegion(left);
        painter.setTransform(mapping);
        painter.drawImage(QPointF(0, 0), picture);
    }
    painter.restore();
}

} // namespace pierlane::RecorderPictureFill
