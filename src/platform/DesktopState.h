#pragma once

// What the window manager shows right now: the current desktop, the active
// window (whether it is full screen, where it lies, whose it is) and the
// managed windows. The readers are safe to call from any thread, so that a
// check that has to wait for the window manager can run off the main thread;
// the change signals come on the thread that owns the object.

#include <QList>
#include <QObject>
#include <QRect>

#include <optional>

namespace pierlane {

// One managed window.
struct DesktopWindow {
    quint32 id = 0;
    // The owning process, when the window names it.
    std::optional<qint64> pid;
    // The outer frame (decorations included) in global coordinates: origin at
    // the top left of the screen area, y down, in device pixels.
    QRect frame;
    bool fullscreen = false;
    // Minimised (iconified).
    bool hidden = false;
    // The desktop it is on; DesktopState::allDesktops for a sticky window;
    // none when the window does not say.
    std::optional<quint32> desktop;

    // Whether the window shows on `current` (a window without a desktop is
    // taken to show everywhere).
    bool isOnDesktop(quint64 current) const;

    bool operator==(const DesktopWindow&) const = default;
};

class DesktopState : public QObject {
    Q_OBJECT
public:
    static constexpr quint32 allDesktops = 0xFFFFFFFF;

    using QObject::QObject;

    // Connects to the window manager; false when this backend cannot. Opening
    // an open backend answers true.
    virtual bool open() = 0;
    // Disconnects; the readers answer nothing and no signal comes. Safe when
    // closed.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // The current desktop, when it can be read.
    virtual std::optional<quint64> currentDesktop() const = 0;
    // The window that has the focus, when there is one.
    virtual std::optional<DesktopWindow> activeWindow() const = 0;
    // The managed windows, bottom to top.
    virtual QList<DesktopWindow> windows() const = 0;

signals:
    // The desktop switched.
    void currentDesktopChanged();
    // Another window (or none) became active.
    void activeWindowChanged();
    // The active window entered or left full screen, or was minimised or
    // restored: on this system that is what a move between a desktop and a
    // full-screen Space looks like.
    void activeWindowStateChanged();
};

} // namespace pierlane
