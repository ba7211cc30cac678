// The notch's window on a real X server with a window manager (Xvfb and
// openbox): a probe shows the resting notch, opens and closes it, and the
// test reads the window's rectangle from the server. A compositor casts its
// shadow from that rectangle, so the window must be no larger than what the
// notch shows: the resting outline while closed, the open notch while open.

#include "platform/x11/X11WindowReader.h"
#include "platform/x11/XServer.h"
#include "notch/x11/NotchProbeProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRect>

#include <xcb/xcb.h>

#include <functional>
#include <optional>

using pierlane::testsupport::waitUntil;
using pierlane::testsupport::XServer;

namespace notchwindowsizex11 {

// On the 1024 x 768 screen, without a camera housing: the resting outline,
// 84 x 28 at the top centre, and the open notch, 432 x 224.
const QRect restingOutline(470, 0, 84, 28);
const QRect openOutline(296, 0, 432, 224);
// The outline is drawn with a hard edge: the window takes its bounds, no
// pixel more.
bool fits(const QRect& window, const QRect& outline)
{
    return window == outline;
}


TEST(NotchWindowSizeX11, TheWindowTakesTheRestingOutlineWhileClosedAndTheOpenNotchWhileOpen)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";
    pierlane::testsupport::X11WindowReader x(server.display());
    ASSERT_TRUE(x.ok());

    pierlane::testsupport::NotchProbeProcess probe(server, "pierlane_notch_window_probe");
    const std::optional<QList<QByteArray>> resting = probe.waitForLine("RESTING");
    ASSERT_TRUE(resting && resting->size() == 1) << "the notch was not shown";
    const auto notch = xcb_window_t(resting->first().toULongLong());
    ASSERT_TRUE(x.attributes(notch) && x.attributes(notch)->viewable);

    // Closed: the pill, not the room of the open notch.
    EXPECT_TRUE(waitUntil([&] { return fits(x.frame(notch), restingOutline); }, 5000))
        << "closed window " << x.frame(notch).width() << "x" << x.frame(notch).height() << "+"
        << x.frame(notch).x() << "+" << x.frame(notch).y();

    // The window never follows the outline half-way: while the notch opens
    // and closes it is the resting window or holds the whole open notch.
    // Besides the looks at the window, every configure the server carries
    // out is heard, so that a frame held for a moment only is caught as well.
    // The notch window bypasses the window manager: it sits on the root, and
    // a configure's rectangle is in root coordinates.
    ASSERT_EQ(x.parent(notch), x.root());
    ASSERT_TRUE(x.followConfigures(notch));
    int between = 0;
    QList<QRect> configured;
    const auto look = [&] {
        const QRect window = x.frame(notch);
        if (!window.isEmpty() && !fits(window, restingOutline) && !window.contains(openOutline))
            ++between;
        configured += x.configuredFrames(notch);
    };

    probe.write("open");
    ASSERT_TRUE(probe.waitForLine("OPEN", look)) << "the notch did not open";
    EXPECT_TRUE(waitUntil([&] { return fits(x.frame(notch), openOutline); }, 5000))
        << "open window " << x.frame(notch).width() << "x" << x.frame(notch).height();
    EXPECT_TRUE(x.attributes(notch)->viewable);

    probe.write("close");
    ASSERT_TRUE(probe.waitForLine("CLOSED", look)) << "the notch did not close";
    EXPECT_TRUE(waitUntil([&] { return fits(x.frame(notch), restingOutline); }, 5000))
        << "closed window " << x.frame(notch).width() << "x" << x.frame(notch).height();
    EXPECT_TRUE(x.attributes(notch)->viewable);
    EXPECT_EQ(between, 0);

    // The configures heard: the window went to the open notch and back to
    // the resting outline, and through nothing in between.
    configured += x.configuredFrames(notch);
    EXPECT_TRUE(configured.contains(openOutline));
    EXPECT_FALSE(configured.isEmpty() || configured.last() != restingOutline);
    for (const QRect& window : configured)
        EXPECT_TRUE(fits(window, restingOutline) || window.contains(openOutline))
            << "configured " << window.width() << "x" << window.height() << "+" << window.x() << "+" << window.y();
}

} // namespace notchwindowsizex11
