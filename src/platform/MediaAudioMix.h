#pragma once

// How loud each sound track of a composition plays over time: per track, a
// list of volume settings, each either a volume set at a time or a linear
// ramp over a stretch of time. The render build sets the source's volume and
// the fades of the extra sound; the player and the exporter ask volume(at:)
// for every stretch of samples they mix.
//
// Values, readable from any thread.

#include "platform/MediaAsset.h"
#include "platform/MediaTime.h"

#include <optional>
#include <vector>

namespace pierlane {

class MediaAudioMixInputParameters {
public:
    // Volume goes linearly from `startVolume` to `endVolume` over
    // `timeRange`, then holds at `endVolume`. A volume set at a time is a
    // ramp of no length.
    struct VolumeRamp {
        float startVolume = 1;
        float endVolume = 1;
        MediaTimeRange timeRange;

        friend bool operator==(const VolumeRamp&, const VolumeRamp&) = default;
    };

    explicit MediaAudioMixInputParameters(MediaTrackID trackID = invalidMediaTrackID)
        : m_trackID(trackID)
    {
    }

    MediaTrackID trackID() const { return m_trackID; }
    void setTrackID(MediaTrackID trackID) { m_trackID = trackID; }

    // `volume` (1 is the track as recorded) from `time` on.
    void setVolume(float volume, MediaTime time);
    void setVolumeRamp(float startVolume, float endVolume, const MediaTimeRange& timeRange);
    // In the order they were set.
    const std::vector<VolumeRamp>& volumeRamps() const { return m_ramps; }

    // The volume at `time`: inside a ramp (start <= time < end) the ramp's
    // value there, the last set winning where ramps overlap; otherwise the
    // end volume of the setting that ended last at or before `time` (the
    // last set among those ending together); 1 before every setting.
    float volume(MediaTime time) const;

    friend bool operator==(const MediaAudioMixInputParameters&, const MediaAudioMixInputParameters&) = default;

private:
    MediaTrackID m_trackID;
    std::vector<VolumeRamp> m_ramps;
};

struct MediaAudioMix {
    // Tracks without parameters play at volume 1.
    std::vector<MediaAudioMixInputParameters> inputParameters;

    // The first parameters of `trackID`, or null.
    const MediaAudioMixInputParameters* parameters(MediaTrackID trackID) const;
    // That track's volume at `time` (1 without parameters).
    float volume(MediaTrackID trackID, MediaTime time) const;

    friend bool operator==(const MediaAudioMix&, const MediaAudioMix&) = default;
};

} // namespace pierlane
