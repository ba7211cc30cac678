/*
 * Records takes into an in-memory recorder window, opens them in the editor, and checks what the
 * window, header, popover, floating panel and feedback lines then show. A test builds a harness,
 * usually brings a take through start, stop and load, then acts on the widgets or straight on the
 * editor model and reads both back. Dialogs are scripted: an answer or a hold is set up ahead of
 * the panel it is for, and the log of requests shows afterwards what was asked. Loading and window
 * changes can finish later through the event loop, so a result is either waited for by condition
 * or, where nothing should happen, checked after a short spin.
 */
#include "RecorderWindowHarness.h"

#include "recorder/editing/history/VideoEditProjectBench.h"
#include "recorder/editor/RecorderImportButton.h"
#include "recorder/editor/RecorderProjectActions.h"
#include "recorder/project/RecorderProjectStore.h"

#include "recorder/window/RecorderFloatingPanel.h"
#include "recorder/window/RecorderHeaderActions.h"
#include "recorder/window/RecorderCaptureToolbar.h"
#include "recorder/editor/VideoEditView.h"
#include "recorder/window/RecorderView.h"
#include "support/InkContrast.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace pierlane {
namespace {

using testsupport::RecorderWindowHarness;
using testsupport::waitUntil;

// Compared whole with the logged question, so a change to the wording of the dialog makes the
// counts in these tests zero.
const QString saveQuestion = QStringLiteral("Save changes to this recording?");
// Handed to answerNextQuestion as the button pressed: with 1 the window stays open and the edits
// stay, with 2 the edits are dropped and the action goes on.
constexpr int cancelButton = 1;
constexpr int discardButton = 2;

// The harness with a take recorded, saved and open in the editor.
struct EditingWindow : RecorderWindowHarness {
    // With `loggedFloating` false the harness sets no factory for the floating controls, and the
    // tests that pass false then find a real RecorderFloatingPanel among the application's
    // windows. The base's first argument has the controller built at once.
    explicit EditingWindow(bool loggedFloating = true)
        : RecorderWindowHarness(true, loggedFloating)
    {
    }
    bool recordAndOpen(const QString& name = QStringLiteral("Demo.mp4"))
    {
        // The steps run in this order and stop at the first failure, so a take that never began is
        // not stopped and the load is not waited for.
        return startTake(true, name) && finishTake() && loaded();
    }
    // An edit the history records: the trim start moved.
    bool edit()
    {
        // Returns whether the model counts the change as unsaved, so a test that asserts on this
        // knows its later close or undo has something to act on.
        controller->editor().setTrim(1.0, true, false);
        return controller->editor().hasUnsavedChanges();
    }
    // Loads a file that is no movie and waits for the editor's failure.
    bool failALoad()
    {
        // The same path is used on each call, and WriteOnly truncates it, so a test may fail a
        // load twice.
        const QString broken = folder.filePath(QStringLiteral("Broken.mp4"));
        QFile file(broken);
        if (!file.open(QIODevice::WriteOnly) || file.write("not a movie") < 0)
            return false;
        // Closing flushes the buffered bytes to disk before the editor is told to load the path.
        file.close();
        reader.addUnreadable(broken);
        controller->editor().load(QUrl::fromLocalFile(broken));
        // The error is read only once loading has ended; a load that times out gives false without
        // looking at it.
        return waitUntil([&] { return !controller->editor().loading(); }) && controller->editor().error().has_value();
    }
    int questionsAsked(const QString& message) const
    {
        // The log holds file panels as well as questions, so entries are counted by their message
        // and not by the size of the log.
        int asked = 0;
        for (const auto& request : panels.requests())
            asked += request.question.message == message ? 1 : 0;
        return asked;
    }
};

// The 1 is the number of missing movies; it fits the projects written by writeProject, which name
// a single movie each.
const QString locateOneText = QStringLiteral("Locate or authorize 1 media file(s) to open this project.");

// A project document in a folder of its own in the harness's folder, naming
// one movie beside it (declared to the reader as a six-second take); with
// `mediaGone` the movie is gone from the disk after the document was
// written.
struct ProjectOnDisk {
    // Both URLs are filled in even when the movie was removed, so `media` is where the document
    // expects it and not proof that it exists.
    QUrl document;
    QUrl media;
};
// For "Moved" this gives Moved/Moved.mov and Moved/Moved.pierlaneproject under the harness's
// folder. The checks are EXPECT and not ASSERT because ASSERT returns without a value, which a
// function returning ProjectOnDisk can't do.
ProjectOnDisk writeProject(RecorderWindowHarness& h, const QString& name, bool mediaGone = false)
{
    EXPECT_TRUE(QDir(h.folder.path()).mkpath(name));
    const QString media = h.folder.filePath(name + QLatin1Char('/') + name + QStringLiteral(".mov"));
    {
        // The inner block ends the file's life, and so closes it, before the project is saved.
        QFile file(media);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("movie");
    }
    h.reader.addFile(media, test::VideoEditModelFixture::fileOf(test::VideoEditTake{}));
    // The scene runs from 0 to 4 of a six-second movie, so an opened project lasts 4 seconds. That
    // tells it apart from the bare movie opened as a video.
    const RecorderProject project
        = test::ProjectBench::projectOf({test::ProjectBench::scene(QUrl::fromLocalFile(media), 0, 4)});
    const QUrl document
        = QUrl::fromLocalFile(h.folder.filePath(name + QLatin1Char('/') + name + QStringLiteral(".pierlaneproject")));
    EXPECT_NO_THROW(RecorderProjectStore().save(project, document));
    if (mediaGone) {
        EXPECT_TRUE(QFile::remove(media));
    }
    return {document, QUrl::fromLocalFile(media)};
}

// Searches all descendants, not just direct children. The result is null when the name is missing
// or belongs to a widget of another type.
template <class T>
T* in(QWidget& parent, const char* name)
{
    return parent.findChild<T*>(QString::fromLatin1(name));
}

TEST(RecorderWindowEditing, ASavedTakeOpensInTheEditorAndTheWindowGrowsOnlyOnce)
{
    EditingWindow h;
    h.controller->show();
    ASSERT_TRUE(h.recordAndOpen());
    EXPECT_EQ(h.controller->editor().source(), h.takeURL());
    EXPECT_EQ(h.controller->lastOpenedVideo(), h.takeURL());
    EXPECT_TRUE(h.controller->didExpandForEditing());
    EXPECT_TRUE(h.window().isVisible());
    // The window reaches its size some time after the load, so it is waited for. On the harness's
    // 1920 by 1080 screen a centred 1120 by 720 window starts at (400, 180), and both integer
    // centres come to (959, 539).
    ASSERT_TRUE(waitUntil([&] { return h.window().size() == QSize(1120, 720); }));
    EXPECT_EQ(h.window().minimumSize(), QSize(640, 480));
    // Centred on the screen's usable area.
    EXPECT_EQ(h.window().geometry().center(), QRect(0, 0, 1920, 1080).center());
    EXPECT_EQ(h.controller->rootView()->face(), RecorderView::Face::editor);
    // The title is the file's name without its extension: Demo.mp4 gives "Demo".
    EXPECT_EQ(h.window().windowTitle(), QStringLiteral("Demo"));
    EXPECT_EQ(h.controller->toolbar()->actions()->width(), 236);

    // The user's size stays through the next take.
    h.window().resize(900, 700);
    ASSERT_TRUE(h.recordAndOpen(QStringLiteral("Second.mp4")));
    EXPECT_EQ(h.controller->editor().source(), h.takeURL(QStringLiteral("Second.mp4")));
    // A resize that must not happen can't be waited for, so the event loop runs for 350 ms and
    // gives a late one the chance to show.
    testsupport::spinFor(350);
    EXPECT_EQ(h.window().size(), QSize(900, 700));
}

TEST(RecorderWindowEditing, ATakeSavedBeforeTheWindowExistsOpensAndGrowsBeforeItAppears)
{
    EditingWindow h;
    // The harness has already built a controller. Dropping it leaves the session, which the
    // harness owns separately, to run the whole take with no window there to hear of it.
    h.controller.reset();
    ASSERT_TRUE(h.startTake(true));
    ASSERT_TRUE(h.finishTake());
    // The new controller finds the session with a saved take and opens it while it is being built:
    // the source and the final size are checked straight afterwards, with no wait between.
    h.makeController();
    EXPECT_EQ(h.controller->editor().source(), h.takeURL());
    EXPECT_FALSE(h.window().isVisible());
    EXPECT_EQ(h.window().size(), QSize(1120, 720));
}

TEST(RecorderWindowEditing, ShowKeepsWhatIsOpenAndReopensTheLastVideoAfterAClose)
{
    EditingWindow h;
    h.controller->show();
    ASSERT_TRUE(h.recordAndOpen());
    // A copy taken before the second show, so the comparison below is with the earlier state and
    // not with the editor itself.
    const std::vector<RecorderClip> clips = h.controller->editor().clips();
    h.controller->show();
    // Read directly after show, with no event loop in between: a load that had started would still
    // be reported as loading.
    EXPECT_FALSE(h.controller->editor().loading()) << "an open recording is not loaded again";
    EXPECT_EQ(h.controller->editor().clips(), clips);

    // Nothing was edited, so the close goes through without a question and none is scripted.
    h.window().close();
    EXPECT_FALSE(h.window().isVisible());
    EXPECT_EQ(h.controller->editor().source(), std::nullopt);
    h.controller->show();
    // The source is back as soon as show returns; the load itself ends later and is waited for
    // next.
    EXPECT_EQ(h.controller->editor().source(), h.takeURL());
    ASSERT_TRUE(h.loaded());
}

TEST(RecorderWindowEditing, ClosingWithUnsavedEditsKeepsARecoveryCopyAndAsksFirst)
{
    struct Case {
        const char* name;
        int answer;
        bool closed;
    };
    // Each case gets a window and folder of its own, so the recovery file and the question count
    // both start from nothing.
    for (const Case c : {Case{"Cancel", cancelButton, false}, Case{"Discard Changes", discardButton, true}}) {
        SCOPED_TRACE(c.name);
        EditingWindow h;
        h.controller->show();
        ASSERT_TRUE(h.recordAndOpen());
        ASSERT_TRUE(h.edit());
        // The harness sets the recovery delay to 60 seconds, far longer than the test runs, so a
        // copy found after the close was written by the close and not by the timer.
        ASSERT_FALSE(QFileInfo::exists(h.recoveryURL().toLocalFile()));
        // Queued before the close, because the question is asked while the close is being handled.
        h.panels.answerNextQuestion(c.answer);
        h.window().close();
        // The copy is on disk before the question is even answered.
        EXPECT_TRUE(QFileInfo::exists(h.recoveryURL().toLocalFile()));
        EXPECT_EQ(h.questionsAsked(saveQuestion), 1);
        // Lets whatever the answer set going run before the window and the editor are read.
        testsupport::spinFor(20);
        EXPECT_EQ(h.window().isVisible(), !c.closed);
        EXPECT_EQ(h.controller->editor().source().has_value(), !c.closed);
    }
}

TEST(RecorderWindowEditing, NewRecordingAsksBeforeAnotherTakeCanReplaceUnsavedEdits)
{
    struct Case {
        const char* name;
        bool edited;
        // Empty where no question is expected; nothing is scripted then, and the count of
        // questions must stay 0.
        std::optional<int> answer;
        bool popoverOpens;
    };
    const Case cases[] = {
        {"nothing unsaved", false, std::nullopt, true},
        {"unsaved, Cancel", true, cancelButton, false},
        {"unsaved, Discard Changes", true, discardButton, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditingWindow h;
        h.controller->show();
        ASSERT_TRUE(h.recordAndOpen());
        if (c.edited) {
            ASSERT_TRUE(h.edit());
        }
        if (c.answer)
            h.panels.answerNextQuestion(*c.answer);
        RecorderHeaderActions& actions = *h.controller->toolbar()->actions();
        auto* newRecording = actions.findChild<QPushButton*>(QStringLiteral("recorder.header.new"));
        ASSERT_TRUE(newRecording->isVisible());
        EXPECT_TRUE(newRecording->isEnabled());
        QTest::mouseClick(newRecording, Qt::LeftButton);
        // In the Cancel case the popover must stay away, so there is no condition to wait for and
        // the event loop is just given a moment.
        testsupport::spinFor(20);
        EXPECT_EQ(h.questionsAsked(saveQuestion), c.edited ? 1 : 0);
        EXPECT_EQ(actions.showingCapture(), c.popoverOpens);
        if (c.popoverOpens) {
            ASSERT_NE(actions.capturePopover(), nullptr);
            EXPECT_EQ(actions.capturePopover()->size(), QSize(360, 336));
        }
    }
}

TEST(RecorderWindowEditing, TheNewRecordingPopoverStaysOnTheScreenWhereverTheButtonIs)
{
    EditingWindow h;
    h.controller->show();
    ASSERT_TRUE(h.recordAndOpen());
    // Taken from the screen the window is really on, not from the 1920 by 1080 rectangle the
    // harness gives the controller for placing the window.
    const QRect area = h.window().screen()->availableGeometry();
    RecorderHeaderActions& actions = *h.controller->toolbar()->actions();
    auto* button = actions.findChild<QPushButton*>(QStringLiteral("recorder.header.new"));
    // Where the button itself goes: against each edge of the screen, and
    // the window centred as the editor opens it.
    struct Case {
        const char* name;
        QPoint button;
    };
    // QRect's right() and bottom() are the last pixel inside, hence the + 1. In an area 1920 wide
    // a 100-pixel button at the right edge goes to 1919 + 1 - 100 = 1820 and covers 1820 to 1919.
    // Half off at the left it goes to -50.
    const Case cases[] = {
        {"top left", area.topLeft()},
        {"top right", QPoint(area.right() + 1 - button->width(), area.top())},
        {"bottom left", QPoint(area.left(), area.bottom() + 1 - button->height())},
        {"bottom right", QPoint(area.right() + 1 - button->width(), area.bottom() + 1 - button->height())},
        {"left, half off", QPoint(area.left() - button->width() / 2, area.center().y())},
        {"right, half off", QPoint(area.right() + 1 - button->width() / 2, area.center().y())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // (The platform adds its frame around the window: move by what is
        // left until the button is there.)
        for (int step = 0; step < 3 && button->mapToGlobal(QPoint()) != c.button; ++step)
            h.window().move(h.window().pos() + c.button - button->mapToGlobal(QPoint()));
        // Stops the test if the window could not be brought there, since the popover would
        // otherwise be checked against the wrong button position.
        ASSERT_EQ(button->mapToGlobal(QPoint()), c.button);
        actions.setShowingCapture(true);
        ASSERT_NE(actions.capturePopover(), nullptr);
        const QRect frame = actions.capturePopover()->frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " in " << area.width() << "x"
                                          << area.height();
        // Beside the button, never over it, while the screen leaves room.
        EXPECT_FALSE(frame.intersects(QRect(button->mapToGlobal(QPoint()), button->size())));
        // Closed again so that the next case opens it afresh from the button's new place.
        actions.setShowingCapture(false);
    }
}

TEST(RecorderWindowEditing, TheNewRecordingPopoverIsLegibleWithALightOrADarkDesktopPalette)
{
    for (const testsupport::DesktopPalette& desktop : testsupport::desktopPalettes()) {
        SCOPED_TRACE(desktop.name);
        // Declared before the window, so the widgets are built while this palette object exists
        // and are destroyed before it.
        const testsupport::ApplicationPalette palette(desktop.palette);
        EditingWindow h;
        h.controller->show();
        ASSERT_TRUE(h.recordAndOpen());
        RecorderHeaderActions& actions = *h.controller->toolbar()->actions();
        actions.setShowingCapture(true);
        QFrame* popover = actions.capturePopover();
        ASSERT_NE(popover, nullptr);
        // Both labels are measured in this one picture, which is why their rectangles are mapped
        // into the popover's coordinates below.
        const QImage picture = popover->grab().toImage();
        // The heading and the quietest line, the inputs' summary.
        QList<QLabel*> labels;
        for (QLabel* label : popover->findChildren<QLabel*>())
            if (label->text() == QStringLiteral("Capture") || label->objectName() == QStringLiteral("recorder.capture.summary"))
                labels << label;
        // Without this count a renamed label would drop out of the list and its contrast would go
        // unchecked.
        ASSERT_EQ(labels.size(), 2);
        for (QLabel* label : labels) {
            SCOPED_TRACE(label->text().toStdString());
            const testsupport::InkOnBackground drawn
                = testsupport::inkOnBackground(picture, QRect(label->mapTo(popover, QPoint()), label->size()));
            EXPECT_GE(drawn.contrast(), 4.5) << drawn.ink.name().toStdString() << " on "
                                             << drawn.background.name().toStdString();
        }
    }
}

TEST(RecorderWindowEditing, ATakeStartingFromThePopoverClosesItAndNarrowsTheHeader)
{
    EditingWindow h;
    h.controller->show();
    ASSERT_TRUE(h.recordAndOpen());
    // Good only until the take starts. The header is replaced then, so the checks after it ask the
    // toolbar for its actions again.
    RecorderHeaderActions* actions = h.controller->toolbar()->actions();
    actions->setShowingCapture(true);
    // Starts through the session and not through a button in the popover, so the popover has to
    // close because of the take and not because of a click.
    ASSERT_TRUE(h.startTake(true, QStringLiteral("Next.mp4")));
    // The header was made anew for the take, narrow, with its popover gone.
    EXPECT_EQ(h.controller->toolbar()->actions()->width(), 148);
    EXPECT_FALSE(h.controller->toolbar()->actions()->showingCapture());
    EXPECT_EQ(h.window().windowTitle(), QStringLiteral("Recorder"));
    EXPECT_TRUE(h.window().windowFilePath().isEmpty());
    ASSERT_TRUE(h.finishTake());
    ASSERT_TRUE(h.loaded());
    EXPECT_EQ(h.window().windowTitle(), QStringLiteral("Next"));
}

TEST(RecorderWindowEditing, ExportIsOfferedOnceATrimValidates)
{
    EditingWindow h;
    h.controller->show();
    // No edit follows: a take that has just been opened already has a valid trim, and that is
    // enough for the button to be enabled.
    ASSERT_TRUE(h.recordAndOpen());
    RecorderHeaderActions& actions = *h.controller->toolbar()->actions();
    auto* exportButton = actions.findChild<QPushButton*>(QStringLiteral("recorder.header.export"));
    ASSERT_TRUE(exportButton->isVisible());
    EXPECT_TRUE(h.controller->editor().validTrim());
    EXPECT_TRUE(exportButton->isEnabled());
    EXPECT_EQ(exportButton->toolTip(), QStringLiteral("Export an MP4 copy without changing the original"));
}

TEST(RecorderWindowEditing, TheFloatingPanelShowsDuringAHiddenTakeAndLeavesWithIt)
{
    EditingWindow h(false);
    h.controller->show();
    ASSERT_TRUE(h.startTake(true));
    auto* floating = h.controller->floating();
    ASSERT_NE(floating, nullptr);
    EXPECT_FALSE(h.window().isVisible());
    QList<RecorderFloatingPanel*> panels;
    // The panel is a window of its own and not a child of the recorder window, so it is looked for
    // among the application's top-level widgets.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<RecorderFloatingPanel*>(top))
            panels << p;
    ASSERT_EQ(panels.size(), 1);
    EXPECT_TRUE(panels.first()->isVisible());
    ASSERT_TRUE(h.finishTake());
    // The pointer found during the take is used again here, so the panel must be hidden at the end
    // of a take and not deleted.
    EXPECT_FALSE(panels.first()->isVisible());
    EXPECT_TRUE(h.window().isVisible());
}

TEST(RecorderWindowEditing, DuringATakeWithSystemAudioTheFloatingPanelSaysSo)
{
    EditingWindow h(false);
    h.controller->show();
    // Set before the take begins, so the setting is in place when the panel's text for this take
    // is made.
    h.options.setSystemAudio(true);
    ASSERT_TRUE(h.startTake(true));
    RecorderFloatingPanel* panel = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<RecorderFloatingPanel*>(top))
            panel = p;
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    auto* detail = panel->findChild<QLabel*>(QStringLiteral("recorder.floating.detail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->text(), QStringLiteral("Video + system audio"));
    ASSERT_TRUE(h.finishTake());
}

TEST(RecorderWindowEditing, TheEditorPagesHistoryButtonsFollowTheEditAndTheBusyModel)
{
    EditingWindow h;
    h.controller->show();
    ASSERT_TRUE(h.recordAndOpen());
    QWidget& page = *h.controller->rootView()->editorView();
    auto* undo = page.findChild<QAbstractButton*>(QStringLiteral("recorder.editor.undo"));
    auto* redo = page.findChild<QAbstractButton*>(QStringLiteral("recorder.editor.redo"));
    auto* project = page.findChild<QAbstractButton*>(QStringLiteral("recorder.editor.project"));
    auto* inspector = page.findChild<QAbstractButton*>(QStringLiteral("editor.adjustments"));
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_TRUE(project->isEnabled());
    EXPECT_FALSE(page.findChild<QWidget*>(QStringLiteral("recorder.editor.unsaved"))->isVisible());

    // The buttons and the unsaved mark are checked without waiting: they follow the edit at once,
    // unlike the undo below.
    ASSERT_TRUE(h.edit());
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_TRUE(page.findChild<QWidget*>(QStringLiteral("recorder.editor.unsaved"))->isVisible());
    QTest::mouseClick(undo, Qt::LeftButton);
    // The undone edit is rebuilt in the background; then only Redo is left.
    EXPECT_TRUE(waitUntil([&] { return redo->isEnabled() && !undo->isEnabled(); }));
    // The undo brings back the state that was opened, so nothing counts as unsaved even though
    // Redo still has a step to offer.
    EXPECT_FALSE(h.controller->editor().hasUnsavedChanges());

    // While a recording loads, the project menu and the history are off;
    // the inspector toggle stays on. The loading badge lies over the canvas.
    h.reader.addFile(h.takeURL(QStringLiteral("Other.mp4")).toLocalFile(),
                     test::VideoEditModelFixture::fileOf(test::VideoEditTake{}));
    // Loaded through the model directly. No event loop runs before the next checks, so they see
    // the busy state before the load can finish.
    h.controller->editor().load(h.takeURL(QStringLiteral("Other.mp4")));
    ASSERT_TRUE(h.controller->editor().loading());
    EXPECT_FALSE(project->isEnabled());
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_TRUE(inspector->isEnabled());
    EXPECT_TRUE(page.findChild<QWidget*>(QStringLiteral("recorder.preview.loading"))->isVisible());
    ASSERT_TRUE(h.loaded());
    EXPECT_FALSE(page.findChild<QWidget*>(QStringLiteral("recorder.preview.loading"))->isVisible());
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("recorder.editor.title"))->text(), QStringLiteral("Other"));
}

TEST(RecorderWindowEditing, AFailedLoadShowsTheModelsSentenceSelectableInTheFeedbackStrip)
{
    EditingWindow h;
    h.controller->show();
    ASSERT_TRUE(h.recordAndOpen());
    ASSERT_TRUE(h.failALoad());
    QWidget& page = *h.controller->rootView()->editorView();
    EXPECT_TRUE(page.findChild<QWidget*>(QStringLiteral("recorder.feedback.error"))->isVisible());
    auto* text = page.findChild<QLabel*>(QStringLiteral("recorder.feedback.error.text"));
    // Compared with the model's own error and not with a fixed sentence, so the label must pass it
    // on unchanged whatever its wording.
    EXPECT_EQ(text->text(), *h.controller->editor().error());
    EXPECT_TRUE(text->wordWrap());
    EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_FALSE(page.findChild<QWidget*>(QStringLiteral("recorder.feedback.export"))->isVisible());
}

TEST(RecorderWindowEditing, AProjectWaitingForMediaShowsTheLocateMessageInPlaceOfAnOlderFailure)
{
    EditingWindow h;
    h.controller->show();
    ASSERT_TRUE(h.recordAndOpen());
    // A failure first: a file that is no movie.
    ASSERT_TRUE(h.failALoad());
    QWidget& page = *h.controller->rootView()->editorView();
    ASSERT_TRUE(in<QWidget>(page, "recorder.feedback.error")->isVisible());

    // Then a project whose movie moved: the locate panel asks for it.
    const ProjectOnDisk project = writeProject(h, QStringLiteral("Moved"), true);
    h.panels.answerNextOpen(project.document);
    h.controller->editor().chooseOpenProject();
    // Set after the open panel has had its answer, so the hold falls on the next panel, the one
    // that asks for the movie. While it is held, the strip can be read with the request still
    // open.
    h.panels.holdNext();
    ASSERT_TRUE(waitUntil([&] { return h.panels.isHolding(); }));
    EXPECT_EQ(h.panels.requests().back().file.title, QStringLiteral("Locate Moved.mov"));
    auto* message = in<QWidget>(page, "recorder.feedback.message");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(in<QLabel>(page, "recorder.feedback.message.text")->text(), locateOneText);
    EXPECT_FALSE(in<QWidget>(page, "recorder.feedback.error")->isVisible()) << "the older failure gives way";

    // Cancelled, the project keeps waiting and the line no longer asks for
    // a file no panel asks for; a new failure takes the line again.
    h.panels.answerHeld(std::nullopt);
    // The message is expected to go away after the cancel; the spin lets the answer reach the page
    // first.
    testsupport::spinFor(20);
    EXPECT_FALSE(message->isVisible());
    ASSERT_TRUE(h.failALoad());
    EXPECT_TRUE(in<QWidget>(page, "recorder.feedback.error")->isVisible());
    EXPECT_FALSE(message->isVisible());
}

TEST(RecorderWindowEditing, CtrlOInTheCaptureFaceOpensAProjectAndTheEditorKeepsItsOwnCtrlO)
{
    EditingWindow h;
    h.controller->show();
    // Qt matches shortcuts for the active window, so the window is made active before the key is
    // sent.
    QApplication::setActiveWindow(&h.window());
    ASSERT_EQ(h.controller->rootView()->face(), RecorderView::Face::capture);
    const ProjectOnDisk project = writeProject(h, QStringLiteral("Beside"));
    h.panels.answerNextOpen(project.document);
    QTest::keyClick(&h.window(), Qt::Key_O, Qt::ControlModifier);
    // The key press is handled within keyClick, so the panel has been asked for by the time it
    // returns.
    ASSERT_EQ(h.panels.requests().size(), 1u);
    EXPECT_EQ(h.panels.requests().front().kind, test::ScriptedVideoEditPanels::Kind::open);
    ASSERT_TRUE(h.loaded());
    // The source is the movie of the project's scene; the document is kept apart as the project
    // URL.
    EXPECT_EQ(h.controller->editor().source(), project.media);
    EXPECT_EQ(h.controller->editor().projectURL(), project.document);
    EXPECT_EQ(h.controller->rootView()->face(), RecorderView::Face::editor);
    EXPECT_EQ(h.window().windowTitle(), QStringLiteral("Beside"));

    // In the editor the key is the editor's project menu's, and only once.
    VideoEditView& page = *h.controller->rootView()->editorView();
    page.setFocus();
    QTest::keyClick(&page, Qt::Key_O, Qt::ControlModifier);
    // Two in all, counting the one from the capture face. Three would mean that the window and the
    // editor had both acted on the key, one that neither had.
    EXPECT_EQ(h.panels.requests().size(), 2u);
}

TEST(RecorderWindowEditing, AProjectChosenThroughOpenAVideoOpensAsAProject)
{
    EditingWindow h;
    h.controller->show();
    RecorderView& root = *h.controller->rootView();
    auto* import = in<QAbstractButton>(root, "recorder.import");
    ASSERT_NE(import, nullptr);

    // A document this version cannot read: the line under the button says
    // why and the window stays on the capture controls.
    const QString future = h.folder.filePath(QStringLiteral("Future.pierlaneproject"));
    {
        // The block closes the file, and so writes it out, before the panel hands its URL to the
        // window.
        QFile file(future);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"version": 99})");
    }
    h.panels.answerNextOpen(QUrl::fromLocalFile(future));
    QTest::mouseClick(import, Qt::LeftButton);
    auto* error = in<QLabel>(root, "recorder.import.error");
    ASSERT_NE(error, nullptr);
    ASSERT_TRUE(waitUntil([&] { return error->isVisible(); }));
    // The 99 is read from the document, so the file got as far as being parsed and was refused for
    // its version.
    EXPECT_EQ(error->text(), QStringLiteral("Recorder project version 99 is not supported."));
    EXPECT_EQ(h.controller->editor().source(), std::nullopt);
    EXPECT_EQ(root.face(), RecorderView::Face::capture);

    // A real one opens its scenes, not an empty editor saying "not a video".
    const ProjectOnDisk project = writeProject(h, QStringLiteral("Chosen"));
    h.panels.answerNextOpen(project.document);
    QTest::mouseClick(import, Qt::LeftButton);
    ASSERT_TRUE(h.loaded());
    EXPECT_EQ(h.controller->editor().source(), project.media);
    EXPECT_EQ(h.controller->editor().projectURL(), project.document);
    EXPECT_EQ(h.controller->editor().error(), std::nullopt);
    // 4 is the length of the scene; the movie opened by itself would last 6 seconds.
    EXPECT_DOUBLE_EQ(h.controller->editor().duration(), 4);
    EXPECT_EQ(root.face(), RecorderView::Face::editor);
    EXPECT_FALSE(error->isVisible()) << "a choice that succeeds clears the line";
}

TEST(RecorderWindowEditing, AfterACrashTheLastSessionIsRecoveredFromTheCaptureFace)
{
    EditingWindow h;
    h.controller->show();
    RecorderView& root = *h.controller->rootView();
    auto* recover = in<QAbstractButton>(root, "recorder.project.recover");
    ASSERT_NE(recover, nullptr);
    // The button is there although no recovery copy exists yet; whether there is one is found out
    // on the click.
    ASSERT_TRUE(recover->isVisible());
    EXPECT_EQ(recover->text(), QStringLiteral("Recover last session"));
    auto* status = in<QLabel>(root, "recorder.project.status");

    // Nothing to recover yet.
    QTest::mouseClick(recover, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return status->isVisible(); }));
    EXPECT_EQ(status->text(), QStringLiteral("No recovery project is available."));
    // A copy that is no project fails, and the line says so.
    {
        QFile damaged(h.recoveryURL().toLocalFile());
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(R"({"version": 99})");
    }
    QTest::mouseClick(recover, Qt::LeftButton);
    // The status line is already visible from the first click, so its visibility says nothing here
    // and the model's error is waited for instead.
    ASSERT_TRUE(waitUntil([&] { return h.controller->editor().error().has_value(); }));
    EXPECT_EQ(status->text(), *h.controller->editor().error());
    // QFile::copy does not overwrite an existing file, so the damaged one has to go before the
    // session is copied to the same path.
    ASSERT_TRUE(QFile::remove(h.recoveryURL().toLocalFile()));

    // A project document copied there names its movie beside it (as a
    // project kept beside its media does), which is not where the movie is:
    // it is asked for before anything opens.
    const ProjectOnDisk session = writeProject(h, QStringLiteral("Crashed"));
    // The copy lies directly in the harness's folder, so the name beside it would be Crashed.mov
    // there, while the movie is in Crashed/Crashed.mov.
    ASSERT_TRUE(QFile::copy(session.document.toLocalFile(), h.recoveryURL().toLocalFile()));
    // Set before the click, since recovery shows no open panel first and the locate panel is the
    // first to come.
    h.panels.holdNext();
    QTest::mouseClick(recover, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return h.panels.isHolding(); }));
    EXPECT_EQ(h.panels.requests().back().file.title, QStringLiteral("Locate Crashed.mov"));
    EXPECT_EQ(status->text(), locateOneText) << "not the earlier failure";
    // Answers with the movie's real place, after which the load can go on; the source checked
    // below is this URL.
    h.panels.answerHeld(session.media);
    ASSERT_TRUE(h.loaded());
    EXPECT_EQ(h.controller->editor().source(), session.media);
    EXPECT_EQ(root.face(), RecorderView::Face::editor);
}

TEST(RecorderWindowEditing, TheSpaceBarPlaysAndPausesTheTakeAndTheCanvasShowsItsPicture)
{
    EditingWindow h;
    h.controller->show();
    ASSERT_TRUE(h.recordAndOpen());
    VideoEditView& page = *h.controller->rootView()->editorView();
    QTest::keyClick(&page, Qt::Key_Space);
    // Playing and pausing are both waited for, so the second key press is sent once the first has
    // taken effect.
    EXPECT_TRUE(waitUntil([&] { return h.controller->editor().isPlaying(); }));
    QTest::keyClick(&page, Qt::Key_Space);
    EXPECT_TRUE(waitUntil([&] { return !h.controller->editor().isPlaying(); }));

    // The canvas draws the player's current picture in the middle of its box.
    ASSERT_TRUE(waitUntil([&] { return !h.controller->editor().player().currentFrame().isNull(); }));
    QWidget* preview = page.preview();
    // The player is paused by now, so the canvas grabbed here and the frame read next should show
    // the same picture.
    const QImage shot = preview->grab().toImage();
    const QImage frame = h.controller->editor().player().currentFrame();
    // The canvas and the frame may differ in size, so each is sampled at its own middle, where a
    // centred picture has the same content at whatever scale and with borders around it.
    const QRgb centre = shot.pixel(shot.width() / 2, shot.height() / 2);
    const QRgb expected = frame.pixel(frame.width() / 2, frame.height() / 2);
    // Scaling may shift a colour slightly, so each channel may be off by 8: an expected 120
    // accepts 112 to 128.
    EXPECT_NEAR(qRed(centre), qRed(expected), 8);
    EXPECT_NEAR(qGreen(centre), qGreen(expected), 8);
    EXPECT_NEAR(qBlue(centre), qBlue(expected), 8);
}

} // namespace
} // namespace pierlane
