#pragma once

#include <QPointer>

class QWindow;

namespace pierlane {

class AppNotifications;
class PermissionSettingsHandoff;

// The bracket around one permission request. Creating a session tells the
// rest of the application that a request has begun ("PierLane.permissionFocusBegan",
// posted on the notification centre it is given) and counts it as open on
// the settings hand-off it is given (PermissionSettingsHandoff::
// openPermissionRequests); while any session is open the notch, the
// companion panels and the desktop window presentations keep out of the way
// of the desktop's prompt.
// Finishing the last open session hands the keyboard focus back to the
// window that asked, but only when that cannot take the focus away from
// anything the user turned to meanwhile: the window must still be
// on screen in front of the user, the application active and in front, with
// no modal window, no sheet on the asking window and no other window of ours
// holding the focus (the dock panel aside). The session never shows, raises
// or un-minimises a window and never activates the application.
//
// A session that is dropped without finish() finishes when it is destroyed,
// so the count of open requests never stays raised. Main thread only.
class PermissionFocusSession {
public:
    // The dynamic property, true on the dock panel's window, by which the
    // session knows the panel: the panel is built far above this layer, and
    // it sets the mark on its own window.
    static constexpr const char* dockPanelProperty = "pierlaneDockPanel";

    // `window` is the window that has the keyboard focus at the moment of the
    // request (focusWindow(), which may be none); a window inside another
    // stands for the top-level window holding it. The dock panel is never an
    // origin. The session does not keep the window alive.
    // `handoff` is the trip to the desktop's settings: while it lasts no
    // focus moves, and its workspace tells which application is in front.
    // It also keeps the count of open sessions. The start of the session is
    // announced on `notifications`.
    PermissionFocusSession(PermissionSettingsHandoff& handoff, AppNotifications& notifications,
                           QWindow* window = nullptr);
    // The window that has the keyboard focus now, the usual origin: for
    // callers that hold no window of their own.
    static QWindow* focusWindow();
    ~PermissionFocusSession();
    PermissionFocusSession(const PermissionFocusSession&) = delete;
    PermissionFocusSession& operator=(const PermissionFocusSession&) = delete;

    // Ends the session once the request is over in any way. Only the first
    // call acts.
    void finish();

    // The top-level window focus would go back to; none when the request came
    // from the dock panel or from no window, or once that window is gone.
    QWindow* origin() const;
    bool isFinished() const { return m_finished; }
    // Whether finishing this session handed the focus back to its origin.
    bool returnedFocus() const { return m_returnedFocus; }

private:
    bool mayReturnFocus(QWindow* origin) const;

    PermissionSettingsHandoff& m_handoff;
    QPointer<QWindow> m_window;
    bool m_finished = false;
    bool m_returnedFocus = false;
};

} // namespace pierlane
