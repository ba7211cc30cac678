#pragma once

// What the desktop session says about the privacy-sensitive things the
// application uses. X11 asks no one for these: each answer reports what is
// really there (a window manager that answers, a capture source, a
// notification daemon, the calendar store, a camera device), and the
// in-memory backend lets
// tests set every state. The reads may block briefly (each opens its own
// short connection) and are safe from any thread, so callers make them off
// the main thread. What a permission guide opens goes through the settings
// hand-off, not through here.

#include <QString>
#include <QUrl>

#include <optional>

namespace pierlane {

class PermissionProvider {
public:
    // The system's answer for one kind of access, before the monitor turns it
    // into an access state.
    enum class Status { notDetermined, restricted, denied, authorized, writeOnly, provisional };

    virtual ~PermissionProvider() = default;

    // Window access (what the dock needs to see and act on other
    // applications' windows): an EWMH window manager answers on the display,
    // that is `_NET_SUPPORTING_WM_CHECK` names a window that names itself and
    // the root window carries `_NET_CLIENT_LIST`.
    virtual bool windowAccess() = 0;
    // The microphone: `authorized` when a capture source (not a monitor of
    // an output) exists on the sound server, else `notDetermined`.
    virtual Status microphone() = 0;
    // The camera: `authorized` when a video device that captures frames
    // exists, else `notDetermined`.
    virtual Status camera() = 0;
    // Calendars and reminders: the state of the calendar store.
    virtual Status calendar() = 0;
    virtual Status reminders() = 0;
    // Notifications: `authorized` while a notification daemon owns
    // org.freedesktop.Notifications on the session bus, else `notDetermined`.
    virtual Status notifications() = 0;

    // Asks for microphone access and answers the state afterwards.
    virtual Status requestMicrophone() = 0;
    // Asks for camera access and answers the state afterwards.
    virtual Status requestCamera() = 0;
    // Asks for permission to post notifications. True when they can be
    // posted; false with the reason in `failure` when the request failed.
    virtual bool requestNotifications(QString* failure = nullptr) = 0;
};

} // namespace pierlane
