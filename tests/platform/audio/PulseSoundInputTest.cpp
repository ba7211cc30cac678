// Live sound streams from a private PulseAudio: a tone played into a null
// sink reaches a microphone made over the sink's monitor (a remapped source,
// which is no monitor itself) and the default output's monitor; the default
// microphone never falls on a monitor; missing sources and a missing server
// are refused in words.
#include "platform/linux/PulseCaptureSources.h"
#include "platform/linux/PulseSoundInput.h"

#include "foundation/MonotonicClock.h"
#include "support/PrivateSoundServer.h"
#include "support/ToneSoundServer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

using namespace pierlane;

namespace {

using ToneServer = testsupport::ToneSoundServer;

// What a sink was given, written on the stream's thread and read on the test's, hence the mutex.
// The peak, the buffer count and the order flag build up over the whole stream, while frames, rate
// and channels hold the values of the latest buffer. The sink keeps a pointer to this object, so
// it is declared before the stream and outlives it.
struct Heard {
    std::mutex mutex;
    int buffers = 0;
    // Frames in the latest buffer, not a running total: the tests compare it with the size of one
    // buffer.
    int frames = 0;
    int rate = 0;
    int channels = 0;
    float peak = 0;
    double firstTime = 0;
    double lastTime = 0;
    // Once cleared it stays cleared. Two buffers with the same time clear it too, since times must
    // strictly grow.
    bool ordered = true;

    SoundInput::Sink sink()
    {
        return [this](const MediaAudioBuffer& buffer, double time) {
            std::lock_guard lock(mutex);
            // Samples of the channels are interleaved, so the loop covers frames times channels: a
            // stereo buffer of 960 frames holds 1920 floats.
            const auto* samples = static_cast<const float*>(buffer.data);
            for (int i = 0; i < buffer.frameCount * buffer.channels; ++i)
                peak = std::max(peak, std::abs(samples[i]));
            // The first buffer has no predecessor to compare with. This relies on the count being
            // raised only after the check.
            if (buffers == 0)
                firstTime = time;
            else if (time <= lastTime)
                ordered = false;
            lastTime = time;
            ++buffers;
            frames = buffer.frameCount;
            rate = buffer.sampleRate;
            channels = buffer.channels;
        };
    }
    // Takes the mutex itself, and std::mutex is not recursive, so it must not be called while the
    // caller holds the lock.
    int count()
    {
        std::lock_guard lock(mutex);
        return buffers;
    }
};

} // namespace

// Sets the server's default to a monitor and then to a real microphone. In the first case the
// lookup has to pass over the default and fall back to the first source that is no monitor; in the
// second it has to keep the default although another microphone is listed before it.
TEST(PulseSoundInput, TheDefaultMicrophoneIsNeverAMonitor)
{
    ToneServer tone;
    ASSERT_TRUE(tone.ready());
    struct Case {
        const char* name;
        QString defaultSource;
        QString microphone;
    };
    // The server lists the null source first, then the remapped one.
    const Case cases[] = {
        {"the default is a monitor: the first microphone", QStringLiteral("speakers.monitor"),
         QStringLiteral("source.null")},
        {"the default is a microphone: that one", QStringLiteral("tone_mic"), QStringLiteral("tone_mic")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(tone.server().run({QStringLiteral("set-default-source"), c.defaultSource}));
        const std::optional<PulseCaptureSources::Source> microphone
            = PulseCaptureSources::defaultMicrophone(tone.server().address(), std::chrono::seconds(5));
        // Checked with ASSERT because the next line dereferences the optional.
        ASSERT_TRUE(microphone.has_value());
        EXPECT_EQ(microphone->name, c.microphone);
    }
}

// Opens the same tone by three routes and checks the names the stream reports, the shape of its
// buffers, their level and their times, and that nothing arrives after stop().
TEST(PulseSoundInput, ATonePlayedIntoTheOutputReachesTheMicrophoneAndTheMonitor)
{
    ToneServer tone;
    ASSERT_TRUE(tone.ready());
    struct Case {
        const char* name;
        QString source;
        QString opened;
        QString description;
        int channels;
    };
    // A source given by name is described by that same name, while the default microphone is
    // looked up first and so carries the server's description, “Tone”. The monitor keeps
    // PulseAudio's own placeholder for both. The remapped microphone is read in mono, the monitor
    // in stereo.
    const Case cases[] = {
        {"a microphone by name", QStringLiteral("tone_mic"), QStringLiteral("tone_mic"), QStringLiteral("tone_mic"), 1},
        {"the default microphone", SoundInput::defaultMicrophone, QStringLiteral("tone_mic"), QStringLiteral("Tone"), 1},
        {"the computer's sound", SoundInput::defaultOutputMonitor, QStringLiteral("@DEFAULT_MONITOR@"),
         QStringLiteral("@DEFAULT_MONITOR@"), 2},
    };
    // The second case resolves to tone_mic only because it is made the default here.
    ASSERT_TRUE(tone.server().run({QStringLiteral("set-default-source"), QStringLiteral("tone_mic")}));
    PulseSoundInput input(tone.server().address());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Heard heard;
        // Read before opening, as the lower bound for the buffer times. The check below allows one
        // second less, as the first sound may have been captured before the stream was opened.
        const double opened = bootClockSeconds();
        QString failure;
        std::unique_ptr<SoundInputStream> stream
            = input.open(c.source, {48000, c.channels}, QStringLiteral("Test"), heard.sink(), &failure);
        ASSERT_NE(stream, nullptr) << failure.toStdString();
        EXPECT_EQ(stream->source(), c.opened);
        EXPECT_EQ(stream->description(), c.description);
        // Half a second of sound, the tone in it at its own level.
        for (int waited = 0; waited < 10000 && heard.count() < 25; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stream->stop();
        // Counted after stop() has returned. The 100 ms that follow would bring five more 20 ms
        // buffers if the capture were still running.
        const int stoppedAt = heard.count();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(heard.count(), stoppedAt);
        EXPECT_TRUE(stream->failure().isEmpty());
        // Taken only after the last call to count(), which locks the same mutex. It is released
        // before the stream is destroyed, as locals go in reverse order.
        std::lock_guard lock(heard.mutex);
        // 25 buffers of 960 frames are 24000 frames, half a second at 48000 Hz.
        ASSERT_GE(heard.buffers, 25);
        EXPECT_EQ(heard.frames, 960);
        EXPECT_EQ(heard.rate, 48000);
        EXPECT_EQ(heard.channels, c.channels);
        // ffmpeg's sine is at an eighth of full scale.
        EXPECT_NEAR(heard.peak, 0.125f, 0.02f);
        EXPECT_TRUE(heard.ordered);
        EXPECT_GT(heard.firstTime, opened - 1.0);
        EXPECT_LT(heard.lastTime, bootClockSeconds());
    }
}

// Asks for the source's own format instead of fixed numbers and checks that the rate and channel
// count agree in three places: the stream's format, the server's list and the buffers delivered.
TEST(PulseSoundInput, AStreamAskingForTheSourcesOwnFormatOpensAtTheSourcesRate)
{
    // A sound card running at a rate of its own: a null output at that rate,
    // a microphone remapped from its monitor, a tone played into it.
    struct Case {
        const char* name;
        int rate;
        int channels;
        QString source;
    };
    const Case cases[] = {
        {"the default microphone, stereo at 44100 Hz", 44100, 2, SoundInput::defaultMicrophone},
        {"the default microphone, mono at 22050 Hz", 22050, 1, SoundInput::defaultMicrophone},
        {"a microphone by name at 96000 Hz", 96000, 2, QStringLiteral("card_mic")},
        {"the server's default source at 44100 Hz", 44100, 1, QStringLiteral("@DEFAULT_SOURCE@")},
        {"the computer's sound at 44100 Hz", 44100, 2, SoundInput::defaultOutputMonitor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a server of its own, since the rate and channels are fixed when the sink
        // is loaded; the names card and card_mic can then be used again.
        testsupport::PrivateSoundServer server;
        ASSERT_TRUE(server.ready());
        // pactl prints the new module's index, so empty output means that loading failed.
        ASSERT_FALSE(server
                         .pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                 QStringLiteral("sink_name=card"), QStringLiteral("rate=%1").arg(c.rate),
                                 QStringLiteral("channels=%1").arg(c.channels)})
                         .isEmpty());
        // The sink has to exist first, as its monitor is the master here. No rate or channels are
        // given, so the remapped source takes those of its master.
        ASSERT_FALSE(server
                         .pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                                 QStringLiteral("master=card.monitor"), QStringLiteral("source_name=card_mic")})
                         .isEmpty());
        // The monitor case finds the card through the default sink, the default microphone and
        // @DEFAULT_SOURCE@ cases through the default source. Both are set for each case, so only
        // the requested source differs.
        ASSERT_TRUE(server.run({QStringLiteral("set-default-sink"), QStringLiteral("card")}));
        ASSERT_TRUE(server.run({QStringLiteral("set-default-source"), QStringLiteral("card_mic")}));
        PulseSoundInput input(server.address());
        Heard heard;
        QString failure;
        // The two constants in the request are markers, not real values; format() must afterwards
        // give the numbers they were resolved to, such as 22050 and 1 in the second case.
        std::unique_ptr<SoundInputStream> stream
            = input.open(c.source, {SoundInput::Format::sourceRate, SoundInput::Format::sourceChannels},
                         QStringLiteral("Test"), heard.sink(), &failure);
        ASSERT_NE(stream, nullptr) << failure.toStdString();
        EXPECT_EQ(stream->format().sampleRate, c.rate);
        EXPECT_EQ(stream->format().channels, c.channels);
        // The record stream the server shows runs at that rate too.
        const QString streams = server.pactl({QStringLiteral("list"), QStringLiteral("source-outputs")});
        EXPECT_TRUE(streams.contains(QStringLiteral("float32le %1ch %2Hz").arg(c.channels).arg(c.rate)))
            << streams.toStdString();
        for (int waited = 0; waited < 10000 && heard.count() < 3; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stream->stop();
        std::lock_guard lock(heard.mutex);
        // Three buffers are enough here: the format is under test, not the sound in it.
        ASSERT_GE(heard.buffers, 3);
        EXPECT_EQ(heard.rate, c.rate);
        EXPECT_EQ(heard.channels, c.channels);
        // 20 ms buffers.
        EXPECT_EQ(heard.frames, c.rate / 50);
    }
}

// Each refusal must return no stream, fill in the exact message and leave the sink uncalled.
// Without a server the two requests fail differently: the default microphone fails at the lookup,
// before there is a name to report, while a named source gets as far as the connection and passes
// on its error.
TEST(PulseSoundInput, MissingSourcesAndServersAreRefusedInWords)
{
    ToneServer tone;
    ASSERT_TRUE(tone.ready());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        const char* name;
        QString server;
        QString source;
        QString failure;
    };
    const Case cases[] = {
        {"a source that is not there", tone.server().address(), QStringLiteral("usb_mic"),
         QStringLiteral("The sound input “usb_mic” could not be opened: No such entity")},
        {"no server: no microphone", QStringLiteral("unix:") + folder.filePath(QStringLiteral("none")),
         SoundInput::defaultMicrophone, QStringLiteral("The sound server has no microphone.")},
        {"no server: a named source", QStringLiteral("unix:") + folder.filePath(QStringLiteral("none")),
         QStringLiteral("tone_mic"), QStringLiteral("The sound input “tone_mic” could not be opened: Connection refused")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PulseSoundInput input(c.server);
        // The sink sets this by reference, so a single buffer delivered during a refused open
        // would show.
        bool called = false;
        QString failure;
        std::unique_ptr<SoundInputStream> stream
            = input.open(c.source, {48000, 1}, QStringLiteral("Test"), [&](const MediaAudioBuffer&, double) {
                  called = true;
              }, &failure);
        EXPECT_EQ(stream, nullptr);
        EXPECT_EQ(failure, c.failure);
        EXPECT_FALSE(called);
    }
}

TEST(PulseSoundInput, BuffersFollowOneAnotherWhenTheReaderIsLate)
{
    // The sink holds the capture thread as a busy machine would: for longer
    // than a buffer, for longer than a writer's tolerance of jitter, and for
    // longer than the stream's own limit before it follows the arrival
    // again; the sound kept meanwhile still follows on without a jump.
    ToneServer tone;
    ASSERT_TRUE(tone.ready());
    PulseSoundInput input(tone.server().address());
    std::mutex mutex;
    std::vector<double> times;
    QString failure;
    std::unique_ptr<SoundInputStream> stream = input.open(
        QStringLiteral("tone_mic"), {48000, 1}, QStringLiteral("Test"),
        [&](const MediaAudioBuffer&, double time) {
            // The count is copied out under the lock and the sleeps happen after it is released;
            // otherwise the waiting loop below would be blocked for as long as the sink sleeps.
            std::size_t count = 0;
            {
                std::lock_guard lock(mutex);
                times.push_back(time);
                count = times.size();
            }
            // Measured in 20 ms buffers, the three delays are 1.75, 4.5 and 20 buffers long. They
            // come ten buffers apart, which leaves deliveries between them for the stream to catch
            // up.
            if (count == 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(35));
            if (count == 20)
                std::this_thread::sleep_for(std::chrono::milliseconds(90));
            if (count == 30)
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
        },
        &failure);
    ASSERT_NE(stream, nullptr) << failure.toStdString();
    // Waits up to about ten seconds for 60 buffers, or 1.2 s of sound. The longest delay comes at
    // the thirtieth, so as many buffers again are checked after it.
    for (int waited = 0; waited < 10000; waited += 10) {
        {
            std::lock_guard lock(mutex);
            if (times.size() >= 60)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Stopped before the lock is taken: a sink call still running needs this mutex to finish, so a
    // stop that waited for it would hang.
    stream->stop();
    std::lock_guard lock(mutex);
    // ASSERT, because the loop indexes up to 59. The tolerance of a microsecond is about a
    // twentieth of one sample at 48000 Hz (20.8 µs), so even a single frame lost or repeated in
    // the times would show.
    ASSERT_GE(times.size(), std::size_t(60));
    // Each buffer is 960 frames at 48000 Hz: 20 ms after the one before.
    for (std::size_t i = 1; i < 60; ++i)
        EXPECT_NEAR(times[i] - times[i - 1], 0.02, 1e-6) << "buffer " << i;
}

// Takes the microphone away under a running stream. The stream must report a reason by itself,
// without stop() being called, and must deliver nothing more.
TEST(PulseSoundInput, AMicrophoneWhoseSourceGoesAwayEndsItsStreamAndSaysWhy)
{
    // The server would move the stream to its null source and go on.
    struct Case {
        const char* name;
        QString source;
        QString failure;
    };
    // The message names the source as the stream describes it: “Tone” for a default that was
    // looked up, the plain name for one asked for by name.
    for (const Case& c : {Case{"the default microphone", SoundInput::defaultMicrophone,
                               QStringLiteral("The sound input “Tone” went away.")},
                          Case{"a microphone by name", QStringLiteral("tone_mic"),
                               QStringLiteral("The sound input “tone_mic” went away.")}}) {
        SCOPED_TRACE(c.name);
        // A new server for each case, since the test removes the microphone from it.
        ToneServer tone;
        ASSERT_TRUE(tone.ready());
        ASSERT_TRUE(tone.server().run({QStringLiteral("set-default-source"), QStringLiteral("tone_mic")}));
        PulseSoundInput input(tone.server().address());
        Heard heard;
        QString failure;
        std::unique_ptr<SoundInputStream> stream
            = input.open(c.source, {48000, 1}, QStringLiteral("Test"), heard.sink(), &failure);
        ASSERT_NE(stream, nullptr) << failure.toStdString();
        for (int waited = 0; waited < 10000 && heard.count() < 5; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Sound has to flow first; otherwise the failure could come from a stream that had not
        // started.
        ASSERT_GE(heard.count(), 5);
        EXPECT_TRUE(stream->failure().isEmpty());

        // Unloading by module name removes tone_mic but leaves the server running, so the stream's
        // end is due to the lost source and not to a lost connection.
        ASSERT_TRUE(tone.server().run({QStringLiteral("unload-module"), QStringLiteral("module-remap-source")}));
        for (int waited = 0; waited < 10000 && stream->failure().isEmpty(); waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(stream->failure(), c.failure);
        // Counted once the failure is visible. The next 200 ms would hold ten buffers if the
        // stream had gone on with another source.
        const int endedAt = heard.count();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(heard.count(), endedAt) << "no sound from the source it was moved to";
        stream->stop();
    }
}
