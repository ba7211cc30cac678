#pragma once

// Where capture meets decoding. The capture thread appends mono chunks and
// never waits; the one consumer (the voice worker) waits for a wake-up and
// then drains everything that gathered, merged into one chunk when the
// rates agree. More than two seconds of audio pending ends the batcher
// with `overloaded` instead of letting audio pile up. One batcher per
// capture run; once finished it stays finished and takes nothing more.

#include "tools/voice/ScriptVoiceEvent.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace pierlane {

struct ScriptAudioChunk {
    // Mono samples as the input delivered them.
    std::vector<float> samples;
    // Samples per second, the input's rate.
    double sampleRate = 0;

    double duration() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0; }

    friend bool operator==(const ScriptAudioChunk&, const ScriptAudioChunk&) = default;
};

class ScriptAudioBatcher {
public:
    // How a wait for the next wake-up ended.
    struct Wake {
        // The batcher was finished; with the error it was finished with.
        bool ended = false;
        std::optional<ScriptVoiceError> error;
    };

    // More pending audio than this ends the batcher, in seconds.
    static constexpr double longestPending = 2.0;

    // From the capture thread.
    void append(ScriptAudioChunk chunk);
    // Takes everything pending: one chunk when all share a rate.
    std::vector<ScriptAudioChunk> drain();
    // Takes nothing more from now on and wakes the consumer with the end
    // (with `error` when there is one). Harmless twice; the first end holds.
    void finish(std::optional<ScriptVoiceError> error = std::nullopt);
    // Blocks until a chunk was appended since the last wake-up, or the end.
    Wake next();
    bool isFinished() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::vector<ScriptAudioChunk> m_pending;
    double m_duration = 0;
    bool m_finished = false;
    bool m_signalled = false;
    std::optional<ScriptVoiceError> m_error;
};

} // namespace pierlane
