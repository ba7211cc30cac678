// The sound server capture for real: a private PulseAudio whose null sink's
// monitor is the default source, espeak-ng's speech played into that sink,
// and a memo recorded through the capture; ffprobe reads the file back.
#include "platform/linux/PulseAudioCapture.h"
#include "support/PrivateSoundServer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

// The sink the server loaded, whose monitor becomes the default source.
QString captureTestSinkName(const testsupport::PrivateSoundServer& server)
{
    // The short listing has one sink per line with tab-separated fields, index first and name
    // second, so "0<tab>name<tab>..." yields "name" from field 1. With no sink, value(1) gives an
    // empty string instead of failing, and the caller has to test for that.
    const QString sinks = server.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
    const QStringList fields = sinks.section(QLatin1Char('\n'), 0, 0).split(QLatin1Char('\t'));
    return fields.value(1);
}

QJsonObject captureTestProbe(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("format=format_name,duration:format_tags=major_brand:stream=codec_name,codec_type,"
                                "sample_rate,channels"),
                 QStringLiteral("-of"), QStringLiteral("json"), QStringLiteral("--"), path});
    // A timeout or a failing ffprobe gives an empty object, in which "streams" reads as an empty
    // array; the caller's check for exactly one stream then stops the test.
    if (!probe.waitForFinished(20000) || probe.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
}

} // namespace

TEST(PulseAudioCapture, SpeechFromTheMonitorBecomesAnAacMemoOfTheTakesLength)
{
    // Declared first, so it is destroyed last: the recorder, the player and the server are gone
    // before the folder with their files is removed.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    testsupport::PrivateSoundServer server;
    ASSERT_TRUE(server.ready());
    const QString sink = captureTestSinkName(server);
    ASSERT_FALSE(sink.isEmpty());
    // The result of this call is dropped; the query after it is what proves that the monitor
    // became the default source.
    server.pactl({QStringLiteral("set-default-source"), sink + QStringLiteral(".monitor")});
    ASSERT_EQ(server.pactl({QStringLiteral("get-default-source")}).trimmed(), sink + QStringLiteral(".monitor"));

    // espeak-ng's speech, long enough to outlast the take, into the sink.
    const QString speech = folder.filePath(QStringLiteral("speech.wav"));
    // execute() blocks until espeak-ng exits, so the WAV file is complete before the player opens
    // it.
    ASSERT_EQ(QProcess::execute(QStringLiteral("espeak-ng"),
                                {QStringLiteral("-w"), speech, QStringLiteral("--"),
                                 QStringLiteral("This memo was spoken into a private sound server. It goes on for a "
                                                "while so that every moment of the take hears a voice, and then "
                                                "it says a little more, just to be sure.")}),
              0);
    QProcess player;
    // The player runs alongside the capture. Naming the sink keeps the speech on the one whose
    // monitor is recorded, whatever the default sink is.
    player.start(QStringLiteral("paplay"),
                 {QStringLiteral("--server=") + server.address(), QStringLiteral("--device=") + sink, speech});
    ASSERT_TRUE(player.waitForStarted(5000));

    // Only the server is named here, not a source, which is why the default source had to be set
    // first.
    PulseAudioCapture capture(server.address());
    AudioCapture::Settings settings; // 44100 Hz, one channel, high quality
    QString failure;
    std::unique_ptr<AudioRecorder> recorder = capture.createRecorder(
        folder.path(), QStringLiteral("Recording-1700000000"), QStringLiteral(".m4a"), settings, &failure);
    ASSERT_NE(recorder, nullptr) << failure.toStdString();
    ASSERT_TRUE(recorder->record());
    // Starts far below the -50 checked later, so a meter that never rises fails that check.
    double loudest = -160;
    // The condition also does the metering: each poll refreshes the meters and keeps the loudest
    // value, until the take is two seconds long.
    ASSERT_TRUE(waitUntil([&] {
        recorder->updateMeters();
        loudest = std::max(loudest, recorder->averagePower(0));
        return recorder->currentTime() >= 2.0;
    }, 20000));
    ASSERT_TRUE(recorder->stop()) << recorder->failure().toStdString();
    // Read after the stop, so that it is the length of the finished take that is compared with the
    // file's duration.
    const double length = recorder->currentTime();
    // The speech is meant to outlast the take, so the player is normally still running here.
    player.kill();
    player.waitForFinished(5000);
    // The voice reached the meter: far above the silence floor.
    EXPECT_GT(loudest, -50) << loudest;

    const QString path = recorder->path();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Recording-1700000000.m4a"));
    // Masks out all but the two read bits: mode 0600 leaves nothing and passes, 0644 leaves both
    // and fails.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    const QJsonObject probe = captureTestProbe(path);
    const QJsonArray streams = probe.value(QStringLiteral("streams")).toArray();
    ASSERT_EQ(streams.size(), 1) << QJsonDocument(probe).toJson().toStdString();
    const QJsonObject stream = streams.first().toObject();
    EXPECT_EQ(stream.value(QStringLiteral("codec_type")).toString(), QStringLiteral("audio"));
    EXPECT_EQ(stream.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    // ffprobe writes the sample rate and the duration as JSON strings but the channel count as a
    // number. toString() on a number would give an empty string, hence the different conversions.
    EXPECT_EQ(stream.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("44100"));
    EXPECT_EQ(stream.value(QStringLiteral("channels")).toInt(), 1);
    const QJsonObject format = probe.value(QStringLiteral("format")).toObject();
    // ffprobe gives a comma-separated list of names for this family of containers, so the check
    // looks for one of them within it.
    EXPECT_TRUE(format.value(QStringLiteral("format_name")).toString().contains(QStringLiteral("m4a")));
    EXPECT_EQ(format.value(QStringLiteral("tags")).toObject().value(QStringLiteral("major_brand")).toString(),
              QStringLiteral("M4A "));
    const double duration = format.value(QStringLiteral("duration")).toString().toDouble();
    // An AAC frame of 1024 samples at 44100 Hz lasts about 23 ms, so the tolerance allows roughly
    // six frames of padding or loss. A take of 2.05 s accepts a file from 1.90 to 2.20 s.
    EXPECT_NEAR(duration, length, 0.15) << "file " << duration << " s, take " << length << " s";
    EXPECT_GE(length, 2.0);
}

TEST(PulseAudioCapture, TakenNamesGetASuffixAndAreLeftAlone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString taken = folder.filePath(QStringLiteral("Recording-5.m4a"));
    {
        // The inner scope closes the file, which flushes its text to disk before the recorder
        // looks for a free name.
        QFile file(taken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("an older take");
    }
    // A link where the next name would go is a taken name too, and is not followed.
    const QString target = folder.filePath(QStringLiteral("target"));
    // The target is never created, so the link dangles. QFileInfo::exists() follows links and
    // would call this name free.
    ASSERT_TRUE(QFile::link(target, folder.filePath(QStringLiteral("Recording-5-2.m4a"))));

    // Nothing listens at this address, yet the recorder must still be created: the missing server
    // shows only at record().
    PulseAudioCapture capture(QStringLiteral("unix:") + folder.filePath(QStringLiteral("no-server")));
    QString failure;
    std::unique_ptr<AudioRecorder> recorder = capture.createRecorder(
        folder.path(), QStringLiteral("Recording-5"), QStringLiteral(".m4a"), AudioCapture::Settings{}, &failure);
    ASSERT_NE(recorder, nullptr) << failure.toStdString();
    // "Recording-5" is taken by the file and "Recording-5-2" by the link, so the third candidate
    // is the first free one.
    EXPECT_EQ(QFileInfo(recorder->path()).fileName(), QStringLiteral("Recording-5-3.m4a"));
    // Creating a file through the link would have made the target appear.
    EXPECT_FALSE(QFileInfo::exists(target));

    // No sound server answers: the input cannot start, the stop reports no
    // saved file, and the never-started take leaves no empty file.
    EXPECT_FALSE(recorder->record());
    EXPECT_FALSE(recorder->stop());
    EXPECT_FALSE(QFileInfo::exists(recorder->path()));
    // Reading the text back shows that the older take was neither truncated nor overwritten.
    QFile older(taken);
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), QByteArrayLiteral("an older take"));
}

TEST(PulseAudioCapture, MissingFolderIsAFailureWithAReason)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    PulseAudioCapture capture;
    QString failure;
    // The parent folder exists but "absent" does not, and the recorder is expected to refuse it
    // rather than create it. No server is started, as the failure comes before any recording.
    EXPECT_EQ(capture.createRecorder(folder.filePath(QStringLiteral("absent")), QStringLiteral("Recording-1"),
                                     QStringLiteral(".m4a"), AudioCapture::Settings{}, &failure),
              nullptr);
    EXPECT_FALSE(failure.isEmpty());
}
