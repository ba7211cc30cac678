// A take as the session starts it, end to end: the X11 stream of an Xvfb
// display (with openbox and a playing ffplay testsrc2 window) or of that
// window, through the recording writer and the FFmpeg encoder into an MP4
// file that ffprobe reads back; our own windows left out of a display
// take, or the take refused where the server cannot leave them out; and a
// covered xterm's word read by tesseract from a take of its window.
#include "platform/linux/FfmpegMediaFileEncoder.h"
#include "platform/linux/X11ScreenFrameStream.h"
#include "platform/x11/XServer.h"
#include "recorder/capture/RecordingCapture.h"
#include "recorder/capture/RecordingError.h"
#include "recorder/capture/x11/X11DisplayTake.h"
#include "support/MediaProbe.h"
#include "support/TestEnvironment.h"

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

#include <xcb/xcb.h>

#include <cstdlib>

using namespace pierlane;
using pierlane::testsupport::PlayingTestPicture;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::x11TakeServices;
using pierlane::testsupport::XServer;

// Every case gets its own X server, picture, encoder and folder, so no window or file of one case
// reaches the next. The sizes expected are even: the 1001 × 601 display has to come out as 1000 ×
// 600.
TEST(RecordingCaptureX11, DisplayAndWindowTakesBecomeH264FilesOfTheFittedSize)
{
    struct Case {
        const char* name;
        QString screen;
        bool window;
        int width;
        int height;
    };
    const Case cases[] = {
        {"a 1080p display", QStringLiteral("1920x1080x24"), false, 1920, 1080},
        {"an odd display", QStringLiteral("1001x601x24"), false, 1000, 600},
        {"a playing window", QStringLiteral("1280x800x24"), true, 320, 240},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        XServer server(XServer::WindowManager::openbox, {test.screen});
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
        PlayingTestPicture video(server.environment());
        ASSERT_TRUE(video.started());

        X11ScreenFrameStreams streams(server.display());
        FfmpegMediaFileEncoder encoder;
        RecordingCapture::Services services = x11TakeServices(streams, encoder);

        // The sources are listed anew on every try, because the player's window may not be listed
        // at first. For a display case any source that is not a window will do; for a window case
        // the title must end in "testsrc2", so other windows are passed over.
        std::optional<RecordingSource> source;
        ASSERT_TRUE(waitUntil([&] {
            for (const RecordingSource& candidate : RecordingCapture::sources(services)) {
                const bool isWindow = candidate.kind.type == RecordingSource::Kind::Type::window;
                if (isWindow == test.window && (!isWindow || candidate.title.endsWith(QStringLiteral("testsrc2"))))
                    source = candidate;
            }
            return source.has_value();
        }, 15000));

        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("take.mp4"));
        QList<RecordingFailure> failures;
        // The failure callback writes to `failures` by reference; the list is declared first and
        // so outlives the capture.
        auto capture = RecordingCapture::prepare(services, *source, true, QUrl::fromLocalFile(path), {}, {},
                                                 [&](const RecordingFailure& failure) { failures.append(failure); });
        capture->start();
        // This sleep serves no events of the test's thread, so the take has to make its pictures
        // without that thread's event loop.
        QThread::msleep(2000);
        // The file is probed as soon as this returns, so the whole video must be at `path` by
        // then.
        capture->finish(false);
        EXPECT_TRUE(failures.isEmpty());

        const QJsonArray videos = testsupport::streamsOf(testsupport::probe(path), QStringLiteral("video"));
        ASSERT_EQ(videos.size(), 1);
        const QJsonObject stream = videos[0].toObject();
        EXPECT_EQ(stream.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
        EXPECT_EQ(stream.value(QStringLiteral("width")).toInt(), test.width);
        EXPECT_EQ(stream.value(QStringLiteral("height")).toInt(), test.height);
        // Two seconds of a moving picture at up to 30 a second.
        EXPECT_GE(testsupport::readFrames(path), 20);
    }
}

namespace {

// A top-level window filled with red, standing in for one of our windows;
// with `pid`, it names that process as its owner before it is mapped, as
// toolkits do.
xcb_window_t redWindow(xcb_connection_t* xcb, const QRect& frame, std::optional<quint32> pid = std::nullopt)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data;
    const xcb_window_t window = xcb_generate_id(xcb);
    // Placed by itself, as a panel is (the stream's own tests cover windows
    // that the window manager frames).
    const uint32_t values[] = {0xFF0000, 1};
    xcb_create_window(xcb, XCB_COPY_FROM_PARENT, window, screen->root, int16_t(frame.x()), int16_t(frame.y()),
                      uint16_t(frame.width()), uint16_t(frame.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    if (pid) {
        const char name[] = "_NET_WM_PID";
        // The length passed leaves out the terminating zero: sizeof gives 12, the name has 11
        // characters. The 0 before it asks the server to create the atom if nobody has yet.
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 0, uint16_t(sizeof(name) - 1), name), nullptr);
        // A null reply means that the request failed; the window is then mapped without an owner.
        // The reply belongs to the caller, and free accepts null.
        if (atom)
            xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, window, atom->atom, XCB_ATOM_CARDINAL, 32, 1, &*pid);
        std::free(atom);
    }
    xcb_map_window(xcb, window);
    // XCB buffers requests. Callers go on to sleep or record without sending anything more on this
    // connection, so without the flush the window might not show up in time. It lasts until the
    // connection is closed.
    xcb_flush(xcb);
    return window;
}

// The reddish pixels of the take's last picture.
int redPixelsAtTheEnd(const QString& take, const QString& folder)
{
    // Each case brings a folder of its own, so a still found here was written by this call.
    const QString still = folder + QStringLiteral("/last.png");
    QProcess ffmpeg;
    // A negative -sseof seeks from the end: in a take of 1.5 s the picture comes from about 1.0 s.
    // With -update 1 ffmpeg takes the output name as one file and not as a numbered pattern.
    ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                                            QStringLiteral("quiet"), QStringLiteral("-sseof"), QStringLiteral("-0.5"),
                                            QStringLiteral("-i"), take, QStringLiteral("-frames:v"),
                                            QStringLiteral("1"), QStringLiteral("-update"), QStringLiteral("1"),
                                            still});
    // -1 stands for "no picture", which no count can be. The exit code is not needed: when ffmpeg
    // fails without writing the still, the image loads as null and gives -1 as well.
    if (!ffmpeg.waitForFinished(30000))
        return -1;
    const QImage image(still);
    if (image.isNull())
        return -1;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The comparison adds 0 or 1. Pure red (255, 0, 0) counts; an orange (200, 120, 0)
            // does not, since 200 is not above 120 + 100.
            const QColor colour = image.pixelColor(x, y);
            // Far redder than anything else on a bare desktop, whatever
            // matrix the still was converted with.
            count += colour.red() > 150 && colour.red() > colour.green() + 100 && colour.red() > colour.blue() + 100;
        }
    }
    return count;
}

} // namespace

// Crosses two switches, the server's Composite extension and the option to hide our windows. Only
// hiding without Composite is refused; with nothing to hide, the missing extension does not matter
// and the red is recorded.
TEST(RecordingCaptureX11, HideNotchLeavesOurWindowsOutOrRefusesWithoutComposite)
{
    struct Case {
        const char* name;
        bool composite;
        bool hideNotch;
        // Empty where the take has to start; otherwise the kind of error that prepare must throw.
        std::optional<RecordingError::Kind> refusal;
        bool redRecorded;
    };
    const Case cases[] = {
        {"recorded like any window", true, false, std::nullopt, true},
        {"left out", true, true, std::nullopt, false},
        {"no Composite: refused", false, true, RecordingError::Kind::privacyUnavailable, false},
        {"no Composite, nothing to hide", false, false, std::nullopt, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Xvfb's own switch for starting without an extension.
        const QStringList off{QStringLiteral("-extension"), QStringLiteral("Composite")};
        XServer server(XServer::WindowManager::openbox, {QStringLiteral("800x600x24")},
                       test.composite ? QStringList() : off);
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
        xcb_connection_t* xcb = xcb_connect(server.display().toLocal8Bit().constData(), nullptr);
        // xcb_connect returns an object even when it fails, so the error has to be asked for.
        ASSERT_FALSE(xcb_connection_has_error(xcb));
        const xcb_window_t ours = redWindow(xcb, QRect(100, 100, 300, 200));
        // On screen once the window manager has put it there.
        ASSERT_TRUE(waitUntil([&] {
            // Mapping is only a request, so the server is asked until it calls the window
            // viewable. A null reply, as for a failed request, counts as not yet.
            xcb_get_window_attributes_reply_t* attributes =
                xcb_get_window_attributes_reply(xcb, xcb_get_window_attributes(xcb, ours), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            return viewable;
        }, 15000));

        X11ScreenFrameStreams streams(server.display());
        FfmpegMediaFileEncoder encoder;
        RecordingCapture::Services services = x11TakeServices(streams, encoder);
        // Names just the first red window. The one opened during the take is deliberately not in
        // this list, so that it can only be recognised by its process id.
        services.ownWindows = [ours] { return QList<quint32>{ours}; };
        const QList<RecordingSource> sources = RecordingCapture::sources(services);
        ASSERT_FALSE(sources.isEmpty());
        ASSERT_EQ(sources[0].kind.type, RecordingSource::Kind::Type::display);

        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("take.mp4"));
        RecordingCapture::Options options;
        options.hideNotch = test.hideNotch;
        std::unique_ptr<RecordingCapture> capture;
        // Either way out is checked. Returning is right only when no refusal is expected; a
        // refusal must be of the expected kind, and an empty `refusal` equals no kind, so an
        // unexpected one fails too. After a throw `capture` stays null and the recording below is
        // skipped.
        try {
            capture = RecordingCapture::prepare(services, sources[0], false, QUrl::fromLocalFile(path), options, {}, {});
            EXPECT_FALSE(test.refusal);
        } catch (const RecordingException& exception) {
            EXPECT_EQ(exception.error().kind, test.refusal);
        }
        if (capture) {
            capture->start();
            QThread::msleep(500);
            // A window of this process that appears during the take: only
            // its owner's process id says that it is ours.
            redWindow(xcb, QRect(450, 350, 300, 200), quint32(getpid()));
            // The second window appears about 0.5 s into the take, which ends at about 1.5 s. The
            // picture examined lies some half a second before the end, so the window has had about
            // as long to appear or to be left out.
            QThread::msleep(1000);
            capture->finish(false);
            // Each red window covers 300 × 200 = 60000 pixels, and the two do not overlap. The
            // limit of 10000 is thus passed by either window alone: a single one showing is enough
            // to fail the case that hides them.
            const int red = redPixelsAtTheEnd(path, folder.path());
            EXPECT_EQ(red > 10000, test.redRecorded) << red << " red pixels, frames " << testsupport::readFrames(path);
        }
        xcb_disconnect(xcb);
    }
}

namespace {

// The text tesseract reads in the take's picture one second in; empty when
// a tool failed.
QString textOneSecondIn(const QString& take, const QString& folder)
{
    const QString still = folder + QStringLiteral("/second.png");
    QProcess ffmpeg;
    // Placed before -i, -ss seeks in the input, so the one frame written is the picture at one
    // second.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("quiet"), QStringLiteral("-ss"),
                  QStringLiteral("1"), QStringLiteral("-i"), take, QStringLiteral("-frames:v"), QStringLiteral("1"),
                  QStringLiteral("-update"), QStringLiteral("1"), still});
    // A tool that cannot be started ends here too, since waitForFinished then returns false.
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0)
        return {};
    QProcess tesseract;
    // The output name "-" makes tesseract print the text instead of writing a file.
    tesseract.start(QStringLiteral("tesseract"), {still, QStringLiteral("-")});
    if (!tesseract.waitForFinished(30000) || tesseract.exitCode() != 0)
        return {};
    return QString::fromUtf8(tesseract.readAllStandardOutput());
}

} // namespace

// The two takes show the same moment of the desktop in two ways. The window's take proves that the
// words can be read at this size and after encoding, so their absence from the display's take
// comes from the cover.
TEST(RecordingCaptureX11, AWindowTakeReadsACoveredXtermThatTheDisplayTakeDoesNotShow)
{
    XServer server(XServer::WindowManager::openbox, {QStringLiteral("1280x800x24")});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    // An xterm showing words in a large font, none with an "I" (which
    // tesseract reads as a "T" in this one).
    QProcess terminal;
    terminal.setProcessEnvironment(server.environment());
    terminal.setStandardOutputFile(QProcess::nullDevice());
    terminal.setStandardErrorFile(QProcess::nullDevice());
    // The title is what the source list is searched for below. The 22 characters fit on one line
    // of the 40 columns, so the phrase is not broken, and the sleep keeps the shell, and with it
    // the window, open during the takes.
    terminal.start(QStringLiteral("xterm"),
                   {QStringLiteral("-T"), QStringLiteral("covered-xterm"), QStringLiteral("-geometry"),
                    QStringLiteral("40x6+100+100"), QStringLiteral("-fa"), QStringLiteral("Monospace"),
                    QStringLiteral("-fs"), QStringLiteral("28"), QStringLiteral("-e"), QStringLiteral("sh"),
                    QStringLiteral("-c"), QStringLiteral("echo QUOKKA HARBOUR LANTERN; sleep 60")});
    ASSERT_TRUE(terminal.waitForStarted(10000));

    X11ScreenFrameStreams streams(server.display());
    FfmpegMediaFileEncoder encoder;
    RecordingCapture::Services services = x11TakeServices(streams, encoder);
    std::optional<RecordingSource> window;
    std::optional<RecordingSource> display;
    // Both finds are kept from one try to the next, so the display and the window need not turn up
    // in the same listing.
    ASSERT_TRUE(waitUntil([&] {
        for (const RecordingSource& candidate : RecordingCapture::sources(services)) {
            if (candidate.kind.type == RecordingSource::Kind::Type::display)
                display = candidate;
            else if (candidate.title.endsWith(QStringLiteral("covered-xterm")))
                window = candidate;
        }
        return window && display;
    }, 15000));
    // The word is on the screen before anything covers it.
    spinFor(1000);
    xcb_connection_t* xcb = xcb_connect(server.display().toLocal8Bit().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(xcb));
    // As large as the screen and mapped after the xterm, so it lies over all of it. No window
    // manager has a say in that, as the window is override-redirect.
    redWindow(xcb, QRect(0, 0, 1280, 800));

    struct Case {
        const char* name;
        RecordingSource source;
        bool read;
    };
    // Both optionals hold a value here: the wait above ends the test otherwise.
    const Case cases[] = {
        {"the covered window", *window, true},
        {"the display, where the cover lies on top", *display, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("take.mp4"));
        QList<RecordingFailure> failures;
        auto capture = RecordingCapture::prepare(services, test.source, false, QUrl::fromLocalFile(path), {}, {},
                                                 [&](const RecordingFailure& failure) { failures.append(failure); });
        capture->start();
        QThread::msleep(2000);
        capture->finish(false);
        EXPECT_TRUE(failures.isEmpty());
        const QString text = textOneSecondIn(path, folder.path());
        // The whole phrase has to be read, in one piece and in capitals; one wrong letter counts
        // as not read.
        EXPECT_EQ(text.contains(QStringLiteral("QUOKKA HARBOUR LANTERN")), test.read) << text.toStdString();
    }
    xcb_disconnect(xcb);
    // The shell would sleep on for up to a minute. Waiting after the kill lets the process end
    // before its QProcess is destroyed.
    terminal.kill();
    terminal.waitForFinished(5000);
}

// Only the list of sources is looked at, so no take is prepared and the server runs without a
// window manager.
TEST(RecordingCaptureX11, TheSourcePickerNamesTheDisplayAsTheDesktopDoes)
{
    XServer server(XServer::WindowManager::none, {QStringLiteral("1280x800x24")});
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    X11ScreenFrameStreams streams(server.display());
    FfmpegMediaFileEncoder encoder;
    const QList<RecordingSource> sources = RecordingCapture::sources(x11TakeServices(streams, encoder));
    ASSERT_FALSE(sources.isEmpty());
    // Xvfb's one output, "screen", with its size; not the number RandR
    // keeps for it.
    EXPECT_EQ(sources.first().kind.type, RecordingSource::Kind::Type::display);
    // The escapes are a middle dot between name and size and a multiplication sign between width
    // and height, not a full stop and the letter x.
    EXPECT_EQ(sources.first().title, QStringLiteral("screen \u00B7 1280 \u00D7 800"));
}
