// The test sound sources: the default microphone skips monitors, names that
// are not there fail, and a stream plays its tone until it is stopped.
#include "platform/memory/MemorySoundInput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace pierlane;

TEST(MemorySoundInput, OpensTheNamedSourceOrTheFirstMicrophoneAndRefusesTheRest)
{
    // An empty `opened` means that no stream may come back, and `failure` then holds the full
    // message to expect.
    struct Case {
        const char* name;
        QList<MemorySoundInput::Source> sources;
        QString source;
        QString opened;
        QString failure;
    };
    // The monitor comes first on purpose: a default that simply took the first entry would open it
    // instead of "mic".
    const QList<MemorySoundInput::Source> sources {
        {QStringLiteral("sink.monitor"), QStringLiteral("Monitor"), true},
        {QStringLiteral("mic"), QStringLiteral("Microphone"), false},
    };
    const Case cases[] = {
        {"the default microphone skips the monitor", sources, SoundInput::defaultMicrophone, QStringLiteral("mic"), {}},
        {"a monitor by name", sources, QStringLiteral("sink.monitor"), QStringLiteral("sink.monitor"), {}},
        {"no microphone", {sources.first()}, SoundInput::defaultMicrophone, {},
         QStringLiteral("The sound server has no microphone.")},
        {"a missing source", sources, QStringLiteral("gone"), {},
         QStringLiteral("The sound input “gone” could not be opened: No such entity")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySoundInput input;
        input.setSources(c.sources);
        // Buffers arrive while this thread sleeps, so the counter is raised from another thread
        // and has to be atomic. It is declared before the stream and so outlives the callback that
        // refers to it.
        std::atomic<int> buffers {0};
        QString failure;
        std::unique_ptr<SoundInputStream> stream = input.open(
            c.source, {48000, 2}, QStringLiteral("Test"), [&](const MediaAudioBuffer&, double) { ++buffers; },
            &failure);
        EXPECT_EQ(failure, c.failure);
        ASSERT_EQ(stream != nullptr, !c.opened.isEmpty());
        // A refused opening is recorded too, with an empty name for the opened source.
        ASSERT_EQ(input.opens().size(), 1);
        EXPECT_EQ(input.opens().first().opened, c.opened);
        if (!stream)
            continue;
        EXPECT_EQ(stream->source(), c.opened);
        // Looks every 5 ms and gives up after about 3 seconds, so the test takes only as long as
        // two buffers need and still ends when none come.
        for (int waited = 0; waited < 3000 && buffers < 2; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GE(buffers.load(), 2);
        stream->stop();
        // Read after stop() has returned, from when no callback may run. The pause of 50 ms is
        // longer than two buffers of 20 ms, so a stream still playing would raise the count.
        const int stoppedAt = buffers;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(buffers.load(), stoppedAt);
        EXPECT_EQ(input.running(), 0);
    }
}

TEST(MemorySoundInput, AStreamCanEndByItselfAndSayWhy)
{
    MemorySoundInput input;
    input.setSources({{QStringLiteral("mic"), QStringLiteral("Microphone"), false}});
    std::atomic<int> buffers {0};
    // The counter is held by reference in the callback and must outlive the stream opened with it.
    // The failure text is not asked for, hence the null pointer.
    const auto open = [&](std::atomic<int>& count) {
        return input.open(SoundInput::defaultMicrophone, {48000, 2}, QStringLiteral("Test"),
                          [&count](const MediaAudioBuffer&, double) { ++count; }, nullptr);
    };
    const auto waitFor = [](const std::function<bool()>& done) {
        for (int waited = 0; waited < 3000 && !done(); waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Asked once more after the loop, so the result tells a condition that was met from a wait
        // that ran out.
        return done();
    };
    std::unique_ptr<SoundInputStream> stream = open(buffers);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(waitFor([&] { return buffers >= 2; }));
    EXPECT_EQ(stream->failure(), QString()) << "a running stream has no failure";

    // Ends the streams that run now, not those opened later. The failure is waited for, since the
    // stream may take note of it a little after this call.
    input.failStreams(QStringLiteral("The microphone went away."));
    ASSERT_TRUE(waitFor([&] { return !stream->failure().isEmpty(); }));
    EXPECT_EQ(stream->failure(), QStringLiteral("The microphone went away."));
    EXPECT_EQ(input.running(), 0) << "an ended stream no longer runs";
    // Taken once the stream counts as ended; the 60 ms that follow would fit three more buffers.
    const int endedAt = buffers;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(buffers.load(), endedAt) << "no buffer after the end";

    // A stream opened afterwards plays as usual; stopping the ended one
    // changes nothing.
    std::atomic<int> later {0};
    std::unique_ptr<SoundInputStream> next = open(later);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(waitFor([&] { return later >= 2; }));
    EXPECT_EQ(next->failure(), QString());
    // The ended stream has already left the count, so stopping it must not lower the count again:
    // 1 is the stream in `next`.
    stream->stop();
    EXPECT_EQ(input.running(), 1);
    next->stop();
    EXPECT_EQ(input.running(), 0);
}

TEST(MemorySoundInput, AStreamTakesTheSourcesOwnRateAndChannelsWhereItAsksForThem)
{
    // `asked` may hold sourceRate or sourceChannels in place of a number; `rate` and `channels`
    // are what must come out, both in the stream's format and in its buffers.
    struct Case {
        const char* name;
        SoundInput::Format asked;
        int rate;
        int channels;
    };
    // The source runs at 44100 Hz with one channel.
    const Case cases[] = {
        {"both its own", {SoundInput::Format::sourceRate, SoundInput::Format::sourceChannels}, 44100, 1},
        {"its own rate, two channels", {SoundInput::Format::sourceRate, 2}, 44100, 2},
        {"a rate of its own, the source's channels", {16000, SoundInput::Format::sourceChannels}, 16000, 1},
        {"neither", {48000, 2}, 48000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySoundInput input;
        input.setSources({{QStringLiteral("mic"), QStringLiteral("Microphone"), false, 44100, 1}});
        // Guards the three values below, which the callback writes together from another thread,
        // so that they are read as they belong to one buffer.
        std::mutex mutex;
        int rate = 0;
        int channels = 0;
        int frames = 0;
        QString failure;
        std::unique_ptr<SoundInputStream> stream = input.open(
            SoundInput::defaultMicrophone, c.asked, QStringLiteral("Test"),
            [&](const MediaAudioBuffer& buffer, double) {
                std::lock_guard lock(mutex);
                rate = buffer.sampleRate;
                channels = buffer.channels;
                frames = buffer.frameCount;
            },
            &failure);
        ASSERT_NE(stream, nullptr) << failure.toStdString();
        EXPECT_EQ(stream->format().sampleRate, c.rate);
        EXPECT_EQ(stream->format().channels, c.channels);
        for (int waited = 0; waited < 3000; waited += 5) {
            {
                // The lock lives only in this inner block. Held through the sleep, it would keep
                // the callback from storing the values being waited for.
                std::lock_guard lock(mutex);
                if (frames > 0)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Stopped before the lock is taken, so a callback still under way can get the mutex and
        // finish.
        stream->stop();
        std::lock_guard lock(mutex);
        EXPECT_EQ(rate, c.rate);
        EXPECT_EQ(channels, c.channels);
        // 20 ms buffers.
        EXPECT_EQ(frames, c.rate / 50);
    }
}

TEST(MemorySoundInput, AStreamOfAGivenLengthPlaysThatMuchThenFallsQuiet)
{
    MemorySoundInput input;
    input.setSources({{QStringLiteral("mic"), QStringLiteral("Microphone"), false, 22050, 1}});
    // 0.125 s: 2756 frames, six whole buffers of 441 and one of 110.
    input.setLength(0.125);
    // Both counts are needed: the frames show that the length is exact, the buffers that the
    // remainder came as one short buffer. A whole buffer has 22050 / 50 = 441 frames, and 6 * 441
    // = 2646 leaves 110 of the 2756.
    std::atomic<int> frames {0};
    std::atomic<int> buffers {0};
    QString failure;
    std::unique_ptr<SoundInputStream> stream = input.open(
        SoundInput::defaultMicrophone, {SoundInput::Format::sourceRate, SoundInput::Format::sourceChannels},
        QStringLiteral("Test"),
        [&](const MediaAudioBuffer& buffer, double) {
            frames += buffer.frameCount;
            ++buffers;
        },
        &failure);
    ASSERT_NE(stream, nullptr) << failure.toStdString();
    for (int waited = 0; waited < 5000 && frames < 2756; waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Reaching 2756 ends the wait but does not show that the tone stopped there. In these 100 ms
    // five further buffers would fit and push both counts over.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(frames.load(), 2756);
    EXPECT_EQ(buffers.load(), 7);
    EXPECT_EQ(input.running(), 1) << "quiet, not gone";
    EXPECT_TRUE(stream->failure().isEmpty());
    stream->stop();
}
