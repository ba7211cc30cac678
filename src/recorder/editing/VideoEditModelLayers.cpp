/*
 * Adds zoom regions, annotations, background media, audio tracks and webcam footage to the open
 * edit. A zoom or annotation is built straight from the playhead. A file picked in the panel goes
 * to the handler for its purpose, and audio and webcam files are probed on the pool before their
 * layer is built back in the editor. New layers reach the edit through setZoomRegions() or
 * setRenderOptions(), which receive a changed copy of the whole field. Audio and webcam imports
 * share the task slot and generation token with project restores, so a restore overrides a pending
 * import.
 */
#include "recorder/editing/VideoEditModel.h"

#include "platform/MediaAssetReader.h"
#include "recorder/capture/RecordingError.h"
#include "recorder/editing/VideoEditErrors.h"
#include "recorder/editing/VideoEditPanels.h"
#include "recorder/project/RecorderProjectPaths.h"
#include "recorder/project/RecorderRenderError.h"

#include <QMimeDatabase>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// A new layer covers this much of the timeline from the playhead.
constexpr double newLayerLength = 3;
// Nothing is added to a timeline shorter than this, and no layer starts in
// its last stretch of this length.
constexpr double shortestTimeline = 0.1;
// Limits are tested before adding: with 31 zoom regions one more goes in, with 32 the call does
// nothing. A full audio list throws instead, which importCompanion() turns into an error for the
// user.
constexpr qsizetype maximumZoomRegions = 32;
constexpr qsizetype maximumAnnotations = 256;
constexpr qsizetype maximumAudioTracks = 16;

QString annotationText(RecorderAnnotation::Kind kind)
{
    if (kind == RecorderAnnotation::Kind::text)
        return QStringLiteral("Your text");
    QString name = rawValue(kind);
    // An empty name has no first character to write to, hence the check above.
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

QStringList mimeTypes(VideoEditModel::MediaPurpose purpose)
{
    using Purpose = VideoEditModel::MediaPurpose;
    switch (purpose) {
    case Purpose::annotation:
        return {QStringLiteral("image/*")};
    case Purpose::audio:
        return {QStringLiteral("audio/*")};
    case Purpose::background:
        return {QStringLiteral("image/*"), QStringLiteral("video/*")};
    case Purpose::scene:
    case Purpose::webcam:
        break;
    }
    // Scenes and webcam footage leave the switch and end here, as would a value outside the enum.
    return {QStringLiteral("video/*")};
}

bool isMovie(const QMimeType& type)
{
    if (!type.isValid())
        return false;
    if (type.name().startsWith(QLatin1String("video/")))
        return true;
    // A format may be registered under a name outside video/ and still inherit from a video type,
    // so its ancestors are searched too.
    const QStringList ancestors = type.allAncestors();
    return std::any_of(ancestors.begin(), ancestors.end(),
                       [](const QString& name) { return name.startsWith(QLatin1String("video/")); });
}

} // namespace

// The limit counts UTF-8 bytes, not characters: "é" uses two of them. A text of exactly the limit
// fits.
bool VideoEditModel::layerTextFits(const QString& text) { return text.toUtf8().size() <= maximumLayerTextBytes; }

std::pair<double, double> VideoEditModel::insertionRange() const
{
    double playhead = std::isfinite(m_playhead) ? m_playhead : 0;
    // The preview shows, for the playhead, the frame that began at or before
    // it, and draws the layers of that frame's time: a layer starting at the
    // playhead itself would miss the very picture it was added on (and so
    // would the export's frame of that moment).
    if (m_player->hasCurrentItem()) {
        const MediaTime shown = m_player->snapped(MediaTime::fromSeconds(playhead, MediaTime::renderTimescale));
        // The snapped time is used only when it is earlier, so snapping never moves a layer past
        // the playhead. Without a usable frame time the playhead itself stands.
        if (shown.isNumeric())
            playhead = std::min(playhead, shown.seconds());
    }
    // On a 10 second timeline a playhead at 4 gives 4 to 7, and one at 9.95 is pulled back to 9.9
    // and gives 9.9 to 10. The inner maximum keeps the start at 0 or later when the timeline is
    // shorter than the reserved stretch.
    const double start = std::min(std::max(playhead, 0.0), std::max(m_duration - shortestTimeline, 0.0));
    return {start, std::min(start + newLayerLength, m_duration)};
}

void VideoEditModel::addZoomRegion()
{
    if (isBusy() || m_duration < shortestTimeline || qsizetype(m_zoomRegions.size()) >= maximumZoomRegions)
        return;
    const auto [start, end] = insertionRange();
    RecorderZoomRegion region;
    region.id = QUuid::createUuid();
    region.start = start;
    region.end = end;
    region.x = 0.5;
    region.y = 0.5;
    region.zoom = 1.65;
    clearLayerSelection();
    publish(m_selectedZoomID, region.id);
    std::vector<RecorderZoomRegion> regions = m_zoomRegions;
    regions.push_back(region);
    setZoomRegions(std::move(regions));
}

void VideoEditModel::addAnnotation(RecorderAnnotation::Kind kind, const std::optional<QUrl>& imageURL)
{
    if (isBusy() || m_duration < shortestTimeline
        || qsizetype(m_renderOptions.annotations.size()) >= maximumAnnotations)
        return;
    const auto [start, end] = insertionRange();
    RecorderAnnotation annotation;
    annotation.id = QUuid::createUuid();
    annotation.start = start;
    annotation.end = end;
    annotation.text = annotationText(kind);
    annotation.x = 0.5;
    annotation.y = 0.75;
    annotation.kind = kind;
    if (kind == RecorderAnnotation::Kind::image)
        annotation.imageURL = imageURL;
    annotation.width = 0.28;
    annotation.height = 0.14;
    annotation.color = RecorderRenderColor{1, 1, 1};
    annotation.fontSize = 0.035;
    clearLayerSelection();
    publish(m_selectedAnnotationID, annotation.id);
    RecorderRenderOptions options = m_renderOptions;
    options.annotations.push_back(std::move(annotation));
    setRenderOptions(std::move(options));
}

void VideoEditModel::chooseMedia(MediaPurpose purpose)
{
    if (isBusy())
        return;
    // load() refuses to run while this flag is set, so it has to be lowered on a cancelled choice
    // as well as on a made one.
    publish(m_choosingDestination, true);
    if (!m_services.panels) {
        // No panel to show: the request ends as a cancelled one.
        publish(m_choosingDestination, false);
        return;
    }
    VideoEditPanels::FileRequest request;
    request.mimeTypes = mimeTypes(purpose);
    request.canCreateDirectories = false;
    // The answer can arrive after the editor is gone; the guarded pointer is then null and the
    // choice is dropped.
    QPointer<VideoEditModel> model(this);
    m_services.panels->chooseOpenFile(request, [model, purpose](std::optional<QUrl> chosen) {
        if (!model)
            return;
        model->publish(model->m_choosingDestination, false);
        if (!chosen)
            return;
        switch (purpose) {
        case MediaPurpose::scene:
            model->appendScene(*chosen);
            break;
        case MediaPurpose::annotation:
            // load() starts this set over with just the take's own file. Media chosen later is
            // entered here before the options that name it are written.
            model->m_authorizedMediaURLs.insert(RecorderProjectPaths::standardized(*chosen));
            model->addAnnotation(RecorderAnnotation::Kind::image, *chosen);
            break;
        case MediaPurpose::background:
            model->setBackgroundMedia(*chosen);
            break;
        case MediaPurpose::audio:
        case MediaPurpose::webcam:
            model->importCompanion(*chosen, purpose);
            break;
        }
    });
}

void VideoEditModel::setBackgroundMedia(const QUrl& url)
{
    // A file whose type cannot be told is taken for a picture.
    const bool movie = url.isLocalFile() && isMovie(QMimeDatabase().mimeTypeForFile(url.toLocalFile()));
    m_authorizedMediaURLs.insert(RecorderProjectPaths::standardized(url));
    // Two writes: the address first, then the background kind. The options are read back in
    // between, so the second write builds on what the first left in the field.
    RecorderRenderOptions options = m_renderOptions;
    options.frameStyle.mediaURL = url;
    setRenderOptions(options);
    options = m_renderOptions;
    options.frameStyle.background = movie ? RecorderFrameStyle::Background::video : RecorderFrameStyle::Background::image;
    setRenderOptions(std::move(options));
}

void VideoEditModel::importCompanion(const QUrl& url, MediaPurpose purpose)
{
    if (isBusy() || m_duration < shortestTimeline)
        return;
    // Past this check the purpose is audio or webcam, so anything but audio can be probed for a
    // video track below.
    if (purpose != MediaPurpose::audio && purpose != MediaPurpose::webcam)
        return;
    publish(m_loading, true);
    // Not renewed: any project work that renews it makes this import stale.
    const QUuid token = m_projectGeneration;
    // The probe captures the reader, the address and the track type but not the editor, so it
    // touches no editor state from the pool.
    MediaAssetReader* reader = m_services.reader;
    const MediaType needed = purpose == MediaPurpose::audio ? MediaType::audio : MediaType::video;
    m_projectTask = VideoEditTask::start<CompanionProbe>(
        this, m_services.pool,
        [reader, url, needed](TaskCancellation&) {
            if (!url.isLocalFile())
                throw RecordingException(RecordingError::empty());
            const std::shared_ptr<const MediaFileAsset> asset = reader->loadAsset(url.toLocalFile());
            const double length = asset->duration().seconds();
            // Written as a negated test so that a NaN length is refused along with zero, negative
            // and infinite ones.
            if (!(std::isfinite(length) && length > 0) || asset->tracks(needed).empty())
                throw RecordingException(RecordingError::empty());
            return CompanionProbe{length};
        },
        [this, token, url, purpose](VideoEditTask::Outcome<CompanionProbe> outcome) {
            if (!finishMediaTask(token, std::get_if<std::exception_ptr>(&outcome)))
                return;
            m_authorizedMediaURLs.insert(RecorderProjectPaths::standardized(url));
            // addCompanion() throws on a full audio list or a layer that fails validation; both
            // end as the editor's error text.
            try {
                addCompanion(url, purpose, std::get<CompanionProbe>(outcome).length);
            } catch (...) {
                publish(m_error, errorSentence(std::current_exception()));
            }
        },
        m_backendWork);
}

// Needs a timeline of at least shortestTimeline, which importCompanion() checks before probing.
// Whatever can throw by its own checks does so before the options are written, so a refused file
// leaves the existing layers as they were.
void VideoEditModel::addCompanion(const QUrl& url, MediaPurpose purpose, double length)
{
    RecorderRenderOptions options = m_renderOptions;
    if (purpose == MediaPurpose::audio) {
        if (qsizetype(options.audioTracks.size()) >= maximumAudioTracks)
            throw RecorderRenderException(RecorderRenderError::invalidOptions());
        RecorderAudioRegion track;
        track.id = QUuid::createUuid();
        track.sourceURL = url;
        track.sourceStart = 0;
        const double playhead = std::isfinite(m_playhead) ? m_playhead : 0;
        track.start = std::min(std::max(playhead, 0.0), m_duration - shortestTimeline);
        // At speed 1 a second of the file fills a second of the timeline, so the track is cut
        // where the timeline ends. With a 20 second timeline, a start at 15 and a 60 second file,
        // 5 seconds are used.
        track.sourceEnd = std::min(m_duration - track.start, length);
        track.speed = 1;
        track.volume = 1;
        track.fadeIn = 0;
        track.fadeOut = 0;
        track.validate();
        clearLayerSelection();
        publish(m_selectedAudioID, track.id);
        options.audioTracks.push_back(std::move(track));
        setRenderOptions(std::move(options));
        return;
    }
    // Webcam footage ignores the playhead: it starts at 0 and runs for the shorter of file and
    // timeline.
    const RecorderWebcamSegment segment
        = RecorderWebcamSegment{url, 0, std::min(length, m_duration), 0, 1}.validated();
    // The single webcam address is cleared before the segment is set, and the one-element list
    // replaces earlier segments instead of adding to them.
    options.webcamURL.reset();
    setRenderOptions(options);
    options = m_renderOptions;
    options.webcamSegments = {segment};
    setRenderOptions(std::move(options));
}

} // namespace pierlane
