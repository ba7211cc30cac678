// A take as the recorder starts it, end to end on a real X server (Xvfb
// 1920 × 1080 with openbox, started by the test): the session counts down,
// records the display through the X11 stream and the FFmpeg encoder, reads
// the pointer for the take through its own X11 pointer reader while xdotool
// moves and clicks it, and leaves the video, which ffprobe reads, and its
// pointer-motion sidecar, in which jq finds the click, in a folder of the
// test's own.
#include "platform/linux/FfmpegMediaFileEncoder.h"
#include "platform/linux/X11PointerSampler.h"
#include "platform/linux/X11ScreenFrameStream.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/x11/XServer.h"
#include "recorder/capture/RecordingCapture.h"
#include "recorder/capture/RecordingCaptureTake.h"
#include "recorder/capture/RecordingOptions.h"
#include "recorder/capture/RecordingSession.h"
#include "recorder/capture/x11/X11DisplayTake.h"
#include "support/MediaProbe.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::XServer;

namespace {

QByteArray runTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QByteArray("failed: ") + process.readAllStandardError();
    return process.readAllStandardOutput().trimmed();
}

} // namespace

TEST(RecordingSessionX11, ATakeWithThePointerRedrawnLeavesAVideoAndASidecarWithTheClick)
{
    XServer server(XServer::WindowManager::openbox, {QStringLiteral("1920x1080x24")});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    const QProcessEnvironment env = server.environment();

    X11ScreenFrameStreams streams(server.display());
    FfmpegMediaFileEncoder encoder;
    const RecordingCapture::Services capture = testsupport::x11TakeServices(streams, encoder);
    std::optional<RecordingSource> display;
    ASSERT_TRUE(waitUntil([&] { return (display = testsupport::wholeDisplay(capture)).has_value(); }, 15000));

    MemoryUserDefaults defaults;
    RecordingOptions options(defaults);
    options.setFollowMouse(true);
    options.setAutoZoom(true);
    RecordingSession::Services services;
    services.options = &options;
    services.countdownStep = std::chrono::milliseconds(10);
    int pointersMade = 0;
    services.makePointerSampler = [&]() -> std::unique_ptr<PointerSampler> {
        ++pointersMade;
        return std::make_unique<X11PointerSampler>(server.display());
    };
    RecordingSession session(services);
    session.setDrawsCursorInEditor(true);

    ASSERT_EQ(runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("900")},
                      env),
              QByteArray());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString video = folder.filePath(QStringLiteral("Demo.mp4"));
    ASSERT_TRUE(session.begin(display->kind, QUrl::fromLocalFile(video), RecordingCaptureTake::preparer(capture, *display)));
    ASSERT_TRUE(waitUntil([&] { return session.phase() == RecordingPhase::recording; }, 15000))
        << session.statusText().toStdString() << " " << session.error().value_or(QString()).toStdString();
    EXPECT_EQ(pointersMade, 1);
    EXPECT_TRUE(session.cursorHiddenInTake());
    // The first frame is in the video before the pointer moves.
    ASSERT_TRUE(waitUntil([&] { return session.elapsedSeconds() >= 0.5; }, 10000));
    spinFor(300);
    // Three quarters across and a quarter down, then clicked.
    ASSERT_EQ(runTool(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QStringLiteral("1440"), QStringLiteral("270"), QStringLiteral("click"),
                       QStringLiteral("1")},
                      env),
              QByteArray());
    spinFor(1500);
    session.stop();
    ASSERT_TRUE(waitUntil([&] { return !RecordingSession::isBusy(session.phase()); }, 20000));
    EXPECT_EQ(session.phase(), RecordingPhase::ready);
    EXPECT_EQ(session.error(), std::nullopt);
    EXPECT_EQ(session.originalURL(), QUrl::fromLocalFile(video));

    const QJsonArray videos = testsupport::streamsOf(testsupport::probe(video), QStringLiteral("video"));
    ASSERT_EQ(videos.size(), 1);
    EXPECT_EQ(videos[0].toObject().value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    EXPECT_EQ(videos[0].toObject().value(QStringLiteral("width")).toInt(), 1920);
    EXPECT_EQ(videos[0].toObject().value(QStringLiteral("height")).toInt(), 1080);

    const QString sidecar = video + QStringLiteral(".pierlane-motion.json");
    // One click, where xdotool made it (y counts up from the bottom: 270 of
    // 1080 down is 0.75).
    EXPECT_EQ(runTool(QStringLiteral("jq"),
                      {QStringLiteral("-r"),
                       QStringLiteral("[.pointerSamples[] | select(.clicked)] | length, .[0].x, .[0].y, .[0].visible"),
                       sidecar},
                      env),
              QByteArray("1\n0.75\n0.75\ntrue"));
    EXPECT_EQ(runTool(QStringLiteral("jq"), {QStringLiteral("-r"), QStringLiteral(".sourceCursorHidden"), sidecar}, env),
              QByteArray("true"));
    EXPECT_EQ(runTool(QStringLiteral("jq"), {QStringLiteral("-c"), QStringLiteral(".samples[0]"), sidecar}, env),
              QByteArray(R"({"time":0,"x":0.5,"y":0.5,"zoom":1})"));
    EXPECT_EQ(runTool(QStringLiteral("jq"), {QStringLiteral("-r"), QStringLiteral("[.samples[].zoom] | max > 1.2"), sidecar},
                      env),
              QByteArray("true"));
}
