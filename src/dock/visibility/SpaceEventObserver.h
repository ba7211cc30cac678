#pragma once

// Turns the window server's Space notices into the in-process notification
// "PierLane.windowServerSpaceChanged", whose object is the notice code
// (a quint32). The dock visibility controller owns one, starts it when it
// runs and stops it when it is suspended, the system sleeps or it stops.

#include "platform/Spaces.h"

#include <QList>
#include <QObject>

namespace pierlane {

class AppNotifications;

class SpaceEventObserver : public QObject {
    Q_OBJECT
public:
    // The codes asked for, in this order.
    static constexpr quint32 codes[] = {Spaces::willChangeCode, Spaces::changedCode, Spaces::changedAlternateCode};

    // `spaces` is not owned and must outlive the observer; the codes are
    // posted on `notifications`.
    SpaceEventObserver(Spaces& spaces, AppNotifications& notifications, QObject* parent = nullptr);

    // Opens the backend and registers every code, keeping those that were
    // accepted. Does nothing while started. When the backend cannot be opened
    // the observer stays stopped and posts nothing.
    void start();
    // Removes every registration and closes the backend. Safe while stopped.
    // Destroying the observer does not stop it; its owner calls stop() first.
    void stop();

    bool isStarted() const { return m_started; }
    // The codes that registered, in registration order.
    const QList<quint32>& registered() const { return m_registered; }

private:
    void notice(quint32 code);

    Spaces& m_spaces;
    AppNotifications& m_notifications;
    bool m_started = false;
    QList<quint32> m_registered;
    QMetaObject::Connection m_connection;
};

} // namespace pierlane
