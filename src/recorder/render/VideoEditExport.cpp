/*
 * Runs one export from trim check to published file, blocking the calling thread while the session
 * works on its own. exportEdit() validates the trim, prepares the render build, stages an output
 * file and hands a session to runExport(), which turns the session's asynchronous end into a
 * return or an exception. The handle is the state shared with whoever cancels: its mutex guards
 * both the session and the flag, and exportEdit() asks for the flag between its steps.
 */
#include "recorder/render/VideoEditExport.h"

#include "recorder/capture/RecordingError.h"
#include "recorder/capture/RecordingFailure.h"
#include "recorder/capture/RecordingOutputFile.h"
#include "recorder/project/RecorderRenderError.h"
#include "recorder/render/VideoEditService.h"

#include <QFileInfo>

#include <exception>
#include <future>
#include <variant>

namespace pierlane {

void VideoEditExportHandle::cancel()
{
    std::shared_ptr<MediaExportSession> session;
    {
        std::lock_guard lock(m_mutex);
        // Nothing sets this back to false, so a cancelled handle cancels every later export it is
        // given to.
        m_cancelled = true;
        session = m_session;
    }
    // Called on a copy after the lock is released: the mutex is not recursive, so a completion
    // that came back into this handle from cancelExport() would otherwise deadlock.
    if (session)
        session->cancelExport();
}

bool VideoEditExportHandle::isCancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

void VideoEditExportHandle::setSession(std::shared_ptr<MediaExportSession> session)
{
    std::lock_guard lock(m_mutex);
    m_session = std::move(session);
}

std::shared_ptr<MediaExportSession> VideoEditExportHandle::session() const
{
    std::lock_guard lock(m_mutex);
    return m_session;
}

namespace VideoEditService {

void completeExport(MediaExportSession::Status status, const QString& error)
{
    switch (status) {
    case MediaExportSession::Status::completed:
        return;
    case MediaExportSession::Status::cancelled:
        throw RecordingCancelledException();
    default:
        throw RecordingException(RecordingError::writer(error.isEmpty() ? exportFailedText : error));
    }
}

void runExport(const std::shared_ptr<MediaExportSession>& session, VideoEditExportHandle& handle)
{
    // The session is stored before the flag is read below, so a cancellation at any moment is
    // caught: cancel() either finds the session here or has already set the flag.
    handle.setSession(session);
    // Shared with the callback, because the waiter can wake and return while set_value() is still
    // finishing on the other thread.
    auto ended = std::make_shared<std::promise<std::exception_ptr>>();
    std::future<std::exception_ptr> outcome = ended->get_future();
    // A plain pointer keeps the callback from owning the session that holds it; the caller's
    // `session` stays alive through the wait below.
    MediaExportSession* running = session.get();
    session->exportAsynchronously([ended, running] {
        // On the session's thread: only its status and error are read here.
        try {
            completeExport(running->status(), running->errorDescription());
            ended->set_value(nullptr);
        } catch (...) {
            ended->set_value(std::current_exception());
        }
    });
    // A cancellation that came before the session was held has not reached it.
    if (handle.isCancelled())
        session->cancelExport();
    const std::exception_ptr failure = outcome.get();
    // Cleared before rethrowing, so the handle lets go of the session on failure as well as on
    // success.
    handle.setSession(nullptr);
    if (failure)
        std::rethrow_exception(failure);
}

QUrl exportEdit(const std::shared_ptr<const MediaAsset>& asset, const QUrl& destination, const VideoEditTrim& trim,
                VideoEditStyle style, const std::optional<RecordingMotionTrack>& motion,
                const MediaVideoComposition* baseComposition, const RecorderRenderOptions& options,
                const RecorderExportSettings& settings, const ExportServices& services,
                VideoEditExportHandle& handle)
{
    // The export's composition keeps its frame pictures, captions and
    // caches until this returns, after the session gave back what it freed:
    // they go back to the system too, rather than staying resident and
    // raising the next export's peak where it does not reuse them. First,
    // so that it runs last, whichever way this ends.
    struct FreedMemoryReturn {
        ~FreedMemoryReturn() { MediaExportSession::returnFreedMemory(); }
    } returnFreedMemory;
    if (settings.format == RecorderExportSettings::Format::gif)
        throw RecorderRenderException(RecorderRenderError::gifLimit(QStringLiteral("This milestone exports MP4 only.")));
    const auto checkCancelled = [&] {
        if (handle.isCancelled())
            throw RecordingCancelledException();
    };
    // A null asset counts as zero seconds long and is left to the trim's validation.
    const MediaTime duration = asset ? asset->duration() : MediaTime::fromRational(0, 1);
    const std::variant<MediaTimeRange, RecordingError> range = trim.validated(duration);
    if (const auto* error = std::get_if<RecordingError>(&range))
        throw RecordingException(*error);
    const RecorderRenderBuild build = prepare(asset, baseComposition, style, options, settings, motion,
                                              services.reader, services.openBackgroundVideo,
                                              [&] { return handle.isCancelled(); });
    // Staged only after prepare() has succeeded, and declared before the session so that the
    // session is destroyed first.
    RecordingOutputFile output(destination);
    auto session = std::make_shared<MediaExportSession>(build.asset, services.reader, services.timeStretch,
                                                        services.encoder);
    session->setOutputPath(output.temporaryPath());
    session->setTimeRange(std::get<MediaTimeRange>(range));
    session->setVideoComposition(build.videoComposition);
    session->setAudioMix(build.audioMix);
    checkCancelled();
    runExport(session, handle);
    // A session may complete although a cancellation arrived near its end; this check still stops
    // the publishing.
    checkCancelled();
    const QFileInfo written(output.temporaryPath());
    // A completed status is not enough: the staged path must hold a regular, non-empty file.
    if (!written.isFile() || written.isSymLink() || written.size() <= 0)
        throw RecordingException(RecordingError::writer(exportFailedText));
    return output.publish([&] { return handle.isCancelled(); });
}

} // namespace VideoEditService

} // namespace pierlane
