// The tools preview window offscreen, over a desk-tools stand-in that
// records which window was asked for and the editor demo built by the
// preview fixture over the in-memory encoder: its rows and their states,
// one build at a time, the demo window brought back, a failed build
// reported and tried again, and what closing each window does.

#include "devtools/fixtures/PreviewSampleReader.h"
#include "devtools/fixtures/PrivateTemporaryFolder.h"
#include "devtools/render/NativeToolsPreview.h"
#include "devtools/render/NativeToolsPreviewSession.h"
#include "devtools/render/NativeToolsPreviewView.h"
#include "dock/model/DockStore.h"
#include "music/NowPlayingService.h"
#include "notch/NotchSurface.h"
#include "platform/SystemAppearance.h"
#include "platform/memory/MemoryMediaFileEncoder.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "recorder/capture/RecordingOptions.h"
#include "recorder/capture/RecordingSession.h"
#include "recorder/editing/VideoEditModelFixture.h"
#include "recorder/window/RecorderCaptureToolbar.h"
#include "recorder/window/RecorderView.h"
#include "support/RecordingDeskTools.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <cctype>

using namespace pierlane;
using namespace pierlane::test;

namespace {

class PreviewSessionTest : public testing::Test, protected VideoEditModelFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temporary.isValid());
        // The services are copied into the session when it is built, so the reader and encoder
        // have to be set before the first call of session().
        services().reader = &m_reader;
        services().encoder = &m_encoder;
    }
    void TearDown() override
    {
        m_reader.open();
        // The session goes first, while the tools, options and encoder it holds pointers to are
        // alive; only then is the pool waited for, so that no work outlives the test.
        m_session.reset();
        pool().waitForDone();
    }

    // Builds and shows the session on the first call and returns the same one afterwards. view(),
    // button(), press() and texts() all come through here, so whatever the session reads when it
    // is built must be set before any of them.
    NativeToolsPreviewSession& session()
    {
        if (!m_session) {
            NativeToolsPreviewServices preview;
            preview.tools = &m_tools;
            preview.editor = services();
            preview.options = &m_options;
            preview.print = [this](const QString& line) { m_printed.append(line); };
            preview.appearance = m_appearance;
            // The bitmap renders report through a callback of their own into m_saved, apart from
            // m_printed, so a test can tell a saved line from a failed editor build.
            preview.renders.editor = services();
            preview.renders.print = [this](const QString& line) {
                m_saved.append(line);
                return true;
            };
            // The bitmaps folder is only named here, not made. The test of the disabled buttons
            // relies on that when it checks that the folder doesn't exist.
            m_session = std::make_unique<NativeToolsPreviewSession>(
                QUrl::fromLocalFile(m_temporary.path() + QStringLiteral("/bitmaps")), std::move(preview));
            m_session->show();
        }
        return *m_session;
    }
    NativeToolsPreviewView* view() { return session().window()->findChild<NativeToolsPreviewView*>(); }
    QPushButton* button(const QString& label) { return view()->button(label); }
    // click() does nothing on a disabled button, as with a real press. The label has to match a
    // button exactly, since the result is used unchecked.
    void press(const QString& label) { button(label)->click(); }
    QStringList texts()
    {
        QStringList all;
        for (const QLabel* label : session().window()->findChildren<QLabel*>())
            all.append(label->text());
        return all;
    }
    // Runs until the editor window both exists and is visible, or gives up after 20 seconds by
    // default. The pointer is tested first because there is no window before the build ends.
    bool editorShown(int timeoutMs = 20000)
    {
        return waitFor([&] { return session().editorWindow() && session().editorWindow()->isVisible(); }, timeoutMs);
    }
    // The fixture's folders left in the test's temporary folder.
    QStringList previewFolders() const
    {
        // Counts what demo builds leave on disk: one folder after a build that succeeded, none
        // after one that failed or was cancelled.
        return m_temporary.entries().filter(QStringLiteral("PierLane-Recorder-Preview-"));
    }

    PrivateTemporaryFolder m_temporary;
    PreviewSampleReader m_reader;
    MemoryMediaFileEncoder m_encoder;
    MemoryUserDefaults m_defaults;
    // Holds on to the defaults declared just above, so the order of these two members matters: the
    // defaults are constructed first and destroyed last.
    RecordingOptions m_options{m_defaults};
    testsupport::RecordingDeskTools m_tools;
    QStringList m_printed;
    QStringList m_saved;
    // Null unless a test sets it, and read only when the session is built.
    SystemAppearance* m_appearance = nullptr;
    std::unique_ptr<NativeToolsPreviewSession> m_session;
};

TEST_F(PreviewSessionTest, TheWindowIsOneFixedDarkWindowWithItsTitleAndTexts)
{
    QWidget* window = session().window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("PierLane \u00b7 Native Tools Preview"));
    EXPECT_EQ(window->size(), QSize(760, 540));
    EXPECT_EQ(window->minimumSize(), QSize(760, 540));
    // A minimum equal to the maximum is what makes the size fixed.
    EXPECT_EQ(window->maximumSize(), QSize(760, 540));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    // Lightness runs from 0 to 1, so this asks for a dark ground without tying the test to one
    // colour.
    EXPECT_LT(window->palette().color(QPalette::Window).lightnessF(), 0.2);

    const QStringList shown = texts();
    for (const char* text :
         {"Native tools preview",
          "Development process \u00b7 No live dock services \u00b7 No automatic captures or imports",
          "Navigation works here. Capture, permissions and script editing stay off in this isolated preview.",
          "Bitmaps are native view renders\u2014not desktop captures. Closing this preview exits this development "
          "process."})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text;
    // The preview's own texts (the notch surface's are its own).
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        // Labels inside the notch surface are left out; every other label must be announced with
        // the very text it shows.
        if (!view()->surface()->isAncestorOf(label)) {
            EXPECT_EQ(label->accessibleName(), label->text());
        }
    }

    // The companion's area: 266 points high, with the resting surface
    // hanging from its top edge, centred.
    QWidget* area = view()->companionArea();
    EXPECT_EQ(area->height(), 266);
    ASSERT_TRUE(view()->surface());
    // The resting surface is 200 by 32 and touches the top edge. In an area 700 wide, for example,
    // it would start at x 250.
    EXPECT_EQ(view()->surface()->geometry(), QRect((area->width() - 200) / 2, 0, 200, 32));
}

// At rest the notch leaves its body to the synthetic screen's camera
// housing: the area draws the housing beneath it, black below the surface
// and the window's own ground around it.
TEST_F(PreviewSessionTest, TheRestingNotchShowsOnItsHousing)
{
    QWidget* area = view()->companionArea();
    const QImage drawn = session().window()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QPoint origin = area->mapTo(session().window(), QPoint(0, 0));
    // The grabbed image may hold more pixels than the window has points. at() takes a point of the
    // area, moves it into the window and scales it: at a ratio of 2, window point (10, 4) is read
    // at pixel (20, 8).
    const double ratio = drawn.devicePixelRatio();
    const auto at = [&](int x, int y) { return drawn.pixel(QPointF((origin + QPoint(x, y)) * ratio).toPoint()); };
    const int centre = area->width() / 2;
    // The housing spans 100 points to each side of the centre and 32 down. These two points lie
    // inside it, in the middle and near the upper left edge.
    EXPECT_EQ(at(centre, 16), qRgb(0, 0, 0));
    EXPECT_EQ(at(centre - 95, 2), qRgb(0, 0, 0));
    // Well below the 32 points of the housing, so this is the window's own ground.
    const QRgb ground = at(centre, 80);
    // A black ground would let the checks on both sides of the housing's edge pass without proving
    // anything.
    EXPECT_NE(ground, qRgb(0, 0, 0));
    // 30 points left of the housing, at half its height: the black must not spread beyond the
    // silhouette.
    EXPECT_EQ(at(centre - 130, 16), ground);
    EXPECT_EQ(at(centre - 100, 31), ground) << "the housing's lower corners are rounded";
}

// One button as it must look when the window opens; the texts are UTF-8. An empty tooltip means
// that the button must have none.
struct ButtonCase {
    const char* label;
    bool enabled;
    const char* toolTip;
};

class PreviewButtons : public PreviewSessionTest, public testing::WithParamInterface<ButtonCase> {};

TEST_P(PreviewButtons, EachButtonIsThereWithItsStateAndHelp)
{
    const ButtonCase& expected = GetParam();
    QPushButton* shown = button(QString::fromUtf8(expected.label));
    // Stops before the pointer is used if no button has this label.
    ASSERT_NE(shown, nullptr) << expected.label;
    // The companion starts collapsed, so Expand is enabled and Collapse is not.
    EXPECT_EQ(shown->isEnabled(), expected.enabled);
    EXPECT_EQ(shown->toolTip(), QString::fromUtf8(expected.toolTip));
    EXPECT_EQ(shown->accessibleName(), QString::fromUtf8(expected.label));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PreviewButtons,
    testing::Values(ButtonCase{"Expand companion", true, ""}, ButtonCase{"Collapse companion", false, ""},
                    ButtonCase{"Save view bitmaps", true, ""},
                    ButtonCase{"Extract Text", true, ""}, ButtonCase{"Recorder", true, ""},
                    ButtonCase{"Editor demo", true, ""}, ButtonCase{"Local utilities", true, ""},
                    ButtonCase{"PDF Workbench", true, ""},
                    ButtonCase{"Script editor", false,
                               "Disabled in preview to avoid the shared script preferences. Save bitmaps includes "
                               "an isolated sample."}),
    [](const testing::TestParamInfo<ButtonCase>& info) {
        // GoogleTest wants unique parameter names without spaces, so only letters and digits are
        // kept: "PDF Workbench" becomes PDFWorkbench. The cast is needed because isalnum is
        // undefined for negative values other than EOF.
        std::string name;
        for (const char* c = info.param.label; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

TEST_F(PreviewSessionTest, TheSurfaceShowsThePausedSampleTrackAtRest)
{
    session();
    NotchPresentation& presentation = session().presentation();
    EXPECT_FALSE(presentation.expanded());
    EXPECT_EQ(presentation.size(), QSizeF(200, 32));
    // The item is optional, so the test stops here rather than read a missing track.
    ASSERT_TRUE(session().nowPlaying().item());
    EXPECT_EQ(session().nowPlaying().item()->title, QStringLiteral("Still Here"));
    EXPECT_EQ(session().nowPlaying().item()->playing, false);
}

TEST_F(PreviewSessionTest, ExpandGrowsTheSurfaceWithItsContentAndCollapseHidesItAtTheEnd)
{
    NotchPresentation& presentation = session().presentation();
    press(QStringLiteral("Expand companion"));
    EXPECT_TRUE(presentation.expanded());
    // The content is there from the start of the growth, while the size is still on its way.
    EXPECT_TRUE(presentation.contentVisible());
    EXPECT_TRUE(session().animator().isAnimating());
    EXPECT_TRUE(presentation.isAnimating());
    // The animation runs on the event loop, so the final size can only be read after waiting for
    // its end.
    ASSERT_TRUE(waitFor([&] { return !session().animator().isAnimating(); }, 5000));
    EXPECT_EQ(presentation.size(), QSizeF(434, 230));
    EXPECT_FALSE(presentation.isAnimating());
    // The two buttons swap their states, so only the move that is still possible can be pressed.
    EXPECT_FALSE(button(QStringLiteral("Expand companion"))->isEnabled());
    EXPECT_TRUE(button(QStringLiteral("Collapse companion"))->isEnabled());
    EXPECT_EQ(view()->surface()->size(), QSize(434, 230));

    press(QStringLiteral("Collapse companion"));
    EXPECT_FALSE(presentation.expanded());
    // The content stays while the surface shrinks.
    EXPECT_TRUE(presentation.contentVisible());
    ASSERT_TRUE(waitFor([&] { return !session().animator().isAnimating(); }, 5000));
    // The content goes only once the surface is back at rest; hiding it earlier would leave an
    // empty surface shrinking.
    EXPECT_FALSE(presentation.contentVisible());
    EXPECT_EQ(presentation.size(), QSizeF(200, 32));
    EXPECT_TRUE(button(QStringLiteral("Expand companion"))->isEnabled());
}

TEST_F(PreviewSessionTest, WithReducedMotionExpandJumpsToTheOpenSize)
{
    MemorySystemAppearance appearance;
    AppearanceSettings reduced;
    reduced.reduceMotion = true;
    appearance.set(reduced);
    // Has to come before the first press, which builds the session and hands it this appearance.
    m_appearance = &appearance;
    press(QStringLiteral("Expand companion"));
    // No wait in between: with reduced motion the open size must be there as soon as the press
    // returns.
    EXPECT_FALSE(session().animator().isAnimating());
    EXPECT_EQ(session().presentation().size(), QSizeF(434, 230));
    EXPECT_TRUE(session().presentation().contentVisible());
    // The appearance is local to this test and gone before TearDown, so the session pointing at it
    // has to be destroyed here.
    m_session.reset();
}

TEST_F(PreviewSessionTest, SaveViewBitmapsWritesThePicturesIntoTheFolderAndKeepsTheWindow)
{
    press(QStringLiteral("Save view bitmaps"));
    const QDir folder(session().directory().toLocalFile());
    // Counted straight after the press, without running the event loop, so the pictures must be
    // written within the click. 41 is the number of a full run.
    EXPECT_EQ(folder.entryList(QDir::Files).size(), 41);
    EXPECT_TRUE(folder.exists(QStringLiteral("notch-component-study.png")));
    EXPECT_TRUE(session().window()->isVisible());
    // This arrives through the renders' callback, and exactly once.
    EXPECT_EQ(m_saved, QStringList{QStringLiteral("Native tool bitmaps saved. These are view renders, not compositor "
                                                  "screenshots.")});
}

TEST_F(PreviewSessionTest, TheToolButtonsOpenTheProductsToolWindows)
{
    for (const char* label : {"Extract Text", "Recorder", "Local utilities", "PDF Workbench"})
        press(QString::fromUtf8(label));
    EXPECT_EQ(m_tools.calls, (QStringList{QStringLiteral("textRecognition"), QStringLiteral("recorder"),
                                          QStringLiteral("localUtilities"), QStringLiteral("pdfWorkbench")}));
}

TEST_F(PreviewSessionTest, TheDisabledButtonsDoNothingWhenClicked)
{
    for (const char* label : {"Collapse companion", "Script editor"})
        press(QString::fromUtf8(label));
    // Both labels are disabled at rest, so none of the effects below may show: no growth, no tool
    // window, no build.
    EXPECT_FALSE(session().presentation().expanded());
    EXPECT_FALSE(session().animator().isAnimating());
    EXPECT_TRUE(m_tools.calls.isEmpty());
    EXPECT_FALSE(session().isBuildingEditor());
    // The mode's folder is for the view bitmaps only: nothing is written.
    EXPECT_FALSE(QFileInfo::exists(session().directory().toLocalFile()));
}

TEST_F(PreviewSessionTest, ASecondPressWhileBuildingBuildsOnceAndTheDemoOpensOverTheSample)
{
    press(QStringLiteral("Editor demo"));
    // The build is still under way when the press returns, which is what gives the second press
    // something to collide with.
    EXPECT_TRUE(session().isBuildingEditor());
    press(QStringLiteral("Editor demo"));
    ASSERT_TRUE(editorShown()) << m_printed.join(' ').toStdString();
    EXPECT_FALSE(session().isBuildingEditor());
    // One encoder record and one folder stand for one build; a second build would add to both.
    EXPECT_EQ(m_encoder.records().size(), 1u);
    EXPECT_EQ(previewFolders().size(), 1);
    EXPECT_TRUE(m_printed.isEmpty());

    QWidget* editor = session().editorWindow();
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("PierLane Editor \u00b7 Synthetic demo footage"));
    EXPECT_EQ(editor->size(), QSize(1080, 720));
    // The editor opens at 1080 by 720 but can be resized both ways, unlike the fixed preview
    // window.
    EXPECT_LT(editor->minimumWidth(), 1080);
    EXPECT_GT(editor->maximumWidth(), 1080);
    EXPECT_NE(editor->findChild<RecorderCaptureToolbar*>(), nullptr);
    EXPECT_NE(editor->findChild<RecorderView*>(), nullptr);
    // The fixture's editor: trimmed, in the graphite look, the sample open.
    ASSERT_NE(session().editor(), nullptr);
    // The trim keeps 5 seconds, from 0.4 to 5.4.
    EXPECT_DOUBLE_EQ(session().editor()->trimStart(), 0.4);
    EXPECT_DOUBLE_EQ(session().editor()->trimEnd(), 5.4);
    EXPECT_EQ(session().editor()->style(), VideoEditStyle::graphite);
    ASSERT_TRUE(session().editor()->source().has_value());
    EXPECT_TRUE(session().editor()->source()->toLocalFile().endsWith(QStringLiteral("A calmer desktop \u2014 sample.mp4")));
    // Its own recording session, idle.
    ASSERT_NE(session().editorSession(), nullptr);
    // An idle phase shows that opening the demo started no recording.
    EXPECT_EQ(session().editorSession()->phase(), RecordingPhase::idle);
}

TEST_F(PreviewSessionTest, OnceBuiltAPressBringsTheSameWindowBackWithoutBuildingAgain)
{
    press(QStringLiteral("Editor demo"));
    ASSERT_TRUE(editorShown());
    QWidget* first = session().editorWindow();
    VideoEditModel* editor = session().editor();
    first->close();
    // Lets events set off by the close run before the state is read.
    spin(20);
    EXPECT_FALSE(first->isVisible());
    press(QStringLiteral("Editor demo"));
    EXPECT_FALSE(session().isBuildingEditor());
    // The same pointers as before mean that closing only hid the window and kept its editor.
    EXPECT_EQ(session().editorWindow(), first);
    EXPECT_EQ(session().editor(), editor);
    EXPECT_TRUE(first->isVisible());
    // Still one record and one folder, so the second press reused the first build.
    EXPECT_EQ(m_encoder.records().size(), 1u);
    EXPECT_EQ(previewFolders().size(), 1);
}

TEST_F(PreviewSessionTest, AFailedBuildPrintsItsLineLeavesTheWindowUsableAndTheNextPressTriesAgain)
{
    // Makes the encoder refuse to create its file, so the build fails after the press has
    // returned.
    MemoryMediaFileEncoder::Behaviour failing;
    failing.createFailure = QStringLiteral("No space left on device");
    m_encoder.setBehaviour(failing);
    press(QStringLiteral("Editor demo"));
    ASSERT_TRUE(waitFor([&] { return !m_printed.isEmpty(); }, 20000));
    // The line may be printed before the build has fully ended, so the loop runs a little longer
    // before the flags and folders are read.
    spin(20);
    EXPECT_EQ(m_printed, QStringList{QStringLiteral("Editor preview failed: No space left on device")});
    EXPECT_FALSE(session().isBuildingEditor());
    EXPECT_EQ(session().editorWindow(), nullptr);
    // A failed build has to take its folder with it, or each new try would leave one more.
    EXPECT_TRUE(previewFolders().isEmpty());
    EXPECT_TRUE(session().window()->isVisible());
    press(QStringLiteral("Recorder"));
    EXPECT_EQ(m_tools.calls, QStringList{QStringLiteral("recorder")});

    // Back to the default behaviour. The session points at this encoder, so the change reaches it
    // without rebuilding.
    m_encoder.setBehaviour({});
    press(QStringLiteral("Editor demo"));
    EXPECT_TRUE(session().isBuildingEditor());
    ASSERT_TRUE(editorShown());
    // The one line is that of the first failure; the second try added none.
    EXPECT_EQ(m_printed.size(), 1);
}

TEST_F(PreviewSessionTest, ClosingTheEditorWindowKeepsTheSessionClosingThePreviewEndsIt)
{
    // session() builds the session here, so the spy listens before any window is closed.
    QSignalSpy ended(&session(), &NativeToolsPreviewSession::ended);
    press(QStringLiteral("Editor demo"));
    ASSERT_TRUE(editorShown());
    session().editorWindow()->close();
    spin(20);
    // Closing the demo alone must not end the session, since the end of the session ends the
    // process.
    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(session().window()->isVisible());

    session().window()->close();
    spin(20);
    // Exactly once, so whoever listens doesn't end twice.
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(session().window()->isVisible());
}

TEST_F(PreviewSessionTest, ClosingThePreviewWhileTheDemoIsBuiltCancelsTheBuildAndLeavesNoFolder)
{
    // The encoder never takes a frame: the build waits on frame 0.
    MemoryMediaFileEncoder::Behaviour stuck;
    stuck.ready = false;
    m_encoder.setBehaviour(stuck);
    QSignalSpy ended(&session(), &NativeToolsPreviewSession::ended);
    press(QStringLiteral("Editor demo"));
    // Waits until the folder exists and the encoder has been opened, so the close lands in the
    // middle of the build and there is something to clean up.
    ASSERT_TRUE(waitFor([&] { return !previewFolders().isEmpty() && !m_encoder.records().empty(); }));

    session().window()->close();
    // Checked without running the event loop: the end, the cancelled build and the removed folder
    // must all be done when close() returns.
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(session().isBuildingEditor());
    EXPECT_TRUE(previewFolders().isEmpty()) << previewFolders().join(' ').toStdString();
    // Gives a late result of the cancelled build time to arrive. It must neither open an editor
    // window nor be printed as a failure.
    spin(100);
    EXPECT_EQ(session().editorWindow(), nullptr);
    EXPECT_TRUE(m_printed.isEmpty());
}

TEST_F(PreviewSessionTest, RunShowsTheWindowAndAnswersZeroWhenItCloses)
{
    // run() makes its own session, so this test fills in the services itself and leaves session()
    // alone.
    NativeToolsPreviewServices preview;
    preview.tools = &m_tools;
    preview.editor = services();
    preview.options = &m_options;
    QString shownTitle;
    // run() blocks until the window closes, so the closing has to be scheduled beforehand. The
    // timer fires inside its event loop and finds the window by title among the visible top-level
    // ones.
    QTimer::singleShot(50, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->windowTitle() == NativeToolsPreviewSession::windowTitle) {
                shownTitle = widget->windowTitle();
                widget->close();
            }
        }
    });
    // Not ended by the close: the loop would run on; this ends it otherwise.
    QTimer stop;
    // If the close doesn't end the loop, this ends it after 10 seconds with 7, so the comparison
    // with 0 fails instead of the test hanging.
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    stop.start(10000);
    EXPECT_EQ(NativeToolsPreview::run(QUrl::fromLocalFile(m_temporary.path()), std::move(preview)), 0);
    // Filled in only when the timer found the window, so this proves that it was shown and not
    // just that run() returned.
    EXPECT_EQ(shownTitle, QStringLiteral("PierLane \u00b7 Native Tools Preview"));
}

} // namespace
