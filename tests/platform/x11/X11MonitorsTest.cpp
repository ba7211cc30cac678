// Monitor counts and names of real X servers (Xvfb, started by the test
// itself).
#include "platform/linux/X11Monitors.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QFileInfo>

#include <xcb/randr.h>
#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::XServer;

TEST(X11Monitors, CountsEveryScreenOfTheDisplay)
{
    XServer one(XServer::WindowManager::none);
    ASSERT_FALSE(one.display().isEmpty()) << "Xvfb did not start";
    EXPECT_EQ(X11Monitors::count(one.display()), 1);

    XServer two(XServer::WindowManager::none, {QStringLiteral("1024x768x24"), QStringLiteral("800x600x24")});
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

namespace {

// Adds a monitor of `frame` named `name` over the screen's first output, as
// `xrandr --setmonitor NAME GEOMETRY OUTPUT` does; true once the server took
// it. The request is sent as it is on the wire: libxcb's own SetMonitor
// miscounts its length and the server drops the connection.
bool addMonitor(const QString& display, const char* name, const QRect& frame)
{
    xcb_connection_t* xcb = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(xcb)) {
        xcb_disconnect(xcb);
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data->root;
    std::free(xcb_randr_query_version_reply(xcb, xcb_randr_query_version(xcb, 1, 5), nullptr));
    xcb_intern_atom_reply_t* atom
        = xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 0, uint16_t(std::strlen(name)), name), nullptr);
    xcb_randr_get_screen_resources_current_reply_t* resources = xcb_randr_get_screen_resources_current_reply(
        xcb, xcb_randr_get_screen_resources_current(xcb, root), nullptr);
    bool added = false;
    if (atom && resources && xcb_randr_get_screen_resources_current_outputs_length(resources) > 0) {
        // The request's header (filled in by xcb), the root, the monitor's
        // record and its one output.
        struct {
            uint8_t major;
            uint8_t minor;
            uint16_t length;
            xcb_window_t window;
            xcb_randr_monitor_info_t monitor;
            xcb_randr_output_t output;
        } request{};
        request.window = root;
        request.monitor.name = atom->atom;
        request.monitor.nOutput = 1;
        request.monitor.x = int16_t(frame.x());
        request.monitor.y = int16_t(frame.y());
        request.monitor.width = uint16_t(frame.width());
        request.monitor.height = uint16_t(frame.height());
        request.monitor.width_in_millimeters = uint32_t(frame.width() / 4);
        request.monitor.height_in_millimeters = uint32_t(frame.height() / 4);
        request.output = xcb_randr_get_screen_resources_current_outputs(resources)[0];
        iovec parts[3] = {};
        parts[2].iov_base = &request;
        parts[2].iov_len = sizeof request;
        xcb_protocol_request_t protocol = {1, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
        const xcb_void_cookie_t cookie{xcb_send_request(xcb, XCB_REQUEST_CHECKED, parts + 2, &protocol)};
        xcb_generic_error_t* error = xcb_request_check(xcb, cookie);
        added = !error && !xcb_connection_has_error(xcb);
        std::free(error);
    }
    std::free(resources);
    std::free(atom);
    xcb_disconnect(xcb);
    return added;
}

} // namespace

TEST(X11Monitors, EachMonitorCarriesTheNameRandRGivesIt)
{
    XServer server(XServer::WindowManager::none, {QStringLiteral("1600x900x24")});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    std::optional<QList<X11Monitors::Monitor>> monitors = X11Monitors::ofDefaultScreen(server.display());
    ASSERT_TRUE(monitors);
    ASSERT_EQ(monitors->size(), 1);
    // Xvfb's one output is called "screen", and so is its monitor.
    EXPECT_EQ(monitors->at(0).name, QStringLiteral("screen"));
    EXPECT_EQ(monitors->at(0).frame, QRect(0, 0, 1600, 900));

    // A monitor a client names over that output takes its place, under the
    // client's name.
    ASSERT_TRUE(addMonitor(server.display(), "Projector-Left", QRect(0, 0, 800, 900)));
    monitors = X11Monitors::ofDefaultScreen(server.display());
    ASSERT_TRUE(monitors);
    ASSERT_EQ(monitors->size(), 1);
    EXPECT_EQ(monitors->at(0).name, QStringLiteral("Projector-Left"));
    EXPECT_EQ(monitors->at(0).frame, QRect(0, 0, 800, 900));
}
