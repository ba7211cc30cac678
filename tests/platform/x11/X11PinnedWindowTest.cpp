// The pinned windows' atoms on a real X server (Xvfb, started by the test).
#include "platform/linux/X11PinnedWindow.h"
#include "platform/x11/XServer.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace pierlane;
using pierlane::testsupport::XServer;

namespace {

xcb_atom_t existingAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

TEST(X11PinnedWindow, AtomsAskedTogetherAnswerInTheOrderAsked)
{
    XServer server(XServer::WindowManager::none);
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    xcb_connection_t* connection = xcb_connect(server.display().toLocal8Bit().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(connection));

    // Predefined atoms have fixed numbers; a new name is created by asking.
    const QList<xcb_atom_t> atoms =
        pinnedWindowAtoms(connection, {"WM_NAME", "PIERLANE_TEST_NEW_ATOM", "CARDINAL", "WM_NAME"});
    ASSERT_EQ(atoms.size(), 4);
    EXPECT_EQ(atoms[0], xcb_atom_t(XCB_ATOM_WM_NAME));
    EXPECT_EQ(atoms[2], xcb_atom_t(XCB_ATOM_CARDINAL));
    EXPECT_EQ(atoms[3], xcb_atom_t(XCB_ATOM_WM_NAME));
    EXPECT_NE(atoms[1], xcb_atom_t(XCB_ATOM_NONE));
    EXPECT_EQ(existingAtom(connection, "PIERLANE_TEST_NEW_ATOM"), atoms[1]);
    EXPECT_EQ(pinnedWindowAtom(connection, "PIERLANE_TEST_NEW_ATOM"), atoms[1]);
    EXPECT_TRUE(pinnedWindowAtoms(connection, {}).isEmpty());
    xcb_disconnect(connection);
}
