#pragma once

// A recorder beside a test's store, wired as the application's delegate
// wires its own: over the store's user defaults, with the store's screen
// recording checker and permission provider and its workspace's sleep. The
// capture backends are the ones `backends` names (in-memory stand-ins for
// the rest).

#include "dock/model/DockStore.h"
#include "dock/model/PermissionMonitor.h"
#include "recorder/capture/RecorderServices.h"

#include <memory>

namespace pierlane::testsupport {

inline std::unique_ptr<RecorderServices> storeRecorder(DockStore& store,
                                                       RecorderServices::Backends backends = RecorderServices::Backends())
{
    if (PermissionMonitor* permissions = store.permissions()) {
        backends.screenAccess = permissions->screenCapture();
        backends.permissions = permissions->provider();
    }
    backends.workspace = store.workspace();
    return std::make_unique<RecorderServices>(*store.defaults(), std::move(backends));
}

} // namespace pierlane::testsupport
