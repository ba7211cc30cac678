// The tests' private X server: once it says its window manager runs, a
// client's first window is put on screen by the manager at once, with no
// later event needed to wake the manager up.
#include "platform/x11/XServer.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <QRect>

#include <cstdlib>

using pierlane::testsupport::waitUntil;
using pierlane::testsupport::XServer;

namespace xservertest {

// A fresh server with the manager of the case, and a client's first window
// on it (200 x 100 at 10,10, not yet mapped).
class XServerManagerTest : public ::testing::TestWithParam<XServer::WindowManager> {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(server.windowManagerRunning()) << "the window manager did not start";
        connection = xcb_connect(server.display().toLocal8Bit().constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(connection));
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        window = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 10, 10, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    }

    void TearDown() override
    {
        if (connection)
            xcb_disconnect(connection);
    }

    XServer server{GetParam()};
    xcb_connection_t* connection = nullptr;
    xcb_window_t window = XCB_WINDOW_NONE;
};

TEST_P(XServerManagerTest, AWindowMappedAsSoonAsTheManagerRunsIsManagedWithoutAnotherEvent)
{
    xcb_map_window(connection, window);
    xcb_flush(connection);

    // From here on the test only reads, which sends the manager no event:
    // the map request alone has to get the window on screen.
    const auto viewable = [&] {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
        const bool result = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return result;
    };
    EXPECT_TRUE(waitUntil(viewable, 10000)) << "the manager left the first window unmapped";
}

// The server's readiness check leaves nothing behind: a window the next
// client makes (with the same id, as the server hands a closed client's ids
// to the next one) takes the sizes that client asks for and no other.
TEST_P(XServerManagerTest, TheNextClientsWindowTakesOnlyTheSizesItAsksFor)
{
    // The resize of an unmapped window goes through the manager, which
    // carries out what it holds in order: once this one has come through,
    // so has everything held before it.
    const uint32_t height = 150;
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_HEIGHT, &height);
    xcb_flush(connection);
    const auto geometry = [&] {
        xcb_get_geometry_reply_t* reply =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        const QRect result = reply ? QRect(reply->x, reply->y, reply->width, reply->height) : QRect();
        std::free(reply);
        return result;
    };
    EXPECT_TRUE(waitUntil([&] { return geometry().height() == 150; }, 10000)) << "the manager left the resize";
    const QRect taken = geometry();
    EXPECT_EQ(taken, QRect(10, 10, 200, 150))
        << taken.width() << "x" << taken.height() << "+" << taken.x() << "+" << taken.y();
}

INSTANTIATE_TEST_SUITE_P(Managers, XServerManagerTest,
                         ::testing::Values(XServer::WindowManager::openbox, XServer::WindowManager::fluxbox),
                         [](const ::testing::TestParamInfo<XServer::WindowManager>& info) {
                             return std::string(info.param == XServer::WindowManager::fluxbox ? "fluxbox"
                                                                                                : "openbox");
                         });

} // namespace xservertest
