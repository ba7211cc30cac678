/*
 * Applies volume and mute writes to a stored reading and logs those it accepts in `writes`. A
 * write is refused when it names another device, a control the test has closed, or a volume the
 * reading lacks; only setReading() emits changed().
 */
#include "platform/memory/MemoryAudioDevices.h"

#include <algorithm>

namespace pierlane {

bool MemoryAudioDevices::setVolume(quint32 device, int element, double level)
{
    if (device == 0 || device != m_reading.device || !settableVolumes.contains(element))
        return false;
    const bool present = element == 0 ? m_reading.volume.has_value()
                                       : (element <= 2 && m_reading.channelVolumes[size_t(element - 1)].has_value());
    if (!present)
        return false;
    // Logged with the level as asked, before the clamp: 1.5 is logged as 1.5 and stored as 1.0.
    writes.append({Write::Kind::volume, device, element, level});
    if (ignoresWrites)
        return true;
    const double value = std::clamp(level, 0.0, 1.0);
    if (element == 0) {
        m_reading.volume = value;
        for (std::optional<double>& channel : m_reading.channelVolumes) {
            if (channel)
                channel = value;
        }
    } else {
        m_reading.channelVolumes[size_t(element - 1)] = value;
        // The main volume follows as the mean of the channels present: with 0.2 and 0.6, setting
        // element 1 to 1.0 gives (1.0 + 0.6) / 2 = 0.8.
        if (m_reading.volume) {
            double sum = 0;
            int count = 0;
            for (const std::optional<double>& channel : m_reading.channelVolumes) {
                if (channel) {
                    sum += *channel;
                    ++count;
                }
            }
            if (count > 0)
                m_reading.volume = sum / count;
        }
    }
    return true;
}

bool MemoryAudioDevices::setMuted(quint32 device, bool muted)
{
    if (device == 0 || device != m_reading.device || !settableMute || !m_reading.muted)
        return false;
    writes.append({Write::Kind::mute, device, 0, muted ? 1.0 : 0.0});
    if (!ignoresWrites)
        m_reading.muted = muted;
    return true;
}

void MemoryAudioDevices::setReading(const AudioOutputReading& reading)
{
    m_reading = reading;
    emit changed();
}

} // namespace pierlane
