#pragma once

// The recorder window's root view. One face at a time: the take's status
// while one is under way, the capture controls (with "Open a video…" and
// the project actions) while nothing is open, the editor once a recording
// or a project is open. Under any face, the session's last error.

#include "recorder/window/RecorderWindowServices.h"

#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QScrollArea;
class QStackedWidget;

namespace pierlane {

class RecorderCaptureControls;
class SystemAppearance;
class VideoEditView;

class RecorderView : public QWidget {
    Q_OBJECT

public:
    enum class Face { status, capture, editor };

    explicit RecorderView(const RecorderWindowServices& services, QWidget* parent = nullptr);
    ~RecorderView() override;

    Face face() const;
    RecorderCaptureControls* captureControls() const { return m_capture; }
    // The capture face: the capture controls and what follows them, scrolling.
    QScrollArea* captureFace() const { return m_captureFace; }
    // How much more height than the capture face has in a view of `size`
    // its controls need; 0 when they fit.
    int captureOverflow(QSize size) const;
    VideoEditView* editorView() const { return m_editor; }

    // The hints of the recording face.
    static QString recordingHint(bool hidesOverlaysForTake);

    void refresh();

private:
    RecorderWindowServices m_services;
    QStackedWidget* m_faces = nullptr;
    QWidget* m_status = nullptr;
    QLabel* m_countdown = nullptr;
    QLabel* m_countdownText = nullptr;
    QWidget* m_recordingRow = nullptr;
    QLabel* m_elapsed = nullptr;
    QLabel* m_recordingText = nullptr;
    QLabel* m_recordingHint = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_statusText = nullptr;
    QScrollArea* m_captureFace = nullptr;
    RecorderCaptureControls* m_capture = nullptr;

    QWidget* m_editorFace = nullptr;
    VideoEditView* m_editor = nullptr;
    std::unique_ptr<SystemAppearance> m_ownAppearance;
    QWidget* m_errorRow = nullptr;
    QLabel* m_error = nullptr;
};

} // namespace pierlane
