/*
 * Takes bounded snapshots of the default output and turns the difference between two of them into
 * at most one notice. A changed output outranks a changed mute state or level. A device notice is
 * later recognised by its missing level and its symbol, so the symbol text must stay the same
 * where it is set and where it is tested.
 */
#include "music/NotchAudioFeedback.h"

#include "platform/AudioDevices.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace pierlane {

std::optional<NotchAudioAccessory> NotchAudioFeedback::accessory() const
{
    if (level || symbol != QLatin1String("headphones"))
        return std::nullopt;
    // Case-insensitive comparison that follows the user's locale's folding.
    const QLocale locale;
    const QString folded = locale.toLower(title);
    if (!folded.contains(QLatin1String("airpod")))
        return NotchAudioAccessory::headphones;
    // "AirPods Max" folds to "airpods max" and gives headphones; "AirPods Pro" gives earbuds.
    return folded.contains(QLatin1String("max")) ? NotchAudioAccessory::headphones : NotchAudioAccessory::earbuds;
}

std::optional<NotchAudioFeedback> NotchAudioState::feedback(const NotchAudioState& old, const NotchAudioState& now)
{
    if (now.device == 0)
        return std::nullopt;
    // The name is not compared, so a rename alone gives no notice. A volume change that arrives
    // together with a new output is not announced separately.
    if (old.device != now.device || old.port != now.port || old.headphonePort != now.headphonePort) {
        return NotchAudioFeedback{now.name,
                                  now.headphones ? QStringLiteral("headphones") : QStringLiteral("speaker.wave.2"),
                                  std::nullopt};
    }
    if (old.muted == now.muted && old.level == now.level)
        return std::nullopt;
    // While muted, a level change repeats the muted notice instead of showing the new level.
    if (now.muted)
        return NotchAudioHardware::mutedNotice();
    if (!now.level)
        return NotchAudioHardware::volumeNotice(QStringLiteral("Volume"), std::nullopt);
    return NotchAudioHardware::volumeNotice(NotchAudioHardware::volumeTitle(*now.level), now.level);
}

namespace NotchAudioHardware {

namespace {

bool usable(const std::optional<double>& value)
{
    return value && std::isfinite(*value);
}

} // namespace

QString leading(const QString& text, int length)
{
    int units = 0;
    // A surrogate pair advances two units but counts as one character; an unpaired half at the end
    // advances one, keeping the index within the text.
    for (int characters = 0; characters < length && units < text.size(); ++characters)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    return text.left(units);
}

QString volumeTitle(double level)
{
    // Halves round away from zero.
    return QStringLiteral("Volume ") + QString::number(qint64(std::round(level * 100))) + QStringLiteral("%");
}

NotchAudioFeedback mutedNotice()
{
    return NotchAudioFeedback{QStringLiteral("Muted"), QStringLiteral("speaker.slash.fill"), 0.0};
}

NotchAudioFeedback volumeNotice(const QString& title, std::optional<double> level)
{
    // An unknown level is not silent and keeps the sounding speaker symbol.
    const bool silent = level && *level <= 0;
    return NotchAudioFeedback{title, silent ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.3.fill"),
                              level};
}

NotchAudioFeedback brightnessNotice(double level)
{
    return NotchAudioFeedback{QStringLiteral("Brightness"), QStringLiteral("sun.max.fill"), level};
}

bool looksLikeHeadphones(const QString& name)
{
    const QString folded = QLocale().toLower(name);
    return folded.contains(QLatin1String("airpod")) || folded.contains(QLatin1String("headphone"))
        || folded.contains(QLatin1String("headset")) || folded.contains(QLatin1String("earbud"));
}

NotchAudioState read(const AudioDevices& audio)
{
    const AudioOutputReading reading = audio.defaultOutput();
    NotchAudioState state;
    if (reading.device == 0)
        return state;
    state.device = reading.device;
    const QString name = leading(reading.name, nameLength);
    if (!name.isEmpty())
        state.name = name;
    state.port = reading.port;
    state.headphonePort = reading.headphonePort;
    // Uses the name after it was cut, so a telling word beyond the limit is not seen.
    state.headphones = state.headphonePort || looksLikeHeadphones(state.name);
    if (usable(reading.volume)) {
        state.level = std::clamp(*reading.volume, 0.0, 1.0);
    } else {
        double sum = 0;
        int count = 0;
        for (const std::optional<double>& channel : reading.channelVolumes) {
            if (usable(channel)) {
                sum += *channel;
                ++count;
            }
        }
        // The mean is clamped, not each channel: 1.4 and 0.4 give 0.9. Without a usable channel
        // the level stays unknown.
        if (count > 0)
            state.level = std::clamp(sum / count, 0.0, 1.0);
    }
    state.muted = reading.muted.value_or(false);
    return state;
}

} // namespace NotchAudioHardware

} // namespace pierlane
