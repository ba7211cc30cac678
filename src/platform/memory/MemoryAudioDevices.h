#pragma once

// A sound output held in memory: tests set the reading, choose which writes
// succeed and read back every write that was made. A successful write
// changes the reading the way a sound server would, without a `changed`
// notice; `setReading` notices like the server.

#include "platform/AudioDevices.h"

#include <QList>
#include <QSet>

namespace pierlane {

class MemoryAudioDevices final : public AudioDevices {
    Q_OBJECT
public:
    struct Write {
        enum class Kind { volume, mute };
        Kind kind = Kind::volume;
        quint32 device = 0;
        int element = 0;
        double value = 0; // the level, or 1/0 for mute
        bool operator==(const Write&) const = default;
    };

    using AudioDevices::AudioDevices;

    AudioOutputReading defaultOutput() const override { return m_reading; }
    bool ready() const override { return isReady; }
    bool setVolume(quint32 device, int element, double level) override;
    bool setMuted(quint32 device, bool muted) override;

    // Replaces the reading and emits `changed`.
    void setReading(const AudioOutputReading& reading);
    // Replaces the reading silently.
    void replaceReading(const AudioOutputReading& reading) { m_reading = reading; }

    // The volume elements that accept writes (0, 1, 2); all by default.
    QSet<int> settableVolumes{0, 1, 2};
    bool settableMute = true;
    // A successful write leaves the reading as it was (the device did not
    // take the level).
    bool ignoresWrites = false;
    // Whether the reading counts as the server's answer yet.
    bool isReady = true;
    QList<Write> writes;

private:
    AudioOutputReading m_reading;
};

} // namespace pierlane
