#pragma once

// The pointer monitor on X11: raw motion events of the input extension
// (XInput 2) selected on the root window while someone follows the pointer,
// together with the ordinary motion and crossing events that reach the root
// (a warp moves no device and makes no raw motion, but these). Raw events
// reach every client that selects them, whichever window the pointer is over
// and whoever grabs it, and take nothing from anyone. They
// carry no position, so the position is asked of the server only when it is
// read: a resting pointer costs no wake-up and a moving one one announcement
// per batch of events. The monitor keeps a connection of its own; the
// selection is dropped with the last subscription.

#include "platform/PointerMonitor.h"

#include <QString>

#include <memory>

namespace pierlane {

class X11PointerMonitor : public PointerMonitor {
    Q_OBJECT
public:
    // Connects to `displayName` (":0"; empty: $DISPLAY). Without a display
    // subscriptions fail and the position is unknown.
    explicit X11PointerMonitor(const QString& displayName = {}, QObject* parent = nullptr);
    ~X11PointerMonitor() override;

    bool hasDisplay() const { return m_connection != nullptr; }

    std::optional<QPoint> position() const override;

    // Whether the X server holds a raw-motion selection of this monitor on
    // the root window, asked of the server itself.
    bool serverSelectsMotion() const;

protected:
    bool startWatching() override;
    void stopWatching() override;

private:
    struct Connection;

    void readEvents();

    std::unique_ptr<Connection> m_connection;
};

} // namespace pierlane
