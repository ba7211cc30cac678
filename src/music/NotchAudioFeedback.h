#pragma once

// One volume, brightness, output-device or Bluetooth change shown in the
// notch: its text, its system symbol name and, for volume and brightness,
// the level from 0 to 1. Also the snapshot of the default output that such
// notices are made from, and the rule that turns two snapshots into one.

#include <QString>

#include <optional>

namespace pierlane {

class AudioDevices;

// The drawing a device notice asks for beside its title.
enum class NotchAudioAccessory { earbuds, headphones };

struct NotchAudioFeedback {
    QString title;
    QString symbol;
    std::optional<double> level;

    // Only a device notice (no level, symbol "headphones") has one: earbuds
    // for AirPods other than AirPods Max, headphones for everything else.
    std::optional<NotchAudioAccessory> accessory() const;

    friend bool operator==(const NotchAudioFeedback&, const NotchAudioFeedback&) = default;
};

struct NotchAudioState {
    // Nonzero id of the default output; 0 when there is none.
    quint32 device = 0;
    // The output's active port; empty without ports.
    QString port;
    // The active port is a headphone jack.
    bool headphonePort = false;
    QString name = QStringLiteral("Audio output");
    bool headphones = false;
    std::optional<double> level;
    bool muted = false;

    friend bool operator==(const NotchAudioState&, const NotchAudioState&) = default;

    // The notice for a change from `old` to `now`, or none.
    static std::optional<NotchAudioFeedback> feedback(const NotchAudioState& old, const NotchAudioState& now);
};

namespace NotchAudioHardware {

// The longest output or device name kept, in characters.
inline constexpr int nameLength = 36;

// One snapshot of the default output, from what `audio` last heard.
NotchAudioState read(const AudioDevices& audio);

// The first `length` characters of `text`, never splitting a character
// made of two UTF-16 units.
QString leading(const QString& text, int length);

// The notice texts shared by the key actions and the output changes.
QString volumeTitle(double level);

// The notices shared by the key actions and the output changes.
NotchAudioFeedback mutedNotice();
// A volume notice under `title`; silent when the level is known and 0.
NotchAudioFeedback volumeNotice(const QString& title, std::optional<double> level);
NotchAudioFeedback brightnessNotice(double level);

// Whether a device name reads like headphones, earbuds or a headset, in
// the user's locale's case folding.
bool looksLikeHeadphones(const QString& name);

} // namespace NotchAudioHardware

} // namespace pierlane
