#pragma once

// The editor's export of an edit to an MP4 file: the render build played
// into a staged file by a MediaExportSession, which is then published under
// the chosen name (or the first free numbered variant of it) without
// replacing anything. The export waits for its session through three
// pieces: starting it, its completion, and its cancellation, which may come
// from any thread through the export's handle.

#include "platform/MediaExportSession.h"
#include "recorder/capture/RecordingMotionTrack.h"
#include "recorder/capture/VideoEditTrim.h"
#include "recorder/editing/VideoEditStyle.h"
#include "recorder/project/RecorderExportSettings.h"
#include "recorder/render/RecorderBackgroundSource.h"

#include <QUrl>

#include <memory>
#include <mutex>
#include <optional>

namespace pierlane {

class MediaAssetReader;
class MediaAudioTimeStretch;
class MediaFileEncoder;
struct MediaVideoComposition;
struct RecorderRenderOptions;

// The running export's session, shared by the export and whoever cancels
// it. Cancelling before a session is set cancels the export as soon as it
// has one, and every check of the export after.
class VideoEditExportHandle {
public:
    // Any thread.
    void cancel();
    bool isCancelled() const;

    // The export's: set when the session is made, cleared when it has ended.
    void setSession(std::shared_ptr<MediaExportSession> session);
    std::shared_ptr<MediaExportSession> session() const;

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<MediaExportSession> m_session;
    bool m_cancelled = false;
};

namespace VideoEditService {

// What the export reads, re-times and writes with.
struct ExportServices {
    MediaAssetReader& reader;
    MediaAudioTimeStretch& timeStretch;
    MediaFileEncoder& encoder;
    RecorderBackgroundSource::VideoOpener openBackgroundVideo;
};

// The sentence of a session that failed without words of its own.
inline const QString exportFailedText = QStringLiteral("Video export failed.");

// The completion: nothing for a completed session; RecordingCancelledException
// for a cancelled one; RecordingException(writer) with the session's error,
// or "Video export failed." without one, for any other end.
void completeExport(MediaExportSession::Status status, const QString& error);

// Starts `session` (cancelling it at once when `handle` is already
// cancelled), waits for it to end and completes as completeExport() does.
// `handle` holds the session meanwhile, so that a cancellation reaches it.
void runExport(const std::shared_ptr<MediaExportSession>& session, VideoEditExportHandle& handle);

// The editor's export of `asset` (the scene timeline's composition or the
// source video) laid out by `baseComposition`, kept to `trim`, to an MP4 at
// `destination`; answers the URL the file was published under. Blocking:
// run it off the main thread. Throws RecorderRenderException(gifLimit) for
// a GIF; RecordingException(invalidTrim) for a trim the asset does not
// hold; the render build's errors (prepare); RecordingException(writer)
// when the session fails or leaves no file; RecordingCancelledException
// when `handle` is cancelled before the file is published; the publishing's
// RecordingException(save). Nothing is left beside the destination but the
// published file.
QUrl exportEdit(const std::shared_ptr<const MediaAsset>& asset, const QUrl& destination, const VideoEditTrim& trim,
                VideoEditStyle style, const std::optional<RecordingMotionTrack>& motion,
                const MediaVideoComposition* baseComposition, const RecorderRenderOptions& options,
                const RecorderExportSettings& settings, const ExportServices& services,
                VideoEditExportHandle& handle);

} // namespace VideoEditService

} // namespace pierlane
