#pragma once

// The capture side of the recorder window: what to record (a display or one
// application window), the capture options, the start of a take and the
// screen-recording permission. Shown in the window's capture face and in the
// editor header's "New recording" popover. The view keeps only which kind of
// source it lists and whether the options are open; everything else is read
// from the session and the options on every change and written straight
// back to them.

#include "recorder/capture/RecordingSource.h"
#include "recorder/window/RecorderWindowServices.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace pierlane {

class RecorderPermissionView;
class SystemAppearance;

class RecorderCaptureControls : public QWidget {
    Q_OBJECT

public:
    // `editorBusy` tells whether the editor runs a long operation, which
    // blocks starting a take; none: never busy.
    // What a device picker offers when nothing of its kind is connected.
    static inline const QString noMicrophoneText = QStringLiteral("No microphone is available.");
    static inline const QString noCameraText = QStringLiteral("No camera is available.");

    RecorderCaptureControls(const RecorderWindowServices& services, std::function<bool()> editorBusy,
                            QWidget* parent = nullptr);
    ~RecorderCaptureControls() override;

    // "Video only · No microphone or system audio", or "Video + " and the
    // inputs that are on, joined with " + ".
    static QString avSummary(bool systemAudio, bool microphone, bool camera);
    // The note under the options on what a take leaves out.
    static QString captureScopeNote(bool captureWindow, bool hideNotch);

    // Which kind of source the picker lists (true: windows).
    bool captureWindow() const { return m_captureWindow; }
    void setCaptureWindow(bool window);
    bool showingOptions() const { return m_showingOptions; }
    void setShowingOptions(bool showing);
    // The permission row; none without a permission to show.
    RecorderPermissionView* permissionView() const { return m_permission; }

    // Re-reads the session and the options.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool takeInProgress() const;
    QList<RecordingSource> availableSources() const;
    void syncCaptureType();
    void syncPreview();
    void typeChanged();
    void selectionChanged();
    void fillSources();
    void fillDevices(QComboBox* picker, const std::function<QList<CaptureDevice>()>& list,
                     const std::optional<QString>& chosen, const QString& noDevice);

    RecorderWindowServices m_services;
    std::function<bool()> m_editorBusy;
    bool m_captureWindow = false;
    bool m_showingOptions = false;
    bool m_filling = false;
    std::optional<RecordingSource::Kind> m_lastSelection;

    QLabel* m_typeIcon = nullptr;
    QAbstractButton* m_refresh = nullptr;
    QButtonGroup* m_type = nullptr;
    QPushButton* m_displayType = nullptr;
    QPushButton* m_windowType = nullptr;
    QComboBox* m_source = nullptr;
    QPushButton* m_find = nullptr;
    QToolButton* m_optionsToggle = nullptr;
    QList<QLabel*> m_indicators;
    QWidget* m_options = nullptr;
    QCheckBox* m_showPointer = nullptr;
    QCheckBox* m_drawPointer = nullptr;
    QCheckBox* m_hideNotch = nullptr;
    QCheckBox* m_followMouse = nullptr;
    QCheckBox* m_autoZoom = nullptr;
    QCheckBox* m_systemAudio = nullptr;
    QCheckBox* m_microphone = nullptr;
    QComboBox* m_microphoneDevice = nullptr;
    QCheckBox* m_camera = nullptr;
    QComboBox* m_cameraDevice = nullptr;
    QWidget* m_cameraPreview = nullptr;
    QLabel* m_scopeNote = nullptr;
    QAbstractButton* m_record = nullptr;
    QAbstractButton* m_floating = nullptr;
    QLabel* m_summary = nullptr;
    RecorderPermissionView* m_permission = nullptr;
    std::unique_ptr<SystemAppearance> m_ownAppearance;
};

} // namespace pierlane
