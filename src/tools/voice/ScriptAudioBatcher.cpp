/*
 * Hands audio from one thread to another under a single mutex that guards every field. append()
 * and finish() set flags and notify, next() turns the flags into a wake-up, and drain() then
 * empties the queue.
 */
#include "tools/voice/ScriptAudioBatcher.h"

namespace pierlane {

void ScriptAudioBatcher::append(ScriptAudioChunk chunk)
{
    {
        std::lock_guard lock(m_lock);
        if (m_finished)
            return;
        m_duration += chunk.duration();
        // Exactly 2.0 s still fits: four chunks of 0.5 s pass, a fifth makes 2.5 s and drops
        // everything pending.
        if (m_duration > longestPending) {
            m_finished = true;
            m_pending.clear();
            m_duration = 0;
            m_error = ScriptVoiceError::overloaded;
        } else {
            m_pending.push_back(std::move(chunk));
            m_signalled = true;
        }
    }
    m_wake.notify_all();
}

std::vector<ScriptAudioChunk> ScriptAudioBatcher::drain()
{
    std::vector<ScriptAudioChunk> taken;
    {
        std::lock_guard lock(m_lock);
        // Swapping keeps the lock short, and the merging below runs without it.
        taken.swap(m_pending);
        m_pending.reserve(taken.capacity());
        m_duration = 0;
    }
    if (taken.size() < 2)
        return taken;
    const double rate = taken.front().sampleRate;
    for (const ScriptAudioChunk& chunk : taken) {
        // Mixed rates come back unmerged, in order of arrival.
        if (chunk.sampleRate != rate)
            return taken;
    }
    ScriptAudioChunk merged;
    merged.sampleRate = rate;
    std::size_t total = 0;
    for (const ScriptAudioChunk& chunk : taken)
        total += chunk.samples.size();
    merged.samples.reserve(total);
    for (const ScriptAudioChunk& chunk : taken)
        merged.samples.insert(merged.samples.end(), chunk.samples.begin(), chunk.samples.end());
    return {std::move(merged)};
}

void ScriptAudioBatcher::finish(std::optional<ScriptVoiceError> error)
{
    {
        std::lock_guard lock(m_lock);
        if (!m_finished) {
            m_finished = true;
            m_error = error;
        }
        m_pending.clear();
        m_duration = 0;
    }
    m_wake.notify_all();
}

ScriptAudioBatcher::Wake ScriptAudioBatcher::next()
{
    std::unique_lock lock(m_lock);
    // The flags keep a notification sent before the wait. Several appends may share one wake-up,
    // and a wake-up may find nothing left to drain.
    m_wake.wait(lock, [this] { return m_signalled || m_finished; });
    if (m_signalled && !m_finished) {
        m_signalled = false;
        return Wake{};
    }
    m_signalled = false;
    return Wake{true, m_error};
}

bool ScriptAudioBatcher::isFinished() const
{
    std::lock_guard lock(m_lock);
    return m_finished;
}

} // namespace pierlane
