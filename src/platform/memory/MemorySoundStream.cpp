/*
 * Each stream goes once from new to running to stopped under its own mutex, and buffers reach its
 * handler only while it runs. The factory gives the stream to the caller and keeps just a weak
 * handle per source, through which a test finds it again. A start error is copied into the stream
 * at creation, so changing the factory's errors later does not affect streams already made.
 */
#include "platform/memory/MemorySoundStream.h"

#include <QMutexLocker>

namespace pierlane {

MemorySoundStream::MemorySoundStream(SoundStreams::Source source, std::optional<QString> device,
                                     std::optional<QString> startError)
    : m_source(source)
    , m_device(std::move(device))
    , m_startError(std::move(startError))
{
}

bool MemorySoundStream::start(BufferHandler buffers, StopHandler, QString* error)
{
    QMutexLocker lock(&m_mutex);
    // A stream starts at most once: a second start(), or one after stop(), is refused even with no
    // scripted error.
    if (m_started || m_stopCalled || m_startError) {
        if (error)
            *error = m_startError.value_or(QStringLiteral("The sound stream was started before."));
        return false;
    }
    m_started = true;
    m_running = true;
    m_buffers = std::move(buffers);
    return true;
}

void MemorySoundStream::stop()
{
    QMutexLocker lock(&m_mutex);
    m_stopCalled = true;
    m_running = false;
}

bool MemorySoundStream::isRunning() const
{
    QMutexLocker lock(&m_mutex);
    return m_running;
}

bool MemorySoundStream::wasStopped() const
{
    QMutexLocker lock(&m_mutex);
    return m_stopCalled;
}

bool MemorySoundStream::deliver(const SoundBuffer& buffer)
{
    BufferHandler handler;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_running)
            return false;
        // The handler is copied under the lock and called outside it, so it may call stop() or
        // isRunning() on this stream without deadlocking on the mutex.
        handler = m_buffers;
    }
    if (handler)
        handler(buffer);
    return true;
}

std::unique_ptr<SoundStream> MemorySoundStreams::createStream(Source source, const std::optional<QString>& device, int,
                                                              int)
{
    QMutexLocker lock(&m_mutex);
    const auto error = m_startErrors.constFind(int(source));
    auto stream = std::make_unique<MemorySoundStream>(
        source, device, error == m_startErrors.cend() ? std::nullopt : std::optional<QString>(*error));
    // Only the stream owns m_handle, so this weak entry expires with the stream. A newer stream of
    // the same source replaces it.
    m_last.insert(int(source), stream->m_handle);
    return stream;
}

void MemorySoundStreams::setStartError(Source source, std::optional<QString> reason)
{
    QMutexLocker lock(&m_mutex);
    if (reason)
        m_startErrors.insert(int(source), *reason);
    else
        m_startErrors.remove(int(source));
}

MemorySoundStream* MemorySoundStreams::lastStream(Source source) const
{
    QMutexLocker lock(&m_mutex);
    // A source with no stream yet gives an empty weak pointer, and so nullptr. The result is not
    // owning: the lock keeps the handle alive, not the stream.
    const auto handle = m_last.value(int(source)).lock();
    return handle ? *handle : nullptr;
}

} // namespace pierlane
