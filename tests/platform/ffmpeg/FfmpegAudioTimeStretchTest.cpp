// The atempo time stretch: the tone keeps its pitch and level while its
// length follows the tempo, for every tempo a scene can have.

#include "platform/linux/FfmpegAudioTimeStretch.h"

#include "support/MediaProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace pierlane;

namespace {

TEST(FfmpegAudioTimeStretch, KeepsThePitchAndLevelWhileTheLengthFollowsTheTempo)
{
    constexpr int rate = 48000;
    constexpr double seconds = 2.0;
    for (const int channels : {1, 2}) {
        std::vector<float> tone(std::size_t(rate * seconds) * channels);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = float(0.5 * std::sin(2 * std::numbers::pi * 440 * double(i / channels) / rate));
        for (const double tempo : {0.25, 0.4, 0.5, 1.0, 1.5, 2.0, 4.0}) {
            SCOPED_TRACE(testing::Message() << tempo << " with " << channels << " channels");
            FfmpegAudioTimeStretch stretch;
            auto stretcher = stretch.create(rate, channels, tempo);
            ASSERT_TRUE(stretcher);
            std::vector<float> output;
            for (std::size_t at = 0; at < tone.size(); at += std::size_t(1024) * channels) {
                const int frames = int(std::min<std::size_t>(1024, (tone.size() - at) / channels));
                const auto part = stretcher->process(tone.data() + at, frames);
                output.insert(output.end(), part.begin(), part.end());
            }
            const auto rest = stretcher->finish();
            output.insert(output.end(), rest.begin(), rest.end());
            ASSERT_EQ(output.size() % channels, 0u);
            const std::size_t frames = output.size() / channels;
            EXPECT_EQ(frames, std::size_t(std::llround(rate * seconds / tempo)));
            std::vector<float> first(frames);
            for (std::size_t i = 0; i < frames; ++i)
                first[i] = output[i * channels];
            // The middle of the output, away from the ends' ramps.
            const std::size_t from = frames / 4;
            const std::size_t to = frames * 3 / 4;
            EXPECT_NEAR(testsupport::frequency(first, from, to), 440, 3);
            EXPECT_NEAR(testsupport::rms(first, from, to), 0.5 / std::sqrt(2.0), 0.04);
            // The tone goes on to the end: its last tenth of a second is
            // there, not cut away by the filter's flush.
            EXPECT_GT(testsupport::rms(first, frames - std::size_t(rate) / 10, frames - std::size_t(rate) / 50), 0.25);
        }
    }
}

TEST(FfmpegAudioTimeStretch, RefusesTemposOutsideTheScenesRange)
{
    FfmpegAudioTimeStretch stretch;
    EXPECT_FALSE(stretch.create(48000, 2, 0.2));
    EXPECT_FALSE(stretch.create(48000, 2, 5));
    EXPECT_FALSE(stretch.create(48000, 0, 1));
    EXPECT_TRUE(stretch.create(44100, 6, 3));
}

} // namespace
