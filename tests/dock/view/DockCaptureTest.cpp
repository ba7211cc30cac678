/*
 * Takes the dock capture from a list of on-screen windows to a PNG file and its one-line report:
 * choosing the window, sizing the picture, grabbing, encoding, writing and returning a status. The
 * screen is a MemoryScreenCapture, whose windows, images and errors have to be set before a
 * capture starts, and the PNGs go into a temporary folder owned by the fixture. The static helpers
 * are checked alone, then capture() with a process id and scale passed in, then report() on
 * ready-made outcomes. The last test drives run(), which is handed neither id nor scale, so its
 * expectations use the application's own.
 */
#include "dock/view/DockCapture.h"

#include "platform/memory/MemoryScreenCapture.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using namespace pierlane;

namespace {

// The two ids must differ and be non-zero: a window owned by ownPid is passed over, and an owner
// of 0 counts as no owner at all.
constexpr qint64 ownPid = 4242;
constexpr qint64 dockPid = 1717;

// The size is in device pixels, and the owner defaults to dockPid, so a case gives a pid only when
// ownership is what it tests.
ScreenWindow window(quint32 id, int width, int height, qint64 pid = dockPid)
{
    return {id, pid, QRect(10, 700, width, height)};
}

// One flat colour survives scaling unchanged, so a single pixel of the written file can be
// compared exactly with the colour put in.
QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(DockCaptureTest, ErrorsHaveTheirSentences)
{
    EXPECT_EQ(DockCapture::description(DockCapture::CaptureError::hidden),
              QStringLiteral("The dock is not visible on the current desktop."));
    EXPECT_EQ(DockCapture::description(DockCapture::CaptureError::encoding),
              QStringLiteral("Could not encode the dock screenshot."));
    // Each listed error must come back from its raw value, so two errors sharing one raw value
    // would fail here.
    for (const DockCapture::CaptureError error : DockCapture::allCases())
        EXPECT_EQ(DockCapture::fromRawValue(DockCapture::rawValue(error)), error);
    // A string that matches no raw value gives nullopt, not a default error; the match is
    // case-sensitive.
    EXPECT_EQ(DockCapture::fromRawValue(QStringLiteral("Hidden")), std::nullopt);
}

// A window qualifies when it has a non-zero owner other than this process, is more than 200 points
// wide and is at most 128 points high. The list is taken as ordered front to back, and the first
// match wins.
TEST(DockCaptureTest, TakesTheFirstMarkedWindowOfAnotherProcessThatHasADocksSize)
{
    struct Case {
        const char* name;
        QList<ScreenWindow> windows;
        double ratio;
        std::optional<quint32> taken;
    };
    // In the four-window case, 1 fails on its height of 300 and 2 on its owner, so 3 is taken
    // although 4 would qualify too. At scale 2, 400 pixels are 200 points, which is not above the
    // width limit.
    const std::vector<Case> cases{
        {"1100 x 64", {window(1, 1100, 64)}, 1, 1},
        {"1100 x 128 is still a dock", {window(1, 1100, 128)}, 1, 1},
        {"1100 x 129 is too high", {window(1, 1100, 129)}, 1, std::nullopt},
        {"200 wide is too narrow", {window(1, 200, 64)}, 1, std::nullopt},
        {"201 wide is enough", {window(1, 201, 64)}, 1, 1},
        {"this process's own window", {window(1, 1100, 64, ownPid)}, 1, std::nullopt},
        {"a window that names no owner", {window(1, 1100, 64, 0)}, 1, std::nullopt},
        {"front-most qualifying window first",
         {window(1, 1100, 300), window(2, 1100, 64, ownPid), window(3, 900, 60), window(4, 1100, 64)}, 1, 3},
        {"nothing on screen", {}, 1, std::nullopt},
        // Sizes are points: device pixels over the scale.
        {"scale 2: 2200 x 128 pixels are 1100 x 64 points", {window(1, 2200, 128)}, 2, 1},
        {"scale 2: 258 pixels high are 129 points", {window(1, 2200, 258)}, 2, std::nullopt},
        {"scale 2: 400 pixels wide are 200 points", {window(1, 400, 64)}, 2, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ScreenWindow> taken = DockCapture::dockWindow(c.windows, ownPid, c.ratio);
        // Only the id is compared. The explicit optional gives both branches of the conditional a
        // common type, which a bare id and nullopt lack.
        EXPECT_EQ(taken ? std::optional<quint32>(taken->id) : std::nullopt, c.taken);
    }
}

TEST(DockCaptureTest, CaptureSizeIsTwiceThePointsWithTheFractionDropped)
{
    struct Case {
        QSizeF points;
        QSize pixels;
    };
    // Doubling comes before the fraction is dropped: 100.75 becomes 201.5 and then 201, where
    // dropping first would give 200 and rounding 202. There is no minimum of one pixel, so 0.4
    // becomes 0.8 and then 0.
    const std::vector<Case> cases{
        {{1100, 64}, {2200, 128}},
        {{100.75, 32.3}, {201, 64}},
        {{0.4, 0.49}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DockCapture::captureSize(c.points), c.pixels) << c.points.width() << " x " << c.points.height();
}

class DockCaptureRunTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes under an
    // invalid folder.
    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }
    QString path(const QString& name) const { return m_folder.filePath(name); }

    // The X's are replaced to make a unique name, and the folder is removed with the fixture,
    // which is built anew for each test.
    QTemporaryDir m_folder{pierlane::testsupport::privateRoot() + QStringLiteral("/capture-XXXXXX")};
    MemoryScreenCapture m_screen;
};

TEST_F(DockCaptureRunTest, WritesThePngAtTwiceThePointSizeIntoNewFolders)
{
    struct Case {
        const char* name;
        double ratio;
        QSize windowPixels;
    };
    // Both cases describe a dock of 1100 x 64 points, so both files must come out at 2200 x 128,
    // whatever the size of the grab.
    const std::vector<Case> cases{
        {"scale 1: the grab is doubled", 1, {1100, 64}},
        {"scale 2: the grab already has two pixels per point", 2, {2200, 128}},
    };
    const QColor surface(0x1e, 0x22, 0x2a);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_screen.setDockPanelWindows({window(9, c.windowPixels.width(), c.windowPixels.height())});
        m_screen.setWindowImage(9, filled(c.windowPixels.width(), c.windowPixels.height(), surface));
        // The scale in the path gives each case its own tree, so the second cannot find folders
        // made by the first.
        const QString target = path(QStringLiteral("%1/shots/deeper/dock.png").arg(c.ratio));
        ASSERT_FALSE(QFileInfo::exists(QFileInfo(target).absolutePath()));

        const DockCapture::Outcome outcome =
            DockCapture::capture(QUrl::fromLocalFile(target), m_screen, ownPid, c.ratio);
        EXPECT_EQ(outcome, (DockCapture::Outcome{true, QStringLiteral("Captured current dock: ") + target}));
        const QImage written(target, "png");
        ASSERT_FALSE(written.isNull());
        EXPECT_EQ(written.size(), QSize(2200, 128));
        EXPECT_EQ(written.pixelColor(1100, 64).rgb(), surface.rgb());
    }
}

TEST_F(DockCaptureRunTest, AnExistingFileIsReplacedWhole)
{
    const QString target = path(QStringLiteral("dock.png"));
    {
        // The block closes the file before the capture, so all the old bytes are on disk by then.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(500000, 'x')); // longer than the new PNG
    }
    m_screen.setDockPanelWindows({window(3, 300, 40)});
    m_screen.setWindowImage(3, filled(300, 40, Qt::white));
    EXPECT_TRUE(DockCapture::capture(QUrl::fromLocalFile(target), m_screen, ownPid, 1).captured);
    const QImage written(target, "png");
    EXPECT_EQ(written.size(), QSize(600, 80));
    // Overwriting only the start of the old file would leave its length at 500000, even though the
    // picture might still load.
    EXPECT_LT(QFileInfo(target).size(), 500000);
}

TEST_F(DockCaptureRunTest, EveryFailureEndsInOneLineAndWritesNothing)
{
    // An empty plain file stands where the last case needs a parent folder, so creating that
    // folder must fail.
    const QString blocker = path(QStringLiteral("plain-file"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const ScreenCaptureError noDisplay{ScreenCaptureError::platformDomain, ScreenCaptureError::noDisplayCode};
    const ScreenCaptureError refused{ScreenCaptureError::platformDomain, ScreenCaptureError::grabFailedCode};
    // With image false, window 5 is listed but has no picture set, which leads to the encoding
    // error.
    struct Case {
        const char* name;
        QList<ScreenWindow> windows;
        std::optional<ScreenCaptureError> listError;
        std::optional<ScreenCaptureError> grabError;
        bool image;
        QString target;
        QString line;
    };
    const QString target = path(QStringLiteral("out/dock.png"));
    const QString prefix = QStringLiteral("Dock capture unavailable: ");
    // Apart from the first two cases, each lists a window that qualifies, so the failure can come
    // only from the error, picture or target it sets.
    const std::vector<Case> cases{
        {"no dock on screen", {}, {}, {}, true, target, prefix + "The dock is not visible on the current desktop."},
        {"only this process's window", {window(5, 1100, 64, ownPid)}, {}, {}, true, target,
         prefix + "The dock is not visible on the current desktop."},
        {"the screen cannot be read", {window(5, 1100, 64)}, noDisplay, {}, true, target,
         prefix + noDisplay.description()},
        {"the grab is refused", {window(5, 1100, 64)}, {}, refused, true, target, prefix + refused.description()},
        {"no pixels to encode", {window(5, 1100, 64)}, {}, {}, false, target,
         prefix + "Could not encode the dock screenshot."},
        {"the folder cannot be made", {window(5, 1100, 64)}, {}, {}, true, blocker + QStringLiteral("/sub/dock.png"),
         prefix + QStringLiteral("Could not create the folder “%1/sub”.").arg(blocker)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new screen for each case keeps an error or picture set earlier from deciding a later
        // result.
        MemoryScreenCapture screen;
        screen.setDockPanelWindows(c.windows);
        screen.setListError(c.listError);
        screen.setGrabError(c.grabError);
        if (c.image)
            screen.setWindowImage(5, filled(1100, 64, Qt::black));
        const DockCapture::Outcome outcome = DockCapture::capture(QUrl::fromLocalFile(c.target), screen, ownPid, 1);
        EXPECT_FALSE(outcome.captured);
        EXPECT_EQ(outcome.line, c.line);
        EXPECT_FALSE(QFileInfo::exists(c.target));
    }
    // Even the parent folder is absent, so folders are made only once there is an encoded picture
    // to write.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("out"))));
    // A target that is a folder cannot be replaced by the file.
    const QString folderTarget = path(QStringLiteral("taken"));
    ASSERT_TRUE(QDir().mkpath(folderTarget));
    MemoryScreenCapture screen;
    screen.setDockPanelWindows({window(5, 1100, 64)});
    screen.setWindowImage(5, filled(1100, 64, Qt::black));
    const DockCapture::Outcome outcome = DockCapture::capture(QUrl::fromLocalFile(folderTarget), screen, ownPid, 1);
    EXPECT_FALSE(outcome.captured);
    // Only the start of the line is fixed; the reason after the colon is left open.
    EXPECT_TRUE(outcome.line.startsWith(prefix + QStringLiteral("Could not write “%1”: ").arg(folderTarget)))
        << outcome.line.toStdString();
    EXPECT_TRUE(QFileInfo(folderTarget).isDir());
}

// Rewinding goes back to the start and is also what C requires between writing to a stream and
// reading from it. The stream stays open, and closing it is left to the caller.
QByteArray contents(std::FILE* file)
{
    std::rewind(file);
    QByteArray data;
    char chunk[256];
    while (std::size_t count = std::fread(chunk, 1, sizeof chunk, file))
        data.append(chunk, qsizetype(count));
    return data;
}

TEST(DockCaptureReportTest, FailuresAlsoGoToStandardErrorAndEndNonZero)
{
    struct Case {
        DockCapture::Outcome outcome;
        int status;
        QByteArray output;
        QByteArray error;
    };
    // A failure puts the same line into both streams and returns 1; report() adds the newline
    // itself.
    const std::vector<Case> cases{
        {{true, QStringLiteral("Captured current dock: /x/dock.png")}, 0, "Captured current dock: /x/dock.png\n", ""},
        {{false, QStringLiteral("Dock capture unavailable: The dock is not visible on the current desktop.")}, 1,
         "Dock capture unavailable: The dock is not visible on the current desktop.\n",
         "Dock capture unavailable: The dock is not visible on the current desktop.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.constData());
        std::FILE* output = std::tmpfile();
        std::FILE* error = std::tmpfile();
        ASSERT_TRUE(output && error);
        EXPECT_EQ(DockCapture::report(c.outcome, output, error), c.status);
        EXPECT_EQ(contents(output), c.output);
        EXPECT_EQ(contents(error), c.error);
        // Closing a tmpfile stream also deletes its file.
        std::fclose(output);
        std::fclose(error);
    }
}

// The whole run takes the screen it is handed: what the backend reports is
// what the run prints and writes.
TEST_F(DockCaptureRunTest, TheRunReportsWhatTheScreenItIsGivenShows)
{
    // The "own window" case must carry the real process id, and self + 1 is sure to be a different
    // one.
    const qint64 self = QCoreApplication::applicationPid();
    const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    const QString prefix = QStringLiteral("Dock capture unavailable: ");
    struct Case {
        const char* name;
        bool preflight;
        QList<ScreenWindow> windows;
        int status;
        QString line; // empty: the capture's own line
    };
    // The first case lists a window of a dock's size, so only the failed preflight can stop it.
    const std::vector<Case> cases{
        {"no display", false, {window(7, 1100, 64)}, 1, prefix + QStringLiteral("No X display answered.")},
        {"only this process's window", true, {window(7, 1100, 64, self)}, 1,
         prefix + QStringLiteral("The dock is not visible on the current desktop.")},
        {"the running dock", true, {window(7, 1100, 64, self + 1)}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The grab count is read per case below, so each case needs a screen of its own.
        MemoryScreenCapture screen;
        screen.setPreflight(c.preflight);
        screen.setDockPanelWindows(c.windows);
        screen.setWindowImage(7, filled(1100, 64, Qt::darkCyan));
        // Both failing cases share run/1, which must never appear, while the success writes under
        // run/0 and cannot disturb that check.
        const QString target = path(QStringLiteral("run/%1/dock.png").arg(c.status));
        std::FILE* output = std::tmpfile();
        std::FILE* error = std::tmpfile();
        ASSERT_TRUE(output && error);

        EXPECT_EQ(DockCapture::run(QUrl::fromLocalFile(target), screen, output, error), c.status);
        const QString line = c.line.isEmpty() ? QStringLiteral("Captured current dock: ") + target : c.line;
        EXPECT_EQ(QString::fromLocal8Bit(contents(output)), line + QLatin1Char('\n'));
        EXPECT_EQ(QString::fromLocal8Bit(contents(error)), c.status == 0 ? QString() : line + QLatin1Char('\n'));
        std::fclose(output);
        std::fclose(error);
        // Only a dock found on a screen that can be captured is grabbed.
        EXPECT_EQ(screen.grabCount(), c.preflight && c.status == 0 ? 1 : 0);
        if (c.status == 0) {
            const QImage written(target, "png");
            // The expected size follows the real screen scale: 2200 x 128 at scale 1, but 1100 x
            // 64 at scale 2, where the window is only 550 x 32 points.
            EXPECT_EQ(written.size(), DockCapture::captureSize(QSizeF(1100, 64) / ratio));
            EXPECT_EQ(written.pixelColor(written.width() / 2, written.height() / 2).rgb(),
                      QColor(Qt::darkCyan).rgb());
        } else {
            EXPECT_FALSE(QFileInfo::exists(QFileInfo(target).absolutePath()));
        }
    }
}

} // namespace
