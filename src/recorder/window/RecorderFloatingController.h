#pragma once

// The owner of the floating recording controls: a small panel that stays on
// screen while the recorder window steps aside for a take, showing the
// countdown and the elapsed time and stopping the take.
//
// The recorder window asks for the controls (showControls), withdraws them
// (hideControls) and hands over every new phase of the session (update);
// the controller decides from the phase and the session's flags whether the
// panel is on screen. It never watches the session itself.
//
// The panel is made on the first show and kept for the controller's life,
// with the place the user dragged it to. Every conceal drops its content
// view, so each appearance starts collapsed and unpinned. The panel is
// registered as left out of every capture, so takes never record it.
// Main thread only.

#include "recorder/capture/RecordingPhase.h"
#include "recorder/window/RecorderFloatingPanel.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace pierlane {

class FloatingPanelRole;
class OverlayPrivacyController;
class RecordingSession;
class SystemAppearance;
class VideoEditModel;

class RecorderFloatingController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool expanded READ expanded NOTIFY expandedChanged)

public:
    static constexpr int collapsedWidth = 212;
    static constexpr int expandedWidth = 340;
    static constexpr int panelHeight = 72;
    // A new panel sits this far above the bottom of the usable area, centred
    // by half its collapsed width.
    static constexpr int bottomDistance = 28;
    static constexpr int centringOffset = 106;
    // Kept inside the usable area when the width changes.
    static constexpr int screenMargin = 8;
    static constexpr int widthAnimationMilliseconds = 200;

    // One display: its whole area and the part windows may use.
    struct Screen {
        QRect frame;
        QRect visibleFrame;
    };

    // What the controller reads of the system; every member may be left
    // empty.
    struct Services {
        // The window manager's role the panel gets before each show; none:
        // the panel gets no role.
        FloatingPanelRole* windowRole = nullptr;
        // The capture-privacy registry the panel joins as a window left out
        // of captures; none: it is registered nowhere.
        OverlayPrivacyController* privacy = nullptr;
        // The displays, the main one first; none: the application's screens.
        std::function<QList<Screen>()> screens;
        // Where the pointer is; none: the pointer's place on the display.
        std::function<QPoint()> pointerLocation;
    };

    // `openRecorder` brings the recorder window forward. `appearance` gives
    // Reduce Motion and the controls' look; it outlives the controller.
    RecorderFloatingController(RecordingSession& session, VideoEditModel& editor, std::function<void()> openRecorder,
                               SystemAppearance& appearance, Services services, QObject* parent = nullptr);
    ~RecorderFloatingController() override;

    // The panel has its wide form and the view shows its extra buttons.
    bool expanded() const { return m_expanded; }

    // The controls are wanted: the panel follows the session's current
    // phase. Nothing while the application quits.
    void showControls();
    // Withdraws the request and hides the panel.
    void hideControls();
    // The view's "Open Recorder": hides the panel, then brings the recorder
    // window forward.
    void openRecorderWindow();
    // Shows or conceals the panel for `phase`.
    void update(RecordingPhase phase);
    // Switches a visible panel between its collapsed and expanded width,
    // growing and shrinking on its left side and kept inside the display.
    void setExpanded(bool expanded);

    // The panel once made (none before the first show).
    RecorderFloatingPanel* panel() const { return m_panel; }
    // The frame the panel has, or is animating to.
    QRect panelTargetFrame() const;
    bool reduceMotion() const;
    SystemAppearance& appearance() const { return m_appearance; }

signals:
    void expandedChanged(bool expanded);

private:
    void conceal();
    void makePanel();
    void setExpandedValue(bool expanded);
    QList<Screen> screens() const;
    // The display most of `frame` lies on.
    std::optional<Screen> screenOf(const QRect& frame) const;
    void animateFrame(const QRect& frame);

    RecordingSession& m_session;
    VideoEditModel& m_editor;
    std::function<void()> m_openRecorder;
    SystemAppearance& m_appearance;
    Services m_services;
    bool m_expanded = false;
    bool m_requested = false;
    QPointer<RecorderFloatingPanel> m_panel;
    QVariantAnimation* m_animation = nullptr;
    QRect m_targetFrame;
};

} // namespace pierlane
