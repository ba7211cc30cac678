#pragma once

// What the utility kit's tick asks of the application's clipboard history,
// and how the history's switches reach the dock's store. Inline, so that the
// services' own tests wire a history the same way without the application.

#include "clipboard/ClipboardManagerService.h"
#include "dock/model/DockStore.h"

#include <QObject>

#include <functional>

namespace pierlane {

// What the utility tick asks of the application's clipboard history. The
// root hands in its history's answers and calls DockStore::syncServices()
// when the history is switched on or off or paused. Absent members: no
// history asks anything of the tick.
struct DockUtilityClipboardTick {
    // Whether the history wants the tick's polls: it is on and does not
    // watch the pasteboard's own announcements of each change.
    std::function<bool()> polled;
    // Whether it is paused: a paused history still polls, but keeps no tick
    // alive while the dock is hidden.
    std::function<bool()> paused;
    // The poll on each tick and the suspension when the tick stops (neither
    // does anything while the history watches the pasteboard itself).
    std::function<void()> poll;
    std::function<void()> suspend;
};

// What the utility tick asks of `clipboard`, which outlives the kit.
inline DockUtilityClipboardTick utilityClipboardTick(ClipboardManagerService& clipboard)
{
    // A history that watches the pasteboard itself needs neither the tick's
    // polls nor its suspension.
    DockUtilityClipboardTick tick;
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
