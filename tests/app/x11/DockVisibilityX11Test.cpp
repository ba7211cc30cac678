// The dock's visibility on a real X server with openbox, driven the way a
// user would: xdotool moves and clicks the pointer, wmctrl makes a window
// full screen and switches desktops, and the test watches the dock panel's
// window from a connection of its own.

#include "app/x11/ShellOnXServer.h"
#include "platform/x11/RunningDock.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

using namespace pierlane::testsupport;

namespace {

constexpr int visibilityScreenWidth = ShellOnXServerTest::screenWidth;
constexpr int visibilityScreenHeight = ShellOnXServerTest::screenHeight;

class DockVisibilityX11Test : public ShellOnXServerTest {
protected:
    // Starts the dock in a fresh home whose welcome was finished, with the
    // given defaults.
    void startDock(const QVariantMap& settings)
    {
        ASSERT_TRUE(startShellOnXServer(m_app, m_server, m_home.path(), settings));
    }

    // Runs an X tool to its end; its standard output, or none on failure.
    std::optional<QString> tool(const QString& program, const QStringList& arguments) const
    {
        return runXTool(m_server, program, arguments);
    }

    // Moves the pointer to (x, y) the way a mouse does: a warp (all that
    // xdotool's absolute move is) moves no device and makes no raw motion,
    // so the pointer is warped next to the target and moved onto it by the
    // test extension's pointer device.
    bool movePointer(int x, int y) const { return movePointerLikeAMouse(m_server, x, y); }

    // An xterm with a title of its own at `geometry`; its window id once it is mapped.
    std::optional<quint32> openTerminal(const QString& title, const QString& geometry)
    {
        return openXTerm(m_server, m_terminals, title, geometry);
    }

    std::optional<quint32> activeWindow() const { return activeXWindow(m_server); }

    // The dock panel's frame on the root window, while it is viewable.
    std::optional<QRect> panelFrame() const
    {
        const std::optional<PanelWindow> panel = markedPanelOnScreen(m_server.display());
        return panel ? std::optional<QRect>(panel->frame) : std::nullopt;
    }

    // The panel is on screen, resting on the bottom edge.
    bool dockShown() const
    {
        const std::optional<QRect> frame = panelFrame();
        return frame && frame->bottom() + 1 <= visibilityScreenHeight
            && frame->bottom() + 1 >= visibilityScreenHeight - 16;
    }
    // Ordered out, or wholly below the screen.
    bool dockAway() const
    {
        const std::optional<QRect> frame = panelFrame();
        return !frame || frame->top() >= visibilityScreenHeight;
    }

    // The frames of the dock's viewable pop-up windows (override-redirect
    // windows of PierLane, such as a widget's details) of at least `minimum`.
    QList<QRect> popups(const QSize& minimum) const
    {
        QList<QRect> found;
        xcb_connection_t* connection = xcb_connect(m_server.display().toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return found;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
        const int count = tree ? xcb_query_tree_children_length(tree) : 0;
        const xcb_window_t* children = tree ? xcb_query_tree_children(tree) : nullptr;
        for (int i = 0; i < count; ++i) {
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, children[i]), nullptr);
            const bool candidate = attributes && attributes->override_redirect
                && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!candidate)
                continue;
            xcb_get_property_reply_t* wmClass = xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, children[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64),
                nullptr);
            const QByteArray classes = wmClass ? QByteArray(static_cast<const char*>(xcb_get_property_value(wmClass)),
                                                            xcb_get_property_value_length(wmClass))
                                               : QByteArray();
            std::free(wmClass);
            if (!classes.toLower().contains("pierlane"))
                continue;
            xcb_get_geometry_reply_t* geometry =
                xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr);
            if (geometry && geometry->width >= minimum.width() && geometry->height >= minimum.height())
                found.append(QRect(geometry->x, geometry->y, geometry->width, geometry->height));
            std::free(geometry);
        }
        std::free(tree);
        xcb_disconnect(connection);
        return found;
    }

    std::string appOutput() { return m_app.readAllStandardError().toStdString(); }

    // The outer frame of a managed window (its client area grown by the
    // window manager's frame extents), as xwininfo and xprop read it.
    std::optional<QRect> outerFrame(quint32 window) const
    {
        const QString id = QString::number(window);
        const std::optional<QString> info = tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
        const std::optional<QString> extents =
            tool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
        if (!info || !extents)
            return std::nullopt;
        const auto number = [&](const char* label) {
            return QRegularExpression(QString::fromLatin1(label) + QStringLiteral(":\\s*(-?\\d+)"))
                .match(*info)
                .captured(1)
                .toInt();
        };
        const QRegularExpressionMatch frame =
            QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(*extents);
        if (!frame.hasMatch())
            return std::nullopt;
        const QRect client(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                           number("Height"));
        return client.adjusted(-frame.captured(1).toInt(), -frame.captured(3).toInt(), frame.captured(2).toInt(),
                               frame.captured(4).toInt());
    }

    // The first work area the window manager announces (_NET_WORKAREA).
    std::optional<QRect> workArea() const
    {
        const std::optional<QString> area = tool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(area.value_or(QString()));
        if (!match.hasMatch())
            return std::nullopt;
        return QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                     match.captured(4).toInt());
    }

    // Whether the dock panel's window carries a strut (xprop prints "not
    // found" for a missing property).
    bool panelHasStrut() const
    {
        const std::optional<PanelWindow> panel = markedPanel(m_server.display());
        if (!panel)
            return false;
        const std::optional<QString> strut = tool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(panel->id),
                                                                          QStringLiteral("_NET_WM_STRUT_PARTIAL")});
        return strut && strut->contains(QLatin1Char('='));
    }
};

TEST_F(DockVisibilityX11Test, AShownDockKeepsItsEdgeClearOfMaximisedWindowsAndAnAutoHidingOneKeepsNone)
{
    struct Case {
        const char* name;
        bool autoHide;
    };
    const std::vector<Case> cases{{"shown", false}, {"auto-hiding, revealed at the edge", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(movePointer(visibilityScreenWidth / 2, 300));
        startDock({{QStringLiteral("autoHideDock"), c.autoHide}});
        if (c.autoHide) {
            ASSERT_TRUE(movePointer(visibilityScreenWidth / 2, visibilityScreenHeight - 2));
        }
        std::optional<QRect> dock;
        ASSERT_TRUE(waitUntil([&] {
            if (c.autoHide)
                movePointer(visibilityScreenWidth / 2 + 1, visibilityScreenHeight - 2);
            return (dock = panelFrame()).has_value() && dock->bottom() + 1 == visibilityScreenHeight;
        }, 30000)) << appOutput();

        // A terminal maximised by the window manager: its frame ends on the
        // dock's top edge, or at the screen's bottom when the dock keeps no edge.
        const std::optional<quint32> terminal =
            openTerminal(QStringLiteral("pierlane-maximised"), QStringLiteral("60x10+100+100"));
        ASSERT_TRUE(terminal);
        ASSERT_TRUE(tool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), QString::number(*terminal),
                                                    QStringLiteral("-b"), QStringLiteral("add,maximized_vert,maximized_horz")}));
        const int bottom = c.autoHide ? visibilityScreenHeight : dock->top();
        std::optional<QRect> maximised;
        // (A terminal grows in whole lines: a little short of the edge is full.)
        EXPECT_TRUE(waitUntil([&] {
            maximised = outerFrame(*terminal);
            return maximised && maximised->bottom() + 1 <= bottom && maximised->bottom() + 1 > bottom - 24
                && maximised->width() == visibilityScreenWidth;
        }, 10000)) << "terminal " << (maximised ? maximised->bottom() + 1 : -1) << ", dock top " << dock->top();
        EXPECT_EQ(workArea(), QRect(0, 0, visibilityScreenWidth, bottom));
        EXPECT_EQ(panelHasStrut(), !c.autoHide);
        if (c.autoHide) {
            EXPECT_TRUE(dockShown()); // still up while it keeps nothing
        }

        stopGently(m_app);
        endTerminals();
    }
}

TEST_F(DockVisibilityX11Test, AutoHideRevealsAtTheEdgeHidesAfterLeavingAndLetsEdgeClicksThrough)
{
    ASSERT_TRUE(movePointer(visibilityScreenWidth / 2, 300));
    // A terminal along the bottom edge, and another one above that has the focus.
    const std::optional<quint32> bottom = openTerminal(QStringLiteral("pierlane-bottom"), QStringLiteral("160x8+0-0"));
    ASSERT_TRUE(bottom);
    const std::optional<quint32> top = openTerminal(QStringLiteral("pierlane-top"), QStringLiteral("80x8+0+0"));
    ASSERT_TRUE(top);
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == top; }, 10000));

    startDock({{QStringLiteral("autoHideDock"), true}});

    // The pointer at the bottom edge reveals the dock.
    ASSERT_TRUE(movePointer(visibilityScreenWidth / 2, visibilityScreenHeight - 2));
    ASSERT_TRUE(waitUntil([&] {
        // Motion keeps coming while the dock starts, as it would from a hand.
        movePointer(visibilityScreenWidth / 2 + 1, visibilityScreenHeight - 2);
        movePointer(visibilityScreenWidth / 2, visibilityScreenHeight - 2);
        return dockShown();
    }, 30000)) << appOutput();

    // On the dock it stays; leaving hides it after the hide delay.
    ASSERT_TRUE(movePointer(visibilityScreenWidth / 2, visibilityScreenHeight - 20));
    ASSERT_TRUE(movePointer(visibilityScreenWidth / 2, 300));
    EXPECT_TRUE(dockShown()); // not at once: the hide delay runs first
    EXPECT_TRUE(waitUntil([&] { return dockAway(); }, 10000)) << appOutput();

    // A click at the bottom edge while the dock is hidden reaches the
    // terminal under the pointer: nothing of the dock's catches it.
    ASSERT_EQ(activeWindow(), top);
    // (The press follows the warp at once, before the dock that the warp
    // brings up is on screen; a dock that is up rightly takes the click.)
    ASSERT_TRUE(tool(QStringLiteral("xdotool"),
                     {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(visibilityScreenWidth / 3),
                      QString::number(visibilityScreenHeight - 1), QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == bottom; }, 10000))
        << "active " << activeWindow().value_or(0) << " bottom " << *bottom;
    // And the same edge brings the dock back.
    EXPECT_TRUE(waitUntil([&] { return dockShown(); }, 10000)) << appOutput();
}

TEST_F(DockVisibilityX11Test, AutoHideRevealsForAPointerWarpedToTheEdge)
{
    ASSERT_TRUE(movePointer(visibilityScreenWidth / 2, 300));
    startDock({{QStringLiteral("autoHideDock"), true}});

    // Up once by a hand's motion, then hidden again: the dock is following.
    ASSERT_TRUE(movePointer(visibilityScreenWidth / 2, visibilityScreenHeight - 2));
    ASSERT_TRUE(waitUntil([&] {
        movePointer(visibilityScreenWidth / 2 + 1, visibilityScreenHeight - 2);
        movePointer(visibilityScreenWidth / 2, visibilityScreenHeight - 2);
        return dockShown();
    }, 30000)) << appOutput();
    ASSERT_TRUE(movePointer(visibilityScreenWidth / 2, 300));
    ASSERT_TRUE(waitUntil([&] { return dockAway(); }, 10000)) << appOutput();

    // A warp to the edge, as keyboard pointer tools and window managers
    // move the pointer: no device moves, and the dock comes up all the same.
    ASSERT_TRUE(tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                                 QString::number(visibilityScreenWidth / 2 + 40),
                                                 QString::number(visibilityScreenHeight - 1)}));
    EXPECT_TRUE(waitUntil([&] { return dockShown(); }, 10000)) << appOutput();

    // And a warp away lets it hide.
    ASSERT_TRUE(tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                                 QString::number(visibilityScreenWidth / 2), QStringLiteral("200")}));
    EXPECT_TRUE(waitUntil([&] { return dockAway(); }, 10000)) << appOutput();
}

TEST_F(DockVisibilityX11Test, FullScreenWithdrawsTheDockAnEdgeDwellRevealsItAndADesktopSwitchBringsItBack)
{
    ASSERT_TRUE(movePointer(visibilityScreenWidth / 2, 300));
    startDock({});
    ASSERT_TRUE(waitUntil([&] { return dockShown(); }, 20000)) << appOutput();

    // A terminal made full screen withdraws the dock.
    const std::optional<quint32> terminal = openTerminal(QStringLiteral("pierlane-full"), QStringLiteral("80x20+100+100"));
    ASSERT_TRUE(terminal);
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == terminal; }, 10000));
    ASSERT_TRUE(tool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), QString::number(*terminal),
                                                QStringLiteral("-b"), QStringLiteral("add,fullscreen")}));
    EXPECT_TRUE(waitUntil([&] { return dockAway(); }, 10000)) << appOutput();
    ASSERT_TRUE(movePointer(visibilityScreenWidth / 2, 310));
    EXPECT_TRUE(dockAway());

    // Resting at the bottom edge reveals it over the full-screen window.
    ASSERT_TRUE(movePointer(visibilityScreenWidth / 2, visibilityScreenHeight - 2));
    EXPECT_TRUE(waitUntil([&] { return dockShown(); }, 10000)) << appOutput();

    // Another desktop, without the full-screen window: the dock is there.
    ASSERT_TRUE(movePointer(visibilityScreenWidth / 2, 300));
    ASSERT_TRUE(tool(QStringLiteral("wmctrl"), {QStringLiteral("-s"), QStringLiteral("1")}));
    EXPECT_TRUE(waitUntil([&] { return dockShown(); }, 10000)) << appOutput();

    // Back on the first desktop the full-screen window keeps it away.
    ASSERT_TRUE(tool(QStringLiteral("wmctrl"), {QStringLiteral("-s"), QStringLiteral("0")}));
    EXPECT_TRUE(waitUntil([&] { return dockAway(); }, 10000)) << appOutput();
}

TEST_F(DockVisibilityX11Test, TheFrontWindowMovedOrResizedOverTheDockHidesItAndAwayBringsItBack)
{
    ASSERT_TRUE(movePointer(visibilityScreenWidth / 2, 300));
    const std::optional<quint32> terminal =
        openTerminal(QStringLiteral("pierlane-overlap"), QStringLiteral("80x10+100+40"));
    ASSERT_TRUE(terminal);
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == terminal; }, 10000));
    startDock({{QStringLiteral("dockHideOverlap"), true}});
    ASSERT_TRUE(waitUntil([&] { return dockShown(); }, 20000)) << appOutput();
    const QString id = QString::number(*terminal);

    // Nothing but the window itself changes: no pointer motion, no new
    // active window, no desktop switch. The window's own events bring the
    // change in.
    struct Step {
        const char* name;
        QString program;
        QStringList arguments;
        bool expectedAway;
    };
    const std::vector<Step> steps{
        {"moved over the dock", QStringLiteral("xdotool"),
         {QStringLiteral("windowmove"), QStringLiteral("--sync"), id, QStringLiteral("300"),
          QString::number(visibilityScreenHeight - 120)},
         true},
        {"moved away", QStringLiteral("xdotool"),
         {QStringLiteral("windowmove"), QStringLiteral("--sync"), id, QStringLiteral("100"), QStringLiteral("40")},
         false},
        {"resized down over the dock", QStringLiteral("wmctrl"),
         {QStringLiteral("-i"), QStringLiteral("-r"), id, QStringLiteral("-e"),
          QStringLiteral("0,100,40,600,%1").arg(visibilityScreenHeight - 60)},
         true},
        {"resized back", QStringLiteral("wmctrl"),
         {QStringLiteral("-i"), QStringLiteral("-r"), id, QStringLiteral("-e"), QStringLiteral("0,100,40,600,200")},
         false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(tool(step.program, step.arguments));
        EXPECT_TRUE(waitUntil([&] { return step.expectedAway ? dockAway() : dockShown(); }, 10000)) << appOutput();
        ASSERT_EQ(activeWindow(), terminal);
    }
}

TEST_F(DockVisibilityX11Test, ADesktopSwitchClosesAnOpenWidgetDetailsPopoverAndTheDockFollows)
{
    ASSERT_TRUE(movePointer(visibilityScreenWidth / 2, 300));
    startDock({});
    ASSERT_TRUE(waitUntil([&] { return dockShown(); }, 20000)) << appOutput();
    std::optional<QRect> dock;
    ASSERT_TRUE(waitUntil([&] { return (dock = panelFrame()).has_value() && dock->bottom() + 1 == visibilityScreenHeight; }, 5000));

    // The standard dock begins with its clock: a tap opens its details above the dock.
    const QSize popoverSize(120, 80);
    bool opened = false;
    for (int x = dock->left() + 40; x < dock->left() + 240 && !opened; x += 40) {
        ASSERT_TRUE(movePointer(x, dock->center().y()));
        ASSERT_TRUE(tool(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")}));
        opened = waitUntil([&] { return !popups(popoverSize).isEmpty(); }, 3000);
    }
    ASSERT_TRUE(opened) << "no widget details opened";
    ASSERT_LE(popups(popoverSize).first().bottom(), dock->top());

    // Another desktop: the details close and the dock is there.
    ASSERT_TRUE(tool(QStringLiteral("wmctrl"), {QStringLiteral("-s"), QStringLiteral("1")}));
    EXPECT_TRUE(waitUntil([&] { return popups(popoverSize).isEmpty(); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return dockShown(); }, 10000)) << appOutput();
    EXPECT_EQ(tool(QStringLiteral("xdotool"), {QStringLiteral("get_desktop")}), QStringLiteral("1"));
}

} // namespace
