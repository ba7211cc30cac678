#pragma once

// The notch's recording tab: a small remote control for the one recording
// session. It says what the session does, starts a take from the last
// source, stops, cancels or discards it, retries after a failure, opens the
// recorder window to choose a source, opens the screen-recording settings
// when a failure is a permission problem, and flips three capture options.
// It keeps no state: each redraw derives one presentation from the session
// and the options; the elapsed time follows the session's own updates. The
// tab's controls are made once and a redraw changes only what the new
// presentation changes, so the timer can roll its digits as it counts.

#include "recorder/capture/RecordingPhase.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace pierlane {

struct DeskToolsAccess;
class NotchDigitsLabel;
class NotchPressButton;
class PermissionMonitor;
class PierLaneIcon;
class RecorderServices;
class SystemAppearance;

struct NotchRecordingPresentation {
    enum class Primary { record, retry, stop, cancel, none };

    QString title;
    QString subtitle;
    bool isFailure = false;
    bool isWarning = false;
    Primary primary = Primary::record;
    bool showsOpenSettings = false;
    bool showsDiscard = false;
    bool showsTimer = false;
    bool showsMicrophone = false;
    bool showsCamera = false;

    // What the session's state reads as. In preview the phase counts as
    // idle and the error as absent.
    struct Input {
        RecordingPhase phase = RecordingPhase::idle;
        QString statusText;
        std::optional<QString> error;
        bool errorNeedsSettings = false;
        bool canQuickStart = false;
        bool microphone = false;
        bool systemAudio = false;
        bool camera = false;
    };
    static NotchRecordingPresentation derive(Input input, bool preview);
    static bool active(RecordingPhase phase);

    friend bool operator==(const NotchRecordingPresentation&, const NotchRecordingPresentation&) = default;
};

class NotchRecordingContent : public QWidget {
    Q_OBJECT
public:
    // Shows and drives `recorder`'s session with its options; its pills
    // follow `appearance` and Open Settings opens the screen recording
    // permission of `permissions` (none: nothing opens); the recorder window
    // opens through `deskTools` (none: it does not). All outlive the view.
    NotchRecordingContent(SystemAppearance& appearance, PermissionMonitor* permissions, DeskToolsAccess* deskTools,
                          RecorderServices& recorder, bool preview, QWidget* parent = nullptr);

    NotchRecordingPresentation state() const;
    // The Record and Retry action: a quick start, else the recorder window.
    void startOrSetup();

private:
    enum class Pill { record, retry, stop, cancel, discard, openSettings, source };

    void build();
    // Brings every control to the session's and the options' state now.
    void refresh();
    NotchPressButton* makePill(const QString& text, const QString& symbol, std::optional<QColor> tint, bool fixed,
                               std::function<void()> action);

    SystemAppearance& m_appearance;
    PermissionMonitor* m_permissions;
    DeskToolsAccess* m_deskTools;
    RecorderServices& m_recorder;
    bool m_preview;
    PierLaneIcon* m_symbol = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    PierLaneIcon* m_microphone = nullptr;
    PierLaneIcon* m_camera = nullptr;
    NotchDigitsLabel* m_timer = nullptr;
    QWidget* m_options = nullptr;
    QList<NotchPressButton*> m_tiles;
    QList<NotchPressButton*> m_pills; // in the order of Pill
};

} // namespace pierlane
