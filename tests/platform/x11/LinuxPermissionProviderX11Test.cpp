// Window access against real X servers (Xvfb, with and without openbox,
// started by the test itself).
#include "platform/linux/LinuxPermissionProvider.h"
#include "platform/linux/X11ShortConnection.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"
#include "support/ThreadSwitches.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::ownVoluntarySwitches;
using pierlane::testsupport::ScopedEnvironment;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::XServer;

namespace {

LinuxPermissionProvider::Endpoints onDisplay(const QString& display)
{
    LinuxPermissionProvider::Endpoints endpoints;
    endpoints.display = display;
    return endpoints;
}

// A client that writes window-manager claims by hand, the way a manager
// that is half there (or has gone) leaves them. Its windows live as long as
// the object.
class ClaimWriter {
public:
    explicit ClaimWriter(const QString& display)
    {
        const QByteArray name = display.toLocal8Bit();
        int screen = 0;
        m_xcb = xcb_connect(name.constData(), &screen);
        if (xcb_connection_has_error(m_xcb))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_xcb));
        for (int i = 0; i < screen && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        m_root = screens.data->root;
        m_visual = screens.data->root_visual;
        m_check = atom("_NET_SUPPORTING_WM_CHECK");
        m_clientList = atom("_NET_CLIENT_LIST");
    }
    ~ClaimWriter() { xcb_disconnect(m_xcb); }
    ClaimWriter(const ClaimWriter&) = delete;
    ClaimWriter& operator=(const ClaimWriter&) = delete;

    bool ready() const { return m_root != XCB_WINDOW_NONE && m_check != XCB_ATOM_NONE; }
    xcb_window_t root() const { return m_root; }

    xcb_window_t createWindow()
    {
        const xcb_window_t window = xcb_generate_id(m_xcb);
        xcb_create_window(m_xcb, XCB_COPY_FROM_PARENT, window, m_root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          m_visual, 0, nullptr);
        sync();
        return window;
    }

    void setCheck(xcb_window_t on, xcb_window_t named, xcb_atom_t type = XCB_ATOM_WINDOW)
    {
        xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, on, m_check, type, 32, 1, &named);
        sync();
    }
    void setClientList(const std::vector<xcb_window_t>& windows)
    {
        xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, m_root, m_clientList, XCB_ATOM_WINDOW, 32,
                            uint32_t(windows.size()), windows.data());
        sync();
    }
    // A string property on the root, as a sound server publishes its
    // address there.
    void setRootString(const char* name, const QByteArray& value)
    {
        xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, m_root, atom(name), XCB_ATOM_STRING, 8,
                            uint32_t(value.size()), value.constData());
        sync();
    }
    void clearRoot()
    {
        xcb_delete_property(m_xcb, m_root, m_check);
        xcb_delete_property(m_xcb, m_root, m_clientList);
        sync();
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_xcb, xcb_intern_atom(m_xcb, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }
    // A round trip, so that the server has applied everything before the
    // provider's own connection looks.
    void sync() { std::free(xcb_get_input_focus_reply(m_xcb, xcb_get_input_focus(m_xcb), nullptr)); }

    xcb_connection_t* m_xcb = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_visualid_t m_visual = 0;
    xcb_atom_t m_check = XCB_ATOM_NONE;
    xcb_atom_t m_clientList = XCB_ATOM_NONE;
};

} // namespace

TEST(LinuxPermissionProviderX11, EveryReadAsksOverTheSameConnection)
{
    XServer server(XServer::WindowManager::openbox);
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";
    int opened = 0;
    LinuxPermissionProvider provider(onDisplay(server.display()), {}, [&opened](const QString& display) {
        ++opened;
        return std::make_unique<X11ShortConnection>(display);
    });
    // The manager may still be taking the screen.
    ASSERT_TRUE(waitUntil([&] { return provider.windowAccess(); }, 15000));
    // The guide reads every 2.5 s: five reads more, the same connection.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(provider.windowAccess());
    EXPECT_EQ(opened, 1);
}

TEST(LinuxPermissionProviderX11, AConnectionToAServerThatWentIsReplaced)
{
    int opened = 0;
    std::optional<XServer> server(std::in_place, XServer::WindowManager::openbox);
    ASSERT_FALSE(server->display().isEmpty()) << "Xvfb did not start";
    LinuxPermissionProvider provider(onDisplay(server->display()), {}, [&opened](const QString& display) {
        ++opened;
        return std::make_unique<X11ShortConnection>(display);
    });
    ASSERT_TRUE(waitUntil([&] { return provider.windowAccess(); }, 15000));
    server.reset();
    // The kept connection broke with its server: no answer, and by the
    // second read at the latest a new connection is tried.
    EXPECT_FALSE(provider.windowAccess());
    EXPECT_FALSE(provider.windowAccess());
    EXPECT_GE(opened, 2);
}

TEST(LinuxPermissionProviderX11, WindowAccessFollowsTheWindowManager)
{
    XServer server(XServer::WindowManager::none);
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    LinuxPermissionProvider provider(onDisplay(server.display()));

    // A display without a manager: nobody to ask about windows.
    EXPECT_FALSE(provider.windowAccess());

    ASSERT_TRUE(server.startWindowManager()) << "openbox did not start";
    EXPECT_TRUE(waitUntil([&] { return provider.windowAccess(); }, 15000));

    // The manager leaves; whatever it left on the root window no longer
    // counts.
    server.stopWindowManager();
    EXPECT_TRUE(waitUntil([&] { return !provider.windowAccess(); }, 15000));
}

TEST(LinuxPermissionProviderX11, ReadsTheDisplayFromTheEnvironmentByDefault)
{
    XServer server;
    ASSERT_TRUE(server.windowManagerRunning()) << "Xvfb with openbox did not start";
    {
        // The manager announces itself before it lists its clients.
        ScopedEnvironment display("DISPLAY", server.display().toLocal8Bit());
        EXPECT_TRUE(waitUntil([] { return LinuxPermissionProvider().windowAccess(); }, 15000));
    }
    {
        ScopedEnvironment display("DISPLAY", std::nullopt);
        EXPECT_FALSE(LinuxPermissionProvider().windowAccess());
    }
}

TEST(LinuxPermissionProviderX11, NoWindowAccessWithoutADisplay)
{
    // A display nobody serves (a number far above the ones Xvfb hands out).
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X65533")));
    EXPECT_FALSE(LinuxPermissionProvider(onDisplay(QStringLiteral(":65533"))).windowAccess());
}

TEST(LinuxPermissionProviderX11, OnlyACompleteClaimCountsAsAWindowManager)
{
    XServer server(XServer::WindowManager::none);
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ClaimWriter writer(server.display());
    ASSERT_TRUE(writer.ready());
    LinuxPermissionProvider provider(onDisplay(server.display()));

    enum class Named { selfNaming, silent, namingRoot, gone };
    enum class ClientList { absent, empty, listed };
    struct Case {
        const char* name;
        Named named;
        xcb_atom_t rootClaimType;
        ClientList clientList;
        bool expected;
    };
    const std::vector<Case> cases{
        {"complete claim", Named::selfNaming, XCB_ATOM_WINDOW, ClientList::listed, true},
        {"complete claim, no clients yet", Named::selfNaming, XCB_ATOM_WINDOW, ClientList::empty, true},
        {"no client list", Named::selfNaming, XCB_ATOM_WINDOW, ClientList::absent, false},
        {"the named window says nothing", Named::silent, XCB_ATOM_WINDOW, ClientList::listed, false},
        {"the named window names another", Named::namingRoot, XCB_ATOM_WINDOW, ClientList::listed, false},
        {"the named window is gone", Named::gone, XCB_ATOM_WINDOW, ClientList::listed, false},
        {"the root's claim is not a window", Named::selfNaming, XCB_ATOM_CARDINAL, ClientList::listed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writer.clearRoot();
        EXPECT_FALSE(provider.windowAccess()); // nothing left from the case before

        xcb_window_t named = 0x00fffff0; // an id no client of this server holds
        if (c.named != Named::gone) {
            named = writer.createWindow();
            if (c.named == Named::selfNaming)
                writer.setCheck(named, named);
            else if (c.named == Named::namingRoot)
                writer.setCheck(named, writer.root());
        }
        writer.setCheck(writer.root(), named, c.rootClaimType);
        if (c.clientList == ClientList::empty)
            writer.setClientList({});
        else if (c.clientList == ClientList::listed)
            writer.setClientList({named});
        EXPECT_EQ(provider.windowAccess(), c.expected);
    }
}

// The guide's poll reads window access and then the microphone, which asks
// the display whether a sound server published itself there: while nothing
// changes on the display a poll waits for no answer at all, and a server
// that publishes itself is found by the next poll.
TEST(LinuxPermissionProviderX11, APollOfAnUnchangedDisplayWaitsForNoAnswer)
{
    for (const char* system : {"/run/pulse/native", "/var/run/pulse/native"}) {
        if (QFileInfo::exists(QString::fromLatin1(system)))
            GTEST_SKIP() << "this machine runs a system-wide sound server";
    }
    XServer server(XServer::WindowManager::openbox);
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";
    ClaimWriter writer(server.display());
    ASSERT_TRUE(writer.ready());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    const ScopedEnvironment homeFolder("HOME", home.path().toLocal8Bit());
    const ScopedEnvironment config("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    const ScopedEnvironment runtimeFolder("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    const ScopedEnvironment address("PULSE_SERVER", std::nullopt);
    const ScopedEnvironment clientConfig("PULSE_CLIENTCONFIG", std::nullopt);
    int asked = 0;
    LinuxPermissionProvider provider(onDisplay(server.display()), [&asked](const QString&, std::chrono::milliseconds) {
        ++asked;
        return true;
    });
    ASSERT_TRUE(waitUntil([&] { return provider.windowAccess(); }, 15000));
    EXPECT_EQ(provider.microphone(), PermissionProvider::Status::notDetermined);
    if (asked > 0)
        GTEST_SKIP() << "this machine's sound configuration names a server";

    // Just after it claimed the display the window manager may still be
    // setting the root's properties, and a poll that hears of a change asks
    // again, as it should: on a busy machine that lasts a while. Of a few
    // tries a little apart, the quietest counts; a poll that always asked
    // would wait in every one of them.
    const int polls = 5;
    long long quietest = std::numeric_limits<long long>::max();
    for (int attempt = 0; attempt < 5 && quietest > 2; ++attempt) {
        if (attempt > 0)
            QThread::msleep(300);
        const long long before = ownVoluntarySwitches();
        for (int i = 0; i < polls; ++i) {
            EXPECT_TRUE(provider.windowAccess());
            EXPECT_EQ(provider.microphone(), PermissionProvider::Status::notDetermined);
        }
        quietest = std::min(quietest, ownVoluntarySwitches() - before);
    }
    // Nothing waited for but a stray wait of the thread itself.
    EXPECT_LE(quietest, 2);
    EXPECT_EQ(asked, 0);

    writer.setRootString("PULSE_SERVER", QByteArrayLiteral("unix:/elsewhere/native"));
    EXPECT_TRUE(provider.windowAccess());
    EXPECT_EQ(provider.microphone(), PermissionProvider::Status::authorized);
    EXPECT_EQ(asked, 1);
}
