#pragma once

// Live sound through the sound-server streams built into the voice-capture
// module (the one that also records voice memos): the sound server's client
// library is mapped the first time a stream is opened, never by a process
// that opens none. A module that cannot be loaded answers like a source
// that cannot be opened.

#include "platform/BackendModule.h"
#include "platform/SoundInput.h"


namespace pierlane {

class ModuleSoundInput : public SoundInput {
public:
    // The module's file name and exported factory, as the build makes them.
    static constexpr const char* moduleFileName = "pierlane_voice_capture.so";
    static constexpr const char* factorySymbol = "pierlane_create_sound_input";
    // What the module's factory is: a new input of the session's sound
    // server, owned by the caller.
    using Factory = SoundInput* (*)();

    // Empty `folders`: the running executable's folder.
    explicit ModuleSoundInput(QStringList folders = {});
    ~ModuleSoundInput() override;

    // Any thread.
    std::unique_ptr<SoundInputStream> open(const QString& source, const Format& format, const QString& streamName,
                                           Sink sink, QString* failure) override;

    // Whether the module has been loaded (for checks that nothing is mapped
    // before a stream is opened).
    bool isLoaded() const;

private:
    BackendModuleObject<SoundInput> m_input;
};

} // namespace pierlane
