// A take started the way the recorder window starts it, on a real X server
// (Xvfb 1920 × 1080 with openbox): the probe lists the sources and presses
// record, the application's save panel comes up as a window of its own, the
// test types a file name into it and confirms it with xdotool as a person
// would, the countdown runs, the take is stopped, and ffprobe reads the file
// in the test's own folder. A cancelled panel ends the request.
#include "app/x11/ShellOnXServer.h"
#include "support/MediaProbe.h"
#include "platform/x11/Xdotool.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace pierlane::testsupport;

namespace {

// The probe on `server` in a home of its own, with what it printed so far.
class StartProbe {
public:
    StartProbe(const XServer& server, const QString& home)
    {
        QProcessEnvironment environment = shellEnvironment(server, home);
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_probe.setProcessEnvironment(environment);
        m_probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_probe.start(buildPath("pierlane_recording_start_probe"),
                      {QFileInfo(buildPath("pierlane_media_encoder")).absolutePath()});
        m_started = m_probe.waitForStarted(10000);
    }
    ~StartProbe()
    {
        m_probe.closeWriteChannel();
        if (!m_probe.waitForFinished(10000)) {
            m_probe.kill();
            m_probe.waitForFinished(5000);
        }
    }

    bool started() const { return m_started; }
    void send(const char* command)
    {
        m_probe.write(command);
        m_probe.write("\n");
        m_probe.waitForBytesWritten(5000);
    }
    // Waits until the probe printed `line`.
    bool saw(const QString& line, int timeoutMs = 15000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (true) {
            while (m_probe.canReadLine())
                m_lines.append(QString::fromUtf8(m_probe.readLine()).trimmed());
            if (m_lines.contains(line))
                return true;
            if (deadline.hasExpired() || m_probe.state() != QProcess::Running)
                return false;
            m_probe.waitForReadyRead(100);
        }
    }
    // The first printed line that starts with `prefix`, without it.
    std::optional<QString> value(const QString& prefix) const
    {
        for (const QString& line : m_lines)
            if (line.startsWith(prefix))
                return line.mid(prefix.size());
        return std::nullopt;
    }
    const QStringList& lines() const { return m_lines; }

private:
    QProcess m_probe;
    bool m_started = false;
    QStringList m_lines;
};

// The save panel's window, once it is on screen.
std::optional<QString> savePanelWindow(const XServer& server)
{
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        const std::optional<QString> found =
            runXTool(server, QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                      QStringLiteral("Save original recording")});
        if (found && !found->isEmpty())
            return found->split(QLatin1Char('\n')).first();
        QThread::msleep(100);
    }
    return std::nullopt;
}

std::string probeLines(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

} // namespace

TEST(RecordingStartX11, ATakeChosenInTheSavePanelIsRecordedUnderTheTypedName)
{
    XServer server(XServer::WindowManager::openbox, {QStringLiteral("1920x1080x24")});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    QTemporaryDir home;
    QTemporaryDir takes;
    ASSERT_TRUE(home.isValid() && takes.isValid());
    StartProbe recorder(server, home.path());
    ASSERT_TRUE(recorder.started());

    recorder.send("start");
    ASSERT_TRUE(recorder.saw(QStringLiteral("STATUS Choose where to save the original video."))) << probeLines(recorder.lines());
    ASSERT_TRUE(recorder.saw(QStringLiteral("PHASE preparing")));
    const std::optional<QString> panel = savePanelWindow(server);
    ASSERT_TRUE(panel) << "no save panel on screen";
    ASSERT_TRUE(runXdotool(server, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), *panel}));
    // The name field has the focus with the proposed name selected: the
    // typed path replaces it.
    const QString typed = takes.filePath(QStringLiteral("Typed take"));
    ASSERT_TRUE(runXdotool(server, {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(runXdotool(server, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), typed}));
    ASSERT_TRUE(runXdotool(server, {QStringLiteral("key"), QStringLiteral("Return")}));

    ASSERT_TRUE(recorder.saw(QStringLiteral("STATUS Recording starts in 3…"))) << probeLines(recorder.lines());
    ASSERT_TRUE(recorder.saw(QStringLiteral("STATUS Recording starts in 1…")));
    ASSERT_TRUE(recorder.saw(QStringLiteral("PHASE recording"), 20000)) << probeLines(recorder.lines());
    QThread::msleep(2000);
    recorder.send("stop");
    ASSERT_TRUE(recorder.saw(QStringLiteral("PHASE ready"), 30000)) << probeLines(recorder.lines());
    // The name got the MPEG-4 suffix the panel allows.
    const QString path = takes.filePath(QStringLiteral("Typed take.mp4"));
    EXPECT_TRUE(recorder.saw(QStringLiteral("ORIGINAL ") + path)) << probeLines(recorder.lines());
    ASSERT_TRUE(QFileInfo::exists(path)) << probeLines(recorder.lines());
    const QJsonArray videos = streamsOf(probe(path), QStringLiteral("video"));
    ASSERT_EQ(videos.size(), 1);
    EXPECT_EQ(videos[0].toObject().value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    EXPECT_EQ(videos[0].toObject().value(QStringLiteral("width")).toInt(), 1920);
    EXPECT_EQ(videos[0].toObject().value(QStringLiteral("height")).toInt(), 1080);
    // The panel is gone with its answer.
    EXPECT_FALSE(runXTool(server, QStringLiteral("xdotool"),
                          {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                           QStringLiteral("Save original recording")})
                     .value_or(QString())
                     .size());
}

TEST(RecordingStartX11, ACancelledSavePanelEndsTheRequest)
{
    XServer server(XServer::WindowManager::openbox, {QStringLiteral("1920x1080x24")});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    StartProbe recorder(server, home.path());
    ASSERT_TRUE(recorder.started());

    recorder.send("start");
    const std::optional<QString> panel = savePanelWindow(server);
    ASSERT_TRUE(panel) << "no save panel on screen: " << probeLines(recorder.lines());
    ASSERT_TRUE(runXdotool(server, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), *panel}));
    ASSERT_TRUE(runXdotool(server, {QStringLiteral("key"), QStringLiteral("Escape")}));
    ASSERT_TRUE(recorder.saw(QStringLiteral("STATUS Recording cancelled."))) << probeLines(recorder.lines());
    ASSERT_TRUE(recorder.saw(QStringLiteral("PHASE idle")));
    EXPECT_FALSE(recorder.value(QStringLiteral("ERROR ")).has_value()) << probeLines(recorder.lines());
}
