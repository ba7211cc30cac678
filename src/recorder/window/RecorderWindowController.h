#pragma once

// The one recorder window of the application and what it owns for the life
// of the process: the window's editing model and the floating recording
// controls. The window first shows the capture controls, grows once into the
// editor layout when a recording opens, steps aside for the floating controls
// during a take and comes back when the take ends. Every way into the
// recorder (the menu, the notch, the dock's launcher, the floating controls)
// goes through show().
//
// It follows the recording session: a saved take (originalURL) opens in the
// editor, the editor's new source grows the window, and each new phase moves
// the floating controls and the window. Closing the window during a take
// asks first; closing it otherwise gives the open edit the chance to be
// saved, and then closes the recording (the window itself is only hidden).

#include "platform/CaptureDevices.h"
#include "recorder/capture/RecordingPhase.h"
#include "recorder/editing/VideoEditModel.h"
#include "recorder/editing/VideoEditPanels.h"
#include "recorder/window/RecorderFloatingController.h"
#include "recorder/window/RecorderFloatingPanel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>


namespace pierlane {

class RecorderCaptureToolbar;
class RecorderView;
class RecordingCameraCapture;
class RecordingOptions;
class RecordingSession;
class ScreenCapturePermission;
class SystemAppearance;
class WindowActivation;

class RecorderWindowController : public QObject {
    Q_OBJECT

public:
    static inline const QString windowTitle = QStringLiteral("Recorder");
    static constexpr QSize initialContentSize{380, 344};
    static constexpr QSize minimumContentSize{360, 300};

    // The floating recording controls, as the window drives them.
    class FloatingControls {
    public:
        virtual ~FloatingControls() = default;
        // The panel follows the session's new phase.
        virtual void update(RecordingPhase phase) = 0;
        // Asks for the controls (nothing while the session shuts down).
        virtual void showControls() = 0;
        // Withdraws the request and hides the panel.
        virtual void hideControls() = 0;
    };

    // The close-during-take question: its buttons in order, the first the
    // default; answers the index pressed, none when dismissed.
    struct Question {
        QString message;
        QString informativeText;
        QStringList buttons;
    };
    using Ask = std::function<void(QWidget* window, const Question&, std::function<void(std::optional<int>)>)>;

    struct Services {
        // The one recording session and its options. Required.
        RecordingSession* session = nullptr;
        RecordingOptions* options = nullptr;
        // The session's screen-recording permission, refreshed on each
        // show(); none: nothing to refresh.
        ScreenCapturePermission* permission = nullptr;
        RecordingCameraCapture* camera = nullptr;
        std::function<QList<CaptureDevice>()> microphones;
        std::function<QList<CaptureDevice>()> cameras;
        // What the window's editing model is made over. Its reader and time
        // stretch are required.
        VideoEditModel::Services editor;
        // The window's backdrop and Reduce Motion; none: an appearance of
        // the controller's own with every setting off.
        SystemAppearance* appearance = nullptr;
        // The editor's panels and questions, made over the window once it
        // exists, when `editor.panels` is not given; none: requests end as
        // cancelled.
        std::function<std::unique_ptr<VideoEditPanels>(QWidget* window)> makePanels;
        // What the floating panel is shown through (its window role, the
        // capture-privacy registry, the displays and the pointer).
        RecorderFloatingController::Services floatingPanel;
        // Makes the floating controls, on first use; `openRecorder` brings
        // this window back. None: the floating recording panel over
        // `floatingPanel`.
        std::function<std::unique_ptr<FloatingControls>(VideoEditModel& editor, std::function<void()> openRecorder)>
            makeFloating;
        // Asks the close-during-take question; none: a window-modal message
        // box.
        Ask ask;
        // The usable area of the window's screen (its visible frame); none:
        // the window's screen, else the primary one. A function answering
        // none means no screen at all.
        std::function<std::optional<QRect>()> availableGeometry;
        // Brings the window back to the user whenever it is shown again
        // (restored from minimised, raised, made active); none: Qt's own
        // requests only. Outlives the controller.
        WindowActivation* activation = nullptr;
    };

    // The editor layout: its minimum and its content size for a screen's
    // usable area (none: no screen).
    struct EditorLayout {
        QSize minimum;
        QSize content;
        friend bool operator==(const EditorLayout&, const EditorLayout&) = default;
    };
    // `frameMargins` is what the window frame adds around the content.
    static EditorLayout editorLayout(const std::optional<QRect>& visibleFrame, QMargins frameMargins = {});

    explicit RecorderWindowController(Services services, QObject* parent = nullptr);
    ~RecorderWindowController() override;

    // Brings the recorder window forward and, when the editor has nothing
    // open, reopens the last recording.
    void show();
    // Hands the user over to the floating controls while a take is set up
    // or runs.
    void showFloatingControls();

    VideoEditModel& editor() { return *m_editor; }
    QWidget* window() const { return m_window; }
    RecorderView* rootView() const { return m_root; }
    RecorderCaptureToolbar* toolbar() const { return m_toolbar; }
    bool didExpandForEditing() const { return m_didExpandForEditing; }
    bool floatedTake() const { return m_floatedTake; }
    const std::optional<QUrl>& lastOpenedVideo() const { return m_lastOpenedVideo; }
    // The floating controls, made on first use; none without a maker.
    FloatingControls* floating();

    // The window's delegate operations: whether a close may go on (it
    // answers later when it has to ask), what closing does, and minimising.
    void windowShouldClose(std::function<void(bool close)> answer);
    void windowWillClose();
    void windowDidMiniaturize();

    // Whether the application may quit as far as the editor goes: unsaved
    // edits are kept in the recovery copy at once and then saved or given
    // up through the question the window's close asks (the window brought
    // forward for it); answers false when the user keeps them (Cancel, or a
    // save that was cancelled or failed), and the edits stay. Work still
    // running (a load, an export, an open panel) is not asked about: the
    // recovery copy keeps the edit and the quit goes on.
    void confirmQuit(std::function<void(bool quit)> answer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The usable area of the window's screen; none without a screen.
    std::optional<QRect> visibleFrame() const;
    // Grows the first size until the capture controls show whole.
    void fitCaptureControls();
    void expandForEditing();
    void capturePhaseChanged(RecordingPhase phase);
    void originalURLPublished();
    void sourceChanged();
    void sessionChanged();
    void closeOutsideTake();

    Services m_services;
    std::unique_ptr<SystemAppearance> m_ownAppearance;
    std::unique_ptr<SystemAppearance> m_windowAppearance;
    std::unique_ptr<VideoEditPanels> m_panels;
    std::unique_ptr<VideoEditModel> m_editor;
    bool m_didExpandForEditing = false;
    bool m_floatedTake = false;
    std::optional<QUrl> m_lastOpenedVideo;
    std::unique_ptr<FloatingControls> m_floating;
    QPointer<QWidget> m_window;
    RecorderView* m_root = nullptr;
    RecorderCaptureToolbar* m_toolbar = nullptr;
    std::optional<RecordingPhase> m_lastPhase;
    std::optional<QUrl> m_lastOriginalURL;
    bool m_wasShuttingDown = false;
    bool m_closing = false;
    bool m_asking = false;
};

} // namespace pierlane
