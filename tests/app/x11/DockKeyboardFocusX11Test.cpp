// The dock panel's text field and tooltips on a real X server with openbox:
// a probe process shows a dock panel holding the dock's search field and a
// button with a tooltip; a terminal has the focus; the test clicks, types
// and hovers through the test extension (xdotool), as a person would, and
// watches the focus and the windows from connections of its own.

#include "app/x11/ShellOnXServer.h"
#include "platform/x11/X11WindowProbe.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRect>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>

using namespace pierlane::testsupport;

namespace {

// The panel: centred on the 1024 x 768 screen, resting on its bottom edge;
// the field on its left half, the button on its right half.
const QRect focusPanelFrame(312, 708, 400, 60);
const QPoint focusFieldCentre(412, 738);
const QPoint focusButtonCentre(612, 738);

class DockKeyboardFocusX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_server.display().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(m_server.windowManagerRunning()) << "openbox did not start";
        ASSERT_TRUE(movePointerLikeAMouse(m_server, 100, 100));
        m_terminal = openXTerm(m_server, m_terminals, QStringLiteral("pierlane-typing"), QStringLiteral("80x10+0+0"));
        ASSERT_TRUE(m_terminal) << "the terminal did not come up";
        ASSERT_TRUE(waitUntil([&] { return activeXWindow(m_server) == m_terminal; }, 10000))
            << "the terminal did not get the focus";

        m_probe = std::make_unique<X11WindowProbe>(
            m_server, "pierlane_dock_panel_probe",
            QStringList{QString::number(focusPanelFrame.x()), QString::number(focusPanelFrame.y()),
                        QString::number(focusPanelFrame.width()), QString::number(focusPanelFrame.height()),
                        QStringLiteral("--field")});
        m_panel = m_probe->waitForWindow();
        ASSERT_TRUE(m_panel) << "the panel was not mapped";
        // Showing the panel takes nothing from the terminal.
        ASSERT_EQ(activeXWindow(m_server), m_terminal);
    }

    void TearDown() override
    {
        m_probe.reset();
        for (QProcess* terminal : std::as_const(m_terminals)) {
            terminal->kill();
            terminal->waitForFinished(5000);
            delete terminal;
        }
    }

    bool xdotool(const QStringList& arguments) const
    {
        return runXTool(m_server, QStringLiteral("xdotool"), arguments).has_value();
    }

    // The window with the X input focus.
    std::optional<quint32> inputFocus() const
    {
        xcb_connection_t* connection = xcb_connect(m_server.display().toLocal8Bit().constData(), nullptr);
        std::optional<quint32> focus;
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

    // Viewable override-redirect windows of PierLane's probe (its tooltips).
    int probePopups() const
    {
        int found = 0;
        xcb_connection_t* connection = xcb_connect(m_server.display().toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return 0;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
        const int count = tree ? xcb_query_tree_children_length(tree) : 0;
        const xcb_window_t* children = tree ? xcb_query_tree_children(tree) : nullptr;
        for (int i = 0; i < count; ++i) {
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, children[i]), nullptr);
            const bool candidate =
                attributes && attributes->override_redirect && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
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
            if (classes.contains("pierlane_dock_panel_probe"))
                ++found;
        }
        std::free(tree);
        xcb_disconnect(connection);
        return found;
    }

    XServer m_server{XServer::WindowManager::openbox, {QStringLiteral("1024x768x24")}};
    QList<QProcess*> m_terminals;
    std::optional<quint32> m_terminal;
    std::unique_ptr<X11WindowProbe> m_probe;
    std::optional<xcb_window_t> m_panel;
};

TEST_F(DockKeyboardFocusX11Test, AClickedFieldTakesTheTypingAndEscapeGivesTheKeyboardBack)
{
    ASSERT_TRUE(movePointerLikeAMouse(m_server, focusFieldCentre.x(), focusFieldCentre.y()));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(waitUntil([&] { return inputFocus() == m_panel; }, 10000))
        << "focus " << inputFocus().value_or(0) << " panel " << *m_panel;

    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                         QStringLiteral("weather")}));
    EXPECT_TRUE(waitUntil([&] { return m_probe->output().contains("TEXT weather\n"); }, 10000))
        << m_probe->output().toStdString();

    // Escape ends the editing: the terminal has the keyboard again.
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(waitUntil([&] { return activeXWindow(m_server) == m_terminal; }, 10000))
        << "active " << activeXWindow(m_server).value_or(0) << " terminal " << *m_terminal;
    EXPECT_NE(inputFocus(), m_panel);

    // Keys typed now go to the terminal, not to the field.
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("x")}));
    EXPECT_FALSE(waitUntil([&] { return m_probe->output().contains("TEXT weatherx"); }, 1000))
        << m_probe->output().toStdString();
}

TEST_F(DockKeyboardFocusX11Test, AClickElsewhereInThePanelGivesTheKeyboardBack)
{
    ASSERT_TRUE(movePointerLikeAMouse(m_server, focusFieldCentre.x(), focusFieldCentre.y()));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(waitUntil([&] { return inputFocus() == m_panel; }, 10000));

    ASSERT_TRUE(movePointerLikeAMouse(m_server, focusButtonCentre.x(), focusButtonCentre.y()));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(waitUntil([&] { return activeXWindow(m_server) == m_terminal; }, 10000))
        << "active " << activeXWindow(m_server).value_or(0) << " terminal " << *m_terminal;
}

TEST_F(DockKeyboardFocusX11Test, ATooltipShowsOnHoverWhileAnotherWindowIsActive)
{
    ASSERT_EQ(probePopups(), 0);
    // Onto the button, then resting there: the tooltip comes after a pause.
    ASSERT_TRUE(movePointerLikeAMouse(m_server, focusButtonCentre.x(), focusButtonCentre.y()));
    EXPECT_TRUE(waitUntil([&] { return probePopups() > 0; }, 10000));
    // Hovering took nothing from the terminal.
    EXPECT_EQ(activeXWindow(m_server), m_terminal);
}

} // namespace

namespace {

// The running dock, with its web search field, while a terminal has the
// keyboard: the field found and read back as a screen reader does.
class DockSearchFieldShellX11Test : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_shell.missing(), ""); }

    void TearDown() override
    {
        stopGently(m_shell.app);
        for (QProcess* terminal : std::as_const(m_terminals)) {
            terminal->kill();
            terminal->waitForFinished(5000);
            delete terminal;
        }
    }

    ScreenReadShell m_shell;
    QList<QProcess*> m_terminals;
};

TEST_F(DockSearchFieldShellX11Test, TextTypedIntoTheDocksSearchFieldArrivesAndEscapeHandsTheKeyboardBack)
{
    const QString fieldName = QStringLiteral("Search the web in your default browser");
    ASSERT_TRUE(movePointerLikeAMouse(m_shell.server, 100, 100));
    const std::optional<quint32> terminal =
        openXTerm(m_shell.server, m_terminals, QStringLiteral("pierlane-shell-typing"), QStringLiteral("80x10+0+0"));
    ASSERT_TRUE(terminal);
    ASSERT_TRUE(waitUntil([&] { return activeXWindow(m_shell.server) == terminal; }, 10000));

    m_shell.plantDock({pierlane::WidgetKind::search});
    ASSERT_TRUE(m_shell.launch()) << "no dock window; exit " << m_shell.app.exitCode();
    const std::optional<QRect> field = m_shell.find(fieldName);
    ASSERT_TRUE(field) << "no search field on screen";
    ASSERT_EQ(activeXWindow(m_shell.server), terminal) << "the dock took the keyboard by itself";

    ASSERT_TRUE(m_shell.clickAt(field->center()));
    // Keys go to whichever window has the keyboard when they are pressed, as
    // for a person typing: the dock's, once the window manager has handed it
    // over.
    ASSERT_TRUE(waitUntil([&] { return activeXWindow(m_shell.server) != terminal; }, 15000))
        << "the click on the field at " << field->center().x() << "," << field->center().y()
        << " gave the dock no keyboard; the field is now at "
        << m_shell.reader.where(fieldName).value_or(QRect()).center().x() << ","
        << m_shell.reader.where(fieldName).value_or(QRect()).center().y();
    ASSERT_TRUE(runXTool(m_shell.server, QStringLiteral("xdotool"),
                         {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                          QStringLiteral("tide tables")}));
    EXPECT_TRUE(waitUntil([&] { return m_shell.reader.text(fieldName) == QStringLiteral("tide tables"); }, 15000))
        << "the field holds \"" << m_shell.reader.text(fieldName).value_or(QStringLiteral("?")).toStdString() << "\"";

    ASSERT_TRUE(runXTool(m_shell.server, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(waitUntil([&] { return activeXWindow(m_shell.server) == terminal; }, 10000))
        << "active " << activeXWindow(m_shell.server).value_or(0) << " terminal " << *terminal;
}

} // namespace
