// The tool renders offscreen over in-memory backends: every picture of a
// full run by name and size (view plus caption strip), the folder made with
// its parents, the script pictures alone and dark, the workspaces' missing
// folder, the component study's failures, and how a run reports: the saved
// line on standard output, the failure on standard error, and whether it
// succeeded. Then the two render modes of the executable and their exit
// statuses.
#include "devtools/render/NativeNotchComponentPreview.h"
#include "devtools/render/NativeToolRenders.h"
#include "recorder/editing/VideoEditModelFixture.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::test;

namespace {

// One expected picture of a full run. The saved image has this width and 40 more pixels of height:
// ocr-empty, 800 by 560, is checked as 800 by 600.
struct Picture {
    const char* name;
    int width;
    int height; // of the view, in points
};

// Every picture of a full run, in the order written; the strip adds 40.
const Picture fullRun[] = {
    {"notch-expanded", 434, 230}, {"notch-compact", 200, 32},
    {"ocr-empty", 800, 560}, {"recorder-idle", 400, 560},
    {"local-utilities-empty", 700, 720}, {"pdf-empty", 360, 430},
    {"script-editor", 880, 740}, {"script-editor-compact", 760, 580},
    {"script-models", 690, 460}, {"script-sample", 392, 230},
    {"script-options", 310, 400}, {"notch-clipboard", 432, 212},
    {"clipboard-light", 800, 550}, {"pdf-light", 680, 550},
    {"ocr-light", 800, 560}, {"editor-light", 960, 640},
    {"utilities-light", 700, 620}, {"settings-light", 1040, 680},
    {"settings-compact-light", 720, 560}, {"clipboard-detail-520-light", 520, 550},
    {"clipboard-detail-1000-light", 1000, 550}, {"ocr-focus-light", 540, 460},
    {"editor-inspector-light", 960, 640}, {"editor-compact-light", 640, 480},
    {"utilities-wide-light", 900, 620}, {"converter-light", 364, 480},
    {"clipboard-dark", 800, 550}, {"pdf-dark", 680, 550},
    {"ocr-dark", 800, 560}, {"editor-dark", 960, 640},
    {"utilities-dark", 700, 620}, {"settings-dark", 1040, 680},
    {"settings-compact-dark", 720, 560}, {"clipboard-detail-520-dark", 520, 550},
    {"clipboard-detail-1000-dark", 1000, 550}, {"ocr-focus-dark", 540, 460},
    {"editor-inspector-dark", 960, 640}, {"editor-compact-dark", 640, 480},
    {"utilities-wide-dark", 900, 620}, {"converter-dark", 364, 480},
};

// Drives the renderer directly, inside the test process. The editor services and the pool come
// from the fixture base; the two output callbacks write into the lists below, so a test can tell
// what was reported, on which stream and how often.
class NativeToolRendersTest : public testing::Test, protected VideoEditModelFixture {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test renders into an
        // invalid folder. TearDown still runs.
        ASSERT_TRUE(m_temporary.isValid());
        m_services.editor = services();
        // The answer is read from m_printWorks at the moment of the call, so a test can clear the
        // flag after SetUp. The line is recorded even when printing is made to fail.
        m_services.print = [this](const QString& line) {
            m_printed.append(line);
            return m_printWorks;
        };
        m_services.printError = [this](const QString& line) {
            m_errors.append(line);
            return true;
        };
    }
    void TearDown() override
    {
        // The limit is in MiB and applies to the whole process. Some tests lower it to 1 or 2;
        // without this reset, even after a failed assertion, later tests in the same process would
        // be refused their images.
        QImageReader::setAllocationLimit(256);
        // Work still in the pool has to finish before the members and the fixture it may use are
        // destroyed.
        pool().waitForDone();
    }

    QString path(const QString& name) const { return m_temporary.filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }
    // Sorted names of the plain files. Hidden ones are included, so a leftover temporary file
    // breaks a comparison instead of going unnoticed. A folder that doesn't exist gives an empty
    // list, which the failure tests rely on.
    static QStringList files(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir m_temporary;
    NativeToolRenderServices m_services;
    QStringList m_printed;
    QStringList m_errors;
    bool m_printWorks = true;
};

TEST_F(NativeToolRendersTest, AFullRunWritesEveryPictureAtItsSize)
{
    // Missing parents are made.
    ASSERT_TRUE(NativeToolsPreview::render(url(QStringLiteral("a/b/pictures")), m_services));
    // Comparing the whole list proves the line was printed once and nothing else was.
    EXPECT_EQ(m_printed, QStringList{NativeToolsPreview::savedLine});
    EXPECT_TRUE(m_errors.isEmpty());
    // The study is added by hand because it has neither the "-view-bitmap" suffix nor a caption
    // strip in its expected size.
    QStringList expected{QStringLiteral("notch-component-study.png")};
    for (const Picture& picture : fullRun)
        expected.append(QLatin1String(picture.name) + QStringLiteral("-view-bitmap.png"));
    // The table is in writing order while files() answers in name order, so the two only compare
    // equal after sorting.
    expected.sort();
    const QString folder = path(QStringLiteral("a/b/pictures"));
    EXPECT_EQ(files(folder), expected);
    // 40 rows in the table plus the component study. The executable's cases below use the same 41,
    // so a new picture changes both places.
    EXPECT_EQ(expected.size(), 41);
    for (const Picture& picture : fullRun) {
        const QImage image(QDir(folder).filePath(QLatin1String(picture.name) + QStringLiteral("-view-bitmap.png")));
        // An image that can't be read loads as a null image of size 0 by 0, so this also proves
        // that each file decodes.
        EXPECT_EQ(image.size(), QSize(picture.width, picture.height + 40)) << picture.name;
    }
    EXPECT_EQ(QImage(QDir(folder).filePath(QStringLiteral("notch-component-study.png"))).size(), QSize(820, 590));
}

// The resting notch on the synthetic screen leaves its body to the camera
// housing and shows nothing beside it: the picture draws the housing, in the
// resting silhouette, where the notch hangs below the caption strip.
TEST_F(NativeToolRendersTest, TheRestingNotchIsDrawnOnItsHousing)
{
    ASSERT_TRUE(NativeToolsPreview::render(url(QStringLiteral("pictures")), m_services));
    // With one known format, pixel() values can be compared with qRgb(), whose alpha is 255: a
    // black pixel has to be opaque as well as black.
    const QImage picture =
        QImage(QDir(path(QStringLiteral("pictures"))).filePath(QStringLiteral("notch-compact-view-bitmap.png")))
            .convertToFormat(QImage::Format_ARGB32);
    // 32 points of notch and 40 of strip. This has to stop the test on a mismatch, since the fixed
    // coordinates below are only valid in an image of this size.
    ASSERT_EQ(picture.size(), QSize(200, 72));
    // Cuts off the caption strip, so row 0 here is row 40 of the picture and the corner at (0, 31)
    // is the picture's (0, 71).
    const QImage notch = picture.copy(0, 40, 200, 32);
    // Collects the distinct colours. Black on the ground alone would make two, so asking for three
    // rejects a flat picture and a plain two-colour one.
    QSet<QRgb> colours;
    for (int y = 0; y < notch.height(); ++y) {
        for (int x = 0; x < notch.width(); ++x)
            colours.insert(notch.pixel(x, y));
    }
    EXPECT_GE(colours.size(), 3) << "the notch area is one colour";
    // Black hardware across the middle and along the top edge ...
    for (const QPoint at : {QPoint(100, 16), QPoint(4, 2), QPoint(195, 2), QPoint(100, 30)})
        EXPECT_EQ(notch.pixel(at), qRgb(0, 0, 0)) << at.x() << "," << at.y();
    // ... with the silhouette's rounded lower corners, where the window shows.
    const QRgb ground = picture.pixel(100, 2);
    // The ground is sampled in the caption strip. Were it black too, the corner checks below could
    // not tell housing from window.
    EXPECT_NE(ground, qRgb(0, 0, 0));
    EXPECT_EQ(notch.pixel(0, 31), ground);
    EXPECT_EQ(notch.pixel(199, 31), ground);
}

TEST_F(NativeToolRendersTest, AFileInThePlaceOfTheFolderFailsOnStandardErrorAndWritesNothing)
{
    // An empty plain file under the very name the run wants for its folder, so the folder can't be
    // made.
    testsupport::writeTestFile(m_temporary, QStringLiteral("taken"), {});
    EXPECT_FALSE(NativeToolsPreview::render(url(QStringLiteral("taken")), m_services));
    EXPECT_TRUE(m_printed.isEmpty());
    // Stops here on an empty list, because first() below needs an element.
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(m_errors.first().startsWith(QStringLiteral("Native tool render failed: "))) << m_errors.first().toStdString();
    EXPECT_EQ(files(m_temporary.path()), QStringList{QStringLiteral("taken")});
}

TEST_F(NativeToolRendersTest, ASavedLineThatCannotBePrintedIsAFailure)
{
    // Only the answer is checked here. The executable's case with its output on /dev/full also
    // counts the pictures and finds all 41 written.
    m_printWorks = false;
    EXPECT_FALSE(NativeToolsPreview::render(url(QStringLiteral("pictures")), m_services));
}

TEST_F(NativeToolRendersTest, AFailedPictureEndsTheRunAndKeepsTheEarlierOnes)
{
    // Two MiB: the study, the two notch pictures, the empty text
    // recognition and the recorder fit; the 700 by 760 Local utilities do not.
    QImageReader::setAllocationLimit(2);
    // At four bytes a pixel, 2 MiB is 2,097,152 bytes. The 800 by 600 text recognition needs
    // 1,920,000 and the 820 by 590 study 1,935,200, but 700 by 760 needs 2,128,000 and is refused.
    EXPECT_FALSE(NativeToolsPreview::render(url(QStringLiteral("pictures")), m_services));
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_EQ(m_errors.first(), QStringLiteral("Native tool render failed: The operation couldn\u2019t be completed. "
                                               "(NativeToolsPreview error 1.)"));
    EXPECT_TRUE(m_printed.isEmpty());
    // These are in name order, not in the order they were written. Nothing after the refused
    // picture may appear, even if it would have fitted.
    EXPECT_EQ(files(path(QStringLiteral("pictures"))),
              (QStringList{"notch-compact-view-bitmap.png", "notch-component-study.png", "notch-expanded-view-bitmap.png",
                           "ocr-empty-view-bitmap.png", "recorder-idle-view-bitmap.png"}));
}

TEST_F(NativeToolRendersTest, TheScriptPicturesAloneAreFiveAndDark)
{
    // The folder's parent is missing too, so this also covers making parents. Unlike a full run,
    // success prints no saved line.
    NativeToolsPreview::renderScript(url(QStringLiteral("new/script")), m_services);
    const QString folder = path(QStringLiteral("new/script"));
    const QStringList expected{"script-editor-compact-view-bitmap.png", "script-editor-view-bitmap.png",
                               "script-models-view-bitmap.png", "script-options-view-bitmap.png",
                               "script-sample-view-bitmap.png"};
    // The full list is compared before any image is opened, so a missing or extra picture ends the
    // test here.
    ASSERT_EQ(files(folder), expected);
    for (const QString& name : expected) {
        const QImage image(QDir(folder).filePath(name));
        // The caption strip's ground at its right end.
        EXPECT_LT(image.pixelColor(image.width() - 2, 2).lightness(), 128) << name.toStdString();
    }
    EXPECT_TRUE(m_printed.isEmpty());
    EXPECT_TRUE(m_errors.isEmpty());
}

TEST_F(NativeToolRendersTest, WorkspacesMakeNoFolderAndFailAtTheFirstWrite)
{
    try {
        NativeToolsPreview::renderWorkspaces(url(QStringLiteral("missing")), NativeColorScheme::dark,
                                             QStringLiteral("dark"), m_services);
        // Reached only if nothing was thrown, which would mean the missing folder was accepted.
        ADD_FAILURE() << "no error";
    } catch (const NativeToolsPreviewError& error) {
        // An empty domain tells a failed file write from the bitmap writer's own error, which
        // carries a domain and a code.
        EXPECT_TRUE(error.errorDomain.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("missing"))));
}

TEST_F(NativeToolRendersTest, ThePassLabelIsLightOnlyForTheLightScheme)
{
    EXPECT_EQ(NativeToolsPreview::label(NativeColorScheme::light), QStringLiteral("light"));
    EXPECT_EQ(NativeToolsPreview::label(NativeColorScheme::dark), QStringLiteral("dark"));
}

// Runs the study on its own, first through its two kinds of failure and then twice with success,
// in the same folder.
TEST_F(NativeToolRendersTest, TheComponentStudyFailsLikeTheBitmapWriter)
{
    struct Case {
        const char* what;
        QString folder;
        int allocationLimit;
        // True when the error must carry a domain and code 1; false when its domain must be empty,
        // as for a folder that can't be written to.
        bool writerFailure;
    };
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("study"))));
    // Each case has one cause of failure. 256 MiB leaves ample room for the sheet, so only the
    // folder can fail; 1 MiB is 1,048,576 bytes, less than the 1,935,200 of an 820 by 590 sheet,
    // while the folder exists.
    const Case cases[] = {
        {"a folder that does not exist", path(QStringLiteral("missing")), 256, false},
        {"no bitmap for the sheet", path(QStringLiteral("study")), 1, true},
    };
    for (const Case& c : cases) {
        QImageReader::setAllocationLimit(c.allocationLimit);
        try {
            NativeNotchComponentPreview::render(QUrl::fromLocalFile(c.folder));
            ADD_FAILURE() << c.what << ": no error";
        } catch (const NativeToolsPreviewError& error) {
            // The two sides are opposites by design: a writer failure has a non-empty domain, and
            // the other kind an empty one.
            EXPECT_EQ(error.errorDomain.isEmpty(), !c.writerFailure) << c.what;
            if (c.writerFailure) {
                EXPECT_EQ(error.code, 1) << c.what;
            }
        }
        // Holds for both cases, since a missing folder also lists as empty: a failed study leaves
        // no partial file.
        EXPECT_TRUE(files(c.folder).isEmpty()) << c.what;
    }
    // The last case left the limit at 1 MiB, under which the successful runs below could not get
    // their bitmap.
    QImageReader::setAllocationLimit(256);
    NativeNotchComponentPreview::render(QUrl::fromLocalFile(path(QStringLiteral("study"))));
    // The second run finds the file of the first and has to replace it without an error or a
    // second name.
    NativeNotchComponentPreview::render(QUrl::fromLocalFile(path(QStringLiteral("study"))));
    EXPECT_EQ(files(path(QStringLiteral("study"))), QStringList{QStringLiteral("notch-component-study.png")});
}

// The modes through the executable: the status tells success from failure.
struct ModeRun {
    // Stays -1 unless a run fills it in, so an unset result matches neither status the cases
    // expect.
    int status = -1;
    QString out;
    QString error;
};

// Runs the built executable once and waits for it. The offscreen platform means no display is
// needed, and the caller's runtime folder replaces the one of the surrounding session.
ModeRun runMode(const QStringList& arguments, const QString& runtime, bool fullOutput = false)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    child.setProcessEnvironment(environment);
    // Every write to /dev/full fails for lack of space, which stands for a standard output that
    // can't be printed to. The output then bypasses the process object, so out stays empty.
    if (fullOutput)
        child.setStandardOutputFile(QStringLiteral("/dev/full"));
    child.start(testsupport::buildPath("pierlane"), arguments);
    EXPECT_TRUE(child.waitForFinished(120000)) << child.errorString().toStdString();
    // An exit code means something only after a normal exit, so a crash is reported here and not
    // taken for a status.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    return {child.exitCode(), QString::fromLocal8Bit(child.readAllStandardOutput()),
            QString::fromLocal8Bit(child.readAllStandardError())};
}

TEST(NativeToolRenderModes, TheStatusTellsSuccessFromFailure)
{
    QTemporaryDir temporary;
    ASSERT_TRUE(temporary.isValid());
    const QString runtime = temporary.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    // Qt expects a runtime folder open to its owner alone and may warn on standard error
    // otherwise, which would break the cases that expect that stream to be empty.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString taken = testsupport::writeTestFile(temporary, QStringLiteral("taken"), {});
    struct Case {
        const char* what;
        QStringList arguments;
        bool fullOutput;
        int status;
        QString out;
        // The start of what standard error must say; empty means it must stay silent.
        QString errorStart;
        // The number of files expected in the folder, or -1 to skip the count where the path is a
        // file.
        int files;
    };
    const QString all = temporary.filePath(QStringLiteral("all"));
    const QString script = temporary.filePath(QStringLiteral("script"));
    const QString unprinted = temporary.filePath(QStringLiteral("unprinted"));
    // Both modes are tried on success and on a file in the folder's place. Each case has its own
    // folder, so the counts don't mix; only the taken file is shared, as neither run may change
    // it.
    const Case cases[] = {
        {"every picture", {"--render-native-tools", all}, false, 0, NativeToolsPreview::savedLine + "\n", {}, 41},
        {"a file in the folder's place", {"--render-native-tools", taken}, false, 1, {},
         QStringLiteral("Native tool render failed: "), -1},
        {"a saved line that cannot be printed", {"--render-native-tools", unprinted}, true, 1, {}, {}, 41},
        {"the script pictures, silently", {"--render-script-reader", script}, false, 0, {}, {}, 5},
        {"the script pictures into a file's place", {"--render-script-reader", taken}, false, 1, {},
         QStringLiteral("Script render failed: "), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ModeRun run = runMode(c.arguments, runtime, c.fullOutput);
        EXPECT_EQ(run.status, c.status) << run.error.toStdString();
        // With the output on /dev/full there is nothing to read back, so only the status and the
        // file count speak for that case.
        if (!c.fullOutput) {
            EXPECT_EQ(run.out, c.out);
        }
        if (c.errorStart.isEmpty()) {
            EXPECT_TRUE(run.error.isEmpty()) << run.error.toStdString();
        } else {
            EXPECT_TRUE(run.error.startsWith(c.errorStart)) << run.error.toStdString();
        }
        if (c.files >= 0) {
            // The folder is the last argument in every case.
            EXPECT_EQ(int(QDir(c.arguments.last()).entryList(QDir::Files).size()), c.files);
        }
    }
    EXPECT_TRUE(QFileInfo(taken).isFile());
}

} // namespace
