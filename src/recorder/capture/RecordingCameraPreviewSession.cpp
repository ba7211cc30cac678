/*
 * Keeps the newest preview picture and the running flag behind one mutex and turns their changes
 * into a queued signal. deliver() and setRunning() change the state inside a block and call
 * notify() only after it, because notify() locks the same non-recursive mutex.
 */
#include "recorder/capture/RecordingCameraPreviewSession.h"

namespace pierlane {

RecordingCameraPreviewSession::RecordingCameraPreviewSession(QObject* parent)
    : QObject(parent)
{
}

bool RecordingCameraPreviewSession::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

QImage RecordingCameraPreviewSession::frame() const
{
    std::lock_guard lock(m_mutex);
    return m_frame;
}

void RecordingCameraPreviewSession::deliver(const QImage& frame)
{
    {
        std::lock_guard lock(m_mutex);
        // A frame still on its way when the preview stops would otherwise bring back the picture
        // setRunning(false) cleared.
        if (!m_running)
            return;
        m_frame = frame;
    }
    notify();
}

void RecordingCameraPreviewSession::setRunning(bool running)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_running == running)
            return;
        m_running = running;
        if (!running)
            m_frame = QImage();
    }
    notify();
}

void RecordingCameraPreviewSession::notify()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_noticePending)
            return;
        m_noticePending = true;
    }
    // Queued even on this object's own thread, so a caller holding its own
    // locks never runs a view's repaint inside them.
    QMetaObject::invokeMethod(
        this,
        [this] {
            {
                std::lock_guard lock(m_mutex);
                // Cleared before the signal goes out, so a frame delivered while the views redraw
                // queues a notice of its own.
                m_noticePending = false;
            }
            emit frameChanged();
        },
        Qt::QueuedConnection);
}

} // namespace pierlane
