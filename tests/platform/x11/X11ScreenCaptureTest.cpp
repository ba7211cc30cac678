// Runs against a real X server (Xvfb, started by the test itself).
#include "platform/linux/X11ScreenCapture.h"
#include "platform/x11/XServer.h"

#include <QFileInfo>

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
