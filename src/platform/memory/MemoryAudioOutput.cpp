/*
 * Collects the samples of one stream and works out from the test's clock how many frames have
 * played. start() empties the store and notes the time, write() appends, and stop() keeps the
 * samples readable until the next start(). One mutex guards this state, and the clock is called
 * while it is held, so the clock must not call back into this object.
 */
#include "platform/memory/MemoryAudioOutput.h"

#include <algorithm>

namespace pierlane {

MemoryAudioOutput::MemoryAudioOutput(Clock clock)
    : m_clock(std::move(clock))
{
}

void MemoryAudioOutput::setStartFails(bool fails)
{
    std::lock_guard lock(m_mutex);
    m_startFails = fails;
}

bool MemoryAudioOutput::start(const Format& format)
{
    std::lock_guard lock(m_mutex);
    ++m_starts;
    m_samples.clear();
    m_started = !m_startFails && format.sampleRate > 0 && format.channels > 0;
    m_format = format;
    m_startedAt = m_clock();
    return m_started;
}

void MemoryAudioOutput::stop()
{
    std::lock_guard lock(m_mutex);
    m_started = false;
}

void MemoryAudioOutput::write(const float* samples, int frameCount)
{
    std::lock_guard lock(m_mutex);
    if (!m_started || frameCount <= 0)
        return;
    m_samples.insert(m_samples.end(), samples, samples + std::size_t(frameCount) * m_format.channels);
}

qint64 MemoryAudioOutput::playedFrames() const
{
    std::lock_guard lock(m_mutex);
    // A refused start still stores its format, so the channel count may be 0 here; max() keeps the
    // division valid.
    const qint64 written = qint64(m_samples.size()) / std::max(1, m_format.channels);
    // Without a running stream, everything written counts as played.
    if (!m_started)
        return written;
    const qint64 elapsed = std::max<qint64>(0, m_clock() - m_startedAt);
    // Nanoseconds to frames: 10,000,000 ns at 48000 Hz is 480. In 64 bits the product would
    // overflow after about 53 hours at that rate.
    const qint64 byClock = qint64((__int128(elapsed) * m_format.sampleRate) / 1000000000);
    return std::min(written, byClock);
}

qint64 MemoryAudioOutput::writtenFrames() const
{
    std::lock_guard lock(m_mutex);
    return qint64(m_samples.size()) / std::max(1, m_format.channels);
}

QString MemoryAudioOutput::errorString() const
{
    std::lock_guard lock(m_mutex);
    return m_startFails ? QStringLiteral("The test's sound server refuses streams.") : QString();
}

std::vector<float> MemoryAudioOutput::samples() const
{
    std::lock_guard lock(m_mutex);
    return m_samples;
}

AudioOutput::Format MemoryAudioOutput::format() const
{
    std::lock_guard lock(m_mutex);
    return m_format;
}

bool MemoryAudioOutput::isStarted() const
{
    std::lock_guard lock(m_mutex);
    return m_started;
}

int MemoryAudioOutput::startCount() const
{
    std::lock_guard lock(m_mutex);
    return m_starts;
}

} // namespace pierlane
