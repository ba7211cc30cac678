// Runs against a real X server (Xvfb, started by the test itself).
#include "platform/linux/X11ScreenCapture.h"
#include "platform/x11/X11TestClient.h"
#include "platform/x11/XServer.h"

#include <QDir>
#include <QFileInfo>
#include <QRegion>

#include <optional>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::XServer;

TEST(X11ScreenCapture, GrantsAccessExactlyWhenADisplayAnswers)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";

    X11ScreenCapture capture(server.display());
    EXPECT_TRUE(capture.preflight());
    ScreenCaptureError error{QStringLiteral("untouched"), 99};
    EXPECT_TRUE(capture.grabRootPixel(&error));
    EXPECT_EQ(error, (ScreenCaptureError{QStringLiteral("untouched"), 99})); // nothing reported on success
    EXPECT_TRUE(capture.grabRootPixel());

    // A display nobody serves: nothing to capture. (A number far above the
    // ones Xvfb hands out, so no parallel test owns it.)
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X65533")));
    X11ScreenCapture absent(QStringLiteral(":65533"));
    EXPECT_FALSE(absent.preflight());
    EXPECT_FALSE(absent.grabRootPixel(&error));
    EXPECT_EQ(error, (ScreenCaptureError{ScreenCaptureError::platformDomain, ScreenCaptureError::noDisplayCode}));
    EXPECT_FALSE(error.isUserDeclined());
    EXPECT_FALSE(absent.grabRootPixel());
}

namespace {

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// Whether an X server listens on `display` (":N") now.
bool displayListening(const QString& display)
{
    return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X") + display.mid(display.indexOf(u':') + 1));
}

} // namespace

// The permission guide checks access every 2.5 s: the check asks over one
// kept connection while the display answers, and notices when it has gone.
TEST(X11ScreenCapture, TheAccessCheckKeepsOneConnectionWhileTheDisplayAnswers)
{
    std::optional<XServer> server(std::in_place, XServer::WindowManager::none);
    ASSERT_FALSE(server->display().isEmpty()) << "Xvfb did not start";
    X11ScreenCapture capture(server->display());
    const int before = openDescriptors();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(capture.preflight());
    EXPECT_EQ(openDescriptors(), before + 1) << "not one connection kept for five checks";

    const QString display = server->display();
    server.reset();
    if (capture.preflight()) {
        // In a parallel run another test's server may take the freed display
        // number at once, and the check then rightly finds a display there.
        ASSERT_TRUE(displayListening(display)) << "the check answered for a display that is gone";
        GTEST_SKIP() << "another server took " << display.toStdString() << " as soon as this one ended";
    }
}

TEST(X11ScreenCapture, GrabsTheWholeScreenAsOneStill)
{
    XServer server(XServer::WindowManager::none, {QStringLiteral("640x400x24")});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";

    X11ScreenCapture capture(server.display());
    ScreenCaptureError error{QStringLiteral("untouched"), 99};
    const QImage screen = capture.grabScreen(&error);
    ASSERT_FALSE(screen.isNull());
    EXPECT_EQ(screen.size(), QSize(640, 400));
    EXPECT_EQ(error, (ScreenCaptureError{QStringLiteral("untouched"), 99}));

    X11ScreenCapture absent(QStringLiteral(":65533"));
    EXPECT_TRUE(absent.grabScreen(&error).isNull());
    EXPECT_EQ(error, (ScreenCaptureError{ScreenCaptureError::platformDomain, ScreenCaptureError::noDisplayCode}));
}

TEST(X11ScreenCapture, GrabsOnePartOfTheScreenAndNamesItsMonitor)
{
    XServer server(XServer::WindowManager::none, {QStringLiteral("640x400x24")});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    X11ScreenCapture capture(server.display());

    const QList<ScreenMonitor> monitors = capture.monitors();
    ASSERT_EQ(monitors.size(), 1);
    EXPECT_EQ(monitors[0].frame, QRect(0, 0, 640, 400));

    struct Case {
        const char* name;
        QRect area;
        QSize expected; // empty: refused as a failed grab
    };
    const Case cases[] = {
        {"inside", QRect(10, 20, 30, 40), QSize(30, 40)},
        {"the whole screen", QRect(0, 0, 640, 400), QSize(640, 400)},
        {"the bottom-right pixel", QRect(639, 399, 1, 1), QSize(1, 1)},
        {"past the right edge", QRect(620, 0, 40, 10), QSize()},
        {"above the screen", QRect(0, -5, 10, 10), QSize()},
        {"empty", QRect(5, 5, 0, 10), QSize()},
    };
    for (const Case& c : cases) {
        ScreenCaptureError error{QStringLiteral("untouched"), 99};
        const QImage part = capture.grabScreenArea(c.area, &error);
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(part.isNull()) << c.name;
            EXPECT_EQ(error, (ScreenCaptureError{ScreenCaptureError::platformDomain, ScreenCaptureError::grabFailedCode}))
                << c.name;
        } else {
            EXPECT_EQ(part.size(), c.expected) << c.name;
            EXPECT_EQ(error, (ScreenCaptureError{QStringLiteral("untouched"), 99})) << c.name;
        }
    }
}

// What text recognition leaves out of its picture: a window shows wherever
// no window stacked above it covers it, and a window that is gone or not
// shown shows nowhere.
TEST(X11ScreenCapture, AWindowShowsWhereNoWindowAboveItCoversIt)
{
    XServer server(XServer::WindowManager::none, {QStringLiteral("640x400x24")});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    pierlane::testsupport::X11TestClient client(server.display());
    ASSERT_TRUE(client.ready());
    const QRect dockFrame(100, 300, 400, 100);
    const QRect aboveFrame(450, 250, 100, 100);
    const xcb_window_t dock = client.createWindow(dockFrame, 1, "dock");
    const xcb_window_t above = client.createWindow(aboveFrame, 2, "above");
    const xcb_window_t gone = client.createWindow(QRect(0, 0, 50, 50), 3, "gone");
    client.destroy(gone);

    X11ScreenCapture capture(server.display());
    const auto region = [](const QList<QRect>& parts) {
        QRegion whole;
        for (const QRect& part : parts)
            whole += part;
        return whole;
    };
    ASSERT_TRUE(pierlane::testsupport::waitUntil([&] { return !capture.visibleParts({dock}).isEmpty(); }));
    EXPECT_EQ(region(capture.visibleParts({dock})), QRegion(dockFrame) - QRegion(aboveFrame));
    EXPECT_EQ(region(capture.visibleParts({above})), QRegion(aboveFrame));
    EXPECT_EQ(region(capture.visibleParts({above, dock})), QRegion(dockFrame) + QRegion(aboveFrame));
    EXPECT_TRUE(capture.visibleParts({gone}).isEmpty());
    EXPECT_TRUE(capture.visibleParts({}).isEmpty());

    ScreenCaptureError error;
    EXPECT_TRUE(X11ScreenCapture(QStringLiteral(":65533")).visibleParts({dock}, &error).isEmpty());
    EXPECT_EQ(error, (ScreenCaptureError{ScreenCaptureError::platformDomain, ScreenCaptureError::noDisplayCode}));
}
