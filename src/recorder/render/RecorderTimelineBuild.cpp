// The scene list made into one playable composition. Scenes are placed one
// after another, never in parallel, so that the instructions, the sound
// pieces and the motion come out in scene order.

#include "recorder/render/RecorderTimeline.h"

#include "platform/MediaAssetReader.h"
#include "recorder/capture/RecordingFailure.h"
#include "recorder/project/RecorderTimelineError.h"

#include <QColor>
#include <QRectF>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

constexpr double sceneEndPastSource = 0.001;
constexpr double smallestScenePictureSide = 2;
constexpr double largestScenePictureSide = 16384;
constexpr qsizetype maximumSceneSoundTracks = 32;
constexpr double defaultTimelineFrameRate = 30;
constexpr double highestTimelineFrameRate = 60;

MediaTime timelineTime(double seconds)
{
    return MediaTime::fromSeconds(seconds, MediaTime::renderTimescale);
}

void stopIfCancelled(const RecorderTimeline::Cancelled& cancelled)
{
    if (cancelled && cancelled())
        throw RecordingCancelledException();
}

[[noreturn]] void refuseBuild(RecorderTimelineError error)
{
    throw RecorderTimelineException(error);
}

bool usablePictureSide(double side)
{
    return std::isfinite(side) && side >= smallestScenePictureSide && side <= largestScenePictureSide;
}

// The picture turned as the file says, moved to the origin, scaled whole
// into the render size and centred there: black bars where its shape
// differs from the render size's.
QTransform fittingTransform(const QTransform& preferred, const QRectF& shown, const QSize& renderSize)
{
    const double k = std::min(renderSize.width() / shown.width(), renderSize.height() / shown.height());
    return preferred * QTransform::fromTranslate(-shown.x(), -shown.y()) * QTransform::fromScale(k, k)
        * QTransform::fromTranslate((renderSize.width() - shown.width() * k) / 2,
                                    (renderSize.height() - shown.height() * k) / 2);
}

// A sidecar that cannot be read counts as none: the scene is then drawn
// without recorded motion rather than refused.
std::optional<RecordingMotionTrack> readableSidecar(const QUrl& video)
{
    try {
        return RecordingMotionTrack::load(video);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

RecorderTimelineBuild RecorderTimeline::build(const Clips& clips, MediaAssetReader& reader, const Cancelled& cancelled)
{
    validate(clips, false);
    const std::vector<RecorderTimelineSegment> placed = segments(clips);

    auto composition = std::make_shared<MediaComposition>();
    MediaCompositionTrack* video = composition->addMutableTrack(MediaType::video);
    if (!video)
        refuseBuild(RecorderTimelineError::composition);

    std::vector<std::shared_ptr<const MediaVideoInstruction>> instructions;
    std::vector<MotionSource> motion;
    bool hasAudio = false;
    float frameRate = defaultTimelineFrameRate;
    QSize renderSize(0, 0);

    for (size_t i = 0; i < clips.size(); ++i) {
        const RecorderClip& clip = clips[i];
        const RecorderTimelineSegment& segment = placed[i];
        stopIfCancelled(cancelled);

        const QString path = clip.sourceURL.toLocalFile();
        const std::shared_ptr<const MediaFileAsset> source = reader.loadAsset(path);
        // A backend that answers with nothing has read nothing usable.
        if (!source)
            throw MediaAssetError(MediaAssetError::Kind::unreadable, path);
        const MediaTime sourceDuration = source->duration();
        if (!sourceDuration.isNumeric() || clip.end > sourceDuration.seconds() + sceneEndPastSource)
            refuseBuild(RecorderTimelineError::outsideSource);

        const std::vector<MediaAssetTrack> pictures = source->tracks(MediaType::video);
        if (pictures.empty())
            refuseBuild(RecorderTimelineError::missingVideo);
        const MediaAssetTrack& picture = pictures.front();
        const QRectF shown = picture.transformedBounds();
        if (!usablePictureSide(shown.width()) || !usablePictureSide(shown.height()))
            refuseBuild(RecorderTimelineError::invalidGeometry);

        if (i == 0) {
            renderSize = QSize(2 * int(std::floor(shown.width() / 2)), 2 * int(std::floor(shown.height() / 2)));
            const double rate = picture.nominalFrameRate;
            const bool declared = std::isfinite(rate) && rate > 0;
            frameRate = float(declared ? std::min(rate, highestTimelineFrameRate) : defaultTimelineFrameRate);
        }

        const MediaTimeRange sourceRange = MediaTimeRange::fromSeconds(clip.start, clip.end - clip.start,
                                                                       MediaTime::renderTimescale);
        // Each scene ends where the next begins, both at the tick nearest
        // to their place: rounding every scene's length on its own would
        // leave a tick's gap or overlap between scenes and a timeline that
        // ends short of its length in seconds.
        const MediaTime at = timelineTime(segment.timelineStart);
        const MediaTime edited = timelineTime(segment.timelineEnd()) - at;
        video->insertTimeRange(sourceRange, source, picture.trackID, at);
        video->scaleTimeRange(MediaTimeRange::fromStartDuration(at, sourceRange.duration()), edited);

        MediaVideoCompositionLayerInstruction layer(video->trackID());
        layer.setTransform(fittingTransform(picture.preferredTransform, shown, renderSize), at);
        auto instruction = std::make_shared<MediaVideoCompositionInstruction>();
        instruction->setTimeRange(MediaTimeRange::fromStartDuration(at, edited));
        instruction->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 1));
        instruction->setLayerInstructions({layer});
        instructions.push_back(std::move(instruction));

        const std::vector<MediaAssetTrack> sounds = source->tracks(MediaType::audio);
        if (qsizetype(sounds.size()) > maximumSceneSoundTracks)
            refuseBuild(RecorderTimelineError::tooManyAudioTracks);
        for (const MediaAssetTrack& sound : sounds) {
            stopIfCancelled(cancelled);
            const MediaTimeRange heard = sourceRange.intersection(sound.timeRange);
            if (!(heard.isValid() && heard.duration() > timelineTime(0)))
                continue;
            MediaCompositionTrack* piece = composition->addMutableTrack(MediaType::audio);
            if (!piece)
                refuseBuild(RecorderTimelineError::composition);
            const MediaTime soundStart = at + timelineTime((heard.start.seconds() - clip.start) / clip.speed);
            piece->insertTimeRange(heard, source, sound.trackID, soundStart);
            piece->scaleTimeRange(MediaTimeRange::fromStartDuration(soundStart, heard.duration()),
                                  timelineTime(heard.duration().seconds() * (1 / clip.speed)));
            hasAudio = true;
        }

        motion.emplace_back(segment, readableSidecar(clip.sourceURL));
    }
    stopIfCancelled(cancelled);

    RecorderTimelineBuild result;
    result.composition.instructions = std::move(instructions);
    result.composition.renderSize = renderSize;
    result.composition.frameDuration = timelineTime(1.0 / frameRate);
    result.motionTrack = mappedMotion(motion);
    result.asset = std::move(composition);
    result.duration = placed.back().timelineEnd();
    result.videoSize = renderSize;
    result.frameRate = frameRate;
    result.hasAudio = hasAudio;
    result.segments = placed;
    return result;
}

} // namespace pierlane
