#pragma once

// The content of the floating recording panel: a dark pill with the drag
// grip, two lines of status, the round main button (record, cancel or stop)
// and a chevron that pins two extra buttons ("Open Recorder", "Hide floating
// controls") open. Hovering widens the panel and shows the extra buttons;
// leaving narrows it again unless pinned. Escape, while the panel has the
// keyboard, hides the panel.
//
// Everything shown is read from the session, the editor and the controller
// on every change; the view keeps only its hover and pin state, which start
// over with each new view (the controller makes one per appearance).

#include "recorder/capture/RecordingPhase.h"

#include <QString>
#include <QWidget>

class QLabel;
class QVariantAnimation;

namespace pierlane {

class RecorderCaptureQuietButton;
class RecorderFloatingController;
class RecorderFloatingGrip;
class RecordingSession;
struct RecordingAVSettings;
class VideoEditModel;

class RecorderFloatingView : public QWidget {
    Q_OBJECT

public:
    // The extra buttons fade in and out over this long (not under Reduce
    // Motion).
    static constexpr int buttonAnimationMilliseconds = 180;

    RecorderFloatingView(RecorderFloatingController& controller, RecordingSession& session, VideoEditModel& editor,
                         QWidget* parent = nullptr);

    // The first status line and the main button's title, as shown now.
    QString status() const;
    // The second line: "Ready to capture" outside a take; during one, the
    // sound it records ("Video only", "Video + system audio", "Video +
    // microphone", or both) as `take` (the inputs it started with) says.
    static QString detailLine(RecordingPhase phase, const RecordingAVSettings& take);
    QString actionTitle() const;
    // The main button's face: record, cancel or stop.
    enum class Mark { record, cancel, stop };
    Mark mark() const;

    bool hovering() const { return m_hovering; }
    bool pinned() const { return m_pinned; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void showExtraButtons(bool shown);
    void mainAction();
    void togglePin();
    bool mainButtonEnabled() const;
    void paintMainButton(QPainter& painter, const QRectF& rect) const;

    RecorderFloatingController& m_controller;
    RecordingSession& m_session;
    VideoEditModel& m_editor;
    bool m_hovering = false;
    bool m_pinned = false;
    bool m_extraShown = false;
    Mark m_drawnMark = Mark::record;

    RecorderFloatingGrip* m_grip = nullptr;
    RecorderCaptureQuietButton* m_open = nullptr;
    RecorderCaptureQuietButton* m_hide = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_detail = nullptr;
    RecorderCaptureQuietButton* m_main = nullptr;
    RecorderCaptureQuietButton* m_pin = nullptr;
    QVariantAnimation* m_fade = nullptr;
};

} // namespace pierlane
