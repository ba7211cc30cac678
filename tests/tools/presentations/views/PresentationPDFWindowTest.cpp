// The Presentations to PDF window over the export queue and a stand-in
// converter, with panels the test answers: what each state of the queue
// shows and allows, the rows' details, the panels' rules and what closing
// the window stops.
#include "tools/presentations/views/PresentationPDFWindowController.h"

#include "platform/SystemAppearance.h"
#include "tools/presentations/HeldConverter.h"
#include "tools/presentations/PresentationPDFModel.h"
#include "tools/presentations/views/PresentationPDFView.h"
#include "widgets/kit/AccessibilityHiding.h"

#include "tools/presentations/views/PresentationPDFPanels.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pierlane;
using namespace pierlane::test;

namespace {

using State = PresentationPDFItem::State;

// The flag is reached through a pointer because the panel belongs to whoever asked for it and may
// be gone by the time a test looks. The flag itself stands in AnsweredPanels and outlives the
// panel.
struct HeldPanel : PresentationPDFPanel {
    bool* cancelled;
    explicit HeldPanel(bool* flag)
        : cancelled(flag)
    {
    }
    void cancel() override { *cancelled = true; }
};

// Opens no dialog: each request is recorded with its callback, and a test plays the user by
// calling that callback when it likes. The index in `shown` is the order of opening. `cancelled`
// is shared by the panels of one fixture and is not reset, so it tells that some panel was
// cancelled, not which.
struct AnsweredPanels : PresentationPDFPanels {
    struct Shown {
        bool folders;
        Request request;
        // Stays callable after its panel was cancelled, which lets a test deliver an answer that
        // comes too late.
        Chosen chosen;
    };
    QList<Shown> shown;
    bool cancelled = false;

    std::unique_ptr<PresentationPDFPanel> choosePresentations(QWidget*, const Request& request, Chosen chosen) override
    {
        shown.append({false, request, std::move(chosen)});
        return std::make_unique<HeldPanel>(&cancelled);
    }
    std::unique_ptr<PresentationPDFPanel> chooseFolder(QWidget*, const Request& request, Chosen chosen) override
    {
        shown.append({true, request, std::move(chosen)});
        return std::make_unique<HeldPanel>(&cancelled);
    }
};

QUrl deck(const QString& name) { return QUrl::fromLocalFile(QStringLiteral("/decks/") + name); }

// The order of the members matters: the model is built on the converter, and the controller on the
// model, the appearance and the panels. Members are destroyed in reverse, so the controller goes
// before what it uses. Keep it last.
struct Fixture {
    HeldConverter converter;
    MemorySystemAppearance appearance;
    AnsweredPanels panels;
    // The workbench callbacks are inert: the first answers false, the other two do nothing.
    PresentationPDFModel model{converter, PresentationPDFWorkbench{[] { return false; }, [] {}, [](const QList<QUrl>&) {}}};
    PresentationPDFWindowController controller{model, appearance, panels};

    // Matches the whole text and includes hidden buttons; null when no button has it. A count is
    // part of the text, so "Retry failed (2)" is not found once the button reads "Retry failed
    // (3)".
    QAbstractButton* button(const QString& text) const
    {
        for (QAbstractButton* candidate : controller.view()->findChildren<QAbstractButton*>())
            if (candidate->text() == text)
                return candidate;
        return nullptr;
    }
    // isVisibleTo() asks whether the button would show with its window, so the answer holds while
    // the window itself is hidden. A missing button counts as not shown: a false result means
    // either hidden or absent.
    bool shows(const QString& text) const
    {
        QAbstractButton* found = button(text);
        return found && found->isVisibleTo(controller.window());
    }
    // Says nothing about visibility, and is false for a missing button too.
    bool enabled(const QString& text) const { return button(text) && button(text)->isEnabled(); }
    // Texts of the labels on show, one entry per label. The tests call contains() on the list,
    // which compares whole entries: "out" matches a label reading just that, not one that has the
    // word within a sentence.
    QStringList labels() const
    {
        QStringList texts;
        for (QLabel* label : controller.view()->findChildren<QLabel*>())
            if (label->isVisibleTo(controller.window()) && !label->text().isEmpty())
                texts.append(label->text());
        return texts;
    }
    // The tooltip is what tells these buttons from the others. The search runs afresh at each
    // call, so the result follows the rows as they are now, and its size stands for their number.
    QList<QAbstractButton*> removeButtons() const
    {
        QList<QAbstractButton*> found;
        for (QAbstractButton* candidate : controller.view()->findChildren<QAbstractButton*>())
            if (candidate->toolTip() == u"Remove from this list")
                found.append(candidate);
        return found;
    }
};

} // namespace

// The window is made by the first show() and kept from then on. The queue grows from 0 to 1 to 2
// decks across the calls, so show() adds to the list and neither closing nor showing again empties
// it.
TEST(PresentationPDFWindow, OneWindowKeepsItsListAndTakesFilesWhenShown)
{
    Fixture f;
    EXPECT_EQ(f.controller.window(), nullptr);
    f.controller.show({});
    QWidget* window = f.controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Presentations to PDF"));
    EXPECT_EQ(window->minimumSize(), QSize(560, 430));
    EXPECT_TRUE(f.model.items().isEmpty());
    f.controller.show({deck("A.pptx")});
    EXPECT_EQ(f.controller.window(), window);
    EXPECT_EQ(f.model.items().size(), 1);
    // Closing must only hide the window: the same pointer is used after this line and has to be
    // the one the controller hands out again.
    window->close();
    EXPECT_FALSE(window->isVisible());
    f.controller.show({deck("B.ppt")});
    EXPECT_EQ(f.controller.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(f.model.items().size(), 2);
}

TEST(PresentationPDFWindow, WithoutFilesOrFolderItInvitesBoth)
{
    Fixture f;
    f.controller.show({});
    const QStringList texts = f.labels();
    for (const char* expected : {"Presentations to PDF", "Export with LibreOffice. Keep your originals.",
                                 "Choose your presentations", "Up to 12 PPT or PPTX files, 64 MB each.",
                                 "Output folder", "Choose a folder before exporting",
                                 "Choose presentations and an output folder.",
                                 "LibreOffice does the export. Existing PDFs receive a new filename."})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    // The ellipsis is the single character U+2026; three full stops would not match in button().
    EXPECT_TRUE(f.shows("Choose files\u2026"));
    EXPECT_TRUE(f.shows("Choose folder\u2026"));
    EXPECT_FALSE(f.shows("Change\u2026"));
    EXPECT_TRUE(f.shows("Export PDFs"));
    // Shown but disabled, so the user sees where the steps lead before both choices are made.
    EXPECT_FALSE(f.enabled("Export PDFs"));
    EXPECT_FALSE(f.enabled("Organize PDFs"));
    EXPECT_FALSE(f.shows("Cancel"));
    EXPECT_EQ(f.button("Add files\u2026")->shortcut(), QKeySequence(QKeySequence::Open));
}

TEST(PresentationPDFWindow, EachStateHasItsDetail)
{
    struct Case {
        State state;
        QString detail;
    };
    const Case cases[] = {
        {State::ready(), "Ready"},
        {State::exporting(), "Exporting a private copy\u2026"},
        {State::exported(QUrl::fromLocalFile("/out/Deck (2).pdf")), "Saved \u00B7 Deck (2).pdf"},
        {State::failed("The PDF could not be saved."), "The PDF could not be saved."},
        {State::cancelled(), "Cancelled \u00B7 retry when ready"},
    };
    for (const Case& c : cases) {
        // The deck is the same in each case, so a difference in the text comes from the state. No
        // window or model is needed for it.
        const PresentationPDFItem item{QUuid::createUuid(), deck("Deck.pptx"), c.state};
        EXPECT_EQ(PresentationPDFView::detail(item), c.detail);
    }
}

TEST(PresentationPDFWindow, WhileExportingOnlyCancelIsOffered)
{
    Fixture f;
    f.controller.show({deck("A.pptx"), deck("B.pptx")});
    f.model.chooseDestination(QUrl::fromLocalFile("/out"));
    EXPECT_TRUE(f.shows("Change\u2026"));
    // The folder is shown by its last path component: "/out" reads "out".
    EXPECT_TRUE(f.labels().contains("out"));
    EXPECT_TRUE(f.enabled("Export PDFs"));
    f.button("Export PDFs")->click();
    ASSERT_TRUE(f.model.isBusy());
    EXPECT_FALSE(f.enabled("Add files\u2026"));
    EXPECT_FALSE(f.enabled("Change\u2026"));
    EXPECT_FALSE(f.enabled("Organize PDFs"));
    EXPECT_TRUE(f.shows("Cancel"));
    EXPECT_FALSE(f.shows("Export PDFs"));
    EXPECT_EQ(f.button("Cancel")->shortcut(), QKeySequence(Qt::Key_Escape));
    for (QAbstractButton* remove : f.removeButtons())
        EXPECT_FALSE(remove->isEnabled());
    EXPECT_TRUE(f.labels().contains("Exporting a private copy\u2026"));
    // Neither panel opens meanwhile.
    f.button("Add files\u2026")->setEnabled(true);
    // click() does nothing on a disabled button. With the button enabled by force, the click
    // reaches the controller, which must itself refuse to open a panel while the queue is busy.
    f.button("Add files\u2026")->click();
    EXPECT_TRUE(f.panels.shown.isEmpty());

    // Cancelling only asks. The queue is idle again once the converter has answered, which the
    // next line does for it.
    f.button("Cancel")->click();
    f.converter.fail(PresentationPDFError::cancelled);
    EXPECT_FALSE(f.model.isBusy());
    // Both decks count: A was stopped while it ran, and B never got its turn.
    EXPECT_TRUE(f.shows("Retry failed (2)"));
    EXPECT_TRUE(f.labels().contains("Cancelled. 0 exported PDFs kept."));
}

// The queue converts one deck at a time in list order, so each answer belongs to the next deck: A
// fails, B times out, C succeeds, and D is cancelled while it runs. That leaves A, B and D to
// retry, hence the 3.
TEST(PresentationPDFWindow, RetryCountsFailedAndCancelledAndOrganizeWaitsForAPDF)
{
    Fixture f;
    f.controller.show({deck("A.pptx"), deck("B.pptx"), deck("C.pptx"), deck("D.pptx")});
    f.model.chooseDestination(QUrl::fromLocalFile("/out"));
    EXPECT_FALSE(f.shows("Retry failed (0)"));
    f.model.exportItems(false);
    f.converter.fail(PresentationPDFError::exportFailed);
    f.converter.fail(PresentationPDFError::timedOut);
    // Two decks have finished by now, but without a PDF there is nothing to organize.
    EXPECT_FALSE(f.enabled("Organize PDFs"));
    f.converter.succeed();
    f.model.cancel();
    f.converter.fail(PresentationPDFError::cancelled);
    EXPECT_TRUE(f.shows("Retry failed (3)"));
    EXPECT_TRUE(f.enabled("Retry failed (3)"));
    EXPECT_TRUE(f.enabled("Organize PDFs"));
    EXPECT_TRUE(f.labels().contains("Saved \u00B7 C.pdf"));
    EXPECT_TRUE(f.labels().contains(
        "LibreOffice could not export this copy. Check for a LibreOffice dialog or save a new copy, then retry."));
    f.button("Retry failed (3)")->click();
    // The retry goes back to the first deck that failed, not to the one that ran last.
    EXPECT_EQ(f.converter.calls.last().source, deck("A.pptx"));
}

// The second check makes sure that the refusal takes the place of the usual prompt instead of
// standing beside it.
TEST(PresentationPDFWindow, ARefusalReplacesTheStatusLine)
{
    Fixture f;
    f.controller.show({deck("Macro.pptm")});
    EXPECT_TRUE(f.labels().contains("Choose up to 12 local PPT or PPTX files."));
    EXPECT_FALSE(f.labels().contains("Choose presentations and an output folder."));
}

TEST(PresentationPDFWindow, ThePanelsAskOnceAndHandTheirChoiceToTheQueue)
{
    Fixture f;
    f.controller.show({});
    f.button("Choose files\u2026")->click();
    ASSERT_EQ(f.panels.shown.size(), 1);
    EXPECT_FALSE(f.panels.shown[0].folders);
    EXPECT_EQ(f.panels.shown[0].request.prompt, QStringLiteral("Add presentations"));
    EXPECT_EQ(f.panels.shown[0].request.message,
              QStringLiteral("Choose up to 12 PPT or PPTX files, 64 MB each. Macro-enabled and protected files are "
                             "not supported."));
    // The first panel is still unanswered, so this click must be ignored, though it asks for the
    // other kind of panel.
    f.button("Choose folder\u2026")->click();
    EXPECT_EQ(f.panels.shown.size(), 1) << "one sheet at a time";
    // The answer also ends the panel's turn: the same folder button that was ignored above opens
    // its panel after this.
    f.panels.shown[0].chosen(QList<QUrl>{deck("A.pptx"), deck("B.pptx")});
    EXPECT_EQ(f.model.items().size(), 2);
    EXPECT_EQ(f.removeButtons().size(), 2);

    f.button("Choose folder\u2026")->click();
    ASSERT_EQ(f.panels.shown.size(), 2);
    EXPECT_TRUE(f.panels.shown[1].folders);
    EXPECT_EQ(f.panels.shown[1].request.prompt, QStringLiteral("Use folder"));
    EXPECT_EQ(f.panels.shown[1].request.message,
              QStringLiteral("All exported PDFs go here. Existing files will never be replaced."));
    // Of several folders handed over, the first becomes the destination and the rest are ignored.
    f.panels.shown[1].chosen(QList<QUrl>{QUrl::fromLocalFile("/out"), QUrl::fromLocalFile("/other")});
    EXPECT_EQ(f.model.destination(), QUrl::fromLocalFile("/out"));

    // A remove button takes its row out.
    f.removeButtons().first()->click();
    EXPECT_EQ(f.model.items().size(), 1);
    EXPECT_EQ(f.model.items()[0].url, deck("B.pptx"));
}

TEST(PresentationPDFWindow, ClosingDismissesTheChooserAndCancelsTheExport)
{
    Fixture f;
    f.controller.show({deck("A.pptx")});
    f.button("Choose folder\u2026")->click();
    ASSERT_TRUE(f.controller.hasPanel());
    f.controller.window()->close();
    // The controller has let go of its panel here, which is why the flag is read from the fixture.
    EXPECT_TRUE(f.panels.cancelled);
    EXPECT_FALSE(f.controller.hasPanel());
    // The late answer of the dismissed panel changes nothing.
    f.panels.shown[0].chosen(QList<QUrl>{QUrl::fromLocalFile("/late")});
    EXPECT_FALSE(f.model.destination());

    // The deck from before the close is still queued, so a folder is all the export needs to
    // start.
    f.controller.show({});
    f.model.chooseDestination(QUrl::fromLocalFile("/out"));
    f.model.exportItems(false);
    ASSERT_TRUE(f.model.isBusy());
    f.controller.window()->close();
    // Closing only signals the running conversion through its token. The row turns to cancelled
    // after the converter has answered, as the next lines show.
    EXPECT_TRUE(f.converter.calls.last().cancellation->isCancelled());
    f.converter.fail(PresentationPDFError::cancelled);
    EXPECT_EQ(f.model.items()[0].state, State::cancelled());
}

TEST(PresentationPDFWindow, ScreenReadersHearTheStatusAndWhatEachRemoveButtonRemoves)
{
    Fixture f;
    f.controller.show({deck("Quarterly Review.pptx")});
    ASSERT_EQ(f.removeButtons().size(), 1);
    EXPECT_EQ(f.removeButtons()[0]->accessibleName(), QStringLiteral("Remove Quarterly Review.pptx"));
    QStringList spoken;
    for (QLabel* label : f.controller.view()->findChildren<QLabel*>())
        if (label->accessibleName().startsWith(u"Export status: "))
            spoken.append(label->accessibleName());
    // Comparing the whole list also proves that exactly one label speaks the status.
    EXPECT_EQ(spoken, QStringList{"Export status: 1 presentation selected. Originals stay unchanged."});
    // The symbols beside the texts are left out.
    int hidden = 0;
    // Adds 1 for each hidden label. Labels that are not on show count too, so the invitation's
    // symbol is included although a deck is queued.
    for (QLabel* label : f.controller.view()->findChildren<QLabel*>())
        hidden += isHiddenFromAccessibility(label);
    // The row's symbol, the invitation's and the folder's.
    EXPECT_EQ(hidden, 3);
}

// The presentations chooser lists what is no regular file too: all of a
// folder's presentations chosen at once include a FIFO among them (the
// queue then refuses it and says why) instead of leaving it out unseen.
TEST(PresentationPDFWindow, TheChooserListsAndHandsOverAFifoAmongOtherFiles)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        QFile good(folder.filePath(QStringLiteral("Good.pptx")));
        ASSERT_TRUE(good.open(QIODevice::WriteOnly));
        good.write("PK");
    }
    // Carries the same extension as the regular file, so a filter by name cannot tell the two
    // apart.
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.filePath(QStringLiteral("Pipe.pptx"))).constData(), 0600), 0);
    QWidget window;
    window.show();
    PresentationPDFFileDialogPanels panels;
    // Two levels: the outer one is empty until the callback has run, the inner one is empty when
    // the answer brings no files.
    std::optional<std::optional<QList<QUrl>>> answer;
    auto panel = panels.choosePresentations(&window, {QStringLiteral("Add presentations"), QStringLiteral("Choose")},
                                            [&](std::optional<QList<QUrl>> urls) { answer = urls; });
    // The lookups from here on rely on Qt's own widget dialog, where the list has the object name
    // "listView". A native dialog would have no such children.
    auto* dialog = window.findChild<QFileDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(folder.path());
    auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    // Both are listed once the folder has been read.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) == 2; }, 5000))
        << list->model()->rowCount(list->rootIndex()) << " listed";
    list->setFocus();
    list->selectAll();
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QPushButton* open = buttons->button(QDialogButtonBox::Open);
    ASSERT_NE(open, nullptr);
    open->click();
    // Runs the event loop while it waits, so an answer that arrives after click() has returned is
    // still caught.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 5000));
    ASSERT_TRUE(answer->has_value());
    QStringList names;
    for (const QUrl& url : **answer)
        names.append(url.fileName());
    // The order of the selected files is not part of what is tested.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Good.pptx"), QStringLiteral("Pipe.pptx")}));
}
