/*
 * Stores volume settings in the order they are made and works out a track's volume from them on
 * request. Setting a volume and setting a ramp fill the same list, so one search serves both.
 */
#include "platform/MediaAudioMix.h"

namespace pierlane {

void MediaAudioMixInputParameters::setVolume(float volume, MediaTime time)
{
    // With no length, this range has no inside; the setting takes effect through the ended branch
    // of volume().
    m_ramps.push_back({volume, volume, {time, time}});
}

void MediaAudioMixInputParameters::setVolumeRamp(float startVolume, float endVolume, const MediaTimeRange& timeRange)
{
    m_ramps.push_back({startVolume, endVolume, timeRange});
}

float MediaAudioMixInputParameters::volume(MediaTime time) const
{
    const VolumeRamp* inside = nullptr;
    const VolumeRamp* ended = nullptr;
    // The loop runs to the end so that a later ramp replaces an earlier one; the <= below does the
    // same for equal ends.
    for (const VolumeRamp& ramp : m_ramps) {
        if (!ramp.timeRange.isValid())
            continue;
        if (ramp.timeRange.containsTime(time))
            inside = &ramp;
        else if (ramp.timeRange.end <= time && (!ended || ended->timeRange.end <= ramp.timeRange.end))
            ended = &ramp;
    }
    if (inside) {
        // A ramp from 1 to 0 over seconds 2 to 4, asked at second 3, gives f = 0.5 and volume 0.5.
        const double f = (time - inside->timeRange.start).seconds() / inside->timeRange.duration().seconds();
        return float(inside->startVolume + (double(inside->endVolume) - inside->startVolume) * f);
    }
    return ended ? ended->endVolume : 1.0f;
}

const MediaAudioMixInputParameters* MediaAudioMix::parameters(MediaTrackID trackID) const
{
    for (const MediaAudioMixInputParameters& parameters : inputParameters) {
        if (parameters.trackID() == trackID)
            return &parameters;
    }
    return nullptr;
}

float MediaAudioMix::volume(MediaTrackID trackID, MediaTime time) const
{
    const MediaAudioMixInputParameters* found = parameters(trackID);
    return found ? found->volume(time) : 1.0f;
}

} // namespace pierlane
