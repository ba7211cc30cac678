// The default output on a private PulseAudio with null sinks: what the
// reading says, what changes announce themselves, and that writes reach the
// server (read back with pactl).
#include "platform/linux/PulseAudioDevices.h"
#include "support/PrivateSoundServer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pierlane;
using SoundServer = pierlane::testsupport::PrivateSoundServer;
using pierlane::testsupport::ScopedEnvironment;
using pierlane::testsupport::waitUntil;

namespace {

// The percentages pactl reports for a sink's channels.
QList<int> outputSinkPercents(const SoundServer& server, const QString& sink)
{
    const QString text = server.pactl({QStringLiteral("get-sink-volume"), sink});
    QList<int> percents;
    const QRegularExpression percent(QStringLiteral("(\\d+)%"));
    for (auto match = percent.globalMatch(text.section(QLatin1Char('\n'), 0, 0)); match.hasNext();)
        percents.append(match.next().captured(1).toInt());
    return percents;
}

// pactl's percentages are whole steps of the server's volume scale, not
// exact fractions.
bool outputNear(const std::optional<double>& level, double expected)
{
    return level && std::abs(*level - expected) < 0.001;
}

} // namespace

TEST(PulseAudioDevices, ReadsTheDefaultSinkAndFollowsItsChanges)
{
    SoundServer server;
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(server.loadNullSink(QStringLiteral("desk"), QStringLiteral("DeskSpeakers")));
    ASSERT_TRUE(server.loadNullSink(QStringLiteral("phones"), QStringLiteral("USB-Headphones")));
    server.pactl({QStringLiteral("set-default-sink"), QStringLiteral("desk")});
    server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("desk"), QStringLiteral("25%")});
    server.pactl({QStringLiteral("set-sink-mute"), QStringLiteral("desk"), QStringLiteral("0")});

    PulseAudioDevices audio(server.address());
    ASSERT_TRUE(waitUntil([&] {
        const AudioOutputReading reading = audio.defaultOutput();
        return reading.name == QLatin1String("DeskSpeakers") && reading.volume == 0.25;
    }, 10000)) << audio.defaultOutput().name.toStdString();
    const AudioOutputReading desk = audio.defaultOutput();
    EXPECT_NE(desk.device, 0u);
    EXPECT_EQ(desk.muted, false);
    EXPECT_EQ(desk.channelVolumes[0], 0.25);
    EXPECT_EQ(desk.channelVolumes[1], 0.25);
    EXPECT_FALSE(desk.headphonePort);

    QSignalSpy changed(&audio, &AudioDevices::changed);
    struct Step {
        QStringList command;
        std::function<bool(const AudioOutputReading&)> holds;
    };
    const Step steps[] = {
        {{QStringLiteral("set-sink-volume"), QStringLiteral("desk"), QStringLiteral("40%")},
         [](const AudioOutputReading& r) { return outputNear(r.volume, 0.4); }},
        {{QStringLiteral("set-sink-mute"), QStringLiteral("desk"), QStringLiteral("1")},
         [](const AudioOutputReading& r) { return r.muted == true; }},
        // One channel alone: the whole output is their mean.
        {{QStringLiteral("set-sink-volume"), QStringLiteral("desk"), QStringLiteral("20%"), QStringLiteral("60%")},
         [](const AudioOutputReading& r) {
             return outputNear(r.channelVolumes[0], 0.2) && outputNear(r.channelVolumes[1], 0.6) && outputNear(r.volume, 0.4);
         }},
        {{QStringLiteral("set-default-sink"), QStringLiteral("phones")},
         [&](const AudioOutputReading& r) { return r.name == QLatin1String("USB-Headphones") && r.device != desk.device; }},
    };
    for (const Step& step : steps) {
        const qsizetype before = changed.size();
        ASSERT_TRUE(server.run(step.command)) << step.command.join(' ').toStdString();
        ASSERT_TRUE(waitUntil([&] { return changed.size() > before && step.holds(audio.defaultOutput()); }, 10000))
            << step.command.join(' ').toStdString();
    }

    // A change of a sink that is not the default is not ours: the reading
    // after a later change of the default one still has the default's level.
    server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("desk"), QStringLiteral("90%")});
    server.pactl({QStringLiteral("set-sink-mute"), QStringLiteral("phones"), QStringLiteral("1")});
    ASSERT_TRUE(waitUntil([&] { return audio.defaultOutput().muted == true; }, 10000));
    EXPECT_EQ(audio.defaultOutput().name, QStringLiteral("USB-Headphones"));
    EXPECT_FALSE(outputNear(audio.defaultOutput().volume, 0.9));
}

TEST(PulseAudioDevices, WritesReachTheServer)
{
    SoundServer server;
    ASSERT_TRUE(server.ready());
    ASSERT_TRUE(server.loadNullSink(QStringLiteral("desk"), QStringLiteral("DeskSpeakers")));
    server.pactl({QStringLiteral("set-default-sink"), QStringLiteral("desk")});
    server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("desk"), QStringLiteral("50%")});
    PulseAudioDevices audio(server.address());
    ASSERT_TRUE(waitUntil([&] { return audio.defaultOutput().volume == 0.5; }, 10000));
    const quint32 device = audio.defaultOutput().device;

    ASSERT_TRUE(audio.setVolume(device, 0, 0.5625));
    // The reading takes the written level at once.
    EXPECT_EQ(audio.defaultOutput().volume, 0.5625);
    ASSERT_TRUE(waitUntil([&] { return outputSinkPercents(server, QStringLiteral("desk")) == QList<int>{56, 56}; }, 10000))
        << server.pactl({QStringLiteral("get-sink-volume"), QStringLiteral("desk")}).toStdString();

    ASSERT_TRUE(audio.setVolume(device, 2, 0.25));
    ASSERT_TRUE(waitUntil([&] { return outputSinkPercents(server, QStringLiteral("desk")) == QList<int>{56, 25}; }, 10000));

    ASSERT_TRUE(audio.setMuted(device, true));
    ASSERT_TRUE(waitUntil([&] {
        return server.pactl({QStringLiteral("get-sink-mute"), QStringLiteral("desk")}).contains(QStringLiteral("yes"));
    }, 10000));

    // Writes to an output that is not the default one, or to no output, fail.
    EXPECT_FALSE(audio.setVolume(device + 1, 0, 0.1));
    EXPECT_FALSE(audio.setVolume(0, 0, 0.1));
    EXPECT_FALSE(audio.setMuted(device + 1, false));
    EXPECT_FALSE(audio.setVolume(device, 3, 0.1));
}

TEST(PulseAudioDevices, NoServerReadsAsNoOutput)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    PulseAudioDevices audio(QStringLiteral("unix:") + folder.filePath(QStringLiteral("no-server")));
    // It is soon known that no answer will come.
    ASSERT_TRUE(waitUntil([&] { return audio.ready(); }, 10000));
    EXPECT_EQ(audio.defaultOutput(), AudioOutputReading{});
    EXPECT_FALSE(audio.setVolume(1, 0, 0.5));
    EXPECT_FALSE(audio.setMuted(1, true));
}

TEST(PulseAudioDevices, AServerThatGoesAwayLeavesNoOutput)
{
    auto server = std::make_unique<SoundServer>();
    ASSERT_TRUE(server->ready());
    PulseAudioDevices audio(server->address());
    ASSERT_TRUE(waitUntil([&] { return audio.defaultOutput().device != 0; }, 10000));
    QSignalSpy changed(&audio, &AudioDevices::changed);
    server->stop();
    ASSERT_TRUE(waitUntil([&] { return audio.defaultOutput().device == 0 && !changed.isEmpty(); }, 10000));
}

namespace {

// The variables libpulse picks its server by, for one test: the runtime
// folder given, nothing else.
struct PulseAddressEnvironment {
    explicit PulseAddressEnvironment(const QString& runtime)
        : runtimeFolder("XDG_RUNTIME_DIR", runtime.toLocal8Bit())
    {
    }
    ScopedEnvironment runtimeFolder;
    ScopedEnvironment server {"PULSE_SERVER", std::nullopt};
    ScopedEnvironment runtimePath {"PULSE_RUNTIME_PATH", std::nullopt};
};

} // namespace

// While no sound server runs, nothing is tried again on a timer: the watch
// of the socket's folder (or of the nearest folder above it that is there)
// is what waits for one.
TEST(PulseAudioDevices, NoServerSetsNoTimerAndWatchesWhereTheSocketWouldAppear)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString runtime = folder.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime + QStringLiteral("/pulse")));
    PulseAddressEnvironment environment(folder.path());
    struct Case {
        QString server;
        QString watched;
    };
    const Case cases[] = {
        // A socket of its own, in a folder that is there.
        {QStringLiteral("unix:") + runtime + QStringLiteral("/pulse/native"), runtime + QStringLiteral("/pulse")},
        // A socket path without "unix:", in a folder not made yet.
        {runtime + QStringLiteral("/later/native"), runtime},
        // The usual server: "pulse/native" in the runtime folder, which has
        // no "pulse" folder yet.
        {QString(), folder.path()},
    };
    for (const Case& c : cases) {
        PulseAudioDevices audio(c.server);
        ASSERT_TRUE(waitUntil([&] { return audio.ready(); }, 10000)) << c.server.toStdString();
        EXPECT_FALSE(audio.connected()) << c.server.toStdString();
        EXPECT_FALSE(audio.retryScheduled()) << c.server.toStdString();
        EXPECT_EQ(audio.watchedFolders().join(QLatin1Char('|')).toStdString(), c.watched.toStdString()) << c.server.toStdString();
    }
}

// A server that starts after the devices, in the runtime folder where a
// client looks by default, is reached as its socket appears; once it is
// killed (its socket left behind) the devices try a few times, then wait
// for the next server without a timer, and reach it as well.
TEST(PulseAudioDevices, ReachesAServerThatStartsLaterInTheRuntimeFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString runtime = folder.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    PulseAddressEnvironment environment(runtime);

    PulseAudioDevices audio;
    ASSERT_TRUE(waitUntil([&] { return audio.ready(); }, 10000));
    EXPECT_FALSE(audio.connected());
    EXPECT_FALSE(audio.retryScheduled());

    for (int start = 0; start < 2; ++start) {
        auto server = std::make_unique<SoundServer>(runtime);
        ASSERT_TRUE(server->ready()) << "start " << start;
        ASSERT_TRUE(waitUntil([&] { return audio.connected() && audio.defaultOutput().device != 0; }, 10000))
            << "start " << start;
        server->stop();
        ASSERT_TRUE(waitUntil([&] { return !audio.connected() && audio.defaultOutput().device == 0; }, 10000));
        ASSERT_TRUE(waitUntil([&] { return !audio.retryScheduled(); }, 10000)) << "start " << start;
        EXPECT_EQ(audio.watchedFolders().join(QLatin1Char('|')).toStdString(), (runtime + QStringLiteral("/pulse")).toStdString());
    }
}
