#pragma once

// How the application's clipboard history is wired to the dock's store,
// which knows it only through its utility tick: the tick polls the history
// unless the history watches the pasteboard's own announcements of each
// change, and switching the history on or off or pausing it re-decides the
// store's services. Inline, so that the store's own tests wire a history the
// same way without the application.

#include "clipboard/ClipboardManagerService.h"
#include "dock/model/DockStore.h"

#include <QObject>

namespace pierlane {

// What the store's utility tick asks of `clipboard`, which outlives the store.
inline DockStoreClipboardTick storeClipboardTick(ClipboardManagerService& clipboard)
{
    // A history that watches the pasteboard itself needs neither the tick's
    // polls nor its suspension.
    DockStoreClipboardTick tick;
    tick.polled = [&clipboard] { return clipboard.enabled() && !clipboard.watchesChanges(); };
    tick.paused = [&clipboard] { return clipboard.paused(); };
    tick.poll = [&clipboard] {
        if (!clipboard.watchesChanges())
            clipboard.pollFromExistingTimer();
    };
    tick.suspend = [&clipboard] {
        if (!clipboard.watchesChanges())
            clipboard.suspend();
    };
    return tick;
}

// A polled history keeps the utility tick alive while it records: each of
// its switches re-decides the store's services once the change has settled.
// The connections end with the store.
inline void followClipboardSwitches(DockStore& store, ClipboardManagerService& clipboard)
{
    for (const auto changed : {&ClipboardManagerService::enabledChanged, &ClipboardManagerService::pausedChanged})
        QObject::connect(&clipboard, changed, &store, [&store] { store.syncServices(); }, Qt::QueuedConnection);
}

} // namespace pierlane
