// The capture mode against a real dock: the application runs on a private X
// server with a window manager, and a second run of the executable with
// "--capture-dock" finds its panel by the panel's marker and writes the PNG.

#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

using namespace pierlane::testing;

namespace {

// The frame of the viewable client window that carries PierLane's panel
// marker, read with a connection of the test's own.
std::optional<QRect> markedPanelFrame(const QString& display)
{
    xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    std::optional<QRect> found;
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return found;
    }
    const auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    };
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t marker = atom("_PIERLANE_DOCK_PANEL");
    xcb_get_property_reply_t* clients = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024), nullptr);
    const int count = clients ? xcb_get_property_value_length(clients) / 4 : 0;
    for (int i = 0; i < count && !found; ++i) {
        const xcb_window_t window = static_cast<const xcb_window_t*>(xcb_get_property_value(clients))[i];
        xcb_get_property_reply_t* mark = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, marker, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        const bool marked = mark && xcb_get_property_value_length(mark) == 4
            && *static_cast<const uint32_t*>(xcb_get_property_value(mark)) == 1;
        std::free(mark);
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (!marked || !viewable)
            continue;
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        if (geometry)
            found = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
        std::free(geometry);
    }
    std::free(clients);
    xcb_disconnect(connection);
    return found;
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
        m_environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    }

    void TearDown() override
    {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.terminate();
            if (!m_app.waitForFinished(15000)) {
                m_app.kill();
                m_app.waitForFinished(5000);
            }
        }
    }

    void startDock()
    {
        m_app.setProcessEnvironment(m_environment);
        m_app.setStandardOutputFile(QProcess::nullDevice());
        m_app.setStandardErrorFile(QProcess::nullDevice());
        m_app.start(QStringLiteral(PIERLANE_EXECUTABLE), {});
        ASSERT_TRUE(m_app.waitForStarted(10000));
    }

    CaptureRun capture(const QString& target) const
    {
        QProcess child;
        child.setProcessEnvironment(m_environment);
        child.start(QStringLiteral(PIERLANE_EXECUTABLE), {QStringLiteral("--capture-dock"), target});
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
