/*
 * Keeps each track as a list of segments lying end to end from time zero, and edits that list in
 * place. Insertions first turn the source into pieces already placed on the timeline, then cut the
 * track at the insertion point, move what follows later and put the pieces in the gap. Scaling
 * cuts at both ends of its range and remaps target times only, so a speed is nothing more than the
 * ratio of a segment's source length to its target length. Lookups search the same ordered list,
 * and the composition asks each of its tracks in turn.
 */
#include "platform/MediaComposition.h"

#include <algorithm>

namespace pierlane {

namespace {

const MediaTime zero = MediaTime::fromRational(0, MediaTime::renderTimescale);

// Only the null source marks a segment as empty. Its source times are invalid, so code must test
// isEmpty() before computing with them.
MediaCompositionSegment emptySegment(MediaTimeRange target)
{
    return {nullptr, invalidMediaTrackID, {MediaTime::invalid(), MediaTime::invalid()}, target};
}

QString describe(const MediaTimeRange& range)
{
    return QStringLiteral("%1 s to %2 s").arg(range.start.seconds()).arg(range.end.seconds());
}

} // namespace

MediaTime MediaCompositionSegment::sourceTime(MediaTime time) const
{
    const MediaTime length = targetRange.duration();
    // A target without length would make the scaling below divide by zero.
    if (!length.isNumeric() || length.value == 0)
        return sourceRange.start;
    // For source 10 s to 14 s on target 2 s to 4 s, time 3 s is 1 s in, scaled by 4/2, which gives
    // 12 s.
    return sourceRange.start + (time - targetRange.start).scaled(sourceRange.duration(), length);
}

MediaCompositionTrack::MediaCompositionTrack(MediaTrackID trackID, MediaType mediaType)
    : m_trackID(trackID)
    , m_mediaType(mediaType)
{
}

MediaTimeRange MediaCompositionTrack::timeRange() const
{
    // Reading the last end alone is enough because segments are ordered and leave no gaps.
    return {zero, m_segments.empty() ? zero : m_segments.back().targetRange.end};
}

// A time on a segment's edge, or outside the track, cuts nothing, so no segment of zero length
// appears.
void MediaCompositionTrack::splitAt(MediaTime time)
{
    for (auto it = m_segments.begin(); it != m_segments.end(); ++it) {
        if (!(it->targetRange.start < time && time < it->targetRange.end))
            continue;
        MediaCompositionSegment second = *it;
        if (!it->isEmpty()) {
            // Both halves take this one value, so the source goes on across the cut without a gap
            // or repeat. Source 10 s to 14 s on target 0 s to 2 s, cut at 0.5 s, gives 10 s to 11
            // s and 11 s to 14 s.
            const MediaTime cut = it->sourceTime(time);
            it->sourceRange.end = cut;
            second.sourceRange.start = cut;
        }
        it->targetRange.end = time;
        second.targetRange.start = time;
        // Inserting invalidates the iterator, and no other segment can hold the same time, so the
        // loop ends here.
        m_segments.insert(it + 1, std::move(second));
        return;
    }
}

// Changes nothing in this track: it returns pieces that together fill `at` to `at` plus the
// range's length, in order, ready for insertPieces().
std::vector<MediaCompositionSegment>
MediaCompositionTrack::piecesOf(const MediaTimeRange& sourceRange, const std::shared_ptr<const MediaAsset>& source,
                                MediaTrackID sourceTrackID, MediaTime at) const
{
    const MediaTime length = sourceRange.duration();
    if (auto file = std::dynamic_pointer_cast<const MediaFileAsset>(source)) {
        const std::optional<MediaAssetTrack> track = file->track(sourceTrackID);
        if (!track || track->mediaType != m_mediaType)
            throw MediaAssetError(MediaAssetError::Kind::noSuchTrack,
                                  QStringLiteral("%1 has no track %2 of this kind").arg(file->path()).arg(sourceTrackID));
        return {{file, sourceTrackID, sourceRange, MediaTimeRange::fromStartDuration(at, length)}};
    }
    const auto* composition = dynamic_cast<const MediaComposition*>(source.get());
    if (!composition)
        throw MediaAssetError(MediaAssetError::Kind::invalidEdit, QStringLiteral("a source that is neither a file nor a composition"));
    const MediaCompositionTrack* track = composition->compositionTrack(sourceTrackID);
    if (!track || track->mediaType() != m_mediaType)
        throw MediaAssetError(MediaAssetError::Kind::noSuchTrack,
                              QStringLiteral("the composition has no track %1 of this kind").arg(sourceTrackID));
    // The file segments under the range, cut to it and moved to `at`; what
    // the range holds past the track's end stays empty.
    std::vector<MediaCompositionSegment> pieces;
    MediaTime covered = sourceRange.start;
    for (const MediaCompositionSegment& segment : track->segments()) {
        const MediaTimeRange overlap = segment.targetRange.intersection(sourceRange);
        if (overlap.isEmpty())
            continue;
        // The offset into the range is kept: with a range of 3 s to 6 s placed at 10 s, an overlap
        // of 4 s to 5 s lands on 11 s to 12 s.
        const MediaTimeRange target{at + (overlap.start - sourceRange.start), at + (overlap.end - sourceRange.start)};
        if (segment.isEmpty())
            pieces.push_back(emptySegment(target));
        else
            pieces.push_back({segment.source, segment.sourceTrackID,
                              {segment.sourceTime(overlap.start), segment.sourceTime(overlap.end)}, target});
        covered = overlap.end;
    }
    // Also covers a range that starts past the source track's end: no segment overlaps, `covered`
    // is still the range's start, and the result is one empty piece of full length.
    if (covered < sourceRange.end)
        pieces.push_back(emptySegment({at + (covered - sourceRange.start), at + length}));
    return pieces;
}

// The pieces must fill exactly `at` to `at + length`, since later segments move by `length`
// whatever the pieces hold. Inserting 2 s at 1 s into a single segment of 0 s to 3 s leaves 0 s to
// 1 s, the new pieces at 1 s to 3 s, and the old remainder at 3 s to 5 s.
void MediaCompositionTrack::insertPieces(std::vector<MediaCompositionSegment> pieces, MediaTime at, MediaTime length)
{
    if (length.value == 0 || pieces.empty())
        return;
    const MediaTime end = timeRange().end;
    // Fills the gap up to `at` so that the track stays end to end.
    if (end < at)
        m_segments.push_back(emptySegment({end, at}));
    // After this cut no segment straddles `at`, so each one either stays or moves whole.
    splitAt(at);
    auto insertion = m_segments.end();
    for (auto it = m_segments.begin(); it != m_segments.end(); ++it) {
        if (it->targetRange.start >= at) {
            // Remembers the first segment that moves; when none does, the pieces go at the end.
            if (insertion == m_segments.end())
                insertion = it;
            it->targetRange.start = it->targetRange.start + length;
            it->targetRange.end = it->targetRange.end + length;
        }
    }
    m_segments.insert(insertion, std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
}

void MediaCompositionTrack::insertTimeRange(const MediaTimeRange& sourceRange,
                                            const std::shared_ptr<const MediaAsset>& source,
                                            MediaTrackID sourceTrackID, MediaTime at)
{
    if (!source)
        throw MediaAssetError(MediaAssetError::Kind::invalidEdit, QStringLiteral("no source"));
    if (!sourceRange.isValid() || sourceRange.start < zero || !at.isNumeric() || at < zero)
        throw MediaAssetError(MediaAssetError::Kind::invalidEdit,
                              QStringLiteral("%1 at %2 s").arg(describe(sourceRange)).arg(at.seconds()));
    // The pieces are complete copies before the track is touched, so a source that is refused
    // leaves the track as it was, and a composition can be inserted into one of its own tracks.
    insertPieces(piecesOf(sourceRange, source, sourceTrackID, at), at, sourceRange.duration());
}

void MediaCompositionTrack::insertEmptyTimeRange(const MediaTimeRange& range)
{
    if (!range.isValid() || range.start < zero)
        throw MediaAssetError(MediaAssetError::Kind::invalidEdit, describe(range));
    insertPieces({emptySegment(range)}, range.start, range.duration());
}

void MediaCompositionTrack::scaleTimeRange(const MediaTimeRange& range, MediaTime toDuration)
{
    if (range.isEmpty() || range.start < zero || !toDuration.isNumeric() || toDuration <= zero)
        throw MediaAssetError(MediaAssetError::Kind::invalidEdit,
                              QStringLiteral("%1 to %2 s").arg(describe(range)).arg(toDuration.seconds()));
    // With cuts at both ends, each segment lies wholly inside or outside the range and gets a
    // single speed.
    splitAt(range.start);
    splitAt(range.end);
    const MediaTime length = range.duration();
    const MediaTime shift = toDuration - length;
    // Neighbours share an edge, and the same time maps to the same result, so they still meet
    // afterwards. Making 2 s to 4 s last 1 s sends 3 s to 2.5 s and 6 s to 5 s.
    const auto moved = [&](MediaTime time) {
        if (time <= range.start)
            return time;
        if (time >= range.end)
            return time + shift;
        return range.start + (time - range.start).scaled(toDuration, length);
    };
    for (MediaCompositionSegment& segment : m_segments) {
        // The source range stays as it is, which is what changes the speed.
        segment.targetRange = {moved(segment.targetRange.start), moved(segment.targetRange.end)};
    }
}

std::optional<MediaCompositionSourceTime> MediaCompositionTrack::sourceTime(MediaTime time) const
{
    // The first segment that ends after `time`: segments lie end to end.
    const auto it = std::partition_point(m_segments.begin(), m_segments.end(),
                                         [&](const MediaCompositionSegment& s) { return s.targetRange.end <= time; });
    // The search also lands on the first segment for a time before zero, hence the containsTime()
    // test.
    if (it == m_segments.end() || !it->targetRange.containsTime(time) || it->isEmpty())
        return std::nullopt;
    // A source stretch of 4 s played in 2 s gives a rate of 2.
    const double length = it->targetRange.duration().seconds();
    return MediaCompositionSourceTime{it->source,
                                      it->sourceTrackID,
                                      it->sourceTime(time),
                                      int(it - m_segments.begin()),
                                      it->targetRange,
                                      length > 0 ? it->sourceRange.duration().seconds() / length : 1.0};
}

MediaAssetTrack MediaCompositionTrack::description() const
{
    MediaAssetTrack result;
    result.trackID = m_trackID;
    result.mediaType = m_mediaType;
    result.timeRange = timeRange();
    result.preferredTransform = m_preferredTransform;
    for (const MediaCompositionSegment& segment : m_segments) {
        if (segment.isEmpty())
            continue;
        if (const std::optional<MediaAssetTrack> source = segment.source->track(segment.sourceTrackID)) {
            result.naturalSize = source->naturalSize;
            result.nominalFrameRate = source->nominalFrameRate;
            result.sampleRate = source->sampleRate;
            result.channelCount = source->channelCount;
        }
        // Stops at the first segment with a file even if that file doesn't report the track; the
        // format fields then keep their defaults.
        break;
    }
    return result;
}

MediaComposition::MediaComposition(int trackLimit)
    : m_trackLimit(trackLimit)
{
}

MediaTime MediaComposition::duration() const
{
    MediaTime end = zero;
    for (const auto& track : m_tracks) {
        const MediaTime trackEnd = track->timeRange().end;
        if (end < trackEnd)
            end = trackEnd;
    }
    return end;
}

std::vector<MediaAssetTrack> MediaComposition::tracks() const
{
    std::vector<MediaAssetTrack> result;
    result.reserve(m_tracks.size());
    for (const auto& track : m_tracks)
        result.push_back(track->description());
    return result;
}

// Tracks with nothing to play still get an entry, with `shown` unset, so entries line up with
// compositionTracks().
std::vector<MediaCompositionTrackTime> MediaComposition::evaluate(MediaTime time) const
{
    std::vector<MediaCompositionTrackTime> result;
    result.reserve(m_tracks.size());
    for (const auto& track : m_tracks)
        result.push_back({track->trackID(), track->mediaType(), track->sourceTime(time)});
    return result;
}

MediaCompositionTrack* MediaComposition::addMutableTrack(MediaType mediaType, MediaTrackID preferredTrackID)
{
    if (preferredTrackID < 0 || int(m_tracks.size()) >= m_trackLimit)
        return nullptr;
    MediaTrackID trackID = preferredTrackID;
    if (trackID == invalidMediaTrackID) {
        trackID = 1;
        // Takes the lowest free number, so one freed by removeTrack() is given out again: with 1,
        // 2 and 4 in use the next is 3.
        while (compositionTrack(trackID))
            ++trackID;
    } else if (compositionTrack(trackID)) {
        return nullptr;
    }
    m_tracks.push_back(std::make_unique<MediaCompositionTrack>(trackID, mediaType));
    // The pointer stays good as more tracks are added, because the vector moves only its owning
    // pointers.
    return m_tracks.back().get();
}

// Destroys the track, so pointers to it must not be used afterwards; an unknown number does
// nothing.
void MediaComposition::removeTrack(MediaTrackID trackID)
{
    std::erase_if(m_tracks, [&](const auto& track) { return track->trackID() == trackID; });
}

MediaCompositionTrack* MediaComposition::compositionTrack(MediaTrackID trackID)
{
    for (const auto& track : m_tracks) {
        if (track->trackID() == trackID)
            return track.get();
    }
    return nullptr;
}

const MediaCompositionTrack* MediaComposition::compositionTrack(MediaTrackID trackID) const
{
    // The other overload only reads the list, so dropping const here modifies nothing.
    return const_cast<MediaComposition*>(this)->compositionTrack(trackID);
}

} // namespace pierlane
