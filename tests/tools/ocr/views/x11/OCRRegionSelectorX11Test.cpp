// The region selector on a private Xvfb with openbox, driven by xdotool: a
// drag across the two displays cut from the screen gives one global
// rectangle, every way of ending gives the pointer and the keyboard back
// (another client can grab both again) and asks the window that was active
// before to be active again.

#include "platform/x11/X11TestClient.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

using namespace pierlane::testsupport;

namespace region_selector_x11_test {

// The screen is 1280×480; the probe's left display is 640 wide.
constexpr int seam = 640;

class SelectorProbe {
public:
    explicit SelectorProbe(const XServer& server)
    {
        QProcessEnvironment environment = server.environment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(buildPath("pierlane_ocr_selector_probe"), {QString::number(seam)});
    }
    ~SelectorProbe()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void command(const char* line)
    {
        m_process.write(QByteArray(line) + '\n');
        m_process.waitForBytesWritten(5000);
    }

    // The next line the probe prints; empty when none comes in time.
    QByteArray nextLine(int timeoutMs = 15000)
    {
        waitUntil([&] {
            m_output += m_process.readAllStandardOutput();
            return m_output.contains('\n') || m_process.state() == QProcess::NotRunning;
        }, timeoutMs);
        const qsizetype end = m_output.indexOf('\n');
        if (end < 0)
            return {};
        const QByteArray line = m_output.left(end);
        m_output.remove(0, end + 1);
        return line;
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

// _NET_ACTIVE_WINDOW of the root window, as xprop reads it.
quint32 activeWindow(const XServer& server)
{
    QByteArray output;
    if (!server.run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")}, &output))
        return 0;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("window id # (0x[0-9a-fA-F]+)")).match(QString::fromLatin1(output));
    return match.hasMatch() ? match.captured(1).toUInt(nullptr, 16) : 0;
}

// Another client's attempt at the pointer and the keyboard: answers whether
// it got both (and gives them back at once).
class Rival {
public:
    explicit Rival(const QString& display)
    {
        m_xcb = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (!xcb_connection_has_error(m_xcb))
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_xcb)).data->root;
    }
    ~Rival() { xcb_disconnect(m_xcb); }

    // Hears the requests sent to the window manager from now on: they go to
    // the root window for those who follow its substructure.
    void followRequests()
    {
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_xcb, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            m_xcb, xcb_intern_atom(m_xcb, 0, 18, "_NET_ACTIVE_WINDOW"), nullptr);
        m_activeAtom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(atom);
        xcb_flush(m_xcb);
    }

    // The windows asked to be made active since the last call, in order.
    std::vector<xcb_window_t> activationRequests()
    {
        xcb_get_input_focus_reply_t* sync =
            xcb_get_input_focus_reply(m_xcb, xcb_get_input_focus(m_xcb), nullptr); // everything sent so far is in
        std::free(sync);
        std::vector<xcb_window_t> asked;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_xcb)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                if (message->type == m_activeAtom)
                    asked.push_back(message->window);
            }
            std::free(event);
        }
        return asked;
    }

    bool canGrabPointer()
    {
        xcb_grab_pointer_reply_t* reply = xcb_grab_pointer_reply(
            m_xcb,
            xcb_grab_pointer(m_xcb, 0, m_root, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                             XCB_WINDOW_NONE, XCB_CURSOR_NONE, XCB_CURRENT_TIME),
            nullptr);
        const bool got = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        xcb_ungrab_pointer(m_xcb, XCB_CURRENT_TIME);
        xcb_flush(m_xcb);
        return got;
    }

    bool canGrabKeyboard()
    {
        xcb_grab_keyboard_reply_t* reply = xcb_grab_keyboard_reply(
            m_xcb, xcb_grab_keyboard(m_xcb, 0, m_root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr);
        const bool got = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(reply);
        xcb_ungrab_keyboard(m_xcb, XCB_CURRENT_TIME);
        xcb_flush(m_xcb);
        return got;
    }

private:
    xcb_connection_t* m_xcb = nullptr;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_activeAtom = XCB_ATOM_NONE;
};

TEST(OCRRegionSelectorX11, EveryEndingGivesTheGrabsBackAndAsksThePreviousWindowBack)
{
    XServer server(XServer::WindowManager::openbox, {QStringLiteral("1280x480x24")});
    ASSERT_FALSE(server.display().isEmpty());
    ASSERT_TRUE(server.windowManagerRunning());

    X11TestClient client(server.display());
    ASSERT_TRUE(client.ready());
    const xcb_window_t other = client.createWindow(QRect(100, 100, 300, 200), 4242, "Other app");
    client.activate(other);
    ASSERT_TRUE(client.waitUntilHandled([&] { return activeWindow(server) == other; }));

    Rival rival(server.display());
    ASSERT_TRUE(rival.canGrabPointer());
    ASSERT_TRUE(rival.canGrabKeyboard());

    rival.followRequests();
    SelectorProbe probe(server);
    struct Case {
        const char* name;
        QStringList steps; // xdotool command lines, in order
        QByteArray ending;
        // Whether the window that was active before is asked back: not when
        // the user gave the focus to a window meanwhile.
        bool asksBack = true;
    };
    const std::vector<Case> cases{
        {"a drag from the left display onto the right one",
         {QStringLiteral("mousemove 600 100"), QStringLiteral("mousedown 1"), QStringLiteral("mousemove 650 200"),
          QStringLiteral("mousemove 700 300"), QStringLiteral("mouseup 1")},
         "SELECTED 600 100 100 200"},
        {"dragged backwards on the right display",
         {QStringLiteral("mousemove 900 400"), QStringLiteral("mousedown 1"), QStringLiteral("mousemove 850 300"),
          QStringLiteral("mousemove 800 250"), QStringLiteral("mouseup 1")},
         "SELECTED 800 250 100 150"},
        {"Escape", {QStringLiteral("key Escape")}, "CANCELLED"},
        {"letters first, then Escape", {QStringLiteral("key a"), QStringLiteral("key Escape")}, "CANCELLED"},
        {"a right click", {QStringLiteral("mousemove 300 300"), QStringLiteral("click 3")}, "CANCELLED"},
        {"a plain click", {QStringLiteral("mousemove 300 300"), QStringLiteral("click 1")}, "CANCELLED"},
        {"a drag of one pixel across",
         {QStringLiteral("mousemove 300 100"), QStringLiteral("mousedown 1"), QStringLiteral("mousemove 301 300"),
          QStringLiteral("mouseup 1")},
         "CANCELLED"},
        {"the caller cancels", {}, "CANCELLED"},
        {"another window takes the focus", {QStringLiteral("windowfocus %1").arg(other)}, "CANCELLED", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        probe.command("select");
        const QByteArray presented = probe.nextLine();
        ASSERT_TRUE(presented.startsWith("PRESENTED ")) << presented.constData();
        // While the panels are up, the selection holds both.
        EXPECT_FALSE(rival.canGrabPointer());
        EXPECT_FALSE(rival.canGrabKeyboard());

        for (const QString& step : c.steps)
            ASSERT_TRUE(server.xdotool(step.split(QLatin1Char(' ')))) << qPrintable(step);
        if (c.steps.isEmpty())
            probe.command("cancel");
        EXPECT_EQ(probe.nextLine(), c.ending);
        // The answer came after the panel was off the screen: a capture
        // started from it cannot show the panel.
        QByteArray state;
        server.run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::fromLatin1(presented.mid(10))}, &state);
        EXPECT_FALSE(state.contains("IsViewable")) << state.constData();

        EXPECT_TRUE(waitUntil([&] { return rival.canGrabPointer(); }, 5000));
        EXPECT_TRUE(rival.canGrabKeyboard());
        // The window manager was asked to make the other app's window
        // active again (after the panel had asked for itself).
        if (c.asksBack) {
            std::vector<xcb_window_t> asked;
            waitUntil([&] {
                for (xcb_window_t window : rival.activationRequests())
                    asked.push_back(window);
                return !asked.empty() && asked.back() == other;
            }, 5000);
            ASSERT_FALSE(asked.empty());
            EXPECT_EQ(asked.back(), other);
        }
        EXPECT_TRUE(client.waitUntilHandled([&] { return activeWindow(server) == other; }))
            << "active: " << activeWindow(server);
    }
}

} // namespace region_selector_x11_test
