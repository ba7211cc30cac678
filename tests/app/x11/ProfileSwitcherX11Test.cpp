// The profile switcher of the running application on a real X server with
// openbox, used with the pointer and the keyboard through the test extension
// (xdotool) as a person would: the profiles popover opened from the dock
// (a popup that takes the pointer while it is open) and closed with Escape
// while the pointer rests far from the dock; and the switcher's window with no
// compositor to blend it. The windows are watched from a connection of the
// test's own.
#include "app/x11/ShellOnXServer.h"
#include "platform/x11/RootPicture.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// The frames, in root coordinates, of every viewable window: the top-level
// ones and the clients inside the window manager's frames.
QList<QRect> viewableFrames(const QString& display)
{
    QList<QRect> frames;
    xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return frames;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const std::function<void(xcb_window_t, int)> walk = [&](xcb_window_t parent, int depth) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr);
        const int count = tree ? xcb_query_tree_children_length(tree) : 0;
        const xcb_window_t* children = tree ? xcb_query_tree_children(tree) : nullptr;
        for (int i = 0; i < count; ++i) {
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, children[i]), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!viewable)
                continue;
            xcb_get_geometry_reply_t* geometry =
                xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr);
            xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
                connection, xcb_translate_coordinates(connection, children[i], root, 0, 0), nullptr);
            if (geometry && origin)
                frames.append(QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height));
            std::free(geometry);
            std::free(origin);
            if (depth < 2)
                walk(children[i], depth + 1);
        }
        std::free(tree);
    };
    walk(root, 0);
    xcb_disconnect(connection);
    return frames;
}

// The switcher's window: 228 x 30, centred on the dock, its bottom edge
// 1 pixel above the dock's top edge.
QRect switcherFrame(const QRect& dock)
{
    return QRect(int(std::lround(dock.x() + dock.width() / 2.0 - 114)), dock.top() - 31, 228, 30);
}

bool switcherShown(const QString& display, const QRect& dock)
{
    return viewableFrames(display).contains(switcherFrame(dock));
}

// The profiles popover: 366 wide, rising above the dock.
bool popoverShown(const QString& display, const QRect& dock)
{
    const QList<QRect> frames = viewableFrames(display);
    return std::any_of(frames.begin(), frames.end(),
                       [&](const QRect& frame) { return frame.width() == 366 && frame.top() < dock.top(); });
}

class ProfileSwitcherX11Test : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_shell.missing(), ""); }
    void TearDown() override { stopGently(m_shell.app); }

    bool xdotool(const QStringList& arguments) const
    {
        return runXTool(m_shell.server, QStringLiteral("xdotool"), arguments).has_value();
    }

    ScreenReadShell m_shell;
};

} // namespace

TEST_F(ProfileSwitcherX11Test, TheSwitcherTucksAwayOnceTheProfilesPopoverIsClosedWithEscape)
{
    ASSERT_TRUE(m_shell.launch()) << "no dock window; exit " << m_shell.app.exitCode();
    const std::optional<PanelWindow> panel = markedPanel(m_shell.server.display());
    ASSERT_TRUE(panel);
    const QString display = m_shell.server.display();
    const QPoint far(512, 150);
    ASSERT_TRUE(movePointerLikeAMouse(m_shell.server, far.x(), far.y()));
    // The dock slides in at the start: its frame once it has come to rest,
    // wholly on the 1024 x 768 screen.
    QRect dock;
    ASSERT_TRUE(waitUntil([&] {
        const QRect before = rootFrame(display, panel->id);
        spinFor(300);
        dock = rootFrame(display, panel->id);
        return !dock.isEmpty() && dock == before && dock.bottom() < 768;
    }, 10000));
    // Nothing of the switcher shows before the pointer comes near the dock.
    EXPECT_FALSE(switcherShown(display, dock));

    // The popover, from the dock's profiles button; the switcher shows.
    ASSERT_TRUE(m_shell.clickOn(QStringLiteral("Dock profiles: Home"))) << m_shell.heard();
    ASSERT_TRUE(waitUntil([&] { return popoverShown(display, dock); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return switcherShown(display, dock); }, 5000));

    // The pointer goes far away while the popover is open, which keeps the
    // switcher out; then Escape closes the popover and the pointer rests:
    // after the 0.8 s grace the switcher tucks and its window leaves a
    // quarter of a second later.
    ASSERT_TRUE(movePointerLikeAMouse(m_shell.server, far.x(), far.y()));
    spinFor(1500);
    EXPECT_TRUE(switcherShown(display, dock));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    ASSERT_TRUE(waitUntil([&] { return !popoverShown(display, dock); }, 5000));
    EXPECT_TRUE(waitUntil([&] { return !switcherShown(display, dock); }, 5000)) << "the switcher stays above the dock";
    // And it stays away.
    spinFor(1500);
    EXPECT_FALSE(switcherShown(display, dock));
}

TEST_F(ProfileSwitcherX11Test, WithNoCompositorTheSwitcherShowsItsPillsOnTheDesktopAndNoBlackBox)
{
    // Xvfb runs no compositing manager: a clear pixel of the switcher's
    // window would show black over the desktop's blue.
    constexpr QRgb desktop = 0x3a6ea5;
    const QString display = m_shell.server.display();
    RootPicture root(display);
    ASSERT_TRUE(root.ready());
    root.setBackground(desktop);
    ASSERT_TRUE(m_shell.launch()) << "no dock window; exit " << m_shell.app.exitCode();
    const std::optional<PanelWindow> panel = markedPanel(display);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(movePointerLikeAMouse(m_shell.server, 512, 150));
    QRect dock;
    ASSERT_TRUE(waitUntil([&] {
        const QRect before = rootFrame(display, panel->id);
        spinFor(300);
        dock = rootFrame(display, panel->id);
        return !dock.isEmpty() && dock == before && dock.bottom() < 768;
    }, 10000));

    // The pointer comes onto the dock: the switcher expands above it.
    ASSERT_TRUE(movePointerLikeAMouse(m_shell.server, dock.center().x(), dock.center().y()));
    ASSERT_TRUE(waitUntil([&] { return switcherShown(display, dock); }, 10000));
    // Once its row has come in (the pills cover most of the frame): the
    // pills, the desktop between and around them, and not one black pixel.
    QImage shown;
    const auto pillsIn = [&] {
        return RootPicture::count(shown, desktop) < shown.width() * shown.height() / 2;
    };
    ASSERT_TRUE(waitUntil([&] {
        shown = root.grab(switcherFrame(dock));
        return !shown.isNull() && pillsIn();
    }, 5000));
    spinFor(1000);
    shown = root.grab(switcherFrame(dock));
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(pillsIn());
    EXPECT_EQ(RootPicture::count(shown, 0x000000), 0) << "black pixels of " << shown.width() * shown.height();
    EXPECT_GT(RootPicture::count(shown, desktop), 0) << "no desktop around the pills";
}
