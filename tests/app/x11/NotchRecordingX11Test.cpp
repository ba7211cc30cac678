// The running notch of the real application during a take, on Xvfb
// (1920 × 1080) with openbox: PierLane launches as it normally does through a
// probe that starts takes through the delegate's recording session, as the
// recorder window will, with the session's X11 stream and MP4 encoder. A
// solid-coloured window of the test's own lies beneath everything, so that
// what the notch draws, and what a take leaves out, can be told from it.
// Screenshots of the display go into the test's folder; ffprobe and ffmpeg
// read the takes back. On a server without Composite a take that hides the
// notch is refused.

#include "app/x11/ShellOnXServer.h"
#include "platform/x11/RunningDock.h"
#include "platform/x11/XServer.h"
#include "support/MediaProbe.h"
#include "support/TestEnvironment.h"

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <functional>
#include <optional>
#include <string>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

constexpr int screenWidth = 1920;
constexpr int screenHeight = 1080;
// The colour beneath everything: far from the notch's black, its red and
// the dock's greys.
const QColor background(0x2E, 0x8B, 0x57);

// Whether `colour` is the background's, allowing for a video's colour
// conversion.
bool isBackground(const QColor& colour)
{
    return std::abs(colour.red() - background.red()) < 40 && std::abs(colour.green() - background.green()) < 40
        && std::abs(colour.blue() - background.blue()) < 40;
}

// The notch's red (the dot and the time, drawn smoothed on black), whatever
// matrix the picture went through.
bool isRecordingRed(const QColor& colour)
{
    return colour.red() > 120 && colour.red() > colour.green() + 70 && colour.red() > colour.blue() + 70;
}

bool isNearBlack(const QColor& colour)
{
    return colour.red() < 50 && colour.green() < 50 && colour.blue() < 50;
}

// The pixels of `image` in `area` for which `test` holds.
int countIn(const QImage& image, const QRect& area, const std::function<bool(const QColor&)>& test)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += test(image.pixelColor(x, y));
    return count;
}

// What is drawn of the notch: the part of the screen that is not the
// background, hanging from the top edge at the centre, as far as it reaches
// down the centre line and across its middle row. (Its window is as large as
// the open notch; at rest it shows only the small outline at the top, with
// the action items' own windows beside it.)
QRect drawnNotch(const QImage& image)
{
    const int centre = screenWidth / 2;
    int height = 0;
    while (height < image.height() && !isBackground(image.pixelColor(centre, height)))
        ++height;
    if (height == 0)
        return {};
    const int middle = height / 2;
    int left = centre;
    while (left > 0 && !isBackground(image.pixelColor(left - 1, middle)))
        --left;
    int right = centre;
    while (right + 1 < image.width() && !isBackground(image.pixelColor(right + 1, middle)))
        ++right;
    return QRect(left, 0, right - left + 1, height);
}

class NotchRecordingX11Test : public ::testing::Test {
protected:
    // More of Xvfb's options for the test's server.
    virtual QStringList serverArguments() const { return {}; }

    void SetUp() override
    {
        m_server.emplace(XServer::WindowManager::openbox,
                         QStringList{QStringLiteral("%1x%2x24").arg(screenWidth).arg(screenHeight)},
                         serverArguments());
        ASSERT_FALSE(m_server->display().isEmpty()) << "Xvfb did not start";
        ASSERT_TRUE(m_server->windowManagerRunning());
        ASSERT_TRUE(m_home.isValid());
        ASSERT_TRUE(m_folder.isValid());
        m_xcb = xcb_connect(m_server->display().toLocal8Bit().constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(m_xcb));
        // Beneath the application's windows: mapped before it starts.
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_xcb)).data;
        const xcb_window_t window = xcb_generate_id(m_xcb);
        const uint32_t values[] = {uint32_t(background.rgb() & 0xFFFFFF), 1};
        xcb_create_window(m_xcb, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, screenWidth, screenHeight, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                          values);
        xcb_map_window(m_xcb, window);
        // At the bottom of the stack, as a desktop's background stands:
        // mapped after the window manager, it would stand over every window
        // the manager frames.
        const uint32_t bottom[] = {XCB_STACK_MODE_BELOW};
        xcb_configure_window(m_xcb, window, XCB_CONFIG_WINDOW_STACK_MODE, bottom);
        xcb_flush(m_xcb);
    }

    void TearDown() override
    {
        if (m_probe.state() != QProcess::NotRunning) {
            m_probe.closeWriteChannel();
            stopGently(m_probe);
        }
        if (m_xcb)
            xcb_disconnect(m_xcb);
    }

    // Launches the application with the notch on (and held open when
    // `pinned`); whether its resting notch came on screen.
    bool launch(bool pinned)
    {
        finishWelcomeIn(m_home.path(), {{QStringLiteral("companionNotchEnabled"), true},
                                        {QStringLiteral("companionNotchPinned"), pinned}});
        QProcessEnvironment environment = shellEnvironment(*m_server, m_home.path());
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        m_probe.setProcessEnvironment(environment);
        m_probe.setStandardErrorFile(QProcess::nullDevice());
        m_probe.start(buildPath("pierlane_notch_take_probe"),
                      {QFileInfo(buildPath("pierlane_media_encoder")).absolutePath()});
        return m_probe.waitForStarted(10000) && awaitLine(QStringLiteral("READY"), 30000).has_value();
    }

    void send(const QString& command) { m_probe.write((command + QLatin1Char('\n')).toUtf8()); }

    // The next line of the probe's that starts with `prefix` (the prefix
    // taken off), within `timeout` milliseconds; every line is kept.
    std::optional<QString> awaitLine(const QString& prefix, int timeout = 15000)
    {
        std::optional<QString> found;
        waitUntil([&] {
            while (m_probe.canReadLine()) {
                const QString line = QString::fromUtf8(m_probe.readLine()).trimmed();
                m_heard.append(line);
                if (line.startsWith(prefix)) {
                    found = line.mid(prefix.size()).trimmed();
                    return true;
                }
            }
            return m_probe.state() == QProcess::NotRunning;
        }, timeout);
        return found;
    }

    // Asks, and answers the probe's point, until it has one.
    std::optional<QPoint> awaitPoint(const QString& command, const QString& answer, int timeout = 15000)
    {
        std::optional<QPoint> at;
        waitUntil([&] {
            send(command);
            const std::optional<QString> reply = awaitLine(answer + QLatin1Char(' '), 5000);
            const QStringList parts = reply.value_or(QString()).split(QLatin1Char(' '));
            if (parts.size() == 2)
                at = QPoint(parts[0].toInt(), parts[1].toInt());
            else
                spinFor(200);
            return at.has_value();
        }, timeout);
        return at;
    }

    // The notch window's frame now.
    QRect notchFrame()
    {
        send(QStringLiteral("notch"));
        const QStringList parts = awaitLine(QStringLiteral("NOTCH ")).value_or(QString()).split(QLatin1Char(' '));
        return parts.size() == 4 ? QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt())
                                 : QRect();
    }

    // A screenshot of the whole display, kept in the test's folder as `name`.
    QImage screenshot(const QString& name)
    {
        const QString path = m_folder.filePath(name);
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("quiet"),
                      QStringLiteral("-f"), QStringLiteral("x11grab"), QStringLiteral("-video_size"),
                      QStringLiteral("%1x%2").arg(screenWidth).arg(screenHeight), QStringLiteral("-i"),
                      m_server->display(), QStringLiteral("-frames:v"), QStringLiteral("1"),
                      QStringLiteral("-update"), QStringLiteral("1"), QStringLiteral("-y"), path});
        ffmpeg.waitForFinished(15000);
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }

    // The take's picture `seconds` in, kept in the test's folder as `name`.
    QImage frameOf(const QString& take, double seconds, const QString& name)
    {
        const QString path = m_folder.filePath(name);
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("quiet"),
                      QStringLiteral("-ss"), QString::number(seconds), QStringLiteral("-i"), take,
                      QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-update"), QStringLiteral("1"),
                      QStringLiteral("-y"), path});
        ffmpeg.waitForFinished(30000);
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }

    bool click(const QPoint& at) const
    {
        return movePointerLikeAMouse(*m_server, at.x(), at.y())
            && runXTool(*m_server, QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")})
                   .has_value();
    }

    std::string heard() const { return m_heard.join(QLatin1Char('\n')).toStdString(); }

    std::optional<XServer> m_server;
    QTemporaryDir m_home;
    QTemporaryDir m_folder;
    xcb_connection_t* m_xcb = nullptr;
    QProcess m_probe;
    QStringList m_heard;
};

} // namespace

TEST_F(NotchRecordingX11Test, TheRunningNotchCountsDownShowsTheTimeAndStopsTheTakeFromItsMenu)
{
    ASSERT_TRUE(launch(false)) << heard();
    const QString take = m_folder.filePath(QStringLiteral("Notch take.mp4"));
    send(QStringLiteral("begin 0 ") + take);

    // What the right side shows, each change once, until the take has run
    // for two seconds; the display is photographed at the first countdown
    // step and at the first running second.
    QStringList shown;
    QImage countdown;
    QImage running;
    while (!shown.contains(QStringLiteral("0:02"))) {
        const std::optional<QString> line = awaitLine(QStringLiteral("SHOWS "), 15000);
        ASSERT_TRUE(line.has_value()) << heard();
        const QStringList parts = line->split(QLatin1Char(' '));
        ASSERT_EQ(parts.size(), 2) << line->toStdString();
        EXPECT_EQ(parts[1], QStringLiteral("1")) << "no dot beside " << parts[0].toStdString();
        shown.append(parts[0]);
        if (parts[0] == QStringLiteral("3"))
            countdown = screenshot(QStringLiteral("countdown.png"));
        if (parts[0] == QStringLiteral("0:01"))
            running = screenshot(QStringLiteral("running.png"));
    }
    // Before the countdown the session prepares the take: nothing has run.
    while (!shown.isEmpty() && shown.first() == QStringLiteral("0:00"))
        shown.removeFirst();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0:00"),
                                  QStringLiteral("0:01"), QStringLiteral("0:02")}))
        << heard();

    // The resting notch is drawn over the background at the top centre: a
    // black outline with the red dot on its left and the red countdown
    // number or time on its right, inside the notch's window.
    const QRect window = notchFrame();
    ASSERT_FALSE(window.isEmpty()) << heard();
    const struct {
        const char* name;
        const QImage& image;
    } pictures[] = {{"counting down", countdown}, {"running", running}};
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        ASSERT_FALSE(picture.image.isNull());
        const QRect notch = drawnNotch(picture.image);
        ASSERT_FALSE(notch.isEmpty()) << "nothing drawn of the notch";
        EXPECT_TRUE(window.contains(notch));
        EXPECT_EQ(notch.top(), 0);
        EXPECT_NEAR(notch.center().x(), screenWidth / 2, 2);
        EXPECT_GE(notch.width(), 80);
        EXPECT_GE(notch.height(), 20);
        EXPECT_GT(countIn(picture.image, notch, isNearBlack), notch.width() * notch.height() / 2);
        const QRect left(notch.left(), notch.top(), notch.width() / 2, notch.height());
        const QRect right(notch.center().x(), notch.top(), notch.width() / 2, notch.height());
        // An 8-pixel dot is some 50 pixels; a digit in 10 pixels a few.
        EXPECT_GE(countIn(picture.image, left, isRecordingRed), 30);
        EXPECT_GE(countIn(picture.image, right, isRecordingRed), 4);
    }

    // Stopped the way a user does: the pointer opens the notch, then clicks
    // the tool menu button and the menu's "Stop recording".
    ASSERT_TRUE(movePointerLikeAMouse(*m_server, screenWidth / 2, 4));
    const std::optional<QPoint> tool = awaitPoint(QStringLiteral("tool"), QStringLiteral("TOOL"));
    ASSERT_TRUE(tool.has_value()) << "the notch did not open\n" << heard();
    ASSERT_TRUE(click(*tool));
    const std::optional<QPoint> stop = awaitPoint(QStringLiteral("item Stop recording"), QStringLiteral("ITEM"));
    ASSERT_TRUE(stop.has_value()) << "no Stop recording in the menu\n" << heard();
    ASSERT_TRUE(click(*stop));
    const std::optional<QString> saved = awaitLine(QStringLiteral("SAVED "), 30000);
    ASSERT_TRUE(saved.has_value()) << heard();
    EXPECT_EQ(saved->toStdString(), take.toStdString());

    ASSERT_TRUE(QFileInfo::exists(take));
    const QJsonObject probed = probe(take);
    const QJsonArray videos = streamsOf(probed, QStringLiteral("video"));
    ASSERT_EQ(videos.size(), 1);
    EXPECT_EQ(videos[0].toObject().value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    EXPECT_EQ(videos[0].toObject().value(QStringLiteral("width")).toInt(), screenWidth);
    EXPECT_EQ(videos[0].toObject().value(QStringLiteral("height")).toInt(), screenHeight);
    EXPECT_GE(probed.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble(),
              2.0);
}

TEST_F(NotchRecordingX11Test, HideNotchLeavesTheOpenNotchOutOfADisplayTakeAndWithoutItTheNotchIsThere)
{
    // Held open, the notch stays open once the pointer has opened it and
    // gone away again (a pointer over it would be in the picture too).
    ASSERT_TRUE(launch(true)) << heard();
    const QRect resting = drawnNotch(screenshot(QStringLiteral("resting.png")));
    ASSERT_TRUE(movePointerLikeAMouse(*m_server, screenWidth / 2, 4));
    ASSERT_TRUE(awaitPoint(QStringLiteral("tool"), QStringLiteral("TOOL")).has_value())
        << "the notch did not open\n" << heard();
    ASSERT_TRUE(movePointerLikeAMouse(*m_server, screenWidth - 20, screenHeight / 2));
    spinFor(1000);
    const QRect open = drawnNotch(screenshot(QStringLiteral("open.png")));
    ASSERT_GT(open.height(), resting.height() + 50) << "the notch did not stay open\n" << heard();
    const int area = open.width() * open.height();

    struct Case {
        const char* name;
        bool hideNotch;
        bool notchRecorded;
    };
    const Case cases[] = {
        {"hideNotch on: the background where the notch is", true, false},
        {"hideNotch off: the notch as on screen", false, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QString take = m_folder.filePath(test.hideNotch ? QStringLiteral("hidden.mp4")
                                                              : QStringLiteral("shown.mp4"));
        send(QStringLiteral("begin %1 ").arg(test.hideNotch ? 1 : 0) + take);
        ASSERT_TRUE(awaitLine(QStringLiteral("SHOWS 0:02"), 30000).has_value()) << heard();
        send(QStringLiteral("stop"));
        ASSERT_TRUE(awaitLine(QStringLiteral("SAVED "), 30000).has_value()) << heard();
        const QImage frame = frameOf(take, 1, test.hideNotch ? QStringLiteral("hidden.png")
                                                              : QStringLiteral("shown.png"));
        ASSERT_FALSE(frame.isNull());
        // Beside the notch the background is recorded either way.
        EXPECT_TRUE(isBackground(frame.pixelColor(open.left() - 40, 10)));
        const int backgroundPixels = countIn(frame, open, isBackground);
        if (test.notchRecorded)
            EXPECT_LT(backgroundPixels, area / 2) << backgroundPixels << " of " << area;
        else
            EXPECT_GT(backgroundPixels, area * 99 / 100) << backgroundPixels << " of " << area;
    }
}

namespace {

// The same, on a server without the Composite extension.
class NotchRecordingWithoutCompositeX11Test : public NotchRecordingX11Test {
protected:
    QStringList serverArguments() const override { return {QStringLiteral("-extension"), QStringLiteral("Composite")}; }
};

} // namespace

TEST_F(NotchRecordingWithoutCompositeX11Test, ATakeThatHidesTheNotchIsRefusedWhereNothingCanLeaveItOut)
{
    ASSERT_TRUE(launch(false)) << heard();
    const QString take = m_folder.filePath(QStringLiteral("refused.mp4"));
    send(QStringLiteral("begin 1 ") + take);
    const std::optional<QString> error = awaitLine(QStringLiteral("ERROR "), 30000);
    ASSERT_TRUE(error.has_value()) << heard();
    EXPECT_EQ(error->toStdString(), "PierLane could not establish application exclusion. Capture was not started.");
    EXPECT_FALSE(QFileInfo::exists(take));
}
