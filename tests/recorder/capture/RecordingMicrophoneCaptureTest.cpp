// The take's microphone over test sound sources: which source it records,
// the failures of a start, buffers handed to the writer's queue in order as
// copies, and nothing delivered after the stop, not even what was queued.
#include "recorder/capture/RecordingMicrophoneCapture.h"

#include "platform/memory/MemorySoundInput.h"
#include "recorder/capture/CaptureInputError.h"
#include "recorder/capture/RecordingError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

using namespace pierlane;

namespace {

using Microphone = RecordingMicrophoneCapture::Microphone;

// The monitor comes first on purpose: a capture that simply opened the first source would record
// the speakers' output and miss the expected "alsa_input.pci".
QList<MemorySoundInput::Source> microphoneTestSources()
{
    return {{QStringLiteral("output.monitor"), QStringLiteral("Monitor of Speakers"), true},
            {QStringLiteral("alsa_input.pci"), QStringLiteral("Built-in Microphone"), false},
            {QStringLiteral("alsa_input.usb"), QStringLiteral("USB Headset"), false}};
}

// The same sources without the monitor. The first entry is the one the tests expect as the default
// microphone.
QList<Microphone> microphoneTestListing()
{
    return {{QStringLiteral("alsa_input.pci"), QStringLiteral("Built-in Microphone")},
            {QStringLiteral("alsa_input.usb"), QStringLiteral("USB Headset")}};
}

// The writer's queue as a test holds it: jobs wait until the test runs them.
struct HeldQueue {
    // Guards jobs, which the capture appends to while the test thread polls size().
    std::mutex mutex;
    QList<std::function<void()>> jobs;

    RecordingMicrophoneCapture::Queue queue()
    {
        return [this](std::function<void()> job) {
            std::lock_guard lock(mutex);
            jobs.append(std::move(job));
        };
    }
    qsizetype size()
    {
        std::lock_guard lock(mutex);
        return jobs.size();
    }
    // Takes the jobs out under the lock and runs them without it. A job that queued another one
    // would otherwise lock the same mutex twice, and new buffers would have to wait for the whole
    // run. Jobs that arrive meanwhile stay for the next call.
    void runAll()
    {
        QList<std::function<void()>> taken;
        {
            std::lock_guard lock(mutex);
            taken.swap(jobs);
        }
        for (const auto& job : taken)
            job();
    }
};

// Plain values taken from one buffer during the callback, so nothing here points into the buffer's
// memory afterwards.
struct Received {
    int frames = 0;
    int rate = 0;
    int channels = 0;
    double time = 0;
    float peak = 0;
};

} // namespace

TEST(RecordingMicrophoneCapture, ATakeRecordsTheChosenMicrophoneOrTheDefaultAndSaysWhenItReplacedOne)
{
    struct Case {
        const char* name;
        QList<Microphone> listing;
        std::optional<QString> deviceID;
        QString opened;  // empty: none
        QString failure;
        std::optional<QString> notice;
    };
    const Case cases[] = {
        {"no choice: the default", microphoneTestListing(), std::nullopt, QStringLiteral("alsa_input.pci"), {},
         std::nullopt},
        {"the chosen one", microphoneTestListing(), QStringLiteral("alsa_input.usb"), QStringLiteral("alsa_input.usb"),
         {}, std::nullopt},
        {"a vanished one: the default, said", microphoneTestListing(), QStringLiteral("alsa_input.bluetooth"),
         QStringLiteral("alsa_input.pci"), {},
         QStringLiteral("The chosen microphone is not connected. Recording the default microphone “Built-in "
                        "Microphone” instead.")},
        {"no microphone at all", {}, std::nullopt, {},
         QStringLiteral("Video could not be written: No microphone is available."), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySoundInput input;
        input.setSources(microphoneTestSources());
        // The listing is handed in separately from the input's sources. In the last case the input
        // still has two microphones, so it is the empty listing alone that makes the start fail.
        RecordingMicrophoneCapture capture(input, [&] { return c.listing; });
        QString failure;
        try {
            capture.start(c.deviceID, {}, [](const MediaAudioBuffer&, double) {});
        } catch (const RecordingException& error) {
            failure = error.error().errorDescription();
        }
        EXPECT_EQ(failure, c.failure);
        // The notice appears only when a chosen device was replaced. Falling back to the default
        // because nothing was chosen says nothing.
        EXPECT_EQ(capture.replacementNotice(), c.notice);
        EXPECT_EQ(capture.running(), !c.opened.isEmpty());
        // A start that fails for want of a microphone must not have tried to open anything.
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(input.opens().isEmpty());
            continue;
        }
        // Has to be an ASSERT, since first() below needs a non-empty list.
        ASSERT_EQ(input.opens().size(), 1);
        EXPECT_EQ(input.opens().first().opened, c.opened);
        EXPECT_EQ(input.opens().first().format.sampleRate, 48000);
        EXPECT_EQ(input.opens().first().format.channels, 1);
        capture.stop();
        EXPECT_FALSE(capture.running());
        EXPECT_EQ(input.running(), 0);
    }
}

TEST(RecordingMicrophoneCapture, AMicrophoneThatCannotBeOpenedIsReportedInTheSystemsWords)
{
    MemorySoundInput input;
    input.setSources(microphoneTestSources());
    // The failure is set on the default microphone, the one a start without a device ID opens.
    input.setOpenFailure(QStringLiteral("alsa_input.pci"), QStringLiteral("Access denied"));
    RecordingMicrophoneCapture capture(input, microphoneTestListing);
    QString failure;
    try {
        capture.start(std::nullopt, {}, [](const MediaAudioBuffer&, double) {});
    } catch (const CaptureInputError& error) {
        // This failure arrives as a CaptureInputError and its text is the system's alone, without
        // the "Video could not be written:" that precedes the missing microphone's message.
        failure = error.description();
    }
    EXPECT_EQ(failure, QStringLiteral("Access denied"));
    EXPECT_FALSE(capture.running());
    EXPECT_EQ(input.running(), 0);
}

TEST(RecordingMicrophoneCapture, BuffersReachTheWritersQueueInOrderAndNothingAfterTheStop)
{
    MemorySoundInput input;
    input.setSources(microphoneTestSources());
    input.setTone(1000, 0.25);
    RecordingMicrophoneCapture capture(input, microphoneTestListing);
    HeldQueue queue;
    QList<Received> received;
    // The callback appends to received without a lock. That works because it runs only inside
    // runAll(), on the test's own thread.
    capture.start(std::nullopt, queue.queue(), [&](const MediaAudioBuffer& buffer, double time) {
        Received r {buffer.frameCount, buffer.sampleRate, buffer.channels, time, 0};
        const auto* samples = static_cast<const float*>(buffer.data);
        // The data is read as floats, frames times channels of them: 960 for a mono buffer of 960
        // frames.
        for (int i = 0; i < buffer.frameCount * buffer.channels; ++i)
            r.peak = std::max(r.peak, std::abs(samples[i]));
        received.append(r);
    });
    // Polls for up to about 5 s. One buffer of 960 frames at 48000 a second holds 20 ms of sound,
    // so five of them are 100 ms.
    for (int waited = 0; waited < 5000 && queue.size() < 5; waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(queue.size(), 5);
    // Nothing is delivered off the queue.
    EXPECT_TRUE(received.isEmpty());
    queue.runAll();
    // At least five and not exactly five, because buffers keep arriving between the check of the
    // size and the run.
    ASSERT_GE(received.size(), 5);
    for (qsizetype i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received.at(i).frames, 960);
        EXPECT_EQ(received.at(i).rate, 48000);
        EXPECT_EQ(received.at(i).channels, 1);
        // The copies kept the tone: a peak of the tone's level.
        EXPECT_NEAR(received.at(i).peak, 0.25, 0.01);
        // Times must rise strictly; two buffers with the same time would fail as well as two in
        // the wrong order.
        if (i > 0) {
            EXPECT_GT(received.at(i).time, received.at(i - 1).time);
        }
    }
    // Buffers still waiting on the queue when the take stops are dropped.
    const qsizetype delivered = received.size();
    // Waits until jobs are pending again, since stopping with an empty queue would prove nothing
    // about dropping them.
    for (int waited = 0; waited < 5000 && queue.size() < 2; waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(queue.size(), 2);
    capture.stop();
    // A second stop must do no harm.
    capture.stop();
    EXPECT_EQ(input.running(), 0);
    // The jobs queued before the stop do run here, so it is when a job runs, not when it is
    // queued, that a stopped take has to hold its buffer back.
    queue.runAll();
    EXPECT_EQ(received.size(), delivered);
}
