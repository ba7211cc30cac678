#pragma once

// The scene list of an edit and what the editor does with it. Every
// operation is a pure function of its arguments: lists go in as values and
// new lists come out, so the editor may try an edit and throw the result away
// (it asks split whether the playhead can be split there). Failures are
// RecorderTimelineException, whose sentence the editor shows.

#include "recorder/capture/RecordingMotionTrack.h"
#include "recorder/project/RecorderClip.h"
#include "recorder/render/RecorderTimelineBuild.h"
#include "recorder/render/RecorderTimelineSegment.h"

#include <QUuid>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace pierlane {

class MediaAssetReader;

class RecorderTimeline {
public:
    using Clips = std::vector<RecorderClip>;
    // A scene's place and its source's pointer-motion sidecar, if it has one.
    using MotionSource = std::pair<RecorderTimelineSegment, std::optional<RecordingMotionTrack>>;
    // A stretch of the edited timeline, (start, end) in seconds.
    using Range = std::pair<double, double>;
    // Asked before each scene, before each of its sound tracks and once
    // after the last scene; true ends the build.
    using Cancelled = std::function<bool()>;

    RecorderTimeline() = delete;

    // The list's rules, the first one broken thrown: empty (unless
    // `allowEmpty`), tooManyClips above 32, duplicateID, then each scene by
    // RecorderClip::validate() followed by the running edited length
    // (durationLimit above 24 hours).
    static void validate(const Clips& clips, bool allowEmpty);

    // The scenes laid end to end in list order. An empty list gives none.
    static std::vector<RecorderTimelineSegment> segments(const Clips& clips);

    // The scene `id` cut in two at edited time `at`: the first piece keeps
    // the identifier, the second gets a new one. unknownClip, tooManyClips
    // for a full list, invalidPosition outside the scene, invalidRange for a
    // piece under a tenth of a second.
    static Clips split(const QUuid& id, double at, const Clips& in);
    // The list without the scene; may be empty, which the editor refuses.
    static Clips remove(const QUuid& id, const Clips& from);
    // The scene moved to index `to` of the result; invalidPosition for an
    // index outside the list, checked before the identifier.
    static Clips reorder(const QUuid& id, qsizetype to, const Clips& in);
    // The scene at a new speed, in its place.
    static Clips setSpeed(const QUuid& id, double speed, const Clips& in);

    // The list made playable, scene by scene in order: each source probed
    // by `reader` (every scene on its own, also where scenes share a file),
    // its picture fitted whole and centred into the first scene's size, its
    // sound tracks each on a composition track of their own, its sidecar
    // read and mapped (one that cannot be read counts as none). Blocking:
    // it probes files and reads sidecars, so the editor runs it off the main
    // thread and takes the result back there; the composition is the
    // caller's once returned. Throws the list's RecorderTimelineException,
    // missingVideo, outsideSource (an end more than 1 ms past the source),
    // invalidGeometry, tooManyAudioTracks (above 32), composition (a track
    // refused), motionLimit; the reader's and the composition's
    // MediaAssetError unchanged; RecordingCancelledException once
    // `cancelled` answers true.
    static RecorderTimelineBuild build(const Clips& clips, MediaAssetReader& reader, const Cancelled& cancelled = {});

    // The sources' sidecars on the edited timeline, scene by scene: each
    // scene opens and closes with samples of its own, only the source
    // samples strictly inside its range are kept, their times moved and
    // scaled by its speed. Nothing when no scene has a sidecar; motionLimit
    // when either series passes 216,000 samples.
    static std::optional<RecordingMotionTrack> mappedMotion(const std::vector<MotionSource>& sources);

    // Where a layer lying from `start` to `end` on the timeline of `from`
    // lies on the timeline of `to`, following the source moments it covers:
    // one piece per new scene that still shows some of them, sorted by
    // start. Never throws; an invalid layer or list gives no piece, as does
    // a layer whose moments were all cut.
    static std::vector<Range> remap(double start, double end, const Clips& from, const Clips& to);
};

} // namespace pierlane
