#pragma once

// The sound of an asset as it plays: every audio track's segments read from
// their files, re-timed to their scene's speed through a time stretch (the
// pitch kept), scaled by the mix's volume at each sample and summed into
// one stream of interleaved float samples at a fixed rate and layout (48 kHz
// stereo unless asked otherwise). The preview player pulls its sound from
// it; it is the one place that turns a composition and its mix into sound.
//
// Pulling stretches in order is cheap: each track keeps its reader and its
// stretcher open between calls. A pull that does not start where the last
// one ended (a seek) reopens them at the new time.
//
// Errors: a reader's MediaAssetError leaves mix() unchanged, so the caller
// can show its sentence. A speed the stretch refuses plays as silence, and
// refusedSpeed() says so.
//
// Threads: made on any thread, then used by one thread at a time.

#include "platform/MediaAsset.h"
#include "platform/MediaAudioMix.h"
#include "platform/MediaTime.h"

#include <deque>
#include <memory>
#include <vector>

namespace pierlane {

class MediaAssetReader;
class MediaAudioReader;
class MediaAudioTimeStretch;
class MediaAudioTimeStretcher;
struct MediaCompositionSegment;

class MediaAudioMixer {
public:
    MediaAudioMixer(std::shared_ptr<const MediaAsset> asset, MediaAudioMix audioMix, MediaAssetReader& reader,
                    MediaAudioTimeStretch& stretch, int sampleRate = 48000, int channels = 2);
    ~MediaAudioMixer();
    MediaAudioMixer(const MediaAudioMixer&) = delete;
    MediaAudioMixer& operator=(const MediaAudioMixer&) = delete;

    int sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }

    // `frameCount` frames of the mixed sound from output frame `firstFrame`
    // (frame f plays at f / sampleRate seconds of the asset): silence where
    // no track plays, past the end included.
    std::vector<float> mix(qint64 firstFrame, int frameCount);

    // Whether the asset has sound to mix at all.
    bool hasTracks() const { return !m_tracks.empty(); }
    // Whether a segment was silenced because the time stretch refused its
    // speed.
    bool refusedSpeed() const { return m_refusedSpeed; }

private:
    struct Track;

    void mixTrack(Track& track, qint64 firstFrame, int frameCount, std::vector<float>& out);
    void pull(Track& track, qint64 frame, int frameCount, float* into);

    std::shared_ptr<const MediaAsset> m_asset;
    MediaAudioMix m_mix;
    MediaAssetReader& m_reader;
    MediaAudioTimeStretch& m_stretch;
    int m_sampleRate;
    int m_channels;
    std::vector<std::unique_ptr<Track>> m_tracks;
    bool m_refusedSpeed = false;
};

} // namespace pierlane
