// Our translucent windows on a real X server with openbox and no compositing
// manager (Xvfb runs none until a test plays one): a probe's window that draws
// a green block on a clear ground, or nothing, is read back from the root
// window, which is what the user sees there, and its shape from the server.
// The root is painted blue first, so that every clear pixel shown as black
// stands out.

#include "platform/linux/X11WindowCompositing.h"
#include "platform/x11/RootPicture.h"
#include "platform/x11/X11CompositorClient.h"
#include "platform/x11/X11WindowProbe.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QRegion>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>
#include <ostream>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

constexpr QRgb desktop = 0x3a6ea5;
constexpr QRgb green = 0x33cc66;
constexpr QRgb black = 0x000000;
// The probe's block, in its window's pixels.
const QRect block(50, 25, 100, 50);

bool sameRegion(const std::optional<QRegion>& shape, const QRegion& expected)
{
    return shape && shape->xored(expected).isEmpty();
}

class UncompositedWindowsX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_server.display().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(m_server.windowManagerRunning()) << "openbox did not start";
        ASSERT_TRUE(m_root.ready());
        ASSERT_TRUE(m_x11.connected());
        m_root.setBackground(desktop);
    }

    XServer m_server;
    RootPicture m_root{m_server.display()};
    X11WindowCompositing m_x11{m_server.display()};
};

struct DrawingCase {
    const char* mode;
    bool waitsForDrawing;
};

void PrintTo(const DrawingCase& drawing, std::ostream* out)
{
    *out << drawing.mode;
}

class UncompositedWindowsDrawingX11 : public UncompositedWindowsX11,
                                      public ::testing::WithParamInterface<DrawingCase> {};

} // namespace

TEST_P(UncompositedWindowsDrawingX11, TheWindowIsCutToWhatItDrawsAndShowsNoBlack)
{
    X11WindowProbe probe(m_server, "pierlane_uncomposited_window_probe", {QString::fromLatin1(GetParam().mode)});
    const std::optional<xcb_window_t> window = probe.waitForWindow();
    ASSERT_TRUE(window) << probe.output().constData();
    if (GetParam().waitsForDrawing) {
        ASSERT_TRUE(waitUntil([&] { return probe.output().contains("DRAWN"); }, 10000));
    }
    const QString display = m_server.display();
    // The window is cut to its block, and the screen shows the block on the
    // desktop's blue: no black pixel anywhere in the window's frame.
    QImage shown;
    const bool settled = waitUntil([&] {
        if (!sameRegion(m_x11.shape(*window), block))
            return false;
        shown = m_root.grab(rootFrame(display, *window));
        return !shown.isNull() && RootPicture::count(shown, green) == block.width() * block.height();
    }, 10000);
    EXPECT_TRUE(settled);
    const std::optional<QRegion> shape = m_x11.shape(*window);
    ASSERT_TRUE(shape.has_value()) << "the window is not shaped";
    EXPECT_EQ(shape->boundingRect(), block);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), QSize(200, 100));
    EXPECT_EQ(RootPicture::count(shown, black), 0);
    EXPECT_EQ(RootPicture::count(shown, desktop), 200 * 100 - block.width() * block.height());
}

INSTANTIATE_TEST_SUITE_P(Drawings, UncompositedWindowsDrawingX11,
                         ::testing::Values(DrawingCase{"block", false}, DrawingCase{"later", true}),
                         [](const ::testing::TestParamInfo<DrawingCase>& info) {
                             return std::string(info.param.mode);
                         });

TEST_F(UncompositedWindowsX11, AWindowThatDrawsNothingShowsNothing)
{
    X11WindowProbe probe(m_server, "pierlane_uncomposited_window_probe", {QStringLiteral("nothing")});
    const std::optional<xcb_window_t> window = probe.waitForWindow();
    ASSERT_TRUE(window) << probe.output().constData();
    ASSERT_TRUE(waitUntil([&] { return sameRegion(m_x11.shape(*window), QRegion()); }, 10000))
        << "the window keeps a shape with pixels in it, or none";
    spinFor(500);
    const QImage shown = m_root.grab(rootFrame(m_server.display(), *window));
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(RootPicture::count(shown, desktop), 200 * 100);
}

TEST_F(UncompositedWindowsX11, UnderACompositorTheWindowStaysCutToItsDrawing)
{
    X11WindowProbe probe(m_server, "pierlane_uncomposited_window_probe", {QStringLiteral("block")});
    const std::optional<xcb_window_t> window = probe.waitForWindow();
    ASSERT_TRUE(window) << probe.output().constData();
    ASSERT_TRUE(waitUntil([&] { return sameRegion(m_x11.shape(*window), block); }, 10000));

    X11CompositorClient compositor(m_server.display());
    ASSERT_TRUE(compositor.ready());
    compositor.ownCompositorSelection(true);
    // A compositor casts its shadow from the shape: the whole rectangle
    // would show a square box around the drawing.
    spinFor(1000);
    EXPECT_TRUE(sameRegion(m_x11.shape(*window), block)) << "the window lost its cut under a compositor";

    compositor.ownCompositorSelection(false);
    spinFor(1000);
    EXPECT_TRUE(sameRegion(m_x11.shape(*window), block)) << "the window is not cut once the compositor left";
}
