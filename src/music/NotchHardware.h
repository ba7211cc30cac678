#pragma once

// What the volume, mute and brightness keys do: the step rule, the record
// of the last change the keys made themselves (so the output's own change
// notice that follows is not shown twice), and the actions with their
// notices. Brightness moves to its target over a short eased ramp.
// Main thread only.

#include "music/NotchAudioFeedback.h"

#include <QObject>
#include <QPointF>
#include <QTimer>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace pierlane {

class AudioDevices;
class Backlight;
class BluetoothDevices;
class MediaKeys;

// What the keys and notices are read from and written to. Every member may
// be left empty; the comment says what stands in.
struct NotchHardwareEnvironment {
    std::shared_ptr<AudioDevices> audio;         // none: no output; volume keys do nothing
    std::shared_ptr<MediaKeys> keys;             // none: the keys stay with the desktop
    std::shared_ptr<Backlight> backlight;        // none: brightness keys do nothing
    std::shared_ptr<BluetoothDevices> bluetooth; // none: no connection notices
    std::function<double()> uptime;              // none: the monotonic clock, seconds
    std::function<bool()> reduceMotion;          // none: motion is not reduced
    std::function<std::optional<QPointF>()> pointer; // none: the cursor's position
};

namespace NotchHardwareKey {

inline constexpr double step = 1.0 / 16.0;
inline constexpr double fineStep = 1.0 / 64.0;

bool supported(int key);
bool isUp(int key);
// The next level from `current` for one press of `key`, 0 to 1.
double target(double current, int key, bool fine);

} // namespace NotchHardwareKey

// What the keys themselves last set.
struct NotchHUDEchoFilter {
    std::optional<double> level;
    bool muted = false;
    double time = -std::numeric_limits<double>::infinity();

    // Whether an output change to `muted` at `level`, seen at `now`, is the
    // one the keys just caused.
    bool matches(const NotchAudioState& state, double now) const;

    static constexpr double window = 0.6;
    static constexpr double tolerance = 0.04;
};

struct NotchBrightnessRamp {
    quint32 display = 0;
    double from = 0;
    double to = 0;
    double start = 0;
    double duration = 0;

    // The eased (cubic ease-out) value at `now`; `to` when the duration is
    // not positive.
    double value(double now) const;
    bool operator==(const NotchBrightnessRamp&) const = default;
};

class NotchHardwareControl : public QObject {
    Q_OBJECT
public:
    static constexpr double rampDuration = 0.15;
    static constexpr int rampIntervalMs = 8; // about 1/120 s
    static constexpr double shownLevelTolerance = 1.0 / 32.0;
    static constexpr double settledTolerance = 0.01;

    explicit NotchHardwareControl(NotchHardwareEnvironment environment, QObject* parent = nullptr);

    // Performs one press of `key`; the notice, or none when nothing was done
    // (the key then belongs to the desktop).
    std::optional<NotchAudioFeedback> apply(int key, bool fine);
    // Starts or redirects the ramp of `display` from `from` to `to`; false
    // when the brightness cannot be written.
    bool setBrightness(quint32 display, double from, double to);
    // One step of the ramp (the ramp timer calls it).
    void tickRamp();

    NotchHUDEchoFilter echo;
    // A display that ends its ramp away from the target reports the level it
    // really took here.
    std::function<void(const NotchAudioFeedback&)> onBrightnessSettled;

    const std::optional<NotchBrightnessRamp>& brightnessRamp() const { return m_ramp; }
    bool rampTimerRunning() const { return m_rampTimer.isActive(); }
    const NotchHardwareEnvironment& environment() const { return m_environment; }
    double now() const;

private:
    std::optional<NotchAudioFeedback> applyMute();
    std::optional<NotchAudioFeedback> applyVolume(int key, bool fine);
    std::optional<NotchAudioFeedback> applyBrightness(int key, bool fine);
    bool writeBrightness(quint32 display, double level);
    void stopRamp();

    NotchHardwareEnvironment m_environment;
    std::optional<NotchBrightnessRamp> m_ramp;
    QTimer m_rampTimer;
};

} // namespace pierlane
