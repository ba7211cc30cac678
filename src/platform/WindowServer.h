#pragma once

// The top-level windows of every application, as the window manager lists
// them, and the few things the dock does to one of them: bring it to the
// front, minimise it, ask it to close. Main thread only.

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

#include <optional>

namespace pierlane {

// One managed top-level window.
struct ServerWindow {
    quint32 id = 0;
    // The owning process, when the window names it; a process of
    // `clientMachine`, which need not be this machine.
    std::optional<qint64> pid;
    // The two parts of WM_CLASS: the instance ("resource name") and the class.
    QString wmClassInstance;
    QString wmClass;
    QString title;
    // The outer frame (decorations included) in global coordinates: origin at
    // the top left of the screen area, y down, in device pixels.
    QRect frame;
    // The desktop it is on; 0xFFFFFFFF for a sticky window; none when the
    // window does not say.
    std::optional<quint32> desktop;
    bool minimized = false;
    bool fullscreen = false;
    // The host the client runs on; empty when the window does not say.
    QString clientMachine;

    bool operator==(const ServerWindow&) const = default;
};

class WindowServer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Connects to the window manager; false when this backend cannot. Opening
    // an open backend answers true.
    virtual bool open() = 0;
    // Disconnects; the readers answer nothing, the actions fail and no signal
    // comes. Safe when closed.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // The managed windows in stacking order, bottom to top.
    virtual QList<ServerWindow> windows() const = 0;
    // The id of the window that has the focus, when there is one.
    virtual std::optional<quint32> activeWindow() const = 0;

    // The actions are requests to the window manager: they answer false when
    // `id` is no managed window (or the backend is closed), and the result
    // shows later, announced by changed().
    // Brings the window to the front and gives it the focus, switching to its
    // desktop first when it is on another one; a minimised window is
    // restored.
    virtual bool activate(quint32 id) = 0;
    virtual bool minimize(quint32 id) = 0;
    // Asks the window to close, as its close button would; the application
    // may ask the user first, or refuse.
    virtual bool close(quint32 id) = 0;

signals:
    // A window came or went, the stacking order or the active window changed,
    // or a window's name, state or desktop changed.
    void changed();
};

} // namespace pierlane
