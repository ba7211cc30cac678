/*
 * Edits scene lists and carries times between source footage and the edited timeline. Each edit
 * validates the list it is given, changes a copy and throws when a rule is broken, so a failed
 * edit leaves the caller's list as it was. segments() lays the scenes end to end, and split() and
 * remap() convert times with the placements it yields; mappedMotion() receives its placements from
 * its caller.
 */
#include "recorder/render/RecorderTimeline.h"

#include "recorder/capture/RecordingMotionLimits.h"
#include "recorder/project/RecorderTimelineError.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

using Clips = RecorderTimeline::Clips;

// A scene's last mapped instant lies this far before its end, so that the
// next scene's opening sample, at the same edited time as this end, is the
// one that holds there.
constexpr double sceneEndMargin = 0.00001;

[[noreturn]] void refuseEdit(RecorderTimelineError error)
{
    throw RecorderTimelineException(error);
}

// Also defined when low lies above high, where the result is high; std::clamp leaves that case
// undefined.
double heldWithin(double value, double low, double high)
{
    return std::min(std::max(value, low), high);
}

Clips::const_iterator findScene(const Clips& clips, const QUuid& id)
{
    return std::find_if(clips.begin(), clips.end(), [&](const RecorderClip& c) { return c.id == id; });
}

// The position of the scene `id`; unknownClip when it is not in the list.
size_t indexOfScene(const Clips& clips, const QUuid& id)
{
    const auto found = findScene(clips, id);
    if (found == clips.end())
        refuseEdit(RecorderTimelineError::unknownClip);
    return size_t(found - clips.begin());
}

// Strict on both sides, so ranges that only touch do not overlap: 0 to 5 s and 5 to 10 s, the two
// halves of a split, count as separate.
bool sourceRangesOverlap(const RecorderTimelineSegment& a, const RecorderTimelineSegment& b)
{
    return a.sourceEnd > b.sourceStart && b.sourceEnd > a.sourceStart;
}

// The new scenes that take over the source moments of the old scene `old`:
// the scene that kept its identifier, and the scenes of the same source that
// the edit created (an identifier the old list does not have), unless such a
// scene repeats source moments the kept scene still shows: a duplicate does
// not receive the layer.
std::vector<const RecorderTimelineSegment*> successors(const RecorderTimelineSegment& old,
    const std::vector<RecorderTimelineSegment>& next, const QSet<QUuid>& oldIDs)
{
    // Gathered in a pass of its own, because a created scene may stand earlier in the list than
    // the kept one it is compared with.
    std::vector<const RecorderTimelineSegment*> kept;
    for (const RecorderTimelineSegment& n : next) {
        if (n.clipID == old.clipID)
            kept.push_back(&n);
    }
    std::vector<const RecorderTimelineSegment*> result;
    for (const RecorderTimelineSegment& n : next) {
        if (n.sourceURL != old.sourceURL)
            continue;
        if (n.clipID == old.clipID) {
            result.push_back(&n);
            continue;
        }
        // A scene that was already there before the edit follows its own old self. Without this
        // test, two old scenes showing the same part of a file would receive each other's layers.
        if (oldIDs.contains(n.clipID))
            continue;
        // If the old scene was removed, `kept` is empty, nothing counts as a repeat, and each
        // created scene of the same source qualifies.
        const bool repeatsKept = std::any_of(kept.begin(), kept.end(),
            [&](const RecorderTimelineSegment* k) { return sourceRangesOverlap(n, *k); });
        if (!repeatsKept)
            result.push_back(&n);
    }
    return result;
}

// One scene's share of the mapped motion: the camera path and the pointer
// samples, opened at the scene's start and closed at its last instant.
void appendSceneMotion(const RecorderTimelineSegment& s, const std::optional<RecordingMotionTrack>& motion,
    std::vector<RecordingMotionSample>& camera, std::vector<RecorderCursorSample>& pointer)
{
    const double c = s.timelineStart;
    // For a scene shorter than the margin the last instant falls back to the start, so e never
    // lies before c.
    const double e = std::max(c, s.timelineEnd() - sceneEndMargin);
    // Source time to edited time. With c = 4, sourceStart = 10 and speed 2, source second 14 lands
    // at 4 + (14 - 10) / 2 = 6. Holding the result at e keeps a sample close to the scene's end
    // from passing the closing one.
    const auto map = [&](double t) { return heldWithin(c + (t - s.sourceStart) / s.speed, c, e); };
    const auto inside = [&](double t) { return std::isfinite(t) && s.sourceStart < t && t < s.sourceEnd; };

    // Takes the camera at a scene's edge from the track itself, as samples lying exactly on an
    // edge are not copied by the loop below. A scene without a sidecar gets a centred camera at
    // zoom 1.
    const auto cameraAt = [&](double edited, double source) {
        if (!motion)
            return RecordingMotionSample{edited, 0.5, 0.5, 1};
        const RecordingMotionSample value = motion->value(source);
        return RecordingMotionSample{edited, value.x, value.y, value.zoom};
    };
    camera.push_back(cameraAt(c, s.sourceStart));
    if (motion) {
        for (const RecordingMotionSample& sample : motion->samples) {
            if (inside(sample.time))
                camera.push_back(RecordingMotionSample{map(sample.time), sample.x, sample.y, sample.zoom});
        }
    }
    camera.push_back(cameraAt(e, s.sourceEnd));

    const std::vector<RecorderCursorSample> none;
    const std::vector<RecorderCursorSample>& source =
        motion && motion->pointerSamples ? *motion->pointerSamples : none;
    // The pointer as it stood when the scene's first moment was shown: the
    // last reading at or before it, without the click that reading began.
    RecorderCursorSample opening{c, 0.5, 0.5, false, false, false};
    // Searched from the back, so the first hit is the latest reading, provided the samples are in
    // time order. Without a hit the pointer opens centred and hidden.
    for (auto it = source.rbegin(); it != source.rend(); ++it) {
        if (it->time <= s.sourceStart) {
            opening = RecorderCursorSample{c, it->x, it->y, it->visible, it->pressed, false};
            break;
        }
    }
    pointer.push_back(opening);
    for (const RecorderCursorSample& sample : source) {
        if (inside(sample.time)) {
            RecorderCursorSample mapped = sample;
            mapped.time = map(sample.time);
            pointer.push_back(mapped);
        }
    }
    // back() always exists, as the opening sample was just pushed. The last state is held to the
    // scene's end with its click cleared, so that one click is not reported twice.
    RecorderCursorSample closing = pointer.back();
    closing.time = e;
    closing.clicked = false;
    pointer.push_back(closing);
}

} // namespace

void RecorderTimeline::validate(const Clips& clips, bool allowEmpty)
{
    if (clips.empty() && !allowEmpty)
        refuseEdit(RecorderTimelineError::empty);
    if (qsizetype(clips.size()) > maximumTimelineClips)
        refuseEdit(RecorderTimelineError::tooManyClips);
    // A set keeps one copy of each identifier, so a smaller count than the list's means a
    // duplicate.
    QSet<QUuid> ids;
    for (const RecorderClip& clip : clips)
        ids.insert(clip.id);
    if (ids.size() < qsizetype(clips.size()))
        refuseEdit(RecorderTimelineError::duplicateID);
    double total = 0;
    for (const RecorderClip& clip : clips) {
        clip.validate();
        total += clip.editedLength();
        // Phrased as a negation so that a NaN total is refused as well. Testing inside the loop
        // reports an overlong list before a fault in a later scene.
        if (!(std::isfinite(total) && total <= maximumTimelineLength))
            refuseEdit(RecorderTimelineError::durationLimit);
    }
}

std::vector<RecorderTimelineSegment> RecorderTimeline::segments(const Clips& clips)
{
    // An empty list passes here, so split() on one ends in unknownClip rather than empty.
    validate(clips, true);
    std::vector<RecorderTimelineSegment> result;
    result.reserve(clips.size());
    double at = 0;
    for (const RecorderClip& clip : clips) {
        clip.validate();
        const double length = clip.editedLength();
        result.push_back(
            RecorderTimelineSegment{clip.id, clip.sourceURL, clip.start, clip.end, clip.speed, at, length});
        at += length;
    }
    return result;
}

Clips RecorderTimeline::split(const QUuid& id, double at, const Clips& in)
{
    const std::vector<RecorderTimelineSegment> placed = segments(in);
    const size_t index = indexOfScene(in, id);
    if (qsizetype(in.size()) >= maximumTimelineClips)
        refuseEdit(RecorderTimelineError::tooManyClips);
    // The edited time is turned into a source time, which becomes both the end of the first piece
    // and the start of the second, so no footage is lost or repeated at the cut.
    const std::optional<double> cut = placed[index].sourceTime(at);
    if (!cut)
        refuseEdit(RecorderTimelineError::invalidPosition);

    const RecorderClip& scene = in[index];
    const RecorderClip first{scene.id, scene.sourceURL, scene.start, *cut, scene.speed};
    first.validate();
    const RecorderClip second{QUuid::createUuid(), scene.sourceURL, *cut, scene.end, scene.speed};
    // Both pieces are checked before the list is copied, so a cut too close to either end is
    // refused here.
    second.validate();

    Clips result = in;
    result[index] = first;
    result.insert(result.begin() + qsizetype(index) + 1, second);
    validate(result, false);
    return result;
}

Clips RecorderTimeline::remove(const QUuid& id, const Clips& from)
{
    validate(from, false);
    Clips result = from;
    // The index found in `from` holds for the copy, which has the same order. The result is not
    // validated, since removing the only scene rightly leaves an empty list.
    result.erase(result.begin() + qsizetype(indexOfScene(from, id)));
    return result;
}

Clips RecorderTimeline::reorder(const QUuid& id, qsizetype to, const Clips& in)
{
    validate(in, false);
    if (to < 0 || to >= qsizetype(in.size()))
        refuseEdit(RecorderTimelineError::invalidPosition);
    const size_t index = indexOfScene(in, id);
    Clips result = in;
    const RecorderClip moved = result[index];
    result.erase(result.begin() + qsizetype(index));
    // `to` counts positions after the removal, so no correction is needed when moving towards the
    // end: A moved to 2 in [A, B, C] first leaves [B, C], then gives [B, C, A]. The range check
    // above keeps `to` at most the shortened list's size.
    result.insert(result.begin() + to, moved);
    return result;
}

Clips RecorderTimeline::setSpeed(const QUuid& id, double speed, const Clips& in)
{
    validate(in, false);
    const size_t index = indexOfScene(in, id);
    RecorderClip changed = in[index];
    changed.speed = speed;
    // Checks the new speed on its own scene first; the whole list is validated again below because
    // a slower scene lengthens the total, which may then pass the limit.
    changed.validate();
    Clips result = in;
    result[index] = changed;
    validate(result, false);
    return result;
}

std::optional<RecordingMotionTrack> RecorderTimeline::mappedMotion(const std::vector<MotionSource>& sources)
{
    const bool anySidecar =
        std::any_of(sources.begin(), sources.end(), [](const MotionSource& s) { return s.second.has_value(); });
    if (!anySidecar)
        return std::nullopt;

    std::vector<RecordingMotionSample> camera;
    std::vector<RecorderCursorSample> pointer;
    bool allHidden = true;
    for (const auto& [segment, motion] : sources) {
        appendSceneMotion(segment, motion, camera, pointer);
        // Tested after each scene, so an oversized series stops growing early. The opening and
        // closing samples of each scene count towards the limit too.
        if (qsizetype(camera.size()) > maximumMotionSamples || qsizetype(pointer.size()) > maximumMotionSamples)
            refuseEdit(RecorderTimelineError::motionLimit);
        // One scene without a sidecar, or whose sidecar does not say the cursor was hidden, makes
        // this false for the whole track.
        allHidden = allHidden && motion && motion->sourceCursorHidden.value_or(false);
    }

    RecordingMotionTrack track;
    track.samples = std::move(camera);
    track.smoothInterpolation = false;
    track.pointerSamples = std::move(pointer);
    track.sourceCursorHidden = allHidden;
    return track;
}

std::vector<RecorderTimeline::Range> RecorderTimeline::remap(double start, double end, const Clips& from,
                                                             const Clips& to)
{
    // Comparisons with NaN are false, but infinities would pass start < end, hence the finiteness
    // tests.
    if (!(std::isfinite(start) && std::isfinite(end) && start < end))
        return {};
    std::vector<RecorderTimelineSegment> before;
    std::vector<RecorderTimelineSegment> after;
    try {
        before = segments(from);
        after = segments(to);
    } catch (const RecorderTimelineException&) {
        return {};
    }
    QSet<QUuid> oldIDs;
    for (const RecorderClip& clip : from)
        oldIDs.insert(clip.id);

    std::vector<Range> pieces;
    for (const RecorderTimelineSegment& o : before) {
        // The part of the layer lying over this old scene; a layer across a cut is handled once
        // for each scene it touches.
        const double lo = std::max(start, o.timelineStart);
        const double hi = std::min(end, o.timelineEnd());
        if (!(lo < hi))
            continue;
        // The source moments the layer covers in this scene.
        const double sLo = heldWithin(o.sourceStart + (lo - o.timelineStart) * o.speed, o.sourceStart, o.sourceEnd);
        const double sHi = heldWithin(o.sourceStart + (hi - o.timelineStart) * o.speed, o.sourceStart, o.sourceEnd);
        for (const RecorderTimelineSegment* n : successors(o, after, oldIDs)) {
            // What the new scene still shows of the covered moments. Footage trimmed away leaves a
            // at or above b and gives no piece.
            const double a = std::max(n->sourceStart, sLo);
            const double b = std::min(n->sourceEnd, sHi);
            if (!(a < b))
                continue;
            // Back to edited time at the new scene's place and speed: covered moments 2 to 6 s, in
            // a new scene with timelineStart 0, sourceStart 0 and speed 2, become the piece 1 to 3
            // s.
            const auto edited = [&](double source) {
                return heldWithin(n->timelineStart + (source - n->sourceStart) / n->speed, n->timelineStart,
                               n->timelineEnd());
            };
            pieces.emplace_back(edited(a), edited(b));
        }
    }
    // Pieces were collected in the old scene order, which a reorder may have changed. Pieces with
    // equal starts keep the order in which they were found.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Range& x, const Range& y) { return x.first < y.first; });
    return pieces;
}

} // namespace pierlane
