#pragma once

// What the webcam preview shows: the newest frame of the camera capture's
// preview pipeline while the preview runs, and nothing once it stops. The
// camera capture owns one and feeds it from the pipeline's thread; views on
// the main thread read frame() when frameChanged() arrives. However fast
// frames come, at most one notice waits in the event queue, so a busy main
// thread only ever draws the newest picture.

#include <QImage>
#include <QObject>

#include <mutex>

namespace pierlane {

class RecordingCameraPreviewSession : public QObject {
    Q_OBJECT
public:
    explicit RecordingCameraPreviewSession(QObject* parent = nullptr);

    // The preview pipeline is open.
    bool isRunning() const;
    // The newest frame; null when none arrived since the preview started.
    QImage frame() const;

    // Any thread: a new frame of the running preview (ignored when stopped).
    void deliver(const QImage& frame);
    // Any thread: the preview opened or closed; closing forgets the frame.
    void setRunning(bool running);

signals:
    // On this object's thread, after frames or the running state changed.
    void frameChanged();

private:
    void notify();

    mutable std::mutex m_mutex;
    QImage m_frame;
    bool m_running = false;
    bool m_noticePending = false;
};

} // namespace pierlane
