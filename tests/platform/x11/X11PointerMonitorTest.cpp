// Runs against a real X server (Xvfb with openbox, started by the test). The
// pointer is moved by xdotool, a separate client, through the test
// extension's pointer device, as a mouse would move it;
// the monitor follows it without any window of its own and without a grab,
// and only while someone has subscribed.
#include "platform/linux/X11PointerMonitor.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <memory>

using namespace pierlane;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::XServer;

namespace {

class X11PointerMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
        monitor = std::make_unique<X11PointerMonitor>(server.display());
        ASSERT_TRUE(monitor->hasDisplay());
        QObject::connect(monitor.get(), &PointerMonitor::moved, [this] { ++announcements; });
    }

    // Moves the pointer to (x, y) the way a mouse does. A warp, which is all
    // xdotool's absolute move is, moves no device and makes no raw motion:
    // the pointer is warped next to the target and then moved onto it by the
    // test extension's device.
    bool movePointer(int x, int y)
    {
        QProcess process;
        process.setProcessEnvironment(server.environment());
        process.start(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(x - 1), QString::number(y),
                       QStringLiteral("mousemove_relative"), QStringLiteral("1"), QStringLiteral("0")});
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    // Warps the pointer to (x, y) as keyboard pointer tools and window
    // managers do: no device moves.
    bool warpPointer(int x, int y)
    {
        QProcess process;
        process.setProcessEnvironment(server.environment());
        process.start(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    XServer server;
    std::unique_ptr<X11PointerMonitor> monitor;
    QObject holder;
    int announcements = 0;
};

TEST_F(X11PointerMonitorTest, ASubscribedMonitorFollowsAPointerMovedByAnotherClient)
{
    ASSERT_TRUE(monitor->subscribe(&holder));
    EXPECT_TRUE(monitor->isWatching());
    EXPECT_TRUE(monitor->serverSelectsMotion());

    const std::vector<QPoint> targets{{100, 200}, {640, 17}, {3, 700}};
    for (const QPoint& target : targets) {
        const int before = announcements;
        ASSERT_TRUE(movePointer(target.x(), target.y()));
        ASSERT_TRUE(waitUntil([&] { return announcements > before; })) << target.x() << "," << target.y();
        EXPECT_EQ(monitor->position(), std::optional<QPoint>(target));
    }
}

TEST_F(X11PointerMonitorTest, AWarpedPointerIsFollowedAsAMovedOneIs)
{
    ASSERT_TRUE(monitor->subscribe(&holder));
    const std::vector<QPoint> targets{{120, 130}, {500, 767}, {0, 0}};
    for (const QPoint& target : targets) {
        const int before = announcements;
        ASSERT_TRUE(warpPointer(target.x(), target.y()));
        ASSERT_TRUE(waitUntil([&] { return announcements > before; })) << target.x() << "," << target.y();
        EXPECT_EQ(monitor->position(), std::optional<QPoint>(target));
    }
}

TEST_F(X11PointerMonitorTest, NothingIsSelectedOrAnnouncedWithoutASubscription)
{
    // Never subscribed: the server sends nothing.
    EXPECT_FALSE(monitor->isWatching());
    EXPECT_FALSE(monitor->serverSelectsMotion());
    ASSERT_TRUE(movePointer(50, 60));
    // The position can still be read on demand.
    EXPECT_EQ(monitor->position(), std::optional<QPoint>(QPoint(50, 60)));

    ASSERT_TRUE(monitor->subscribe(&holder));
    ASSERT_TRUE(movePointer(70, 80));
    ASSERT_TRUE(waitUntil([&] { return announcements > 0; }));

    // The last subscription gone, the selection goes with it.
    monitor->unsubscribe(&holder);
    EXPECT_FALSE(monitor->isWatching());
    EXPECT_FALSE(monitor->serverSelectsMotion());
    const int before = announcements;
    ASSERT_TRUE(movePointer(90, 100));
    // Had the selection stayed, the motion would now be queued ahead of the
    // replies of the round trips a new subscription makes, and announced.
    ASSERT_TRUE(monitor->subscribe(&holder));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(announcements, before);
}

TEST_F(X11PointerMonitorTest, FollowingLastsAsLongAsAnySubscriberAndEndsWithTheLastOne)
{
    auto first = std::make_unique<QObject>();
    auto second = std::make_unique<QObject>();
    ASSERT_TRUE(monitor->subscribe(first.get()));
    ASSERT_TRUE(monitor->subscribe(second.get()));
    ASSERT_TRUE(monitor->subscribe(second.get())); // twice is once
    EXPECT_EQ(monitor->subscriptionCount(), 2);

    monitor->unsubscribe(first.get());
    EXPECT_TRUE(monitor->serverSelectsMotion());
    const int before = announcements;
    ASSERT_TRUE(movePointer(300, 301));
    ASSERT_TRUE(waitUntil([&] { return announcements > before; }));

    // A subscriber that goes away unsubscribes itself.
    second.reset();
    EXPECT_EQ(monitor->subscriptionCount(), 0);
    EXPECT_FALSE(monitor->isWatching());
    EXPECT_FALSE(monitor->serverSelectsMotion());
}

// Another client on a connection of its own that takes the whole pointer
// the way an open popup or menu does: a mapped window of its own and an
// active grab, through the core protocol or the input extension.
class PointerGrabber {
public:
    explicit PointerGrabber(const QString& display)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const quint32 values[] = {1, XCB_EVENT_MASK_POINTER_MOTION};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 400, 300, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~PointerGrabber()
    {
        ungrab();
        xcb_disconnect(m_connection);
    }
    PointerGrabber(const PointerGrabber&) = delete;
    PointerGrabber& operator=(const PointerGrabber&) = delete;

    bool viewable() const
    {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, m_window), nullptr);
        const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return shown;
    }

    bool grab(bool inputExtension)
    {
        m_inputExtension = inputExtension;
        if (!inputExtension) {
            xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
                m_connection,
                xcb_grab_pointer(m_connection, 0, m_window,
                                 XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_BUTTON_PRESS
                                     | XCB_EVENT_MASK_BUTTON_RELEASE,
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, XCB_CURSOR_NONE,
                                 XCB_CURRENT_TIME),
                nullptr);
            const bool grabbed = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
            std::free(reply);
            return grabbed;
        }
        std::free(xcb_input_xi_query_version_reply(m_connection, xcb_input_xi_query_version(m_connection, 2, 2),
                                                   nullptr));
        // The master pointer, which every pointing device drives.
        xcb_input_xi_query_device_reply_t* devices = xcb_input_xi_query_device_reply(
            m_connection, xcb_input_xi_query_device(m_connection, XCB_INPUT_DEVICE_ALL_MASTER), nullptr);
        if (!devices)
            return false;
        for (auto it = xcb_input_xi_query_device_infos_iterator(devices); it.rem > 0;
             xcb_input_xi_device_info_next(&it)) {
            if (it.data->type == XCB_INPUT_DEVICE_TYPE_MASTER_POINTER) {
                m_device = it.data->deviceid;
                break;
            }
        }
        std::free(devices);
        if (m_device == 0)
            return false;
        const quint32 mask = XCB_INPUT_XI_EVENT_MASK_MOTION | XCB_INPUT_XI_EVENT_MASK_BUTTON_PRESS
            | XCB_INPUT_XI_EVENT_MASK_BUTTON_RELEASE;
        xcb_input_xi_grab_device_reply_t* reply = xcb_input_xi_grab_device_reply(
            m_connection,
            xcb_input_xi_grab_device(m_connection, m_window, XCB_CURRENT_TIME, XCB_CURSOR_NONE, m_device,
                                     XCB_INPUT_GRAB_MODE_22_ASYNC, XCB_INPUT_GRAB_MODE_22_ASYNC,
                                     XCB_INPUT_GRAB_OWNER_NO_OWNER, 1, &mask),
            nullptr);
        const bool grabbed = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        return grabbed;
    }

    // Ends the grab and takes the window away, as a closing popup does.
    void ungrab()
    {
        if (m_inputExtension)
            xcb_input_xi_ungrab_device(m_connection, XCB_CURRENT_TIME, m_device);
        else
            xcb_ungrab_pointer(m_connection, XCB_CURRENT_TIME);
        xcb_unmap_window(m_connection, m_window);
        // A round trip: the server has done both when it answers.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    bool m_inputExtension = false;
    xcb_input_device_id_t m_device = 0;
};

TEST_F(X11PointerMonitorTest, FollowsThePointerWhileAnotherClientGrabsItAndOnceItLetsGo)
{
    ASSERT_TRUE(monitor->subscribe(&holder));
    struct Case {
        const char* name;
        bool inputExtension;
    };
    const Case cases[] = {{"core grab", false}, {"input extension grab", true}};
    int x = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto grabber = std::make_unique<PointerGrabber>(server.display());
        ASSERT_TRUE(waitUntil([&] { return grabber->viewable(); }));
        ASSERT_TRUE(grabber->grab(c.inputExtension));
        // Over the grabbing window and far from it, during the grab and
        // after it.
        for (bool grabbed : {true, false}) {
            SCOPED_TRACE(grabbed ? "while grabbed" : "after the grab");
            if (!grabbed)
                grabber->ungrab();
            for (const QPoint& target : {QPoint(450, 320), QPoint(x += 20, 700)}) {
                const int before = announcements;
                ASSERT_TRUE(movePointer(target.x(), target.y()));
                ASSERT_TRUE(waitUntil([&] { return announcements > before; })) << target.x() << "," << target.y();
                EXPECT_EQ(monitor->position(), std::optional<QPoint>(target));
            }
        }
    }
}

TEST(X11PointerMonitorNoDisplayTest, WithoutADisplayNothingIsFollowed)
{
    X11PointerMonitor monitor(QStringLiteral(":9999"));
    QObject holder;
    EXPECT_FALSE(monitor.hasDisplay());
    EXPECT_FALSE(monitor.subscribe(&holder));
    EXPECT_FALSE(monitor.isSubscribed(&holder));
    EXPECT_FALSE(monitor.isWatching());
    EXPECT_EQ(monitor.position(), std::nullopt);
}

} // namespace
