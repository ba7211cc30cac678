#pragma once

// One take's screen capture: the stream of the chosen display or window, at
// up to 30 frames a second, routed frame by frame to the take's writer (and
// to the pointer sampler's observer when the take follows the pointer),
// then stopped and the writer finished. The session makes one per take and
// keeps it while the take runs.
//
// Leaving this application's windows out (hideNotch) paints every window of
// the application over with what lies beneath it; a display that cannot do that (no Composite
// extension) refuses such a take with RecordingError::privacyUnavailable
// rather than record them.
//
// prepare, start and finish belong to the main thread. Frames, the
// observer and the writer's consumption run on the stream's one thread, in
// arrival order; `progress` and `failure` may be called on any thread.

#include "platform/ScreenFrameStream.h"
#include "platform/SoundInput.h"
#include "recorder/capture/RecordingMicrophoneCapture.h"
#include "recorder/capture/RecordingTimeline.h"
#include "recorder/capture/RecordingFailure.h"
#include "recorder/capture/RecordingMotionCaptureState.h"
#include "recorder/capture/RecordingSource.h"
#include "recorder/capture/RecordingTakeCapture.h"
#include "recorder/capture/RecordingTimeline.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

// What a take asks of the writer it records into.
struct RecordingCaptureWriterRequest {
    QUrl url;
    RecordingCaptureSize size;
    bool systemAudio = false;
    bool microphone = false;
    // The take's elapsed media time in seconds; any thread.
    std::function<void(double)> progress;
    // The writer's failure sentence; any thread.
    std::function<void(const QString&)> failure;
    // The presentation time in seconds of every screen frame written; the
    // writer's queue.
    std::function<void(double seconds)> acceptedFrame;
    // The writer's sentence that the take goes on with less than asked;
    // any thread.
    std::function<void(const QString&)> notice;
};

// The take's writer as the capture sees it; the recording writer answers to
// it. Frames come on the stream's thread, one at a time; sound on each
// sound stream's thread, one buffer at a time: the writer serialises them.
// `time` is a buffer's first frame on the boot clock, in seconds.
class RecordingCaptureWriter {
public:
    virtual ~RecordingCaptureWriter() = default;
    virtual void consumeAudio(RecordingAudioKind kind, const MediaAudioBuffer& buffer, double time) = 0;
    // Every frame of the stream, idle ones included; the writer decides
    // which it keeps.
    virtual void consume(const ScreenFrame& frame) = 0;
    // Ends the file at `stoppedAtBootNanoseconds` (boot clock), keeping it
    // or, with `discard`, not. Throws the writer's finishing error.
    virtual void finish(bool discard, qint64 stoppedAtBootNanoseconds) = 0;
};

class MediaFileEncoder;

class RecordingCapture : public RecordingTakeCapture {
public:
    using WriterMaker = std::function<std::unique_ptr<RecordingCaptureWriter>(const RecordingCaptureWriterRequest&)>;
    // Writers that encode the take through `encoder` (which must outlive
    // them) with the recording writer, on its own queue: frames are handed
    // over in the stream's buffers, without a copy.
    static WriterMaker encodingWriters(MediaFileEncoder& encoder);

    // What a take needs of the rest of the application.
    struct Services {
        ScreenFrameStreams* streams = nullptr;
        // The computer's sound and the microphone; none: a take without
        // sound.
        SoundInput* sound = nullptr;
        // The microphones there are, for a chosen one that went.
        std::function<QList<RecordingMicrophoneCapture::Microphone>()> microphones;
        // This process: its windows are never a source.
        qint64 ownPid = 0;
        // The native ids of this application's windows, every one of which
        // a take with hideNotch leaves out.
        std::function<QList<quint32>()> ownWindows;
        // Makes the take's writer; throws when it cannot.
        WriterMaker makeWriter;
        // Whether screen capture counts as permitted right now.
        std::function<bool()> preflight;
    };

    struct Options {
        bool hideNotch = false;
        bool followMouse = false;
        bool autoZoom = false;
        bool recordsPointer = false;
        bool systemAudio = false;
        bool microphone = false;
        std::optional<QString> microphoneDeviceID;
    };

    // The displays and windows that can be recorded now
    // (RecordingSource::list). Throws ScreenCaptureException with the
    // listing's error.
    static QList<RecordingSource> sources(const Services& services);

    // A capture whose stream is made but not started. `cursor`: the pointer
    // is drawn into the frames. `frameObserver`: sees every frame before the
    // writer does (the pointer sampler's motion state), only when the take
    // follows, zooms to or records the pointer; may be empty.
    // `motionState`, on the same condition: every frame but an idle one is
    // deposited in it before the writer sees the frame, and each frame the
    // writer accepts moves its clock and geometry; finishing cancels it.
    // `notice`: the writer's sentence that the take goes on with less. The
    // microphone starts here; one that cannot leaves the take without
    // microphone sound and says so in degradedMessage(). Throws
    // ScreenCaptureException (listing), RecordingException (targetGone,
    // privacyUnavailable, invalidDimensions) or the writer's error.
    static std::unique_ptr<RecordingCapture> prepare(const Services& services, const RecordingSource& source,
                                                     bool cursor, const QUrl& url, const Options& options,
                                                     std::function<void(double)> progress,
                                                     std::function<void(const RecordingFailure&)> failure,
                                                     std::function<void(const ScreenFrame&)> frameObserver = {},
                                                     std::shared_ptr<RecordingMotionCaptureState> motionState = {},
                                                     std::function<void(const QString&)> notice = {});

    // What a screen frame tells the pointer sampler: none for a frame
    // without a picture; its geometry only when the screen and content
    // rectangles are valid, the scale is a finite number above 0 and the
    // content lies within the picture (up to 1.001 of it).
    static std::optional<RecordingMotionFrame> motionFrame(const ScreenFrame& frame);

    // A capture released before finish stops its stream and discards its
    // file, ignoring every error.
    ~RecordingCapture() override;
    RecordingCapture(const RecordingCapture&) = delete;
    RecordingCapture& operator=(const RecordingCapture&) = delete;

    // Starts the stream, and the computer's sound with it when asked;
    // throws ScreenCaptureException with the stream's error, or the sound
    // server's reason (std::runtime_error).
    void start() override;
    // Stops the stream and finishes the writer, keeping the file or not.
    // Throws the writer's finishing error. A second call does nothing.
    void finish(bool discard) override;

    bool ended() const { return m_ended; }
    // The take runs with less than was asked; the session shows it.
    std::optional<QString> degradedMessage() const override { return m_degradedMessage; }
    // What the stream was made with.
    const ScreenStreamConfiguration& configuration() const { return m_configuration; }
    bool observesFrames() const { return bool(m_frameObserver); }

private:
    RecordingCapture() = default;
    // The microphone, the computer's sound and the stream, each waited for.
    void stopInputs();

    ScreenStreamConfiguration m_configuration;
    std::unique_ptr<ScreenFrameStream> m_stream;
    SoundInput* m_sound = nullptr;
    bool m_systemAudio = false;
    std::unique_ptr<SoundInputStream> m_systemSound;
    std::unique_ptr<RecordingMicrophoneCapture> m_microphone;
    std::shared_ptr<RecordingCaptureWriter> m_writer;
    std::function<void(const ScreenFrame&)> m_frameObserver;
    std::shared_ptr<RecordingMotionCaptureState> m_motionState;
    std::function<void(const RecordingFailure&)> m_failure;
    std::function<bool()> m_preflight;
    bool m_ended = false;
    std::optional<QString> m_degradedMessage;
};

} // namespace pierlane
