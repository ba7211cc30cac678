// The notch panel on a real X server with openbox, driven the way a user
// would: xdotool moves the pointer and clicks, and the test reads the notch
// window's input region from a connection of its own. The notch window is an
// override-redirect window of PierLane hanging from the top edge, centred.

#include "app/x11/ShellOnXServer.h"
#include "platform/x11/RunningDock.h"
#include "platform/x11/XServer.h"
#include "widgets/live/FocusSession.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegion>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantMap>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

constexpr int notchScreenWidth = ShellOnXServerTest::screenWidth;
constexpr int notchScreenHeight = ShellOnXServerTest::screenHeight;

// The notch window: its frame on the root window and its input region
// (window coordinates).
struct NotchWindowReading {
    xcb_window_t id = 0;
    QRect frame;
    QRegion input;
};

class NotchPanelX11Test : public ShellOnXServerTest {
protected:
    // Starts PierLane in a fresh home whose welcome was finished, with the
    // notch switched on.
    void startWithNotch()
    {
        ASSERT_TRUE(startShellOnXServer(m_app, m_server, m_home.path(),
                                        {{QStringLiteral("companionNotchEnabled"), true}}));
    }

    std::optional<QString> tool(const QString& program, const QStringList& arguments) const
    {
        return runXTool(m_server, program, arguments);
    }

    // A warp moves no device and makes no raw motion: the pointer is warped
    // next to the target and moved onto it by the test pointer device.
    bool movePointer(int x, int y) const { return movePointerLikeAMouse(m_server, x, y); }

    bool clickAt(int x, int y) const
    {
        return movePointer(x, y)
            && tool(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")}).has_value();
    }

    std::optional<quint32> openTerminal(const QString& title, const QString& geometry)
    {
        return openXTerm(m_server, m_terminals, title, geometry);
    }

    std::optional<quint32> activeWindow() const { return activeXWindow(m_server); }

    // The viewable override-redirect window of PierLane whose top is the
    // screen's top edge and which is centred on the screen.
    std::optional<NotchWindowReading> notchWindow() const
    {
        xcb_connection_t* connection = xcb_connect(m_server.display().toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return std::nullopt;
        }
        std::optional<NotchWindowReading> reading;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
        const int count = tree ? xcb_query_tree_children_length(tree) : 0;
        const xcb_window_t* children = tree ? xcb_query_tree_children(tree) : nullptr;
        for (int i = 0; i < count && !reading; ++i) {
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
            if (geometry && geometry->y == 0 && std::abs(geometry->x + geometry->width / 2 - notchScreenWidth / 2) <= 2) {
                NotchWindowReading found;
                found.id = children[i];
                found.frame = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
                xcb_shape_get_rectangles_reply_t* rectangles = xcb_shape_get_rectangles_reply(
                    connection, xcb_shape_get_rectangles(connection, children[i], XCB_SHAPE_SK_INPUT), nullptr);
                if (rectangles) {
                    const xcb_rectangle_t* list = xcb_shape_get_rectangles_rectangles(rectangles);
                    const int length = xcb_shape_get_rectangles_rectangles_length(rectangles);
                    for (int r = 0; r < length; ++r)
                        found.input += QRect(list[r].x, list[r].y, list[r].width, list[r].height);
                    std::free(rectangles);
                }
                reading = found;
            }
            std::free(geometry);
        }
        std::free(tree);
        xcb_disconnect(connection);
        return reading;
    }

    // PierLane's viewable override-redirect windows of the side action
    // items' size (32 x 32), with their input regions.
    QList<NotchWindowReading> actionItemWindows() const
    {
        QList<NotchWindowReading> found;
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
            xcb_get_geometry_reply_t* geometry =
                xcb_get_geometry_reply(connection, xcb_get_geometry(connection, children[i]), nullptr);
            if (geometry && geometry->width == 32 && geometry->height == 32) {
                NotchWindowReading item;
                item.id = children[i];
                item.frame = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
                xcb_shape_get_rectangles_reply_t* rectangles = xcb_shape_get_rectangles_reply(
                    connection, xcb_shape_get_rectangles(connection, children[i], XCB_SHAPE_SK_INPUT), nullptr);
                if (rectangles) {
                    const xcb_rectangle_t* list = xcb_shape_get_rectangles_rectangles(rectangles);
                    const int length = xcb_shape_get_rectangles_rectangles_length(rectangles);
                    for (int r = 0; r < length; ++r)
                        item.input += QRect(list[r].x, list[r].y, list[r].width, list[r].height);
                    std::free(rectangles);
                }
                found.append(item);
            }
            std::free(geometry);
        }
        std::free(tree);
        xcb_disconnect(connection);
        return found;
    }

    // The window that has the keyboard focus.
    std::optional<xcb_window_t> focusedWindow() const
    {
        xcb_connection_t* connection = xcb_connect(m_server.display().toLocal8Bit().constData(), nullptr);
        std::optional<xcb_window_t> focus;
        if (!xcb_connection_has_error(connection)) {
            xcb_get_input_focus_reply_t* reply =
                xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
            if (reply)
                focus = reply->focus;
            std::free(reply);
        }
        xcb_disconnect(connection);
        return focus;
    }

    // The input region's extent on the root window.
    std::optional<QRect> inputExtent() const
    {
        const std::optional<NotchWindowReading> window = notchWindow();
        if (!window || window->input.isEmpty())
            return std::nullopt;
        return window->input.boundingRect().translated(window->frame.topLeft());
    }
    bool resting() const
    {
        const std::optional<QRect> extent = inputExtent();
        return extent && extent->height() <= 40 && extent->width() <= 200;
    }
    bool open() const
    {
        const std::optional<QRect> extent = inputExtent();
        return extent && extent->height() >= 150 && extent->width() >= 400;
    }

    std::string appOutput() { return m_app.readAllStandardError().toStdString(); }
};

TEST_F(NotchPanelX11Test, HoveringTheTopCentreOpensTheNotchLeavingClosesItAndClicksBesideItPassThrough)
{
    ASSERT_TRUE(movePointer(notchScreenWidth / 2, 400));
    // A terminal beside the notch, under the room the open notch takes, and
    // another one away from it that has the focus.
    const std::optional<quint32> under = openTerminal(QStringLiteral("pierlane-under"), QStringLiteral("30x12+300+0"));
    ASSERT_TRUE(under);
    const std::optional<quint32> away = openTerminal(QStringLiteral("pierlane-away"), QStringLiteral("40x8+500+500"));
    ASSERT_TRUE(away);
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == away; }, 10000));

    startWithNotch();
    ASSERT_TRUE(waitUntil([&] { return resting(); }, 30000)) << appOutput();
    const NotchWindowReading atRest = *notchWindow();
    // The window at rest is the resting outline (84 x 28), not the room of
    // the open notch, whose square a compositor's shadow would show; only
    // the outline takes input.
    EXPECT_EQ(atRest.frame, QRect(470, 0, 84, 28));
    EXPECT_TRUE(atRest.input.contains(QPoint(notchScreenWidth / 2, 10) - atRest.frame.topLeft()));

    // The pointer resting at the top centre opens the notch: the input
    // region grows to the open outline.
    ASSERT_TRUE(movePointer(notchScreenWidth / 2, 6));
    EXPECT_TRUE(waitUntil([&] {
        // (Two pixels on, so that the warp next to the target always moves
        // the pointer: xdotool waits for a warp that changes nothing.)
        movePointer(notchScreenWidth / 2 + 2, 6);
        return open();
    }, 10000)) << appOutput();
    // Opening on hover leaves the keyboard with the application in front.
    const std::optional<NotchWindowReading> opened = notchWindow();
    ASSERT_TRUE(opened);
    EXPECT_NE(focusedWindow(), std::optional<xcb_window_t>(opened->id));
    EXPECT_EQ(activeWindow(), away);

    // Leaving closes it again.
    ASSERT_TRUE(movePointer(notchScreenWidth / 2, 600));
    EXPECT_TRUE(waitUntil([&] {
        movePointer(notchScreenWidth / 2 + 2, 600);
        return resting();
    }, 10000)) << appOutput();

    // A click beside the closed notch, where the open one hangs, reaches the
    // terminal beneath it.
    const QPoint beside(308, 60);
    ASSERT_FALSE(atRest.input.contains(beside - atRest.frame.topLeft()));
    ASSERT_EQ(activeWindow(), away);
    ASSERT_TRUE(clickAt(beside.x(), beside.y()));
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == under; }, 10000))
        << "active " << activeWindow().value_or(0) << " under " << *under;
}

TEST_F(NotchPanelX11Test, AFileDragFromAnotherApplicationWidensTheRestingNotchBeforeTouchingItAndDrops)
{
    ASSERT_TRUE(movePointer(notchScreenWidth / 2, 400));
    startWithNotch();
    ASSERT_TRUE(waitUntil([&] { return resting(); }, 30000)) << appOutput();
    const QRect restingExtent = *inputExtent();

    // A file to drag, offered by a program of its own at the top-left corner.
    const QString dragged = m_home.filePath(QStringLiteral("dragged.txt"));
    {
        QFile file(dragged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("notch");
    }
    const QString bodyFile = m_home.filePath(QStringLiteral("dragged.urilist"));
    {
        QFile file(bodyFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QUrl::fromLocalFile(dragged).toEncoded() + "\r\n");
    }
    QProcess source;
    QProcessEnvironment sourceEnvironment = m_server.environment();
    sourceEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    source.setProcessEnvironment(sourceEnvironment);
    source.setStandardErrorFile(QProcess::nullDevice());
    source.start(buildPath("pierlane_drag_source"), {QStringLiteral("pierlane-notch-drag"), bodyFile});
    ASSERT_TRUE(source.waitForStarted(10000));
    QByteArray said;
    const auto sourceSaid = [&](const QByteArray& prefix) {
        said += source.readAllStandardOutput();
        for (const QByteArray& line : said.split('\n')) {
            if (line.startsWith(prefix))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(waitUntil([&] { return sourceSaid("ready"); }, 15000));
    bool pressed = false;
    for (int attempt = 0; attempt < 5 && !pressed; ++attempt) {
        movePointer(40, 40);
        tool(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")});
        pressed = waitUntil([&] { return sourceSaid("pressed"); }, 3000);
        if (!pressed)
            tool(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
    }
    ASSERT_TRUE(pressed) << "the drag source never got the press; said: " << said.toStdString();

    // Beside the resting outline, inside its drop zone: the notch turns into
    // the drop target, wider than at rest, before the pointer touches it.
    const int besideX = restingExtent.left() - 24;
    int step = 0;
    const bool widened = waitUntil([&] {
        movePointer(besideX - (step++ % 3) * 2, 12);
        const std::optional<QRect> extent = inputExtent();
        // (The drop zone alone spans 172 px; the drop target's outline 252.)
        return extent && extent->width() >= 240;
    }, 10000);
    EXPECT_TRUE(widened) << "source said: " << said.toStdString();
    // The notch's acceptance reaches the source in answer to a position
    // message, which can come a little after the notch widened: the pointer
    // keeps moving inside the zone until the source reports it.
    EXPECT_TRUE(waitUntil([&] {
        movePointer(besideX - (step++ % 3) * 2, 12);
        return sourceSaid("action copy");
    }, 10000)) << "source said: " << said.toStdString();

    // Dropping hands the file over; the notch goes back to rest.
    tool(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
    EXPECT_TRUE(waitUntil([&] { return sourceSaid("result "); }, 15000)) << said.toStdString();
    EXPECT_TRUE(sourceSaid("result copy")) << said.toStdString();
    ASSERT_TRUE(movePointer(notchScreenWidth / 2, 600));
    EXPECT_TRUE(waitUntil([&] {
        movePointer(notchScreenWidth / 2 + 2, 600);
        return resting();
    }, 10000)) << appOutput();

    source.closeWriteChannel();
    if (!source.waitForFinished(5000)) {
        source.kill();
        source.waitForFinished(5000);
    }
}

TEST_F(NotchPanelX11Test, ARunningFocusTimerStandsBesideTheRestingNotchAndAClickOnItOpensTheNotch)
{
    ASSERT_TRUE(movePointer(notchScreenWidth / 2, 400));
    // A focus timer that runs for another twenty minutes.
    FocusSession running;
    running.duration = 25 * 60;
    running.remaining = 20 * 60;
    running.deadline = FocusSession::referenceSeconds(QDateTime::currentDateTimeUtc().addSecs(20 * 60));
    const QByteArray session = running.encoded();
    ASSERT_TRUE(startShellOnXServer(m_app, m_server, m_home.path(),
                                    {{QStringLiteral("companionNotchEnabled"), true},
                                     {QStringLiteral("focusSession"), session}}));
    ASSERT_TRUE(waitUntil([&] { return resting(); }, 30000)) << appOutput();
    const QRect notch = *inputExtent();

    // The focus item stands on the right of the resting notch, 8 px away,
    // its centre half the notch band below the top.
    // Its input shape follows its mapping at once; the reading waits for both.
    std::optional<NotchWindowReading> item;
    ASSERT_TRUE(waitUntil([&] {
        item.reset();
        for (const NotchWindowReading& window : actionItemWindows()) {
            if (window.frame.left() > notch.right())
                item = window;
        }
        return item && !item->input.contains(QPoint(0, 0));
    }, 10000)) << appOutput();
    EXPECT_NEAR(item->frame.left(), notch.right() + 1 + 8, 2);
    EXPECT_NEAR(item->frame.center().y(), std::min(notch.height(), 42) / 2, 2);
    // Only the round item takes clicks: its centre does, its corners not.
    EXPECT_TRUE(item->input.contains(QPoint(16, 16)));
    EXPECT_FALSE(item->input.contains(QPoint(0, 0)));
    EXPECT_FALSE(item->input.contains(QPoint(31, 31)));

    // A click on it opens the notch, and the item steps aside while it is
    // open.
    ASSERT_TRUE(clickAt(item->frame.center().x(), item->frame.center().y()));
    EXPECT_TRUE(waitUntil([&] { return open(); }, 10000)) << appOutput();
    EXPECT_TRUE(waitUntil([&] {
        for (const NotchWindowReading& window : actionItemWindows()) {
            if (window.id == item->id)
                return false;
        }
        return true;
    }, 10000));
}

// Appends `lines` to the file at `path`, making its folder as needed.
bool appendLines(const QString& path, const QByteArrayList& lines)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return false;
    for (const QByteArray& line : lines)
        file.write(line + "\n");
    return true;
}

QByteArray rolloutLine(const char* type, const char* turn)
{
    const QByteArray now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
    return R"({"timestamp":")" + now + R"(","type":"event_msg","payload":{"type":")" + type + R"(","turn_id":")" + turn
           + R"("}})";
}

TEST_F(NotchPanelX11Test, AgentChipsRestBesideTheNotchOnTheUsageTabAndFollowTheLogWithinAPoll)
{
    ASSERT_TRUE(movePointer(notchScreenWidth / 2, 400));
    // A Codex session waiting for an approval, logged before the start.
    const QString day = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy/MM/dd"));
    const QString rollout = m_home.filePath(QStringLiteral(".codex/sessions/") + day
                                            + QStringLiteral("/rollout-trial-0199aa11.jsonl"));
    const QByteArray now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
    ASSERT_TRUE(appendLines(rollout, {R"({"timestamp":")" + now
                                          + R"(","type":"session_meta","payload":{"id":"0199aa11","cwd":"/w/web"}})",
                                      rolloutLine("task_started", "A"), rolloutLine("exec_approval_request", "A")}));
    ASSERT_TRUE(startShellOnXServer(m_app, m_server, m_home.path(),
                                    {{QStringLiteral("companionNotchEnabled"), true},
                                     {QStringLiteral("notchHomeActivity"), QStringLiteral("AI usage")}}));
    ASSERT_TRUE(waitUntil([&] { return resting(); }, 30000)) << appOutput();

    // Opened once, the notch shows its usage tab and rests on it afterwards:
    // the waiting session's chips widen the resting notch.
    ASSERT_TRUE(waitUntil([&] {
        movePointer(notchScreenWidth / 2 + 2, 6);
        return open();
    }, 10000)) << appOutput();
    ASSERT_TRUE(movePointer(notchScreenWidth / 2, 600));
    const auto withChips = [&] {
        const std::optional<QRect> extent = inputExtent();
        return extent && extent->height() <= 40 && extent->width() >= 212;
    };
    EXPECT_TRUE(waitUntil([&] {
        movePointer(notchScreenWidth / 2 + 2, 600);
        return withChips();
    }, 20000)) << appOutput();

    // The turn ends: at the next poll no session is active and the notch
    // narrows; a new turn brings the chips back at the poll after.
    ASSERT_TRUE(appendLines(rollout, {rolloutLine("task_complete", "A")}));
    EXPECT_TRUE(waitUntil([&] { return resting(); }, 6000)) << appOutput();
    ASSERT_TRUE(appendLines(rollout, {rolloutLine("task_started", "B"), rolloutLine("exec_command_begin", "B")}));
    EXPECT_TRUE(waitUntil(withChips, 6000)) << appOutput();

    // A click on the chip opens the notch.
    const QRect extent = *inputExtent();
    const int chipsCentre = extent.left() + 8 + (extent.width() - 16 - 4) / 4;
    ASSERT_TRUE(clickAt(chipsCentre, extent.center().y()));
    EXPECT_TRUE(waitUntil([&] { return open(); }, 10000)) << appOutput();
}

} // namespace
