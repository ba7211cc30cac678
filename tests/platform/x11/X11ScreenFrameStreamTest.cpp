// Runs against a real X server (Xvfb with openbox, started by the test
// itself), with xterm, ffplay and tesseract as the outside programs.
#include "foundation/MonotonicClock.h"
#include "platform/linux/X11ScreenFrameStream.h"
#include "platform/x11/X11TestClient.h"
#include "platform/x11/XServer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <cstring>
#include <memory>
#include <mutex>

using namespace pierlane;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::X11TestClient;
using pierlane::testsupport::XServer;

namespace {

// What a stream delivered, kept without holding on to its buffers.
class FrameLog {
public:
    // The returned closure keeps a bare pointer to this log, so the log has to outlive the
    // stream's calls into it. The tests call stop() on the stream before the log goes out of
    // scope.
    ScreenFrameStream::FrameHandler handler()
    {
        return [this](const ScreenFrame& frame) {
            std::lock_guard lock(m_mutex);
            // An idle frame adds to its own count and leaves m_last alone, so last() still gives
            // the latest complete picture after a still spell.
            if (frame.status == ScreenFrame::Status::idle) {
                ++m_idle;
                return;
            }
            ++m_complete;
            m_last = frame;
            // QImage assignment shares pixels by reference count, so the line above still points
            // into the stream's buffer. The deep copy replaces that share, which lets the stream
            // have its buffer back once the handler returns.
            m_last.image = frame.image.copy();
        };
    }
    // Fills m_stopError when the stream reports that it ended with an error. The tests expect it
    // to stay empty when they end the take themselves with stop().
    ScreenFrameStream::StopHandler stopHandler()
    {
        return [this](const ScreenCaptureError& error) {
            std::lock_guard lock(m_mutex);
            m_stopError = error;
        };
    }
    int complete() const
    {
        std::lock_guard lock(m_mutex);
        return m_complete;
    }
    int idle() const
    {
        std::lock_guard lock(m_mutex);
        return m_idle;
    }
    // Returns a copy made under the lock. Its pixels are shared with m_last, yet a later frame
    // gives m_last a new image instead of writing into the old one, so the caller's picture does
    // not change under it.
    ScreenFrame last() const
    {
        std::lock_guard lock(m_mutex);
        return m_last;
    }
    std::optional<ScreenCaptureError> stopError() const
    {
        std::lock_guard lock(m_mutex);
        return m_stopError;
    }

private:
    // Guards the four fields below, because the handlers may run on another thread than the test
    // that polls the getters. It is mutable so that the const getters can lock it.
    mutable std::mutex m_mutex;
    int m_complete = 0;
    int m_idle = 0;
    ScreenFrame m_last;
    std::optional<ScreenCaptureError> m_stopError;
};

// A program on the test's display, ended with the test.
std::unique_ptr<QProcess> launch(const XServer& server, const QString& program, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    // The server's environment is what sends the program to the test's own display instead of the
    // desktop the test was started from.
    process->setProcessEnvironment(server.environment());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(program, arguments);
    // The result is not passed on: a program that did not start shows up later, when the wait for
    // its window or its frames runs out.
    process->waitForStarted(10000);
    return process;
}

// Deleter that ends the program before its QProcess is freed. Waiting after the kill matters to
// callers that reset a Program in the middle of a test: when reset() returns, the process has
// ended or five seconds have passed.
struct Ended {
    void operator()(QProcess* process) const
    {
        process->kill();
        process->waitForFinished(5000);
        delete process;
    }
};
using Program = std::unique_ptr<QProcess, Ended>;

// An xterm that shows `word` in large letters, with its top-left corner at
// `x`,`y`.
Program wordTerminal(const XServer& server, const QString& title, const QString& word, int x, int y)
{
    // Ownership moves from launch()'s plain unique_ptr to one that kills on destruction, hence the
    // release(). The geometry is 30 columns by 5 rows plus a pixel offset, so x = 60 and y = 60
    // give "30x5+60+60". The word goes into the shell command unquoted and must be one plain word.
    // The sleep keeps the shell's process alive, since xterm closes its window when its child
    // exits.
    return Program(launch(server, QStringLiteral("xterm"),
                          {QStringLiteral("-T"), title, QStringLiteral("-fa"), QStringLiteral("DejaVu Sans Mono"),
                           QStringLiteral("-fs"), QStringLiteral("28"), QStringLiteral("-geometry"),
                           QStringLiteral("30x5+%1+%2").arg(x).arg(y), QStringLiteral("-e"), QStringLiteral("sh"),
                           QStringLiteral("-c"), QStringLiteral("echo %1; exec sleep 600").arg(word)})
                       .release());
}

// Asks for the window list again and again until a window with exactly this title is on screen,
// for at most 15 seconds, and returns nullopt if none came. Callers also use it as a barrier: once
// it returns a window, the next program can be started and will be mapped later.
std::optional<ScreenContentWindow> windowTitled(X11ScreenFrameStreams& streams, const QString& title)
{
    std::optional<ScreenContentWindow> found;
    waitUntil([&] {
        const auto content = streams.shareableContent();
        if (!content)
            return false;
        // The loop does not stop at the first match, so with two windows of one title the later in
        // the list, which is the upper one, would be returned. The tests give their windows
        // distinct titles.
        for (const ScreenContentWindow& window : content->windows) {
            if (window.title == title && window.onScreen)
                found = window;
        }
        return found.has_value();
    }, 15000);
    return found;
}

// What tesseract reads in `image`.
QString readText(const QImage& image)
{
    // The picture goes to tesseract as a PNG in a folder that is removed on return. The dash as
    // output name makes it write the text to standard output. A failed save, or no finish within
    // 60 seconds, gives an empty string.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("frame.png"));
    if (!image.save(path))
        return {};
    QProcess tesseract;
    tesseract.setStandardErrorFile(QProcess::nullDevice());
    tesseract.start(QStringLiteral("tesseract"), {path, QStringLiteral("-")});
    if (!tesseract.waitForFinished(60000))
        return {};
    return QString::fromUtf8(tesseract.readAllStandardOutput());
}

// Counts exact matches of the red, green and blue bits. The mask drops the top byte, so 0xFFFF0000
// in an RGB32 frame matches the colour 0xFF0000. The image must have 32 bits per pixel, as each
// line is read as QRgb values; a null image has no lines and gives 0.
int pixelsOf(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += (line[x] & 0xFFFFFFu) == (colour & 0xFFFFFFu);
    }
    return count;
}

// A managed top-level window filled with one colour.
xcb_window_t colouredWindow(xcb_connection_t* xcb, const QRect& frame, uint32_t pixel)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data;
    const xcb_window_t window = xcb_generate_id(xcb);
    const uint32_t values[] = {pixel};
    // Override-redirect is not set, so a window manager may move or resize the window, and `frame`
    // is a request, not the final place. The pixel value doubles as 0xRRGGBB on the 24-bit screens
    // used here.
    xcb_create_window(xcb, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(frame.x()), int16_t(frame.y()),
                      uint16_t(frame.width()), uint16_t(frame.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL, values);
    xcb_map_window(xcb, window);
    // xcb queues requests on the client side; without the flush the window might not be created
    // until something else sends the queue. It belongs to this connection and goes when the caller
    // disconnects.
    xcb_flush(xcb);
    return window;
}

// Leaves the cursor out, so the pointer adds no pixels to the colour counts or the text that the
// tests read from the frames. A test that needs the pointer turns it on again.
ScreenStreamConfiguration displayTake(quint32 id, QSize size)
{
    ScreenStreamConfiguration configuration;
    configuration.target = ScreenStreamConfiguration::Target::display;
    configuration.id = id;
    configuration.size = size;
    configuration.showsCursor = false;
    return configuration;
}

} // namespace

// Checks size, format, rectangles and time stamp of a display's frames. For the odd screen, 1001 x
// 601 becomes 1000 x 600 with screenRect still starting at 0,0, so the last column and the last
// row are what is dropped.
TEST(X11ScreenFrameStream, ADisplayTakeGivesFramesOfTheFittedSize)
{
    struct Case {
        QString screen;
        QRect display;
        QSize frames;
    };
    const Case cases[] = {
        {QStringLiteral("1920x1080x24"), QRect(0, 0, 1920, 1080), QSize(1920, 1080)},
        // An odd screen: the even size is cut from it, not resampled.
        {QStringLiteral("1001x601x24"), QRect(0, 0, 1001, 601), QSize(1000, 600)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.screen.toStdString());
        XServer server(XServer::WindowManager::openbox, {test.screen});
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
        X11ScreenFrameStreams streams(server.display());
        const auto content = streams.shareableContent();
        ASSERT_TRUE(content);
        ASSERT_EQ(content->displays.size(), 1);
        EXPECT_EQ(content->displays[0].frame, test.display);

        auto stream = streams.createStream(displayTake(content->displays[0].id, test.frames));
        ASSERT_TRUE(stream);
        FrameLog log;
        // Read before start(), so that a correct stamp must lie between this value and the clock
        // read again after the take.
        const qint64 before = bootClockNanoseconds();
        ASSERT_TRUE(stream->start(log.handler(), log.stopHandler()));
        ASSERT_TRUE(waitUntil([&] { return log.complete() >= 1; }, 10000));
        stream->stop();
        const ScreenFrame frame = log.last();
        EXPECT_EQ(frame.image.size(), test.frames);
        EXPECT_EQ(frame.image.format(), QImage::Format_RGB32);
        EXPECT_EQ(frame.screenRect, QRect(QPoint(0, 0), test.frames));
        EXPECT_EQ(frame.contentRect, QRectF(QPointF(0, 0), QSizeF(test.frames)));
        // Stamped on the boot clock, when it was taken.
        EXPECT_GE(frame.bootTimeNanoseconds, before);
        EXPECT_LE(frame.bootTimeNanoseconds, bootClockNanoseconds());
        EXPECT_FALSE(log.stopError());
    }
}

// Each terminal is awaited before the next step, which fixes the stacking order that the last
// check relies on.
TEST(X11ScreenFrameStream, ListsTheWindowManagersClientsWithTitlesAndOwners)
{
    XServer server(XServer::WindowManager::openbox, {QStringLiteral("1280x800x24")});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    X11ScreenFrameStreams streams(server.display());
    const Program first = wordTerminal(server, QStringLiteral("Take 10"), QStringLiteral("TEN"), 40, 40);
    const auto ten = windowTitled(streams, QStringLiteral("Take 10"));
    // Mapped once the first is, the second goes on top of it.
    const Program second = wordTerminal(server, QStringLiteral("Take 2"), QStringLiteral("TWO"), 400, 300);
    const auto two = windowTitled(streams, QStringLiteral("Take 2"));
    ASSERT_TRUE(ten && two);
    for (const auto& [window, process] : {std::pair{*ten, first.get()}, std::pair{*two, second.get()}}) {
        SCOPED_TRACE(window.title.toStdString());
        EXPECT_EQ(window.applicationName, QStringLiteral("XTerm"));
        // xterm is started directly, without a shell around it, so the process id QProcess knows
        // is that of the window's owner.
        EXPECT_EQ(window.pid, process->processId());
        EXPECT_EQ(window.layer, 0);
        EXPECT_TRUE(window.onScreen);
        EXPECT_GT(window.frame.width(), 100);
        EXPECT_GT(window.frame.height(), 100);
    }
    // The list is bottom first.
    const auto content = streams.shareableContent();
    ASSERT_TRUE(content);
    // Positions are looked up by window id, taken from the earlier lookups, in a list fetched once
    // both windows are up.
    qsizetype tenAt = -1;
    qsizetype twoAt = -1;
    for (qsizetype i = 0; i < content->windows.size(); ++i) {
        if (content->windows[i].id == ten->id)
            tenAt = i;
        if (content->windows[i].id == two->id)
            twoAt = i;
    }
    EXPECT_LT(tenAt, twoAt);
}

// Runs without a window manager, so nothing but the test's own steps changes the screen. The steps
// build on one running stream, and each compares with the counts the step before it left.
TEST(X11ScreenFrameStream, AStillScreenGivesIdleFramesUntilSomethingChanges)
{
    XServer server(XServer::WindowManager::none, {QStringLiteral("800x600x24")});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    X11ScreenFrameStreams streams(server.display());
    const auto content = streams.shareableContent();
    ASSERT_TRUE(content && !content->displays.isEmpty());
    ScreenStreamConfiguration configuration = displayTake(content->displays[0].id, QSize(800, 600));
    // With the cursor in the picture, a pointer move alone is a change, which the pointer step
    // below depends on.
    configuration.showsCursor = true;
    auto stream = streams.createStream(configuration);
    ASSERT_TRUE(stream);
    FrameLog log;
    ASSERT_TRUE(stream->start(log.handler(), log.stopHandler()));
    ASSERT_TRUE(waitUntil([&] { return log.complete() >= 1; }, 10000));
    // Nothing moves for two and a half seconds: no new picture, and an
    // idle frame now and then (a second apart).
    QThread::msleep(2500);
    // Exactly one complete frame means that the still picture was not sent again. At one idle
    // frame a second, 2.5 seconds give about two; the bounds of 1 and 3 leave room for timing.
    EXPECT_EQ(log.complete(), 1);
    EXPECT_GE(log.idle(), 1);
    EXPECT_LE(log.idle(), 3);

    // A window appears: a new picture.
    X11TestClient client(server.display());
    ASSERT_TRUE(client.ready());
    client.createWindow(QRect(100, 100, 200, 150), 1, "appears");
    EXPECT_TRUE(waitUntil([&] { return log.complete() >= 2; }, 5000));
    // The pointer moves: a new picture with the pointer where it went.
    const int beforeMove = log.complete();
    QProcess xdotool;
    xdotool.setProcessEnvironment(server.environment());
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("321"), QStringLiteral("123")});
    ASSERT_TRUE(xdotool.waitForFinished(10000));
    // A higher count alone could come from the window drawn just before, so the wait also asks
    // that the latest frame carries the new pointer position.
    EXPECT_TRUE(waitUntil([&] { return log.complete() > beforeMove && log.last().pointer == QPoint(321, 123); }, 5000));

    // A playing video changes every frame.
    const Program video(launch(server, QStringLiteral("ffplay"),
                               {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                QStringLiteral("testsrc2=size=320x240:rate=30"), QStringLiteral("-an"),
                                QStringLiteral("-loglevel"), QStringLiteral("quiet")})
                            .release());
    const int beforeVideo = log.complete();
    // One or two new frames could come from the player's window appearing. Fifteen need a moving
    // picture: at 30 frames a second that is half a second of video, and ten seconds leave time
    // for the player to start.
    EXPECT_TRUE(waitUntil([&] { return log.complete() >= beforeVideo + 15; }, 10000));
    stream->stop();
    EXPECT_FALSE(log.stopError());
}

// Places two terminals of the same size at the same spot, shows through a display take that the
// lower one's word cannot be seen, then reads that word through a window take of the lower one.
TEST(X11ScreenFrameStream, AWindowTakeReadsACoveredWindow)
{
    XServer server(XServer::WindowManager::openbox, {QStringLiteral("1280x800x24")});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    const Program covered = wordTerminal(server, QStringLiteral("covered"), QStringLiteral("PIERLANE"), 60, 60);
    X11ScreenFrameStreams streams(server.display());
    const auto target = windowTitled(streams, QStringLiteral("covered"));
    ASSERT_TRUE(target);
    // Started after the first window was found on screen, so it is mapped later and lies on top.
    // The same font, geometry and offset make it cover the first.
    const Program cover = wordTerminal(server, QStringLiteral("cover"), QStringLiteral("xxxxxxxx"), 60, 60);
    const auto above = windowTitled(streams, QStringLiteral("cover"));
    ASSERT_TRUE(above);

    // On the screen the word is hidden under the other window ...
    const auto screen = streams.createStream(displayTake(streams.shareableContent()->displays[0].id, QSize(1280, 800)));
    ASSERT_TRUE(screen);
    FrameLog screenLog;
    ASSERT_TRUE(screen->start(screenLog.handler(), screenLog.stopHandler()));
    ASSERT_TRUE(waitUntil([&] { return screenLog.complete() >= 1; }, 10000));
    // The first frame may predate the terminals' text; the pause lets them draw, so that the last
    // frame shows the settled screen.
    QThread::msleep(500);
    screen->stop();
    // The window's frame is in screen coordinates. It can crop the picture directly because the
    // take has the screen's full size and starts at 0,0.
    EXPECT_FALSE(readText(screenLog.last().image.copy(target->frame)).contains(QStringLiteral("PIERLANE")));

    // ... and the window take still reads it.
    ScreenStreamConfiguration configuration;
    configuration.target = ScreenStreamConfiguration::Target::window;
    configuration.id = target->id;
    // Clearing the lowest bit rounds down to an even size: 501 becomes 500, and 500 stays. The
    // screenRect check below expects the window's own top-left corner with this trimmed size.
    configuration.size = QSize(target->frame.width() & ~1, target->frame.height() & ~1);
    configuration.showsCursor = false;
    auto stream = streams.createStream(configuration);
    ASSERT_TRUE(stream);
    FrameLog log;
    ASSERT_TRUE(stream->start(log.handler(), log.stopHandler()));
    ASSERT_TRUE(waitUntil([&] { return log.complete() >= 1; }, 10000));
    // The covered part is kept once the take asks the server to keep the
    // window's pixels; the terminal draws it again when told to, and the
    // take's next frames show it.
    bool read = false;
    // Up to five looks, half a second apart, each at the newest frame, since the redraw comes at a
    // time the test does not control.
    for (int attempt = 0; attempt < 5 && !read; ++attempt) {
        QThread::msleep(500);
        read = readText(log.last().image).contains(QStringLiteral("PIERLANE"));
    }
    stream->stop();
    const ScreenFrame frame = log.last();
    EXPECT_EQ(frame.image.size(), configuration.size);
    EXPECT_EQ(frame.screenRect, QRect(target->frame.topLeft(), configuration.size));
    EXPECT_TRUE(read);
}

// Records the same screen twice, with a red window over a word. Recorded as usual, the red shows
// and the word does not; with the red window excluded, the word beneath has to appear in its
// place.
TEST(X11ScreenFrameStream, LeavesOutTheWindowsItIsToldTo)
{
    XServer server(XServer::WindowManager::openbox, {QStringLiteral("1280x800x24")});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    const Program beneath = wordTerminal(server, QStringLiteral("beneath"), QStringLiteral("PIERLANE"), 60, 60);
    X11ScreenFrameStreams streams(server.display());
    const auto lower = windowTitled(streams, QStringLiteral("beneath"));
    ASSERT_TRUE(lower);
    xcb_connection_t* xcb = xcb_connect(server.display().toLocal8Bit().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(xcb));
    const QRgb red = 0xFF0000;
    // As large as the screen, so that wherever the window manager puts it,
    // it covers the word.
    const xcb_window_t notch = colouredWindow(xcb, QRect(0, 0, 1280, 800), red);
    const quint32 display = streams.shareableContent()->displays[0].id;

    struct Case {
        const char* name;
        QList<quint32> excluded;
        bool redShown;
        bool wordShown;
    };
    const Case cases[] = {
        {"recorded like any window", {}, true, false},
        {"left out", {notch}, false, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ScreenStreamConfiguration configuration = displayTake(display, QSize(1280, 800));
        configuration.excludedWindows = test.excluded;
        // The exclusion list is part of the configuration a stream is created from, so each case
        // gets a stream and a log of its own.
        auto stream = streams.createStream(configuration);
        ASSERT_TRUE(stream);
        FrameLog log;
        ASSERT_TRUE(stream->start(log.handler(), log.stopHandler()));
        // The red window is drawn once the window manager placed it.
        QImage frame;
        waitUntil([&] {
            if (log.complete() == 0)
                return false;
            frame = log.last().image;
            // Waits for the state the case expects, red or no red. The limit of 1000 pixels is far
            // below the 1,024,000 of a full 1280 x 800 screen, so stray red pixels do not count as
            // the window.
            return test.redShown == (pixelsOf(frame, red) > 1000);
        }, 10000);
        stream->stop();
        EXPECT_EQ(pixelsOf(frame, red) > 1000, test.redShown);
        EXPECT_EQ(readText(frame.copy(lower->frame)).contains(QStringLiteral("PIERLANE")), test.wordShown);
    }
    xcb_disconnect(xcb);
}

TEST(X11ScreenFrameStream, PaintsALeftOutWindowOverWhereItShowsWithTheDesktopsPicture)
{
    // Our windows are cut by shapes to what they draw, and the desktop is a
    // wallpaper named on the root as wallpaper setters name it: a left-out
    // window leaves the wallpaper in the take, where it shows and around it.
    XServer server(XServer::WindowManager::openbox, {QStringLiteral("1280x800x24")});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    xcb_connection_t* xcb = xcb_connect(server.display().toLocal8Bit().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(xcb));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data;
    // Blue for the wallpaper, red for the window and black for an unpainted area are three
    // distinct values, so the pixel counts at the end tell the outcomes apart.
    const QRgb blue = 0x3A6EA5;
    const QRgb red = 0xFF0000;
    // The wallpaper: the root's background pixmap, named in _XROOTPMAP_ID.
    const xcb_pixmap_t wallpaper = xcb_generate_id(xcb);
    xcb_create_pixmap(xcb, screen->root_depth, wallpaper, screen->root, 1280, 800);
    const xcb_gcontext_t gc = xcb_generate_id(xcb);
    const uint32_t foreground = blue;
    xcb_create_gc(xcb, gc, wallpaper, XCB_GC_FOREGROUND, &foreground);
    const xcb_rectangle_t everything{0, 0, 1280, 800};
    xcb_poly_fill_rectangle(xcb, wallpaper, gc, 1, &everything);
    xcb_change_window_attributes(xcb, screen->root, XCB_CW_BACK_PIXMAP, &wallpaper);
    const char name[] = "_XROOTPMAP_ID";
    // The 0 asks the server to create the atom if it does not exist yet, which is needed on a
    // fresh server. The reply is allocated by xcb and freed by the caller.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 0, uint16_t(std::strlen(name)), name), nullptr);
    ASSERT_NE(atom, nullptr);
    xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, screen->root, atom->atom, XCB_ATOM_PIXMAP, 32, 1, &wallpaper);
    std::free(atom);
    // Changing a window's background does not repaint it. Clearing does, and a width and height of
    // 0 reach to the root's far edges, so the wallpaper is on screen before the take starts.
    xcb_clear_area(xcb, 0, screen->root, 0, 0, 0, 0);
    // A window of ours: red, 400 x 200, shown only in a 200 x 100 block in
    // its middle. Placed by itself, as the notch's and the dock's windows
    // are by the application.
    const xcb_window_t ours = xcb_generate_id(xcb);
    // The values must stand in the order of their mask bits, lowest first: the background pixel,
    // then override-redirect.
    const uint32_t values[] = {red, 1};
    xcb_create_window(xcb, XCB_COPY_FROM_PARENT, ours, screen->root, 200, 200, 400, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    // In the window's own coordinates: x from 100 to 300 and y from 50 to 150, which leaves
    // margins of 100 at the sides and 50 above and below. The bounding shape makes the margins no
    // part of the window on screen.
    const xcb_rectangle_t shown{100, 50, 200, 100};
    xcb_shape_rectangles(xcb, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, ours, 0, 0, 1,
                         &shown);
    xcb_map_window(xcb, ours);
    xcb_flush(xcb);

    X11ScreenFrameStreams streams(server.display());
    const quint32 display = streams.shareableContent()->displays[0].id;
    // Where the window manager put it, once the screen shows its block.
    QRect placed;
    ASSERT_TRUE(waitUntil([&] {
        xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
            xcb, xcb_translate_coordinates(xcb, ours, screen->root, 0, 0), nullptr);
        if (origin)
            placed = QRect(origin->dst_x, origin->dst_y, 400, 200);
        std::free(origin);
        // Reads one screen pixel in the centre of the shown block: 100 + 200 / 2 = 200 across and
        // 50 + 100 / 2 = 100 down. With the window at 200,200 that is the screen's 400,300. The
        // corner of the window would not do, as it is cut away by the shape.
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            xcb,
            xcb_get_image(xcb, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(placed.x() + 200),
                          int16_t(placed.y() + 100), 1, 1, ~0u),
            nullptr);
        // The length is checked before four bytes are read as one pixel. A missing reply counts as
        // not drawn, and the wait asks again.
        const bool drawn = image && xcb_get_image_data_length(image) >= 4
            && (*reinterpret_cast<const quint32*>(xcb_get_image_data(image)) & 0xFFFFFFu) == red;
        std::free(image);
        return drawn;
    }, 10000)) << "the window never showed";

    ScreenStreamConfiguration configuration = displayTake(display, QSize(1280, 800));
    configuration.excludedWindows = {ours};
    auto stream = streams.createStream(configuration);
    ASSERT_TRUE(stream);
    FrameLog log;
    ASSERT_TRUE(stream->start(log.handler(), log.stopHandler()));
    QImage frame;
    waitUntil([&] {
        if (log.complete() == 0)
            return false;
        frame = log.last().image;
        // 400 x 200 is 80,000 pixels, the window's whole rectangle: the 20,000 of the shown block
        // have to turn blue and the 60,000 around it have to stay blue.
        return pixelsOf(frame.copy(placed), blue) == 400 * 200;
    }, 10000);
    stream->stop();
    ASSERT_FALSE(frame.isNull());
    const QImage window = frame.copy(placed);
    EXPECT_EQ(pixelsOf(window, red), 0) << "the window is in the take";
    EXPECT_EQ(pixelsOf(window, 0x000000), 0) << "black where the window lies";
    EXPECT_EQ(pixelsOf(window, blue), 400 * 200);
    xcb_disconnect(xcb);
}

// The server is started with its Composite extension switched off. A request to leave a window out
// must then fail when the stream is created, with its own error code, instead of giving a
// recording that shows the window.
TEST(X11ScreenFrameStream, RefusesToLeaveWindowsOutWithoutComposite)
{
    XServer server(XServer::WindowManager::openbox, {QStringLiteral("800x600x24")},
                   {QStringLiteral("-extension"), QStringLiteral("Composite")});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    X11ScreenFrameStreams streams(server.display());
    EXPECT_FALSE(streams.canExcludeWindows());
    X11TestClient client(server.display());
    ASSERT_TRUE(client.ready());
    const xcb_window_t ours = client.createWindow(QRect(10, 10, 100, 100), 1, "ours");
    const auto content = streams.shareableContent();
    ASSERT_TRUE(content && !content->displays.isEmpty());

    ScreenStreamConfiguration configuration = displayTake(content->displays[0].id, QSize(800, 600));
    configuration.excludedWindows = {ours};
    ScreenCaptureError error;
    EXPECT_FALSE(streams.createStream(configuration, &error));
    EXPECT_EQ(error, (ScreenCaptureError{ScreenCaptureError::platformDomain, ScreenCaptureError::excludeUnavailableCode}));

    // Leaving nothing out, the same display records.
    configuration.excludedWindows.clear();
    auto stream = streams.createStream(configuration);
    ASSERT_TRUE(stream);
    FrameLog log;
    ASSERT_TRUE(stream->start(log.handler(), log.stopHandler()));
    EXPECT_TRUE(waitUntil([&] { return log.complete() >= 1; }, 10000));
    stream->stop();
    EXPECT_EQ(log.last().image.size(), QSize(800, 600));
}

// Covers a source that is gone at three moments: an id that was not there, a window that closes
// during the take, and the same window asked for again afterwards. The three give the same error
// code.
TEST(X11ScreenFrameStream, AGoneSourceIsRefusedAndEndsARunningTake)
{
    XServer server(XServer::WindowManager::openbox, {QStringLiteral("800x600x24")});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    Program terminal = wordTerminal(server, QStringLiteral("short-lived"), QStringLiteral("BYE"), 20, 20);
    X11ScreenFrameStreams streams(server.display());
    const auto window = windowTitled(streams, QStringLiteral("short-lived"));
    ASSERT_TRUE(window);
    const quint32 display = streams.shareableContent()->displays[0].id;

    ScreenCaptureError error;
    // The server has a single screen, and the id after that of its display is taken as one that
    // names no display.
    EXPECT_FALSE(streams.createStream(displayTake(display + 1, QSize(800, 600)), &error));
    EXPECT_EQ(error, (ScreenCaptureError{ScreenCaptureError::platformDomain, ScreenCaptureError::targetGoneCode}));

    ScreenStreamConfiguration configuration;
    configuration.target = ScreenStreamConfiguration::Target::window;
    configuration.id = window->id;
    configuration.size = QSize(window->frame.width() & ~1, window->frame.height() & ~1);
    auto stream = streams.createStream(configuration);
    ASSERT_TRUE(stream);
    FrameLog log;
    ASSERT_TRUE(stream->start(log.handler(), log.stopHandler()));
    ASSERT_TRUE(waitUntil([&] { return log.complete() >= 1; }, 10000));
    // Kills the xterm and waits for it. The X server destroys a client's windows when its
    // connection closes, so the take loses its window while running.
    terminal.reset();
    // The stream has to report the loss by itself through the stop handler: stop() is not called
    // until after this check, on a take that has already ended.
    EXPECT_TRUE(waitUntil([&] { return log.stopError().has_value(); }, 10000));
    EXPECT_EQ(log.stopError(), (ScreenCaptureError{ScreenCaptureError::platformDomain, ScreenCaptureError::targetGoneCode}));
    stream->stop();

    configuration.id = window->id;
    EXPECT_FALSE(streams.createStream(configuration, &error));
    EXPECT_EQ(error, (ScreenCaptureError{ScreenCaptureError::platformDomain, ScreenCaptureError::targetGoneCode}));
}
