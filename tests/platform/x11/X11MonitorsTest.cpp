// Monitor counts of real X servers (Xvfb, started by the test itself).
#include "platform/linux/X11Monitors.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testing::waitUntil;
using pierlane::testing::XServer;

namespace {

// Xvfb with two X screens side by side, each its own display to RandR.
class TwoScreenServer {
public:
    TwoScreenServer()
    {
        m_xvfb.setStandardErrorFile(QProcess::nullDevice());
        m_xvfb.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                      QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24"),
                      QStringLiteral("-screen"), QStringLiteral("1"), QStringLiteral("800x600x24"),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_xvfb.waitForStarted(10000))
            return;
        QByteArray output;
        waitUntil([&] {
            output += m_xvfb.readAllStandardOutput();
            return output.contains('\n') || m_xvfb.state() == QProcess::NotRunning;
        }, 15000);
        bool ok = false;
        const int number = output.trimmed().toInt(&ok);
        if (ok && waitUntil([&] { return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)); }, 10000))
            m_display = QStringLiteral(":%1").arg(number);
    }
    ~TwoScreenServer()
    {
        if (m_xvfb.state() == QProcess::NotRunning)
            return;
        m_xvfb.terminate();
        if (!m_xvfb.waitForFinished(5000)) {
            m_xvfb.kill();
            m_xvfb.waitForFinished(5000);
        }
    }

    QString display() const { return m_display; }

private:
    QProcess m_xvfb;
    QString m_display;
};

} // namespace

TEST(X11Monitors, CountsEveryScreenOfTheDisplay)
{
    XServer one(XServer::WindowManager::none);
    ASSERT_FALSE(one.display().isEmpty()) << "Xvfb did not start";
    EXPECT_EQ(X11Monitors::count(one.display()), 1);

    TwoScreenServer two;
    ASSERT_FALSE(two.display().isEmpty()) << "Xvfb did not start";
    EXPECT_EQ(X11Monitors::count(two.display()), 2);
    // Whichever screen the display name picks, the count is the display's.
    EXPECT_EQ(X11Monitors::count(two.display() + QStringLiteral(".1")), 2);
}

TEST(X11Monitors, NoDisplayHasNoMonitors)
{
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X65533")));
    EXPECT_EQ(X11Monitors::count(QStringLiteral(":65533")), 0);
}
