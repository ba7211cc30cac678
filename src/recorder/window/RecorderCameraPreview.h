#pragma once

// The live webcam picture of the capture controls. It shows what the camera
// capture's preview session holds, cropped to fill the view whatever its
// aspect ratio (never letterboxed), and black while the preview is not
// running. It starts and stops nothing: the capture controls run the
// preview.

#include "recorder/capture/RecordingCameraPreviewSession.h"

#include <QPointer>
#include <QWidget>

namespace pierlane {


class RecorderCameraPreview : public QWidget {
    Q_OBJECT
public:
    // `session` none: black until one is set.
    explicit RecorderCameraPreview(RecordingCameraPreviewSession* session, QWidget* parent = nullptr);

    RecordingCameraPreviewSession* session() const { return m_session; }
    // Shows another session's picture in the same view.
    void setSession(RecordingCameraPreviewSession* session);

    // The part of a frame of `frame` size that fills a view of `view` size:
    // the largest centred rectangle of the view's aspect ratio.
    static QRectF fillSource(const QSizeF& frame, const QSizeF& view);

    QSize sizeHint() const override { return QSize(160, 90); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<RecordingCameraPreviewSession> m_session;
    QMetaObject::Connection m_frames;
};

} // namespace pierlane
