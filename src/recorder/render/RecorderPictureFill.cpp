#include "recorder/render/RecorderPictureFill.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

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
    // Which pixels of such a row the outline covers wholly, as the raster
    // engine itself finds them: one row of it filled alone.
    QImage row(device.width(), 1, QImage::Format_Alpha8);
    if (row.isNull())
        return plain();
    row.fill(0);
    {
        QPainter coverage(&row);
        coverage.setRenderHint(QPainter::Antialiasing);
        coverage.translate(0, -(top + bottom) / 2);
        coverage.fillPath(shown, Qt::black);
    }
    const uchar* alpha = row.constBits();
    int first = 0;
    while (first < row.width() && alpha[first] != 255)
        ++first;
    int last = first;
    while (last + 1 < row.width() && alpha[last + 1] == 255)
        ++last;
    if (first >= row.width() || last - first < 2)
        return plain();
    for (int x = last + 1; x < row.width(); ++x)
        if (alpha[x] == 255)
            return plain();
    // Each pixel is smoothed from the four picture pixels round the point its
    // centre shows: all four must lie in the picture for every pixel of the
    // run, with a 256th of a pixel to spare for the rounding.
    const QTransform back = mapping.inverted();
    const QPointF from = back.map(QPointF(first + 0.5, top + 0.5));
    const QPointF to = back.map(QPointF(last + 0.5, bottom + 0.5));
    constexpr double spare = 1.0 / 256;
    if (!(from.x() >= 0.5 + spare && from.y() >= 0.5 + spare && to.x() <= picture.width() - 0.5 - spare
          && to.y() <= picture.height() - 0.5 - spare))
        return plain();
    // Up to half size the two smooth alike; smaller, the picture is read
    // with coarser weights than the pattern.
    if (!(back.m11() <= 2.0))
        return plain();
    const QRect inner(QPoint(first, top), QPoint(last, bottom));
    // The outline with the run cut out: the path fills odd-even, so the
    // added rectangle is a hole.
    QPainterPath rest = shown;
    rest.setFillRule(Qt::OddEvenFill);
    rest.addRect(QRectF(inner));
    painter.fillPath(rest, brush);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.resetTransform();
    painter.setClipRect(inner);
    painter.setTransform(mapping);
    painter.drawImage(QPointF(0, 0), picture);
    painter.restore();
}

} // namespace pierlane::RecorderPictureFill
