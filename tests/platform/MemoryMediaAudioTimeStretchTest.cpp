/*
 * Feeds ramps through the in-memory time stretcher to check its length, its content and the range
 * it accepts. A stretcher is created for a rate, a channel count and a tempo, takes interleaved
 * samples in chunks through process(), and gives up what remains in finish(). The output is what
 * both return, joined in order.
 */
#include "platform/memory/MemoryMediaAudioTimeStretch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pierlane;

namespace {

TEST(MemoryMediaAudioTimeStretch, OutputLastsTheInputDividedByTheTempoWhateverTheChunks)
{
    struct Case {
        double tempo;
        int chunk;
        std::size_t frames;
    };
    // 4800 stereo frames in.
    const Case cases[] = {{1, 480, 4800}, {2, 1000, 2400}, {0.5, 333, 9600}, {0.25, 4800, 19200}, {4, 7, 1200},
                          {1.5, 512, 3200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tempo);
        MemoryMediaAudioTimeStretch stretch;
        auto stretcher = stretch.create(48000, 2, c.tempo);
        ASSERT_TRUE(stretcher);
        std::vector<float> input(4800 * 2);
        // Both samples of a frame get the same value, so the channels must still be equal
        // afterwards.
        for (std::size_t i = 0; i < input.size(); ++i)
            input[i] = float(i / 2) / 4800.0f;
        std::vector<float> output;
        for (int at = 0; at < 4800; at += c.chunk) {
            // The last chunk may be shorter: with 333 frames a chunk, 138 remain after fourteen of
            // them.
            const int frames = std::min(c.chunk, 4800 - at);
            const auto part = stretcher->process(input.data() + std::size_t(at) * 2, frames);
            output.insert(output.end(), part.begin(), part.end());
        }
        const auto rest = stretcher->finish();
        output.insert(output.end(), rest.begin(), rest.end());
        EXPECT_EQ(output.size() / 2, c.frames);
        // Frame k reads the input at k × tempo: a ramp stays a ramp.
        EXPECT_NEAR(output[2 * 100], float(100 * c.tempo / 4800.0), 1e-5);
        EXPECT_EQ(output[2 * 100], output[2 * 100 + 1]);
        // The factory notes the tempo of each stretcher it creates.
        EXPECT_EQ(stretch.tempos(), std::vector<double>{c.tempo});
    }
}

TEST(MemoryMediaAudioTimeStretch, RefusesTemposAndFormatsOutsideItsRange)
{
    MemoryMediaAudioTimeStretch stretch;
    // The limits themselves, 0.25 and 4, are accepted below; these two lie just outside.
    EXPECT_FALSE(stretch.create(48000, 2, 0.2499));
    EXPECT_FALSE(stretch.create(48000, 2, 4.0001));
    // NaN compares false with either limit, so it needs a check that does not merely look for
    // values too low or too high.
    EXPECT_FALSE(stretch.create(48000, 2, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(stretch.create(999, 2, 1));
    EXPECT_FALSE(stretch.create(48000, 0, 1));
    EXPECT_FALSE(stretch.create(48000, 9, 1));
    EXPECT_TRUE(stretch.create(8000, 1, 0.25));
    EXPECT_TRUE(stretch.create(384000, 8, 4));
    // Refused requests leave no trace in the list of tempos.
    EXPECT_EQ(stretch.tempos(), (std::vector<double>{0.25, 4}));
}

} // namespace
