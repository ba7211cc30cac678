/*
 * Paints the brand mark to fit the widget, and tells layouts which height belongs to a width so
 * that the proportions can be kept.
 */
#include "widgets/kit/PierLaneLogo.h"

#include "widgets/kit/PierLaneMark.h"

#include <QPainter>

#include <cmath>

namespace pierlane {

PierLaneLogo::PierLaneLogo(QWidget* parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("PierLane"));
    setAttribute(Qt::WA_TranslucentBackground);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PierLaneLogo::paint(QPainter& painter, const QRectF& frame, const QColor& color)
{
    QPainterPath path = PierLaneMark::path(frame);
    path.setFillRule(Qt::OddEvenFill);
    // Saving and restoring keeps the antialiasing hint from leaking into the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, color);
    painter.restore();
}

QSize PierLaneLogo::sizeHint() const
{
    return QSize(106, 58);
}

// Scales the width by 232 / 424 and rounds to the nearest pixel: 106 gives 58, the pair that
// sizeHint() returns.
int PierLaneLogo::heightForWidth(int width) const
{
    const QRectF box = PierLaneMark::contentBox();
    return int(std::lround(width * box.height() / box.width()));
}

void PierLaneLogo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), palette().color(foregroundRole()));
}

} // namespace pierlane
