#pragma once

// The time stretch through FFmpeg's atempo filter (libavfilter), which keeps
// the pitch by overlapping pieces of the sound. One atempo takes tempos from
// 0.5 on; slower tempos run through two, each at the square root.

#include "platform/MediaAudioTimeStretch.h"

namespace pierlane {

class FfmpegAudioTimeStretch : public MediaAudioTimeStretch {
public:
    std::unique_ptr<MediaAudioTimeStretcher> create(int sampleRate, int channels, double tempo) override;
};

} // namespace pierlane
