/*
 * Runs the webcam in two roles: a live preview, whose changes run one after another on a serial
 * worker, and a take recorded into a file. startRecording() opens the camera, then prepares the
 * writer and hands it to the frame callback, which drops frames until then. finish() and discard()
 * each move the take out, stop its stream and then close the writer. m_mutex guards the take
 * pointer, the notice and the last frame count; each take's State has its own mutex for what the
 * callback shares.
 */
#include "recorder/capture/RecordingCameraCapture.h"

#include "foundation/SerialWorker.h"
#include "recorder/capture/CaptureInputError.h"
#include "recorder/capture/RecordingError.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pierlane {

namespace {

// Flushes the file at `path` and the folder that names it, so that a crash
// right after publishing finds the whole file under its name. Empty on
// success, else the system's reason.
QString webcamFlushToDisk(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // The file is flushed before the folder. O_NOFOLLOW makes the open fail when the path itself
    // is a symbolic link.
    for (const auto& [name, flags] : {std::pair {file, O_RDONLY | O_NOFOLLOW}, std::pair {folder, O_RDONLY | O_DIRECTORY}}) {
        const int fd = ::open(name.constData(), flags | O_CLOEXEC);
        if (fd < 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        const bool synced = ::fsync(fd) == 0;
        // Saved at once, because close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (!synced)
            return QString::fromLocal8Bit(std::strerror(error));
    }
    return {};
}

CameraCapture::Request webcamRequest()
{
    return {QSize(RecordingCameraCapture::webcamWidth, RecordingCameraCapture::webcamHeight),
            RecordingCameraCapture::webcamFrameRate};
}

} // namespace

// One take's webcam: its own pipeline, and the state its frames and the
// closing share under one lock.
struct RecordingCameraCapture::Take {
    // The frame callback holds its own shared_ptr to this, so a late frame still finds a valid
    // mutex after the Take is gone.
    struct State {
        std::mutex mutex;
        // Null until the file is ready for frames, and null again once finish() or discard() has
        // moved it out.
        std::unique_ptr<MediaFileWriter> writer;
        bool startedSession = false;
        bool finished = false;
        double origin = 0;
        int framesWritten = 0;
    };

    QString path;
    std::shared_ptr<State> state = std::make_shared<State>();
    std::unique_ptr<CameraStream> stream;

    // Ends the pipeline: no frame reaches the writer after this.
    void stop()
    {
        {
            // The flag is set first, so a frame that arrives during the stop returns without
            // writing. The lock is released before stream->stop(), so a callback waiting for the
            // mutex cannot hold up a stop that waits for that callback.
            std::lock_guard lock(state->mutex);
            state->finished = true;
        }
        if (stream)
            stream->stop();
    }
};

MediaVideoTrackSettings RecordingCameraCapture::webcamTrack()
{
    // Size and rate are the constants webcamRequest() asks the camera for, so the two stay in
    // step.
    MediaVideoTrackSettings track;
    track.width = webcamWidth;
    track.height = webcamHeight;
    track.averageBitRate = webcamBitRate;
    track.keyFrameIntervalSeconds = 1.0;
    track.nominalFrameRate = webcamFrameRate;
    track.expectsMediaDataInRealTime = true;
    return track;
}

RecordingCameraCapture::RecordingCameraCapture(CameraCapture& camera, std::function<QList<Camera>()> cameras,
                                               MediaFileEncoder& encoder, CameraCapture::FrameSink preview)
    : m_camera(camera)
    , m_cameras(std::move(cameras))
    , m_encoder(encoder)
    , m_preview(std::move(preview))
    , m_previewSession(std::make_unique<RecordingCameraPreviewSession>())
    , m_queue(std::make_unique<SerialWorker>())
{
    m_queue->setObjectName(QStringLiteral("app.pierlane.recorder.camera"));
}

RecordingCameraCapture::~RecordingCameraCapture()
{
    discard();
    // The queue first: a preview change still running finishes before the
    // preview pipeline it may have made is stopped.
    m_queue.reset();
    // The stream goes before the preview session, because its sink holds a raw pointer to that
    // session.
    m_previewStream.reset();
    m_previewSession->setRunning(false);
}

RecordingAVDevices::Choice RecordingCameraCapture::choose(const std::optional<QString>& deviceID) const
{
    // Reads the list afresh on each call. Without a list function there is no device, as with an
    // empty list.
    return RecordingAVDevices::chooseCamera(m_cameras ? m_cameras() : QList<Camera>(), deviceID);
}

void RecordingCameraCapture::startPreview(const std::optional<QString>& deviceID)
{
    m_queue->run([this, deviceID] {
        // Failures here are silent: with no camera, or one that does not open, the job just ends.
        const std::optional<Camera> camera = choose(deviceID).device;
        if (!camera)
            return;
        // Compares the device really picked, not the id asked for: if a missing choice falls back
        // to the camera already showing, nothing is reopened.
        if (m_previewStream && m_previewStream->device() == camera->id) {
            if (m_previewStream->failure().isEmpty())
                return;
            m_previewStream.reset(); // it ended by itself: the device may be back
        }
        RecordingCameraPreviewSession* session = m_previewSession.get();
        CameraCapture::FrameSink sink = [session, preview = m_preview](const CameraFrame& frame) {
            session->deliver(frame.image);
            if (preview)
                preview(frame);
        };
        std::unique_ptr<CameraStream> fresh = m_camera.open(camera->id, webcamRequest(), std::move(sink), nullptr);
        if (!fresh)
            return;
        // The new camera shows before the old one goes, so the preview has
        // no gap.
        session->setRunning(true);
        // The old stream is now in `fresh` and closes as the job ends.
        std::swap(m_previewStream, fresh);
    });
}

void RecordingCameraCapture::stopPreview()
{
    // Queued like startPreview(), so a start followed by a stop ends stopped.
    m_queue->run([this] {
        m_previewStream.reset();
        // Stopped after the pipeline: no late frame refills the picture.
        m_previewSession->setRunning(false);
    });
}

void RecordingCameraCapture::startRecording(const QString& path, const std::optional<QString>& deviceID)
{
    // The preview lets go of the device before the take opens it.
    m_queue->waitForDone();
    // The wait above only lets queued preview changes finish; the preview stream itself is closed
    // by a stopPreview() queued before this call. An earlier take still open is cancelled here.
    discard();
    {
        // Comes after discard(), which stores the old take's count. If this start fails,
        // framesWritten() reads 0.
        std::lock_guard lock(m_mutex);
        m_replacementNotice.reset();
        m_lastFramesWritten = 0;
    }

    const RecordingAVDevices::Choice choice = choose(deviceID);
    const std::optional<Camera> camera = choice.device;
    if (!camera)
        throw RecordingException(RecordingError::writer(QStringLiteral("No camera is available.")));

    auto take = std::make_unique<Take>();
    take->path = path;
    std::shared_ptr<Take::State> state = take->state;
    QString failure;
    // The camera is opened before the file is created, so a camera that does not open leaves no
    // new file behind. The callback captures the shared state, not `this`.
    take->stream = m_camera.open(
        camera->id, webcamRequest(),
        [state](const CameraFrame& frame) {
            // Held through the append, so finish() and discard() cannot move the writer away in
            // the middle of a frame.
            std::lock_guard lock(state->mutex);
            if (state->finished || !state->writer)
                return;
            // A frame the encoder cannot take now is dropped, never queued.
            const MediaVideoFrame picture = MediaVideoFrame::fromImage(frame.image);
            if (picture.isNull() || !state->writer->isReadyForMoreMediaData(MediaFileWriter::videoTrack))
                return;
            // Camera times need not start at zero: with a first frame at 812.40 s, the session
            // starts there and a frame at 812.44 s plays at 0.04 s.
            const MediaTime at = MediaTime::fromSeconds(frame.time);
            // The webcam file's time zero is its own first frame.
            if (!state->startedSession) {
                state->startedSession = true;
                state->writer->startSession(at);
            }
            // A failed append is not reported now: it shows when the file
            // is finished.
            if (state->writer->appendVideo(picture, at, MediaTime::invalid()))
                ++state->framesWritten;
        },
        &failure);
    if (!take->stream)
        throw CaptureInputError(failure.isEmpty() ? QStringLiteral("The camera could not be opened.") : failure);

    // No failure from here on leaves the pipeline running.
    failure.clear();
    std::unique_ptr<MediaFileWriter> writer = m_encoder.createWriter(path, &failure);
    if (!writer) {
        take->stop();
        throw CaptureInputError(failure.isEmpty() ? QStringLiteral("The webcam video could not be created.")
                                                  : failure);
    }
    if (!writer->addVideoTrack(webcamTrack())) {
        take->stop();
        writer->cancelWriting();
        throw RecordingException(RecordingError::writer(QStringLiteral("Unsupported webcam format.")));
    }
    if (!writer->startWriting()) {
        take->stop();
        // Read before cancelWriting(), so that the reason is that of the failed start.
        const QString description = writer->errorDescription();
        writer->cancelWriting();
        throw RecordingException(RecordingError::writer(
            description.isEmpty() ? QStringLiteral("Webcam encoder did not start.") : description));
    }
    {
        std::lock_guard lock(state->mutex);
        // Frames are written from here on; the first one accepted starts the writer's session.
        state->writer = std::move(writer);
    }
    std::lock_guard lock(m_mutex);
    // Set only after every step has succeeded, so a failed start leaves no take and a later
    // finish() throws the empty error.
    m_take = std::move(take);
    m_replacementNotice = choice.notice;
}

std::optional<QString> RecordingCameraCapture::replacementNotice() const
{
    std::lock_guard lock(m_mutex);
    return m_replacementNotice;
}

std::unique_ptr<RecordingCameraCapture::Take> RecordingCameraCapture::takeTake()
{
    // The move leaves m_take null under the lock, so when finish() and discard() compete, one gets
    // the take and the other finds none.
    std::lock_guard lock(m_mutex);
    return std::move(m_take);
}

void RecordingCameraCapture::finish()
{
    std::unique_ptr<Take> take = takeTake();
    if (!take)
        throw RecordingException(RecordingError::empty());
    // Stopped before the writer is moved out, so that the frame count read below is final.
    take->stop();
    std::unique_ptr<MediaFileWriter> writer;
    bool started = false;
    int frames = 0;
    {
        std::lock_guard lock(take->state->mutex);
        writer = std::move(take->state->writer);
        started = take->state->startedSession;
        frames = take->state->framesWritten;
    }
    {
        std::lock_guard lock(m_mutex);
        // Kept before any of the throws below, because framesWritten() no longer has a take to
        // ask.
        m_lastFramesWritten = frames;
    }
    // A file without a single frame is cancelled, not finished, and reported as empty.
    if (!writer || !started || frames == 0) {
        if (writer)
            writer->cancelWriting();
        throw RecordingException(RecordingError::empty());
    }
    writer->markAsFinished(MediaFileWriter::videoTrack);
    if (!writer->finishWriting()) {
        const QString description = writer->errorDescription();
        throw RecordingException(RecordingError::writer(
            description.isEmpty() ? QStringLiteral("Finishing the webcam video failed.") : description));
    }
    // The writer is let go before the flush reopens the file by its path.
    writer.reset();
    if (const QString unflushed = webcamFlushToDisk(take->path); !unflushed.isEmpty())
        throw RecordingException(
            RecordingError::writer(QStringLiteral("The webcam video could not be saved to disk: ") + unflushed));
}

void RecordingCameraCapture::discard()
{
    std::unique_ptr<Take> take = takeTake();
    if (!take)
        return;
    take->stop();
    std::unique_ptr<MediaFileWriter> writer;
    {
        std::lock_guard lock(take->state->mutex);
        writer = std::move(take->state->writer);
        // This nests m_mutex inside the state's mutex. Code that needs both must never lock them
        // the other way round, or two threads could deadlock; framesWritten() releases m_mutex
        // first for that reason.
        std::lock_guard own(m_mutex);
        m_lastFramesWritten = take->state->framesWritten;
    }
    if (writer)
        writer->cancelWriting();
}

int RecordingCameraCapture::framesWritten() const
{
    std::shared_ptr<Take::State> state;
    {
        std::lock_guard lock(m_mutex);
        if (!m_take)
            return m_lastFramesWritten;
        // The copied shared_ptr keeps the state alive if the take is finished or discarded between
        // the two locks.
        state = m_take->state;
    }
    std::lock_guard lock(state->mutex);
    return state->framesWritten;
}

} // namespace pierlane
