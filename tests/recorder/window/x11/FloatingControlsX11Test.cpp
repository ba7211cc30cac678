// The floating recording controls on a real X server with an EWMH window
// manager (Xvfb and openbox): a probe process shows the panel on the xcb
// platform while another client's window has the focus, and the test reads
// back what the window manager and the display show, takes the display as a
// recording does, and drags the panel by its grip with xdotool.

#include "platform/linux/X11ScreenFrameStream.h"
#include "platform/x11/X11TestClient.h"
#include "platform/x11/X11WindowProbe.h"
#include "platform/x11/X11WindowReader.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <cstdlib>
#include <mutex>
#include <optional>

using namespace pierlane;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::X11TestClient;
using pierlane::testsupport::X11WindowProbe;
using pierlane::testsupport::X11WindowReader;
using pierlane::testsupport::XServer;

namespace {

xcb_window_t focusOf(const X11WindowReader& x)
{
    // xcb hands over replies as malloc'd memory that the caller frees. A failed request gives a
    // null reply, which counts as no focus here, and freeing null is harmless.
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr);
    const xcb_window_t focus = reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    return focus;
}

std::optional<xcb_window_t> activeWindow(const X11WindowReader& x)
{
    // This is the active window as the window manager publishes it on the root window, whereas
    // focusOf() asks the X server itself. The two can differ, so the tests look at both.
    const QList<quint32> active = x.values(x.root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    return active.isEmpty() ? std::nullopt : std::optional<xcb_window_t>(active.first());
}

// Pixels of `colour` inside `area` of `image`.
int pixelsOf(const QImage& image, const QRect& area, QRgb colour)
{
    int count = 0;
    // Clipping keeps the scan line reads inside the image. An area wholly outside leaves an empty
    // rectangle, whose bottom lies above its top, so the loops do not run and the count is 0.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Pixels are read as 32-bit values. The top byte is masked off on both sides because it
        // carries no colour, and each match adds 1.
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += (line[x] & 0xFFFFFFu) == (colour & 0xFFFFFFu);
    }
    return count;
}

// One complete frame of the whole display, leaving out `excluded`.
QImage takeOf(X11ScreenFrameStreams& streams, quint32 display, const QList<quint32>& excluded)
{
    ScreenStreamConfiguration configuration;
    configuration.target = ScreenStreamConfiguration::Target::display;
    configuration.id = display;
    // This is the size of the test screen, so a pixel of the picture has the same coordinates as
    // on the display and window frames can be used on it unchanged.
    configuration.size = QSize(1024, 768);
    // A drawn cursor could cover pixels that the test counts.
    configuration.showsCursor = false;
    configuration.excludedWindows = excluded;
    std::unique_ptr<ScreenFrameStream> stream = streams.createStream(configuration);
    if (!stream)
        return {};
    // Frames may be delivered on another thread, so last is touched only under this mutex.
    std::mutex mutex;
    QImage last;
    const bool started = stream->start(
        [&](const ScreenFrame& frame) {
            if (frame.status == ScreenFrame::Status::idle)
                return;
            std::lock_guard lock(mutex);
            // A deep copy keeps the pixels valid after the callback has returned, whatever the
            // stream does with its buffer.
            last = frame.image.copy();
        },
        [](const ScreenCaptureError&) {});
    if (!started)
        return {};
    // If no frame comes within ten seconds the result stays null, which the callers assert
    // against.
    waitUntil([&] {
        std::lock_guard lock(mutex);
        return !last.isNull();
    }, 10000);
    // The callbacks refer to mutex and last, and stream was declared before them and is destroyed
    // after them. Stopping here ends the deliveries before those two go away.
    stream->stop();
    std::lock_guard lock(mutex);
    return last;
}

class FloatingControlsX11 : public testing::Test {
protected:
    // The order matters: the server and window manager must be up before a window can be
    // activated. A failed ASSERT in SetUp makes gtest skip the test body.
    void SetUp() override
    {
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";
        ASSERT_TRUE(x.ok());
        ASSERT_TRUE(client.ready());
        // An EWMH window manager sets this property on the root window when it takes charge. Its
        // process can be running before that, and an activation request sent too early might go
        // unanswered.
        ASSERT_TRUE(waitUntil(
            [&] { return !x.values(x.root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).isEmpty(); }, 15000));
        // Another application's window, red from edge to edge, has the focus.
        other = colouredWindow(QRect(0, 0, 1024, 768), red);
        client.activate(other);
        ASSERT_TRUE(client.waitUntilHandled([&] { return activeWindow(x) == other; }));
        ASSERT_TRUE(folder.isValid());
    }

    // Needs no event handling of its own: the X server fills the window with its background pixel
    // whenever it is exposed. The pixel value goes in unconverted, so 0xFF0000 is red on the usual
    // 24-bit TrueColor visual.
    xcb_window_t colouredWindow(const QRect& frame, uint32_t pixel)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x.get())).data;
        const xcb_window_t window = xcb_generate_id(x.get());
        const uint32_t values[] = {pixel};
        xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, window, screen->root, int16_t(frame.x()),
                          int16_t(frame.y()), uint16_t(frame.width()), uint16_t(frame.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
        const char title[] = "Other application";
        // The length leaves out the terminating zero, since X text properties carry their own
        // length.
        xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof(title) - 1, title);
        xcb_map_window(x.get(), window);
        // xcb buffers requests, so without the flush the window might not be created until some
        // later call.
        xcb_flush(x.get());
        return window;
    }

    // Runs in the server's environment so that it acts on the test display. It blocks for up to
    // ten seconds and returns false if the program is missing, takes too long or exits with an
    // error.
    bool xdotool(const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(server.environment());
        process.start(QStringLiteral("xdotool"), arguments);
        return process.waitForFinished(10000) && process.exitCode() == 0;
    }
    bool pointAt(const QPoint& point) const
    {
        return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
    }

    // Reads the decimal ids the probe wrote, one a line. The final newline leaves an empty last
    // piece, which is skipped. A file that cannot be opened gives an empty list, so the test then
    // fails on the missing panel id.
    QList<quint32> excludedWindows() const
    {
        QFile file(folder.filePath(QStringLiteral("excluded")));
        QList<quint32> ids;
        if (!file.open(QIODevice::ReadOnly))
            return ids;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                ids.append(line.toUInt());
        return ids;
    }

    static constexpr QRgb red = 0xFF0000;
    // The reader and the client connect to this server's display, so it must be constructed before
    // them and destroyed after them.
    XServer server;
    X11WindowReader x{server.display()};
    X11TestClient client{server.display()};
    QTemporaryDir folder;
    xcb_window_t other = XCB_WINDOW_NONE;
};

TEST_F(FloatingControlsX11, MapsAboveWithoutTakingTheFocusAndIsLeftOutOfTakes)
{
    X11WindowProbe probe(server, "pierlane_floating_controls_probe",
                         {QStringLiteral("--excluded"), folder.filePath(QStringLiteral("excluded"))},
                         [](QProcessEnvironment& environment) {
                             // The probe is not handed the session bus of the desktop that runs
                             // the tests, so that desktop's services cannot influence the panel.
                             environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
                         });
    const std::optional<xcb_window_t> shown = probe.waitForWindow();
    ASSERT_TRUE(shown) << "the panel was not mapped: " << probe.output().constData();
    const xcb_window_t panel = *shown;

    const std::optional<X11WindowReader::Attributes> attributes = x.attributes(panel);
    ASSERT_TRUE(attributes);
    EXPECT_TRUE(attributes->viewable);
    // The window manager has to manage the panel: an override-redirect window would bypass it, and
    // the state checked below would mean nothing.
    EXPECT_FALSE(attributes->overrideRedirect);
    EXPECT_EQ(x.text(panel, "_NET_WM_NAME"), QByteArray("Recorder floating controls"));
    // Kept above the other application's window, which keeps the focus.
    EXPECT_TRUE(waitUntil([&] {
        return x.values(panel, "_NET_WM_STATE", XCB_ATOM_ATOM).contains(x.atom("_NET_WM_STATE_ABOVE"));
    }, 5000));
    client.nudge();
    // A late change of focus cannot be waited for when none is expected, so it gets a fixed time
    // to appear before the two checks.
    pierlane::testsupport::spinFor(300);
    EXPECT_EQ(activeWindow(x), std::optional<xcb_window_t>(other));
    EXPECT_NE(focusOf(x), panel);
    // Bottom centre of the 1024 × 768 screen, 28 above its bottom edge.
    EXPECT_EQ(x.frame(panel), QRect(512 - 106, 768 - 28 - 72, 212, 72));

    // Our captures leave the panel out: the stream told to leave out what
    // the registry marks shows the red window where the panel is.
    const QList<quint32> excluded = excludedWindows();
    // The probe writes this file before it prints the window id, so the list is complete by now.
    EXPECT_TRUE(excluded.contains(panel));
    X11ScreenFrameStreams streams(server.display());
    const std::optional<ScreenShareableContent> content = streams.shareableContent();
    ASSERT_TRUE(content && !content->displays.isEmpty());
    const quint32 display = content->displays.first().id;
    // Inside the strip, clear of its rounded ends.
    const QRect strip = x.frame(panel).adjusted(30, 10, -30, -10);
    // The strip is 212 - 60 = 152 wide and 72 - 20 = 52 high, which makes 7904 pixels.
    const int area = strip.width() * strip.height();
    const QImage recorded = takeOf(streams, display, {});
    ASSERT_FALSE(recorded.isNull());
    // The control for the next take: with nothing excluded, fewer than 790 pixels may be red, so
    // the panel really covers this area.
    EXPECT_LT(pixelsOf(recorded, strip, red), area / 10) << "without the marking the panel is recorded";
    const QImage leftOut = takeOf(streams, display, excluded);
    ASSERT_FALSE(leftOut.isNull());
    // Exact equality is required, so a single leftover pixel of the panel fails the test.
    EXPECT_EQ(pixelsOf(leftOut, strip, red), area) << "with it, what lies beneath shows";
}

TEST_F(FloatingControlsX11, TheGripDragsThePanel)
{
    X11WindowProbe probe(server, "pierlane_floating_controls_probe", {},
                         [](QProcessEnvironment& environment) {
                             environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
                         });
    const std::optional<xcb_window_t> shown = probe.waitForWindow();
    ASSERT_TRUE(shown) << "the panel was not mapped";
    const xcb_window_t panel = *shown;
    const QRect before = x.frame(panel);
    ASSERT_EQ(before, QRect(406, 668, 212, 72));
    // The pointer comes in over the strip's middle: the panel widens on its
    // left and the grip moves with its left edge.
    ASSERT_TRUE(pointAt(before.center()));
    // The right edge stays at 406 + 212 = 618 while the width grows from 212 to 340, so the left
    // edge moves to 278. The grip's place is known only after this has settled.
    ASSERT_TRUE(waitUntil([&] { return x.frame(panel) == QRect(618 - 340, 668, 340, 72); }, 5000))
        << "hovered, the panel is " << x.frame(panel).x() << " wide " << x.frame(panel).width();
    const QRect wide = x.frame(panel);
    // The grip: 14 × 40, 4 + 10 in from the panel's left, centred vertically.
    const QPoint grip = wide.topLeft() + QPoint(4 + 10 + 7, 36);
    ASSERT_TRUE(pointAt(grip));
    pierlane::testsupport::spinFor(200);
    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    pierlane::testsupport::spinFor(300);
    // Moves in ten small steps with pauses, so the panel gets a series of motion events as in a
    // drag by hand. The total is 200 left and 300 up, which takes the top left corner from (278,
    // 668) to (78, 368), still on the screen.
    for (int step = 1; step <= 10; ++step) {
        ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(grip.x() - 20 * step),
                             QString::number(grip.y() - 30 * step)}));
        pierlane::testsupport::spinFor(40);
    }
    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    EXPECT_TRUE(waitUntil([&] { return x.frame(panel).topLeft() == wide.topLeft() - QPoint(200, 300); }, 5000))
        << "the panel is at " << x.frame(panel).x() << ", " << x.frame(panel).y();
}

TEST_F(FloatingControlsX11, HoverWidensAndThePinKeepsItWideAfterThePointerLeaves)
{
    X11WindowProbe probe(server, "pierlane_floating_controls_probe", {},
                         [](QProcessEnvironment& environment) {
                             environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
                         });
    const std::optional<xcb_window_t> shown = probe.waitForWindow();
    ASSERT_TRUE(shown) << "the panel was not mapped";
    const xcb_window_t panel = *shown;
    const QRect collapsed(406, 668, 212, 72);
    ASSERT_EQ(x.frame(panel), collapsed);
    const QRect expanded(618 - 340, 668, 340, 72);

    // The pin sits at the right end, which stays put: 4 + 10 in from the
    // right edge, 24 wide.
    const QPoint pin(618 - 4 - 10 - 12, 668 + 36);
    ASSERT_TRUE(pointAt(pin));
    ASSERT_TRUE(waitUntil([&] { return x.frame(panel) == expanded; }, 5000)) << "hovering widens the panel";
    // The point is outside both frames. Seeing the unpinned panel narrow first shows that the
    // later lack of narrowing comes from the pin.
    ASSERT_TRUE(pointAt(QPoint(100, 100)));
    ASSERT_TRUE(waitUntil([&] { return x.frame(panel) == collapsed; }, 5000)) << "leaving narrows it";

    ASSERT_TRUE(pointAt(pin));
    ASSERT_TRUE(waitUntil([&] { return x.frame(panel) == expanded; }, 5000));
    pierlane::testsupport::spinFor(300);
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    pierlane::testsupport::spinFor(300);
    ASSERT_TRUE(pointAt(QPoint(100, 100)));
    // Staying wide is no event to wait for, so the panel gets a fixed time in which it could have
    // narrowed.
    pierlane::testsupport::spinFor(600);
    EXPECT_EQ(x.frame(panel), expanded) << "pinned, the panel stays wide";
}

} // namespace
