#pragma once

// A time stretch for tests: it re-times the sound by reading it at the tempo
// (linear interpolation between samples), so lengths come out exactly as the
// tempo says (input frames / tempo, rounded) while the pitch moves with it.
// For tests of what is placed where and for how long; the pitch is the FFmpeg
// backend's to keep. Records the stretchers it made.

#include "platform/MediaAudioTimeStretch.h"

#include <mutex>

namespace pierlane {

class MemoryMediaAudioTimeStretch : public MediaAudioTimeStretch {
public:
    std::unique_ptr<MediaAudioTimeStretcher> create(int sampleRate, int channels, double tempo) override;

    // The tempos of the stretchers made so far, in order.
    std::vector<double> tempos() const;

private:
    mutable std::mutex m_mutex;
    std::vector<double> m_tempos;
};

} // namespace pierlane
