#pragma once

// The desktop as an EWMH window manager publishes it. The backend opens its
// own connection to the X server and watches, on the root window,
// _NET_CURRENT_DESKTOP and _NET_ACTIVE_WINDOW, and on the active window its
// _NET_WM_STATE (full screen, hidden). The readers ask the server each time;
// they may run on any thread (the connection is shared under a lock).

#include "platform/DesktopState.h"

#include <QMutex>
#include <QString>

#include <memory>

namespace pierlane {

class X11EwmhAtoms;

class X11DesktopState : public DesktopState {
    Q_OBJECT
public:
    // `displayName` like ":0"; empty means $DISPLAY.
    explicit X11DesktopState(const QString& displayName = {}, QObject* parent = nullptr,
                             std::shared_ptr<X11EwmhAtoms> atoms = {});
    ~X11DesktopState() override;

    bool open() override;
    void close() override;
    bool isOpen() const override;

    std::optional<quint64> currentDesktop() const override;
    std::optional<DesktopWindow> activeWindow() const override;
    QList<DesktopWindow> windows() const override;

private:
    struct Connection;

    void processEvents();
    void scheduleProcessing() const;
    // Takes the events that have come in, with the lock held: what they
    // touched waits for processEvents, and a value they touched is read
    // again by the next reader.
    void takeEventsLocked() const;

    QString m_displayName;
    // The EWMH atoms shared with the session's other root connections.
    std::shared_ptr<X11EwmhAtoms> m_atoms;
    mutable QMutex m_mutex;
    std::unique_ptr<Connection> m_connection;
    // What the server last answered, while no announcement has touched it
    // since.
    struct Known {
        std::optional<quint64> desktop;
        quint32 active = 0;
        bool desktopValid = false;
        bool activeValid = false;
    };
    mutable Known m_known;
    // The properties the events taken so far touched, for processEvents.
    struct Touched {
        bool desktop = false;
        bool active = false;
        bool state = false;
    };
    mutable Touched m_touched;
    // What was last announced.
    std::optional<quint64> m_lastDesktop;
    quint32 m_lastActive = 0;
    bool m_lastFullscreen = false;
    bool m_lastHidden = false;
};

} // namespace pierlane
