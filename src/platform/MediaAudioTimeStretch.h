#pragma once

// Sound played faster or slower with its pitch kept: the player and the
// exporter pass each scene's sound through a stretcher at the scene's speed
// (tempo 2 plays a second of sound in half a second, at the same pitch). The
// application's backend is FFmpeg's atempo filter in the media module
// (ModuleMediaAudioTimeStretch); tests use MemoryMediaAudioTimeStretch.
//
// Threads: the factory answers on any thread; a stretcher is used by one
// thread at a time.

#include <memory>
#include <vector>

namespace pierlane {

class MediaAudioTimeStretcher {
public:
    virtual ~MediaAudioTimeStretcher() = default;

    virtual double tempo() const = 0;
    virtual int sampleRate() const = 0;
    virtual int channels() const = 0;

    // Takes `frameCount` frames of interleaved float samples and returns the
    // stretched sound that is ready (maybe none yet: a stretcher holds back
    // a little to overlap its pieces).
    virtual std::vector<float> process(const float* samples, int frameCount) = 0;
    // The end of the sound: what is still held back. The whole output lasts
    // exactly the input's frames divided by the tempo (to the nearest
    // frame), so stretched pieces stay in step with the pictures.
    virtual std::vector<float> finish() = 0;
};

class MediaAudioTimeStretch {
public:
    // A scene's speed stays within these.
    static constexpr double minimumTempo = 0.25;
    static constexpr double maximumTempo = 4.0;

    virtual ~MediaAudioTimeStretch() = default;

    // A stretcher for sound of this rate and layout, or null for a tempo
    // outside minimumTempo...maximumTempo (or not a number), a rate outside
    // 1000...384000 Hz or a channel count outside 1...8.
    virtual std::unique_ptr<MediaAudioTimeStretcher> create(int sampleRate, int channels, double tempo) = 0;

    // Whether the arguments are ones create() takes.
    static bool accepts(int sampleRate, int channels, double tempo)
    {
        return tempo >= minimumTempo && tempo <= maximumTempo && sampleRate >= 1000 && sampleRate <= 384000
            && channels >= 1 && channels <= 8;
    }
};

} // namespace pierlane
