#pragma once

// The permission answers of this desktop. X11 asks no one, so each answer
// reports what is really there:
// - window access: an EWMH window manager answers on the display;
// - microphone: the sound server (PulseAudio, or PipeWire through its
//   PulseAudio service) has a capture source that is not a monitor of an
//   output, asked through the read the provider is handed (the sound
//   server's client library lives with its backend, not here);
// - camera: a V4L2 device node that captures video frames;
// - calendars and reminders: the calendar store folder in the data folder;
// - notifications: a daemon owns org.freedesktop.Notifications on the
//   session bus.
// The guide asks every few seconds, so the display and the session bus are
// asked over one connection each, opened at the first read and kept while
// they answer (a connection that broke or let a reply run past its deadline
// is replaced at the next read). The display's connection follows the
// root's properties and the manager's window, so a read waits for the
// display only after it told of a change, and then for one round trip: the
// root's claims, the claim of the manager found last and the sound server's
// name are asked together. Each read gives up after a short deadline,
// so it never hangs on a silent server. Once the notifications name was
// asked for, the bus's announcements of its owner are followed on the thread
// that made the provider, and reads from other threads take that answer
// instead of a call (asked again at most every half minute). Reads may come
// from any thread, one at a time. There are no privacy panes to open.

#include "platform/PermissionProvider.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QDBusServiceWatcher;
class QThread;

namespace pierlane {

class X11ShortConnection;

class LinuxPermissionProvider : public PermissionProvider {
public:
    // What each read talks to. An empty value means the session's own,
    // looked up from the environment at each read ($DISPLAY, the sound
    // server libpulse finds by itself, $DBUS_SESSION_BUS_ADDRESS or
    // $XDG_RUNTIME_DIR/bus).
    struct Endpoints {
        QString display;           // ":0"
        QString soundServer;       // "unix:/run/user/1000/pulse/native"
        QString sessionBusAddress; // "unix:path=/run/user/1000/bus"
        QString deviceFolder;      // where the video device nodes are; empty: "/dev"
    };

    // How long one read may wait for its server.
    static constexpr std::chrono::milliseconds deadline{2000};
    // How long the followed owner of a name stands in for asking the bus: a
    // change announced before the watch was in place is seen at the latest
    // then.
    static constexpr std::chrono::seconds watchTrust{30};
    // How long the display's answer about a sound server's name, asked with
    // the window read, stands in for asking again: the microphone's read
    // follows the window read at once.
    static constexpr std::chrono::milliseconds soundServerTrust{250};

    // Said by requestNotifications() when no daemon takes notifications.
    static inline const QString noNotificationServiceText =
        QStringLiteral("No notification service is running in this session.");

    // Whether the sound server at `soundServer` (empty: the session's own)
    // lists a capture source that is not a monitor, answered within
    // `deadline` (PulseCaptureSources::present, or the sound-server module's).
    using CaptureSourceRead = std::function<bool(const QString& soundServer, std::chrono::milliseconds deadline)>;

    // Opens a connection to the display named (":0"; empty: $DISPLAY) for
    // the window-access reads; by default a real one.
    using DisplayOpen = std::function<std::unique_ptr<X11ShortConnection>(const QString& display)>;

    LinuxPermissionProvider();
    // Without `captureSources` the microphone is never found (notDetermined).
    explicit LinuxPermissionProvider(Endpoints endpoints, CaptureSourceRead captureSources = {},
                                     DisplayOpen openDisplay = {});
    ~LinuxPermissionProvider() override;
    LinuxPermissionProvider(const LinuxPermissionProvider&) = delete;
    LinuxPermissionProvider& operator=(const LinuxPermissionProvider&) = delete;

    // Root's `_NET_SUPPORTING_WM_CHECK` names a window whose own
    // `_NET_SUPPORTING_WM_CHECK` names itself, and the root carries
    // `_NET_CLIENT_LIST`. False without a display.
    bool windowAccess() override;
    // `authorized` when a source is not a monitor of a sink; otherwise, and
    // without a server, `notDetermined`. Never starts a sound server. The
    // server is asked only when one could answer: an address given (the
    // endpoint, $PULSE_SERVER, a client configuration's server or local
    // connection, a PULSE_SERVER published on the display) or a native
    // socket in the runtime folder or the system one; otherwise the sound
    // server's client library is not even loaded.
    Status microphone() override;
    // `authorized` when a video node captures frames (V4l2Cameras::present),
    // otherwise `notDetermined`.
    Status camera() override;
    // The folder "Calendars" in the data folder: a folder that can be listed
    // is `authorized`, a missing one `notDetermined`, anything else in its
    // place (a file, a dangling link, a folder that cannot be read)
    // `denied`.
    Status calendar() override;
    Status reminders() override;
    // `authorized` while the name has an owner; `notDetermined` otherwise or
    // without a bus.
    Status notifications() override;

    // Nothing here prompts: the answer is a fresh read.
    Status requestMicrophone() override;
    Status requestCamera() override;
    // True when a daemon owns the notifications name; otherwise false with
    // noNotificationServiceText.
    bool requestNotifications(QString* failure = nullptr) override;

    // This desktop has no privacy panes: opens nothing, answers false.

private:
    QString sessionBusAddress() const;
    bool windowManagerAnswers();
    bool soundServerFindable();
    // Whether the display's root window names a sound server.
    bool displayNamesSoundServer();
    // Whether the display told of a change since the last read (or can no
    // longer tell); with m_displayLock held.
    bool displayToldOfChange(X11ShortConnection& connection);
    // The kept display connection, opened anew when it broke or the display
    // changed; with m_displayLock held.
    X11ShortConnection& keptDisplay();
    bool nameHasOwner(const QString& service);
    // With m_busLock held.
    void dropWatch();

    Endpoints m_endpoints;
    CaptureSourceRead m_captureSources;
    DisplayOpen m_openDisplay;

    // The kept display connection, the display it was opened for and the
    // atoms found on it (an atom, once there, stays for the server's life).
    std::mutex m_displayLock;
    std::unique_ptr<X11ShortConnection> m_display;
    QString m_displayName;
    quint32 m_checkAtom = 0;
    quint32 m_clientListAtom = 0;
    // The manager's window the last read found claiming the display, asked
    // again with the root's properties; none when there was no manager.
    quint32 m_manager = 0;
    // Whether a sound server has published its name on the display, and
    // when the display was last asked while it had not.
    bool m_soundServerNamed = false;
    std::optional<std::chrono::steady_clock::time_point> m_soundServerAsked;
    // Whether the root's property changes are followed on the connection,
    // and the last answer, standing while the display tells of no change.
    bool m_followingRoot = false;
    bool m_answerKept = false;
    bool m_keptAnswer = false;

    // The kept bus connection: its name among the process's connections and
    // the address it was opened for.
    std::mutex m_busLock;
    QString m_busName;
    QString m_busAddress;
    // The thread that made the provider, where the watch lives.
    QThread* m_home = nullptr;
    // The watch of the one name asked for on the kept connection, the owner
    // it last saw (shared with the watch, which may outlive the provider by a
    // turn of its thread's loop) and when the bus itself was last asked.
    QDBusServiceWatcher* m_watch = nullptr;
    QString m_watchedService;
    std::shared_ptr<std::atomic<bool>> m_watchedOwned;
    std::chrono::steady_clock::time_point m_lastAsked;
};

} // namespace pierlane
