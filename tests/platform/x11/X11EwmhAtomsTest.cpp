// Runs against real X servers (Xvfb, no window manager), started by the test:
// root connections that share one set of EWMH atoms.
#include "platform/linux/X11RootWatch.h"
#include "platform/x11/XServer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace pierlane;
using pierlane::testsupport::XServer;

namespace {

// Every atom of the table, from the first to the end of the struct.
bool sameAtoms(const xcb_ewmh_connection_t& a, const xcb_ewmh_connection_t& b)
{
    const std::size_t first = offsetof(xcb_ewmh_connection_t, _NET_SUPPORTED);
    return std::memcmp(reinterpret_cast<const char*>(&a) + first, reinterpret_cast<const char*>(&b) + first,
                       sizeof(xcb_ewmh_connection_t) - first)
        == 0
        && a.nb_screens == b.nb_screens
        && std::memcmp(a._NET_WM_CM_Sn, b._NET_WM_CM_Sn, sizeof(xcb_atom_t) * std::size_t(a.nb_screens)) == 0;
}

// The number of requests the connection has sent so far (the next one's
// sequence number, less one).
unsigned int requestsSent(xcb_connection_t* xcb)
{
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(xcb);
    std::free(xcb_get_input_focus_reply(xcb, cookie, nullptr));
    return cookie.sequence - 1;
}

void setCurrentDesktop(xcb_connection_t* xcb, xcb_window_t root, xcb_atom_t atom, uint32_t desktop)
{
    xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, root, atom, XCB_ATOM_CARDINAL, 32, 1, &desktop);
    std::free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr));
}

} // namespace

TEST(X11EwmhAtoms, ALaterConnectionTakesTheAtomsReadBeforeAndOutlivesTheFirst)
{
    // Two X screens: the atoms of each screen's compositing manager are
    // handed on as well.
    XServer server(XServer::WindowManager::none, {QStringLiteral("640x480x24"), QStringLiteral("320x240x24")});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";

    X11RootConnection own;
    ASSERT_TRUE(own.open(server.display()));
    ASSERT_EQ(own.ewmh.nb_screens, 2);

    X11EwmhAtoms atoms;
    auto first = std::make_unique<X11RootConnection>();
    ASSERT_TRUE(first->open(server.display(), &atoms));
    EXPECT_TRUE(sameAtoms(first->ewmh, own.ewmh));
    EXPECT_GT(requestsSent(first->xcb), 80u) << "the first connection reads the atoms";

    X11RootConnection second;
    ASSERT_TRUE(second.open(server.display(), &atoms));
    EXPECT_TRUE(sameAtoms(second.ewmh, own.ewmh));
    EXPECT_LT(requestsSent(second.xcb), 5u) << "a later one asks the server for none of them again";
    // What belongs to the connection is its own: its setup's screens.
    EXPECT_EQ(second.ewmh.connection, second.xcb);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(second.xcb));
    EXPECT_EQ(second.ewmh.screens[0], screens.data);
    xcb_screen_next(&screens);
    EXPECT_EQ(second.ewmh.screens[1], screens.data);

    // With the first connection gone, the second still reads the root
    // through its own screens.
    first.reset();
    setCurrentDesktop(own.xcb, own.root, own.ewmh._NET_CURRENT_DESKTOP, 3);
    EXPECT_EQ(second.readCurrentDesktop(), 3u);
    setCurrentDesktop(own.xcb, own.root, own.ewmh._NET_CURRENT_DESKTOP, 1);
    EXPECT_EQ(second.readCurrentDesktop(), 1u);
}

TEST(X11EwmhAtoms, AnotherDisplayHasItsAtomsReadAfresh)
{
    XServer one(XServer::WindowManager::none);
    XServer other(XServer::WindowManager::none);
    ASSERT_FALSE(one.display().isEmpty()) << "Xvfb did not start";
    ASSERT_FALSE(other.display().isEmpty()) << "Xvfb did not start";
    // Names interned first on the other server move its EWMH atoms to other
    // numbers than the first server gives them.
    {
        xcb_connection_t* xcb = xcb_connect(other.display().toLocal8Bit().constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(xcb));
        for (const char* name : {"PIERLANE_TEST_A", "PIERLANE_TEST_B", "PIERLANE_TEST_C"})
            std::free(xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 0, uint16_t(std::strlen(name)), name), nullptr));
        xcb_disconnect(xcb);
    }
    X11RootConnection oneOwn;
    X11RootConnection otherOwn;
    ASSERT_TRUE(oneOwn.open(one.display()));
    ASSERT_TRUE(otherOwn.open(other.display()));
    ASSERT_NE(oneOwn.ewmh._NET_CURRENT_DESKTOP, otherOwn.ewmh._NET_CURRENT_DESKTOP);

    X11EwmhAtoms atoms;
    X11RootConnection onFirst;
    X11RootConnection onOther;
    ASSERT_TRUE(onFirst.open(one.display(), &atoms));
    ASSERT_TRUE(onOther.open(other.display(), &atoms));
    EXPECT_TRUE(sameAtoms(onOther.ewmh, otherOwn.ewmh));
    setCurrentDesktop(otherOwn.xcb, otherOwn.root, otherOwn.ewmh._NET_CURRENT_DESKTOP, 2);
    EXPECT_EQ(onOther.readCurrentDesktop(), 2u);
    // And the first display's connections still get the first display's.
    X11RootConnection againOnFirst;
    ASSERT_TRUE(againOnFirst.open(one.display(), &atoms));
    EXPECT_TRUE(sameAtoms(againOnFirst.ewmh, oneOwn.ewmh));
}
