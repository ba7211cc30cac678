#pragma once

// Encodes one take into an MP4 file while it is captured: one H.264 track of
// the screen's frames and one AAC track for each kind of sound the take
// records. Samples are taken only in strictly increasing time; the file's
// time zero is the first written frame, and every later sample keeps its
// distance from it (a still screen stays a gap, the last picture shown until
// the next). It reports progress and the first failure, and at the end either
// abandons the file or closes it so that it lasts until the user stopped,
// even when the screen did not change in the last seconds.
//
// Threads: everything after construction happens on the writer's own serial
// queue, "app.pierlane.recorder.writer" (runOnQueue()). The screen capture
// and the microphone deliver their samples there; consume() and
// consumeAudio() called anywhere else stop the program. The callbacks run on
// the queue and must not block; the capture turns `failure` into a recording
// failure and the session moves their effects to the main thread.
//
// When a sound append fails, no sound of any kind is written from then on
// and the video goes on; the `notice` callback says so once, with
// audioNotice()'s sentence, for the session's avNotice. When the encoder does
// not take the last picture again at the stop (not ready within five
// seconds, or the append fails), the take is still finished, without it.
//
// A writer is for one take. Destroy it only after finish() has completed,
// or without calling finish() at all (the file is then abandoned).

#include "foundation/SerialWorker.h"
#include "platform/MediaFileWriter.h"
#include "recorder/capture/RecordingTimeline.h"

#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace pierlane {

// What the recording writer reads the time and waits with, for tests to
// replace; an empty function is the real one.
struct RecordingWriterClock {
    // The host clock the samples are stamped with (hostClockNow()).
    std::function<MediaTime()> now;
    // Blocks the queue for a while, between tries of the final frame.
    std::function<void(int milliseconds)> sleep;
};

class RecordingWriter {
public:
    static inline const QString queueLabel = QStringLiteral("app.pierlane.recorder.writer");

    // What the writer reports, each on its queue.
    struct Callbacks {
        // Elapsed media time in seconds: the first written frame, then at
        // most every quarter of a second of media time.
        std::function<void(double seconds)> progress;
        // The first failure's message, once; nothing is written after it.
        std::function<void(const QString& message)> failure;
        // The presentation time of every written screen frame.
        std::function<void(MediaTime presentationTime)> acceptedFrame;
        // A sentence for the session's avNotice: the take goes on with less
        // than asked (its sound stopped). Once at most.
        std::function<void(const QString& notice)> notice;
    };

    using Clock = RecordingWriterClock;

    // The tries of the final frame and their spacing: five seconds in all.
    static constexpr int finalFrameAttempts = 250;
    static constexpr int finalFrameRetryMilliseconds = 20;

    // Creates the file at `path` through `encoder` (which must outlive the
    // writer) for frames of `width` × `height` pixels, with a sound track for
    // each of `audioKinds` the encoder can take, and starts writing. Throws
    // RecordingException(RecordingError::writer(...)) when the video track
    // cannot be added ("Unsupported video format.") or writing cannot start,
    // and std::runtime_error with the encoder's own words when the file
    // cannot be made.
    RecordingWriter(MediaFileEncoder& encoder, const QString& path, int width, int height,
                    const std::set<RecordingAudioKind>& audioKinds, Callbacks callbacks, Clock clock = {});
    ~RecordingWriter();

    RecordingWriter(const RecordingWriter&) = delete;
    RecordingWriter& operator=(const RecordingWriter&) = delete;

    // The video's average bit rate for a frame size: 5 bits a second for
    // every pixel, at most 24000000.
    static qint64 videoBitRate(int width, int height);
    // The notice for the session when the sound stopped, with the reason.
    static QString audioNotice(const QString& detail);

    // Runs `job` on the writer's queue, after everything given before. Any
    // thread.
    void runOnQueue(std::function<void()> job);
    // Whether the calling code runs on this writer's queue.
    bool isOnQueue() const;

    // One screen frame. On the queue only.
    void consume(const MediaVideoSample& sample);
    // One sound buffer of `kind`. On the queue only.
    void consumeAudio(const MediaAudioSample& sample, RecordingAudioKind kind);

    // Finishes on the queue after what was given before: abandons the file
    // (`discard`) or closes it to last until `stoppedAt` (host clock). Then
    // calls `completion` on the queue with no exception when the file was
    // closed or abandoned as asked, or with a RecordingException
    // (RecordingError::writer or RecordingError::empty). Any thread, once.
    void finish(bool discard, MediaTime stoppedAt, std::function<void(std::exception_ptr)> completion);

    // The frames written so far (the final copy not counted). Any thread.
    qint64 writtenFrames() const { return m_writtenFrames.load(); }

    // The sound kinds that got a track, and their track ids (for tests and
    // the capture's checks). On the queue, or before the first sample.
    const std::map<RecordingAudioKind, int>& audioInputs() const { return m_audioInputs; }

private:
    void fail(const QString& message);
    void requireQueue(const char* call) const;
    std::exception_ptr finishTake(MediaTime stoppedAt);
    std::exception_ptr closeFile(MediaTime end);
    void abandon();

    MediaFileWriter::Status writerStatus() const { return m_writer->status(); }
    // The encoder's description of its failure, or `otherwise`.
    QString describedOr(const QString& otherwise) const;

    std::unique_ptr<MediaFileWriter> m_writer;
    std::map<RecordingAudioKind, int> m_audioInputs;
    std::map<RecordingAudioKind, RecordingTimeline> m_audioTimelines;
    std::optional<QString> m_audioFailure;
    int m_width = 0;
    int m_height = 0;
    Callbacks m_callbacks;
    Clock m_clock;
    RecordingTimeline m_timeline;
    bool m_accepting = true;
    bool m_reportedFailure = false;
    std::optional<QString> m_failureDetail;
    double m_lastProgress = -1;
    std::optional<MediaVideoFrame> m_lastSample;
    std::optional<MediaTime> m_lastArrival;
    std::atomic<qint64> m_writtenFrames{0};
    bool m_finishing = false;
    // Declared last, so destroyed first: the running job ends and pending
    // ones are dropped before any field goes.
    SerialWorker m_queue;
};

} // namespace pierlane
