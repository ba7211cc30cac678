#pragma once

// Screen frame streams driven by tests: they set the displays and windows
// there are, whether windows can be left out, and the errors the listing,
// the creation or a start report; they then hand frames to a running stream
// (delivered on the calling thread) or end it with an error. Safe from any
// thread.

#include "platform/ScreenFrameStream.h"

#include <QMutex>

#include <memory>
#include <optional>

namespace pierlane {

class MemoryScreenFrameStream : public ScreenFrameStream {
public:
    explicit MemoryScreenFrameStream(ScreenStreamConfiguration configuration,
                                     std::optional<ScreenCaptureError> startError = std::nullopt);

    bool start(FrameHandler frames, StopHandler stopped, ScreenCaptureError* error = nullptr) override;
    void stop() override;

    ScreenStreamConfiguration configuration() const;
    bool isRunning() const;
    bool wasStopped() const;
    // Hands `frame` to the frame handler while the stream runs; false (and
    // nothing delivered) otherwise.
    bool deliver(const ScreenFrame& frame);
    // Ends a running stream by itself with `error`, as a vanished source
    // would.
    bool fail(const ScreenCaptureError& error);

private:
    mutable QMutex m_mutex;
    ScreenStreamConfiguration m_configuration;
    std::optional<ScreenCaptureError> m_startError;
    FrameHandler m_frames;
    StopHandler m_stopped;
    bool m_started = false;
    bool m_running = false;
    bool m_stopCalled = false;
    // Expires with the stream, so that the streams object can tell it is gone.
    std::shared_ptr<MemoryScreenFrameStream*> m_handle = std::make_shared<MemoryScreenFrameStream*>(this);
    friend class MemoryScreenFrameStreams;
};

class MemoryScreenFrameStreams : public ScreenFrameStreams {
public:
    std::optional<ScreenShareableContent> shareableContent(ScreenCaptureError* error = nullptr) override;
    bool canExcludeWindows() override;
    // Refuses what the X11 backend refuses: a source not in the content, a
    // size below 2 pixels, windows to leave out without the means to.
    std::unique_ptr<ScreenFrameStream> createStream(const ScreenStreamConfiguration& configuration,
                                                    ScreenCaptureError* error = nullptr) override;

    void setContent(ScreenShareableContent content);
    void setListError(std::optional<ScreenCaptureError> error);
    void setCanExcludeWindows(bool can);
    void setCreateError(std::optional<ScreenCaptureError> error);
    // The error the next created streams report from start.
    void setStartError(std::optional<ScreenCaptureError> error);

    // The stream created last (owned by whoever created it), or nullptr
    // once it is gone.
    MemoryScreenFrameStream* lastStream() const;
    int createdCount() const;

private:
    mutable QMutex m_mutex;
    ScreenShareableContent m_content;
    std::optional<ScreenCaptureError> m_listError;
    std::optional<ScreenCaptureError> m_createError;
    std::optional<ScreenCaptureError> m_startError;
    bool m_canExclude = true;
    int m_created = 0;
    std::weak_ptr<MemoryScreenFrameStream*> m_last;
};

} // namespace pierlane
