/*
 * Shapes a widget to a rounded rectangle and keeps a faint line on top of it. apply() sets the
 * widget's mask and finds or creates one child overlay, which holds a copy of the boundary and
 * paints the line through paintEdge(). The overlay filters the widget's events: a resize runs
 * apply() again with that copy, and an added child makes it raise itself. Mask, outline and edge
 * share one radius clamp, so their corners agree.
 */
#include "dock/view/DockBoundary.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// apply() finds the overlay by this name and casts it unchecked, so no other child of the view may
// bear it.
const QString edgeName = QStringLiteral("dock-boundary-edge");

double clampedRadius(double radius, const QRectF& bounds)
{
    const double r = std::isfinite(radius) ? radius : 0.0;
    // The inner maximum keeps the upper bound from dropping below 0, which std::clamp does not
    // allow. A radius of 30 in 200 by 40 becomes 20.
    return std::clamp(r, 0.0, std::max(0.0, std::min(bounds.width(), bounds.height()) / 2));
}

// Draws the edge over its parent's children and follows its size.
class DockBoundaryEdge : public QWidget {
public:
    explicit DockBoundaryEdge(QWidget& view)
        : QWidget(&view)
    {
        setObjectName(edgeName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setGeometry(view.rect());
        view.installEventFilter(this);
        // A child made after its parent is on screen stays hidden until shown explicitly.
        show();
    }

    void setBoundary(const DockBoundary& boundary)
    {
        if (boundary == m_boundary)
            return;
        m_boundary = boundary;
        followOutline();
        update();
    }

    // The edge covers only the band along the outline where its line is
    // drawn, so a repaint inside the strip (a face's own frame) does not
    // draw the edge again.
    void followOutline()
    {
        const QRegion band = m_boundary.region(size()) - inner();
        if (band.isEmpty())
            clearMask();
        else if (mask() != band)
            setMask(band);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        followOutline();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent()) {
            if (event->type() == QEvent::Resize) {
                // The filter runs ahead of the view's own handler, but the view already has its
                // new size when the event is delivered.
                setGeometry(parentWidget()->rect());
                m_boundary.apply(*parentWidget());
            }
            else if (event->type() == QEvent::ChildAdded)
                raise();
        }
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_boundary.paintEdge(painter, rect());
    }

private:
    // What lies wholly inside the line (with a pixel to spare for its
    // smoothing): the outline drawn a few pixels in.
    QRegion inner() const
    {
        // A line of 0.75 gives an inset of 1 + 2 = 3. An overlay of 400 by 80 with radius 20 then
        // has an inner outline of 394 by 74 with radius 17; taking the inset off the radius keeps
        // the band evenly wide around the corners.
        const int inset = int(std::ceil(lineWidth())) + 2;
        const QSize smaller = size() - QSize(2 * inset, 2 * inset);
        // With a side of 6 pixels or less there is no interior, so nothing is subtracted and the
        // band is the whole outline.
        if (smaller.isEmpty())
            return {};
        DockBoundary innerOutline = m_boundary;
        innerOutline.radius = std::max(0.0, m_boundary.radius - inset);
        return innerOutline.region(smaller).translated(inset, inset);
    }
    static double lineWidth() { return DockBoundary::lineWidth; }

    DockBoundary m_boundary;
};

} // namespace

QPainterPath DockBoundary::outline(const QRectF& bounds) const
{
    QPainterPath path;
    const double r = clampedRadius(radius, bounds);
    path.addRoundedRect(bounds, r, r);
    return path;
}

QRegion DockBoundary::region(QSize size) const
{
    if (size.isEmpty())
        return {};
    const QRectF bounds(QPointF(0, 0), QSizeF(size));
    if (clampedRadius(radius, bounds) <= 0)
        return QRegion(QRect(QPoint(0, 0), size));
    // The curve is flattened and its points rounded to whole pixels. A region has no partial
    // coverage, so corners cut this way are stepped.
    return QRegion(outline(bounds).toFillPolygon().toPolygon());
}

void DockBoundary::clip(QPainter& painter, const QRectF& bounds) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    // The clip narrows one already set and stays on the painter afterwards, as does the render
    // hint; a caller that needs the earlier state saves it first.
    painter.setClipPath(outline(bounds), Qt::IntersectClip);
}

void DockBoundary::paintEdge(QPainter& painter, const QRectF& bounds) const
{
    const double opacity = std::isfinite(edgeOpacity) ? std::clamp(edgeOpacity, 0.0, 1.0) : 0.0;
    if (opacity <= 0 || bounds.isEmpty())
        return;
    // Stroked inside: the centre line runs half a line width in.
    const double half = lineWidth / 2;
    const QRectF inner = bounds.adjusted(half, half, -half, -half);
    // A radius of 12 becomes 11.625 on the centre line, which lets the line's outer side follow
    // the outline.
    const double r = std::max(0.0, clampedRadius(radius, bounds) - half);
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    QColor top = Qt::white;
    top.setAlphaF(float(topEdgeOpacity));
    QColor bottom = Qt::white;
    bottom.setAlphaF(float(bottomEdgeOpacity));
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    QPen pen(QBrush(gradient), lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(miterLimit);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplied into the painter's own opacity. With edgeOpacity 0.5 on an opaque painter the top
    // of the line comes to 0.035 * 0.5 = 0.0175.
    painter.setOpacity(painter.opacity() * opacity);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(inner, r, r);
    painter.restore();
}

void DockBoundary::apply(QWidget& view) const
{
    const QRegion mask = region(view.size());
    if (mask.isEmpty())
        view.clearMask();
    else if (view.mask() != mask)
        view.setMask(mask);
    auto* edge = static_cast<DockBoundaryEdge*>(nullptr);
    for (QObject* child : view.children()) {
        if (child->objectName() == edgeName) {
            edge = static_cast<DockBoundaryEdge*>(child);
            break;
        }
    }
    if (!edge)
        edge = new DockBoundaryEdge(view);
    // A changed boundary refits the band at the overlay's present size; if the geometry then
    // changes too, resizeEvent() refits it once more.
    edge->setBoundary(*this);
    edge->setGeometry(view.rect());
    edge->raise();
}

} // namespace pierlane
