// The "Show on" preference on a real X server with openbox: the running dock
// is started with "dockSpacePolicy" set, the test switches desktops with
// wmctrl and reads the dock panel's _NET_WM_DESKTOP from a connection of
// its own.

#include "app/x11/ShellOnXServer.h"
#include "platform/x11/RunningDock.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>

using namespace pierlane::testsupport;

namespace {

constexpr int spacePolicyScreenWidth = 1024;
constexpr int spacePolicyScreenHeight = 768;
constexpr quint32 spacePolicyEveryDesktop = 0xFFFFFFFFu;

struct SpacePolicyCase {
    const char* name;
    const char* policy;
    // The panel's desktop on desktop 0, and after switching to desktop 1.
    quint32 desktopBefore;
    quint32 desktopAfter;
};

class DockSpacePolicyX11Test : public ::testing::TestWithParam<SpacePolicyCase> {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_server.display().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(m_server.windowManagerRunning());
        ASSERT_TRUE(m_home.isValid());
    }

    void TearDown() override { stopGently(m_app); }

    void startDock(const QVariantMap& settings)
    {
        ASSERT_TRUE(startShellOnXServer(m_app, m_server, m_home.path(), settings));
    }

    std::optional<QString> tool(const QString& program, const QStringList& arguments) const
    {
        return runXTool(m_server, program, arguments);
    }

    // A 32-bit CARDINAL of a window, read with the test's own connection.
    std::optional<quint32> cardinal(quint32 window, const char* name) const
    {
        xcb_connection_t* connection = xcb_connect(m_server.display().toLocal8Bit().constData(), nullptr);
        std::optional<quint32> value;
        if (!xcb_connection_has_error(connection)) {
            xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr);
            if (atom && atom->atom != XCB_ATOM_NONE) {
                xcb_get_property_reply_t* reply = xcb_get_property_reply(
                    connection, xcb_get_property(connection, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, 1),
                    nullptr);
                if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
                    value = *static_cast<const quint32*>(xcb_get_property_value(reply));
                std::free(reply);
            }
            std::free(atom);
        }
        xcb_disconnect(connection);
        return value;
    }

    // A property's 32-bit values (at most 64), read with the test's own
    // connection; empty when it is missing or of another type.
    QList<quint32> values(quint32 window, const char* name, xcb_atom_t type) const
    {
        xcb_connection_t* connection = xcb_connect(m_server.display().toLocal8Bit().constData(), nullptr);
        QList<quint32> list;
        if (!xcb_connection_has_error(connection)) {
            const xcb_atom_t property = atom(connection, name);
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, window, property, type, 0, 64), nullptr);
            if (reply && reply->type == type && reply->format == 32) {
                const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
                for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                    list.append(data[i]);
            }
            std::free(reply);
        }
        xcb_disconnect(connection);
        return list;
    }

    // The atoms for names, as the test's own connection sees them.
    QList<quint32> atoms(const QList<const char*>& names) const
    {
        xcb_connection_t* connection = xcb_connect(m_server.display().toLocal8Bit().constData(), nullptr);
        QList<quint32> list;
        if (!xcb_connection_has_error(connection)) {
            for (const char* name : names)
                list.append(atom(connection, name));
        }
        xcb_disconnect(connection);
        return list;
    }

    static xcb_atom_t atom(xcb_connection_t* connection, const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    std::optional<quint32> rootCardinal(const char* name) const
    {
        xcb_connection_t* connection = xcb_connect(m_server.display().toLocal8Bit().constData(), nullptr);
        const bool ok = !xcb_connection_has_error(connection);
        const xcb_window_t root = ok ? xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root : 0;
        xcb_disconnect(connection);
        return ok ? cardinal(root, name) : std::nullopt;
    }

    // The viewable dock panel's desktop, resting on the bottom edge.
    std::optional<quint32> shownPanelDesktop() const
    {
        const std::optional<PanelWindow> panel = markedPanel(m_server.display());
        if (!panel || panel->frame.height() <= 0)
            return std::nullopt;
        return cardinal(panel->id, "_NET_WM_DESKTOP");
    }

    std::string appOutput() { return m_app.readAllStandardError().toStdString(); }

    // Starts the dock with the case's policy on a server of two desktops or
    // more, the pointer on the middle of the screen, away from the panel's
    // edge. The coverage version marks the one-time move to every desktop as
    // done, so the stored policy stands.
    void startDockWithThePolicy(const SpacePolicyCase& c)
    {
        ASSERT_TRUE(tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"),
                                                     QString::number(spacePolicyScreenWidth / 2), QStringLiteral("300")}));
        ASSERT_TRUE(waitUntil([&] { return rootCardinal("_NET_NUMBER_OF_DESKTOPS").value_or(0) >= 2; }, 10000))
            << "openbox offers fewer than two desktops";
        ASSERT_NO_FATAL_FAILURE(startDock({{QStringLiteral("dockSpacePolicy"), QString::fromLatin1(c.policy)},
                                           {QStringLiteral("dockSpaceCoverageVersion"), 1}}));
    }

    XServer m_server{XServer::WindowManager::openbox,
                     {QStringLiteral("%1x%2x24").arg(spacePolicyScreenWidth).arg(spacePolicyScreenHeight)}};
    QTemporaryDir m_home;
    QProcess m_app;
};

TEST_P(DockSpacePolicyX11Test, ThePanelJoinsTheDesktopsThePreferenceNames)
{
    const SpacePolicyCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startDockWithThePolicy(c));

    std::optional<quint32> desktop;
    EXPECT_TRUE(waitUntil([&] { return (desktop = shownPanelDesktop()) == c.desktopBefore; }, 20000))
        << "desktop " << (desktop ? qint64(*desktop) : -1) << "\n" << appOutput();

    ASSERT_TRUE(tool(QStringLiteral("wmctrl"), {QStringLiteral("-s"), QStringLiteral("1")}));
    ASSERT_TRUE(waitUntil([&] { return rootCardinal("_NET_CURRENT_DESKTOP") == 1u; }, 10000));
    // The panel is viewable on desktop 1 and carries the expected desktop.
    EXPECT_TRUE(waitUntil([&] { return (desktop = shownPanelDesktop()) == c.desktopAfter; }, 10000))
        << "desktop " << (desktop ? qint64(*desktop) : -1) << "\n" << appOutput();

    // And back: on desktop 0 again it is there as well.
    ASSERT_TRUE(tool(QStringLiteral("wmctrl"), {QStringLiteral("-s"), QStringLiteral("0")}));
    EXPECT_TRUE(waitUntil([&] { return (desktop = shownPanelDesktop()) == c.desktopBefore; }, 10000))
        << "desktop " << (desktop ? qint64(*desktop) : -1) << "\n" << appOutput();
}

// The launched dock's panel, once mapped and managed, carries every hint the
// dock writes on it before the map: the dock type first, above the other
// windows and out of taskbars and pagers, its desktop, the panel marker, and
// the strut that keeps the edge beneath it (from its top to the screen's
// bottom, over its columns).
TEST_P(DockSpacePolicyX11Test, TheLaunchedPanelCarriesEveryHintItWasGivenBeforeTheMap)
{
    const SpacePolicyCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startDockWithThePolicy(c));

    std::optional<PanelWindow> panel;
    ASSERT_TRUE(waitUntil([&] {
        panel = markedPanelOnScreen(m_server.display());
        return panel && panel->frame.bottom() + 1 == spacePolicyScreenHeight
            && !values(panel->id, "WM_STATE", atoms({"WM_STATE"}).value(0)).isEmpty()
            && !values(panel->id, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL).isEmpty();
    }, 20000)) << appOutput();
    const QRect frame = panel->frame;
    ASSERT_GT(frame.width(), 0);
    ASSERT_LT(frame.top(), spacePolicyScreenHeight);

    const QList<quint32> named = atoms({"_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR",
                                        "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_STICKY"});
    ASSERT_EQ(named.size(), 5);
    const QList<quint32> types = values(panel->id, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM);
    ASSERT_FALSE(types.isEmpty());
    EXPECT_EQ(types.first(), named[0]);

    const QList<quint32> states = values(panel->id, "_NET_WM_STATE", XCB_ATOM_ATOM);
    EXPECT_TRUE(states.contains(named[1])) << "above";
    EXPECT_TRUE(states.contains(named[2])) << "skip taskbar";
    EXPECT_TRUE(states.contains(named[3])) << "skip pager";
    // STICKY says "every desktop" too: never on a panel kept on one. (Once
    // the window is managed its state is the window manager's, and openbox
    // keeps only the desktop number for every desktop.)
    if (c.desktopBefore != spacePolicyEveryDesktop) {
        EXPECT_FALSE(states.contains(named[4])) << "sticky";
    }

    EXPECT_EQ(values(panel->id, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL), QList<quint32>{c.desktopBefore});
    EXPECT_EQ(values(panel->id, "_PIERLANE_DOCK_PANEL", XCB_ATOM_CARDINAL), QList<quint32>{1});

    const quint32 kept = quint32(spacePolicyScreenHeight - frame.top());
    const auto left = quint32(frame.left());
    const auto right = quint32(frame.right());
    EXPECT_EQ(values(panel->id, "_NET_WM_STRUT_PARTIAL", XCB_ATOM_CARDINAL),
              (QList<quint32>{0, 0, 0, kept, 0, 0, 0, 0, 0, 0, left, right}))
        << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    EXPECT_EQ(values(panel->id, "_NET_WM_STRUT", XCB_ATOM_CARDINAL), (QList<quint32>{0, 0, 0, kept}));
}

INSTANTIATE_TEST_SUITE_P(Policies, DockSpacePolicyX11Test,
                         ::testing::Values(SpacePolicyCase{"all", "all", spacePolicyEveryDesktop,
                                                           spacePolicyEveryDesktop},
                                           SpacePolicyCase{"active", "active", 0, 1}),
                         [](const ::testing::TestParamInfo<SpacePolicyCase>& info) {
                             return std::string(info.param.name);
                         });


// A shown panel moved from every desktop to the current one goes through
// the window manager: it ends on desktop 0 without STICKY, and is no longer
// viewable on desktop 1.
TEST(DockSpacePolicyX11Role, AShownPanelMovedToTheCurrentDesktopStaysThere)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";

    QProcess probe;
    QProcessEnvironment environment = server.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(buildPath("pierlane_dock_panel_probe"),
                {QStringLiteral("312"), QStringLiteral("708"), QStringLiteral("400"), QStringLiteral("60"),
                 QStringLiteral("--active-desktop")});
    QByteArray output;
    waitUntil([&] {
        output += probe.readAllStandardOutput();
        return output.contains('\n') || probe.state() == QProcess::NotRunning;
    }, 20000);
    const QList<QByteArray> words = output.trimmed().split(' ');
    bool ok = false;
    const xcb_window_t panel = words.size() == 2 && words.first() == "MAPPED" ? words.last().toUInt(&ok) : 0;
    ASSERT_TRUE(ok) << output.constData();

    xcb_connection_t* connection = xcb_connect(server.display().toLocal8Bit().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(connection));
    const auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    };
    const auto values = [connection](xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
        QList<quint32> list;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, type, 0, 64), nullptr);
        if (reply && reply->format == 32) {
            const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i)
                list.append(data[i]);
        }
        std::free(reply);
        return list;
    };
    const auto viewable = [connection, panel] {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, panel), nullptr);
        const bool result = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        return result;
    };
    const xcb_atom_t desktopAtom = atom("_NET_WM_DESKTOP");
    const xcb_atom_t stateAtom = atom("_NET_WM_STATE");
    const xcb_atom_t sticky = atom("_NET_WM_STATE_STICKY");

    EXPECT_TRUE(waitUntil([&] { return values(panel, desktopAtom, XCB_ATOM_CARDINAL) == QList<quint32>{0}; }, 10000))
        << "desktop " << (values(panel, desktopAtom, XCB_ATOM_CARDINAL).value(0, 77));
    EXPECT_FALSE(values(panel, stateAtom, XCB_ATOM_ATOM).contains(sticky));
    EXPECT_TRUE(viewable());

    ASSERT_TRUE(server.setDesktop(1));
    EXPECT_TRUE(waitUntil([&] { return !viewable(); }, 10000)) << "the panel followed to desktop 1";
    ASSERT_TRUE(server.setDesktop(0));
    EXPECT_TRUE(waitUntil([&] { return viewable(); }, 10000));

    xcb_disconnect(connection);
    probe.terminate();
    if (!probe.waitForFinished(5000)) {
        probe.kill();
        probe.waitForFinished(5000);
    }
}

} // namespace
