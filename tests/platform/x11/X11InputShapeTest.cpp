// The input shape of a window on a real X server (Xvfb with openbox): what is
// set is read back from the server, the drawn shape stays as it was, and
// clearing gives the window its whole rectangle back.

#include "platform/linux/X11WindowCompositing.h"
#include "platform/memory/MemoryWindowCompositing.h"
#include "platform/x11/X11CompositorClient.h"
#include "platform/x11/XServer.h"

#include <QPainterPath>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::X11CompositorClient;
using pierlane::testsupport::XServer;

namespace {

TEST(X11InputShape, SetsReadsAndClearsTheInputRegionWithoutTouchingTheDrawnShape)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    X11CompositorClient client(server.display());
    ASSERT_TRUE(client.ready());
    X11WindowCompositing compositing(server.display());
    ASSERT_TRUE(compositing.connected());
    const xcb_window_t window = client.window(24);

    EXPECT_FALSE(compositing.inputShape(window).has_value());

    QPainterPath outline;
    outline.addRoundedRect(QRectF(40, 0, 200, 32), 10, 10);
    const QRegion notch(outline.toFillPolygon().toPolygon());
    compositing.setInputShape(window, notch);
    const std::optional<QRegion> read = compositing.inputShape(window);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->xored(notch).isEmpty());
    EXPECT_FALSE(read->contains(QPoint(5, 5)));
    EXPECT_TRUE(read->contains(QPoint(140, 16)));
    // The window is still drawn whole.
    EXPECT_FALSE(compositing.shape(window).has_value());

    // An empty region takes no input anywhere, which is not the same as none.
    compositing.setInputShape(window, QRegion());
    const std::optional<QRegion> empty = compositing.inputShape(window);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());

    compositing.setInputShape(window, std::nullopt);
    EXPECT_FALSE(compositing.inputShape(window).has_value());
}

TEST(X11InputShape, AnUnreachableDisplayAnswersNothing)
{
    X11WindowCompositing compositing(QStringLiteral(":99999"));
    compositing.setInputShape(1, QRegion(0, 0, 10, 10));
    EXPECT_FALSE(compositing.inputShape(1).has_value());
}

TEST(X11InputShape, TheInMemoryBackendRecordsEachWindowsRegion)
{
    MemoryWindowCompositing compositing;
    compositing.setInputShape(7, QRegion(0, 0, 10, 10));
    compositing.setInputShape(8, QRegion(5, 5, 1, 1));
    EXPECT_EQ(compositing.inputShape(7), QRegion(0, 0, 10, 10));
    EXPECT_EQ(compositing.inputShape(8), QRegion(5, 5, 1, 1));
    EXPECT_FALSE(compositing.shape(7).has_value());
    compositing.setInputShape(7, std::nullopt);
    EXPECT_FALSE(compositing.inputShape(7).has_value());
    EXPECT_TRUE(compositing.inputShape(8).has_value());
}

} // namespace
