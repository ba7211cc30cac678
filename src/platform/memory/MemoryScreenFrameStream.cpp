/*
 * Creates streams after checking the request against the content set, then lets the caller push
 * frames or an error into them by hand. A stream runs from a successful start until stop or fail,
 * and can be started successfully only once. The streams object does not own what it creates; it
 * keeps a weak handle to the newest stream so that a test can reach it. Each object has its own
 * mutex, and handlers are called with the stream's mutex released.
 */
#include "platform/memory/MemoryScreenFrameStream.h"

#include <QMutexLocker>

#include <algorithm>

namespace pierlane {

MemoryScreenFrameStream::MemoryScreenFrameStream(ScreenStreamConfiguration configuration,
                                                 std::optional<ScreenCaptureError> startError)
    : m_configuration(std::move(configuration))
    , m_startError(std::move(startError))
{
}

bool MemoryScreenFrameStream::start(FrameHandler frames, StopHandler stopped, ScreenCaptureError* error)
{
    QMutexLocker lock(&m_mutex);
    // m_started is not cleared by stop or fail, so a stream that has run cannot start again; one
    // stopped before its first start cannot start either.
    if (m_started || m_stopCalled) {
        if (error)
            *error = {ScreenCaptureError::platformDomain, ScreenCaptureError::grabFailedCode};
        return false;
    }
    // Returns before m_started is set and without keeping the handlers, so another start is
    // allowed but meets the same error.
    if (m_startError) {
        if (error)
            *error = *m_startError;
        return false;
    }
    m_started = true;
    m_running = true;
    m_frames = std::move(frames);
    m_stopped = std::move(stopped);
    return true;
}

void MemoryScreenFrameStream::stop()
{
    QMutexLocker lock(&m_mutex);
    m_stopCalled = true;
    m_running = false;
}

ScreenStreamConfiguration MemoryScreenFrameStream::configuration() const
{
    QMutexLocker lock(&m_mutex);
    return m_configuration;
}

bool MemoryScreenFrameStream::isRunning() const
{
    QMutexLocker lock(&m_mutex);
    return m_running;
}

bool MemoryScreenFrameStream::wasStopped() const
{
    QMutexLocker lock(&m_mutex);
    return m_stopCalled;
}

bool MemoryScreenFrameStream::deliver(const ScreenFrame& frame)
{
    FrameHandler handler;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_running)
            return false;
        // Copied so that the call below happens without the lock: QMutex is not recursive by
        // default, and a handler that calls stop() or isRunning() would otherwise deadlock.
        handler = m_frames;
    }
    if (handler)
        handler(frame);
    return true;
}

bool MemoryScreenFrameStream::fail(const ScreenCaptureError& error)
{
    StopHandler handler;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_running)
            return false;
        // Cleared before the handler is called, so the handler already sees a stream that is not
        // running and a second fail returns false. m_stopCalled stays as it was, which lets
        // wasStopped tell a stop from a failure.
        m_running = false;
        handler = m_stopped;
    }
    if (handler)
        handler(error);
    return true;
}

std::optional<ScreenShareableContent> MemoryScreenFrameStreams::shareableContent(ScreenCaptureError* error)
{
    QMutexLocker lock(&m_mutex);
    if (m_listError) {
        if (error)
            *error = *m_listError;
        return std::nullopt;
    }
    return m_content;
}

bool MemoryScreenFrameStreams::canExcludeWindows()
{
    QMutexLocker lock(&m_mutex);
    return m_canExclude;
}

std::unique_ptr<ScreenFrameStream> MemoryScreenFrameStreams::createStream(const ScreenStreamConfiguration& configuration,
                                                                          ScreenCaptureError* error)
{
    QMutexLocker lock(&m_mutex);
    const auto refuse = [error](int code) -> std::unique_ptr<ScreenFrameStream> {
        if (error)
            *error = {ScreenCaptureError::platformDomain, code};
        return nullptr;
    };
    if (m_createError) {
        if (error)
            *error = *m_createError;
        return nullptr;
    }
    // The id is looked up only among sources of the target's kind: a display request for id 3 is
    // refused when only a window has that id.
    const bool present = configuration.target == ScreenStreamConfiguration::Target::display
        ? std::any_of(m_content.displays.cbegin(), m_content.displays.cend(),
                      [&](const ScreenDisplay& display) { return display.id == configuration.id; })
        : std::any_of(m_content.windows.cbegin(), m_content.windows.cend(),
                      [&](const ScreenContentWindow& window) { return window.id == configuration.id; });
    if (!present)
        return refuse(ScreenCaptureError::targetGoneCode);
    if (!configuration.excludedWindows.isEmpty() && !m_canExclude)
        return refuse(ScreenCaptureError::excludeUnavailableCode);
    if (configuration.size.width() < 2 || configuration.size.height() < 2 || configuration.maximumFramesPerSecond < 1)
        return refuse(ScreenCaptureError::grabFailedCode);
    // The start error is copied into the stream, so a later setStartError does not reach streams
    // that already exist.
    auto stream = std::make_unique<MemoryScreenFrameStream>(configuration, m_startError);
    // Only a weak reference is kept; refused requests change neither this nor the count.
    m_last = stream->m_handle;
    ++m_created;
    return stream;
}

void MemoryScreenFrameStreams::setContent(ScreenShareableContent content)
{
    QMutexLocker lock(&m_mutex);
    m_content = std::move(content);
}

void MemoryScreenFrameStreams::setListError(std::optional<ScreenCaptureError> error)
{
    QMutexLocker lock(&m_mutex);
    m_listError = std::move(error);
}

void MemoryScreenFrameStreams::setCanExcludeWindows(bool can)
{
    QMutexLocker lock(&m_mutex);
    m_canExclude = can;
}

void MemoryScreenFrameStreams::setCreateError(std::optional<ScreenCaptureError> error)
{
    QMutexLocker lock(&m_mutex);
    m_createError = std::move(error);
}

void MemoryScreenFrameStreams::setStartError(std::optional<ScreenCaptureError> error)
{
    QMutexLocker lock(&m_mutex);
    m_startError = std::move(error);
}

MemoryScreenFrameStream* MemoryScreenFrameStreams::lastStream() const
{
    QMutexLocker lock(&m_mutex);
    // The handle is a member of the stream and goes with it, so lock() then gives null. The
    // pointer returned does not keep the stream alive; its owner must do that while it is used.
    const auto handle = m_last.lock();
    return handle ? *handle : nullptr;
}

int MemoryScreenFrameStreams::createdCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_created;
}

} // namespace pierlane
