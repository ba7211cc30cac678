/*
 * Writes one take's video and sound to a file through the encoder's writer. The constructor adds
 * the tracks and starts writing; consume and consumeAudio then append samples, and finish closes
 * or cancels the file. All three work on the writer's queue: finish puts itself there, while the
 * other two must already be called from a job given to runOnQueue. The video leads: its first
 * written frame opens the session, sound waits for that frame, and the end is reckoned from the
 * last one. A video failure stops all input, a sound failure only the sound.
 */
#include "recorder/capture/RecordingWriter.h"

#include "recorder/capture/RecordingError.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pierlane {

namespace {

// The writer whose queue job runs on this thread, if any.
thread_local const RecordingWriter* runningQueue = nullptr;

constexpr qint64 bitRateCap = 24000000;
// Audio from the first frame on is written, with this tolerance.
constexpr double audioLeadTolerance = 0.000001;
// In seconds of media time, not of waiting.
constexpr double progressStep = 0.25;

std::exception_ptr writerFailure(const QString& detail)
{
    return std::make_exception_ptr(RecordingException(RecordingError::writer(detail)));
}

} // namespace

qint64 RecordingWriter::videoBitRate(int width, int height)
{
    // Widened before multiplying, so large sizes do not overflow an int. 1920 x 1080 gives
    // 10,368,000; 3840 x 2160 would give 41,472,000 and is held at the cap.
    return std::min(qint64(width) * qint64(height) * 5, bitRateCap);
}

QString RecordingWriter::audioNotice(const QString& detail)
{
    return QStringLiteral("Sound could not be written (") + detail
        + QStringLiteral("). Screen recording continued without sound.");
}

RecordingWriter::RecordingWriter(MediaFileEncoder& encoder, const QString& path, int width, int height,
                                 const std::set<RecordingAudioKind>& audioKinds, Callbacks callbacks, Clock clock)
    : m_width(width)
    , m_height(height)
    , m_callbacks(std::move(callbacks))
    , m_clock(std::move(clock))
{
    m_queue.setObjectName(queueLabel);
    m_queue.setThreadPriority(QThread::HighPriority);
    if (!m_clock.now)
        m_clock.now = hostClockNow;
    if (!m_clock.sleep)
        m_clock.sleep = [](int milliseconds) { QThread::msleep(ulong(milliseconds)); };

    QString error;
    m_writer = encoder.createWriter(path, &error);
    if (!m_writer)
        throw std::runtime_error(error.toStdString());

    MediaVideoTrackSettings video;
    video.width = width;
    video.height = height;
    video.averageBitRate = videoBitRate(width, height);
    video.keyFrameIntervalSeconds = 1.0;
    video.nominalFrameRate = 30;
    video.expectsMediaDataInRealTime = true;
    // The size is tested first, so the encoder is never handed an empty or negative one.
    if (width <= 0 || height <= 0 || !m_writer->addVideoTrack(video))
        throw RecordingException(RecordingError::writer(QStringLiteral("Unsupported video format.")));

    MediaAudioTrackSettings sound;
    sound.sampleRate = 48000;
    sound.channels = 2;
    sound.bitRate = 128000;
    sound.expectsMediaDataInRealTime = true;
    // Tracks are added before startWriting. Only those granted enter m_audioInputs, where
    // consumeAudio looks a kind up and closeFile finds the tracks to end.
    for (RecordingAudioKind kind : audioKinds) {
        // A kind the encoder cannot take is recorded without a track.
        if (const auto track = m_writer->addAudioTrack(sound))
            m_audioInputs[kind] = *track;
    }

    if (!m_writer->startWriting()) {
        const QString description = m_writer->errorDescription();
        throw RecordingException(
            RecordingError::writer(description.isEmpty() ? QStringLiteral("Encoder did not start.") : description));
    }
}

RecordingWriter::~RecordingWriter()
{
    // No job runs past this point.
    m_queue.waitForDone();
    // Reached with a take that was never finished: its writing is cancelled, not completed.
    if (m_writer && m_writer->status() == MediaFileWriter::Status::writing)
        m_writer->cancelWriting();
}

void RecordingWriter::runOnQueue(std::function<void()> job)
{
    // The job holds a bare pointer to the writer; the wait in the destructor keeps it valid.
    m_queue.run([this, job = std::move(job)] {
        QThread* thread = QThread::currentThread();
        if (thread->objectName() != queueLabel)
            thread->setObjectName(queueLabel);
        // The previous value is put back afterwards, so the thread does not go on passing for this
        // writer's queue once the job is over.
        const RecordingWriter* outer = std::exchange(runningQueue, this);
        job();
        runningQueue = outer;
    });
}

bool RecordingWriter::isOnQueue() const
{
    return runningQueue == this;
}

void RecordingWriter::requireQueue(const char* call) const
{
    if (!isOnQueue())
        qFatal("RecordingWriter::%s called off the writer's queue", call);
}

QString RecordingWriter::describedOr(const QString& otherwise) const
{
    const QString description = m_writer->errorDescription();
    return description.isEmpty() ? otherwise : description;
}

void RecordingWriter::fail(const QString& message)
{
    // Only the first failure is kept and reported; finish gives its text as the error if the take
    // cannot be saved.
    if (m_reportedFailure)
        return;
    m_reportedFailure = true;
    m_failureDetail = message;
    m_accepting = false;
    if (m_callbacks.failure)
        m_callbacks.failure(message);
}

void RecordingWriter::consume(const MediaVideoSample& sample)
{
    requireQueue("consume");
    if (!m_accepting || !sample.valid || !sample.dataReady)
        return;
    // Only complete frames carry a new picture; idle, blank, suspended and
    // the stream's own marks are never written.
    if (sample.status != MediaFrameStatus::complete)
        return;
    if (sample.image.isNull())
        return;
    if (sample.image.width != m_width || sample.image.height != m_height) {
        fail(QStringLiteral("Capture dimensions changed. Start a new recording."));
        return;
    }
    if (writerStatus() != MediaFileWriter::Status::writing) {
        fail(describedOr(QStringLiteral("Encoder stopped unexpectedly.")));
        return;
    }
    // Live: a frame the encoder is not ready for is dropped, never waited for.
    if (!m_writer->isReadyForMoreMediaData(MediaFileWriter::videoTrack))
        return;
    // Tried on a copy, which replaces m_timeline only after the append succeeds. A frame that is
    // refused or fails therefore never counts as the first or last one written.
    RecordingTimeline timeline = m_timeline;
    if (!timeline.accept(sample.presentationTime, sample.duration))
        return;
    // m_timeline is still empty here for the first frame, as only the copy has taken it. The
    // session must open at that frame's time before the frame is appended.
    if (!m_timeline.first)
        m_writer->startSession(sample.presentationTime);
    if (!m_writer->appendVideo(sample.image, sample.presentationTime, sample.duration)) {
        fail(describedOr(QStringLiteral("A video frame could not be written.")));
        return;
    }
    m_timeline = timeline;
    ++m_writtenFrames;
    if (m_callbacks.acceptedFrame)
        m_callbacks.acceptedFrame(sample.presentationTime);
    // Kept for the final frame: held, not copied, when the capture owns it.
    m_lastSample = sample.image.retained();
    // Read from the writer's clock, not the sample: finishTake subtracts it from the stop time, so
    // both must come from the same clock.
    m_lastArrival = m_clock.now();
    // Counts the last frame's own length: first at 10 s, last at 12 s and 1/30 s a frame make
    // about 2.033 s.
    const double elapsed = std::max(0.0, (*m_timeline.last + m_timeline.frameDuration - *m_timeline.first).seconds());
    if (elapsed - m_lastProgress >= progressStep) {
        m_lastProgress = elapsed;
        if (m_callbacks.progress)
            m_callbacks.progress(elapsed);
    }
}

void RecordingWriter::consumeAudio(const MediaAudioSample& sample, RecordingAudioKind kind)
{
    requireQueue("consumeAudio");
    const auto input = m_audioInputs.find(kind);
    if (!m_accepting || m_audioFailure || input == m_audioInputs.end() || !sample.valid || !sample.dataReady
        || sample.buffer.isNull())
        return;
    // Sound before the first written frame is dropped.
    if (!m_timeline.first)
        return;
    const double at = sample.presentationTime.seconds();
    const double first = m_timeline.first->seconds();
    if (!std::isfinite(at) || !std::isfinite(first) || at < first - audioLeadTolerance)
        return;
    RecordingTimeline timeline = m_audioTimelines[kind];
    // A sample without a numeric duration takes the length of its buffer.
    const MediaTime duration = sample.duration.isNumeric() ? sample.duration : sample.buffer.duration();
    // Sound the track has no room for is dropped like video. The copied timeline goes with it, so
    // later samples are still measured against the last one written.
    if (!timeline.accept(sample.presentationTime, duration) || !m_writer->isReadyForMoreMediaData(input->second))
        return;
    if (!m_writer->appendAudio(input->second, sample.buffer, sample.presentationTime)) {
        // From here on no sound of any kind: a take with one track cut short
        // and the other going on would be out of step with itself. The
        // video goes on, and the session hears why.
        m_audioFailure = describedOr(QStringLiteral("Audio could not be written."));
        if (m_callbacks.notice)
            m_callbacks.notice(audioNotice(*m_audioFailure));
        return;
    }
    m_audioTimelines[kind] = timeline;
}

void RecordingWriter::finish(bool discard, MediaTime stoppedAt, std::function<void(std::exception_ptr)> completion)
{
    runOnQueue([this, discard, stoppedAt, completion = std::move(completion)] {
        std::exception_ptr result;
        // A second call leaves the file alone, yet its completion still runs, with an error.
        if (m_finishing) {
            result = writerFailure(QStringLiteral("The take was finished already."));
        } else {
            m_finishing = true;
            m_accepting = false;
            // Discarding succeeds even after a failure: the result stays null.
            if (discard) {
                abandon();
            } else if (m_timeline.first && m_timeline.last
                       && (!m_reportedFailure || writerStatus() == MediaFileWriter::Status::writing)) {
                result = finishTake(stoppedAt);
            } else {
                abandon();
                // Without a failure, getting here means no frame was ever written.
                result = m_failureDetail ? writerFailure(*m_failureDetail)
                                         : std::make_exception_ptr(RecordingException(RecordingError::empty()));
            }
        }
        if (completion)
            completion(result);
    });
}

void RecordingWriter::abandon()
{
    m_writer->cancelWriting();
    m_lastSample.reset();
}

std::exception_ptr RecordingWriter::finishTake(MediaTime stoppedAt)
{
    MediaTime end = *m_timeline.last + m_timeline.frameDuration;
    for (int attempt = 0;; ++attempt) {
        // Tested on every pass, so a writer that stops during the wait ends it at once with its
        // error. The wait blocks the queue's job.
        if (writerStatus() != MediaFileWriter::Status::writing)
            return writerFailure(describedOr(QStringLiteral("Encoder stopped.")));
        if (m_writer->isReadyForMoreMediaData(MediaFileWriter::videoTrack))
            break;
        if (attempt >= finalFrameAttempts) {
            // Five seconds without room for the final frame: the take is
            // closed as it is rather than lost.
            m_lastSample.reset();
            return closeFile(end);
        }
        m_clock.sleep(finalFrameRetryMilliseconds);
    }
    if (m_lastSample && m_lastArrival && m_timeline.last) {
        // Only a difference is taken from the clock and added to media time, so the two need not
        // share a zero. With the last frame at 50 s, arrived at 100 and stopped at 103, the
        // picture is repeated at 53 s and the take ends 1/30 s later.
        const MediaTime gap = stoppedAt - *m_lastArrival;
        // The screen did not change for more than a frame before the stop:
        // the last picture is shown again at the stop.
        if (gap.isNumeric() && gap > m_timeline.frameDuration) {
            const MediaTime at = *m_timeline.last + gap;
            if (m_writer->appendVideo(*m_lastSample, at, m_timeline.frameDuration))
                end = at + m_timeline.frameDuration;
            // Else the take ends at its last written frame, which the file
            // already holds.
        }
    }
    m_lastSample.reset();
    // The append above may have failed because the writer stopped; the file is closed only if it
    // is still writing.
    if (writerStatus() != MediaFileWriter::Status::writing)
        return writerFailure(describedOr(QStringLiteral("Encoder stopped.")));
    return closeFile(end);
}

std::exception_ptr RecordingWriter::closeFile(MediaTime end)
{
    // The order matters: the session's end is set while the tracks are open, then each track is
    // marked finished, and only then is the file completed.
    m_writer->endSession(end);
    for (const auto& [kind, track] : m_audioInputs)
        m_writer->markAsFinished(track);
    m_writer->markAsFinished(MediaFileWriter::videoTrack);
    // Both the call and the final status must agree before the null result reports a saved file.
    if (m_writer->finishWriting() && writerStatus() == MediaFileWriter::Status::completed)
        return {};
    return writerFailure(describedOr(QStringLiteral("Finishing the video failed.")));
}

} // namespace pierlane
