// The way back on a desktop without a system tray (Xvfb with openbox, a
// screen reader over AT-SPI, the pointer and keyboard through XTEST): the
// real executable shows its status item as a small window of its own that
// stays above the others on every desktop and out of the taskbar, and its
// menu brings the dock back after "Use Original Dock" and quits. When a tray
// program starts the item moves into the tray, and the window comes back
// when the tray goes.
//
// Qt leaves popup menus out of the accessibility tree (a screen reader
// follows them by their focus events), so the menu is worked with the
// keyboard, as a keyboard user does: its order is fixed.

#include "app/x11/ShellOnXServer.h"
#include "platform/StatusWindowRole.h"
#include "platform/x11/RunningDock.h"
#include "platform/x11/X11WindowReader.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRect>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

constexpr int statusLaunchTimeout = 30000;

// What another client on the display sees of the status item's window.
class StatusItemView : public X11WindowReader {
public:
    using X11WindowReader::X11WindowReader;

    xcb_connection_t* connection() const { return get(); }

    // Whether another client holds the keyboard grab, as an open menu does
    // once it takes the keys. Asked by trying to grab it: a grab that
    // succeeds is let go at once.
    bool keyboardHeldElsewhere() const
    {
        xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
            get(),
            xcb_grab_keyboard(get(), 0, root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr);
        const bool held = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
        if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
            xcb_ungrab_keyboard(get(), XCB_CURRENT_TIME);
            xcb_flush(get());
        }
        std::free(reply);
        return held;
    }


    // The managed, viewable window marked as the status item.
    std::optional<xcb_window_t> item() const
    {
        for (quint32 window : values(root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)) {
            if (values(window, StatusWindowRole::markerName, XCB_ATOM_CARDINAL) != QList<quint32>{1})
                continue;
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                get(), xcb_get_window_attributes(get(), window), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (viewable)
                return window;
        }
        return std::nullopt;
    }

    // The open popup menu: a viewable override-redirect window of menu size
    // (a tooltip is much lower).
    std::optional<QRect> popupMenu() const
    {
        std::optional<QRect> found;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(get(), xcb_query_tree(get(), root()), nullptr);
        if (!tree)
            return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                get(), xcb_get_window_attributes(get(), children[i]), nullptr);
            const bool popup = attributes && attributes->override_redirect
                && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!popup)
                continue;
            const QRect rect = frame(children[i]);
            if (rect.height() >= 120)
                found = rect;
        }
        std::free(tree);
        return found;
    }

};

// A system tray as a tray program announces one: it owns the tray selection
// of screen 0 and says so on the root window; it goes by destroying its
// window. It docks nothing.
class FakeSystemTray {
public:
    explicit FakeSystemTray(const StatusItemView& view)
        : m_view(view)
    {
        xcb_connection_t* c = view.connection();
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        m_window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, view.root(), -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const xcb_atom_t selection = view.atom("_NET_SYSTEM_TRAY_S0");
        xcb_set_selection_owner(c, m_window, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t manager{};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = view.root();
        manager.type = view.atom("MANAGER");
        manager.data.data32[0] = XCB_CURRENT_TIME;
        manager.data.data32[1] = selection;
        manager.data.data32[2] = m_window;
        xcb_send_event(c, 0, view.root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&manager));
        xcb_flush(c);
    }
    ~FakeSystemTray() { leave(); }

    bool owned() const
    {
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            m_view.connection(),
            xcb_get_selection_owner(m_view.connection(), m_view.atom("_NET_SYSTEM_TRAY_S0")), nullptr);
        const bool ours = reply && reply->owner == m_window;
        std::free(reply);
        return ours;
    }

    void leave()
    {
        if (m_window == XCB_WINDOW_NONE)
            return;
        xcb_destroy_window(m_view.connection(), m_window);
        xcb_flush(m_view.connection());
        m_window = XCB_WINDOW_NONE;
    }

private:
    const StatusItemView& m_view;
    xcb_window_t m_window = XCB_WINDOW_NONE;
};

class StatusItemX11Test : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_shell.missing(), ""); }

    void launch()
    {
        ASSERT_TRUE(m_shell.launch({}, {}, statusLaunchTimeout)) << "no dock window; exit " << m_app.exitCode();
    }

    bool dockOnScreen() const { return markedPanel(m_server.display()).has_value(); }

    std::string heard() const { return m_reader.heard().join(QLatin1Char('\n')).toStdString(); }

    bool xdotool(const QStringList& arguments) const
    {
        QProcess tool;
        tool.setProcessEnvironment(m_server.environment());
        tool.start(QStringLiteral("xdotool"), arguments);
        return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    }

    // Clicks the status item's window with the pointer and waits for its menu.
    void openStatusMenu(const StatusItemView& view)
    {
        const std::optional<xcb_window_t> item = view.item();
        ASSERT_TRUE(item.has_value()) << "no status window";
        const QPoint centre = view.frame(*item).center();
        const auto click = [&] {
            return xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()),
                            QStringLiteral("click"), QStringLiteral("1")});
        };
        ASSERT_TRUE(click());
        // On a saturated machine the first click after start is sometimes
        // lost before it reaches the window (seen only with many X sessions
        // at once); a second click must then open the menu.
        if (!waitUntil([&] { return view.popupMenu().has_value(); }, 5000)) {
            ASSERT_TRUE(click());
        }
        ASSERT_TRUE(waitUntil([&] { return view.popupMenu().has_value(); }, 15000)) << "no menu";
    }

    // Moves through the open menu with the arrow key and chooses the item
    // reached.
    void chooseWithKeys(const StatusItemView& view, const QString& arrow, int presses)
    {
        // Keys sent before the menu holds the keyboard go to another window
        // and the wrong item, or none, is chosen (seen on a loaded machine).
        waitUntil([&] { return view.keyboardHeldElsewhere(); }, 5000);
        // The menu opens where the pointer clicked: a late hover over one of
        // its items would pick that item instead of the one the keys reach.
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("20"), QStringLiteral("300")}));
        QStringList keys{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")};
        for (int i = 0; i < presses; ++i)
            keys.append(arrow);
        keys.append(QStringLiteral("Return"));
        ASSERT_TRUE(xdotool(keys));
        ASSERT_TRUE(waitUntil([&] { return !view.popupMenu().has_value(); }, 15000)) << "the menu stays open";
    }

    ScreenReadShell m_shell;
    XServer& m_server = m_shell.server;
    const ScreenReader& m_reader = m_shell.reader;
    QProcess& m_app = m_shell.app;
};

} // namespace

TEST_F(StatusItemX11Test, WithoutATrayTheStatusWindowStaysInReachAndBringsTheDockBack)
{
    launch();
    StatusItemView view(m_server.display());
    ASSERT_TRUE(view.ok());
    std::optional<xcb_window_t> item;
    ASSERT_TRUE(waitUntil([&] { return (item = view.item()).has_value(); }, statusLaunchTimeout))
        << "no status window";

    // Above the others, on every desktop (openbox says so with the desktop
    // alone and drops STICKY), out of taskbars and pagers.
    const QList<quint32> states = view.values(*item, "_NET_WM_STATE", XCB_ATOM_ATOM);
    for (const char* state : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        SCOPED_TRACE(state);
        EXPECT_TRUE(states.contains(view.atom(state)));
    }
    EXPECT_EQ(view.values(*item, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL), QList<quint32>{0xFFFFFFFFu});
    EXPECT_FALSE(view.values(*item, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM)
                     .contains(view.atom("_NET_WM_WINDOW_TYPE_DOCK")));
    // In the top-right corner of the 1024 x 768 screen.
    const QRect frame = view.frame(*item);
    EXPECT_GT(frame.width(), 0);
    EXPECT_LE(1024 - (frame.x() + frame.width()), 16) << frame.x() << "," << frame.y();
    EXPECT_LE(frame.y(), 16);
    // Another desktop shows it as well.
    ASSERT_TRUE(m_server.setDesktop(1));
    EXPECT_TRUE(view.item().has_value());
    ASSERT_TRUE(m_server.setDesktop(0));

    // A screen reader hears it as the brand's button.
    ASSERT_TRUE(waitUntil([&] { return m_reader.heard().contains(QStringLiteral("push button\tPierLane\tPierLane")); },
                          statusLaunchTimeout))
        << heard();

    // Hidden from the menu's second item ("Show / hide dock"), the dock
    // leaves the screen and the status window stays; the same item from the
    // status window's menu brings the dock back.
    openStatusMenu(view);
    chooseWithKeys(view, QStringLiteral("Down"), 2);
    // (What the screen reader heard tells which item the keys reached.)
    ASSERT_TRUE(waitUntil([&] { return !dockOnScreen(); }, 15000)) << "the dock stays on screen; heard:\n" << heard();
    EXPECT_TRUE(view.item().has_value());
    openStatusMenu(view);
    chooseWithKeys(view, QStringLiteral("Down"), 2);
    ASSERT_TRUE(waitUntil([&] { return dockOnScreen(); }, 15000)) << "the dock does not come back";

    // Away with the dock, from the menu's fifth item ("Use Original Dock",
    // after "Customize PierLane…", "Show / hide dock", "Automatically hide
    // dock" and "Launch at login"): nothing of it stays on screen, the status
    // window does.
    openStatusMenu(view);
    chooseWithKeys(view, QStringLiteral("Down"), 5);
    ASSERT_TRUE(waitUntil([&] { return !dockOnScreen(); }, 15000));
    EXPECT_TRUE(view.item().has_value());
    const QString toldWhere = QStringLiteral("push button\tPierLane\tSystem dock active · Enable PierLane from this menu");
    EXPECT_TRUE(waitUntil([&] { return m_reader.heard().contains(toldWhere); })) << heard();

    // And back: "Enable PierLane" shows right after it now.
    openStatusMenu(view);
    chooseWithKeys(view, QStringLiteral("Down"), 6);
    EXPECT_TRUE(waitUntil([&] { return dockOnScreen(); }, 15000));

    // Quit, the menu's last item, is in reach too.
    openStatusMenu(view);
    chooseWithKeys(view, QStringLiteral("Up"), 1);
    ASSERT_TRUE(m_app.waitForFinished(15000));
    EXPECT_EQ(m_app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_app.exitCode(), 0);
}

TEST_F(StatusItemX11Test, TheStatusItemMovesIntoATrayAndBackWhenTheTrayGoes)
{
    launch();
    StatusItemView view(m_server.display());
    ASSERT_TRUE(view.ok());
    ASSERT_TRUE(waitUntil([&] { return view.item().has_value(); }, statusLaunchTimeout)) << "no status window";

    FakeSystemTray tray(view);
    ASSERT_TRUE(tray.owned());
    EXPECT_TRUE(waitUntil([&] { return !view.item().has_value(); }, 15000)) << "the window stays beside a tray";

    tray.leave();
    EXPECT_TRUE(waitUntil([&] { return view.item().has_value(); }, 15000)) << "no window once the tray went";
}
