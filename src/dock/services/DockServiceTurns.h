#pragma once

// Binds an area's services to the store's turns. The owner of the services
// (the session, or a test) says what its area does at the start, at each
// re-decision and at the stop; the binding calls it for every later turn and,
// when the store's services already run, starts it and re-decides at once,
// so an owner made after the launch is not left idle until the next change.

#include "dock/model/DockServiceState.h"

#include <QMetaObject>
#include <QObject>

#include <functional>

namespace pierlane {

class DockStore;

struct DockServiceTurn {
    std::function<void(bool includingPersonalTimers)> started; // absent: nothing to start
    std::function<void(const DockServiceState& state)> synced; // absent: nothing follows the demand
    std::function<void()> stopped;                             // absent: nothing to stop
};

class DockServiceTurns {
public:
    // Follows `store` until `context` or the store goes away, or until
    // disconnect(). The catch-up starts without the personal timers: those
    // start only with the launch's own start.
    DockServiceTurns(DockStore& store, QObject* context, DockServiceTurn turn);
    ~DockServiceTurns();
    DockServiceTurns(const DockServiceTurns&) = delete;
    DockServiceTurns& operator=(const DockServiceTurns&) = delete;

    void disconnect();

private:
    QMetaObject::Connection m_started;
    QMetaObject::Connection m_synced;
    QMetaObject::Connection m_stopped;
};

} // namespace pierlane
