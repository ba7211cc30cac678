// Runs against a real X server: Xvfb with openbox, started by the test. Xvfb
// runs no compositor; the test plays one by taking the compositor selection
// and announcing blur on the root window, as compositing managers do.
// Changes of the compositor arrive as notices on the event loop: the tests
// wait for them (the wait only bounds a hang) and check what arrived.

#include "platform/linux/X11WindowCompositing.h"
#include "platform/x11/X11CompositorClient.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QList>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::X11CompositorClient;
using pierlane::testsupport::XServer;

namespace {

// The notices of `compositing`, in order.
struct Notices {
    QObject receiver;
    QList<bool> received;

    explicit Notices(WindowCompositing& compositing)
    {
        QObject::connect(&compositing, &WindowCompositing::compositorRunningChanged, &receiver,
                         [this](bool running) { received.append(running); });
    }
    bool waitFor(qsizetype count)
    {
        return waitUntil([&] { return received.size() >= count; });
    }
};

TEST(X11WindowCompositing, ReadsTheCompositorVisualsBlurAndShapeOfARealDisplay)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    X11CompositorClient client(server.display());
    ASSERT_TRUE(client.ready());
    X11WindowCompositing compositing(server.display());
    ASSERT_TRUE(compositing.connected());

    // The compositor: absent on a bare Xvfb, present while the selection is owned.
    EXPECT_FALSE(compositing.compositorRunning());
    client.ownCompositorSelection(true);
    EXPECT_TRUE(compositing.compositorRunning());
    client.ownCompositorSelection(false);
    EXPECT_FALSE(compositing.compositorRunning());

    // The visual: the root visual has no alpha, a 32-bit one has.
    ASSERT_NE(client.visualOfDepth(32), 0u) << "the server offers no 32-bit visual";
    const xcb_window_t plain = client.window(24);
    const xcb_window_t argb = client.window(32);
    EXPECT_FALSE(compositing.hasAlphaVisual(plain));
    EXPECT_TRUE(compositing.hasAlphaVisual(argb));
    EXPECT_FALSE(compositing.hasAlphaVisual(0x7ffffff)); // no such window

    // Blur: offered once announced; the request is set and withdrawn on the window.
    EXPECT_FALSE(compositing.blurOffered());
    client.announceBlur();
    EXPECT_TRUE(compositing.blurOffered());
    EXPECT_FALSE(compositing.blurBehind(argb));
    compositing.setBlurBehind(argb, true);
    EXPECT_TRUE(compositing.blurBehind(argb));
    EXPECT_FALSE(compositing.blurBehind(plain));
    compositing.setBlurBehind(argb, false);
    EXPECT_FALSE(compositing.blurBehind(argb));

    // The shape: a rounded outline is read back from the server as set, and
    // clearing it gives the window its rectangle back.
    EXPECT_FALSE(compositing.shape(plain).has_value());
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, 300, 60), 16, 16);
    const QRegion rounded(outline.toFillPolygon().toPolygon());
    compositing.setShape(plain, rounded);
    const std::optional<QRegion> read = compositing.shape(plain);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->xored(rounded).isEmpty());
    EXPECT_FALSE(read->contains(QPoint(1, 1)));
    EXPECT_TRUE(read->contains(QPoint(150, 30)));
    compositing.setShape(plain, std::nullopt);
    EXPECT_FALSE(compositing.shape(plain).has_value());
}

TEST(X11WindowCompositing, AnnouncesACompositorThatStartsAndLeaves)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    X11WindowCompositing compositing(server.display());
    ASSERT_TRUE(compositing.followsCompositor());

    enum class Leave { givesUpTheSelection, destroysItsWindow, exits };
    struct Case {
        const char* name;
        Leave leave;
    };
    const std::vector<Case> cases{
        {"gives up the selection", Leave::givesUpTheSelection},
        {"destroys its window", Leave::destroysItsWindow},
        {"exits", Leave::exits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Notices notices(compositing);
        auto compositor = std::make_unique<X11CompositorClient>(server.display());
        ASSERT_TRUE(compositor->ready());
        compositor->ownCompositorSelection(true);
        ASSERT_TRUE(notices.waitFor(1));
        EXPECT_EQ(notices.received, QList<bool>{true});
        EXPECT_TRUE(compositing.compositorRunning());

        switch (c.leave) {
        case Leave::givesUpTheSelection:
            compositor->ownCompositorSelection(false);
            break;
        case Leave::destroysItsWindow:
            compositor->destroyOwner();
            break;
        case Leave::exits:
            compositor.reset();
            break;
        }
        ASSERT_TRUE(notices.waitFor(2));
        EXPECT_EQ(notices.received, QList<bool>({true, false}));
        EXPECT_FALSE(compositing.compositorRunning());
    }
}

// Reads on the backend's own connection, so that every notice the server sent
// it before is in hand, then lets the event loop handle them.
void settle(X11WindowCompositing& compositing)
{
    compositing.compositorRunning();
    QCoreApplication::processEvents();
}

TEST(X11WindowCompositing, AnnouncesOnlyARealChangeOfTheCompositor)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    X11WindowCompositing compositing(server.display());
    ASSERT_TRUE(compositing.followsCompositor());
    Notices notices(compositing);
    QCoreApplication::processEvents(); // what the backend scheduled when it opened
    X11CompositorClient first(server.display());
    X11CompositorClient second(server.display());
    ASSERT_TRUE(first.ready() && second.ready());

    // A reader's round trip takes the notice off the socket before the event
    // loop sees it there: it still comes.
    first.ownCompositorSelection(true);
    EXPECT_TRUE(compositing.compositorRunning());
    ASSERT_TRUE(notices.waitFor(1));
    EXPECT_EQ(notices.received, QList<bool>{true});

    // Another compositor replacing the first, and selections other than this
    // screen's compositor selection changing hands, are no change: had any
    // been announced, it would stand before the compositor's leaving.
    second.ownCompositorSelection(true);
    settle(compositing);
    first.ownSelection("_NET_WM_CM_S1", true);
    settle(compositing);
    first.ownSelection("PIERLANE_TEST_SELECTION", true);
    first.ownSelection("PIERLANE_TEST_SELECTION", false);
    settle(compositing);
    second.ownCompositorSelection(false);
    ASSERT_TRUE(notices.waitFor(2));
    EXPECT_EQ(notices.received, QList<bool>({true, false}));

    // A compositor that ran before the backend opened is known from the
    // start: its leaving is the first notice.
    first.ownCompositorSelection(true);
    X11WindowCompositing later(server.display());
    Notices laterNotices(later);
    settle(later);
    EXPECT_TRUE(laterNotices.received.isEmpty());
    first.ownCompositorSelection(false);
    ASSERT_TRUE(laterNotices.waitFor(1));
    EXPECT_EQ(laterNotices.received, QList<bool>{false});
}

TEST(X11WindowCompositing, AnUnreachableDisplayAnswersNothing)
{
    X11WindowCompositing compositing(QStringLiteral(":99999"));
    EXPECT_FALSE(compositing.connected());
    EXPECT_FALSE(compositing.followsCompositor());
    EXPECT_FALSE(compositing.compositorRunning());
    EXPECT_FALSE(compositing.hasAlphaVisual(1));
    EXPECT_FALSE(compositing.blurOffered());
    compositing.setShape(1, QRegion(0, 0, 10, 10));
    EXPECT_FALSE(compositing.shape(1).has_value());
}

} // namespace
