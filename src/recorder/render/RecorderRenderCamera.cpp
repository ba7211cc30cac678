/*
 * Places webcam pieces on the render composition and later paints their pictures over finished
 * frames. cameraTracks settles which segments there are, and buildCameraTracks gives each a video
 * track and a camera record holding its times, turn and shown size. For each frame, overlay asks
 * placement for a rectangle in lower-left pixels, converts it to image rows and fills a rounded
 * shape there with the picture. The two halves share nothing but the camera record and the
 * options.
 */
#include "recorder/render/RecorderRenderCamera.h"

#include "platform/MediaAssetReader.h"
#include "platform/MediaComposition.h"
#include "recorder/capture/RecordingFailure.h"
#include "recorder/project/RecorderRenderError.h"
#include "recorder/render/RecorderPictureFill.h"
#include "recorder/render/RecorderPixelSpace.h"
#include "recorder/render/VideoEditService.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pierlane {

QRectF RecorderRenderCamera::placement(const RecorderRenderCamera& camera, const QRectF& bounds,
                                       const RecorderRenderOptions& options)
{
    const double frameWidth = bounds.width();
    const double frameHeight = bounds.height();
    const double w = frameWidth * options.webcamSize;
    // A camera without width gets no height, which avoids the division by zero; overlay refuses
    // such sizes before it asks.
    const double h = camera.size.width() > 0 ? w * camera.size.height() / camera.size.width() : 0;
    const RecorderWebcamStyle& style = options.webcamStyle;
    if (style.customPosition)
        return QRectF(frameWidth * style.x - w / 2, frameHeight * style.y - h / 2, w, h);
    // In a 1920 × 1080 frame with a webcamSize of 0.2 and a 1280 × 720 camera, the box is 384 ×
    // 216. A margin of 0.05 is 54 pixels, so bottomRight starts at x = 1920 - 54 - 384 = 1482 and
    // y = 54.
    const double margin = std::min(frameWidth, frameHeight) * style.margin;
    switch (options.webcamPosition) {
    case RecorderWebcamPosition::bottomLeft: return QRectF(margin, margin, w, h);
    case RecorderWebcamPosition::bottomRight: return QRectF(frameWidth - margin - w, margin, w, h);
    case RecorderWebcamPosition::topLeft: return QRectF(margin, frameHeight - margin - h, w, h);
    case RecorderWebcamPosition::topRight: return QRectF(frameWidth - margin - w, frameHeight - margin - h, w, h);
    }
    // A position outside the listed values is treated as bottomRight.
    return QRectF(frameWidth - margin - w, margin, w, h);
}

void RecorderRenderCamera::overlay(QImage& frame, const QImage& image, const RecorderRenderCamera& camera,
                                   const QRectF& bounds, const RecorderRenderOptions& options)
{
    // The negated tests also turn away a NaN size.
    if (frame.isNull() || image.isNull() || !(camera.size.width() > 0) || !(camera.size.height() > 0))
        return;
    const QRectF place = placement(camera, bounds, options);
    if (!std::isfinite(place.x()) || !std::isfinite(place.y()) || !(place.width() > 0) || !(place.height() > 0))
        return;

    // Picture coordinates throughout (origin top-left, rows down), composed
    // in QTransform's row-vector order: the first factor acts first. The
    // picture handed over may be scaled down from the file's natural size;
    // the camera's transform and size are in natural pixels.
    const QRectF natural = camera.transform.inverted().mapRect(QRectF(QPointF(0, 0), camera.size));
    // Stretches a reduced picture back to natural pixels: one 960 wide from a file 1920 wide is
    // scaled by 2. Without it the transform's translation, given in natural pixels, would be out
    // of proportion.
    QTransform toNatural;
    if (natural.width() > 0 && natural.height() > 0)
        toNatural.scale(natural.width() / image.width(), natural.height() / image.height());
    // The turn may leave the picture at negative coordinates; shifting by the turned corner puts
    // it at the origin, where the mirroring and scaling below expect it.
    const QRectF turned = camera.transform.mapRect(QRectF(QPointF(0, 0), natural.size()));
    QTransform upright = toNatural * camera.transform * QTransform::fromTranslate(-turned.x(), -turned.y());
    // Mirrored after the turn, so left and right swap as the viewer sees them: at a width of 1280,
    // x = 100 goes to 1180.
    if (options.webcamMirror)
        upright = upright * QTransform(-1, 0, 0, 1, turned.width(), 0);
    const QRectF target = RecorderPixelSpace::toImage(place, bounds.height());
    // Scaled while the corner is still at the origin and moved last; the other way round, the
    // scale would move the corner too.
    const QTransform placed = upright
        * QTransform::fromScale(place.width() / camera.size.width(), place.height() / camera.size.height())
        * QTransform::fromTranslate(target.x(), target.y());

    // Roundness 1 gives half the shorter side, so a 384 × 216 box gets 108 and its short ends
    // become half circles.
    const double radius = std::min(place.width(), place.height()) * options.webcamStyle.roundness * 0.5;
    QPainterPath mask;
    mask.addRoundedRect(target, radius, radius);

    // The picture as the fill of the rounded shape, so its edge is
    // antialiased (a clip path would cut it hard).
    QPainter painter(&frame);
    // Both hints must be set before the fill, which draws under the painter's hints.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    RecorderPictureFill::fill(painter, mask, image, placed, target, radius);
}

} // namespace pierlane

namespace pierlane::VideoEditService {

namespace {

// The same units as the render build uses for its cuts, so a track's start and the cut made for
// its camera fall on the same time.
MediaTime renderTime(double seconds)
{
    return MediaTime::fromSeconds(seconds, MediaTime::renderTimescale);
}

// Each segment gets a track of its own, so pieces may overlap in time. One unusable segment
// refuses them all by exception.
std::vector<RecorderRenderCamera> buildCameraTracks(const std::vector<RecorderWebcamSegment>& segments,
                                                    double duration, MediaComposition& composition,
                                                    MediaAssetReader& reader, const Cancelled& cancelled)
{
    std::vector<RecorderRenderCamera> cameras;
    for (const RecorderWebcamSegment& segment : segments) {
        if (cancelled && cancelled())
            throw RecordingCancelledException();
        const std::shared_ptr<const MediaFileAsset> file = reader.loadAsset(segment.sourceURL.toLocalFile());
        const double fileDuration = file->duration().seconds();
        const double length = (segment.sourceEnd - segment.sourceStart) / segment.speed;
        // Negated so that a NaN is refused, with pieceOverrun as slack. For example, source 10 to
        // 20 s at speed 2 placed at 3 s lasts 5 s and must fit a timeline of 8 s.
        if (!(segment.sourceEnd <= fileDuration + pieceOverrun)
            || !(segment.timelineStart + length <= duration + pieceOverrun))
            throw RecorderRenderException(RecorderRenderError::missingWebcam());
        const std::vector<MediaAssetTrack> videos = file->tracks(MediaType::video);
        if (videos.empty())
            throw RecorderRenderException(RecorderRenderError::missingWebcam());
        const MediaAssetTrack& video = videos.front();
        // The size is checked before the track is added, so a refused
        // picture leaves the composition as it was.
        const QRectF turned = video.transformedBounds();
        if (!(std::abs(turned.width()) >= 2) || !(std::abs(turned.height()) >= 2))
            throw RecorderRenderException(RecorderRenderError::missingWebcam());
        MediaCompositionTrack* track = composition.addMutableTrack(MediaType::video);
        if (!track)
            throw RecorderRenderException(RecorderRenderError::missingWebcam());
        const MediaTime placedAt = renderTime(segment.timelineStart);
        const MediaTime sourceLength = renderTime(segment.sourceEnd - segment.sourceStart);
        // A webcam file of no length gives a camera of no length, which no
        // stretch of the render shows; there is nothing to place.
        if (sourceLength.seconds() > 0) {
            track->insertTimeRange(MediaTimeRange::fromStartDuration(
                                       renderTime(segment.sourceStart), sourceLength),
                                   file, video.trackID, placedAt);
            // Scaling comes after the insertion because it acts on what already lies in that
            // range.
            track->scaleTimeRange(MediaTimeRange::fromStartDuration(placedAt, sourceLength),
                                  renderTime(length));
        }
        // Recorded even when nothing was inserted. The size is that of the turned picture,
        // matching the transform stored beside it, and overlay relies on the pair agreeing.
        cameras.push_back(RecorderRenderCamera{track->trackID(), segment.timelineStart, segment.timelineStart + length,
                                               video.preferredTransform,
                                               QSizeF(std::abs(turned.width()), std::abs(turned.height()))});
    }
    return cameras;
}

} // namespace

// Listed segments win over webcamURL, which is used only when there are none. A disabled webcam
// returns before any file is loaded.
std::vector<RecorderRenderCamera> cameraTracks(const RecorderRenderOptions& options, double duration,
                                               MediaComposition& composition, MediaAssetReader& reader,
                                               const Cancelled& cancelled)
{
    if (!options.webcamStyle.enabled)
        return {};
    std::vector<RecorderWebcamSegment> segments = options.webcamSegments;
    if (segments.empty()) {
        if (!options.webcamURL)
            return {};
        const double fileDuration = reader.loadAsset(options.webcamURL->toLocalFile())->duration().seconds();
        RecorderWebcamSegment whole;
        whole.sourceURL = *options.webcamURL;
        whole.sourceStart = 0;
        // Cut to the shorter of the two: a 12 s file over a 10 s timeline plays 10 s, and a 6 s
        // file ends at 6 s. Either way the piece passes the length checks in buildCameraTracks.
        whole.sourceEnd = std::min(fileDuration, duration);
        whole.timelineStart = 0;
        whole.speed = 1;
        segments.push_back(whole);
    }
    return buildCameraTracks(segments, duration, composition, reader, cancelled);
}

} // namespace pierlane::VideoEditService
