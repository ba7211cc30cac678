#pragma once

// Our own compositor, through which the preview and the export draw every
// output frame of a render build: the recording's picture laid on its
// canvas by the instruction's transform (black where it does not reach),
// the whole frame drawn by RecorderRenderFrame, then the webcam pieces of
// the instruction on top, later ones above earlier ones.
//
// Threads: requests are accepted from any thread and drawn one at a time on
// the compositor's own thread, "PierLane.recorder.render". A cancellation
// only counts up a generation, so it never waits for a frame being drawn;
// a request accepted before it and not yet started finishes as cancelled
// without drawing. Destruction cancels what is pending and waits for the
// frame being drawn.

#include "platform/MediaVideoCompositor.h"

#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <memory>

namespace pierlane {

class RecorderVideoCompositor final : public MediaVideoCompositor {
public:
    RecorderVideoCompositor();
    ~RecorderVideoCompositor() override;
    RecorderVideoCompositor(const RecorderVideoCompositor&) = delete;
    RecorderVideoCompositor& operator=(const RecorderVideoCompositor&) = delete;

    // The factory a render build's video composition names.
    static MediaVideoCompositorFactory factory();

    void startRequest(std::shared_ptr<MediaVideoCompositionRequest> request) override;
    void cancelAllPendingRequests() override;

private:
    void draw(MediaVideoCompositionRequest& request) const;

    std::atomic<std::uint64_t> m_generation{0};
    QThreadPool m_queue;
};

} // namespace pierlane
