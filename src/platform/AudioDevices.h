#pragma once

// The sound output the desktop plays through: what the default output is
// (its name, the port it plays on, its volume and mute) and the two writes
// the media keys make. Reads answer from what the sound server last told
// us and never wait for it; `changed` comes on the main thread whenever the
// default output, its port, its volume or its mute changed.
//
// The app's backend follows the PulseAudio default sink; the in-memory one
// lets tests set every value.

#include <QObject>
#include <QString>

#include <array>
#include <optional>

namespace pierlane {

struct AudioOutputReading {
    // A number that stays the same while the same output stays the default;
    // 0 when there is no default output.
    quint32 device = 0;
    // The output's human name ("Built-in Audio Analog Stereo"); empty when
    // it has none.
    QString name;
    // The active port's name ("analog-output-headphones"); empty when the
    // output has no ports.
    QString port;
    // The active port is a headphone or headset jack.
    bool headphonePort = false;
    // The whole output's volume 0 to 1 (the mean of its channels); absent
    // when it has no readable volume.
    std::optional<double> volume;
    // The volumes of the first two channels, each absent when the output
    // has no such channel.
    std::array<std::optional<double>, 2> channelVolumes;
    // Absent when the output has no mute control.
    std::optional<bool> muted;

    bool operator==(const AudioOutputReading&) const = default;
};

class AudioDevices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual AudioOutputReading defaultOutput() const = 0;
    // Whether the reading is the sound server's answer yet (or what stands
    // for none, once it is known that none will come); before that the
    // reading says nothing about the output. `changed` follows when it
    // becomes ready.
    virtual bool ready() const { return true; }
    // Sets the volume of `device` (the current default output) to `level`,
    // 0 to 1: `element` 0 sets every channel, 1 and 2 the first or second
    // channel alone. False when `device` is not the default output, it
    // lacks that volume, or the request could not be sent.
    virtual bool setVolume(quint32 device, int element, double level) = 0;
    // False when `device` is not the default output, it has no mute control
    // or the request could not be sent.
    virtual bool setMuted(quint32 device, bool muted) = 0;

signals:
    void changed();
};

} // namespace pierlane
