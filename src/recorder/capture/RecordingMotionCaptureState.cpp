/*
 * Maps screen points to video points and host clock seconds to video time. A frame's record takes
 * two steps: willConsume parks it as pending, and frameAccepted moves the clock and geometry to it
 * only when given the same source time. A snapshot copies the result under the same mutex, so it
 * never sees a half-made update. After cancel neither step changes anything.
 */
#include "recorder/capture/RecordingMotionCaptureState.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

bool RecordingMotionGeometry::valid(const QRectF& rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height()) && rect.width() > 0 && rect.height() > 0;
}

std::optional<QPointF> RecordingMotionGeometry::point(const QPointF& p) const
{
    const QRectF& s = screenRect;
    const QRectF& c = contentRect;
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()) || !valid(s) || !valid(c))
        return std::nullopt;
    // The left and top edges belong to the area, the right and bottom ones
    // to its neighbours.
    if (p.x() < s.left() || p.x() >= s.left() + s.width() || p.y() < s.top() || p.y() >= s.top() + s.height())
        return std::nullopt;
    if (c.left() < 0 || c.top() < 0 || c.left() + c.width() > 1.001 || c.top() + c.height() > 1.001)
        return std::nullopt;
    // With a screen area of 1000 by 500 at 0,0 and content at 0,0.1 sized 1 by 0.8, the point
    // 250,125 gives u = 0.25 and v = 1 - (0.1 + 0.8 * 0.25) = 0.7.
    const double u = c.left() + c.width() * (p.x() - s.left()) / s.width();
    // Frame rows run down; video points run up from the bottom edge.
    const double v = 1.0 - (c.top() + c.height() * (p.y() - s.top()) / s.height());
    // The tolerance up to 1.001 can carry u just past 1 or v just below 0, so both are brought
    // back into range.
    return QPointF(std::clamp(u, 0.0, 1.0), std::clamp(v, 0.0, 1.0));
}

void RecordingMotionClock::accept(double source, double host)
{
    if (!std::isfinite(source) || !std::isfinite(host))
        return;
    // The first pair skips the order test, because the stored times are still defaults and not
    // readings.
    if (!sourceOrigin)
        sourceOrigin = source;
    else if (source < sourceTime || host < hostTime)
        return;
    sourceTime = source;
    hostTime = host;
}

void RecordingMotionCaptureState::willConsume(const std::optional<RecordingMotionFrame>& frame)
{
    const std::lock_guard lock(m_lock);
    if (m_cancelled)
        return;
    // An empty record replaces the pending one too, so a later acceptance finds nothing to move
    // to.
    m_pending = frame;
    if (!frame || !frame->geometry)
        m_geometry.reset();
}

void RecordingMotionCaptureState::frameAccepted(double sourceTime)
{
    const std::lock_guard lock(m_lock);
    if (m_cancelled || !m_pending || m_pending->sourceTime != sourceTime)
        return;
    m_clock.accept(m_pending->sourceTime, m_pending->hostTime);
    m_geometry = m_pending->geometry;
}

RecordingMotionCaptureState::Snapshot RecordingMotionCaptureState::snapshot(double hostSeconds) const
{
    const std::lock_guard lock(m_lock);
    Snapshot result;
    result.active = !m_cancelled;
    // With the origin at 10, the latest frame at source 12 and host 100, asking for host 100.5
    // gives 2 + 0.5 = 2.5.
    if (m_clock.sourceOrigin && std::isfinite(hostSeconds) && hostSeconds >= m_clock.hostTime)
        result.time = (m_clock.sourceTime - *m_clock.sourceOrigin) + (hostSeconds - m_clock.hostTime);
    result.geometry = m_geometry;
    return result;
}

void RecordingMotionCaptureState::cancel()
{
    const std::lock_guard lock(m_lock);
    m_cancelled = true;
    m_pending.reset();
    m_geometry.reset();
}

RecordingMotionClock RecordingMotionCaptureState::clock() const
{
    const std::lock_guard lock(m_lock);
    return m_clock;
}

} // namespace pierlane
