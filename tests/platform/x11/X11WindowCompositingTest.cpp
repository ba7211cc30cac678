// Runs against a real X server: Xvfb with openbox, started by the test. Xvfb
// runs no compositor; the test plays one by taking the compositor selection
// and announcing blur on the root window, as compositing managers do.

#include "platform/linux/X11WindowCompositing.h"
#include "platform/x11/X11CompositorClient.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QPainterPath>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testing::X11CompositorClient;
using pierlane::testing::XServer;

namespace {

TEST(X11WindowCompositing, ReadsTheCompositorVisualsBlurAndShapeOfARealDisplay)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    X11CompositorClient client(server.display());
    ASSERT_TRUE(client.ready());
    X11WindowCompositing compositing(server.display());
    ASSERT_TRUE(compositing.connected());

    // The compositor: absent on a bare Xvfb, present while the selection is owned.
    EXPECT_FALSE(compositing.compositorRunning());
    client.ownCompositorSelection(true);
    EXPECT_TRUE(compositing.compositorRunning());
    client.ownCompositorSelection(false);
    EXPECT_FALSE(compositing.compositorRunning());

    // The visual: the root visual has no alpha, a 32-bit one has.
    ASSERT_NE(client.visualOfDepth(32), 0u) << "the server offers no 32-bit visual";
    const xcb_window_t plain = client.window(24);
    const xcb_window_t argb = client.window(32);
    EXPECT_FALSE(compositing.hasAlphaVisual(plain));
    EXPECT_TRUE(compositing.hasAlphaVisual(argb));
    EXPECT_FALSE(compositing.hasAlphaVisual(0x7ffffff)); // no such window

    // Blur: offered once announced; the request is set and withdrawn on the window.
    EXPECT_FALSE(compositing.blurOffered());
    client.announceBlur();
    EXPECT_TRUE(compositing.blurOffered());
    EXPECT_FALSE(compositing.blurBehind(argb));
    compositing.setBlurBehind(argb, true);
    EXPECT_TRUE(compositing.blurBehind(argb));
    EXPECT_FALSE(compositing.blurBehind(plain));
    compositing.setBlurBehind(argb, false);
    EXPECT_FALSE(compositing.blurBehind(argb));

    // The shape: a rounded outline is read back from the server as set, and
    // clearing it gives the window its rectangle back.
    EXPECT_FALSE(compositing.shape(plain).has_value());
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, 300, 60), 16, 16);
    const QRegion rounded(outline.toFillPolygon().toPolygon());
    compositing.setShape(plain, rounded);
    const std::optional<QRegion> read = compositing.shape(plain);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->xored(rounded).isEmpty());
    EXPECT_FALSE(read->contains(QPoint(1, 1)));
    EXPECT_TRUE(read->contains(QPoint(150, 30)));
    compositing.setShape(plain, std::nullopt);
    EXPECT_FALSE(compositing.shape(plain).has_value());
}

TEST(X11WindowCompositing, AnUnreachableDisplayAnswersNothing)
{
    X11WindowCompositing compositing(QStringLiteral(":99999"));
    EXPECT_FALSE(compositing.connected());
    EXPECT_FALSE(compositing.compositorRunning());
    EXPECT_FALSE(compositing.hasAlphaVisual(1));
    EXPECT_FALSE(compositing.blurOffered());
    compositing.setShape(1, QRegion(0, 0, 10, 10));
    EXPECT_FALSE(compositing.shape(1).has_value());
}

} // namespace
