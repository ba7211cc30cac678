// The test sound sources: the default microphone skips monitors, names that
// are not there fail, and a stream plays its tone until it is stopped.
#include "platform/memory/MemorySoundInput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace pierlane;

TEST(MemorySoundInput, OpensTheNamedSourceOrTheFirstMicrophoneAndRefusesTheRest)
{
    struct Case {
        const char* name;
        QList<MemorySoundInput::Source> sources;
        QString source;
        QString opened;
        QString failure;
    };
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
        std::atomic<int> buffers {0};
        QString failure;
        std::unique_ptr<SoundInputStream> stream = input.open(
            c.source, {48000, 2}, QStringLiteral("Test"), [&](const MediaAudioBuffer&, double) { ++buffers; },
            &failure);
        EXPECT_EQ(failure, c.failure);
        ASSERT_EQ(stream != nullptr, !c.opened.isEmpty());
        ASSERT_EQ(input.opens().size(), 1);
        EXPECT_EQ(input.opens().first().opened, c.opened);
        if (!stream)
            continue;
        EXPECT_EQ(stream->source(), c.opened);
        for (int waited = 0; waited < 3000 && buffers < 2; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GE(buffers.load(), 2);
        stream->stop();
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
    const auto open = [&](std::atomic<int>& count) {
        return input.open(SoundInput::defaultMicrophone, {48000, 2}, QStringLiteral("Test"),
                          [&count](const MediaAudioBuffer&, double) { ++count; }, nullptr);
    };
    const auto waitFor = [](const std::function<bool()>& done) {
        for (int waited = 0; waited < 3000 && !done(); waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    };
    std::unique_ptr<SoundInputStream> stream = open(buffers);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(waitFor([&] { return buffers >= 2; }));
    EXPECT_EQ(stream->failure(), QString()) << "a running stream has no failure";

    input.failStreams(QStringLiteral("The microphone went away."));
    ASSERT_TRUE(waitFor([&] { return !stream->failure().isEmpty(); }));
    EXPECT_EQ(stream->failure(), QStringLiteral("The microphone went away."));
    EXPECT_EQ(input.running(), 0) << "an ended stream no longer runs";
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
    stream->stop();
    EXPECT_EQ(input.running(), 1);
    next->stop();
    EXPECT_EQ(input.running(), 0);
}
