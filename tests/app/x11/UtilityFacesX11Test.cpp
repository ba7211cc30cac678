// The one-action utility faces in the running application on a real X
// server, used as a person would: text copied by another X client (xclip),
// the face clicked with the pointer (xdotool), the result read back from the
// clipboard by another client, what the face says heard through the screen
// reader. The sound faces talk to a private PulseAudio server; the downloads
// face follows a folder of the test's temporary home.
#include "app/x11/ShellOnXServer.h"
#include "platform/linux/SettingsUserDefaults.h"
#include "support/PrivateSoundServer.h"
#include "support/TestEnvironment.h"
#include "widgets/utility/DownloadsService.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <memory>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class UtilityFacesX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            GTEST_SKIP() << "xclip is not installed (scripts/setup installs it)";
        ASSERT_EQ(m_shell.missing(), "");
    }

    void TearDown() override
    {
        // The application goes first: it may hold the clipboard.
        stopGently(m_shell.app);
        for (QProcess* owner : m_clipboardOwners) {
            stopGently(*owner);
            delete owner;
        }
    }

    void launch(const QProcessEnvironment& extra = {})
    {
        ASSERT_TRUE(m_shell.launch({}, extra)) << "no dock window; exit " << m_shell.app.exitCode();
    }

    // Another X client owns the clipboard with `text`, as after a copy in
    // another application.
    void copyElsewhere(const QString& text)
    {
        auto* owner = new QProcess;
        m_clipboardOwners.append(owner);
        owner->setProcessEnvironment(m_shell.server.environment());
        owner->setStandardOutputFile(QProcess::nullDevice());
        owner->setStandardErrorFile(QProcess::nullDevice());
        owner->start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                               QStringLiteral("-quiet")});
        ASSERT_TRUE(owner->waitForStarted(10000));
        owner->write(text.toUtf8());
        owner->closeWriteChannel();
        ASSERT_TRUE(waitUntil([&] { return pasted() == text; }, 10000)) << "the copy did not reach the clipboard";
    }

    std::optional<QString> pasted() const
    {
        const std::optional<QByteArray> text = m_shell.pastedAs(QStringLiteral("UTF8_STRING"));
        if (!text)
            return std::nullopt;
        return QString::fromUtf8(*text);
    }

    ScreenReadShell m_shell;
    QList<QProcess*> m_clipboardOwners;
};

// The first percentage pactl prints for the default output.
std::optional<int> sinkPercent(const PrivateSoundServer& server)
{
    static const QRegularExpression percent(QStringLiteral("(\\d+)%"));
    const QRegularExpressionMatch match =
        percent.match(server.pactl({QStringLiteral("get-sink-volume"), QStringLiteral("@DEFAULT_SINK@")}));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

// A window of one solid colour that another client keeps on the screen,
// above the others and out of the window manager's hands.
class SolidXWindow {
public:
    SolidXWindow(const QString& display, const QRect& frame, quint32 rgb)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const quint32 values[] = {rgb, 1};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, int16_t(frame.x()),
                          int16_t(frame.y()), uint16_t(frame.width()), uint16_t(frame.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~SolidXWindow()
    {
        if (m_window != 0)
            xcb_destroy_window(m_connection, m_window);
        xcb_disconnect(m_connection);
    }
    SolidXWindow(const SolidXWindow&) = delete;
    SolidXWindow& operator=(const SolidXWindow&) = delete;

    bool shown() const { return m_window != 0; }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
};

} // namespace

TEST_F(UtilityFacesX11Test, ClickedFacesTransformWhatAnotherApplicationCopied)
{
    m_shell.plantDock({WidgetKind::caseFold, WidgetKind::wordCount});
    launch();

    copyElsewhere(QStringLiteral("shout this"));
    ASSERT_TRUE(m_shell.clickOn(QStringLiteral("Case fold"))) << "no case-fold face on screen";
    // Another application now pastes the upper-cased text, and the face says
    // what it did.
    EXPECT_TRUE(waitUntil([&] { return pasted() == QStringLiteral("SHOUT THIS"); }, 10000))
        << pasted().value_or(QStringLiteral("(nothing)")).toStdString();
    EXPECT_TRUE(m_shell.hears(QStringLiteral("Uppercased")));

    copyElsewhere(QStringLiteral("three small words"));
    ASSERT_TRUE(m_shell.clickOn(QStringLiteral("Word count")));
    EXPECT_TRUE(m_shell.hears(QStringLiteral("3 words \u00b7 17 chars")));
    EXPECT_EQ(pasted(), QStringLiteral("three small words")) << "counting leaves the clipboard alone";
}

TEST_F(UtilityFacesX11Test, TheQRCodeOnTheClipboardReadsBackAsTheCopiedText)
{
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "zbarimg is not installed (zbar-tools)";
    m_shell.plantDock({WidgetKind::qrCode});
    launch();

    const QString text = QStringLiteral("Meet at the pier at noon");
    copyElsewhere(text);
    ASSERT_TRUE(m_shell.clickOn(QStringLiteral("QR from clip"))) << "no QR face on screen";

    // Another application pastes a picture now, and a barcode reader reads
    // the copied text out of it.
    std::optional<QByteArray> png;
    ASSERT_TRUE(waitUntil([&] {
        png = m_shell.pastedAs(QStringLiteral("image/png"));
        return png && png->startsWith("\x89PNG");
    }, 15000)) << "no PNG on the clipboard";
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString file = scratch.filePath(QStringLiteral("code.png"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(*png);
    }
    QProcess reader;
    reader.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"), file});
    ASSERT_TRUE(reader.waitForFinished(20000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), text);
}

TEST_F(UtilityFacesX11Test, TheSoundFacesMoveThePrivateServerAndKeepTheirStateWhenItIsGone)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
        GTEST_SKIP() << "pulseaudio and pactl are needed (scripts/setup installs them)";
    PrivateSoundServer sound;
    ASSERT_TRUE(sound.ready()) << "the private PulseAudio server did not start";
    sound.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("@DEFAULT_SINK@"), QStringLiteral("30%")});
    ASSERT_EQ(sinkPercent(sound), 30);

    m_shell.plantDock({WidgetKind::volume, WidgetKind::muteMic});
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("PULSE_SERVER"), sound.address());
    launch(extra);

    // Clicks towards the slider's loud end raise the server's level; clicks
    // towards its quiet end lower it again.
    const std::optional<QRect> slider = m_shell.find(QStringLiteral("Output volume"));
    ASSERT_TRUE(slider.has_value()) << m_shell.heard();
    const QPoint loud(slider->right() - 2, slider->center().y());
    const QPoint quiet(slider->left() + 2, slider->center().y());
    int raised = 0;
    ASSERT_TRUE(waitUntil([&] {
        if (!m_shell.clickAt(loud))
            return false;
        raised = sinkPercent(sound).value_or(0);
        return raised > 30;
    }, 20000)) << "the server's level stays " << sinkPercent(sound).value_or(-1);
    ASSERT_TRUE(waitUntil([&] {
        if (!m_shell.clickAt(quiet))
            return false;
        return sinkPercent(sound).value_or(100) < raised;
    }, 20000)) << "the server's level stays " << sinkPercent(sound).value_or(-1);

    // The microphone: muted on the server by a click, as the face then says.
    ASSERT_TRUE(m_shell.clickOn(QStringLiteral("Mic live"))) << m_shell.heard();
    ASSERT_TRUE(m_shell.hears(QStringLiteral("Mic muted"))) << m_shell.heard();
    EXPECT_EQ(sound.pactl({QStringLiteral("get-source-mute"), QStringLiteral("@DEFAULT_SOURCE@")}).trimmed(),
              QStringLiteral("Mute: yes"));

    // With the server gone a click changes nothing it cannot, and says so.
    sound.stop();
    ASSERT_TRUE(m_shell.clickOn(QStringLiteral("Mic muted")));
    EXPECT_TRUE(m_shell.hears(QStringLiteral("Could not change the microphone"))) << m_shell.heard();
    EXPECT_TRUE(m_shell.reader.hears(QStringLiteral("Mic muted"))) << "the face keeps the state the server had";
    EXPECT_FALSE(m_shell.reader.hears(QStringLiteral("Mic live")));
}

TEST_F(UtilityFacesX11Test, TheDownloadsFaceFollowsItsFolderUntilTheFolderIsGone)
{
    // The folder lives in the test's temporary home; the face was pointed at
    // it before, as the stored choice says.
    const QString folder = m_shell.homePath(QStringLiteral("Downloads"));
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        const std::optional<DownloadsFolderBookmark> bookmark = DownloadsFolderBookmark::make(folder);
        ASSERT_TRUE(bookmark.has_value());
        QDir().mkpath(m_shell.homePath(QStringLiteral("config/PierLane")));
        SettingsUserDefaults defaults(m_shell.homePath(QStringLiteral("config/PierLane/defaults.ini")));
        defaults.setValue(DownloadsService::bookmarkKey, bookmark->toData());
    }
    m_shell.plantDock({WidgetKind::downloads});
    launch();
    ASSERT_TRUE(m_shell.hears(DownloadsService::emptyStatus)) << m_shell.heard();

    struct Step {
        const char* what;
        std::function<bool()> act;
        QString title;
        QString status;
    };
    const QString report = folder + QStringLiteral("/report.pdf");
    const QString summary = folder + QStringLiteral("/summary.pdf");
    const Step steps[] = {
        {"created", [&] {
             QFile file(report);
             return file.open(QIODevice::WriteOnly) && file.write("pdf") == 3;
         },
         QStringLiteral("report.pdf"), DownloadsService::countStatus(1)},
        {"renamed", [&] { return QFile::rename(report, summary); }, QStringLiteral("summary.pdf"),
         DownloadsService::countStatus(1)},
        {"deleted", [&] { return QFile::remove(summary); }, QString(), DownloadsService::emptyStatus},
        {"folder deleted", [&] { return QDir(folder).removeRecursively(); }, QString(),
         DownloadsService::unavailableStatus},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(step.act());
        if (!step.title.isEmpty()) {
            EXPECT_TRUE(m_shell.hears(step.title)) << m_shell.heard();
        }
        EXPECT_TRUE(m_shell.hears(step.status)) << m_shell.heard();
    }
    // Gone files are gone from the face too.
    EXPECT_FALSE(m_shell.reader.hears(QStringLiteral("summary.pdf")));
    EXPECT_FALSE(m_shell.reader.hears(QStringLiteral("report.pdf"))) << "a renamed file went by its new name";
}

TEST_F(UtilityFacesX11Test, TheColourSamplerCopiesThePixelClickedOnTheScreen)
{
    m_shell.plantDock({WidgetKind::colorDrop});
    launch();
    // A patch of one known colour, away from the dock at the bottom.
    SolidXWindow patch(m_shell.server.display(), QRect(100, 100, 200, 200), 0x3366CC);
    ASSERT_TRUE(patch.shown());

    ASSERT_TRUE(m_shell.clickOn(QStringLiteral("Drop a color"))) << m_shell.heard();
    // The sampler covers the screen with a still of it; a click in the patch
    // picks its colour (a click before the sampler shows lands on the patch
    // and does nothing).
    EXPECT_TRUE(waitUntil([&] {
        return m_shell.clickAt(QPoint(200, 200)) && pasted() == QStringLiteral("#3366CC");
    }, 20000)) << pasted().value_or(QStringLiteral("(nothing)")).toStdString();
    EXPECT_TRUE(m_shell.hears(QStringLiteral("#3366CC"))) << m_shell.heard();
}
