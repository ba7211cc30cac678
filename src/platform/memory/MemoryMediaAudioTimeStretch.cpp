/*
 * Re-times interleaved sound by reading it at a fractional position and interpolating between
 * neighbouring frames. The factory checks the request, notes its tempo under the mutex and hands
 * out a stretcher that shares no state with it. A stretcher keeps its input and a count of output
 * frames made, so the output doesn't depend on how the input was cut up. process() gives what the
 * input so far settles, and finish() the rest up to the rounded length.
 */
#include "platform/memory/MemoryMediaAudioTimeStretch.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

class RetimingStretcher : public MediaAudioTimeStretcher {
public:
    RetimingStretcher(int sampleRate, int channels, double tempo)
        : m_rate(sampleRate)
        , m_channels(channels)
        , m_tempo(tempo)
    {
    }

    double tempo() const override { return m_tempo; }
    int sampleRate() const override { return m_rate; }
    int channels() const override { return m_channels; }

    std::vector<float> process(const float* samples, int frameCount) override
    {
        if (frameCount > 0)
            m_input.insert(m_input.end(), samples, samples + std::size_t(frameCount) * m_channels);
        return produce(false);
    }

    std::vector<float> finish() override { return produce(true); }

private:
    // Output frame k reads input position k × tempo; a frame is made once
    // the input reaches past that position (or at the end).
    std::vector<float> produce(bool atEnd)
    {
        std::vector<float> out;
        const qint64 frames = qint64(m_input.size()) / m_channels;
        // 5 frames at tempo 2 give llround(2.5) = 3 output frames in all, counting those process()
        // already returned.
        const qint64 total = atEnd ? qint64(std::llround(double(frames) / m_tempo)) : -1;
        for (;; ++m_made) {
            const double position = double(m_made) * m_tempo;
            const qint64 below = qint64(std::floor(position));
            // Before the end both neighbours must have arrived. With 5 frames at tempo 2,
            // process() makes the frames at positions 0 and 2 and stops at 4, since frame 5 isn't
            // there; finish() then makes that third one.
            if (atEnd ? m_made >= total : below + 1 >= frames)
                break;
            const double fraction = position - double(below);
            for (int c = 0; c < m_channels; ++c) {
                const float a = sample(below, c, frames);
                const float b = sample(below + 1, c, frames);
                out.push_back(float(a + (b - a) * fraction));
            }
        }
        return out;
    }

    float sample(qint64 frame, int channel, qint64 frames) const
    {
        if (frames == 0)
            return 0.0f;
        // At the end a position may reach past the input; the last frame is then held.
        frame = std::min(frame, frames - 1);
        return m_input[std::size_t(frame) * m_channels + channel];
    }

    int m_rate;
    int m_channels;
    double m_tempo;
    // Interleaved, from the very first frame: positions count from there, so dropping used input
    // would shift them.
    std::vector<float> m_input;
    // Carried over between calls, so each call resumes at the next output frame.
    qint64 m_made = 0;
};

} // namespace

std::unique_ptr<MediaAudioTimeStretcher> MemoryMediaAudioTimeStretch::create(int sampleRate, int channels, double tempo)
{
    // A refused request leaves no entry in tempos().
    if (!accepts(sampleRate, channels, tempo))
        return nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_tempos.push_back(tempo);
    }
    return std::make_unique<RetimingStretcher>(sampleRate, channels, tempo);
}

std::vector<double> MemoryMediaAudioTimeStretch::tempos() const
{
    std::lock_guard lock(m_mutex);
    return m_tempos;
}

} // namespace pierlane
