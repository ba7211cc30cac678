// The workflow window's model over stand-in work that keeps each inspection's
// and each run's callbacks, so that a test decides when and how the work
// ends: the phases and their exact texts, what is refused while busy, the
// reordering rules, a stale generation's outcome dropped, cancellation
// before and after results, and preview mode.

#include "tools/workflows/WendoTaskModel.h"

#include "foundation/TaskCancellation.h"
#include "tools/workflows/WendoTaskTestValues.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::wendotest;

namespace wendomodeltest {

using Kind = WendoTaskFileKind;
using Phase = WendoTaskPhase;
using Recipe = WendoTaskRecipe;
using Event = WendoTaskExecutionEvent;

// Keeps the order of the files, so the model is asked for the same sequence that the inspection
// later answers with.
QList<QUrl> urlsOf(const QList<WendoTaskFile>& files)
{
    QList<QUrl> urls;
    for (const WendoTaskFile& f : files)
        urls.append(f.url);
    return urls;
}

// Reads the name from the url and not through WendoTaskFile::name(), so comparisons of order do
// not depend on how shown names are cleaned and cut.
QList<QString> namesOf(const QList<WendoTaskFile>& files)
{
    QList<QString> names;
    for (const WendoTaskFile& f : files)
        names.append(f.url.fileName());
    return names;
}


// GoogleTest builds a new fixture for each test, so the model and both lists start empty. Nothing
// is inspected or converted here: the model's calls are stored, a test invokes the stored
// callbacks by hand, and deliver() follows before the outcome is checked on the model.
class WendoTaskModelTest : public ::testing::Test {
protected:
    // One call of the inspect work. The cancellation object is shared with the model, so a test
    // can see that model.cancel() reached the work; calling done ends the inspection.
    struct Inspection {
        QList<QUrl> urls;
        std::shared_ptr<TaskCancellation> cancellation;
        WendoTaskModel::Work::Inspected done;
    };
    // One call of the run work. event may be called many times before done, and since both stay
    // stored a test can also call them after the run has ended, which is how late arrivals are
    // produced.
    struct Run {
        WendoTaskPlan plan;
        QUrl folder;
        WendoTaskExecutor::EventHandler event;
        std::shared_ptr<TaskCancellation> cancellation;
        WendoTaskModel::Work::Ran done;
    };

    // The lambdas for inspect and run capture this and append to the fixture's lists, so the
    // returned work may be used only while the fixture lives.
    WendoTaskModel::Work work()
    {
        WendoTaskModel::Work w;
        // PNG and JPEG stand in both sets, so a choice of images is offered the PNG, JPEG and PDF
        // recipes, and the combined one from two images on.
        w.capabilities = [] {
            return FileConversionCapability::supported({QStringLiteral("image/png"), QStringLiteral("image/jpeg")},
                                                       {QStringLiteral("image/png"), QStringLiteral("image/jpeg")});
        };
        // Returns without calling done, which leaves the model in the checking phase until the
        // test decides how the inspection ends.
        w.inspect = [this](const QList<QUrl>& urls, std::shared_ptr<TaskCancellation> cancellation,
                           WendoTaskModel::Work::Inspected done) {
            inspections.append({urls, std::move(cancellation), std::move(done)});
        };
        // Plan and folder are copied into the entry, so a test can compare what the run was given
        // even after the model has moved on.
        w.run = [this](const WendoTaskPlan& plan, const QUrl& folder, WendoTaskExecutor::EventHandler event,
                       std::shared_ptr<TaskCancellation> cancellation, WendoTaskModel::Work::Ran done) {
            runs.append({plan, folder, std::move(event), std::move(cancellation), std::move(done)});
        };
        return w;
    }

    // Files chosen and inspected as `files`.
    void select(const QList<WendoTaskFile>& files)
    {
        // The model sees only urls here; kinds, formats and page counts reach it with the
        // inspection's answer.
        model.chooseFiles(urlsOf(files));
        // Stops before last() is called on an empty list if the model refused the choice. A fatal
        // assertion returns from this helper only, so the calling test would go on.
        ASSERT_FALSE(inspections.isEmpty());
        // The newest entry is the one to answer, since a test may have made earlier selections
        // that are still in the list.
        inspections.last().done(files);
        deliver();
        ASSERT_EQ(model.phase(), Phase::selection);
    }
    // Three images chosen, a PDF copies plan reviewed and a folder taken.
    void reviewThreeImages()
    {
        // Three files give the reordering test a first, a middle and a last one. The selection
        // comes before the plan, because a recipe is offered only for files already inspected.
        select({chosen("a.png"), chosen("b.png"), chosen("c.png")});
        model.plan(Recipe::imagesPDF);
        model.takeOutputFolder(QUrl::fromLocalFile(QStringLiteral("/out")));
        // Shows that selection, plan and folder were all accepted, so a later failure belongs to
        // the test and not to its preparation.
        ASSERT_TRUE(model.canRun());
    }
    // Needs an empty runs list, because it asserts that exactly one run was recorded. A test that
    // calls it in a loop has to clear the list first.
    void startRun()
    {
        reviewThreeImages();
        model.run();
        ASSERT_EQ(runs.size(), 1);
    }

    // Both lists are declared before the model. Members are destroyed in reverse order, so the
    // model goes first, while the lists its work appends to still exist.
    QList<Inspection> inspections;
    QList<Run> runs;
    // work() runs as the model's initializer, when the lists above it are already constructed.
    WendoTaskModel model{work()};
};

const QString chooseWorkflow = QStringLiteral("Choose a workflow, then review its steps.");
// Also the status for a single PDF, which is of one type but too few to combine.
const QString noRecipe = QStringLiteral("No batch recipe matches this selection. Choose files of one type.");
const QString selectionCancelled = QStringLiteral("File selection cancelled.");
const QString chooseAnother = QStringLiteral("Choose another selection.");
const QString reviewSteps = QStringLiteral("Review the steps and choose where to save the new files.");
const QString orderChanged = QStringLiteral("File order changed. Choose a workflow to review it again.");
// Belongs to the cancelling phase, from the cancel call until the run reports its end.
const QString stopping = QStringLiteral("Stopping after the current native operation…");
// Used as well when a run that was told to cancel ends with an error; runStopped is for errors
// without a cancel.
const QString runCancelled = QStringLiteral("Cancelled. Any files already saved are listed below.");
const QString runStopped = QStringLiteral("Stopped. Any completed files are listed below.");

} // namespace wendomodeltest

using namespace wendomodeltest;

// The optional values are tested as booleans, so false means that no plan, folder or error is
// present.
TEST_F(WendoTaskModelTest, StartsEmptyAndIdle)
{
    EXPECT_EQ(model.phase(), Phase::selection);
    EXPECT_TRUE(model.files().isEmpty());
    EXPECT_FALSE(model.reviewedPlan());
    EXPECT_FALSE(model.outputDirectory());
    EXPECT_TRUE(model.results().isEmpty());
    EXPECT_EQ(model.status(), QStringLiteral("Choose files to see available workflows."));
    EXPECT_FALSE(model.error());
    EXPECT_FALSE(model.isBusy());
    EXPECT_FALSE(model.canRun());
    EXPECT_FALSE(model.previewOnly());
}

// A whole run comes first, so that there are files, a plan, a result and a folder for the new
// selection to clear or keep.
TEST_F(WendoTaskModelTest, ChoosingFilesChecksThemAndClearsTheLastRun)
{
    startRun();
    // The output and the end are both reported before the one deliver(), and the result must still
    // be listed.
    runs[0].event(Event::savedOutput({QUrl::fromLocalFile(QStringLiteral("/out/a.pdf")), QStringLiteral("PDF")}));
    runs[0].done(std::monostate{});
    deliver();
    ASSERT_EQ(model.phase(), Phase::finished);
    ASSERT_EQ(model.results().size(), 1);

    // Given as b, then a, so a model that sorted its urls would fail the comparison with
    // inspections[1].urls.
    const QList<QUrl> urls{QUrl::fromLocalFile(QStringLiteral("/chosen/b.png")),
                           QUrl::fromLocalFile(QStringLiteral("/chosen/a.png"))};
    model.chooseFiles(urls);
    // Nothing has been delivered since chooseFiles, so the new phase, the cleared lists and the
    // status must be set within the call itself.
    EXPECT_EQ(model.phase(), Phase::checking);
    EXPECT_TRUE(model.isBusy());
    EXPECT_TRUE(model.files().isEmpty());
    EXPECT_FALSE(model.reviewedPlan());
    EXPECT_TRUE(model.results().isEmpty());
    EXPECT_FALSE(model.error());
    EXPECT_EQ(model.status(), QStringLiteral("Checking selected files…"));
    // The first inspection came from startRun, so the new one is at index 1.
    ASSERT_EQ(inspections.size(), 2);
    EXPECT_EQ(inspections[1].urls, urls);
    // The folder is kept across selections.
    EXPECT_EQ(model.outputDirectory(), QUrl::fromLocalFile(QStringLiteral("/out")));
}

// The rows run through one and the same model, so each also shows that the status, error and files
// of the row before were replaced.
TEST_F(WendoTaskModelTest, AnInspectionEndsInItsOwnStatusAndErrorLines)
{
    struct Case {
        const char* name;
        WendoTaskFiles::Inspection inspection;
        bool cancelFirst;
        QString status;
        std::optional<QString> error;
        QList<QString> files;
    };
    // Two images allow a recipe, so the status invites to choose one; one PDF and a mixed
    // selection keep their files but get noRecipe. Refused selections end with no files and an
    // error line. Once cancel was called, the outcome no longer counts: a good result is discarded
    // and a failure leaves no error line.
    const QList<Case> cases{
        {"images", QList<WendoTaskFile>{chosen("a.png"), chosen("b.png")}, false, chooseWorkflow, std::nullopt,
         {"a.png", "b.png"}},
        {"one pdf", QList<WendoTaskFile>{chosen("a.pdf", Kind::pdf)}, false, noRecipe, std::nullopt, {"a.pdf"}},
        {"mixed", QList<WendoTaskFile>{chosen("a.png"), chosen("b.pdf", Kind::pdf)}, false, noRecipe, std::nullopt,
         {"a.png", "b.pdf"}},
        {"selection refused", WendoTaskError::selection, false, chooseAnother,
         QStringLiteral("Choose 1\u201312 regular local files, up to 128 MB in total."), {}},
        {"unsupported", WendoTaskError::unsupported, false, chooseAnother,
         QStringLiteral("Choose still images, unprotected PDFs, or PPT/PPTX presentations of the same type."), {}},
        {"cancelled by the inspector", WendoTaskCancelled{}, false, selectionCancelled, std::nullopt, {}},
        {"result after cancel", QList<WendoTaskFile>{chosen("a.png"), chosen("b.png")}, true, selectionCancelled,
         std::nullopt, {}},
        {"failure after cancel", WendoTaskError::unsupported, true, selectionCancelled, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied so that index 0 is this row's inspection; the model itself is not reset.
        inspections.clear();
        model.chooseFiles({QUrl::fromLocalFile(QStringLiteral("/chosen/x.png"))});
        ASSERT_EQ(inspections.size(), 1);
        if (c.cancelFirst) {
            model.cancel();
            // An inspection's phase stays until it ends.
            EXPECT_EQ(model.phase(), Phase::checking);
            // The work is told at once, without a deliver(); how soon it then ends is up to the
            // work.
            EXPECT_TRUE(inspections[0].cancellation->isCancelled());
        }
        inspections[0].done(c.inspection);
        deliver();
        EXPECT_EQ(model.phase(), Phase::selection);
        EXPECT_EQ(model.status(), c.status);
        EXPECT_EQ(model.error(), c.error);
        EXPECT_EQ(namesOf(model.files()), c.files);
        // The model must let go of the task on each of these ends, whether result, failure or
        // cancellation.
        EXPECT_FALSE(model.hasTask());
    }
}

// Files are selected once before the second check starts, so the refusals cannot be explained by
// an empty model that had nothing to do.
TEST_F(WendoTaskModelTest, WhileCheckingEveryOtherActionIsRefused)
{
    int panels = 0;
    // The first two entries open the file and the folder panel. Both count, since chooseFiles()
    // and chooseOutputFolder() must be refused before a panel opens, not when it answers.
    model.setPanels({[&panels](auto) { ++panels; }, [&panels](auto) { ++panels; }, [] {}});
    select({chosen("a.png"), chosen("b.png")});
    model.chooseFiles({QUrl::fromLocalFile(QStringLiteral("/chosen/c.png"))});
    ASSERT_EQ(model.phase(), Phase::checking);

    model.chooseFiles({QUrl::fromLocalFile(QStringLiteral("/chosen/d.png"))});
    model.chooseFiles();
    model.chooseOutputFolder();
    model.takeOutputFolder(QUrl::fromLocalFile(QStringLiteral("/out")));
    model.plan(Recipe::imagesPDF);
    model.run();
    // One inspection from select and one for c.png; the attempt with d.png adds none.
    EXPECT_EQ(inspections.size(), 2);
    EXPECT_EQ(panels, 0);
    // takeOutputFolder is refused too, although the same folder would be accepted in an idle
    // phase.
    EXPECT_FALSE(model.outputDirectory());
    EXPECT_FALSE(model.reviewedPlan());
    EXPECT_TRUE(runs.isEmpty());
    EXPECT_EQ(model.phase(), Phase::checking);
}

// Each selection starts a new generation, and an outcome counts only for the generation it was
// started for.
TEST_F(WendoTaskModelTest, AStaleInspectionChangesNothing)
{
    select({chosen("a.png"), chosen("b.png")});
    // The first inspection's end arrives again, after a newer one started.
    model.chooseFiles({QUrl::fromLocalFile(QStringLiteral("/chosen/c.pdf"))});
    // The stored callback has already been used once by select. It is called with a result and
    // with a failure, because accepting either would show: as files in the list or as an error
    // line.
    inspections[0].done(QList<WendoTaskFile>{chosen("a.png"), chosen("b.png")});
    inspections[0].done(WendoTaskError::unsupported);
    deliver();
    EXPECT_EQ(model.phase(), Phase::checking);
    EXPECT_TRUE(model.files().isEmpty());
    EXPECT_FALSE(model.error());
    EXPECT_EQ(model.status(), QStringLiteral("Checking selected files…"));
    // The late calls must not end the newer inspection either; its task is still held.
    EXPECT_TRUE(model.hasTask());

    // The current inspection is still accepted after the stale ones. Its answer has two PDFs
    // though one url was chosen: the list comes from the inspection, and two are needed for the
    // combine recipe and thus for chooseWorkflow.
    inspections[1].done(QList<WendoTaskFile>{chosen("c.pdf", Kind::pdf), chosen("d.pdf", Kind::pdf)});
    deliver();
    EXPECT_EQ(namesOf(model.files()), (QList<QString>{"c.pdf", "d.pdf"}));
    EXPECT_EQ(model.status(), chooseWorkflow);
}

TEST_F(WendoTaskModelTest, APlanIsMadeOrOnlyTheErrorLineChanges)
{
    // Two images are the fewest for which the combined recipe is offered.
    select({chosen("a.png"), chosen("b.png")});
    model.plan(Recipe::imagesCombinedPDF);
    ASSERT_TRUE(model.reviewedPlan());
    EXPECT_EQ(model.reviewedPlan()->recipe, Recipe::imagesCombinedPDF);
    EXPECT_EQ(model.phase(), Phase::review);
    EXPECT_EQ(model.status(), reviewSteps);
    EXPECT_FALSE(model.error());

    // Not offered for images: the reviewed plan, phase and status stay.
    model.plan(Recipe::combinePDFs);
    // Only the error line reports the refusal, so the user keeps a plan that can still be run.
    EXPECT_EQ(model.error(), QStringLiteral("Choose an available recipe and review its steps before running."));
    ASSERT_TRUE(model.reviewedPlan());
    EXPECT_EQ(model.reviewedPlan()->recipe, Recipe::imagesCombinedPDF);
    EXPECT_EQ(model.phase(), Phase::review);
    EXPECT_EQ(model.status(), reviewSteps);

    // A good plan clears the error line again.
    model.plan(Recipe::imagesJPEG);
    EXPECT_FALSE(model.error());
    EXPECT_EQ(model.reviewedPlan()->recipe, Recipe::imagesJPEG);
}

// A move exchanges the file with the one at its index plus offset. If that index is outside the
// list, or the url is not found, nothing changes and the reviewed plan stays.
TEST_F(WendoTaskModelTest, MovesSwapNeighboursWithinTheList)
{
    struct Case {
        const char* name;
        const char* url;
        qsizetype offset;
        QList<QString> order;
        bool moved;
    };
    // For a.png with +2, indexes 0 and 2 change places and give c, b, a; shifting the others up
    // would give b, c, a. For b.png with +2 the target is index 3 of a list of three, so it is
    // refused. Offset 0 exchanges a file with itself: the order stays, yet it counts as a move and
    // drops the plan.
    const Case cases[] = {
        {"first down", "a.png", +1, {"b.png", "a.png", "c.png"}, true},
        {"middle up", "b.png", -1, {"b.png", "a.png", "c.png"}, true},
        {"last up", "c.png", -1, {"a.png", "c.png", "b.png"}, true},
        {"first up", "a.png", -1, {"a.png", "b.png", "c.png"}, false},
        {"last down", "c.png", +1, {"a.png", "b.png", "c.png"}, false},
        {"two places: a swap", "a.png", +2, {"c.png", "b.png", "a.png"}, true},
        {"past the end", "b.png", +2, {"a.png", "b.png", "c.png"}, false},
        {"not in the list", "z.png", +1, {"a.png", "b.png", "c.png"}, false},
        {"no offset", "b.png", 0, {"a.png", "b.png", "c.png"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inspections.clear();
        // Selecting again restores the order a, b, c and plans anew, since the row before may have
        // changed both.
        reviewThreeImages();
        model.plan(Recipe::combinePDFs); // leaves an error line to keep
        model.moveFile(QUrl::fromLocalFile(QStringLiteral("/chosen/") + QString::fromUtf8(c.url)), c.offset);
        EXPECT_EQ(namesOf(model.files()), c.order);
        if (c.moved) {
            // The plan was made for the old order, so a move has to discard it and go back to
            // selection; otherwise a run could combine files in an order the user no longer sees.
            EXPECT_FALSE(model.reviewedPlan());
            EXPECT_EQ(model.phase(), Phase::selection);
            EXPECT_EQ(model.status(), orderChanged);
        } else {
            EXPECT_TRUE(model.reviewedPlan());
            EXPECT_EQ(model.phase(), Phase::review);
            EXPECT_EQ(model.status(), reviewSteps);
        }
        // Neither an accepted nor a refused move touches the error line, unlike a good plan or an
        // accepted folder, which clear it.
        EXPECT_EQ(model.error(), QStringLiteral("Choose an available recipe and review its steps before running."));
        EXPECT_EQ(model.outputDirectory(), QUrl::fromLocalFile(QStringLiteral("/out")));
    }
}

TEST_F(WendoTaskModelTest, OnlyALocalFolderIsTaken)
{
    // This error line is the marker for the test: a refused folder leaves an error showing, an
    // accepted one clears it.
    model.plan(Recipe::imagesPNG); // no files: the error line is set
    ASSERT_TRUE(model.error());
    model.takeOutputFolder(QUrl(QStringLiteral("https://example.com/out")));
    EXPECT_FALSE(model.outputDirectory());
    EXPECT_TRUE(model.error());
    model.takeOutputFolder(QUrl::fromLocalFile(QStringLiteral("/out")));
    EXPECT_EQ(model.outputDirectory(), QUrl::fromLocalFile(QStringLiteral("/out")));
    EXPECT_FALSE(model.error());
    // Taking a folder does not advance the phase; only a plan leads to review.
    EXPECT_EQ(model.phase(), Phase::selection);
}

// Adds one condition at a time: no files, files without a plan, a plan without a folder, then
// both. Only the last allows a run.
TEST_F(WendoTaskModelTest, CanRunNeedsAReviewedPlanAndAFolder)
{
    EXPECT_FALSE(model.canRun());
    select({chosen("a.png"), chosen("b.png")});
    EXPECT_FALSE(model.canRun());
    model.plan(Recipe::imagesPNG);
    EXPECT_FALSE(model.canRun());
    model.takeOutputFolder(QUrl::fromLocalFile(QStringLiteral("/out")));
    EXPECT_TRUE(model.canRun());
    model.run();
    // Plan and folder are both still there, so it is the running phase that forbids a second
    // start.
    EXPECT_FALSE(model.canRun());
    runs[0].done(std::monostate{});
    deliver();
    // A second run needs the plan made again; the folder is kept.
    EXPECT_EQ(model.phase(), Phase::finished);
    // The finished phase still shows the reviewed plan, so having a plan and a folder is not
    // enough to run.
    EXPECT_FALSE(model.canRun());
    // Planning works directly from the finished phase, with the files of the last selection and no
    // new inspection.
    model.plan(Recipe::imagesJPEG);
    EXPECT_TRUE(model.canRun());
}

TEST_F(WendoTaskModelTest, ARunStartsWithThePlanAndFolder)
{
    startRun();
    EXPECT_EQ(model.phase(), Phase::running);
    EXPECT_EQ(model.status(), QStringLiteral("Preparing files…"));
    EXPECT_FALSE(model.error());
    EXPECT_TRUE(model.isBusy());
    // The whole plan is compared, so recipe, file order and steps must reach the work as they were
    // reviewed.
    EXPECT_EQ(runs[0].plan, *model.reviewedPlan());
    EXPECT_EQ(runs[0].folder, QUrl::fromLocalFile(QStringLiteral("/out")));
    // Busy: no second run, no new selection, no move.
    model.run();
    model.chooseFiles({QUrl::fromLocalFile(QStringLiteral("/chosen/z.png"))});
    model.moveFile(QUrl::fromLocalFile(QStringLiteral("/chosen/a.png")), +1);
    EXPECT_EQ(runs.size(), 1);
    // The one inspection is from the preparation; z.png started none.
    EXPECT_EQ(inspections.size(), 1);
    EXPECT_EQ(namesOf(model.files()), (QList<QString>{"a.png", "b.png", "c.png"}));
}

// The status depends on how the run ended and on whether cancel was called before; the number in
// it has to match the outputs reported by events.
TEST_F(WendoTaskModelTest, ARunEndsWithItsCountOrItsReason)
{
    // Builds the event for one saved file, with a name that differs for each index so that no
    // output repeats another.
    const auto output = [](const char* name) {
        return Event::savedOutput({QUrl::fromLocalFile(QStringLiteral("/out/") + QString::fromUtf8(name)),
                                   QStringLiteral("PDF")});
    };
    struct Case {
        const char* name;
        int outputs;
        bool cancel;
        WendoTaskExecutor::Done done;
        QString status;
        std::optional<QString> error;
    };
    // A run that completes despite a cancel is reported as saved, because all its work was done. A
    // run that ends with an error after a cancel is reported as cancelled, without an error line.
    // The word "file" is singular for exactly one; zero takes the plural.
    const QList<Case> cases{
        {"four saved", 4, false, std::monostate{}, QStringLiteral("Saved 4 new files."), std::nullopt},
        {"one saved", 1, false, std::monostate{}, QStringLiteral("Saved 1 new file."), std::nullopt},
        {"none saved", 0, false, std::monostate{}, QStringLiteral("Saved 0 new files."), std::nullopt},
        {"cancelled too late", 2, true, std::monostate{}, QStringLiteral("Saved 2 new files."), std::nullopt},
        {"failed", 1, false, WendoTaskError::destination, runStopped,
         QStringLiteral("Choose a writable local output folder.")},
        {"failed in the converter", 0, false, FileConversionError::malformedImage, runStopped,
         QStringLiteral("The image is incomplete, damaged or unreadable.")},
        {"cancelled", 1, true, WendoTaskCancelled{}, runCancelled, std::nullopt},
        {"failed after cancel", 1, true, WendoTaskError::invalidOutput, runCancelled, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // startRun asserts a list of exactly one run, so the entries of the row before have to go.
        runs.clear();
        inspections.clear();
        startRun();
        // The temporary QByteArray lives until the end of the full statement, so its pointer stays
        // valid while output() copies the text.
        for (int i = 0; i < c.outputs; ++i)
            runs[0].event(output(QByteArray::number(i).constData()));
        // The cancel comes after the outputs were reported and before the end, so it must not take
        // away files already saved.
        if (c.cancel)
            model.cancel();
        runs[0].done(c.done);
        deliver();
        EXPECT_EQ(model.phase(), Phase::finished);
        EXPECT_EQ(model.status(), c.status);
        EXPECT_EQ(model.error(), c.error);
        // The model is reused, so this count also shows that the results of the row before were
        // cleared.
        EXPECT_EQ(model.results().size(), c.outputs);
        EXPECT_FALSE(model.hasTask());
        // The plan stays for the finished screen.
        EXPECT_TRUE(model.reviewedPlan());
    }
}

// After a cancel, status lines are ignored but saved outputs are still taken, because those files
// exist and the user has to be told of them.
TEST_F(WendoTaskModelTest, CancellingARunKeepsTheStoppingNoticeAndListsLateOutputs)
{
    int panelCancels = 0;
    // The first two entries are empty functions, so this test must not open a panel.
    model.setPanels({{}, {}, [&panelCancels] { ++panelCancels; }});
    startRun();
    // Proves that status lines do get through while running, so that their absence after the
    // cancel means something.
    runs[0].event(Event::statusLine(QStringLiteral("Converting image 1 of 3 to PDF…")));
    deliver();
    EXPECT_EQ(model.status(), QStringLiteral("Converting image 1 of 3 to PDF…"));

    model.cancel();
    // These checks come before any deliver(): closing the panel, telling the work and changing the
    // phase all happen inside cancel().
    EXPECT_EQ(panelCancels, 1);
    EXPECT_TRUE(runs[0].cancellation->isCancelled());
    EXPECT_EQ(model.phase(), Phase::cancelling);
    EXPECT_TRUE(model.isBusy());
    EXPECT_EQ(model.status(), stopping);

    // The output stands between two status lines, so a model that dropped everything after a
    // cancel, or let a line replace the stopping notice, would fail.
    runs[0].event(Event::statusLine(QStringLiteral("Converting image 2 of 3 to PDF…")));
    runs[0].event(Event::savedOutput({QUrl::fromLocalFile(QStringLiteral("/out/b.pdf")), QStringLiteral("PDF")}));
    runs[0].event(Event::statusLine(QStringLiteral("Converting image 3 of 3 to PDF…")));
    deliver();
    EXPECT_EQ(model.status(), stopping);
    EXPECT_EQ(model.results(),
              (QList<WendoTaskResult>{{QUrl::fromLocalFile(QStringLiteral("/out/b.pdf")), QStringLiteral("PDF")}}));

    // The phase stays cancelling until the work itself reports its end; the late output is kept in
    // the final list.
    runs[0].done(WendoTaskCancelled{});
    deliver();
    EXPECT_EQ(model.phase(), Phase::finished);
    EXPECT_EQ(model.status(), runCancelled);
    EXPECT_EQ(model.results().size(), 1);
}

// All four calls wait for a single deliver(). If the end overtook the events, the count would be 0
// instead of 2, or the line "Checking output…" could replace the final status.
TEST_F(WendoTaskModelTest, EventsInOrderBeforeTheEnd)
{
    startRun();
    const QUrl first = QUrl::fromLocalFile(QStringLiteral("/out/a.pdf"));
    const QUrl second = QUrl::fromLocalFile(QStringLiteral("/out/b.pdf"));
    runs[0].event(Event::savedOutput({first, QStringLiteral("PDF")}));
    runs[0].event(Event::savedOutput({second, QStringLiteral("PDF")}));
    runs[0].event(Event::statusLine(QStringLiteral("Checking output…")));
    runs[0].done(std::monostate{});
    deliver();
    EXPECT_EQ(model.results(), (QList<WendoTaskResult>{{first, QStringLiteral("PDF")}, {second, QStringLiteral("PDF")}}));
    EXPECT_EQ(model.status(), QStringLiteral("Saved 2 new files."));
}

// Both runs belong to one selection, so a run has to start a new generation by itself and not only
// a new choice of files.
TEST_F(WendoTaskModelTest, AStaleRunIsDroppedWhenTheNextOneRuns)
{
    startRun();
    runs[0].done(std::monostate{});
    deliver();
    // The plan has to be made again after the finished run before run() is accepted.
    model.plan(Recipe::imagesPNG);
    model.run();
    ASSERT_EQ(runs.size(), 2);
    // The first run's handler and end, arriving late.
    runs[0].event(Event::statusLine(QStringLiteral("Converting image 1 of 3 to PDF…")));
    // One late call of each sort: accepting the line would change the status, the output would
    // appear among the results, and the failure would finish the second run with runStopped.
    runs[0].event(Event::savedOutput({QUrl::fromLocalFile(QStringLiteral("/out/old.pdf")), QStringLiteral("PDF")}));
    runs[0].done(WendoTaskError::invalidOutput);
    deliver();
    EXPECT_EQ(model.phase(), Phase::running);
    EXPECT_EQ(model.status(), QStringLiteral("Preparing files…"));
    EXPECT_TRUE(model.results().isEmpty());
    EXPECT_FALSE(model.error());
    // The stale end must not release the task of the second run, or that run could no longer be
    // cancelled.
    EXPECT_TRUE(model.hasTask());
}

// Here the newer work is an inspection, so an event from a run has to be dropped although no
// second run has started.
TEST_F(WendoTaskModelTest, ANewSelectionDropsTheRunsLateEvents)
{
    startRun();
    runs[0].done(std::monostate{});
    deliver();
    model.chooseFiles({QUrl::fromLocalFile(QStringLiteral("/chosen/z.png"))});
    // chooseFiles has just cleared the results, so an entry in the list could only come from this
    // late call.
    runs[0].event(Event::savedOutput({QUrl::fromLocalFile(QStringLiteral("/out/old.pdf")), QStringLiteral("PDF")}));
    deliver();
    EXPECT_TRUE(model.results().isEmpty());
    EXPECT_EQ(model.phase(), Phase::checking);
}

// A file or folder panel can be open while no work is under way, so cancel always passes on to the
// panel. Phase, plan and status are left alone when there is no task.
TEST_F(WendoTaskModelTest, CancelWithoutATaskOnlyClosesThePanel)
{
    int panelCancels = 0;
    model.setPanels({{}, {}, [&panelCancels] { ++panelCancels; }});
    reviewThreeImages();
    model.cancel();
    EXPECT_EQ(panelCancels, 1);
    EXPECT_EQ(model.phase(), Phase::review);
    EXPECT_EQ(model.status(), reviewSteps);
}

// The test plays the panels: it keeps the callback that the model hands over and calls it later,
// as a dialog would when the user has chosen.
TEST_F(WendoTaskModelTest, PanelsHandTheirAnswersToTheModel)
{
    std::function<void(const QList<QUrl>&)> files;
    std::function<void(const QUrl&)> folder;
    model.setPanels({[&files](auto chosen) { files = std::move(chosen); },
                     [&folder](auto chosen) { folder = std::move(chosen); }, [] {}});
    model.chooseFiles();
    ASSERT_TRUE(files);
    const QList<QUrl> urls{QUrl::fromLocalFile(QStringLiteral("/chosen/a.png"))};
    // The answer takes the same way as chooseFiles with urls: it starts an inspection and does not
    // set the files directly.
    files(urls);
    ASSERT_EQ(inspections.size(), 1);
    EXPECT_EQ(inspections[0].urls, urls);
    inspections[0].done(QList<WendoTaskFile>{chosen("a.png")});
    deliver();

    model.chooseOutputFolder();
    ASSERT_TRUE(folder);
    // Goes to the model's folder as takeOutputFolder would, with no work started.
    folder(QUrl::fromLocalFile(QStringLiteral("/chosen/out")));
    EXPECT_EQ(model.outputDirectory(), QUrl::fromLocalFile(QStringLiteral("/chosen/out")));
}

// A preview may show files, plans and moves, but it opens no panel and starts neither an
// inspection nor a run.
TEST(WendoTaskModelPreviewTest, APreviewShowsItsFilesAndNeverRuns)
{
    int calls = 0;
    WendoTaskModel::Work work;
    // PNG is the only format named, yet the PDF recipe below can be planned, as PDF counts as
    // writable in the converter's list.
    work.capabilities = [] {
        return FileConversionCapability::supported({QStringLiteral("image/png")}, {QStringLiteral("image/png")});
    };
    // The generic parameters accept whatever the model would pass; only the number of calls
    // matters, and it must stay 0.
    work.inspect = [&calls](auto&&...) { ++calls; };
    work.run = [&calls](auto&&...) { ++calls; };
    QList<WendoTaskFile> files;
    // One file more than a selection may hold, so the preview has to cut the list: p0 to p12 go in
    // and p0 to p11 are shown.
    for (int i = 0; i < 13; ++i)
        files.append(chosen(QStringLiteral("p%1.png").arg(i)));

    WendoTaskModel preview(work, true, files);
    EXPECT_TRUE(preview.previewOnly());
    EXPECT_EQ(preview.files(), files.mid(0, 12));
    int panels = 0;
    preview.setPanels({[&panels](auto) { ++panels; }, [&panels](auto) { ++panels; }, [] {}});
    preview.chooseFiles();
    preview.chooseFiles({QUrl::fromLocalFile(QStringLiteral("/chosen/x.png"))});
    preview.chooseOutputFolder();
    EXPECT_EQ(panels, 0);
    // The refused choice must not clear the shown files, which an ordinary choice would do at
    // once.
    EXPECT_EQ(preview.files().size(), 12);

    // Plans and moves still work; running does not.
    preview.plan(Recipe::imagesPDF);
    EXPECT_EQ(preview.phase(), Phase::review);
    preview.takeOutputFolder(QUrl::fromLocalFile(QStringLiteral("/out")));
    // A reviewed plan and a folder are both present, so only preview mode can be the reason.
    EXPECT_FALSE(preview.canRun());
    preview.run();
    // p0 changes places with p1, so the first given file is then at index 1.
    preview.moveFile(files[0].url, +1);
    EXPECT_EQ(preview.files()[1], files[0]);
    EXPECT_EQ(calls, 0);

    // Without preview mode the given files are ignored.
    WendoTaskModel ordinary(work, false, files);
    EXPECT_TRUE(ordinary.files().isEmpty());
}

// The callback outlives the model and must notice that the model is gone; otherwise it would write
// to a destroyed object.
TEST(WendoTaskModelLifetimeTest, WorkEndingAfterTheModelIsGoneReachesNothing)
{
    WendoTaskModel::Work::Inspected done;
    WendoTaskModel::Work work;
    // Moves the callback out to a variable of the test, which keeps it callable after the model
    // and its work are destroyed.
    work.inspect = [&done](const QList<QUrl>&, std::shared_ptr<TaskCancellation>, WendoTaskModel::Work::Inspected d) {
        done = std::move(d);
    };
    // Held by pointer so that the test can end the model's life while the inspection is still
    // open.
    auto model = std::make_unique<WendoTaskModel>(work);
    model->chooseFiles({QUrl::fromLocalFile(QStringLiteral("/chosen/a.png"))});
    ASSERT_TRUE(done);
    model.reset();
    done(QList<WendoTaskFile>{chosen("a.png")});
    // Also gives anything the late call may have queued the chance to run, since the danger could
    // lie there and not in the call itself.
    deliver();
    // There is no model left to examine; getting here without a crash is the result.
    SUCCEED();
}
