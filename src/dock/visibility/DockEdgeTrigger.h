#pragma once

// Notices the pointer at the bottom edge of the chosen screens while the dock
// is hidden. The edge is found from the pointer's position alone: no window
// is put along the edge, so a click there still reaches whatever lies under
// the pointer. Motion comes from the pointer monitor (no polling); the
// trigger follows it only while it is enabled.

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <functional>

namespace pierlane {

class PointerMonitor;

class DockEdgeTrigger : public QObject {
    Q_OBJECT
public:
    static constexpr double stripHeight = 4;  // the edge rectangle of a screen
    static constexpr double restMargin = 8;   // grown above and below for a pointer at rest

    // `location` reads the pointer; `pointer` (may be null) says when it moved.
    DockEdgeTrigger(PointerMonitor* pointer, std::function<QPointF()> location, QObject* parent = nullptr);
    ~DockEdgeTrigger() override;

    // `screens` are the frames whose bottom edge triggers (global
    // coordinates). While enabled, every pointer motion that ends on or near
    // an edge calls `changed`.
    void update(const QList<QRectF>& screens, bool enabled, std::function<void()> changed);
    // Stops following the pointer; the edge rectangles are kept.
    void stop();

    bool isEnabled() const { return m_enabled; }
    const QList<QRectF>& edgeRects() const { return m_edgeRects; }
    // Whether `point` lies on an edge rectangle grown by restMargin above
    // and below.
    bool nearEdge(const QPointF& point) const;

    // One look at the pointer: the motion handler.
    void pointerMoved();

private:
    QPointer<PointerMonitor> m_pointer;
    std::function<QPointF()> m_location;
    std::function<void()> m_changed;
    QList<QRectF> m_edgeRects;
    bool m_enabled = false;
    QMetaObject::Connection m_motion;
};

} // namespace pierlane
