#pragma once

// The sound server's capture sources that are not monitors: whether there is
// one (the desktop's microphone permission) and which they are (the
// microphones a recording can take), read through the sound-server module
// (BackendModuleEntries.h), which the first read loads from whichever thread
// makes it. Without the module no capture source is found. A callable for
// LinuxPermissionProvider::CaptureSourceRead; copies share the module. Any
// thread.

#include "platform/CaptureDevices.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace pierlane {

class BackendModule;

class ModuleCaptureSources {
public:
    // Empty `folders`: the running executable's folder.
    explicit ModuleCaptureSources(QStringList folders = {});

    // `server`: the sound server's address, empty for the session's own.
    bool operator()(const QString& server, std::chrono::milliseconds deadline) const;
    // The sources, the server's default first (PulseCaptureSources::sources);
    // empty without the module or an answer in time.
    QList<CaptureDevice> sources(const QString& server, std::chrono::milliseconds deadline) const;

    // Whether a read has loaded the module yet.
    bool isLoaded() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace pierlane
