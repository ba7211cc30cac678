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
    return folded.contains(QLatin1String("max")) ? NotchAudioAccessory::headphones : NotchAudioAccessory::earbuds;
}

std::optional<NotchAudioFeedback> NotchAudioState::feedback(const NotchAudioState& old, const NotchAudioState& now)
{
    if (now.device == 0)
        return std::nullopt;
    if (old.device != now.device || old.source != now.source) {
        return NotchAudioFeedback{now.name,
                                  now.headphones ? QStringLiteral("headphones") : QStringLiteral("speaker.wave.2"),
                                  std::nullopt};
    }
    if (old.muted == now.muted && old.level == now.level)
        return std::nullopt;
    if (now.muted)
        return NotchAudioFeedback{QStringLiteral("Muted"), QStringLiteral("speaker.slash.fill"), 0.0};
    if (!now.level)
        return NotchAudioFeedback{QStringLiteral("Volume"), QStringLiteral("speaker.wave.3.fill"), std::nullopt};
    const double level = *now.level;
    return NotchAudioFeedback{NotchAudioHardware::volumeTitle(level),
                              level <= 0 ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.3.fill"),
                              level};
}

namespace NotchAudioHardware {

namespace {

// A stable nonzero code for a port name other than a headphone jack's.
quint32 portCode(const QString& port)
{
    quint32 hash = 2166136261u; // FNV-1a over the UTF-8 bytes
    for (const char byte : port.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    if (hash == 0 || hash == headphoneSource)
        hash ^= 0x5f5f5f5fu;
    return hash;
}

bool usable(const std::optional<double>& value)
{
    return value && std::isfinite(*value);
}

} // namespace

QString leading(const QString& text, int length)
{
    int units = 0;
    for (int characters = 0; characters < length && units < text.size(); ++characters)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    return text.left(units);
}

QString volumeTitle(double level)
{
    // Halves round away from zero.
    return QStringLiteral("Volume ") + QString::number(qint64(std::round(level * 100))) + QStringLiteral("%");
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
    state.source = reading.headphonePort ? headphoneSource : (reading.port.isEmpty() ? 0 : portCode(reading.port));
    const QString lower = state.name.toLower();
    state.headphones = state.source == headphoneSource || lower.contains(QLatin1String("airpod"))
        || lower.contains(QLatin1String("headphone")) || lower.contains(QLatin1String("headset"))
        || lower.contains(QLatin1String("earbud"));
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
        if (count > 0)
            state.level = std::clamp(sum / count, 0.0, 1.0);
    }
    state.muted = reading.muted.value_or(false);
    return state;
}

} // namespace NotchAudioHardware

} // namespace pierlane
