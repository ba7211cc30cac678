#pragma once

// The default output through the sound-server module (BackendModuleEntries.h):
// libpulse and the libraries it brings are mapped only once something asks
// about the output, never by a process that does not (the helper modes, a
// dock whose notch shows no output notices).
//
// The first call asks for the module on the next turn of the event loop, so
// that no read waits on the loader: until the backend is there the reading
// is not ready and writes fail, as before the sound server's first answer,
// and `changed` follows the backend's own once it is. A module that cannot
// be loaded reads like a session without a sound server: ready, with no
// output. Main thread.

#include "platform/AudioDevices.h"
#include "platform/BackendModule.h"

#include <QStringList>

#include <memory>

namespace pierlane {

class ModuleAudioDevices final : public AudioDevices {
    Q_OBJECT
public:
    // `server`: the sound server's address, empty for the session's own.
    // Empty `folders`: the running executable's folder.
    explicit ModuleAudioDevices(QString server = {}, QStringList folders = {}, QObject* parent = nullptr);
    ~ModuleAudioDevices() override;

    AudioOutputReading defaultOutput() const override;
    bool ready() const override;
    bool setVolume(quint32 device, int element, double level) override;
    bool setMuted(quint32 device, bool muted) override;

    // Loads the module and makes the backend now, if that was not done or
    // tried yet.
    void load();
    // Whether the backend is there (for checks that nothing is mapped before
    // the output is asked about).
    bool isLoaded() const { return bool(m_devices); }

private:
    void loadSoon() const;

    const QString m_server;
    BackendModule m_module;
    std::unique_ptr<AudioDevices> m_devices;
    bool m_tried = false;
    mutable bool m_loadPending = false;
};

} // namespace pierlane
