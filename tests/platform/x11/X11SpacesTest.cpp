// Runs against a real X server: Xvfb with openbox as the window manager,
// started by the test itself; the desktop is switched with xdotool.
#include "platform/linux/X11Spaces.h"
#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testing::waitUntil;

namespace {

class XServer {
public:
    XServer()
    {
        // -displayfd picks a free display number and writes it to stdout.
        m_xvfb.setProgram(QStringLiteral("Xvfb"));
        m_xvfb.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")});
        m_xvfb.setStandardErrorFile(QProcess::nullDevice());
        m_xvfb.start();
        if (!m_xvfb.waitForStarted(10000))
            return;
        QByteArray output;
        waitUntil([&] {
            output += m_xvfb.readAllStandardOutput();
            return output.contains('\n') || m_xvfb.state() == QProcess::NotRunning;
        }, 15000);
        bool ok = false;
        const int number = output.trimmed().toInt(&ok);
        if (!ok)
            return;
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
        if (!waitUntil([&] { return QFileInfo::exists(socket); }, 10000))
            return;
        m_display = QStringLiteral(":%1").arg(number);

        m_openbox.setProgram(QStringLiteral("openbox"));
        m_openbox.setProcessEnvironment(environment());
        m_openbox.setStandardOutputFile(QProcess::nullDevice());
        m_openbox.setStandardErrorFile(QProcess::nullDevice());
        m_openbox.start();
        m_openbox.waitForStarted(10000);
    }

    ~XServer()
    {
        for (QProcess* process : {&m_openbox, &m_xvfb}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(5000)) {
                    process->kill();
                    process->waitForFinished(5000);
                }
            }
        }
    }

    QString display() const { return m_display; }
    bool windowManagerRunning() const { return m_openbox.state() == QProcess::Running; }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        return env;
    }

    bool setDesktop(int desktop) const
    {
        QProcess xdotool;
        xdotool.setProcessEnvironment(environment());
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("set_desktop"), QString::number(desktop)});
        return xdotool.waitForFinished(10000) && xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
    }

private:
    QProcess m_xvfb;
    QProcess m_openbox;
    QString m_display;
};

} // namespace

TEST(X11Spaces, FollowsTheCurrentDesktopOfARealWindowManager)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";

    // openbox publishes its desktops once it has started. (The backend takes
    // the desktop it finds when it opens as the starting point; a desktop
    // that first appears later is no change.)
    {
        X11Spaces probe(server.display());
        ASSERT_TRUE(probe.open());
        ASSERT_TRUE(waitUntil([&] { return probe.currentSpace() == 0u; }, 15000));
    }

    X11Spaces spaces(server.display());
    QList<quint32> notices;
    QObject::connect(&spaces, &Spaces::notified, [&](quint32 code) { notices.append(code); });

    ASSERT_TRUE(spaces.open());
    EXPECT_FALSE(spaces.registerNotification(Spaces::willChangeCode)); // X11 announces nothing ahead
    EXPECT_TRUE(spaces.registerNotification(Spaces::changedCode));
    EXPECT_TRUE(spaces.registerNotification(Spaces::changedAlternateCode));
    EXPECT_EQ(spaces.currentSpace(), 0u);

    ASSERT_TRUE(server.setDesktop(1));
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }));
    EXPECT_EQ(spaces.currentSpace(), 1u);
    EXPECT_EQ(notices.first(), Spaces::changedCode);

    // Asking for the desktop it already shows is no change; the next real
    // change is announced once, so the repeat left nothing behind it.
    ASSERT_TRUE(server.setDesktop(1));
    ASSERT_TRUE(server.setDesktop(2));
    ASSERT_TRUE(waitUntil([&] { return notices.size() >= 2 && spaces.currentSpace() == 2u; }));
    EXPECT_EQ(notices, (QList<quint32>{Spaces::changedCode, Spaces::changedCode}));

    // With only the second changed notice registered, that one is announced.
    spaces.removeNotification(Spaces::changedCode);
    ASSERT_TRUE(server.setDesktop(3));
    ASSERT_TRUE(waitUntil([&] { return notices.size() >= 3; }));
    EXPECT_EQ(notices.last(), Spaces::changedAlternateCode);
    EXPECT_EQ(spaces.currentSpace(), 3u);

    // Closed: no current Space, no registrations.
    spaces.close();
    EXPECT_EQ(spaces.currentSpace(), std::nullopt);
    EXPECT_FALSE(spaces.registerNotification(Spaces::changedCode));

    // Reopening follows the desktop again.
    ASSERT_TRUE(spaces.open());
    ASSERT_TRUE(spaces.registerNotification(Spaces::changedCode));
    ASSERT_TRUE(server.setDesktop(0));
    ASSERT_TRUE(waitUntil([&] { return notices.size() >= 4; }));
    EXPECT_EQ(notices.size(), 4);
    EXPECT_EQ(notices.last(), Spaces::changedCode);
    EXPECT_EQ(spaces.currentSpace(), 0u);
}
