#include "dock/visibility/DockEdgeTrigger.h"

#include "platform/PointerMonitor.h"

namespace pierlane {

DockEdgeTrigger::DockEdgeTrigger(PointerMonitor* pointer, std::function<QPointF()> location, QObject* parent)
    : QObject(parent)
    , m_pointer(pointer)
    , m_location(std::move(location))
{
}

DockEdgeTrigger::~DockEdgeTrigger()
{
    stop();
}

void DockEdgeTrigger::update(const QList<QRectF>& screens, bool enabled, std::function<void()> changed)
{
    m_changed = std::move(changed);
    if (!enabled) {
        stop();
        return;
    }
    QList<QRectF> rects;
    for (const QRectF& screen : screens)
        rects.append(QRectF(screen.left(), screen.bottom() - stripHeight, screen.width(), stripHeight));
    m_edgeRects = rects;
    if (m_enabled)
        return;
    m_enabled = true;
    if (m_pointer) {
        m_pointer->subscribe(this);
        m_motion = connect(m_pointer.data(), &PointerMonitor::moved, this, &DockEdgeTrigger::pointerMoved);
    }
}

void DockEdgeTrigger::stop()
{
    if (!m_enabled)
        return;
    m_enabled = false;
    disconnect(m_motion);
    if (m_pointer)
        m_pointer->unsubscribe(this);
}

bool DockEdgeTrigger::nearEdge(const QPointF& point) const
{
    for (const QRectF& rect : m_edgeRects) {
        const QRectF grown = rect.adjusted(0, -restMargin, 0, restMargin);
        if (point.x() >= grown.left() && point.x() <= grown.right() && point.y() >= grown.top()
            && point.y() <= grown.bottom())
            return true;
    }
    return false;
}

void DockEdgeTrigger::pointerMoved()
{
    if (!m_enabled || !m_location || !m_changed)
        return;
    if (nearEdge(m_location()))
        m_changed();
}

} // namespace pierlane
