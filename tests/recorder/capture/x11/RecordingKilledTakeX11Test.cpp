// A take whose recorder is killed mid-take still plays: a probe records a
// real X server's display (Xvfb 1920 × 1080 with openbox and a playing
// ffplay testsrc2 window) through the session, the X11 stream and the
// FFmpeg encoder into a folder of the test's own, and is killed three
// seconds in; what it had staged in the hidden staging folder beside the
// chosen name is an H.264 video that ffprobe reads to a length.
#include "platform/x11/XServer.h"
#include "recorder/capture/x11/X11DisplayTake.h"
#include "support/MediaProbe.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace pierlane;
using pierlane::testsupport::PlayingTestPicture;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::XServer;

TEST(RecordingKilledTakeX11, ATakeKilledMidwayLeavesAStagedVideoThatPlays)
{
    XServer server(XServer::WindowManager::openbox, {QStringLiteral("1920x1080x24")});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    PlayingTestPicture picture(server.environment());
    ASSERT_TRUE(picture.started());

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess recorder;
    recorder.setProcessEnvironment(server.environment());
    recorder.setProcessChannelMode(QProcess::SeparateChannels);
    recorder.start(testsupport::buildPath("pierlane_recording_take_probe"),
                   {server.display(), folder.filePath(QStringLiteral("Demo.mp4"))});
    ASSERT_TRUE(recorder.waitForStarted(10000));
    ASSERT_TRUE(waitUntil([&] { return recorder.canReadLine() || recorder.state() != QProcess::Running; }, 60000));
    ASSERT_EQ(recorder.readLine().trimmed(), QByteArray("recorded")) << recorder.readAllStandardError().toStdString();

    // The take is written in a hidden staging folder beside the chosen name.
    const QStringList entries =
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_EQ(entries.size(), 1) << entries.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(entries[0].startsWith(QStringLiteral(".pierlane-recording-"))) << entries[0].toStdString();
    const QString staged = folder.filePath(entries[0] + QStringLiteral("/video.mp4"));
    // The writer puts each fragment to disk as it ends; on a loaded machine
    // the first may come a little after three seconds.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(staged).size() > 16 * 1024; }, 30000)) << QFileInfo(staged).size();
    ::kill(pid_t(recorder.processId()), SIGKILL);
    ASSERT_TRUE(recorder.waitForFinished(10000));
    EXPECT_EQ(recorder.exitStatus(), QProcess::CrashExit);
    // Nothing was published.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);

    const QJsonObject probed = testsupport::probe(staged);
    ASSERT_FALSE(probed.isEmpty()) << "ffprobe cannot read the killed take";
    const QJsonArray videos = testsupport::streamsOf(probed, QStringLiteral("video"));
    ASSERT_EQ(videos.size(), 1);
    EXPECT_EQ(videos[0].toObject().value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    EXPECT_EQ(videos[0].toObject().value(QStringLiteral("width")).toInt(), 1920);
    EXPECT_EQ(videos[0].toObject().value(QStringLiteral("height")).toInt(), 1080);
    const double seconds =
        probed.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    // Three seconds were recorded. What the writer had written out plays:
    // the fragments before the last key frame; the last one and the
    // pictures still in the encoder went with the process.
    EXPECT_GT(seconds, 0);
    EXPECT_GT(testsupport::readFrames(staged), 0);
}
