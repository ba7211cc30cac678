// A take's pointer motion on a real X server (Xvfb 1920 × 1080 with openbox,
// started by the test): xdotool moves and clicks the pointer while the
// sampler reads it at 20 Hz over frames "accepted" on the boot clock, the
// track goes to a sidecar in a folder of the test's own, and jq, a separate
// program, finds the click in it where xdotool made it.
#include "platform/linux/X11PointerSampler.h"
#include "platform/x11/XServer.h"
#include "recorder/capture/RecordingMotionSampler.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

using namespace pierlane;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::XServer;

namespace {

double bootSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

QByteArray run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QByteArray("failed: ") + process.readAllStandardError();
    return process.readAllStandardOutput().trimmed();
}

} // namespace

TEST(RecordingMotionSidecarX11, JqFindsAnXdotoolClickInTheSidecar)
{
    XServer server(XServer::WindowManager::openbox, {QStringLiteral("1920x1080x24")});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    const QProcessEnvironment env = server.environment();
    X11PointerSampler pointer(server.display());
    ASSERT_TRUE(pointer.countsPresses());

    // The whole display recorded at its own size.
    auto state = std::make_shared<RecordingMotionCaptureState>();
    const RecordingMotionGeometry display{QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1, 1)};
    double sourceTime = 0;
    auto frame = [&] {
        state->willConsume(RecordingMotionFrame{sourceTime, bootSeconds(), display});
        state->frameAccepted(sourceTime);
        sourceTime += 1.0 / 30.0;
    };
    RecordingMotionSampler sampler(state, RecordingMotionOptions{true, true, true}, pointer);
    ASSERT_EQ(run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("200"), QStringLiteral("900")}, env),
              QByteArray());
    sampler.start();
    frame();
    for (int i = 0; i < 10; ++i) {
        spinFor(33);
        frame();
    }
    // Moved to three quarters across and a quarter down, then clicked.
    ASSERT_EQ(run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("1440"), QStringLiteral("270"),
                                              QStringLiteral("click"), QStringLiteral("1")}, env),
              QByteArray());
    for (int i = 0; i < 30; ++i) {
        spinFor(33);
        frame();
    }
    std::optional<RecordingMotionTrack> track = sampler.finish();
    ASSERT_TRUE(track);
    track->sourceCursorHidden = true;

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString video = folder.filePath(QStringLiteral("Demo.mp4"));
    track->save(QUrl::fromLocalFile(video));
    const QString sidecar = video + QStringLiteral(".pierlane-motion.json");

    // The click: one pointer sample, at the clicked spot (y counts up from
    // the bottom: 270 of 1080 down is 0.75).
    const QByteArray clicks =
        run(QStringLiteral("jq"), {QStringLiteral("-c"), QStringLiteral("[.pointerSamples[] | select(.clicked)]"), sidecar}, env);
    const QByteArray clickAt = run(QStringLiteral("jq"),
                                   {QStringLiteral("-r"),
                                    QStringLiteral("[.pointerSamples[] | select(.clicked)] | length, .[0].x, .[0].y, .[0].visible"),
                                    sidecar},
                                   env);
    EXPECT_EQ(clickAt, QByteArray("1\n0.75\n0.75\ntrue")) << clicks.constData();
    // Before it the pointer rested at (200, 900): x 0.104…, y 0.1666….
    EXPECT_EQ(run(QStringLiteral("jq"), {QStringLiteral("-r"), QStringLiteral(".pointerSamples[0] | \"\\(.x * 1920 | round) \\(.y * 1080 | round)\""), sidecar}, env),
              QByteArray("200 180"));
    // The camera path starts neutral at 0 and zooms in after the click.
    EXPECT_EQ(run(QStringLiteral("jq"), {QStringLiteral("-c"), QStringLiteral(".samples[0]"), sidecar}, env),
              QByteArray(R"({"time":0,"x":0.5,"y":0.5,"zoom":1})"));
    EXPECT_EQ(run(QStringLiteral("jq"), {QStringLiteral("-r"), QStringLiteral("[.samples[].zoom] | max > 1.5"), sidecar}, env),
              QByteArray("true"));
    EXPECT_EQ(run(QStringLiteral("jq"), {QStringLiteral("-r"), QStringLiteral(".sourceCursorHidden"), sidecar}, env),
              QByteArray("true"));
    // The editor reads the same file back.
    const std::optional<RecordingMotionTrack> loaded = RecordingMotionTrack::load(QUrl::fromLocalFile(video));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, *track);
}
