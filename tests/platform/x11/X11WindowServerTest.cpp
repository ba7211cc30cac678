// Runs against a real X server: Xvfb with openbox, started by the test. The
// test's own X client makes the application windows, names them as
// applications do and closes a window when asked to, as a well-behaved
// application would.
#include "platform/linux/X11WindowServer.h"
#include "platform/x11/X11TestClient.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace pierlane;
using pierlane::testing::waitUntil;
using pierlane::testing::X11TestClient;
using pierlane::testing::XServer;

namespace {

// Application windows that follow WM_DELETE_WINDOW by destroying themselves.
class AppClient {
public:
    explicit AppClient(const QString& display)
    {
        const QByteArray name = display.toLocal8Bit();
        m_xcb = xcb_connect(name.constData(), &m_screen);
        if (xcb_connection_has_error(m_xcb))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_xcb));
        for (int i = 0; i < m_screen && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        m_root = screens.data->root;
        m_visual = screens.data->root_visual;
        m_ready = xcb_ewmh_init_atoms_replies(&m_ewmh, xcb_ewmh_init_atoms(m_xcb, &m_ewmh), nullptr) != 0;
        m_protocols = atom("WM_PROTOCOLS");
        m_delete = atom("WM_DELETE_WINDOW");
    }

    ~AppClient()
    {
        if (m_ready)
            xcb_ewmh_connection_wipe(&m_ewmh);
        xcb_disconnect(m_xcb);
    }

    AppClient(const AppClient&) = delete;
    AppClient& operator=(const AppClient&) = delete;

    bool ready() const { return m_ready && m_protocols != XCB_ATOM_NONE && m_delete != XCB_ATOM_NONE; }

    xcb_window_t createWindow(quint32 pid, const char* instance, const char* wmClass, const QString& title,
                              const char* machine)
    {
        const xcb_window_t window = xcb_generate_id(m_xcb);
        xcb_create_window(m_xcb, XCB_COPY_FROM_PARENT, window, m_root, 50, 50, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_visual, 0, nullptr);
        QByteArray classValue = QByteArray(instance) + '\0' + QByteArray(wmClass) + '\0';
        xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            uint32_t(classValue.size()), classValue.constData());
        xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
                            uint32_t(std::strlen(machine)), machine);
        xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, window, m_protocols, XCB_ATOM_ATOM, 32, 1, &m_delete);
        setTitle(window, title);
        xcb_ewmh_set_wm_pid(&m_ewmh, window, pid);
        xcb_map_window(m_xcb, window);
        xcb_flush(m_xcb);
        return window;
    }

    void setTitle(xcb_window_t window, const QString& title)
    {
        const QByteArray text = title.toUtf8();
        xcb_ewmh_set_wm_name(&m_ewmh, window, uint32_t(text.size()), text.constData());
        xcb_flush(m_xcb);
    }

    void moveToDesktop(xcb_window_t window, uint32_t desktop)
    {
        xcb_ewmh_request_change_wm_desktop(&m_ewmh, m_screen, window, desktop, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
        xcb_flush(m_xcb);
    }

    std::optional<uint32_t> currentDesktop()
    {
        uint32_t desktop = 0;
        if (!xcb_ewmh_get_current_desktop_reply(&m_ewmh, xcb_ewmh_get_current_desktop(&m_ewmh, m_screen), &desktop,
                                                nullptr))
            return std::nullopt;
        return desktop;
    }

    // Answers what reached the windows: a close request destroys the window.
    void handleEvents()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_xcb)) {
            if ((event->response_type & ~0x80) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                if (message->type == m_protocols && message->data.data32[0] == m_delete) {
                    ++closeRequests;
                    xcb_destroy_window(m_xcb, message->window);
                    xcb_flush(m_xcb);
                }
            }
            std::free(event);
        }
    }

    int closeRequests = 0;

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_atom_t result = XCB_ATOM_NONE;
        if (xcb_intern_atom_reply_t* reply =
                xcb_intern_atom_reply(m_xcb, xcb_intern_atom(m_xcb, 0, uint16_t(std::strlen(name)), name), nullptr)) {
            result = reply->atom;
            std::free(reply);
        }
        return result;
    }

    xcb_connection_t* m_xcb = nullptr;
    xcb_ewmh_connection_t m_ewmh{};
    int m_screen = 0;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_visualid_t m_visual = 0;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_delete = XCB_ATOM_NONE;
    bool m_ready = false;
};

std::optional<ServerWindow> find(const QList<ServerWindow>& windows, quint32 id)
{
    const auto found = std::find_if(windows.begin(), windows.end(), [&](const ServerWindow& w) { return w.id == id; });
    return found == windows.end() ? std::nullopt : std::optional<ServerWindow>(*found);
}

TEST(X11WindowServer, ListsFollowsAndActsOnApplicationWindows)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";

    X11WindowServer windows(server.display());
    EXPECT_FALSE(windows.isOpen());
    EXPECT_TRUE(windows.windows().isEmpty());
    EXPECT_FALSE(windows.activate(1));
    ASSERT_TRUE(windows.open());
    ASSERT_TRUE(windows.open());
    EXPECT_TRUE(windows.isOpen());
    int changes = 0;
    QObject::connect(&windows, &WindowServer::changed, [&] { ++changes; });

    X11TestClient pager(server.display());
    AppClient app(server.display());
    ASSERT_TRUE(pager.ready());
    ASSERT_TRUE(app.ready());
    const QString title = QStringLiteral("Notes — draft");
    const xcb_window_t first = app.createWindow(4242, "notes", "Notes", title, "thishost");
    const xcb_window_t second = app.createWindow(4343, "viewer", "Viewer", QStringLiteral("pictures"), "otherhost");

    // Listed bottom to top with what the windows say about themselves.
    ASSERT_TRUE(pager.waitUntilHandled([&] { return windows.windows().size() == 2 && changes > 0; }));
    QList<ServerWindow> list = windows.windows();
    EXPECT_EQ(list[0].id, first);
    EXPECT_EQ(list[1].id, second);
    EXPECT_EQ(list[0].pid, 4242);
    EXPECT_EQ(list[0].wmClassInstance, QStringLiteral("notes"));
    EXPECT_EQ(list[0].wmClass, QStringLiteral("Notes"));
    EXPECT_EQ(list[0].title, title);
    EXPECT_EQ(list[0].clientMachine, QStringLiteral("thishost"));
    EXPECT_EQ(list[0].desktop, 0u);
    EXPECT_FALSE(list[0].minimized);
    EXPECT_FALSE(list[0].fullscreen);
    EXPECT_GE(list[0].frame.width(), 300);
    EXPECT_GT(list[0].frame.height(), 200);
    EXPECT_EQ(list[1].wmClass, QStringLiteral("Viewer"));
    EXPECT_EQ(list[1].clientMachine, QStringLiteral("otherhost"));

    // A new title of a client is a change (once what mapping the windows
    // set off has settled).
    pierlane::testing::spinFor(300);
    int before = changes;
    app.setTitle(first, QStringLiteral("renamed"));
    ASSERT_TRUE(waitUntil([&] { return changes > before; }));
    EXPECT_EQ(find(windows.windows(), first)->title, QStringLiteral("renamed"));

    // Activation raises and focuses.
    before = changes;
    ASSERT_TRUE(windows.activate(first));
    ASSERT_TRUE(pager.waitUntilHandled([&] { return windows.activeWindow() == first; }));
    ASSERT_TRUE(waitUntil([&] { return changes > before && windows.windows().last().id == first; }));

    // Minimising.
    before = changes;
    ASSERT_TRUE(windows.minimize(first));
    ASSERT_TRUE(pager.waitUntilHandled([&] {
        const std::optional<ServerWindow> now = find(windows.windows(), first);
        return now && now->minimized;
    }));
    ASSERT_TRUE(waitUntil([&] { return changes > before; }));
    // The focus leaves it, a moment later.
    EXPECT_TRUE(pager.waitUntilHandled([&] { return windows.activeWindow() != first; }));

    // Activating a minimised window on another desktop switches there and
    // restores it.
    app.moveToDesktop(first, 1);
    ASSERT_TRUE(pager.waitUntilHandled([&] { return find(windows.windows(), first)->desktop == 1u; }));
    ASSERT_EQ(app.currentDesktop(), 0u);
    ASSERT_TRUE(windows.activate(first));
    ASSERT_TRUE(pager.waitUntilHandled([&] { return windows.activeWindow() == first; }));
    EXPECT_EQ(app.currentDesktop(), 1u);
    EXPECT_FALSE(find(windows.windows(), first)->minimized);

    // Closing asks the application, which destroys its window.
    before = changes;
    ASSERT_TRUE(windows.close(second));
    ASSERT_TRUE(pager.waitUntilHandled([&] {
        app.handleEvents();
        // The list is read straight from the server; the notice follows
        // through the event loop.
        return windows.windows().size() == 1 && changes > before;
    }));
    EXPECT_EQ(app.closeRequests, 1);
    EXPECT_EQ(windows.windows().first().id, first);
    EXPECT_GT(changes, before);

    // Windows that are no clients, and a closed backend, are refused.
    // openbox takes a destroyed window off its list a moment after it went.
    EXPECT_TRUE(pager.waitUntilHandled([&] { return !windows.activate(second); }));
    EXPECT_FALSE(windows.minimize(0));
    EXPECT_FALSE(windows.close(12345));
    windows.close();
    EXPECT_FALSE(windows.isOpen());
    EXPECT_TRUE(windows.windows().isEmpty());
    EXPECT_EQ(windows.activeWindow(), std::nullopt);
    EXPECT_FALSE(windows.close(first));
    before = changes;
    app.setTitle(first, QStringLiteral("unseen"));
    pierlane::testing::spinFor(200);
    EXPECT_EQ(changes, before);
}

TEST(X11WindowServer, OpenFailsWithoutAServer)
{
    X11WindowServer windows(QStringLiteral(":9999"));
    EXPECT_FALSE(windows.open());
    EXPECT_FALSE(windows.isOpen());
}

} // namespace
