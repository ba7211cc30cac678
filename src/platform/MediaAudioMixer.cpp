/*
 * Turns an asset's audio tracks into one summed stream, pulled in stretches of output frames. The
 * constructor reduces a composition or a plain file to the same list of tracks and segments; mix()
 * then adds each track's share into a zeroed buffer. Per track, one segment is open at a time, and
 * its reader, stretcher and leftover samples carry over to the next pull when that continues at
 * the expected frame.
 */
#include "platform/MediaAudioMixer.h"

#include "platform/MediaAssetReader.h"
#include "platform/MediaAudioTimeStretch.h"
#include "platform/MediaComposition.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

// One audio track of the asset and where its reading stands.
struct MediaAudioMixer::Track {
    MediaTrackID trackID = invalidMediaTrackID;
    // Where each piece of source sound lies on the asset's timeline; mixTrack() refers to these by
    // index, so the order must not change while reading.
    std::vector<MediaCompositionSegment> segments;

    // The segment being read, and the output frame the next pull continues
    // from; -1 when nothing is open.
    int segmentIndex = -1;
    qint64 nextFrame = -1;
    std::unique_ptr<MediaAudioReader> reader;
    std::unique_ptr<MediaAudioTimeStretcher> stretcher;
    bool silent = false;
    bool exhausted = false;
    // Interleaved samples already decoded, and stretched if need be, but not yet handed out.
    // Buffers rarely match a pull's length, so the surplus waits here.
    std::deque<float> pending;
};

namespace {

qint64 frameOf(MediaTime time, int rate)
{
    // Rounds to the nearest frame: 0.5 seconds at 48000 is frame 24000. A time that is not numeric
    // counts as frame 0.
    return time.isNumeric() ? qint64(std::llround(time.seconds() * rate)) : 0;
}

} // namespace

MediaAudioMixer::MediaAudioMixer(std::shared_ptr<const MediaAsset> asset, MediaAudioMix audioMix,
                                 MediaAssetReader& reader, MediaAudioTimeStretch& stretch, int sampleRate,
                                 int channels)
    : m_asset(std::move(asset))
    , m_mix(std::move(audioMix))
    , m_reader(reader)
    , m_stretch(stretch)
    , m_sampleRate(std::max(1000, sampleRate))
    , m_channels(std::clamp(channels, 1, 8))
{
    // Without an asset the track list stays empty, and mix() returns silence of the requested
    // length.
    if (!m_asset)
        return;
    if (const auto* composition = dynamic_cast<const MediaComposition*>(m_asset.get())) {
        for (const auto& track : composition->compositionTracks()) {
            if (track->mediaType() != MediaType::audio)
                continue;
            auto state = std::make_unique<Track>();
            state->trackID = track->trackID();
            state->segments = track->segments();
            m_tracks.push_back(std::move(state));
        }
    } else if (auto file = std::dynamic_pointer_cast<const MediaFileAsset>(m_asset)) {
        // A file plays its own tracks where they lie, at their own speed.
        for (const auto& track : file->tracks(MediaType::audio)) {
            auto state = std::make_unique<Track>();
            state->trackID = track.trackID;
            // Source and target are the same range, so the rate comes out as 1 and no stretcher is
            // opened.
            state->segments.push_back({file, track.trackID, track.timeRange, track.timeRange});
            m_tracks.push_back(std::move(state));
        }
    }
}

MediaAudioMixer::~MediaAudioMixer() = default;

std::vector<float> MediaAudioMixer::mix(qint64 firstFrame, int frameCount)
{
    std::vector<float> out(std::size_t(std::max(0, frameCount)) * m_channels, 0.0f);
    if (frameCount <= 0)
        return out;
    for (auto& track : m_tracks)
        mixTrack(*track, firstFrame, frameCount, out);
    return out;
}

void MediaAudioMixer::mixTrack(Track& track, qint64 firstFrame, int frameCount, std::vector<float>& out)
{
    const qint64 end = firstFrame + frameCount;
    std::vector<float> piece;
    for (int index = 0; index < int(track.segments.size()); ++index) {
        const MediaCompositionSegment& segment = track.segments[std::size_t(index)];
        if (segment.isEmpty())
            continue;
        // Clips the segment to this pull. For 4800 frames from 48000, a segment starting at 1.05
        // seconds gives from = 50400 and to = 52800. Segments that meet at one time round to the
        // same frame, leaving neither gap nor overlap.
        const qint64 from = std::max(firstFrame, frameOf(segment.targetRange.start, m_sampleRate));
        const qint64 to = std::min(end, frameOf(segment.targetRange.end, m_sampleRate));
        if (from >= to)
            continue;
        // True on the first pull, after a jump, and when a pull crosses into another segment.
        // Everything held for the old position is dropped, since leftover samples would otherwise
        // sound at the wrong place.
        if (track.segmentIndex != index || track.nextFrame != from) {
            track.segmentIndex = index;
            track.reader.reset();
            track.stretcher.reset();
            track.pending.clear();
            track.exhausted = false;
            track.silent = false;
            const double targetSeconds = segment.targetRange.duration().seconds();
            // Source seconds per output second: 4 seconds of source placed on 2 seconds gives 2,
            // twice the speed.
            const double rate = targetSeconds > 0 ? segment.sourceRange.duration().seconds() / targetSeconds : 1;
            const MediaTime at = MediaTime::fromRational(from, m_sampleRate);
            const MediaTime sourceAt = segment.sourceTime(at);
            track.reader = m_reader.openAudio(*segment.source, segment.sourceTrackID, sourceAt,
                                              MediaAudioReadSettings{m_sampleRate, m_channels});
            // The tolerance absorbs rounding in the division, so sound at its normal speed skips
            // the stretcher.
            if (std::abs(rate - 1) > 1e-9) {
                track.stretcher = m_stretch.create(m_sampleRate, m_channels, rate);
                track.silent = !track.stretcher;
                // Stays set once any segment is refused, even after later segments play.
                m_refusedSpeed = m_refusedSpeed || track.silent;
            }
        }
        const int count = int(to - from);
        piece.assign(std::size_t(count) * m_channels, 0.0f);
        pull(track, from, count, piece.data());
        // Advances by the full stretch even if the source ran short, so the next pull in order
        // does not reopen the reader.
        track.nextFrame = to;
        // The volume changes at most a little within a few samples: it is
        // taken every 32 frames and held between.
        for (int frame = 0; frame < count; frame += 32) {
            const float volume = m_mix.volume(track.trackID, MediaTime::fromRational(from + frame, m_sampleRate));
            // The last block may be shorter: 70 frames are mixed as 32, 32 and 6.
            const int upTo = std::min(count, frame + 32);
            float* target = out.data() + std::size_t(from - firstFrame + frame) * m_channels;
            const float* source = piece.data() + std::size_t(frame) * m_channels;
            for (int i = 0; i < (upTo - frame) * m_channels; ++i)
                target[i] += source[i] * volume;
        }
    }
}

// Fills as much of the buffer as the source can supply. The caller has zeroed it, so whatever is
// not written, after an early return or past the source's end, is silence.
void MediaAudioMixer::pull(Track& track, qint64, int frameCount, float* into)
{
    if (track.silent || !track.reader)
        return;
    const std::size_t wanted = std::size_t(frameCount) * m_channels;
    // One buffer may yield too few samples, or none while a stretcher gathers input, so reading
    // goes on until there are enough or the reader ends.
    while (track.pending.size() < wanted && !track.exhausted) {
        auto buffer = track.reader->nextBuffer();
        std::vector<float> produced;
        if (!buffer) {
            // Set before finish() is called, so the stretcher's remaining sound is collected once
            // per opening.
            track.exhausted = true;
            if (track.stretcher)
                produced = track.stretcher->finish();
        } else if (track.stretcher) {
            produced = track.stretcher->process(buffer->samples.data(), buffer->frameCount);
        } else {
            produced = std::move(buffer->samples);
        }
        track.pending.insert(track.pending.end(), produced.begin(), produced.end());
    }
    const std::size_t taken = std::min(wanted, track.pending.size());
    std::copy_n(track.pending.begin(), taken, into);
    track.pending.erase(track.pending.begin(), track.pending.begin() + std::ptrdiff_t(taken));
}

} // namespace pierlane
