// The render build: what plays where on the edited timeline, how large and
// how often the output frames are, and what each stretch's instruction
// carries to the compositor. Nothing is drawn here.

#include "recorder/render/RecorderRenderBuild.h"

#include "platform/MediaAssetReader.h"
#include "platform/MediaComposition.h"
#include "recorder/capture/RecordingError.h"
#include "recorder/capture/RecordingFailure.h"
#include "recorder/project/RecorderRenderError.h"
#include "recorder/render/RecorderRenderInstruction.h"
#include "recorder/render/RecorderVideoCompositor.h"
#include "recorder/render/VideoEditService.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

namespace pierlane::VideoEditService {

namespace {

constexpr qint32 timescale = MediaTime::renderTimescale;
constexpr double defaultFrameRate = 30;
constexpr double lowestFrameRate = 1;
constexpr double highestFrameRate = 240;

// Seconds become render units here on both sides of every camera comparison in appendPieces, so
// equal seconds give equal times and no sliver is cut by rounding differences.
MediaTime at(double seconds)
{
    return MediaTime::fromSeconds(seconds, timescale);
}

// An empty callback counts as never cancelled. Cancelling leaves by exception, so a half-made
// build is dropped on the way out of prepare.
void stopIfCancelled(const Cancelled& cancelled)
{
    if (cancelled && cancelled())
        throw RecordingCancelledException();
}

[[noreturn]] void refuse(RecorderRenderError error)
{
    throw RecorderRenderException(std::move(error));
}

// Rounds down to an even whole number: 607.5 gives 303 pairs, so 606.
double even(double value)
{
    return 2 * std::floor(value / 2);
}

// The source's tracks, every kind in the asset's order, on a composition of
// their own under their own numbers, so the base instructions' track
// numbers still name them. Each keeps its timing: a timeline's speeds are
// already in it.
std::shared_ptr<MediaComposition> copyOfTracks(const std::shared_ptr<const MediaAsset>& asset)
{
    auto composition = std::make_shared<MediaComposition>();
    for (const MediaAssetTrack& source : asset->tracks()) {
        // The source tracks claim their own numbers before any webcam or sound track is added, so
        // a number they need cannot have gone to one of those. A null track means that the
        // composition did not take it.
        MediaCompositionTrack* track = composition->addMutableTrack(source.mediaType, source.trackID);
        if (!track)
            refuse(RecorderRenderError::unsupportedComposition());
        // Placed at its own start rather than at zero, so a track that begins late still begins
        // late.
        track->insertTimeRange(source.timeRange, asset, source.trackID, source.timeRange.start);
    }
    return composition;
}

// One base instruction cut at every camera end strictly inside it; each
// piece shows the cameras that cover it whole.
void appendPieces(const std::shared_ptr<const MediaVideoInstruction>& base,
                  const std::vector<RecorderRenderCamera>& cameras, const RecorderRenderInstruction& common,
                  std::vector<std::shared_ptr<const MediaVideoInstruction>>& into)
{
    // The cast gives null for any other kind of instruction and for a null base. Both are refused,
    // as is an instruction with no layer, because front() below needs one.
    const auto* standard = dynamic_cast<const MediaVideoCompositionInstruction*>(base.get());
    if (!standard || standard->layerInstructions().empty())
        refuse(RecorderRenderError::unsupportedComposition());
    // The first layer alone supplies the track and the transform of every piece.
    const MediaVideoCompositionLayerInstruction& layer = standard->layerInstructions().front();
    const MediaTimeRange range = standard->timeRange();
    // Only the transform in force as the stretch begins is read: a ramp's
    // end would move the picture, which the timeline never asks for.
    const QTransform transform = layer.transformRamp(range.start).start;

    // The instruction's own ends stay exact; the cameras' are made in the
    // render's units.
    std::vector<MediaTime> cuts = {range.start, range.end};
    for (const RecorderRenderCamera& camera : cameras) {
        for (const MediaTime edge : {at(camera.start), at(camera.end)}) {
            // Strict on both sides: an edge on the range's own end would cut nothing, and one
            // outside it belongs to another stretch. For a range of 0 to 10 s with cameras at 2 to
            // 5 and 5 to 12, the cuts become 0, 10, 2, 5, 5.
            if (range.start < edge && edge < range.end)
                cuts.push_back(edge);
        }
    }
    std::sort(cuts.begin(), cuts.end(), [](MediaTime a, MediaTime b) { return a < b; });
    // Removing duplicates relies on the sort above. Two cameras meeting at 5 s would otherwise
    // leave a piece of no length; here 0, 2, 5, 10 remain and give three pieces.
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());

    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const MediaTime a = cuts[i];
        const MediaTime b = cuts[i + 1];
        // Each piece is a copy of the common settings, and the copies share one frame cache, so
        // pictures kept for one stretch serve the next.
        auto piece = std::make_shared<RecorderRenderInstruction>(common);
        piece->setTimeRange(MediaTimeRange{a, b});
        piece->trackID = layer.trackID();
        piece->transform = transform;
        for (const RecorderRenderCamera& camera : cameras) {
            // Every camera end inside the range is already a cut, so no camera covers a piece only
            // in part and containment is enough. A camera of no length matches nothing, since a is
            // always before b. Cameras stay in the order they were given.
            if (!(a < at(camera.start)) && !(at(camera.end) < b))
                piece->cameras.push_back(camera);
        }
        into.push_back(std::move(piece));
    }
}

// An extra sound region on a track of its own, at its speed, with its
// volume and fades.
MediaAudioMixInputParameters placeRegion(const RecorderAudioRegion& region, double duration,
                                         MediaComposition& composition, MediaAssetReader& reader)
{
    const std::shared_ptr<const MediaFileAsset> file = reader.loadAsset(region.sourceURL.toLocalFile());
    const std::vector<MediaAssetTrack> sounds = file->tracks(MediaType::audio);
    // A region whose file has no sound names a file it cannot use: its
    // settings are what is wrong.
    if (sounds.empty())
        refuse(RecorderRenderError::invalidOptions());
    MediaCompositionTrack* track = composition.addMutableTrack(MediaType::audio);
    if (!track)
        refuse(RecorderRenderError::unsupportedComposition());
    const double fileDuration = file->duration().seconds();
    // The time taken on the timeline: 10 s of source at speed 2 lasts 5 s.
    const double length = (region.sourceEnd - region.sourceStart) / region.speed;
    // Written as negated comparisons so that a NaN is refused too. Both ends may run over by
    // pieceOverrun, which absorbs small differences between stated and real durations.
    if (!(region.sourceEnd <= fileDuration + pieceOverrun) || !(region.start + length <= duration + pieceOverrun))
        refuse(RecorderRenderError::invalidOptions());

    const MediaTime start = at(region.start);
    const MediaTime sourceLength = at(region.sourceEnd - region.sourceStart);
    // The sound goes in at its natural length first, because the scaling that follows works on the
    // range it then occupies, start to start plus sourceLength, and changes that range to the
    // played length.
    track->insertTimeRange(MediaTimeRange::fromStartDuration(at(region.sourceStart), sourceLength), file,
                           sounds.front().trackID, start);
    track->scaleTimeRange(MediaTimeRange::fromStartDuration(start, sourceLength), at(length));

    // Volume and fades are set in timeline time, after the speed change, so a fade of 1 s is heard
    // for 1 s at any speed.
    MediaAudioMixInputParameters parameters(track->trackID());
    const auto volume = float(region.volume);
    parameters.setVolume(volume, start);
    if (region.fadeIn > 0)
        parameters.setVolumeRamp(0, volume, MediaTimeRange::fromStartDuration(start, at(region.fadeIn)));
    // Counted back from the played end: a region at 3 s lasting 5 s with a 1 s fade goes quiet
    // from 7 s to 8 s.
    if (region.fadeOut > 0)
        parameters.setVolumeRamp(volume, 0,
                                 MediaTimeRange::fromStartDuration(at(region.start + length - region.fadeOut),
                                                                   at(region.fadeOut)));
    return parameters;
}

} // namespace

// The longer side of the output becomes the longer side of the frame, whichever way the output
// lies, and the other side is derived from it and rounded down to even. From 1920 × 1080, tall
// gives 1080 × 1920 and portrait 1536 × 1920. The source aspect keeps both sides, cut to whole
// pixels without the even rounding.
QSize frameSize(QSizeF output, RecorderFrameStyle::Aspect aspect)
{
    const double m = std::max(output.width(), output.height());
    switch (aspect) {
    case RecorderFrameStyle::Aspect::source: break;
    case RecorderFrameStyle::Aspect::wide: return QSize(int(m), int(even(m / 1.7777777777777777)));
    case RecorderFrameStyle::Aspect::tall: return QSize(int(even(m * 0.5625)), int(m));
    case RecorderFrameStyle::Aspect::square: return QSize(int(m), int(even(m / 1.0)));
    case RecorderFrameStyle::Aspect::classic: return QSize(int(m), int(even(m / 1.3333333333333333)));
    case RecorderFrameStyle::Aspect::portrait: return QSize(int(even(m * 0.8)), int(m));
    }
    return QSize(int(output.width()), int(output.height()));
}

// The fixed settings ignore the source. Otherwise a nominal rate that is zero, negative or not
// finite falls back to 30, and a usable one is held to 1...240, so prepare can divide by the
// result.
double frameRate(RecorderExportSettings::FrameRate setting, double nominalRate)
{
    switch (setting) {
    case RecorderExportSettings::FrameRate::fps30: return 30;
    case RecorderExportSettings::FrameRate::fps60: return 60;
    case RecorderExportSettings::FrameRate::source: break;
    }
    if (std::isfinite(nominalRate) && nominalRate > 0)
        return std::clamp(nominalRate, lowestFrameRate, highestFrameRate);
    return defaultFrameRate;
}

// The order matters: the frame size must be known before the common instruction is filled, the
// cameras placed before the base instructions are cut at their ends, and the recording's own sound
// tracks listed before the regions add more. Options are validated first, and the validated copy
// is what the rest reads. Anything that cannot be built leaves as an exception, never as a partial
// build.
RecorderRenderBuild prepare(const std::shared_ptr<const MediaAsset>& asset,
                            const MediaVideoComposition* baseComposition, VideoEditStyle style,
                            const RecorderRenderOptions& options, const RecorderExportSettings& settings,
                            const std::optional<RecordingMotionTrack>& motion, MediaAssetReader& reader,
                            const RecorderBackgroundSource::VideoOpener& openBackgroundVideo,
                            const Cancelled& cancelled)
{
    const RecorderRenderOptions validated = options.validated();
    const double duration = asset->duration().seconds();
    const std::vector<MediaAssetTrack> videos = asset->tracks(MediaType::video);
    if (videos.empty())
        throw RecordingException(RecordingError::empty());
    const MediaAssetTrack& video = videos.front();

    QSizeF sourceSize;
    std::vector<std::shared_ptr<const MediaVideoInstruction>> baseInstructions;
    if (baseComposition) {
        sourceSize = QSizeF(baseComposition->renderSize);
        baseInstructions = baseComposition->instructions;
    } else {
        // A turned picture can land at negative coordinates: a 1920 × 1080 one rotated by 90
        // degrees may span x from -1080 to 0. The translation, applied after the preferred
        // transform, brings its corner back to the origin, and the turned size becomes the canvas.
        const QRectF turned = video.transformedBounds();
        sourceSize = QSizeF(std::abs(turned.width()), std::abs(turned.height()));
        MediaVideoCompositionLayerInstruction layer(video.trackID);
        layer.setTransform(video.preferredTransform * QTransform::fromTranslate(-turned.x(), -turned.y()),
                           MediaTime::fromRational(0, timescale));
        auto whole = std::make_shared<MediaVideoCompositionInstruction>();
        whole->setTimeRange(MediaTimeRange{MediaTime::fromRational(0, timescale), asset->duration()});
        whole->setLayerInstructions({layer});
        baseInstructions.push_back(std::move(whole));
    }

    const std::shared_ptr<RecorderBackgroundSource> background =
        RecorderBackgroundSource::load(validated.frameStyle, openBackgroundVideo);
    const QSizeF output = settings.outputSize(sourceSize);
    const QSize frame = frameSize(output, validated.frameStyle.aspect);

    RecorderRenderBuild build;
    build.videoComposition.renderSize = frame;
    // The video's nominal rate matters here only when the setting follows the source.
    build.videoComposition.frameDuration = at(1.0 / frameRate(settings.frameRate, video.nominalFrameRate));
    build.videoComposition.customVideoCompositor = RecorderVideoCompositor::factory();

    // A webcam that is set but disabled still takes the copying path; cameraTracks then returns no
    // cameras.
    const bool direct =
        validated.audioTracks.empty() && !validated.webcamURL && validated.webcamSegments.empty();
    std::shared_ptr<MediaComposition> composition;
    std::vector<RecorderRenderCamera> cameras;
    if (direct) {
        // Nothing to add: the caller's asset plays as it is.
        build.asset = asset;
    } else {
        composition = copyOfTracks(asset);
        // These tracks come before appendPieces, which needs the cameras' track numbers and times.
        cameras = cameraTracks(validated, duration, *composition, reader, cancelled);
        build.asset = composition;
    }

    RecorderRenderInstruction common;
    common.canvas = sourceSize;
    common.outputSize = frame;
    common.style = style;
    common.options = validated;
    common.motion = motion;
    common.backgroundSource = background;
    common.frameCache = std::make_shared<RecorderFrameCache>();
    for (const std::shared_ptr<const MediaVideoInstruction>& base : baseInstructions)
        appendPieces(base, cameras, common, build.videoComposition.instructions);

    // The recording's own sound at its volume; the regions after it.
    for (const MediaAssetTrack& sound : build.asset->tracks(MediaType::audio)) {
        // No region has been placed yet, so this loop sees the recording's own tracks alone. Run
        // after the next loop, it would give each region a second set of parameters at the
        // recording's volume.
        MediaAudioMixInputParameters parameters(sound.trackID);
        parameters.setVolume(float(validated.sourceVolume), MediaTime::fromRational(0, timescale));
        build.audioMix.inputParameters.push_back(std::move(parameters));
    }
    if (composition) {
        // build.asset points to this same composition, so tracks added now are part of what is
        // returned. Without a composition there are no regions to miss, as the direct path
        // requires the list to be empty.
        for (const RecorderAudioRegion& region : validated.audioTracks) {
            // Checked before each region, since placing one loads a file.
            stopIfCancelled(cancelled);
            build.audioMix.inputParameters.push_back(placeRegion(region, duration, *composition, reader));
        }
    }
    return build;
}

} // namespace pierlane::VideoEditService
