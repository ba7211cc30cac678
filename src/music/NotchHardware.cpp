#include "music/NotchHardware.h"

#include "foundation/MonotonicClock.h"
#include "platform/AudioDevices.h"
#include "platform/Backlight.h"
#include "platform/MediaKeys.h"

#include <QCursor>

#include <algorithm>

namespace pierlane {

namespace NotchHardwareKey {

bool supported(int key)
{
    return key == MediaKeyCode::soundUp || key == MediaKeyCode::soundDown || key == MediaKeyCode::mute
        || key == MediaKeyCode::brightnessUp || key == MediaKeyCode::brightnessDown;
}

bool isUp(int key)
{
    return key == MediaKeyCode::soundUp || key == MediaKeyCode::brightnessUp;
}

double target(double current, int key, bool fine)
{
    const double amount = fine ? fineStep : step;
    return std::clamp(isUp(key) ? current + amount : current - amount, 0.0, 1.0);
}

} // namespace NotchHardwareKey

bool NotchHUDEchoFilter::matches(const NotchAudioState& state, double now) const
{
    const double age = now - time;
    if (!(age >= 0 && age <= window) || muted != state.muted)
        return false;
    return !level || (state.level && std::abs(*state.level - *level) <= tolerance);
}

double NotchBrightnessRamp::value(double now) const
{
    if (!(duration > 0))
        return to;
    const double progress = (now - start) / duration;
    const double h = progress < 0 ? 1.0 : 1.0 - std::min(progress, 1.0);
    return from + (to - from) * (1.0 - h * h * h);
}

NotchHardwareControl::NotchHardwareControl(NotchHardwareEnvironment environment, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    m_rampTimer.setTimerType(Qt::PreciseTimer);
    m_rampTimer.setInterval(rampIntervalMs);
    connect(&m_rampTimer, &QTimer::timeout, this, &NotchHardwareControl::tickRamp);
}

double NotchHardwareControl::now() const
{
    return m_environment.uptime ? m_environment.uptime() : monotonicSeconds();
}

std::optional<NotchAudioFeedback> NotchHardwareControl::apply(int key, bool fine)
{
    if (!NotchHardwareKey::supported(key))
        return std::nullopt;
    if (key == MediaKeyCode::mute)
        return applyMute();
    if (key == MediaKeyCode::soundUp || key == MediaKeyCode::soundDown)
        return applyVolume(key, fine);
    return applyBrightness(key, fine);
}

std::optional<NotchAudioFeedback> NotchHardwareControl::applyMute()
{
    if (!m_environment.audio)
        return std::nullopt;
    AudioDevices& audio = *m_environment.audio;
    const NotchAudioState state = NotchAudioHardware::read(audio);
    if (state.device == 0)
        return std::nullopt;
    const bool muted = !state.muted;
    if (!audio.setMuted(state.device, muted))
        return std::nullopt;
    echo = {state.level, muted, now()};
    if (muted)
        return NotchAudioHardware::mutedNotice();
    return NotchAudioHardware::volumeNotice(QStringLiteral("Volume"), state.level);
}

std::optional<NotchAudioFeedback> NotchHardwareControl::applyVolume(int key, bool fine)
{
    if (!m_environment.audio)
        return std::nullopt;
    AudioDevices& audio = *m_environment.audio;
    const NotchAudioState state = NotchAudioHardware::read(audio);
    if (state.device == 0 || !state.level)
        return std::nullopt;
    const double target = NotchHardwareKey::target(*state.level, key, fine);
    bool written = audio.setVolume(state.device, 0, target);
    if (!written) {
        // Without a whole-output volume, each channel that takes the level will do.
        for (int element : {1, 2})
            written = audio.setVolume(state.device, element, target) || written;
    }
    if (!written)
        return std::nullopt;
    if (state.muted)
        audio.setMuted(state.device, false); // a volume key unmutes
    const NotchAudioState after = NotchAudioHardware::read(audio);
    const double shown = after.level && std::abs(*after.level - target) <= shownLevelTolerance ? *after.level : target;
    echo = {target, false, now()};
    return NotchAudioHardware::volumeNotice(QStringLiteral("Volume"), shown);
}

std::optional<NotchAudioFeedback> NotchHardwareControl::applyBrightness(int key, bool fine)
{
    Backlight* backlight = m_environment.backlight.get();
    if (!backlight || !backlight->available())
        return std::nullopt;
    std::optional<QPointF> pointer;
    if (m_environment.pointer)
        pointer = m_environment.pointer();
    else
        pointer = QPointF(QCursor::pos());
    const std::optional<quint32> display = backlight->display(pointer);
    if (!display)
        return std::nullopt;
    const std::optional<double> current = backlight->brightness(*display);
    if (!current || !std::isfinite(*current))
        return std::nullopt;
    // Quick presses add up from where a running ramp is heading.
    const double base = m_ramp && m_ramp->display == *display ? m_ramp->to : *current;
    const double target = NotchHardwareKey::target(base, key, fine);
    if (!setBrightness(*display, *current, target))
        return std::nullopt;
    return NotchAudioHardware::brightnessNotice(target);
}

bool NotchHardwareControl::writeBrightness(quint32 display, double level)
{
    return m_environment.backlight && m_environment.backlight->setBrightness(display, level);
}

void NotchHardwareControl::stopRamp()
{
    m_rampTimer.stop();
    m_ramp.reset();
}

bool NotchHardwareControl::setBrightness(quint32 display, double from, double to)
{
    if (!m_environment.backlight || !m_environment.backlight->available())
        return false;
    if (m_environment.reduceMotion && m_environment.reduceMotion()) {
        stopRamp();
        return writeBrightness(display, to);
    }
    const double time = now();
    const double start = m_ramp && m_ramp->display == display ? m_ramp->value(time) : from;
    m_ramp = NotchBrightnessRamp{display, start, to, time, rampDuration};
    if (!writeBrightness(display, m_ramp->value(time))) {
        stopRamp();
        return false;
    }
    if (!m_rampTimer.isActive())
        m_rampTimer.start();
    return true;
}

void NotchHardwareControl::tickRamp()
{
    if (!m_ramp || !m_environment.backlight || !m_environment.backlight->available()) {
        stopRamp();
        return;
    }
    const double time = now();
    const NotchBrightnessRamp ramp = *m_ramp;
    if (!writeBrightness(ramp.display, ramp.value(time))) {
        stopRamp();
        return;
    }
    if (time - ramp.start < ramp.duration)
        return;
    stopRamp();
    const std::optional<double> reached = m_environment.backlight->brightness(ramp.display);
    if (!reached || !std::isfinite(*reached) || std::abs(*reached - ramp.to) <= settledTolerance)
        return;
    if (onBrightnessSettled)
        onBrightnessSettled(NotchAudioHardware::brightnessNotice(*reached));
}

} // namespace pierlane
