// The capture mode against a real dock: the application runs on a private X
// server with a window manager, and a second run of the executable with
// "--capture-dock" finds its panel by the panel's marker and writes the PNG.

#include "platform/x11/RunningDock.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

using namespace pierlane::testsupport;

namespace {

// The frame of the marked dock panel, if one is on screen.
std::optional<QRect> markedPanelFrame(const QString& display)
{
    const std::optional<PanelWindow> panel = markedPanel(display);
    return panel ? std::optional<QRect>(panel->frame) : std::nullopt;
}

struct CaptureRun {
    int status = -1;
    QString output;
    QString error;
};

class DockCaptureX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_server.display().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(m_home.isValid());
        m_environment = m_server.environment();
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            m_environment.insert(QString::fromLatin1(name),
                                 m_home.filePath(QString::fromLatin1(name).toLower()));
        // A home of its own and, as in a session without one, no bus.
        m_environment.insert(QStringLiteral("HOME"), m_home.path());
        m_environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    }

    void TearDown() override
    {
        stopGently(m_app);
    }

    void startDock()
    {
        ASSERT_TRUE(startQuietly(m_app, pierlane::testsupport::buildPath("pierlane"), m_environment));
    }

    CaptureRun capture(const QString& target) const
    {
        QProcess child;
        child.setProcessEnvironment(m_environment);
        child.start(pierlane::testsupport::buildPath("pierlane"), {QStringLiteral("--capture-dock"), target});
        CaptureRun run;
        if (!child.waitForFinished(30000))
            return run;
        run.status = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
        run.output = QString::fromLocal8Bit(child.readAllStandardOutput());
        run.error = QString::fromLocal8Bit(child.readAllStandardError());
        return run;
    }

    XServer m_server;
    QTemporaryDir m_home{privateRoot() + QStringLiteral("/capture-home-XXXXXX")};
    QProcessEnvironment m_environment;
    QProcess m_app;
};

TEST_F(DockCaptureX11Test, NoRunningDockFailsOnBothStreams)
{
    const QString target = m_home.filePath(QStringLiteral("shots/dock.png"));
    const CaptureRun run = capture(target);
    const QString line = QStringLiteral("Dock capture unavailable: The dock is not visible on the current desktop.\n");
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.output, line);
    EXPECT_TRUE(run.error.endsWith(line)) << run.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(DockCaptureX11Test, ASecondRunCapturesTheRunningDockAtTwiceItsPointSize)
{
    // Past the first run: neither the welcome nor the permission notice covers
    // the strip, so the capture shows the surface itself.
    const QString defaults = m_home.filePath(QStringLiteral("xdg_config_home/PierLane/defaults.ini"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(defaults).path()));
    {
        QFile file(defaults);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\nguidedOnboardingVersion=1\nacknowledgedLimitedAccessibility=true\n");
    }
    startDock();
    std::optional<QRect> frame;
    ASSERT_TRUE(waitUntil([&] { return (frame = markedPanelFrame(m_server.display())).has_value(); }, 20000))
        << "no marked dock panel on screen";

    // The panel may still settle its width right after it appears: capture
    // until the frame is the same before and after the run.
    const QString target = m_home.filePath(QStringLiteral("shots/new/dock.png"));
    CaptureRun run;
    std::optional<QRect> after;
    for (int attempt = 0; attempt < 5; ++attempt) {
        spinFor(300);
        frame = markedPanelFrame(m_server.display());
        run = capture(target);
        after = markedPanelFrame(m_server.display());
        if (frame && frame == after)
            break;
    }
    ASSERT_TRUE(frame && frame == after);
    ASSERT_EQ(run.status, 0) << run.output.toStdString() << run.error.toStdString();
    EXPECT_EQ(run.output, QStringLiteral("Captured current dock: ") + target + QLatin1Char('\n'));
    const QImage image(target, "png");
    ASSERT_FALSE(image.isNull());
    // Scale 1 on this server: points are pixels.
    EXPECT_EQ(image.size(), frame->size() * 2);
    // Without a compositor the panel's transparency is not composited, so the
    // surface is the solid plate: sample the band above the strip's content
    // (the content inset is at least 4 pt; the edge line takes the first).
    const QColor plate = QColor::fromRgbF(0.0392156862745098f, 0.0392156862745098f, 0.0392156862745098f);
    for (int eighth = 1; eighth < 8; ++eighth) {
        const QPoint at(image.width() * eighth / 8, 2 * 3);
        const QColor seen = image.pixelColor(at);
        SCOPED_TRACE(QStringLiteral("pixel (%1, %2) is %3").arg(at.x()).arg(at.y()).arg(seen.name()).toStdString());
        EXPECT_LE(std::abs(seen.red() - plate.red()), 1);
        EXPECT_LE(std::abs(seen.green() - plate.green()), 1);
        EXPECT_LE(std::abs(seen.blue() - plate.blue()), 1);
    }

    // A path whose folder cannot be made (a plain file is in the way).
    const QString blocker = m_home.filePath(QStringLiteral("plain-file"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const CaptureRun refused = capture(blocker + QStringLiteral("/dock.png"));
    EXPECT_NE(refused.status, 0);
    const QString line = QStringLiteral("Dock capture unavailable: Could not create the folder “%1”.\n").arg(blocker);
    EXPECT_EQ(refused.output, line);
    EXPECT_TRUE(refused.error.endsWith(line)) << refused.error.toStdString();
    EXPECT_TRUE(QFileInfo(blocker).isFile());
}

} // namespace
