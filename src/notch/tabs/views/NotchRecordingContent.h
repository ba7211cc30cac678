#pragma once

// The notch's recording tab: a small remote control for the one recording
// session. It says what the session does, starts a take from the last
// source, stops, cancels or discards it, retries after a failure, opens the
// recorder window to choose a source, opens the screen-recording settings
// when a failure is a permission problem, and flips three capture options.
// It keeps no state: each redraw derives one presentation from the session
// and the options; the elapsed time follows the session's own updates.

#include "recorder/capture/RecordingPhase.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace pierlane {

class DockStore;
class NotchRebuild;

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
    NotchRecordingContent(DockStore& store, bool preview, QWidget* parent = nullptr);

    NotchRecordingPresentation state() const;
    // The Record and Retry action: a quick start, else the recorder window.
    void startOrSetup();

private:
    QWidget* build();

    DockStore& m_store;
    bool m_preview;
    NotchRebuild* m_rebuild;
};

} // namespace pierlane
