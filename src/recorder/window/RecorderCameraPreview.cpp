/*
 * Paints the current frame of a preview session over the whole widget. The session's frameChanged
 * signal schedules a repaint, and paintEvent() then fetches the newest frame and crops it through
 * fillSource().
 */
#include "recorder/window/RecorderCameraPreview.h"

#include "recorder/capture/RecordingCameraPreviewSession.h"

#include <QPainter>

#include <algorithm>

namespace pierlane {

RecorderCameraPreview::RecorderCameraPreview(RecordingCameraPreviewSession* session, QWidget* parent)
    : QWidget(parent)
{
    // Holds because paintEvent() first fills the whole widget with black, so Qt needn't erase it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSession(session);
}

void RecorderCameraPreview::setSession(RecordingCameraPreviewSession* session)
{
    if (m_session == session)
        return;
    // Without this the previous session would go on triggering repaints.
    disconnect(m_frames);
    m_session = session;
    if (session)
        m_frames = connect(session, &RecordingCameraPreviewSession::frameChanged, this,
                           qOverload<>(&QWidget::update));
    update();
}

QRectF RecorderCameraPreview::fillSource(const QSizeF& frame, const QSizeF& view)
{
    // Keeps the divisions below from meeting a zero size.
    if (frame.isEmpty() || view.isEmpty())
        return QRectF(QPointF(0, 0), frame);
    // Scaled so that the frame covers the view; what overhangs is cut off
    // evenly on both sides.
    const double scale = std::max(view.width() / frame.width(), view.height() / frame.height());
    // A 640x480 frame in a 160x90 view has scale 0.25, so 640x360 is shown, starting at (0, 60).
    const QSizeF shown(view.width() / scale, view.height() / scale);
    return QRectF(QPointF((frame.width() - shown.width()) / 2, (frame.height() - shown.height()) / 2), shown);
}

void RecorderCameraPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF bounds(rect());
    p.fillRect(bounds, Qt::black);
    if (!m_session)
        return;
    const QImage frame = m_session->frame();
    if (frame.isNull())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(bounds, frame, fillSource(QSizeF(frame.size()), bounds.size()));
}

} // namespace pierlane
