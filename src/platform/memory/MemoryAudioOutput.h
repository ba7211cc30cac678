#pragma once

// An audio output for tests: keeps every sample written, and plays them by a
// clock the test owns (nanoseconds), at the stream's rate from the moment
// start() was called - never more than was written, as a server that runs
// dry plays silence and waits. A start can be made to fail.

#include "platform/AudioOutput.h"

#include <functional>
#include <mutex>
#include <vector>

namespace pierlane {

class MemoryAudioOutput : public AudioOutput {
public:
    using Clock = std::function<qint64()>;

    explicit MemoryAudioOutput(Clock clock);

    // The next starts fail (true) or succeed.
    void setStartFails(bool fails);

    bool start(const Format& format) override;
    void stop() override;
    void write(const float* samples, int frameCount) override;
    qint64 playedFrames() const override;
    qint64 writtenFrames() const override;
    QString errorString() const override;

    // Everything written to the current (or last) stream.
    std::vector<float> samples() const;
    Format format() const;
    bool isStarted() const;
    int startCount() const;

private:
    Clock m_clock;
    mutable std::mutex m_mutex;
    bool m_startFails = false;
    bool m_started = false;
    int m_starts = 0;
    Format m_format;
    qint64 m_startedAt = 0;
    std::vector<float> m_samples;
};

} // namespace pierlane
