// A recording's live sound for real: a private PulseAudio with two null
// outputs, a tone played into one of them, and the streams that must hear
// it (the default output's monitor, or a microphone chosen by name) or not.
#include "foundation/MonotonicClock.h"
#include "platform/linux/PulseSoundStream.h"
#include "support/PrivateSoundServer.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

// What a stream delivered.
class SoundLog {
public:
    // Folds each buffer into a few totals under the lock instead of keeping the sound. The test's
    // thread reads them through the getters, which take the same lock.
    SoundStream::BufferHandler handler()
    {
        return [this](const SoundBuffer& buffer) {
            std::lock_guard lock(m_mutex);
            ++m_buffers;
            // Stays false after one mismatch, so a single odd buffer is enough to fail. 480 frames
            // at 48000 Hz are 10 ms.
            m_formatsMatch = m_formatsMatch && buffer.sampleRate == 48000 && buffer.channels == 2
                && buffer.frameCount() == 480;
            // Compared before the last time is overwritten. Equal times count as a failure, and
            // because the last time starts at 0 the first buffer needs a time above zero.
            m_timesIncrease = m_timesIncrease && buffer.bootTimeNanoseconds > m_lastTime;
            m_lastTime = buffer.bootTimeNanoseconds;
            // The samples arrive as raw bytes holding interleaved floats; a block of 480 stereo
            // frames gives 960 values to look at.
            const auto* samples = reinterpret_cast<const float*>(buffer.samples.constData());
            for (int i = 0; i < buffer.frameCount() * buffer.channels; ++i)
                m_peak = std::max(m_peak, std::fabs(samples[i]));
        };
    }
    int buffers() const
    {
        std::lock_guard lock(m_mutex);
        return m_buffers;
    }
    float peak() const
    {
        std::lock_guard lock(m_mutex);
        return m_peak;
    }
    bool formatsMatch() const
    {
        std::lock_guard lock(m_mutex);
        return m_formatsMatch;
    }
    bool timesIncrease() const
    {
        std::lock_guard lock(m_mutex);
        return m_timesIncrease;
    }
    qint64 lastTime() const
    {
        std::lock_guard lock(m_mutex);
        return m_lastTime;
    }

private:
    // Mutable so that the const getters can lock it.
    mutable std::mutex m_mutex;
    int m_buffers = 0;
    float m_peak = 0;
    // Both flags start true and would stay so if nothing arrived. They mean something only
    // together with the wait for 150 buffers.
    bool m_formatsMatch = true;
    bool m_timesIncrease = true;
    qint64 m_lastTime = 0;
};

} // namespace

// Plays one tone into one of two sinks and listens in one place per case. Two cases must hear it
// and two must not, so a stream attached to the wrong source fails in at least one of them.
TEST(PulseSoundStream, HearsTheDefaultOutputOrTheChosenMicrophoneAndNothingElse)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString tone = folder.filePath(QStringLiteral("tone.wav"));
    // Made once and played in all the cases. Six seconds outlast the second and a half that is
    // listened to. execute() returns a negative number when ffmpeg cannot be started, so a missing
    // program fails here as well.
    ASSERT_EQ(QProcess::execute(QStringLiteral("ffmpeg"),
                                {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("quiet"),
                                 QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("sine=frequency=440:duration=6"), QStringLiteral("-ac"),
                                 QStringLiteral("2"), QStringLiteral("-ar"), QStringLiteral("48000"), tone}),
              0);

    struct Case {
        const char* name;
        const char* playedInto;
        SoundStreams::Source source;
        std::optional<QString> device;
        bool hears;
    };
    // A null sink's monitor serves as the chosen microphone. In the second case the tone goes to
    // headset while speakers is the default: the stream still delivers its 150 blocks, but they
    // are silent and the peak stays at 0.
    const Case cases[] = {
        {"the output plays it", "speakers", SoundStreams::Source::systemOutput, std::nullopt, true},
        {"another output plays it", "headset", SoundStreams::Source::systemOutput, std::nullopt, false},
        {"the chosen microphone hears it", "headset", SoundStreams::Source::microphone,
         QStringLiteral("headset.monitor"), true},
        {"another microphone hears it", "speakers", SoundStreams::Source::microphone,
         QStringLiteral("headset.monitor"), false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        testsupport::PrivateSoundServer server;
        ASSERT_TRUE(server.ready());
        ASSERT_TRUE(server.loadNullSink(QStringLiteral("speakers"), QStringLiteral("Speakers")));
        ASSERT_TRUE(server.loadNullSink(QStringLiteral("headset"), QStringLiteral("Headset")));
        ASSERT_TRUE(server.run({QStringLiteral("set-default-sink"), QStringLiteral("speakers")}));

        PulseSoundStreams streams(server.address());
        auto stream = streams.createStream(test.source, test.device);
        ASSERT_TRUE(stream);
        SoundLog log;
        QString error;
        const qint64 before = bootClockNanoseconds();
        // Started before the player, so the buffers begin with silence and the tone follows. The
        // peak covers the whole stretch, so it does not matter when the tone sets in.
        ASSERT_TRUE(stream->start(log.handler(), {}, &error)) << error.toStdString();
        QProcess player;
        player.start(QStringLiteral("paplay"), {QStringLiteral("--server=") + server.address(),
                                                QStringLiteral("--device=") + QString::fromLatin1(test.playedInto),
                                                tone});
        ASSERT_TRUE(player.waitForStarted(5000));
        // A second and a half of sound (150 blocks of 10 ms); the tone peaks
        // at an eighth of full scale, silence at nothing.
        EXPECT_TRUE(waitUntil([&] { return log.buffers() >= 150; }, 15000));
        // Stopped before the totals are read. The player is then killed, as its six-second file
        // has usually not finished.
        stream->stop();
        player.kill();
        player.waitForFinished(5000);
        EXPECT_TRUE(log.formatsMatch());
        EXPECT_TRUE(log.timesIncrease());
        // Times are nanoseconds on the boot clock. The lower bound leaves one second before the
        // start for sound that was already buffered; the upper bound catches times that lie in the
        // future.
        EXPECT_GT(log.lastTime(), before - 1000000000);
        EXPECT_LT(log.lastTime(), bootClockNanoseconds());
        // Comparing two booleans checks both directions at once: 0.02 lies well between silence at
        // 0 and the tone's peak of about 0.125.
        EXPECT_EQ(log.peak() > 0.02f, test.hears) << "peak " << log.peak();
    }
}

TEST(PulseSoundStream, AMissingMicrophoneOrServerIsRefusedWithItsReason)
{
    testsupport::PrivateSoundServer server;
    ASSERT_TRUE(server.ready());
    struct Case {
        const char* name;
        QString address;
        std::optional<QString> device;
    };
    QTemporaryDir nowhere;
    // The first case reaches a running server and fails on the name; the second names no device
    // and fails on the connection, as nothing listens in the empty folder.
    const Case cases[] = {
        {"no such input", server.address(), QStringLiteral("no-such-input")},
        {"no server", QStringLiteral("unix:") + nowhere.filePath(QStringLiteral("none")), std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        PulseSoundStreams streams(test.address);
        auto stream = streams.createStream(SoundStreams::Source::microphone, test.device);
        QString error;
        // The handlers can be empty because a refused start has nothing to deliver.
        EXPECT_FALSE(stream->start({}, {}, &error));
        EXPECT_FALSE(error.isEmpty());
        // Also shows that stop() can be called after a start that was refused.
        stream->stop();
    }
}
