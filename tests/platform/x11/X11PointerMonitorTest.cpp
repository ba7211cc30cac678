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
