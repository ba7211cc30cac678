/*
 * Tests the way captured audio takes from a sound input to its consumer. The microphone mixes each
 * buffer down to mono and appends it to a batcher; the consumer waits in next() and collects the
 * audio with drain(). The batcher ends once, by finish() or by too much undrained audio, and its
 * last wake carries the reason, or none after a plain stop.
 */
#include "tools/voice/ScriptAudioBatcher.h"
#include "tools/voice/ScriptMicrophone.h"

#include "platform/MediaSample.h"
#include "platform/memory/MemorySoundInput.h"

#include <QTest>

#include <gtest/gtest.h>

#include <thread>

using namespace pierlane;

namespace {

// At the default rate one second is 1000 samples, so seconds(0.1) holds 100 equal values.
ScriptAudioChunk seconds(double length, double rate = 1000, float value = 0.25f)
{
    return ScriptAudioChunk{std::vector<float>(size_t(length * rate), value), rate};
}

TEST(ScriptAudioBatcher, MoreThanTwoSecondsPendingIsAnOverload)
{
    ScriptAudioBatcher batcher;
    batcher.append(seconds(1.0));
    batcher.append(seconds(1.0));
    EXPECT_FALSE(batcher.isFinished()); // exactly 2.0 seconds is not too much
    batcher.append(seconds(0.1));
    EXPECT_TRUE(batcher.isFinished());
    EXPECT_TRUE(batcher.drain().empty());
    // The batcher has already ended, so this single-threaded wait returns at once.
    const ScriptAudioBatcher::Wake wake = batcher.next();
    EXPECT_TRUE(wake.ended);
    EXPECT_EQ(wake.error, ScriptVoiceError::overloaded);
    // Appends after the end are dropped.
    batcher.append(seconds(0.1));
    EXPECT_TRUE(batcher.drain().empty());
}

TEST(ScriptAudioBatcher, ADrainResetsThePendingDuration)
{
    ScriptAudioBatcher batcher;
    batcher.append(seconds(1.5));
    EXPECT_EQ(batcher.drain().size(), 1u);
    // Without the reset the two appends would add up to 3.0 seconds and end the batcher.
    batcher.append(seconds(1.5));
    EXPECT_FALSE(batcher.isFinished());
}

TEST(ScriptAudioBatcher, DrainMergesChunksOfOneRate)
{
    struct Case {
        const char* name;
        std::vector<ScriptAudioChunk> appended;
        std::vector<size_t> sizes;
    };
    // At 1000 Hz the three chunks hold 100, 200 and 100 samples and merge to 400. Chunks of
    // different rates stay apart, because one chunk carries a single rate.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"three of one rate", {seconds(0.1), seconds(0.2), seconds(0.1)}, {400}},
        {"two rates", {seconds(0.1, 44100), seconds(0.1, 48000)}, {4410, 4800}},
    };
    for (const Case& c : cases) {
        ScriptAudioBatcher batcher;
        for (const ScriptAudioChunk& chunk : c.appended)
            batcher.append(chunk);
        std::vector<size_t> sizes;
        for (const ScriptAudioChunk& chunk : batcher.drain())
            sizes.push_back(chunk.samples.size());
        EXPECT_EQ(sizes, c.sizes) << c.name;
    }
    // The merged samples keep their order.
    ScriptAudioBatcher batcher;
    batcher.append({{1, 2}, 8000});
    batcher.append({{3}, 8000});
    EXPECT_EQ(batcher.drain(), (std::vector<ScriptAudioChunk>{{{1, 2, 3}, 8000}}));
}

TEST(ScriptAudioBatcher, ManyAppendsWakeTheConsumerOnceAndFinishEndsItsWait)
{
    ScriptAudioBatcher batcher;
    for (int i = 0; i < 5; ++i)
        batcher.append(seconds(0.01));
    EXPECT_FALSE(batcher.next().ended);
    EXPECT_EQ(batcher.drain().size(), 1u);
    // The earlier appends must leave no second wake behind: a leftover one would make the next
    // wait return before this thread finishes the batcher, with ended still false.
    std::thread finisher([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        batcher.finish(ScriptVoiceError::inputChanged);
        // The first reason stays: a later finish without an error doesn't clear inputChanged.
        batcher.finish();
    });
    const ScriptAudioBatcher::Wake wake = batcher.next();
    finisher.join();
    EXPECT_TRUE(wake.ended);
    EXPECT_EQ(wake.error, ScriptVoiceError::inputChanged);
}

TEST(ScriptMicrophone, MonoIsThePlainAverageOfTheChannels)
{
    const float stereo[] = {1.0f, 0.0f, 0.5f, 0.5f, -1.0f, 0.0f};
    MediaAudioBuffer buffer;
    buffer.format = MediaAudioBuffer::SampleFormat::f32;
    buffer.channels = 2;
    buffer.sampleRate = 48000;
    // Frames, not samples: three frames of two interleaved channels are the six floats above. The
    // last frame gives (-1.0 + 0.0) / 2 = -0.5.
    buffer.frameCount = 3;
    buffer.data = stereo;
    EXPECT_EQ(ScriptMicrophone::mono(buffer), (std::vector<float>{0.5f, 0.5f, -0.5f}));
}

TEST(ScriptMicrophone, CapturesTheDefaultMicrophoneUntilStopped)
{
    MemorySoundInput input;
    // The monitor comes first, so taking simply the first source would open the wrong one.
    input.setSources({{QStringLiteral("monitor"), QStringLiteral("Monitor"), true},
                      {QStringLiteral("mic"), QStringLiteral("Microphone"), false, 32000, 2}});
    ScriptMicrophone microphone(&input);
    microphone.stop(); // never started: nothing happens
    std::optional<ScriptVoiceError> error;
    QString failure;
    const std::shared_ptr<ScriptAudioBatcher> batcher = microphone.start(&error, &failure);
    ASSERT_TRUE(batcher);
    ASSERT_EQ(input.opens().size(), 1);
    EXPECT_EQ(input.opens()[0].opened, QStringLiteral("mic"));
    EXPECT_FALSE(batcher->next().ended);
    const std::vector<ScriptAudioChunk> chunks = batcher->drain();
    ASSERT_FALSE(chunks.empty());
    // The microphone's own rate, mono.
    EXPECT_EQ(chunks[0].sampleRate, 32000.0);
    EXPECT_EQ(input.opens()[0].format.sampleRate, SoundInput::Format::sourceRate);
    EXPECT_EQ(input.opens()[0].format.channels, SoundInput::Format::sourceChannels);
    microphone.stop();
    EXPECT_TRUE(batcher->isFinished());
    EXPECT_EQ(input.running(), 0);
    const ScriptAudioBatcher::Wake end = batcher->next();
    EXPECT_TRUE(end.ended);
    // A requested stop ends the batcher without an error, which tells it apart from an overload.
    EXPECT_EQ(end.error, std::nullopt);
}

TEST(ScriptMicrophone, NoSourceIsTheMissingMicrophone)
{
    MemorySoundInput input;
    // A monitor alone is no substitute for a microphone, so start gives no batcher and sets the
    // error.
    input.setSources({{QStringLiteral("monitor"), QStringLiteral("Monitor"), true}});
    ScriptMicrophone microphone(&input);
    std::optional<ScriptVoiceError> error;
    QString failure;
    EXPECT_EQ(microphone.start(&error, &failure), nullptr);
    EXPECT_EQ(error, ScriptVoiceError::microphone);
}

} // namespace
