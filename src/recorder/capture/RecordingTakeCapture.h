#pragma once

// The session's view of one take's screen capture: prepared for a take,
// started, then finished keeping or discarding the file. The screen capture
// (RecordingCapture) answers to it through the preparer the composition root
// hands the session; tests hand one of their own.

#include "recorder/capture/RecordingFailure.h"
#include "recorder/capture/RecordingMotionCaptureState.h"
#include "recorder/capture/RecordingOptions.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

// What the session asks a take's capture for.
struct RecordingTakeRequest {
    QUrl url;    // the staged file the capture writes
    bool cursor; // the system pointer is drawn into the frames
    RecordingOptionsSnapshot options;
    // The take's media time in seconds; any thread.
    std::function<void(double)> progress;
    // The stream stopped with an error or the writer failed; any thread.
    std::function<void(const RecordingFailure&)> failure;
    // The take's pointer motion, made fresh for each take that follows,
    // zooms to or records the pointer (none otherwise): the capture hands it
    // every frame it passes to the writer (willConsume) and each frame the
    // writer accepts (frameAccepted), so that the pointer sampler reads the
    // video's own geometry and clock.
    std::shared_ptr<RecordingMotionCaptureState> motionState;
    // The writer's sentence that the take goes on with less than asked (its
    // sound stopped); any thread.
    std::function<void(const QString&)> notice;
};

class RecordingTakeCapture {
public:
    virtual ~RecordingTakeCapture() = default;
    // Starts the stream; throws its error. Main thread.
    virtual void start() = 0;
    // Stops the stream and finishes the file, keeping it or not; throws the
    // writer's finishing error. Main thread.
    virtual void finish(bool discard) = 0;
    // The take runs with less than was asked (a microphone that did not
    // start), in a sentence for the user.
    virtual std::optional<QString> degradedMessage() const { return std::nullopt; }
};

// Prepares the capture of the chosen source for a take; throws what
// preparing fails with (RecordingException, ScreenCaptureException, ...).
using RecordingTakePreparer = std::function<std::unique_ptr<RecordingTakeCapture>(const RecordingTakeRequest&)>;

} // namespace pierlane
