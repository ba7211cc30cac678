// The open notch and one of our dialogs on a real X server with a window
// manager (Xvfb and openbox): a probe opens the notch, then a dialog across
// the top of the screen, and the test reads the server's stacking order. The
// notch is override-redirect, so the window manager stacks every window it
// frames beneath it unless the notch steps back.

#include "platform/x11/X11TestClient.h"
#include "platform/x11/X11WindowReader.h"
#include "platform/x11/XServer.h"
#include "notch/x11/NotchProbeProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

using pierlane::testsupport::waitUntil;
using pierlane::testsupport::XServer;

namespace {

using StackingReader = pierlane::testsupport::X11WindowReader;

// The children of the root window from the bottom of the stack to the top.
QList<xcb_window_t> stackingOrder(const StackingReader& x)
{
    QList<xcb_window_t> order;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), x.root()), nullptr);
    if (!tree)
        return order;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
        order.append(children[i]);
    std::free(tree);
    return order;
}

// The child of the root window that holds `window` (the window manager's
// frame of a client).
std::optional<xcb_window_t> frameOf(const StackingReader& x, xcb_window_t window)
{
    for (int depth = 0; depth < 16; ++depth) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), window), nullptr);
        if (!tree)
            return std::nullopt;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == x.root())
            return window;
        window = parent;
    }
    return std::nullopt;
}


TEST(NotchDialogStackingX11, OurActiveDialogStandsAboveTheOpenNotchWhichComesBackOnTopAfterwards)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";
    StackingReader x(server.display());
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(waitUntil([&] { return !x.values(x.root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).isEmpty(); },
                          15000));

    pierlane::testsupport::NotchProbeProcess probe(server, "pierlane_notch_dialog_probe");
    const std::optional<QList<QByteArray>> shown = probe.waitForLine("SHOWN");
    ASSERT_TRUE(shown && shown->size() == 2) << "the notch and the dialog were not shown";
    const auto notch = xcb_window_t(shown->at(0).toULongLong());
    const auto dialog = xcb_window_t(shown->at(1).toULongLong());
    const std::optional<StackingReader::Attributes> notchAttributes = x.attributes(notch);
    ASSERT_TRUE(notchAttributes);
    ASSERT_TRUE(notchAttributes->overrideRedirect);

    // The dialog's frame stands above the notch, which stays on screen.
    const auto dialogAboveNotch = [&] {
        const std::optional<xcb_window_t> frame = frameOf(x, dialog);
        const QList<xcb_window_t> order = stackingOrder(x);
        return frame && order.contains(notch) && order.indexOf(*frame) > order.indexOf(notch);
    };
    EXPECT_TRUE(waitUntil(dialogAboveNotch, 5000));
    EXPECT_TRUE(x.attributes(notch)->viewable);

    // Once the dialog is gone the notch is above every window again: the
    // window of another application that the window manager maps and
    // raises afterwards stays beneath it.
    probe.write("close");
    ASSERT_TRUE(probe.waitForLine("CLOSED"));
    pierlane::testsupport::X11TestClient other(server.display());
    ASSERT_TRUE(other.ready());
    const xcb_window_t editor = other.createWindow(QRect(200, 0, 600, 400), 4242, "Editor");
    other.activate(editor);
    std::optional<xcb_window_t> editorFrame;
    ASSERT_TRUE(other.waitUntilHandled([&] {
        editorFrame = frameOf(x, editor);
        const std::optional<StackingReader::Attributes> shown = x.attributes(editor);
        return editorFrame && *editorFrame != editor && shown && shown->viewable;
    })) << "the window manager did not frame the other window";
    // The window manager has stacked the window it raised.
    other.waitUntilHandled([&] {
        return !x.values(x.root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW).isEmpty()
            && x.values(x.root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW).first() == editor;
    });
    const QList<xcb_window_t> order = stackingOrder(x);
    ASSERT_TRUE(order.contains(notch));
    EXPECT_GT(order.indexOf(notch), order.indexOf(*editorFrame));
    EXPECT_TRUE(x.attributes(notch)->viewable);
}

} // namespace
