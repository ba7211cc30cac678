#pragma once

// Live sound driven by tests: they choose which sources fail to start and
// with what reason, then hand buffers to a running stream (delivered on the
// calling thread). Safe from any thread.

#include "platform/SoundStream.h"

#include <QHash>
#include <QMutex>

#include <memory>

namespace pierlane {

class MemorySoundStream : public SoundStream {
public:
    MemorySoundStream(SoundStreams::Source source, std::optional<QString> device, std::optional<QString> startError);

    bool start(BufferHandler buffers, StopHandler stopped, QString* error = nullptr) override;
    void stop() override;

    SoundStreams::Source source() const { return m_source; }
    std::optional<QString> device() const { return m_device; }
    bool isRunning() const;
    bool wasStopped() const;
    // Hands `buffer` to a running stream; false otherwise.
    bool deliver(const SoundBuffer& buffer);

private:
    const SoundStreams::Source m_source;
    const std::optional<QString> m_device;
    const std::optional<QString> m_startError;
    mutable QMutex m_mutex;
    BufferHandler m_buffers;
    bool m_started = false;
    bool m_running = false;
    bool m_stopCalled = false;
    std::shared_ptr<MemorySoundStream*> m_handle = std::make_shared<MemorySoundStream*>(this);
    friend class MemorySoundStreams;
};

class MemorySoundStreams : public SoundStreams {
public:
    std::unique_ptr<SoundStream> createStream(Source source, const std::optional<QString>& device,
                                              int sampleRate = 48000, int channels = 2) override;

    // Streams of `source` made from now on fail to start with `reason`;
    // none: they start.
    void setStartError(Source source, std::optional<QString> reason);
    // The stream of `source` made last, or nullptr once it is gone.
    MemorySoundStream* lastStream(Source source) const;

private:
    mutable QMutex m_mutex;
    QHash<int, QString> m_startErrors;
    QHash<int, std::weak_ptr<MemorySoundStream*>> m_last;
};

} // namespace pierlane
