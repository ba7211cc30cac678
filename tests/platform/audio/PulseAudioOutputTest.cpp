// The preview's sound through a private PulseAudio: what is written is heard
// in the null sink's monitor at the level it was written, the played
// position runs behind what was written and catches up with it, and a
// missing server is refused in words.
#include "platform/linux/PulseAudioOutput.h"
#include "platform/linux/PulseSoundInput.h"

#include "support/PrivateSoundServer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

using namespace pierlane;

namespace {

struct Peak {
    std::mutex mutex;
    float peak = 0;
    int frames = 0;

    SoundInput::Sink sink()
    {
        return [this](const MediaAudioBuffer& buffer, double) {
            std::lock_guard lock(mutex);
            const auto* samples = static_cast<const float*>(buffer.data);
            for (int i = 0; i < buffer.frameCount * buffer.channels; ++i)
                peak = std::max(peak, std::abs(samples[i]));
            frames += buffer.frameCount;
        };
    }
    float value()
    {
        std::lock_guard lock(mutex);
        return peak;
    }
};

// A second of a 1000 Hz sine at `amplitude`, 48 kHz stereo.
std::vector<float> tone(float amplitude)
{
    std::vector<float> samples(48000 * 2);
    for (int frame = 0; frame < 48000; ++frame)
        samples[std::size_t(frame) * 2] = samples[std::size_t(frame) * 2 + 1]
            = amplitude * float(std::sin(2 * M_PI * 1000 * frame / 48000.0));
    return samples;
}

} // namespace

TEST(PulseAudioOutput, WhatIsWrittenIsHeardInTheSinksMonitor)
{
    testsupport::PrivateSoundServer server;
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(server.loadNullSink(QStringLiteral("speakers"), QStringLiteral("Speakers")));
    ASSERT_TRUE(server.run({QStringLiteral("set-default-sink"), QStringLiteral("speakers")}));

    Peak heard;
    PulseSoundInput input(server.address());
    QString failure;
    auto stream = input.open(QStringLiteral("speakers.monitor"), {48000, 2}, QStringLiteral("Test"), heard.sink(),
                             &failure);
    ASSERT_NE(stream, nullptr) << failure.toStdString();

    // Silence first: the monitor hears nothing before the output plays.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LT(heard.value(), 0.001f);

    PulseAudioOutput output(server.address());
    ASSERT_TRUE(output.start({48000, 2})) << output.errorString().toStdString();
    const std::vector<float> samples = tone(0.5f);
    qint64 playedMidway = -1;
    for (int piece = 0; piece < 10; ++piece) {
        output.write(samples.data() + std::size_t(piece) * 4800 * 2, 4800);
        EXPECT_LE(output.playedFrames(), output.writtenFrames());
        if (piece == 5)
            playedMidway = output.playedFrames();
    }
    EXPECT_EQ(output.writtenFrames(), 48000);
    EXPECT_GT(playedMidway, 0);
    EXPECT_LT(playedMidway, 48000);
    // The rest of what was written is heard within a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(output.playedFrames(), 48000);
    EXPECT_NEAR(heard.value(), 0.5f, 0.02f);
    output.stop();
    stream->stop();
}

TEST(PulseAudioOutput, AMissingServerIsRefusedInWords)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    PulseAudioOutput output(QStringLiteral("unix:") + folder.filePath(QStringLiteral("none")));
    EXPECT_FALSE(output.start({48000, 2}));
    EXPECT_EQ(output.errorString(), QStringLiteral("Connection refused"));
    const std::vector<float> samples = tone(0.5f);
    output.write(samples.data(), 100);
    EXPECT_EQ(output.writtenFrames(), 0);
    EXPECT_EQ(output.playedFrames(), 0);
}
