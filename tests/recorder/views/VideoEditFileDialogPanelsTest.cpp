// The editor's panels and questions as Qt dialogs (offscreen): found among
// the top-level widgets as a user meets them, attached to the window, with
// the request's texts, filters from the MIME database, answers that arrive
// after the click, and cancel() closing an open panel.
#include "recorder/views/VideoEditFileDialogPanels.h"

#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace pierlane;
using pierlane::testsupport::waitUntil;

namespace {

// Exercises the editor's file panels and its question box by finding the visible dialog, operating
// its widgets and waiting for the answer. The path is the same in most tests: build a request,
// hand it over with a recording callback, click or cancel, then let the event loop run until the
// count rises. Answers come after the click has returned, so none may be read straight after it.
// The filter test opens no dialog and checks the static helpers alone.
template <class Dialog>
Dialog* shownDialog()
{
    // A dialog with a parent widget is still a window of its own, so it is listed here beside the
    // window it is attached to.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // The visibility check passes over a dialog that was closed but is not yet deleted, which
        // would otherwise be taken for the current one.
        if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Collects the answers to one or more requests. The count keeps adding up over requests, which is
// why later waits in a test look for 2 or 3 and not for 1 again.
struct FileAnswers {
    int count = 0;
    std::optional<QUrl> last;
    VideoEditPanels::FileAnswer record()
    {
        // The callback holds a pointer to this object, so the object must stay in place for as
        // long as an answer can still arrive.
        return [this](std::optional<QUrl> chosen) {
            ++count;
            last = chosen;
        };
    }
};

VideoEditPanels::FileRequest projectRequest(const QString& folder)
{
    VideoEditPanels::FileRequest request;
    request.title = QStringLiteral("Save recorder project");
    request.message = QStringLiteral("Keep source media beside this project for portability.");
    request.nameFieldValue = QStringLiteral("take.pierlaneproject");
    request.directory = QUrl::fromLocalFile(folder);
    // The label and the suffix together make the filter "Recorder project (*.pierlaneproject)",
    // and the suffix is also what a typed name is completed with.
    request.fileTypes = {{QStringLiteral("Recorder project"), QStringLiteral("pierlaneproject")}};
    return request;
}

void click(QFileDialog* dialog, QDialogButtonBox::StandardButton which)
{
    // The button must be one the dialog has, Save in a save panel and Open in an open panel;
    // button() returns null for others and the click would go through a null pointer.
    dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(which)->click();
}

} // namespace

TEST(VideoEditFileDialogPanels, TheSavePanelIsAttachedToTheWindowAndSaysWhatTheRequestSays)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QWidget window;
    window.show();
    VideoEditFileDialogPanels panels(&window);
    FileAnswers answers;
    panels.chooseSaveFile(projectRequest(folder.path()), answers.record());

    QFileDialog* dialog = shownDialog<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    // What a search of the screen finds and what the accessor returns must be the same dialog,
    // since other tests use either one.
    EXPECT_EQ(dialog, panels.fileDialog());
    EXPECT_EQ(dialog->parentWidget(), &window);
    // Window modality blocks the editor's window while the panel is open but leaves unrelated
    // windows usable.
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save recorder project"));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Recorder project (*.pierlaneproject)")});
    EXPECT_EQ(dialog->directory().absolutePath(), folder.path());
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(),
              QStringLiteral("take.pierlaneproject"));
    auto* message = dialog->findChild<QLabel*>(QStringLiteral("videoEditPanelMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), QStringLiteral("Keep source media beside this project for portability."));
    // A project saved over another replaces it: the dialog asks first.
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(answers.count, 0);
    // Cancelling counts as an answer too. Waiting for it here keeps it apart from the answer to
    // the export request below.
    panels.cancel();
    EXPECT_TRUE(waitUntil([&] { return answers.count == 1; }));

    // An export lands beside a taken name, never over it: no question.
    VideoEditPanels::FileRequest exportRequest = projectRequest(folder.path());
    exportRequest.neverReplaces = true;
    panels.chooseSaveFile(exportRequest, answers.record());
    // The cancelled dialog has to be hidden by now, or the search could return it in place of the
    // new one.
    ASSERT_NE(shownDialog<QFileDialog>(), nullptr);
    EXPECT_TRUE(shownDialog<QFileDialog>()->testOption(QFileDialog::DontConfirmOverwrite));
    panels.cancel();
    EXPECT_TRUE(waitUntil([&] { return answers.count == 2; }));
}

TEST(VideoEditFileDialogPanels, ASavedNameGetsTheTypesSuffixAndTheAnswerComesAfterTheClick)
{
    struct Case {
        const char* typed;
        const char* expected;
    };
    // Only the request's own suffix is accepted as complete. Demo.json keeps its ending and gets
    // the suffix after it, as Demo.json.pierlaneproject.
    const Case cases[] = {
        {"take.pierlaneproject", "take.pierlaneproject"},
        {"Demo", "Demo.pierlaneproject"},
        {"Demo.json", "Demo.json.pierlaneproject"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QWidget window;
        window.show();
        VideoEditFileDialogPanels panels(&window);
        FileAnswers answers;
        panels.chooseSaveFile(projectRequest(folder.path()), answers.record());
        QFileDialog* dialog = shownDialog<QFileDialog>();
        ASSERT_NE(dialog, nullptr);
        // A bare name is resolved against the dialog's folder, which is how the expected path in
        // the temporary folder comes about.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromUtf8(c.typed));
        click(dialog, QDialogButtonBox::Save);
        // Nothing runs the event loop between the click and this line, so a count of zero shows
        // that the answer is delivered later.
        EXPECT_EQ(answers.count, 0) << "not inside the click";
        ASSERT_TRUE(waitUntil([&] { return answers.count == 1; }));
        EXPECT_EQ(answers.last, QUrl::fromLocalFile(folder.filePath(QString::fromUtf8(c.expected))));
        EXPECT_TRUE(waitUntil([&] { return shownDialog<QFileDialog>() == nullptr; }));
    }
}

TEST(VideoEditFileDialogPanels, TheOpenPanelAnswersTheChosenFileOrNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("take.mov"));
    {
        // The file must exist before the panel is used, as ExistingFile refuses a name that is not
        // there. The inner scope closes it first.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("take");
    }
    QWidget window;
    window.show();
    VideoEditFileDialogPanels panels(&window);

    VideoEditPanels::FileRequest request;
    request.title = QStringLiteral("Locate take.mov");
    request.directory = QUrl::fromLocalFile(folder.path());
    // This is what turns on the dialog's ReadOnly option checked below.
    request.canCreateDirectories = false;
    FileAnswers answers;
    panels.chooseOpenFile(request, answers.record());
    QFileDialog* dialog = shownDialog<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Locate take.mov"));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_TRUE(dialog->testOption(QFileDialog::ReadOnly));
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("take.mov"));
    click(dialog, QDialogButtonBox::Open);
    ASSERT_TRUE(waitUntil([&] { return answers.count == 1; }));
    EXPECT_EQ(answers.last, QUrl::fromLocalFile(file));

    // The same request and the same recorder are used again, so the second answer brings the count
    // to 2.
    panels.chooseOpenFile(request, answers.record());
    ASSERT_NE(shownDialog<QFileDialog>(), nullptr);
    click(shownDialog<QFileDialog>(), QDialogButtonBox::Cancel);
    ASSERT_TRUE(waitUntil([&] { return answers.count == 2; }));
    // The last answer held the file's URL before, so an empty value here can only have come from
    // the cancelled panel.
    EXPECT_EQ(answers.last, std::nullopt);
}

// A panel never opens in the folder the process was started in: it opens
// where the last panel of its kind was answered, else in the folder the
// request names, else at home.
TEST(VideoEditFileDialogPanels, APanelOpensWhereItsKindWasLastAnsweredElseInTheRequestsFolderElseAtHome)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Four separate folders, one for each place a panel might open in, so a wrong choice shows up
    // by name in the failure.
    const QString home = root.filePath(QStringLiteral("home"));
    const QString ours = root.filePath(QStringLiteral("ours"));
    const QString media = root.filePath(QStringLiteral("media"));
    const QString takes = root.filePath(QStringLiteral("takes"));
    for (const QString& folder : {home, ours, media, takes})
        ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile out(QDir(media).filePath(QStringLiteral("clip.mov")));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("clip");
    }
    // On Unix Qt takes the home folder from HOME, so the fallback leads into the temporary tree
    // and not to the real home of whoever runs the test.
    const pierlane::testsupport::ScopedEnvironment homeVariable("HOME", QFile::encodeName(home));
    // This makes "ours" the process's current folder, the one where a file dialog without a
    // directory would open by itself.
    const pierlane::testsupport::ScopedWorkingFolder working(ours);
    ASSERT_TRUE(working.entered());

    QWidget window;
    window.show();
    VideoEditFileDialogPanels panels(&window);
    FileAnswers answers;
    // This request names no folder and nothing has been answered yet, so home is the one choice
    // left.
    VideoEditPanels::FileRequest import;
    import.title = QStringLiteral("Import media");
    panels.chooseOpenFile(import, answers.record());
    ASSERT_NE(panels.fileDialog(), nullptr);
    EXPECT_EQ(panels.fileDialog()->directory().absolutePath().toStdString(), home.toStdString());
    // An absolute path picks a file in another folder without browsing there. The panel opened at
    // home but its answer lies in media, so the two can be told apart later.
    panels.fileDialog()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
        ->setText(QDir(media).filePath(QStringLiteral("clip.mov")));
    click(panels.fileDialog(), QDialogButtonBox::Open);
    ASSERT_TRUE(waitUntil([&] { return answers.count == 1; }));

    VideoEditPanels::FileRequest locate;
    locate.title = QStringLiteral("Locate take.mov");
    locate.directory = QUrl::fromLocalFile(takes);
    panels.chooseOpenFile(locate, answers.record());
    ASSERT_NE(panels.fileDialog(), nullptr);
    // The import was just answered in media, yet this panel opens in takes: what one kind
    // remembers does not carry over to another.
    EXPECT_EQ(panels.fileDialog()->directory().absolutePath().toStdString(), takes.toStdString());
    panels.cancel();
    ASSERT_TRUE(waitUntil([&] { return answers.count == 2; }));

    panels.chooseOpenFile(import, answers.record());
    ASSERT_NE(panels.fileDialog(), nullptr);
    // Import returns to the folder of the clip it answered with. The locate panel opened in takes
    // and cancelled in between has not changed that.
    EXPECT_EQ(panels.fileDialog()->directory().absolutePath().toStdString(), media.toStdString());
    panels.cancel();
    ASSERT_TRUE(waitUntil([&] { return answers.count == 3; }));
}

TEST(VideoEditFileDialogPanels, CancelAndANewRequestCloseTheOpenPanelAnsweringNothing)
{
    QWidget window;
    window.show();
    VideoEditFileDialogPanels panels(&window);
    // Each request has its own recorder, so it is clear which callback ran when one panel gives
    // way to the next.
    FileAnswers first;
    FileAnswers second;
    panels.chooseOpenFile({}, first.record());
    QPointer<QFileDialog> firstDialog = panels.fileDialog();
    ASSERT_TRUE(firstDialog);
    // Asking again while a panel is open closes it, and its caller is still told, with an empty
    // answer.
    panels.chooseOpenFile({}, second.record());
    ASSERT_TRUE(waitUntil([&] { return first.count == 1; }));
    EXPECT_EQ(first.last, std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return firstDialog.isNull(); }));
    ASSERT_NE(panels.fileDialog(), nullptr);

    panels.cancel();
    ASSERT_TRUE(waitUntil([&] { return second.count == 1; }));
    EXPECT_EQ(second.last, std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return shownDialog<QFileDialog>() == nullptr; }));
    // Counted again after the second panel is gone, because closing that one must not reach the
    // first callback a second time.
    EXPECT_EQ(first.count, 1) << "each request answers once";
}

TEST(VideoEditFileDialogPanels, FiltersComeFromTheMimeDatabase)
{
    // The patterns are a sample that the first filter must contain, since the database may list
    // more; the number of filters is exact.
    struct Case {
        const char* name;
        QStringList mimeTypes;
        QString firstLabel;    // the first filter begins so
        QStringList patterns;  // the first filter holds these
        int filterCount;
    };
    // Two families give three filters, the first of which joins them: it holds *.png as well as
    // *.mp4. An unknown type and an empty request both give no filter at all.
    const Case cases[] = {
        {"the video family", {QStringLiteral("video/*")}, QStringLiteral("Video files ("),
         {QStringLiteral("*.mp4"), QStringLiteral("*.mkv"), QStringLiteral("*.mov")}, 1},
        {"images and videos", {QStringLiteral("image/*"), QStringLiteral("video/*")},
         QStringLiteral("Supported files ("), {QStringLiteral("*.png"), QStringLiteral("*.mp4")}, 3},
        {"one named type", {QStringLiteral("video/mp4")}, QString(), {QStringLiteral("*.mp4")}, 1},
        {"a type the database lacks", {QStringLiteral("video/x-no-such-type")}, QString(), {}, 0},
        {"any file", {}, QString(), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VideoEditPanels::FileRequest request;
        request.mimeTypes = c.mimeTypes;
        const QStringList filters = VideoEditFileDialogPanels::nameFilters(request);
        ASSERT_EQ(filters.size(), c.filterCount) << filters.join(QLatin1Char('|')).toStdString();
        // An empty list has no first filter to look into, and calling first() on it is not
        // allowed.
        if (filters.isEmpty())
            continue;
        if (!c.firstLabel.isEmpty()) {
            EXPECT_TRUE(filters.first().startsWith(c.firstLabel)) << filters.first().toStdString();
        }
        // Cuts the patterns out of the filter: "Video files (*.mp4 *.mkv)" gives "*.mp4 *.mkv)"
        // after the last opening bracket, and dropping one character removes the closing one.
        // Counting from the end keeps a bracket in the label from spoiling the cut.
        const QString inside = filters.first().section(QLatin1Char('('), -1).chopped(1);
        // Whole patterns are compared, so a longer one that merely begins with *.mp4 would not
        // count as a match.
        const QStringList patterns = inside.split(QLatin1Char(' '));
        for (const QString& pattern : c.patterns)
            EXPECT_TRUE(patterns.contains(pattern)) << pattern.toStdString();
    }
    VideoEditPanels::FileRequest mp4;
    mp4.mimeTypes = {QStringLiteral("video/mp4")};
    // A type can list several patterns, but a typed name is completed with a single suffix.
    EXPECT_EQ(VideoEditFileDialogPanels::defaultSuffix(mp4), QStringLiteral("mp4"));
}

TEST(VideoEditFileDialogPanels, TheQuestionShowsItsButtonsInOrderAndAnswersThePressedOne)
{
    // Cancel stands in the middle on purpose of the check: a layout that sorts buttons by their
    // role could move it, and the order below would differ.
    const QStringList titles{QStringLiteral("Save Project"), QStringLiteral("Cancel"),
                             QStringLiteral("Discard Changes")};
    for (int pressed = 0; pressed < 3; ++pressed) {
        SCOPED_TRACE(titles[pressed].toStdString());
        QWidget window;
        window.resize(640, 400);
        window.show();
        VideoEditFileDialogPanels panels(&window);
        VideoEditPanels::Question question;
        question.message = QStringLiteral("Save changes to this recording?");
        question.informativeText = QStringLiteral("Your original media is safe. Save a project to keep the edits.");
        question.buttons = titles;
        int answers = 0;
        std::optional<int> answer;
        panels.ask(question, [&](std::optional<int> button) {
            ++answers;
            answer = button;
        });
        QMessageBox* box = shownDialog<QMessageBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->parentWidget(), &window);
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->text(), question.message);
        EXPECT_EQ(box->informativeText(), question.informativeText);
        // Left to right as asked, the first the default.
        QList<QAbstractButton*> buttons = box->buttons();
        // Also guards the indexing by position further down.
        ASSERT_EQ(buttons.size(), 3);
        // The box's list need not follow the order on screen, so the buttons are sorted by their
        // left edge. That edge is mapped to the box first, as a button's own x is relative to its
        // direct parent.
        std::sort(buttons.begin(), buttons.end(), [box](QAbstractButton* a, QAbstractButton* b) {
            return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
        });
        QStringList shown;
        for (QAbstractButton* button : buttons)
            shown.append(button->text());
        EXPECT_EQ(shown, titles);
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->text(), titles[0]);

        buttons[pressed]->click();
        EXPECT_EQ(answers, 0) << "not inside the click";
        ASSERT_TRUE(waitUntil([&] { return answers == 1; }));
        // The answer is the button's position in the request, not a role or a standard button:
        // pressing Discard Changes answers 2.
        EXPECT_EQ(answer, pressed);
        EXPECT_TRUE(waitUntil([&] { return shownDialog<QMessageBox>() == nullptr; }));
    }
}
