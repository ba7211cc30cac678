/*
 * Connects the given callbacks to the store's three service signals and, for a store already
 * running, plays the start and the first sync at once.
 */
#include "dock/services/DockServiceTurns.h"

#include "dock/model/DockStore.h"

#include <memory>

namespace pierlane {

DockServiceTurns::DockServiceTurns(DockStore& store, QObject* context, DockServiceTurn turn)
{
    // The connections share ownership of the callbacks, so these do not depend on this object's
    // lifetime.
    const auto shared = std::make_shared<DockServiceTurn>(std::move(turn));
    if (shared->started)
        m_started = QObject::connect(&store, &DockStore::servicesStarted, context,
                                     [shared](bool personal) { shared->started(personal); });
    if (shared->synced)
        m_synced = QObject::connect(&store, &DockStore::servicesSynced, context,
                                    [shared, &store] { shared->synced(store.serviceState()); });
    if (shared->stopped)
        m_stopped = QObject::connect(&store, &DockStore::servicesStopped, context, [shared] { shared->stopped(); });
    if (store.servicesRunning() && !store.isPreview()) {
        // Start comes before sync, the order in which an owner's callbacks expect them.
        if (shared->started)
            shared->started(false);
        if (shared->synced)
            shared->synced(store.serviceState());
    }
}

DockServiceTurns::~DockServiceTurns()
{
    disconnect();
}

void DockServiceTurns::disconnect()
{
    // A handle whose callback was absent is empty, and disconnecting it does nothing.
    QObject::disconnect(m_started);
    QObject::disconnect(m_synced);
    QObject::disconnect(m_stopped);
}

} // namespace pierlane
