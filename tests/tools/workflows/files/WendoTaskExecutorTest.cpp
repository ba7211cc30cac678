// The executor over real files in a folder of the test's own: each recipe
// run into an output folder through the real converter and qpdf, the
// re-checks before anything is written, the read-back of every written file
// before it is listed, the removal of a published file that fails it, the
// naming of the combined file and the cancellation. The presentation export
// is a stand-in that writes a PDF where it is told to.

#include "tools/workflows/WendoTaskExecutor.h"

#include "WorkflowTestFiles.h"
#include "WorkflowTestRuns.h"

#include "foundation/TaskCancellation.h"
#include "platform/linux/QpdfDocumentEngine.h"
#include "platform/memory/MemoryPdfPageRenderer.h"
#include "tools/conversion/FileConversionService.h"
#include "tools/conversion/ImageCodecs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

using namespace pierlane;
using namespace pierlane::workflowtest;

namespace {

// Each test builds its inputs under in/, turns them into a plan with reviewed(), and hands that
// plan to a fresh executor through run(). What comes back is checked on three sides: the returned
// Done, the event list in exact order, and the files left in the output folder. The events gather
// in one member across runs, so a test that runs twice must clear them in between. Replaceable
// parts are the presentation export, by assigning the member, and the other services, by changing
// a copy from services() and calling runWith().
class WendoTaskExecutorTest : public ::testing::Test {
protected:
    WendoTaskExecutor::Services services()
    {
        return realServices(m_conversion, m_codecs, m_engine, m_renderer,
                            [this](const QUrl& source, const QUrl& destination,
                                   const std::shared_ptr<TaskCancellation>& token) {
                                return exportPresentation(source, destination, token);
                            });
    }

    // The stand-in export: a one-page PDF at the suggested name.
    WendoTaskExecutor::PresentationExport
        exportPresentation = [this](const QUrl& source, const QUrl& destination,
                                    const std::shared_ptr<TaskCancellation>&) -> WendoTaskExecutor::PresentationExported {
        // The request is recorded before the copy, so the list shows what the executor asked for
        // even if the copy fails.
        exported.append({source, destination});
        // QFile::copy never overwrites, so the destination must still be free. The source is the
        // page.pdf that SetUp writes.
        QFile::copy(m_folder.path(QStringLiteral("page.pdf")), destination.toLocalFile());
        return destination;
    };
    QList<std::pair<QUrl, QUrl>> exported;

    // The reviewed plan of `recipe` over the files at `urls` as inspected now.
    WendoTaskPlan reviewed(WendoTaskRecipe recipe, const QList<QUrl>& urls)
    {
        const WendoTaskFiles::Inspection files = m_files.inspectNow(urls);
        // The ASSERT macros need a function returning void, so the failure is recorded here and
        // the same test is repeated by hand below. Without that second test std::get would throw
        // on an inspection that ended in an error.
        EXPECT_TRUE(std::holds_alternative<QList<WendoTaskFile>>(files));
        if (!std::holds_alternative<QList<WendoTaskFile>>(files))
            return {};
        // The capabilities come from the same codecs that later do the converting, so the plan and
        // the run agree on which formats can be written.
        const auto plan =
            WendoTaskPolicy::plan(recipe, std::get<QList<WendoTaskFile>>(files), WendoTaskPolicy::capabilitiesOf(m_codecs));
        EXPECT_TRUE(std::holds_alternative<WendoTaskPlan>(plan));
        return std::holds_alternative<WendoTaskPlan>(plan) ? std::get<WendoTaskPlan>(plan) : WendoTaskPlan{};
    }

    // Builds a new executor for each call, so the current services are picked up. A null
    // cancellation, the default, means that the run cannot be cancelled by the test.
    Done run(const WendoTaskPlan& plan, const QUrl& folder, const std::shared_ptr<TaskCancellation>& cancellation = {})
    {
        const WendoTaskExecutor executor(m_files, services());
        return runWith(executor, plan, folder, cancellation);
    }
    Done runWith(const WendoTaskExecutor& executor, const WendoTaskPlan& plan, const QUrl& folder,
                 const std::shared_ptr<TaskCancellation>& cancellation = {})
    {
        // The callback appends without a lock. The background test therefore keeps a list and
        // mutex of its own instead of using this one.
        return executor.run(plan, folder, [this](const Event& event) { events.append(event); }, cancellation);
    }

    QUrl out(const QString& name) const { return m_folder.url(QStringLiteral("out/") + name); }
    // Unlike out(), which only forms an address, this also makes the folder exist. Tests rely on
    // that after deleting out/, since the executor answers a missing folder with
    // WendoTaskError::destination.
    QUrl outFolder() const { return QUrl::fromLocalFile(m_folder.folder(QStringLiteral("out"))); }

    void SetUp() override
    {
        m_folder.pdf(QStringLiteral("page.pdf"), 1);
        m_folder.folder(QStringLiteral("in"));
    }

    QList<Event> events;
    // Members are built in the order written. The conversion service is constructed from the
    // codecs and the renderer, and the inspector from the codecs and the engine, so those two must
    // stay below what they use.
    WorkflowFolder m_folder;
    ImageCodecs m_codecs;
    QpdfDocumentEngine m_engine;
    MemoryPdfPageRenderer m_renderer;
    FileConversionService m_conversion{m_codecs, m_renderer};
    WendoTaskFiles m_files{m_codecs, m_engine};
};

} // namespace

TEST_F(WendoTaskExecutorTest, ImageRecipesWriteCheckedCopies)
{
    const QUrl red = m_folder.picture(QStringLiteral("in/red.png"));
    const QUrl photo = m_folder.picture(QStringLiteral("in/photo.jpg"), QStringLiteral("24x18"));
    // One row per recipe. The format is both the one expected in the saved events and the switch
    // between the two ways of reading back: PDF rows leave the identified texts empty because they
    // are checked by structure and page count.
    struct Case {
        WendoTaskRecipe recipe;
        const char* title;
        QString first;
        QString second;
        const char* format;
        // As ImageMagick reads the two copies back.
        const char* identified1;
        const char* identified2;
    };
    const Case cases[] = {
        {WendoTaskRecipe::imagesPNG, "Convert 2 images to PNG", "red-converted.png", "photo-converted.png", "PNG",
         "PNG 40x30", "PNG 24x18"},
        {WendoTaskRecipe::imagesJPEG, "Convert 2 images to JPEG", "red-converted.jpg", "photo-converted.jpg", "JPEG",
         "JPEG 40x30", "JPEG 24x18"},
        {WendoTaskRecipe::imagesPDF, "Convert 2 images to PDF", "red-converted.pdf", "photo-converted.pdf", "PDF", "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        events.clear();
        // A folder for each recipe, named by its raw value, so that the listing below holds
        // nothing from the rows before.
        const QString folder = m_folder.folder(rawValue(c.recipe));
        const auto at = [&](const QString& name) { return QUrl::fromLocalFile(folder + u'/' + name); };
        EXPECT_EQ(run(reviewed(c.recipe, {red, photo}), QUrl::fromLocalFile(folder)), completed);
        const QString title = QString::fromUtf8(c.title);
        // The title comes once alone, then each file gives a numbered status line followed by its
        // saved event. A saved event before its status line, or both status lines first, would
        // fail the comparison.
        const QList<Event> expected = {
            status(title),
            status(title + QString::fromUtf8(" \xC2\xB7 1 of 2")),
            saved(at(c.first), c.format),
            status(title + QString::fromUtf8(" \xC2\xB7 2 of 2")),
            saved(at(c.second), c.format),
        };
        EXPECT_EQ(events, expected);
        // The listing is in name order, photo before red, while the events above follow the order
        // of the plan, red before photo.
        EXPECT_EQ(m_folder.entries(rawValue(c.recipe)), (QStringList{c.second, c.first}));
        // The format is a char pointer, so it is wrapped in a std::string to compare the text and
        // not the addresses.
        if (std::string(c.format) == "PDF") {
            EXPECT_TRUE(m_folder.checks(rawValue(c.recipe) + u'/' + c.first));
            EXPECT_EQ(m_folder.pageCount(rawValue(c.recipe) + u'/' + c.second), 1);
        } else {
            // Both copies keep their pixel size: red.png has the default 40x30 of picture(),
            // photo.jpg the 24x18 asked for above.
            EXPECT_EQ(m_folder.identified(rawValue(c.recipe) + u'/' + c.first), QString::fromUtf8(c.identified1));
            EXPECT_EQ(m_folder.identified(rawValue(c.recipe) + u'/' + c.second), QString::fromUtf8(c.identified2));
        }
    }
}

TEST_F(WendoTaskExecutorTest, ImagesCombineThroughTheirNewPDFs)
{
    const QUrl a = m_folder.picture(QStringLiteral("in/a.png"));
    const QUrl b = m_folder.picture(QStringLiteral("in/b.png"), QStringLiteral("60x20"));
    // The files go in as b, then a, against their name order, so that a combination sorted by name
    // would be caught by the page sizes below.
    EXPECT_EQ(run(reviewed(WendoTaskRecipe::imagesCombinedPDF, {b, a}), outFolder()), completed);
    // The single PDFs are results in their own right: each is listed when it is written, they stay
    // in the folder, and the combining step follows with a title and one saved event of its own.
    const QList<Event> expected = {
        status(QStringLiteral("Convert 2 images to PDF")),
        status(QString::fromUtf8("Convert 2 images to PDF \xC2\xB7 1 of 2")),
        saved(out(QStringLiteral("b-converted.pdf")), "PDF"),
        status(QString::fromUtf8("Convert 2 images to PDF \xC2\xB7 2 of 2")),
        saved(out(QStringLiteral("a-converted.pdf")), "PDF"),
        status(QStringLiteral("Combine the 2 new PDFs")),
        saved(out(QStringLiteral("Combined.pdf")), "PDF"),
    };
    EXPECT_EQ(events, expected);
    EXPECT_TRUE(m_folder.checks(QStringLiteral("out/Combined.pdf")));
    EXPECT_EQ(m_folder.pageCount(QStringLiteral("out/Combined.pdf")), 2);
    // In the order shown: b's wide page first (half its pixels in points).
    const QByteArray combined = m_folder.contents(QStringLiteral("out/Combined.pdf"));
    PdfDocumentEngine::Opened opened = m_engine.open(combined);
    // The pages are reached through this pointer, so a failed open has to end the test here.
    ASSERT_TRUE(opened.document);
    // b.png is 60x20 pixels and gives 30x10 points; a.png at the default 40x30 gives 20x15.
    EXPECT_EQ(opened.document->page(0)->mediaBox.size(), QSizeF(30, 10));
    EXPECT_EQ(opened.document->page(1)->mediaBox.size(), QSizeF(20, 15));
}

TEST_F(WendoTaskExecutorTest, PDFsCombineInOrderWithTheirTurnsAndANewName)
{
    m_folder.pdf(QStringLiteral("in/two.pdf"), 2);
    // A wide page with a negative turn. The box and the turn are both unusual, so a loss of either
    // one shows in the combined file.
    const QUrl turned = m_folder.handMadePDF(QStringLiteral("in/turned.pdf"), "/MediaBox [0 0 200 100] /Rotate -90");
    const QUrl two = m_folder.url(QStringLiteral("in/two.pdf"));
    // The source says -90 itself.
    PdfDocumentEngine::Opened source = m_engine.open(m_folder.contents(QStringLiteral("in/turned.pdf")));
    ASSERT_TRUE(source.document);
    // Proves the starting point: the engine reports the turn as written. The 270 expected after
    // combining is then known to come from the combining (-90 + 360) and not from the reading.
    ASSERT_EQ(source.document->page(0)->rotation, -90);
    m_folder.folder(QStringLiteral("out"));
    // With these two names taken, the search goes past Combined.pdf and Combined (2).pdf and
    // settles on Combined (3).pdf.
    m_folder.written(QStringLiteral("out/Combined.pdf"), "first");
    m_folder.written(QStringLiteral("out/Combined (2).pdf"), "second");

    EXPECT_EQ(run(reviewed(WendoTaskRecipe::combinePDFs, {turned, two}), outFolder()), completed);
    // Combining existing PDFs is a single step, so there is one status line and no count per file.
    // The page total is 1 from turned.pdf plus 2 from two.pdf.
    const QList<Event> expected = {
        status(QString::fromUtf8("Combine 2 PDFs \xC2\xB7 3 pages")),
        saved(out(QStringLiteral("Combined (3).pdf")), "PDF"),
    };
    EXPECT_EQ(events, expected);
    // The names taken keep what they held.
    EXPECT_EQ(m_folder.contents(QStringLiteral("out/Combined.pdf")), QByteArray("first"));
    EXPECT_EQ(m_folder.contents(QStringLiteral("out/Combined (2).pdf")), QByteArray("second"));
    EXPECT_TRUE(m_folder.checks(QStringLiteral("out/Combined (3).pdf")));
    PdfDocumentEngine::Opened opened = m_engine.open(m_folder.contents(QStringLiteral("out/Combined (3).pdf")));
    ASSERT_TRUE(opened.document);
    ASSERT_EQ(opened.document->pageCount(), 3);
    // The turn is carried as a page property. The box stays 200x100 and is not swapped to 100x200.
    EXPECT_EQ(opened.document->page(0)->rotation, 270);
    EXPECT_EQ(opened.document->page(0)->mediaBox.size(), QSizeF(200, 100));
    // The page after the turned one keeps its own upright turn and its own size, so nothing
    // carries over from the first source.
    EXPECT_EQ(opened.document->page(1)->rotation, 0);
    EXPECT_EQ(opened.document->page(1)->mediaBox.size(), QSizeF(612, 792));
}

TEST_F(WendoTaskExecutorTest, CombinedNamesCountUpAndNeverReplace)
{
    const QString folder = m_folder.folder(QStringLiteral("names"));
    struct Case {
        const char* name;
        QStringList taken;
        const char* expected;
    };
    QStringList all = {QStringLiteral("Combined.pdf")};
    // Yields 999 numbered names, 1,000 with the plain one, which is as far as the search goes.
    for (int n = 2; n <= 1000; ++n)
        all.append(QStringLiteral("Combined (%1).pdf").arg(n));
    // The search starts from the plain name each time and takes the first gap, so a lone Combined
    // (2).pdf does not push the result to (3). When there is no gap it still returns a path, the
    // last one tried, and that path is taken: the caller must not read the result as a promise
    // that the name is free.
    const Case cases[] = {
        {"nothing there", {}, "Combined.pdf"},
        {"the first taken", {QStringLiteral("Combined.pdf")}, "Combined (2).pdf"},
        {"the first two taken", {QStringLiteral("Combined.pdf"), QStringLiteral("Combined (2).pdf")},
         "Combined (3).pdf"},
        {"only the second taken", {QStringLiteral("Combined (2).pdf")}, "Combined.pdf"},
        {"every name taken", all, "Combined (1000).pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the folder, since names left by the row before would shift the number expected
        // in this one.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        for (const QString& name : c.taken)
            m_folder.written(QStringLiteral("names/") + name, "x");
        EXPECT_EQ(WendoTaskExecution::combinedPath(folder), folder + u'/' + QString::fromUtf8(c.expected));
    }
    // A dangling link holds its name too.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // A check that follows links, as QFile::exists does, calls this name free because the target
    // is missing. The search has to look at the link itself.
    ASSERT_EQ(::symlink("/nonexistent/target", (folder + QStringLiteral("/Combined.pdf")).toLocal8Bit().constData()), 0);
    EXPECT_EQ(WendoTaskExecution::combinedPath(folder), folder + QStringLiteral("/Combined (2).pdf"));

    // With every name taken, the export refuses rather than replace.
    m_folder.pdf(QStringLiteral("in/a.pdf"), 1);
    m_folder.pdf(QStringLiteral("in/b.pdf"), 1);
    m_folder.folder(QStringLiteral("out"));
    for (const QString& name : all)
        m_folder.written(QStringLiteral("out/") + name, "kept");
    const Done result = run(reviewed(WendoTaskRecipe::combinePDFs, {m_folder.url(QStringLiteral("in/a.pdf")),
                                                                    m_folder.url(QStringLiteral("in/b.pdf"))}),
                            outFolder());
    // combinedPath() hands back the taken Combined (1000).pdf here, and it is the later writing
    // step that turns it down. The refusal must reach the caller as the workbench's own error.
    EXPECT_EQ(result, Done(PDFWorkbenchError::outputExists));
    EXPECT_EQ(m_folder.contents(QStringLiteral("out/Combined (1000).pdf")), QByteArray("kept"));
    // Still exactly the 1,000 files put there, so the refused run added no file to the listing.
    EXPECT_EQ(m_folder.entries(QStringLiteral("out")).size(), 1000);
}

TEST_F(WendoTaskExecutorTest, PresentationsExportOneAfterAnother)
{
    const QByteArray zip = QByteArray("PK\x03\x04", 4) + QByteArray(60, 'x');
    // Longer than the stem an output name may keep: of these 150 letters 100 remain in the
    // expected name, before the suffix is added.
    const QString longStem = QString(150, u'd');
    const QUrl first = m_folder.written(QStringLiteral("in/Quarterly.review.pptx"), zip);
    const QUrl second = m_folder.written(QStringLiteral("in/") + longStem + QStringLiteral(".pptx"), zip);
    EXPECT_EQ(run(reviewed(WendoTaskRecipe::presentationsPDF, {first, second}), outFolder()), completed);
    // Only the last extension is dropped, so the dot inside Quarterly.review survives.
    const QUrl firstPDF = out(QStringLiteral("Quarterly.review-converted.pdf"));
    const QUrl secondPDF = out(QString(100, u'd') + QStringLiteral("-converted.pdf"));
    const QList<Event> expected = {
        status(QStringLiteral("Export 2 presentations to PDF")),
        status(QStringLiteral("Exporting presentation 1 of 2")),
        saved(firstPDF, "PDF"),
        status(QStringLiteral("Exporting presentation 2 of 2")),
        saved(secondPDF, "PDF"),
    };
    EXPECT_EQ(events, expected);
    // The executor chooses the destination names and passes them on, the shortened one included,
    // and the calls arrive in the order of the plan.
    const QList<std::pair<QUrl, QUrl>> asked = {{first, firstPDF}, {second, secondPDF}};
    EXPECT_EQ(exported, asked);
}

TEST_F(WendoTaskExecutorTest, AnExportersFailureOrItsOwnNameIsPassedOn)
{
    const QByteArray zip = QByteArray("PK\x03\x04", 4) + QByteArray(60, 'x');
    const QUrl deck = m_folder.written(QStringLiteral("in/deck.pptx"), zip);
    const WendoTaskPlan plan = reviewed(WendoTaskRecipe::presentationsPDF, {deck});

    // The exporter took a numbered sibling: that is what is reported.
    exportPresentation = [this](const QUrl&, const QUrl& destination,
                                const std::shared_ptr<TaskCancellation>&) -> WendoTaskExecutor::PresentationExported {
        const QString sibling = destination.toLocalFile().replace(QStringLiteral(".pdf"), QStringLiteral(".1.pdf"));
        QFile::copy(m_folder.path(QStringLiteral("page.pdf")), sibling);
        return QUrl::fromLocalFile(sibling);
    };
    EXPECT_EQ(run(plan, outFolder()), completed);
    // The saved event carries the address the exporter returned, deck-converted.1.pdf, and not the
    // one suggested to it.
    EXPECT_EQ(events.last(), saved(out(QStringLiteral("deck-converted.1.pdf")), "PDF"));

    events.clear();
    exportPresentation = [](const QUrl&, const QUrl&,
                            const std::shared_ptr<TaskCancellation>&) -> WendoTaskExecutor::PresentationExported {
        return PresentationPDFError::timedOut;
    };
    EXPECT_EQ(run(plan, outFolder()), Done(PresentationPDFError::timedOut));
    // The title and the line for presentation 1 of 1. A failed export adds no saved event.
    EXPECT_EQ(events.size(), 2);

    // No exporter handed in.
    events.clear();
    WendoTaskExecutor::Services without = services();
    without.exportPresentation = {};
    // The absence of an exporter is noticed after the title but before the first file, hence one
    // event here against two for the timeout above.
    EXPECT_EQ(runWith(WendoTaskExecutor(m_files, without), plan, outFolder()), Done(PresentationPDFError::unavailable));
    EXPECT_EQ(events, QList<Event>{status(QStringLiteral("Export 1 presentation to PDF"))});
}

TEST_F(WendoTaskExecutorTest, TheReviewIsCheckedAgainBeforeAnythingIsWritten)
{
    const QUrl a = m_folder.picture(QStringLiteral("in/a.png"));
    const QUrl b = m_folder.picture(QStringLiteral("in/b.png"));
    // The valid plan that each variant below is copied from. Every copy differs in one respect, so
    // a refusal can be traced to that one change.
    const WendoTaskPlan plan = reviewed(WendoTaskRecipe::imagesPNG, {a, b});
    WendoTaskPlan retitled = plan;
    retitled.steps[0].title = QStringLiteral("Convert 2 images to GIF");
    WendoTaskPlan reordered = plan;
    reordered.files.move(1, 0);
    WendoTaskPlan notOffered = plan;
    // The files stay images, which cannot be combined as PDFs, so no plan can be derived for this
    // recipe from them.
    notOffered.recipe = WendoTaskRecipe::combinePDFs;
    WendoTaskPlan stepless = plan;
    stepless.steps.clear();
    WendoTaskPlan resized = plan;
    // Only the record is altered, by one byte; the picture on disk is untouched. The plan still
    // agrees with itself, so the mismatch shows up when the file is inspected again, as
    // changedFile and not as invalidPlan.
    resized.files[1].bytes += 1;
    const QString file = m_folder.written(QStringLiteral("plain-file"), "x").toLocalFile();
    QUrl localhost = outFolder();
    // A file address may name this machine as its host. It has to lead to the same folder as the
    // address without a host, while another host name must be refused even though its path exists
    // here.
    localhost.setHost(QStringLiteral("localhost"));
    QUrl elsewhere = outFolder();
    elsewhere.setHost(QStringLiteral("elsewhere.example"));

    struct Case {
        const char* name;
        WendoTaskPlan plan;
        QUrl folder;
        Done expected;
    };
    const Case cases[] = {
        {"a step retitled", retitled, outFolder(), WendoTaskError::invalidPlan},
        // The plan is derived from its own files: reordered files give a
        // plan equal to itself, and the inputs then still match.
        {"files reordered", reordered, outFolder(), completed},
        {"a recipe not offered", notOffered, outFolder(), WendoTaskError::invalidPlan},
        {"a plan without steps", stepless, outFolder(), WendoTaskError::invalidPlan},
        {"a file's size not as reviewed", resized, outFolder(), WendoTaskError::changedFile},
        {"a plain file as folder", plan, QUrl::fromLocalFile(file), WendoTaskError::destination},
        {"a missing folder", plan, m_folder.url(QStringLiteral("nowhere")), WendoTaskError::destination},
        {"a folder on another host", plan, elsewhere, WendoTaskError::destination},
        {"a web address", plan, QUrl(QStringLiteral("https://example.com/out/")), WendoTaskError::destination},
        {"this host by name", plan, localhost, completed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each row with an empty folder, so that both the empty listing and the count of
        // two speak for this row alone.
        QDir(m_folder.path(QStringLiteral("out"))).removeRecursively();
        m_folder.folder(QStringLiteral("out"));
        events.clear();
        EXPECT_EQ(run(c.plan, c.folder), c.expected);
        if (c.expected != completed) {
            // A refusal comes before the first title, so the user sees no step begin that will not
            // run.
            EXPECT_TRUE(events.isEmpty());
            EXPECT_TRUE(m_folder.entries(QStringLiteral("out")).isEmpty());
        } else {
            EXPECT_EQ(m_folder.entries(QStringLiteral("out")).size(), 2);
        }
    }
}

TEST_F(WendoTaskExecutorTest, AnInputReplacedAfterTheReviewStopsTheRun)
{
    const QUrl a = m_folder.picture(QStringLiteral("in/a.png"));
    const QUrl b = m_folder.picture(QStringLiteral("in/b.png"));
    // Reviewed once, before any change, and used for all rows: it is the fixed record that each
    // altered file is compared with.
    const WendoTaskPlan plan = reviewed(WendoTaskRecipe::imagesCombinedPDF, {a, b});
    struct Case {
        const char* name;
        std::function<void()> change;
        Done expected;
    };
    const Case cases[] = {
        {"a larger picture", [&] { m_folder.picture(QStringLiteral("in/b.png"), QStringLiteral("80x30")); },
         WendoTaskError::changedFile},
        {"another format under the name", [&] {
             // Puts JPEG data under the .png name, so a check of the name alone would see no
             // difference. The old file is removed first because QFile::rename does not overwrite.
             m_folder.magick({m_folder.path(QStringLiteral("in/a.png"))}, QStringLiteral("in/b.jpg"));
             QFile::remove(m_folder.path(QStringLiteral("in/b.png")));
             QFile::rename(m_folder.path(QStringLiteral("in/b.jpg")), m_folder.path(QStringLiteral("in/b.png")));
         },
         WendoTaskError::changedFile},
        {"the file gone", [&] { QFile::remove(m_folder.path(QStringLiteral("in/b.png"))); },
         FileConversionError::readFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings back the reviewed picture before the next change, as the row before may have
        // replaced it or left another format under its name.
        m_folder.picture(QStringLiteral("in/b.png"));
        c.change();
        events.clear();
        EXPECT_EQ(run(plan, outFolder()), c.expected);
        EXPECT_TRUE(events.isEmpty());
        // The first input, a.png, is unchanged in every row and still gets no copy: all inputs are
        // inspected again before the first one is converted.
        EXPECT_TRUE(m_folder.entries(QStringLiteral("out")).isEmpty());
    }
}

TEST_F(WendoTaskExecutorTest, AnOutputThatFailsItsCheckIsRemovedAndNotListed)
{
    const QUrl a = m_folder.picture(QStringLiteral("in/a.png"));
    const QUrl b = m_folder.picture(QStringLiteral("in/b.png"));
    const WendoTaskPlan plan = reviewed(WendoTaskRecipe::imagesPNG, {a, b});
    // A converter that writes a JPEG under the PNG name for the second input.
    WendoTaskExecutor::Services s = services();
    // Keeps the working converter, so that the replacement below can pass ordinary requests
    // through and alter only the one for b.
    const WendoTaskExecutor::ImageConversion real = s.convertImage;
    s.convertImage = [&](const FileConversionRequest& request, const std::shared_ptr<TaskCancellation>& cancellation) {
        if (request.source != b)
            return real(request, cancellation);
        FileConversionRequest jpeg = request;
        jpeg.format = FileConversionFormat::jpeg;
        FileConversionOutcome<FileConversionResult> result = real(jpeg, cancellation);
        // A reference into the result, so the new address set below is part of what is returned.
        // std::get throws if the conversion itself failed, as there would be no file to rename.
        auto& written = std::get<FileConversionResult>(result);
        const QString pngName = written.output.toLocalFile().replace(QStringLiteral(".jpg"), QStringLiteral(".png"));
        EXPECT_TRUE(QFile::rename(written.output.toLocalFile(), pngName));
        // The file claims to be the requested PNG by name and by reported address; only its
        // content says JPEG. Reading the written file back is what tells them apart.
        written.output = QUrl::fromLocalFile(pngName);
        return result;
    };
    const WendoTaskExecutor executor(m_files, s);
    EXPECT_EQ(runWith(executor, plan, outFolder()), Done(WendoTaskError::invalidOutput));
    const QList<Event> expected = {
        status(QStringLiteral("Convert 2 images to PNG")),
        status(QString::fromUtf8("Convert 2 images to PNG \xC2\xB7 1 of 2")),
        saved(out(QStringLiteral("a-converted.png")), "PNG"),
        status(QString::fromUtf8("Convert 2 images to PNG \xC2\xB7 2 of 2")),
    };
    EXPECT_EQ(events, expected);
    // The checked copy stays; the failed one is gone.
    EXPECT_EQ(m_folder.entries(QStringLiteral("out")), QStringList{QStringLiteral("a-converted.png")});

    // A presentation export that leaves no PDF: refused and removed.
    events.clear();
    const QByteArray zip = QByteArray("PK\x03\x04", 4) + QByteArray(60, 'x');
    const QUrl deck = m_folder.written(QStringLiteral("in/deck.pptx"), zip);
    exportPresentation = [this](const QUrl&, const QUrl& destination,
                                const std::shared_ptr<TaskCancellation>&) -> WendoTaskExecutor::PresentationExported {
        // The file opens like a PDF but has no pages or structure, so a look at its first bytes
        // would accept it. The read-back has to open it as a document.
        m_folder.written(QStringLiteral("out/") + destination.fileName(), "%PDF-1.4 nothing more\n");
        return destination;
    };
    // The error differs from the picture's above: there a readable file had the wrong format, here
    // the file cannot be read as a PDF at all.
    EXPECT_EQ(run(reviewed(WendoTaskRecipe::presentationsPDF, {deck}), outFolder()), Done(WendoTaskError::unsupported));
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("deck-converted.pdf")).toLocalFile()));
}

TEST_F(WendoTaskExecutorTest, OnlyTheFilePublishedIsRemoved)
{
    const QString folder = m_folder.folder(QStringLiteral("ids"));
    const QString path = folder + QStringLiteral("/made.pdf");
    struct Case {
        const char* name;
        // What happens to the name after the identity was taken.
        std::function<void()> change;
        // The return value expected from removeIfSame(): true only when it removed the file. A
        // name that is already gone gives false, like one that now belongs to another file.
        bool removed;
        // What the name holds afterwards ("" for nothing).
        QByteArray left;
    };
    // Identity belongs to the file and not to its content: new bytes in the same file still lead
    // to removal, while a different file under the name is left alone.
    const Case cases[] = {
        {"still the same file", [] {}, true, ""},
        {"rewritten in place", [&] { m_folder.written(QStringLiteral("ids/made.pdf"), "rewritten"); }, true, ""},
        {"replaced by another file",
         [&] {
             // The other file is written while made.pdf still exists, so the two cannot share an
             // inode number. Removing first and creating afterwards might give the freed number to
             // the new file.
             m_folder.written(QStringLiteral("ids/other"), "someone else's");
             ::rename((folder + QStringLiteral("/other")).toLocal8Bit().constData(), path.toLocal8Bit().constData());
         },
         false, "someone else's"},
        {"replaced by a link",
         [&] {
             // Reading through the link returns the target's text, which shows that both the link
             // and its target were left in place.
             m_folder.written(QStringLiteral("ids/target"), "linked");
             QFile::remove(path);
             ::symlink((folder + QStringLiteral("/target")).toLocal8Bit().constData(), path.toLocal8Bit().constData());
         },
         false, "linked"},
        {"gone", [&] { QFile::remove(path); }, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        m_folder.folder(QStringLiteral("ids"));
        m_folder.written(QStringLiteral("ids/made.pdf"), "published");
        const std::optional<WendoTaskExecution::FileIdentity> identity = WendoTaskExecution::identify(path);
        ASSERT_TRUE(identity);
        c.change();
        EXPECT_EQ(WendoTaskExecution::removeIfSame(path, *identity), c.removed);
        EXPECT_EQ(m_folder.contents(QStringLiteral("ids/made.pdf")), c.left);
        if (c.left.isEmpty()) {
            struct stat status {};
            // An empty content is also what an empty file would give, so lstat confirms that the
            // name itself is gone. It does not follow links, so a dangling one would be noticed as
            // well.
            EXPECT_NE(::lstat(path.toLocal8Bit().constData(), &status), 0);
        }
    }
    // Not a regular file: nothing to identify.
    EXPECT_EQ(WendoTaskExecution::identify(folder), std::nullopt);
    EXPECT_EQ(WendoTaskExecution::identify(folder + QStringLiteral("/missing")), std::nullopt);
}

TEST_F(WendoTaskExecutorTest, ACancellationStopsBeforeTheNextFile)
{
    QList<QUrl> images;
    for (int i = 1; i <= 5; ++i)
        images.append(m_folder.picture(QStringLiteral("in/%1.png").arg(i)));
    const WendoTaskPlan plan = reviewed(WendoTaskRecipe::imagesPNG, images);
    // Shared between the test and the run: the replaced converter cancels it from inside the run,
    // at a known point.
    auto cancellation = std::make_shared<TaskCancellation>();
    WendoTaskExecutor::Services s = services();
    const WendoTaskExecutor::ImageConversion real = s.convertImage;
    // The user cancels while the second image converts (after the converter
    // has published it).
    s.convertImage = [&](const FileConversionRequest& request, const std::shared_ptr<TaskCancellation>& token) {
        // The real conversion comes first and the cancellation second. In the other order the
        // converter could see the request and write nothing, which is the case tried further down.
        FileConversionOutcome<FileConversionResult> result = real(request, token);
        if (request.source == images[1])
            cancellation->cancel();
        return result;
    };
    const WendoTaskExecutor executor(m_files, s);
    EXPECT_TRUE(std::holds_alternative<WendoTaskCancelled>(runWith(executor, plan, outFolder(), cancellation)));
    // The second copy was published before the request was seen: it is
    // checked and listed; the third image gets no status line and no file.
    const QList<Event> expected = {
        status(QStringLiteral("Convert 5 images to PNG")),
        status(QString::fromUtf8("Convert 5 images to PNG \xC2\xB7 1 of 5")),
        saved(out(QStringLiteral("1-converted.png")), "PNG"),
        status(QString::fromUtf8("Convert 5 images to PNG \xC2\xB7 2 of 5")),
        saved(out(QStringLiteral("2-converted.png")), "PNG"),
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(m_folder.entries(QStringLiteral("out")),
              (QStringList{QStringLiteral("1-converted.png"), QStringLiteral("2-converted.png")}));

    // A converter that notices the request itself publishes nothing.
    events.clear();
    // Removes the two copies of the first run. outFolder() makes the folder again when the next
    // run starts.
    QDir(m_folder.path(QStringLiteral("out"))).removeRecursively();
    auto second = std::make_shared<TaskCancellation>();
    s.convertImage = [&](const FileConversionRequest& request, const std::shared_ptr<TaskCancellation>& token) {
        // Cancelled before the real converter is called, so the token it receives must already
        // carry the request.
        if (request.source == images[1])
            second->cancel();
        return real(request, token);
    };
    const WendoTaskExecutor noticing(m_files, s);
    EXPECT_TRUE(std::holds_alternative<WendoTaskCancelled>(runWith(noticing, plan, outFolder(), second)));
    // The first four events end with the status line of the second image. Its saved event is
    // missing because no file was published for it.
    EXPECT_EQ(events, expected.mid(0, 4));
    EXPECT_EQ(m_folder.entries(QStringLiteral("out")), QStringList{QStringLiteral("1-converted.png")});

    // Cancelled before it starts: nothing is inspected or written.
    events.clear();
    QDir(m_folder.path(QStringLiteral("out"))).removeRecursively();
    // Uses the token of the first run, which stays cancelled once it has been pulled.
    EXPECT_TRUE(std::holds_alternative<WendoTaskCancelled>(run(plan, outFolder(), cancellation)));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(m_folder.entries(QStringLiteral("out")).isEmpty());
}

TEST_F(WendoTaskExecutorTest, ACancellationReachesThePresentationExport)
{
    const QByteArray zip = QByteArray("PK\x03\x04", 4) + QByteArray(60, 'x');
    const QUrl first = m_folder.written(QStringLiteral("in/one.pptx"), zip);
    const QUrl second = m_folder.written(QStringLiteral("in/two.pptx"), zip);
    auto cancellation = std::make_shared<TaskCancellation>();
    bool tokenCancelled = false;
    exportPresentation = [&](const QUrl&, const QUrl&,
                             const std::shared_ptr<TaskCancellation>& token) -> WendoTaskExecutor::PresentationExported {
        // The user cancels while the helper runs: the export's own token,
        // which stops its process, is pulled at once.
        EXPECT_FALSE(token->isCancelled());
        cancellation->cancel();
        // Read straight after cancel() returns: the request must have reached the export's token
        // by then, without waiting for the export to end or for an event loop.
        tokenCancelled = token->isCancelled();
        return PresentationPDFError::cancelled;
    };
    const Done result = run(reviewed(WendoTaskRecipe::presentationsPDF, {first, second}), outFolder(), cancellation);
    // The exporter's own cancelled error is not passed on as a failure; the run ends with the same
    // result as any other cancelled run.
    EXPECT_TRUE(std::holds_alternative<WendoTaskCancelled>(result));
    EXPECT_TRUE(tokenCancelled);
    const QList<Event> expected = {
        status(QStringLiteral("Export 2 presentations to PDF")),
        status(QStringLiteral("Exporting presentation 1 of 2")),
    };
    EXPECT_EQ(events, expected);

    // The request comes as the exporter finishes its PDF: that PDF is
    // checked and listed, the second presentation is not started.
    events.clear();
    auto late = std::make_shared<TaskCancellation>();
    int exports = 0;
    exportPresentation = [&](const QUrl&, const QUrl& destination,
                             const std::shared_ptr<TaskCancellation>&) -> WendoTaskExecutor::PresentationExported {
        ++exports;
        QFile::copy(m_folder.path(QStringLiteral("page.pdf")), destination.toLocalFile());
        // The copy is finished before the cancellation, so there is a complete PDF to check when
        // the executor regains control.
        late->cancel();
        return destination;
    };
    EXPECT_TRUE(std::holds_alternative<WendoTaskCancelled>(
        run(reviewed(WendoTaskRecipe::presentationsPDF, {first, second}), outFolder(), late)));
    // The event list alone would not show an export begun without a status line, so the calls are
    // counted too.
    EXPECT_EQ(exports, 1);
    EXPECT_EQ(events, (QList<Event>{expected[0], expected[1], saved(out(QStringLiteral("one-converted.pdf")), "PDF")}));
}

TEST_F(WendoTaskExecutorTest, TheFixedLimitsAreTheConvertersAndTheWorkbenchs)
{
    const FileConversionLimits image = WendoTaskExecution::imageLimits();
    EXPECT_EQ(image.inputBytes, 67'108'864);
    EXPECT_EQ(image.outputBytes, 134'217'728);
    EXPECT_EQ(image.pixels, 24'000'000);
    EXPECT_EQ(image.dimension, 16'384);
    EXPECT_EQ(image.decodedBytes, 100'663'296);
    // The limits work together: four files at the full 33,554,432 bytes already reach the total of
    // 134,217,728, so twelve files are possible only when they are smaller on average.
    const PDFWorkbenchLimits combine = WendoTaskExecution::combineLimits();
    EXPECT_EQ(combine.files, 12);
    EXPECT_EQ(combine.pages, 300);
    EXPECT_EQ(combine.fileBytes, 33'554'432);
    EXPECT_EQ(combine.totalBytes, 134'217'728);
    EXPECT_EQ(combine.outputBytes, 201'326'592);
}

TEST_F(WendoTaskExecutorTest, ARunStartedInTheBackgroundIsAwaited)
{
    const QUrl a = m_folder.picture(QStringLiteral("in/a.png"));
    const WendoTaskExecutor executor(m_files, services());
    QList<Event> seen;
    std::mutex mutex;
    // Combined with each event by a logical and, so a single callback on the main thread makes it
    // false for good. It would stay true if no event came, which the comparison of the list rules
    // out.
    bool offMainThread = true;
    QFuture<Done> running = executor.start(reviewed(WendoTaskRecipe::imagesJPEG, {a}), outFolder(),
                                           [&](const Event& event) {
                                               const std::lock_guard lock(mutex);
                                               offMainThread = offMainThread && QThread::currentThread() != qApp->thread();
                                               seen.append(event);
                                           });
    // Blocks until the run is over. The callback holds references to the list, the mutex and the
    // flag, so the test must not leave this function before then.
    EXPECT_EQ(running.result(), completed);
    // The list and the flag were written on another thread, so they are read under the same mutex.
    const std::lock_guard lock(mutex);
    EXPECT_TRUE(offMainThread);
    const QList<Event> expected = {
        status(QStringLiteral("Convert 1 image to JPEG")),
        status(QString::fromUtf8("Convert 1 image to JPEG \xC2\xB7 1 of 1")),
        saved(out(QStringLiteral("a-converted.jpg")), "JPEG"),
    };
    EXPECT_EQ(seen, expected);
}
