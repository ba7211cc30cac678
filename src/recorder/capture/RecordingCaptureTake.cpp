/*
 * Wraps a screen capture of one source in the take interface. preparer() returns a closure that
 * builds a capture for each request, together with a shared cell holding the permission answer.
 * The capture's own preflight only reads that cell, while the real preflight is asked in the
 * closure and again in start(). After that, start(), finish() and degradedMessage() pass straight
 * through to the capture.
 */
#include "recorder/capture/RecordingCaptureTake.h"

#include <atomic>

namespace pierlane {

// The screen access answer as the main thread last read it.
struct RecordingCaptureTake::Access {
    // Atomic because the writer and the reader are on different threads. The initial true is what
    // stays when the services carry no preflight.
    std::atomic<bool> allowed{true};
};

RecordingCaptureTake::RecordingCaptureTake(std::unique_ptr<RecordingCapture> capture, std::shared_ptr<Access> access,
                                           std::function<bool()> preflight)
    : m_capture(std::move(capture))
    , m_access(std::move(access))
    , m_preflight(std::move(preflight))
{
}

RecordingCapture::Options RecordingCaptureTake::captureOptions(const RecordingOptionsSnapshot& options)
{
    RecordingCapture::Options capture;
    capture.hideNotch = options.hideNotch;
    capture.followMouse = options.followMouse;
    capture.autoZoom = options.autoZoom;
    capture.recordsPointer = options.recordsPointer;
    capture.systemAudio = options.av.systemAudio;
    capture.microphone = options.av.microphone;
    capture.microphoneDeviceID = options.av.microphoneDeviceID;
    return capture;
}

RecordingTakePreparer RecordingCaptureTake::preparer(RecordingCapture::Services services, RecordingSource source)
{
    return [services = std::move(services),
            source = std::move(source)](const RecordingTakeRequest& request) -> std::unique_ptr<RecordingTakeCapture> {
        auto access = std::make_shared<Access>();
        if (services.preflight)
            access->allowed = services.preflight();
        // Copied per request: the substitute preflight goes to this capture alone, and the
        // original in `services` is still there to be handed to the take below.
        RecordingCapture::Services take = services;
        // The preflight behind it belongs to the main thread.
        take.preflight = [access] { return access->allowed.load(); };
        std::unique_ptr<RecordingCapture> capture = RecordingCapture::prepare(
            take, source, request.cursor, request.url, captureOptions(request.options), request.progress,
            request.failure, {}, request.motionState, request.notice);
        // Plain new, since std::make_unique cannot reach the private constructor.
        return std::unique_ptr<RecordingTakeCapture>(
            new RecordingCaptureTake(std::move(capture), std::move(access), services.preflight));
    };
}

void RecordingCaptureTake::start()
{
    // Time may pass between preparing and starting, so the answer is refreshed, and before the
    // capture starts, so that a failure right at the start is judged by the new one.
    if (m_preflight)
        m_access->allowed = m_preflight();
    m_capture->start();
}

void RecordingCaptureTake::finish(bool discard)
{
    m_capture->finish(discard);
}

std::optional<QString> RecordingCaptureTake::degradedMessage() const
{
    return m_capture->degradedMessage();
}

} // namespace pierlane
