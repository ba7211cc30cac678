// The preview mode for real: the pierlane executable on a private X server
// with a window manager opens the library and the notch window at their
// sizes and places, in the asked appearance, says that it is ready, and ends
// when both windows are closed.

#include "platform/x11/RunningDock.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace pierlane::testsupport;

namespace clipboard_preview_x11_test {

// Runs the preview executable on a private X server and judges it from outside, through
// command-line X tools and a screenshot. start() launches the process and gathers its standard
// output up to the first line. The tests then poll windowNamed() for the two window ids, poll
// geometryOf() until the windows have settled, and only then sample pixels at points computed from
// that geometry. The helpers report a failed tool call as an empty optional, not as a test
// failure, so a waitUntil() loop can simply ask again.
const QString libraryTitle = QStringLiteral("Clipboard · Synthetic QA · No system clipboard access");
const QString notchTitle = QStringLiteral("Clipboard notch pane · Synthetic QA");
// Compared with all the output gathered by start(), so an extra line printed ahead of it fails the
// tests too.
const QByteArray readyLine = QByteArray("Synthetic clipboard QA ready: library + 384×164 notch pane. Copy is simulated; "
                                        "no persistence or networking.\n");

// Runs one command-line tool to its end with the private server's environment and returns what it
// printed. A tool that succeeds silently gives a present but empty string, which is why the wmctrl
// calls below can be asserted directly.
std::optional<QString> tool(const XServer& server, const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(server.environment());
    process.start(program, arguments);
    // waitForFinished() is false both for a program that could not start and for one still running
    // after ten seconds. The exit status is looked at before the exit code because the code means
    // nothing after a crash.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The one window with exactly `title`, by id.
std::optional<QString> windowNamed(const XServer& server, const QString& title)
{
    // xdotool takes the name as a regular expression. The title is therefore escaped and anchored
    // at both ends, or a window whose title merely contains this one would match as well.
    const std::optional<QString> found = tool(
        server, QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
         QLatin1Char('^') + QRegularExpression::escape(title) + QLatin1Char('$')});
    if (!found)
        return std::nullopt;
    const QStringList ids = found->split(u'\n', Qt::SkipEmptyParts);
    // Two matches are refused just like none, so the id returned is never an arbitrary pick.
    if (ids.size() != 1)
        return std::nullopt;
    return ids.first();
}

// Where a window stands, once without its decorations and once by the outer corner of its frame.
struct Geometry {
    QRect client; // on the screen
    QPoint frameTopLeft;
};

// Combines two tools: xwininfo for the client area and xprop for the width of the frame around it.
// It gives nothing until the window manager has set the frame extents, so callers poll it.
std::optional<Geometry> geometryOf(const XServer& server, const QString& id)
{
    const std::optional<QString> info = tool(server, QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    const std::optional<QString> extents =
        tool(server, QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
    if (!info || !extents)
        return std::nullopt;
    // Reads the number after a label in xwininfo's output; the sign is allowed because a window
    // can lie left of or above the screen. The match is case-sensitive, so "Width" does not hit
    // "Border width". A label that is not found reads as 0.
    const auto number = [&](const char* label) {
        const QRegularExpression pattern(QString::fromLatin1(label) + QStringLiteral(":\\s*(-?\\d+)"));
        return pattern.match(*info).captured(1).toInt();
    };
    // The property lists left, right, top and bottom in that order, so groups 1 and 3 are the
    // offsets to the frame's corner. With extents 1, 1, 20, 5 and a client at (401, 44), the frame
    // starts at (400, 24).
    const QRegularExpressionMatch frame =
        QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(*extents);
    if (!frame.hasMatch())
        return std::nullopt;
    Geometry geometry;
    geometry.client = QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                            number("Height"));
    geometry.frameTopLeft =
        geometry.client.topLeft() - QPoint(frame.captured(1).toInt(), frame.captured(3).toInt());
    return geometry;
}

// The screen as an image.
std::optional<QImage> screenshot(const XServer& server, const QString& folder)
{
    // The root window is dumped, so image coordinates equal screen coordinates and points from
    // geometryOf() can be used directly. Where windows overlap, the image shows the front one.
    const QString file = folder + QStringLiteral("/screen.xwd");
    QProcess xwd;
    xwd.setProcessEnvironment(server.environment());
    xwd.start(QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent"), QStringLiteral("-out"), file});
    if (!xwd.waitForFinished(10000) || xwd.exitCode() != 0)
        return std::nullopt;
    const QString png = folder + QStringLiteral("/screen.png");
    QProcess convert;
    // Qt has no reader for xwd dumps, hence the step through PNG. This tool only touches files and
    // needs no display.
    convert.start(QStringLiteral("convert"), {QStringLiteral("xwd:") + file, png});
    if (!convert.waitForFinished(20000) || convert.exitCode() != 0)
        return std::nullopt;
    QImage image(png);
    if (image.isNull())
        return std::nullopt;
    return image;
}

class ClipboardPreviewX11 : public ::testing::Test {
protected:
    // A failed assertion here makes GoogleTest skip the test body, so the tests can rely on the
    // server, the window manager and the folder.
    void SetUp() override
    {
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(server.windowManagerRunning());
        ASSERT_TRUE(home.isValid());
    }
    // Also runs after a test that stopped at an ASSERT, when the preview may still be open.
    void TearDown() override { stopGently(app); }

    // Returns true once a line has arrived or the process has ended early, so a caller must still
    // compare output with readyLine to know that the preview is up.
    bool start(const QStringList& options)
    {
        QProcessEnvironment environment = server.environment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The XDG folders are set along with HOME because inherited values would take precedence
        // over it and lead the process out of the temporary folder.
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
        // Keeps the process from inheriting the session bus of whoever runs the tests.
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        app.setProcessEnvironment(environment);
        app.setStandardErrorFile(QProcess::nullDevice());
        app.start(buildPath("pierlane"), QStringList{QStringLiteral("--preview-clipboard")} + options);
        if (!app.waitForStarted(10000))
            return false;
        return waitUntil([&] {
            // Output may arrive in pieces, so it is appended on each round.
            output += app.readAllStandardOutput();
            return output.contains('\n') || app.state() == QProcess::NotRunning;
        }, 30000);
    }

    // Wide enough for the wide library.
    XServer server{XServer::WindowManager::openbox, {QStringLiteral("1280x800x24")}};
    QTemporaryDir home;
    QProcess app;
    QByteArray output;
};

} // namespace clipboard_preview_x11_test

using namespace clipboard_preview_x11_test;

TEST_F(ClipboardPreviewX11, DarkAndNarrowOpensBothWindowsInPlaceAndClosingThemEndsTheRun)
{
    ASSERT_TRUE(start({QStringLiteral("--dark"), QStringLiteral("--narrow")}));
    EXPECT_EQ(output, readyLine);

    std::optional<QString> library;
    std::optional<QString> notch;
    ASSERT_TRUE(waitUntil([&] {
        library = windowNamed(server, libraryTitle);
        notch = windowNamed(server, notchTitle);
        return library && notch;
    }, 20000));

    std::optional<Geometry> libraryGeometry;
    std::optional<Geometry> notchGeometry;
    // The window manager may still be placing them.
    ASSERT_TRUE(waitUntil([&] {
        libraryGeometry = geometryOf(server, *library);
        notchGeometry = geometryOf(server, *notch);
        // The size is that of the client area, while the place is that of the frame: 1280 / 2 -
        // 240 gives x = 400.
        return libraryGeometry && notchGeometry && libraryGeometry->client.size() == QSize(520, 580)
            && notchGeometry->frameTopLeft == QPoint(1280 / 2 - 240, 24);
    }, 10000));
    // The library is the active window, the notch window stands in front of it.
    const auto idOf = [](const QString& text) { return text.trimmed().toULongLong(nullptr, 0); };
    EXPECT_TRUE(waitUntil([&] {
        const std::optional<QString> active = tool(server, QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
        const std::optional<QString> stacking =
            tool(server, QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
        if (!active || !stacking)
            return false;
        // The property lists windows from bottom to top, so a higher index is further in front.
        // Its ids are hexadecimal and xdotool's are decimal; idOf() reads both, 0x400007 and
        // 4194311 being the same window.
        QList<qulonglong> order;
        for (const QString& id : stacking->section(u'#', 1).split(u',', Qt::SkipEmptyParts))
            order.append(idOf(id));
        // indexOf() gives -1 for a missing window, so without the contains() check a library
        // absent from the list would count as lying behind the notch window.
        return idOf(*active) == idOf(*library) && order.indexOf(idOf(*notch)) > order.indexOf(idOf(*library))
            && order.contains(idOf(*library));
    }, 10000));

    // Dark: the library's face beside its centred text is dark; the notch
    // pane's surface is black on the dark notch window.
    const std::optional<QImage> screen = screenshot(server, home.path());
    ASSERT_TRUE(screen);
    // Its lower left lies below the notch window.
    const QPoint libraryCorner = libraryGeometry->client.bottomLeft() + QPoint(8, -8);
    // Were the point under the notch window, the next check would read that window's pixel and say
    // nothing about the library.
    ASSERT_FALSE(notchGeometry->client.contains(libraryCorner));
    EXPECT_LT(screen->pixelColor(libraryCorner).lightness(), 80);
    EXPECT_LT(screen->pixelColor(notchGeometry->client.topLeft() + QPoint(6, 6)).lightness(), 80);

    // The -c option asks the window to close, as a user would, and -i makes wmctrl take the
    // argument as an id instead of a title.
    ASSERT_TRUE(tool(server, QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), *notch}));
    ASSERT_TRUE(waitUntil([&] { return !windowNamed(server, notchTitle); }, 10000));
    // Closing one of the two windows must not end the run; only the second close below does.
    EXPECT_EQ(app.state(), QProcess::Running);
    ASSERT_TRUE(tool(server, QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), *library}));
    ASSERT_TRUE(app.waitForFinished(15000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}

TEST_F(ClipboardPreviewX11, LightWindowsAreLightTheHistoryStaysDarkAndTheLibraryIsWide)
{
    ASSERT_TRUE(start({QStringLiteral("--light"), QStringLiteral("--empty")}));
    EXPECT_EQ(output, readyLine);
    std::optional<QString> library;
    std::optional<QString> notch;
    ASSERT_TRUE(waitUntil([&] {
        library = windowNamed(server, libraryTitle);
        notch = windowNamed(server, notchTitle);
        return library && notch;
    }, 20000));
    std::optional<Geometry> geometry;
    std::optional<Geometry> notchGeometry;
    ASSERT_TRUE(waitUntil([&] {
        geometry = geometryOf(server, *library);
        notchGeometry = geometryOf(server, *notch);
        // Without --narrow the library is 1080 wide instead of 520. Only the width is waited for;
        // the height is checked afterwards, so a wrong one shows up as a plain mismatch.
        return geometry && geometry->client.width() == 1080 && notchGeometry;
    }, 10000));
    EXPECT_EQ(geometry->client.size(), QSize(1080, 580));
    const std::optional<QImage> screen = screenshot(server, home.path());
    ASSERT_TRUE(screen);
    // The notch window's margin takes the light colours; the history view
    // draws its dark backdrop in any appearance. The lower left of the
    // library lies below the notch window.
    EXPECT_GT(screen->pixelColor(notchGeometry->client.topLeft() + QPoint(6, 6)).lightness(), 180);
    EXPECT_LT(screen->pixelColor(geometry->client.bottomLeft() + QPoint(8, -8)).lightness(), 80);
}
