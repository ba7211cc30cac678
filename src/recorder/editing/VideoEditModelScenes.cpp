/*
 * Turns each scene edit into one project change: split, remove, move, speed, trim and append all
 * hand editScenes a function that returns the new scene list. editScenes runs it, turns away an
 * empty or unchanged list, has carriedOverProject move zooms, captions, annotations, webcam and
 * sound from the old timeline to the new, validates the result and only then applies it. What the
 * function or the validation throws ends up in m_error, with nothing applied. Appending differs in
 * that it first reads the file's length on a pool thread and edits once that has come back.
 */
#include "recorder/editing/VideoEditModel.h"

#include "recorder/editing/VideoEditErrors.h"
#include "recorder/project/RecorderProjectPaths.h"
#include "recorder/project/RecorderTimelineError.h"
#include "recorder/render/RecorderTimeline.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

using Clips = std::vector<RecorderClip>;
using Range = RecorderTimeline::Range;

constexpr double edgeTolerance = 1e-9;
// A zoom region shorter than this after a scene edit is dropped: it would
// only jolt the camera.
constexpr double shortestZoomPiece = 0.1;

// Should low exceed high, high wins; std::clamp would be undefined there. NaN passes through
// unchanged.
double heldWithin(double value, double low, double high) { return std::min(std::max(value, low), high); }

// The segments of a list, or none when the list breaks a rule.
std::vector<RecorderTimelineSegment> placedOrNone(const Clips& clips)
{
    // Callers loop over the result, so a list that breaks a rule simply yields no sound or webcam
    // pieces. Other exception types still propagate.
    try {
        return RecorderTimeline::segments(clips);
    } catch (const RecorderTimelineException&) {
        return {};
    }
}

// Every layer kind is carried over the same way: one copy per remapped
// piece, the first piece keeping the layer's identifier.
template <class Layer, class Keep, class Make>
void carryOver(const std::vector<Layer>& layers, std::vector<Layer>& into, const Clips& from, const Clips& to,
               Keep keep, Make make)
{
    for (const Layer& layer : layers) {
        // A layer may come back as no piece, and then vanishes, or as several: with two pieces the
        // first keeps the identifier and the second gets a fresh one, so identifiers stay
        // distinct.
        const std::vector<Range> pieces = RecorderTimeline::remap(layer.start, layer.end, from, to);
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (!keep(pieces[i]))
                continue;
            Layer copy = make(layer, pieces[i]);
            copy.start = pieces[i].first;
            copy.end = pieces[i].second;
            copy.id = i == 0 ? layer.id : QUuid::createUuid();
            into.push_back(std::move(copy));
        }
    }
}

// One piece of an extra-sound region on the new timeline, with the stretch
// of its file it plays there.
struct SoundPiece {
    Range range;
    double sourceStart = 0;
    double sourceEnd = 0;
};

// The pieces of a sound region, sorted by start as remap sorts them. Each
// old scene the region overlaps is remapped on its own, so that every piece
// is known to come from that scene and its place in the file follows from
// where that scene showed the same moment: a piece cut from the middle of
// the region plays the middle of the file, not its start again.
std::vector<SoundPiece> soundPieces(const RecorderAudioRegion& region, const Clips& from, const Clips& to)
{
    const double regionEnd = region.start + region.timelineLength();
    const std::vector<RecorderTimelineSegment> before = placedOrNone(from);
    const std::vector<RecorderTimelineSegment> after = placedOrNone(to);
    std::vector<SoundPiece> result;
    for (const RecorderTimelineSegment& old : before) {
        const double lo = std::max(region.start, old.timelineStart);
        const double hi = std::min(regionEnd, old.timelineEnd());
        if (!(lo < hi))
            continue;
        for (const Range& piece : RecorderTimeline::remap(lo, hi, from, to)) {
            if (!(piece.second > piece.first))
                continue;
            // Neighbouring scenes share their boundary moment, so the piece's start could match
            // the scene before it. Its middle lies inside one scene only.
            const double middle = (piece.first + piece.second) / 2;
            const auto placed = std::find_if(after.begin(), after.end(), [&](const RecorderTimelineSegment& n) {
                return n.timelineStart <= middle && middle <= n.timelineEnd();
            });
            if (placed == after.end())
                continue;
            // The source moment the piece opens with, and when the old
            // timeline showed it.
            const double moment = placed->sourceStart + (piece.first - placed->timelineStart) * placed->speed;
            // Example: a region starts at 2 with its file at 0, all speeds are 1, and seconds 4 to
            // 6 of the scene were cut. The piece opening at 4 shows source moment 6, which the old
            // timeline showed at 6, so the sound resumes at 0 + (6 - 2) = 4 in its file.
            const double oldTime = heldWithin(old.timelineStart + (moment - old.sourceStart) / old.speed, lo, hi);
            const double sourceStart = heldWithin(region.sourceStart + (oldTime - region.start) * region.speed,
                                                  region.sourceStart, region.sourceEnd);
            // The sound keeps its own speed whatever the scene's speed became. On a slowed scene
            // the piece can outlast the file's stretch, so the end is capped at the region's.
            const double sourceEnd
                = std::min(sourceStart + (piece.second - piece.first) * region.speed, region.sourceEnd);
            result.push_back({piece, sourceStart, sourceEnd});
        }
    }
    // Pieces were gathered in the order of the old scenes, which a move can change on the new
    // timeline.
    std::stable_sort(result.begin(), result.end(),
                     [](const SoundPiece& a, const SoundPiece& b) { return a.range.first < b.range.first; });
    return result;
}

std::vector<RecorderAudioRegion> carriedSound(const std::vector<RecorderAudioRegion>& regions, const Clips& from,
                                              const Clips& to)
{
    std::vector<RecorderAudioRegion> result;
    for (const RecorderAudioRegion& region : regions) {
        const std::vector<SoundPiece> pieces = soundPieces(region, from, to);
        for (size_t i = 0; i < pieces.size(); ++i) {
            const SoundPiece& piece = pieces[i];
            // A piece that opens where the region's stretch of the file is already used up has
            // nothing to play.
            if (!(piece.sourceStart < piece.sourceEnd))
                continue;
            RecorderAudioRegion copy = region;
            copy.id = i == 0 ? region.id : QUuid::createUuid();
            copy.start = piece.range.first;
            copy.sourceStart = piece.sourceStart;
            copy.sourceEnd = piece.sourceEnd;
            // Measured after the new source bounds are set. Each fade gets at most half the piece,
            // so the two cannot overlap: a 1 s piece with 2 s fades ends up with 0.5 s each.
            const double halfLength = copy.timelineLength() * 0.5;
            copy.fadeIn = std::min(copy.fadeIn, halfLength);
            copy.fadeOut = std::min(copy.fadeOut, halfLength);
            result.push_back(std::move(copy));
        }
    }
    return result;
}

bool within(double value, double low, double high)
{
    // Infinity and NaN are refused outright. The tolerance lets rounding drift at a scene's edge
    // pass, and heldWithin later pulls such values back inside.
    return std::isfinite(value) && value >= low - edgeTolerance && value <= high + edgeTolerance;
}

} // namespace

std::vector<RecorderWebcamSegment> VideoEditModel::remapWebcam(const RecorderRenderOptions& options, const Clips& from,
                                                               const Clips& to, double duration)
{
    std::vector<RecorderWebcamSegment> webcam = options.webcamSegments;
    // A lone webcam file counts as one segment at normal speed over the whole old timeline, so the
    // loop below handles both forms alike.
    if (webcam.empty() && options.webcamURL)
        webcam.push_back(RecorderWebcamSegment{*options.webcamURL, 0, duration, 0, 1});
    if (webcam.empty())
        return {};

    const std::vector<RecorderTimelineSegment> before = placedOrNone(from);
    const std::vector<RecorderTimelineSegment> after = placedOrNone(to);
    // Tells scenes that existed before the edit from those it created, such as a half made by a
    // split.
    QSet<QUuid> oldIDs;
    for (const RecorderClip& clip : from)
        oldIDs.insert(clip.id);

    std::vector<RecorderWebcamSegment> result;
    for (const RecorderWebcamSegment& w : webcam) {
        const double wEnd = w.timelineStart + w.timelineDuration();
        for (const RecorderTimelineSegment& s : before) {
            const double lo = std::max(w.timelineStart, s.timelineStart);
            const double hi = std::min(wEnd, s.timelineEnd());
            if (lo >= hi || after.empty())
                continue;
            for (const RecorderTimelineSegment& n : after) {
                // An old scene matches the new scene with its identifier, or one with a new
                // identifier on the same source. Without this, two old scenes cut from the same
                // file would take over each other's webcam.
                if (n.sourceURL != s.sourceURL || (n.clipID != s.clipID && oldIDs.contains(n.clipID)))
                    continue;
                if (!within(lo, s.timelineStart, s.timelineEnd()) || !within(hi, s.timelineStart, s.timelineEnd()))
                    continue;
                // From here on a and b are moments in the scene's source, the one scale the old
                // and new timelines share.
                const double a = heldWithin(s.sourceStart + (lo - s.timelineStart) * s.speed, s.sourceStart,
                                            s.sourceEnd);
                const double b = heldWithin(s.sourceStart + (hi - s.timelineStart) * s.speed, s.sourceStart,
                                            s.sourceEnd);
                // Only the source stretch that both scenes show can keep its webcam picture. If
                // the old scene showed 0 to 10 and the new one shows 4 to 10, the overlap is 4 to
                // 10.
                const double a2 = std::max(a, n.sourceStart);
                const double b2 = std::min(b, n.sourceEnd);
                if (!(a2 < b2) || !within(a2, n.sourceStart, n.sourceEnd) || !within(a2, s.sourceStart, s.sourceEnd)
                    || !within(b2, s.sourceStart, s.sourceEnd))
                    continue;
                // t0 and t1 are when the old timeline showed that overlap, and pick the webcam
                // footage; p is where the new timeline shows it, and places the footage.
                const double t0 = heldWithin((a2 - s.sourceStart) / s.speed + s.timelineStart, s.timelineStart,
                                             s.timelineEnd());
                const double t1 = heldWithin((b2 - s.sourceStart) / s.speed + s.timelineStart, s.timelineStart,
                                             s.timelineEnd());
                const double p = heldWithin((a2 - n.sourceStart) / n.speed + n.timelineStart, n.timelineStart,
                                            n.timelineEnd());
                // The webcam must speed up with its scene to stay in step: a scene going from
                // speed 1 to 2 turns a webcam speed of 1 into 1 * 2 / 1 = 2.
                result.push_back(RecorderWebcamSegment{w.sourceURL, w.sourceStart + (t0 - w.timelineStart) * w.speed,
                                                       w.sourceStart + (t1 - w.timelineStart) * w.speed, p,
                                                       n.speed * w.speed / s.speed});
            }
        }
    }
    return result;
}

RecorderProject VideoEditModel::carriedOverProject(RecorderProject project, const Clips& to, double duration)
{
    // Copied before the clips are replaced, as every remap below needs both lists.
    const Clips from = project.clips;
    project.clips = to;

    std::vector<RecorderZoomRegion> zooms;
    carryOver(
        project.zoomRegions, zooms, from, to,
        [](const Range& piece) { return piece.second - piece.first >= shortestZoomPiece; },
        [](const RecorderZoomRegion& region, const Range&) { return region; });
    project.zoomRegions = std::move(zooms);

    RecorderRenderOptions& options = project.renderOptions;
    const auto everyPiece = [](const Range&) { return true; };
    std::vector<RecorderCaption> captions;
    carryOver(options.captions, captions, from, to, everyPiece,
              [](const RecorderCaption& caption, const Range&) { return caption; });
    std::vector<RecorderAnnotation> annotations;
    carryOver(options.annotations, annotations, from, to, everyPiece,
              [](const RecorderAnnotation& annotation, const Range&) { return annotation; });
    // Must run before webcamURL is reset further down, since remapWebcam falls back on it when
    // there are no segments.
    const std::vector<RecorderWebcamSegment> webcam = remapWebcam(options, from, to, duration);
    options.captions = std::move(captions);
    options.annotations = std::move(annotations);
    options.audioTracks = carriedSound(options.audioTracks, from, to);

    // A scene edit always exports the whole new timeline.
    project.trimStart = 0;
    project.trimEnd = 0;
    for (const RecorderClip& clip : to)
        project.trimEnd += clip.editedLength();

    options.webcamSegments = webcam;
    // The segments now name the file themselves, so the single URL is dropped in their favour.
    if (!webcam.empty())
        options.webcamURL.reset();
    return project;
}

void VideoEditModel::editScenes(const std::function<Clips()>& transform)
{
    if (isBusy())
        return;
    Clips next;
    try {
        // The function runs right here and not later, which is why callers may capture their
        // locals by reference.
        next = transform();
    } catch (...) {
        publish(m_error, errorSentence(std::current_exception()));
        return;
    }
    if (next.empty()) {
        publish(m_error, QStringLiteral("Keep at least one scene in the project."));
        return;
    }
    // An edit that changes nothing, such as trimming to the present bounds, adds no undo step.
    if (next == m_clips)
        return;

    // m_duration still describes the timeline before the edit, as the webcam fallback requires.
    RecorderProject snapshot = currentProject();
    snapshot = carriedOverProject(std::move(snapshot), next, m_duration);
    try {
        snapshot.validate();
    } catch (...) {
        publish(m_error, errorSentence(std::current_exception()));
        return;
    }
    // One undo step, taken back again should the new timeline fail to build.
    applyProjectEdit(snapshot);
}

void VideoEditModel::splitScene()
{
    if (!m_selectedClipID)
        return;
    const QUuid id = *m_selectedClipID;
    editScenes([&] { return RecorderTimeline::split(id, m_playhead, m_clips); });
}

void VideoEditModel::removeScene(const QUuid& id)
{
    editScenes([&] { return RecorderTimeline::remove(id, m_clips); });
}

void VideoEditModel::moveScene(const QUuid& id, qsizetype to)
{
    editScenes([&] { return RecorderTimeline::reorder(id, to, m_clips); });
}

void VideoEditModel::setSceneSpeed(const QUuid& id, double speed)
{
    editScenes([&] { return RecorderTimeline::setSpeed(id, speed, m_clips); });
}

void VideoEditModel::trimScene(const QUuid& id, double start, double end)
{
    editScenes([&] {
        RecorderTimeline::validate(m_clips, false);
        Clips clips = m_clips;
        const auto scene = std::find_if(clips.begin(), clips.end(), [&](const RecorderClip& c) { return c.id == id; });
        if (scene == clips.end())
            throw RecorderTimelineException(RecorderTimelineError::unknownClip);
        // Keeps the identifier, by which remapWebcam recognises the scene and its webcam footage.
        RecorderClip trimmed{scene->id, scene->sourceURL, start, end, scene->speed};
        trimmed.validate();
        *scene = trimmed;
        RecorderTimeline::validate(clips, false);
        return clips;
    });
}

void VideoEditModel::appendScene(const QUrl& from)
{
    if (isBusy())
        return;
    publish(m_loading, true);
    const QUuid token = m_projectGeneration;
    // A plain pointer, so the task runs in the m_backendWork group: once that is closed, work
    // still waiting in the pool never starts and never touches the reader.
    MediaAssetReader* reader = m_services.reader;
    m_projectTask = VideoEditTask::start<RecorderClip>(
        this, m_services.pool,
        [reader, from](TaskCancellation&) {
            // A URL that is no file has no length to ask for; the scene
            // check then refuses it for what it is.
            double length = 0;
            if (from.isLocalFile())
                length = reader->loadAsset(from.toLocalFile())->duration().seconds();
            RecorderClip scene{QUuid::createUuid(), from, 0, length, 1};
            scene.validate();
            return scene;
        },
        [this, token, from](VideoEditTask::Outcome<RecorderClip> outcome) {
            // Clears the loading state before editScenes asks isBusy(). Past this check the
            // outcome holds a scene, so std::get cannot throw.
            if (!finishMediaTask(token, std::get_if<std::exception_ptr>(&outcome)))
                return;
            const RecorderClip scene = std::get<RecorderClip>(outcome);
            m_authorizedMediaURLs.insert(RecorderProjectPaths::standardized(from));
            editScenes([&] {
                // Takes the scenes as they are now, not as they were when loading began.
                Clips clips = m_clips;
                clips.push_back(scene);
                RecorderTimeline::validate(clips, false);
                return clips;
            });
        },
        m_backendWork);
}

bool VideoEditModel::finishMediaTask(const QUuid& token, const std::exception_ptr* failure)
{
    // The project changed meanwhile, so m_loading and m_projectTask may belong to other work and
    // are left alone.
    if (m_projectGeneration != token)
        return false;
    publish(m_loading, false);
    m_projectTask.reset();
    if (failure) {
        // A cancelled load ends quietly, without an error message.
        if (!isCancellation(*failure))
            publish(m_error, errorSentence(*failure));
        return false;
    }
    return true;
}

bool VideoEditModel::canSplitSelectedScene() const
{
    if (isBusy() || !m_selectedClipID)
        return false;
    try {
        // A trial run whose result is discarded, so the answer follows the same rules as
        // splitScene itself.
        RecorderTimeline::split(*m_selectedClipID, m_playhead, m_clips);
        return true;
    } catch (...) {
        return false;
    }
}

std::optional<qsizetype> VideoEditModel::selectedSceneIndex() const
{
    if (!m_selectedClipID)
        return std::nullopt;
    const auto scene = std::find_if(m_clips.begin(), m_clips.end(),
                                    [&](const RecorderClip& clip) { return clip.id == *m_selectedClipID; });
    if (scene == m_clips.end())
        return std::nullopt;
    return scene - m_clips.begin();
}

bool VideoEditModel::canMoveSelectedScene(int by) const
{
    if (isBusy() || m_clips.empty())
        return false;
    const std::optional<qsizetype> index = selectedSceneIndex();
    if (!index)
        return false;
    // Signed, so moving the first scene back gives -1 and is refused; with three scenes, moving
    // index 2 on by one gives 3 and is refused too.
    const qsizetype target = *index + by;
    return target >= 0 && target < qsizetype(m_clips.size());
}

void VideoEditModel::moveSelectedScene(int by)
{
    if (!canMoveSelectedScene(by) || !m_selectedClipID)
        return;
    // canMoveSelectedScene has just found the index, so it holds a value here.
    moveScene(*m_selectedClipID, *selectedSceneIndex() + by);
}

} // namespace pierlane
