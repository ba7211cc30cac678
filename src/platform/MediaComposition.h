#pragma once

// An edit of media built in memory: tracks made of segments, each showing a
// stretch of a file's track at a place on the composition's timeline, maybe
// stretched or squeezed to another length (a scene at a speed), with empty
// stretches where nothing plays. The scene timeline and the render build
// make them; the player and the exporter read them through
// MediaCompositionTrack::sourceTime(), which says which file shows which of
// its moments at a time of the edit.
//
// Segments always point at files: inserting part of another composition's
// track copies the file segments under that part (cut and scaled as they
// play there), so a composition never depends on another.
//
// Times: segments keep the exact rational times they are given; cuts and
// scaled ends fall to the nearest unit of the finest time scale involved,
// computed the same way for both neighbours of a cut, so segments stay
// end to end.
//
// Threads: built on one thread; once handed to a player or an exporter it is
// only read, from any thread.

#include "platform/MediaAsset.h"
#include "platform/MediaTime.h"

#include <QTransform>

#include <memory>
#include <optional>
#include <vector>

namespace pierlane {

struct MediaCompositionSegment {
    // The file shown; null for an empty stretch.
    std::shared_ptr<const MediaFileAsset> source;
    MediaTrackID sourceTrackID = invalidMediaTrackID;
    // The stretch of the file's time shown (empty segments: none).
    MediaTimeRange sourceRange;
    // Where it plays on the composition's timeline. When its length differs
    // from the source range's, the source plays faster or slower to fit.
    MediaTimeRange targetRange;

    bool isEmpty() const { return !source; }
    // The file's time shown at `time` of the composition: the source range
    // mapped linearly onto the target range. Only meaningful inside the
    // target range of a segment that is not empty.
    MediaTime sourceTime(MediaTime time) const;

    friend bool operator==(const MediaCompositionSegment& a, const MediaCompositionSegment& b)
    {
        return a.source == b.source && a.sourceTrackID == b.sourceTrackID && a.sourceRange == b.sourceRange
            && a.targetRange == b.targetRange;
    }
};

// What a track plays at one time of the composition.
struct MediaCompositionSourceTime {
    std::shared_ptr<const MediaFileAsset> source;
    MediaTrackID sourceTrackID = invalidMediaTrackID;
    MediaTime sourceTime;
    // The segment's index in the track's segments().
    int segmentIndex = -1;
    // Where the segment plays: the same source goes on until its end.
    MediaTimeRange targetRange;
    // Seconds of the source played per second of the composition (2 for a
    // scene at double speed, 0.5 at half speed).
    double rate = 1;
};

// What one track of a composition plays at a time.
struct MediaCompositionTrackTime {
    MediaTrackID trackID = invalidMediaTrackID;
    MediaType mediaType = MediaType::video;
    // None in an empty stretch or outside the track.
    std::optional<MediaCompositionSourceTime> shown;
};

class MediaCompositionTrack {
public:
    MediaCompositionTrack(MediaTrackID trackID, MediaType mediaType);

    MediaTrackID trackID() const { return m_trackID; }
    MediaType mediaType() const { return m_mediaType; }
    // In timeline order, end to end from time zero.
    const std::vector<MediaCompositionSegment>& segments() const { return m_segments; }
    // From zero to the end of the last segment.
    MediaTimeRange timeRange() const;

    // Identity unless set; the composition's tracks report it.
    QTransform preferredTransform() const { return m_preferredTransform; }
    void setPreferredTransform(const QTransform& transform) { m_preferredTransform = transform; }

    // Inserts `sourceRange` of track `sourceTrackID` of `source` (a file, or
    // another composition) at `at`: what played from `at` on plays after it,
    // later by the range's length; an `at` past the track's end leaves an
    // empty stretch before it. A range reaching past the source track's
    // end is kept whole (the part past it shows the file's last moment or
    // silence, as readers do). An empty range inserts nothing. Throws
    // MediaAssetError: noSuchTrack when the source has no such track of
    // this track's media type, invalidEdit for a null source, a range that
    // is not valid or starts before zero, or an `at` before zero.
    void insertTimeRange(const MediaTimeRange& sourceRange, const std::shared_ptr<const MediaAsset>& source,
                         MediaTrackID sourceTrackID, MediaTime at);
    // An empty stretch at range.start, pushing what follows later.
    void insertEmptyTimeRange(const MediaTimeRange& range);
    // Makes what plays during `range` last `toDuration` instead (faster when
    // shorter); what follows moves by the difference. Throws
    // MediaAssetError::invalidEdit for a range that is not valid, empty or
    // before zero, or a duration that is not above zero.
    void scaleTimeRange(const MediaTimeRange& range, MediaTime toDuration);

    // What plays at `time`: the file, its track and the file's time; none in
    // an empty stretch, before zero or from the end of the track on.
    std::optional<MediaCompositionSourceTime> sourceTime(MediaTime time) const;

    // The track as an asset track: its time range and preferred transform,
    // and the picture size, frame rate and sound format of the first file
    // it shows.
    MediaAssetTrack description() const;

private:
    // Cuts the segment that holds `time` strictly inside it in two.
    void splitAt(MediaTime time);
    std::vector<MediaCompositionSegment> piecesOf(const MediaTimeRange& sourceRange,
                                                  const std::shared_ptr<const MediaAsset>& source,
                                                  MediaTrackID sourceTrackID, MediaTime at) const;
    void insertPieces(std::vector<MediaCompositionSegment> pieces, MediaTime at, MediaTime length);

    MediaTrackID m_trackID;
    MediaType m_mediaType;
    QTransform m_preferredTransform;
    std::vector<MediaCompositionSegment> m_segments;
};

class MediaComposition final : public MediaAsset {
public:
    // More tracks than a timeline of 32 scenes with 32 sound tracks each and
    // its webcam pieces can need.
    static constexpr int defaultTrackLimit = 4096;

    // A composition that refuses tracks beyond `trackLimit`.
    explicit MediaComposition(int trackLimit = defaultTrackLimit);
    MediaComposition(const MediaComposition&) = delete;
    MediaComposition& operator=(const MediaComposition&) = delete;

    // Where the last track ends; zero without tracks.
    MediaTime duration() const override;
    std::vector<MediaAssetTrack> tracks() const override;
    using MediaAsset::tracks;

    // A new empty track numbered `preferredTrackID` when that is free, the
    // next free number counting from 1 for invalidMediaTrackID. Null when
    // refused: the number is taken or negative, or the composition holds its
    // limit of tracks. The track lives as long as the composition.
    MediaCompositionTrack* addMutableTrack(MediaType mediaType, MediaTrackID preferredTrackID = invalidMediaTrackID);
    void removeTrack(MediaTrackID trackID);
    MediaCompositionTrack* compositionTrack(MediaTrackID trackID);
    const MediaCompositionTrack* compositionTrack(MediaTrackID trackID) const;
    // In the order they were added.
    const std::vector<std::unique_ptr<MediaCompositionTrack>>& compositionTracks() const { return m_tracks; }

    // What every track plays at `time`, in track order: the mapping the
    // player and the exporter follow to fetch each track's picture or sound.
    std::vector<MediaCompositionTrackTime> evaluate(MediaTime time) const;

private:
    int m_trackLimit;
    std::vector<std::unique_ptr<MediaCompositionTrack>> m_tracks;
};

} // namespace pierlane
