// The pinned windows' atoms on a real X server (Xvfb, started by the test).
#include "platform/linux/X11PinnedWindow.h"
#include "platform/x11/XServer.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>

using namespace pierlane;
using pierlane::testsupport::XServer;

namespace {

// Looks a name up without creating it: the 1 is only_if_exists, so a name that nobody has interned
// gives XCB_ATOM_NONE, as a failed request does. A test can thus tell that an atom was made by the
// code it called before.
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
    // xcb_connect returns a connection object even when it fails, so the error state is checked
    // and not the pointer.
    ASSERT_FALSE(xcb_connection_has_error(connection));

    // Predefined atoms have fixed numbers; a new name is created by asking.
    const QList<xcb_atom_t> atoms =
        pinnedWindowAtoms(connection, {"WM_NAME", "PIERLANE_TEST_NEW_ATOM", "CARDINAL", "WM_NAME"});
    // WM_NAME is asked for twice and answered twice: a repeated name keeps its own place in the
    // list, or the later answers would shift.
    ASSERT_EQ(atoms.size(), 4);
    EXPECT_EQ(atoms[0], xcb_atom_t(XCB_ATOM_WM_NAME));
    EXPECT_EQ(atoms[2], xcb_atom_t(XCB_ATOM_CARDINAL));
    EXPECT_EQ(atoms[3], xcb_atom_t(XCB_ATOM_WM_NAME));
    EXPECT_NE(atoms[1], xcb_atom_t(XCB_ATOM_NONE));
    // Has to come after the request above. As the lookup creates nothing, it finds the atom only
    // if that request did.
    EXPECT_EQ(existingAtom(connection, "PIERLANE_TEST_NEW_ATOM"), atoms[1]);
    EXPECT_EQ(pinnedWindowAtom(connection, "PIERLANE_TEST_NEW_ATOM"), atoms[1]);
    EXPECT_TRUE(pinnedWindowAtoms(connection, {}).isEmpty());
    xcb_disconnect(connection);
}

namespace {

// The atoms for names, asked for one by one.
QList<xcb_atom_t> pinnedTestAtoms(xcb_connection_t* connection, const QList<const char*>& names)
{
    QList<xcb_atom_t> atoms;
    for (const char* name : names) {
        // Here only_if_exists is 0, so a missing name is created. Each reply is awaited before the
        // next request, which ties every atom to its name without relying on the batch call under
        // test.
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        atoms.append(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
        std::free(reply);
    }
    return atoms;
}

// The window's state atoms in the order stored, which the tests compare too. A missing property or
// one of another type gives an empty list.
QList<xcb_atom_t> pinnedTestStates(xcb_connection_t* connection, xcb_window_t window)
{
    QList<xcb_atom_t> atoms;
    const xcb_atom_t state = existingAtom(connection, "_NET_WM_STATE");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 64), nullptr);
    if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The length is in bytes and an atom takes four, so 20 bytes are five atoms. The request
        // above asks for at most 64 of them.
        for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
            atoms.append(values[i]);
    }
    std::free(reply);
    return atoms;
}

// The desktop number, or nothing when the property is absent or not a single 32-bit cardinal. A
// removed desktop therefore stays distinct from desktop 0.
std::optional<uint32_t> pinnedTestDesktop(xcb_connection_t* connection, xcb_window_t window)
{
    const xcb_atom_t desktop = existingAtom(connection, "_NET_WM_DESKTOP");
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, desktop, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    std::optional<uint32_t> value;
    if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        value = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

} // namespace

// The atoms asked for once name the hints they stand for: a field holding
// another name's atom would write the wrong state.
TEST(X11PinnedWindow, TheAtomsAskedForOnceStandForTheirNames)
{
    XServer server(XServer::WindowManager::none);
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    xcb_connection_t* connection = xcb_connect(server.display().toLocal8Bit().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(connection));

    // Asked for behind another name, as an owner asks for its own with them.
    QList<const char*> names{"PIERLANE_TEST_OWN_ATOM"};
    names.append(QList<const char*>(PinnedWindowAtoms::names.begin(), PinnedWindowAtoms::names.end()));
    // The 1 is the index at which the pinned names start, since the owner's atom sits at 0. Read
    // from 0, each field would hold its neighbour's atom.
    const PinnedWindowAtoms atoms = PinnedWindowAtoms::fromAtoms(pinnedWindowAtoms(connection, names), 1);
    EXPECT_TRUE(atoms.complete());
    // Spelled out here and not taken from PinnedWindowAtoms::names, so that a wrong order there
    // shows as a difference. The order is that of the fields compared below.
    const QList<xcb_atom_t> expected =
        pinnedTestAtoms(connection, {"WM_STATE", "_NET_WM_STATE", "_NET_WM_DESKTOP", "_NET_WM_STATE_STICKY",
                                     "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR",
                                     "_NET_WM_STATE_SKIP_PAGER"});
    // Rules out failed lookups, which could otherwise match a field that is equally empty.
    ASSERT_FALSE(expected.contains(XCB_ATOM_NONE));
    EXPECT_EQ((QList<xcb_atom_t>{atoms.wmState, atoms.state, atoms.desktop, atoms.sticky, atoms.above,
                                 atoms.skipTaskbar, atoms.skipPager}),
              expected);
    // Too few answers give no atoms at all.
    EXPECT_FALSE(PinnedWindowAtoms::fromAtoms(pinnedWindowAtoms(connection, {"WM_STATE", "_NET_WM_STATE"})).complete());
    xcb_disconnect(connection);
}

// The hints written with the atoms asked for once, on an unmapped window
// that already carries a state of someone else's: that state stays first,
// the pinned states follow, STICKY only on every desktop, and the desktop is
// written or, without one, removed.
TEST(X11PinnedWindow, PinningWithTheAtomsAskedForOnceKeepsOtherStatesAndWritesTheDesktop)
{
    XServer server(XServer::WindowManager::none);
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    xcb_connection_t* connection = xcb_connect(server.display().toLocal8Bit().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(connection));
    const PinnedWindowAtoms atoms = PinnedWindowAtoms::fromAtoms(pinnedWindowAtoms(
        connection, QList<const char*>(PinnedWindowAtoms::names.begin(), PinnedWindowAtoms::names.end())));
    ASSERT_TRUE(atoms.complete());
    const QList<xcb_atom_t> named =
        pinnedTestAtoms(connection, {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_ABOVE",
                                     "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                                     "_NET_WM_STATE_STICKY"});
    ASSERT_FALSE(named.contains(XCB_ATOM_NONE));
    const xcb_atom_t other = named[0], above = named[1], skipTaskbar = named[2], skipPager = named[3],
                     sticky = named[4];

    // `before` is the state list the window starts with, `desktop` the one asked for, and `states`
    // the exact list expected afterwards, order included.
    struct Case {
        const char* name;
        QList<xcb_atom_t> before;
        std::optional<uint32_t> desktop;
        QList<xcb_atom_t> states;
    };
    // In the second row sticky is dropped, other stays, and the three missing states are appended.
    // In the third, above keeps its first place and is not added again, while sticky leaves the
    // middle and returns at the end.
    const QList<Case> cases{
        {"every desktop", {other}, 0xFFFFFFFFu, {other, above, skipTaskbar, skipPager, sticky}},
        {"one desktop, sticky before", {sticky, other}, 2u, {other, above, skipTaskbar, skipPager}},
        {"pinned before, every desktop", {above, sticky, other}, 0xFFFFFFFFu,
         {above, other, skipTaskbar, skipPager, sticky}},
        {"no desktop", {other}, std::nullopt, {other, above, skipTaskbar, skipPager}},
    };
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each row, so no hints carry over from the row before.
        const xcb_window_t window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atoms.state, XCB_ATOM_ATOM, 32,
                            uint32_t(c.before.size()), c.before.constData());
        // No row expects 5, so a desktop left untouched fails whether the row wants another number
        // or none.
        const uint32_t earlier = 5;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atoms.desktop, XCB_ATOM_CARDINAL, 32, 1,
                            &earlier);

        // The reads use the connection that carried the two writes above. A server handles one
        // connection's requests in order, so they find the prepared hints.
        PinnedWindowReads reads(connection, atoms, window, false);
        pinWindowOnDesktop(connection, atoms, window, reads, c.desktop);
        // Read back on the same connection too, so the answer comes after the pinning requests
        // without a separate flush or wait.
        EXPECT_EQ(pinnedTestStates(connection, window), c.states);
        EXPECT_EQ(pinnedTestDesktop(connection, window), c.desktop);
        xcb_destroy_window(connection, window);
    }
    xcb_disconnect(connection);
}
