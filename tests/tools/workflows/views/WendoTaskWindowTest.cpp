// The Ask Wendo window offscreen over a model whose work a test ends by
// hand: the file list's rows and move buttons, what each phase shows and
// enables, the recipe cards, the review, the saved files and their reveal,
// and the controller's show and close.

#include "tools/workflows/views/WendoTaskWindowController.h"

#include "dock/model/DockStoreTestFixture.h"
#include "foundation/TaskCancellation.h"
#include "tools/workflows/WendoTaskTestValues.h"
#include "platform/memory/MemoryFileReveal.h"
#include "platform/SystemAppearance.h"
#include "tools/workflows/views/WendoTaskFileList.h"
#include "tools/workflows/views/WendoTaskResults.h"
#include "tools/workflows/views/WendoTaskReview.h"
#include "tools/workflows/views/WendoTaskView.h"
#include "widgets/kit/ActivitySpinner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::wendotest;

namespace wendowindowtest {

using Kind = WendoTaskFileKind;
using Phase = WendoTaskPhase;
using Recipe = WendoTaskRecipe;
using Event = WendoTaskExecutionEvent;

// Makes n chosen PNG files numbered from one: images(2) gives image-1.png and image-2.png, and
// images(0) an empty list.
QList<WendoTaskFile> images(int n)
{
    QList<WendoTaskFile> files;
    for (int i = 0; i < n; ++i)
        files.append(chosen(QStringLiteral("image-%1.png").arg(i + 1)));
    return files;
}


// Work that keeps its callbacks for the test to end.
struct HeldWork {
    // Each request appends its callback, so last() is the newest one. A test calls it when that
    // piece of work should end.
    QList<WendoTaskModel::Work::Inspected> inspections;
    // Inspections and runs share this list. Once a run has started, last() is the run's
    // cancellation and the inspection's lies before it.
    QList<std::shared_ptr<TaskCancellation>> cancellations;
    // Filled together with the list of runs, so the same index in both belongs to the same run.
    QList<WendoTaskExecutor::EventHandler> events;
    QList<WendoTaskModel::Work::Ran> runs;

    // The callbacks capture this object by pointer. It must stay where it is and outlive the model
    // that receives them, which is why it is declared before the model or controller in each place
    // it is used.
    WendoTaskModel::Work work()
    {
        WendoTaskModel::Work w;
        w.capabilities = [] {
            return FileConversionCapability::supported({QStringLiteral("image/png"), QStringLiteral("image/jpeg")},
                                                       {QStringLiteral("image/png"), QStringLiteral("image/jpeg")});
        };
        // The URLs asked for are ignored. What the inspection finds is whatever the test later
        // passes to the held callback.
        w.inspect = [this](const QList<QUrl>&, std::shared_ptr<TaskCancellation> cancellation,
                           WendoTaskModel::Work::Inspected done) {
            cancellations.append(std::move(cancellation));
            inspections.append(std::move(done));
        };
        w.run = [this](const WendoTaskPlan&, const QUrl&, WendoTaskExecutor::EventHandler event,
                       std::shared_ptr<TaskCancellation> cancellation, WendoTaskModel::Work::Ran done) {
            cancellations.append(std::move(cancellation));
            events.append(std::move(event));
            runs.append(std::move(done));
        };
        return w;
    }
};

// The order of the members matters: the model is built from the held work, and the view from the
// model, the appearance and the reveal. Destruction runs the other way, so the view goes before
// everything it refers to.
class WendoTaskWindowTest : public testsupport::DockStoreFixture {
protected:
    void SetUp() override
    {
        view.resize(740, 680);
        view.show();
    }
    // Takes the model through a whole inspection: ask, answer the newest held callback with these
    // files, then deliver(). Call it only while the model is idle, since a request that starts no
    // inspection would leave last() at an older callback, or at none.
    void select(const QList<WendoTaskFile>& files)
    {
        QList<QUrl> urls;
        for (const WendoTaskFile& f : files)
            urls.append(f.url);
        model.chooseFiles(urls);
        held.inspections.last()(files);
        deliver();
    }
    // Asks about the widget and its parents up to the view, so a widget inside a hidden section
    // counts as not shown. A null widget counts as not shown too.
    bool shown(QWidget* widget) const { return widget && widget->isVisibleTo(&view); }

    HeldWork held;
    WendoTaskModel model{held.work()};
    MemorySystemAppearance appearance;
    MemoryFileReveal reveal;
    WendoTaskView view{model, appearance, &reveal};
};

} // namespace wendowindowtest

using namespace wendowindowtest;

TEST_F(WendoTaskWindowTest, TheFileListShowsTheCountAndTheHint)
{
    struct Case {
        int files;
        const char* header;
        bool hint;
    };
    const Case cases[] = {
        {0, "FILES \u00B7 0/12", true},
        {1, "FILES \u00B7 1/12", false},
        {3, "FILES \u00B7 3/12", false},
        {12, "FILES \u00B7 12/12", false},
    };
    WendoTaskFileList* list = view.fileList();
    for (const Case& c : cases) {
        // The case without files comes first and skips the selection, so it checks the list as a
        // new view has it. Moved further down, it would see the files of the case before it.
        SCOPED_TRACE(c.files);
        if (c.files > 0)
            select(images(c.files));
        EXPECT_EQ(list->header()->text(), QString::fromUtf8(c.header));
        EXPECT_EQ(shown(list->hint()), c.hint);
        EXPECT_EQ(list->rowCount(), c.files);
    }
}

TEST_F(WendoTaskWindowTest, RowsShowPositionKindNameAndFormat)
{
    // The line break is dropped, not replaced by a space, both in the row and in the spoken names
    // of its buttons.
    WendoTaskFile odd = chosen(QStringLiteral("line\nfeed.pdf"), Kind::pdf);
    select({chosen("a.pdf", Kind::pdf), odd, chosen("c.pdf", Kind::pdf)});
    WendoTaskFileList* list = view.fileList();
    ASSERT_EQ(list->rowCount(), 3);
    // Rows are addressed from zero, but the position they show counts from one.
    EXPECT_EQ(list->position(0), QStringLiteral("1"));
    EXPECT_EQ(list->position(2), QStringLiteral("3"));
    EXPECT_EQ(list->name(1), QStringLiteral("linefeed.pdf"));
    EXPECT_EQ(list->format(1), QStringLiteral("PDF"));
    EXPECT_EQ(list->symbol(1), QStringLiteral("doc"));
    EXPECT_EQ(list->upButton(1)->accessibleName(), QStringLiteral("Move linefeed.pdf up"));
    EXPECT_EQ(list->downButton(1)->accessibleName(), QStringLiteral("Move linefeed.pdf down"));
    EXPECT_EQ(list->upButton(1)->toolTip(), QStringLiteral("Move up"));
    EXPECT_EQ(list->downButton(1)->toolTip(), QStringLiteral("Move down"));

    select(images(1));
    EXPECT_EQ(list->symbol(0), QStringLiteral("photo"));
    EXPECT_EQ(list->format(0), QStringLiteral("PNG"));
}

TEST_F(WendoTaskWindowTest, MoveButtonsStopAtTheEndsAndWhileBusy)
{
    // The two lists hold one entry per row. With three files the first row cannot go up and the
    // last cannot go down, and a single file can do neither.
    struct Case {
        int files;
        bool busy;
        QList<bool> up;
        QList<bool> down;
    };
    const Case cases[] = {
        {1, false, {false}, {false}},
        {2, false, {false, true}, {true, false}},
        {3, false, {false, true, true}, {true, true, false}},
        {3, true, {false, false, false}, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.files << (c.busy ? " busy" : ""));
        select(images(c.files));
        // A run needs a plan and an output folder first. The held work never ends by itself, so
        // the model stays busy while the buttons are checked.
        if (c.busy) {
            model.plan(Recipe::imagesPNG);
            model.takeOutputFolder(QUrl::fromLocalFile(QStringLiteral("/out")));
            model.run();
            ASSERT_TRUE(model.isBusy());
        }
        WendoTaskFileList* list = view.fileList();
        ASSERT_EQ(list->rowCount(), c.files);
        for (int i = 0; i < c.files; ++i) {
            EXPECT_EQ(list->upButton(i)->isEnabled(), c.up[i]) << i;
            EXPECT_EQ(list->downButton(i)->isEnabled(), c.down[i]) << i;
        }
        // Ends the held run, so that the model is idle again for any case that follows and
        // select() can start a new inspection.
        if (c.busy) {
            held.runs.last()(std::monostate{});
            deliver();
        }
    }
}

TEST_F(WendoTaskWindowTest, PressingAMoveButtonReordersTheModel)
{
    select(images(3));
    WendoTaskFileList* list = view.fileList();
    // Files 1, 2, 3 become 2, 1, 3. The model is checked as well as the rows, since the button has
    // to change the order that a plan is made from.
    list->downButton(0)->click();
    EXPECT_EQ(model.files()[0].url.fileName(), QStringLiteral("image-2.png"));
    EXPECT_EQ(list->name(0), QStringLiteral("image-2.png"));
    EXPECT_EQ(list->name(1), QStringLiteral("image-1.png"));
    // The last row goes up once: 2, 1, 3 becomes 2, 3, 1.
    list->upButton(2)->click();
    EXPECT_EQ(list->name(1), QStringLiteral("image-3.png"));
    EXPECT_EQ(list->name(2), QStringLiteral("image-1.png"));
    EXPECT_EQ(model.status(), QStringLiteral("File order changed. Choose a workflow to review it again."));
}

TEST_F(WendoTaskWindowTest, EachPhaseShowsAndEnablesItsControls)
{
    // The rows below fill these fields by position, so a new field needs its value at the same
    // place in each of them. The enabled states of the folder, run and cancel buttons count only
    // where the control is shown; elsewhere their false is not looked at.
    struct Screen {
        Phase phase;
        bool chooseFiles;
        bool recipes;
        bool cardsEnabled;
        bool review;
        bool chooseFolder;
        bool spinner;
        bool run;
        bool runEnabled;
        bool cancel;
        bool cancelEnabled;
        const char* status;
    };
    const auto check = [this](const Screen& s) {
        EXPECT_EQ(model.phase(), s.phase);
        EXPECT_EQ(view.chooseFilesButton()->isEnabled(), s.chooseFiles);
        EXPECT_EQ(shown(view.recipeSection()), s.recipes);
        // The cards are checked even when their section is hidden, and with no cards the loop
        // checks nothing.
        for (QAbstractButton* card : view.recipeCards())
            EXPECT_EQ(card->isEnabled(), s.cardsEnabled) << card->text().toStdString();
        EXPECT_EQ(shown(view.review()), s.review);
        if (s.review) {
            EXPECT_EQ(view.review()->chooseFolderButton()->isEnabled(), s.chooseFolder);
        }
        EXPECT_EQ(shown(view.spinner()), s.spinner);
        EXPECT_EQ(shown(view.runButton()), s.run);
        if (s.run) {
            EXPECT_EQ(view.runButton()->isEnabled(), s.runEnabled);
        }
        EXPECT_EQ(shown(view.cancelButton()), s.cancel);
        if (s.cancel) {
            EXPECT_EQ(view.cancelButton()->isEnabled(), s.cancelEnabled);
        }
        EXPECT_EQ(view.statusLabel()->text(), QString::fromUtf8(s.status));
    };
    {
        SCOPED_TRACE("new");
        check({Phase::selection, true, false, true, false, false, false, true, false, false, false,
               "Choose files to see available workflows."});
    }
    // Done without select(), which would answer the inspection at once and pass over the checking
    // phase.
    model.chooseFiles({QUrl::fromLocalFile(QStringLiteral("/chosen/a.png"))});
    {
        SCOPED_TRACE("checking");
        check({Phase::checking, false, false, false, false, false, true, false, false, true, true,
               "Checking selected files…"});
    }
    // One file was asked for and two are reported. The recipes offered next follow from what the
    // inspection returned.
    held.inspections.last()(images(2));
    deliver();
    {
        SCOPED_TRACE("selection");
        check({Phase::selection, true, true, true, false, false, false, true, false, false, false,
               "Choose a workflow, then review its steps."});
    }
    // The plan alone brings up the review, but the run button stays disabled until there is a
    // folder.
    model.plan(Recipe::imagesPDF);
    {
        SCOPED_TRACE("review without folder");
        check({Phase::review, true, true, true, true, true, false, true, false, false, false,
               "Review the steps and choose where to save the new files."});
    }
    // Only the run button changes here; the phase and the status line stay the same.
    model.takeOutputFolder(QUrl::fromLocalFile(QStringLiteral("/out")));
    {
        SCOPED_TRACE("review with folder");
        check({Phase::review, true, true, true, true, true, false, true, true, false, false,
               "Review the steps and choose where to save the new files."});
    }
    // Pressed in the window instead of calling the model, so the button's connection is tested
    // too. The same goes for the cancel button below.
    view.runButton()->click();
    {
        SCOPED_TRACE("running");
        check({Phase::running, false, true, false, true, false, true, false, false, true, true, "Preparing files…"});
    }
    // Cancelling only asks the work to stop. The phase lasts until the work reports its end, and
    // meanwhile the cancel button stays in sight but cannot be pressed again.
    view.cancelButton()->click();
    {
        SCOPED_TRACE("cancelling");
        check({Phase::cancelling, false, true, false, true, false, true, false, false, true, false,
               "Stopping after the current native operation…"});
    }
    // The end of the work is what finishes the phase. The run button comes back disabled although
    // the folder was chosen before.
    held.runs.last()(WendoTaskCancelled{});
    deliver();
    {
        SCOPED_TRACE("finished");
        check({Phase::finished, true, true, true, true, true, false, true, false, false, false,
               "Cancelled. Any files already saved are listed below."});
    }
}

TEST_F(WendoTaskWindowTest, CardsListTheOfferedRecipesAndMarkThePlannedOne)
{
    select(images(2));
    QStringList titles;
    for (QAbstractButton* card : view.recipeCards())
        titles.append(card->text());
    EXPECT_EQ(titles, (QStringList{"Make PNG copies", "Make JPEG copies", "Make a PDF for each image",
                                   "Combine images into one PDF"}));
    for (QAbstractButton* card : view.recipeCards())
        EXPECT_FALSE(card->isChecked());

    // The fourth card is the combined PDF. A click has to make the plan and leave this card as the
    // only one marked.
    view.recipeCards()[3]->click();
    // Fatal, because the plan is dereferenced on the next line.
    ASSERT_TRUE(model.reviewedPlan());
    EXPECT_EQ(model.reviewedPlan()->recipe, Recipe::imagesCombinedPDF);
    QList<bool> marks;
    for (QAbstractButton* card : view.recipeCards())
        marks.append(card->isChecked());
    EXPECT_EQ(marks, (QList<bool>{false, false, false, true}));

    // One PDF: no recipe, no section.
    select({chosen("a.pdf", Kind::pdf)});
    EXPECT_FALSE(shown(view.recipeSection()));
}

TEST_F(WendoTaskWindowTest, TheReviewNumbersTheStepsAndNamesTheFolder)
{
    select(images(2));
    model.plan(Recipe::imagesCombinedPDF);
    WendoTaskReview* review = view.review();
    // Two images need two steps: a PDF for each image, then the combining of those two, which is
    // where the 2 in the second title comes from.
    ASSERT_EQ(review->stepCount(), 2);
    EXPECT_EQ(review->stepNumber(0), QStringLiteral("1"));
    EXPECT_EQ(review->stepNumber(1), QStringLiteral("2"));
    EXPECT_EQ(review->stepTitle(1), QStringLiteral("Combine the 2 new PDFs"));
    EXPECT_EQ(review->stepDetail(1), QStringLiteral("One PDF, in the file order shown above."));
    // Until a folder is chosen, the destination line holds a request instead of a path.
    EXPECT_EQ(review->destination()->text(), QStringLiteral("Choose an output folder"));
    model.takeOutputFolder(QUrl::fromLocalFile(QStringLiteral("/home/me/Outputs")));
    EXPECT_EQ(review->destination()->text(), QStringLiteral("/home/me/Outputs"));

    // A one-step plan after a two-step one.
    model.plan(Recipe::imagesPNG);
    // The count falls from two to one, so the same review object has to drop the row left from the
    // longer plan.
    EXPECT_EQ(review->stepCount(), 1);
}

TEST_F(WendoTaskWindowTest, SavedFilesAppearAsReportedAndRevealOneFile)
{
    select(images(2));
    model.plan(Recipe::imagesPDF);
    model.takeOutputFolder(QUrl::fromLocalFile(QStringLiteral("/out")));
    model.run();
    // A run that has saved nothing yet shows no results section.
    EXPECT_FALSE(shown(view.results()));
    // Reported while the run is still going: the saved file must appear at once and not wait for
    // the end.
    held.events.last()(Event::savedOutput({QUrl::fromLocalFile(QStringLiteral("/out/image-1.pdf")), QStringLiteral("PDF")}));
    deliver();
    EXPECT_TRUE(shown(view.results()));
    EXPECT_EQ(view.results()->rowCount(), 1);
    // The second file and the end of the run are both reported before one deliver(). The file
    // still has to be counted, as the two rows and the closing status show.
    held.events.last()(Event::savedOutput({QUrl::fromLocalFile(QStringLiteral("/out/image-2.pdf")), QStringLiteral("PDF")}));
    held.runs.last()(std::monostate{});
    deliver();
    WendoTaskResults* results = view.results();
    ASSERT_EQ(results->rowCount(), 2);
    EXPECT_EQ(results->name(1), QStringLiteral("image-2.pdf"));
    EXPECT_EQ(results->format(1), QStringLiteral("PDF"));
    EXPECT_EQ(results->revealButton(1)->text(), QStringLiteral("Show in Folder"));
    // The second row is used so that a button tied to the first file, or to the whole list, would
    // be noticed.
    results->revealButton(1)->click();
    EXPECT_EQ(reveal.revealed(), QStringList{QStringLiteral("/out/image-2.pdf")});
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("Saved 2 new files."));
}

TEST_F(WendoTaskWindowTest, TheErrorLineShowsOnlyWithAnError)
{
    EXPECT_FALSE(shown(view.errorLabel()));
    model.chooseFiles({QUrl::fromLocalFile(QStringLiteral("/chosen/a.png"))});
    // The held callback takes an error in place of the files. The error line then gives the
    // reason, and the status line says what to do next.
    held.inspections.last()(WendoTaskError::unsupported);
    deliver();
    EXPECT_TRUE(shown(view.errorLabel()));
    EXPECT_EQ(view.errorLabel()->text(),
              QStringLiteral("Choose still images, unprotected PDFs, or PPT/PPTX presentations of the same type."));
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("Choose another selection."));
}

TEST_F(WendoTaskWindowTest, TheControllerShowsOnlyWhereTheStoreAllows)
{
    // The controller has a model of its own, so these tests use separate held work. The fixture's
    // model and view take no part.
    HeldWork work;
    WendoTaskWindowController controller(work.work(), {&appearance, &reveal});
    // A preview store is refused before anything happens: no window is made and the files handed
    // over are not inspected.
    const auto preview = makeStore(true);
    EXPECT_FALSE(controller.show(*preview, {QUrl::fromLocalFile(QStringLiteral("/chosen/a.png"))}));
    EXPECT_EQ(controller.window(), nullptr);
    EXPECT_TRUE(work.inspections.isEmpty());

    const auto store = makeStore();
    // Shown without files, the window opens and no inspection starts.
    ASSERT_TRUE(controller.show(*store));
    QWidget* window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ask Wendo"));
    EXPECT_EQ(window->size(), QSize(740, 680));
    EXPECT_EQ(window->minimumSize(), QSize(640, 560));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(work.inspections.isEmpty());

    // Presentation mode closes the door again.
    store->presentationMode = [] { return true; };
    EXPECT_FALSE(controller.show(*store));
    store->presentationMode = {};

    // Files handed over go to the model; while it is busy they are dropped.
    ASSERT_TRUE(controller.show(*store, {QUrl::fromLocalFile(QStringLiteral("/chosen/a.png"))}));
    EXPECT_EQ(controller.model().phase(), Phase::checking);
    ASSERT_TRUE(controller.show(*store, {QUrl::fromLocalFile(QStringLiteral("/chosen/b.png"))}));
    EXPECT_EQ(work.inspections.size(), 1);
    EXPECT_EQ(controller.window(), window);
}

TEST_F(WendoTaskWindowTest, ClosingCancelsTheWorkAndKeepsTheState)
{
    HeldWork work;
    WendoTaskWindowController controller(work.work(), {&appearance, &reveal});
    const auto store = makeStore();
    ASSERT_TRUE(controller.show(*store, {QUrl::fromLocalFile(QStringLiteral("/chosen/a.png"))}));
    work.inspections.last()(images(2));
    deliver();
    // The reference is used again after the window has closed, so closing must not destroy the
    // model.
    WendoTaskModel& m = controller.model();
    m.plan(Recipe::imagesPDF);
    m.takeOutputFolder(QUrl::fromLocalFile(QStringLiteral("/out")));
    m.run();
    // Saved before the window closes, so that there is a result to find again when it is reopened.
    work.events.last()(Event::savedOutput({QUrl::fromLocalFile(QStringLiteral("/out/image-1.pdf")), QStringLiteral("PDF")}));
    deliver();

    controller.window()->close();
    EXPECT_FALSE(controller.window()->isVisible());
    // The last cancellation is the run's, since the inspection's was added before it.
    EXPECT_TRUE(work.cancellations.last()->isCancelled());
    EXPECT_EQ(m.phase(), Phase::cancelling);
    // The work ends while the window is closed. The model still has to take the end, which the
    // reopened window then shows.
    work.runs.last()(WendoTaskCancelled{});
    deliver();

    // Shown again without files, so nothing new is selected and the one result and both files are
    // still there.
    ASSERT_TRUE(controller.show(*store));
    EXPECT_TRUE(controller.window()->isVisible());
    EXPECT_EQ(controller.view()->statusLabel()->text(),
              QStringLiteral("Cancelled. Any files already saved are listed below."));
    EXPECT_EQ(controller.view()->results()->rowCount(), 1);
    EXPECT_EQ(controller.view()->fileList()->rowCount(), 2);
}

TEST_F(WendoTaskWindowTest, ThePanelsOpenOnlyOnTheWindow)
{
    HeldWork work;
    WendoTaskWindowController controller(work.work(), {&appearance, &reveal});
    // No window yet: nothing to attach a panel to.
    controller.model().chooseFiles();
    EXPECT_EQ(controller.picker().panel(), nullptr);

    const auto store = makeStore();
    ASSERT_TRUE(controller.show(*store));
    // The same request from the button, now with a window, does open a panel.
    controller.view()->chooseFilesButton()->click();
    ASSERT_NE(controller.picker().panel(), nullptr);
    // Closing the window closes the panel.
    controller.window()->close();
    EXPECT_EQ(controller.picker().panel(), nullptr);
}

TEST_F(WendoTaskWindowTest, TheViewIsDarkWhateverTheDesktop)
{
    // Colours are compared exactly, at 16 bits a channel. An opacity of 0.94 is stored as 61603,
    // while the nearest 8-bit value, 240, would be stored as 61680 and not be equal.
    EXPECT_EQ(view.palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(view.palette().color(QPalette::WindowText), QColor::fromRgbF(1, 1, 1, 0.94f));
    EXPECT_EQ(view.palette().color(QPalette::Highlight), QColor::fromRgbF(0.64f, 0.89f, 0.79f));
    // This is the view's own minimum; the controller's window has a minimum height of 560.
    EXPECT_EQ(view.minimumSize(), QSize(640, 520));
}
