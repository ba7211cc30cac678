#pragma once

// A take of one chosen display or window as the session asks for it: the
// screen capture (RecordingCapture) of that source, prepared over the
// application's capture services with the take's options, started, and
// finished keeping or discarding its file.

#include "recorder/capture/RecordingCapture.h"
#include "recorder/capture/RecordingSource.h"
#include "recorder/capture/RecordingTakeCapture.h"

#include <memory>

namespace pierlane {

class RecordingCaptureTake final : public RecordingTakeCapture {
public:
    // Prepares a take of `source` over `services` (which must outlive every
    // take), each request with its own motion state and notice. `services.preflight` is asked on the main thread only, when a
    // take is prepared and when it starts: the stream's failure, classified
    // on the stream's thread, reads that answer.
    static RecordingTakePreparer preparer(RecordingCapture::Services services, RecordingSource source);
    // What the capture is asked for by a take's options.
    static RecordingCapture::Options captureOptions(const RecordingOptionsSnapshot& options);

    void start() override;
    void finish(bool discard) override;
    std::optional<QString> degradedMessage() const override;

    const RecordingCapture& capture() const { return *m_capture; }

private:
    struct Access;

    RecordingCaptureTake(std::unique_ptr<RecordingCapture> capture, std::shared_ptr<Access> access,
                         std::function<bool()> preflight);

    std::unique_ptr<RecordingCapture> m_capture;
    std::shared_ptr<Access> m_access;
    std::function<bool()> m_preflight;
};

} // namespace pierlane
