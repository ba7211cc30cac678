#pragma once

// The store environment of a recording trial, with an in-memory defaults
// store and system dock, and the recorder beside it over the application's
// own recording backends.

#include "app/ApplicationRoot.h"
#include "dock/model/DockStore.h"
#include "platform/memory/MemorySystemDock.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "recorder/capture/RecorderServices.h"

namespace pierlane::testsupport {

inline DockStoreEnvironment recordingStoreEnvironment(MemoryUserDefaults& defaults, MemorySystemDock& systemDock)
{
    DockStoreEnvironment environment;
    environment.defaults = &defaults;
    environment.systemDock = &systemDock;
    return environment;
}

inline RecorderServices::Backends recordingBackends(const ApplicationRoot::Backends& backends)
{
    RecorderServices::Backends recorder;
    recorder.screenFrames = backends.screenFrames.get();
    recorder.soundInput = backends.soundInput.get();
    recorder.mediaEncoder = backends.mediaEncoder.get();
    recorder.camera = backends.camera.get();
    recorder.captureDevices = backends.captureDevices.get();
    recorder.savePanel = backends.recordingSavePanel.get();
    return recorder;
}

} // namespace pierlane::testsupport
