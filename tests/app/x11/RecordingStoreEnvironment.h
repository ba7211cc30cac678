#pragma once

// The store environment of a recording trial: the application's own
// recording backends, with an in-memory defaults store and system dock.

#include "app/ApplicationRoot.h"
#include "dock/model/DockStore.h"
#include "platform/memory/MemorySystemDock.h"
#include "platform/memory/MemoryUserDefaults.h"

namespace pierlane::testsupport {

inline DockStoreEnvironment recordingStoreEnvironment(const ApplicationRoot::Backends& backends,
                                                      MemoryUserDefaults& defaults, MemorySystemDock& systemDock)
{
    DockStoreEnvironment environment;
    environment.defaults = &defaults;
    environment.systemDock = &systemDock;
    environment.screenFrames = backends.screenFrames.get();
    environment.soundInput = backends.soundInput.get();
    environment.mediaEncoder = backends.mediaEncoder.get();
    environment.camera = backends.camera.get();
    environment.captureDevices = backends.captureDevices.get();
    environment.recordingSavePanel = backends.recordingSavePanel.get();
    return environment;
}

} // namespace pierlane::testsupport
