// The whole-project check: every rule that relates the parts of a project to
// each other, in a fixed order, the first one broken deciding the error.
// Comparisons are written so that a NaN fails the rule that contains it.

#include "recorder/project/RecorderProject.h"
#include "recorder/project/RecorderProjectError.h"
#include "recorder/project/RecorderProjectPaths.h"

#include <QSet>

#include <cmath>

namespace pierlane {

namespace {

constexpr qsizetype maximumZoomRegions = 32;
constexpr qsizetype maximumAnnotations = 256;
// Slack, in seconds, for ends that rounding leaves just past the timeline: with a duration of 10,
// an end of 10.0000005 fits and 10.00001 does not.
constexpr double layerTolerance = 1e-6;
// A span that rounding leaves slightly under 0.1, as 0.3 - 0.2 does, still passes.
constexpr double minimumTrim = 0.099999;

// `id` is called on each element to get its UUID. The first repeat ends the search; an empty list
// is distinct.
template <typename List, typename Id>
bool distinct(const List& list, Id id)
{
    QSet<QUuid> seen;
    for (const auto& element : list) {
        if (seen.contains(id(element)))
            return false;
        seen.insert(id(element));
    }
    return true;
}

// A layer from `start` to `end` on a timeline of `duration` seconds.
bool layerFits(double start, double end, double duration)
{
    // An end equal to the start fails, so a layer always has some length. Infinite and NaN values
    // fail as well, which the callers that compute an end by division depend on.
    return std::isfinite(start) && start >= 0 && std::isfinite(end) && end > start
        && end <= duration + layerTolerance;
}

} // namespace

void RecorderProject::validate() const
{
    // Tested before everything else, so a document of another version is reported as such and not
    // as breaking some rule of this one.
    if (version != 1)
        throw RecorderProjectError::unsupportedVersion(version);
    if (clips.empty() || qsizetype(clips.size()) > maximumClips)
        throw RecorderProjectError::limit(QStringLiteral("clips"));
    if (!distinct(clips, [](const RecorderClip& c) { return c.id; }))
        throw RecorderProjectError::invalid(QStringLiteral("clip IDs"));
    for (const RecorderClip& clip : clips) {
        clip.validate();
        RecorderProjectPaths::validateLocal(clip.sourceURL);
    }

    // The layer checks further down measure against `d`, so it is proven finite and within the
    // limit first.
    const double d = duration();
    // The trim must lie on the timeline and keep a minimum length: 2 to 2.05 is refused, 2 to 2.1
    // passes. Its end may pass `d` by the tolerance only.
    if (!(std::isfinite(d) && d <= maximumTimelineLength && std::isfinite(trimStart) && trimStart >= 0
          && std::isfinite(trimEnd) && trimEnd - trimStart >= minimumTrim && trimEnd <= d + layerTolerance))
        throw RecorderProjectError::invalid(QStringLiteral("timeline trim"));
    if (style != QLatin1String("Original") && style != QLatin1String("Graphite frame"))
        throw RecorderProjectError::invalid(QStringLiteral("style"));
    const double strength = motionSettings.zoomStrength;
    if (!(std::isfinite(strength) && strength >= 1 && strength <= 2))
        throw RecorderProjectError::invalid(QStringLiteral("motion settings"));

    if (qsizetype(zoomRegions.size()) > maximumZoomRegions
        || !distinct(zoomRegions, [](const RecorderZoomRegion& z) { return z.id; }))
        throw RecorderProjectError::limit(QStringLiteral("zoom regions"));
    // A zoom region must fit the timeline like other layers and also last at least `minimumTrim`.
    // Its spot is a fraction from 0 to 1 on both axes, edges included.
    for (const RecorderZoomRegion& z : zoomRegions) {
        const bool spot = std::isfinite(z.x) && z.x >= 0 && z.x <= 1 && std::isfinite(z.y) && z.y >= 0 && z.y <= 1;
        const bool zoom = std::isfinite(z.zoom) && z.zoom >= 1 && z.zoom <= 2;
        if (!(layerFits(z.start, z.end, d) && z.end - z.start >= minimumTrim && spot && zoom))
            throw RecorderProjectError::invalid(QStringLiteral("zoom region"));
    }

    // The result is not used; the call is here for the error it may throw.
    renderOptions.validated();
    const RecorderRenderOptions& options = renderOptions;
    // The counts are limited before the ID check, so no set is built from an oversized list.
    if (qsizetype(options.captions.size()) > RecorderProject::maximumCaptions
        || qsizetype(options.annotations.size()) > maximumAnnotations)
        throw RecorderProjectError::limit(QStringLiteral("text overlays"));
    // Captions and annotations are compared each within their own list, so one of each may share
    // an ID.
    if (!distinct(options.captions, [](const RecorderCaption& c) { return c.id; })
        || !distinct(options.annotations, [](const RecorderAnnotation& a) { return a.id; }))
        throw RecorderProjectError::invalid(QStringLiteral("overlay IDs"));
    for (const RecorderCaption& caption : options.captions) {
        if (!layerFits(caption.start, caption.end, d))
            throw RecorderProjectError::invalid(QStringLiteral("caption range"));
    }
    for (const RecorderAnnotation& annotation : options.annotations) {
        if (!layerFits(annotation.start, annotation.end, d))
            throw RecorderProjectError::invalid(QStringLiteral("annotation range"));
    }
    if (options.frameStyle.mediaURL)
        RecorderProjectPaths::validateLocal(*options.frameStyle.mediaURL);
    for (const RecorderAnnotation& annotation : options.annotations) {
        if (annotation.imageURL)
            RecorderProjectPaths::validateLocal(*annotation.imageURL);
    }

    if (!distinct(options.audioTracks, [](const RecorderAudioRegion& a) { return a.id; }))
        throw RecorderProjectError::invalid(QStringLiteral("audio IDs"));
    for (const RecorderAudioRegion& audio : options.audioTracks) {
        RecorderProjectPaths::validateLocal(audio.sourceURL);
        // The end follows from the source span and the speed: a start of 5 with source 10 to 30 at
        // speed 2 ends at 5 + 20 / 2 = 15. A speed of zero gives infinity or NaN, which
        // `layerFits` refuses.
        if (!layerFits(audio.start, audio.start + (audio.sourceEnd - audio.sourceStart) / audio.speed, d))
            throw RecorderProjectError::invalid(QStringLiteral("audio range"));
    }
    if (options.webcamURL)
        RecorderProjectPaths::validateLocal(*options.webcamURL);
    for (const RecorderWebcamSegment& segment : options.webcamSegments) {
        RecorderProjectPaths::validateLocal(segment.sourceURL);
        // Computed as for audio: a piece at 2 that uses source 0 to 6 at speed 1.5 ends at 2 + 4 =
        // 6. Each piece is measured against the timeline alone, not against its neighbours.
        const double end = segment.timelineStart + (segment.sourceEnd - segment.sourceStart) / segment.speed;
        if (!layerFits(segment.timelineStart, end, d))
            throw RecorderProjectError::invalid(QStringLiteral("webcam range"));
    }
}

} // namespace pierlane
