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
