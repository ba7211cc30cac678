/*
 * Drives the whole workbench view on the fixture's model and checks what it shows and what it
 * reports to its owner. The view switches between an entry screen and a workspace for one action,
 * and tells the owner through a callback which window size it needs. Files reach the model by a
 * drop or by a direct call. Imports and exports finish later, so the tests check the busy state
 * right after the start, call settle(), and then check the result. The footer's status and buttons
 * follow the model throughout.
 */
#include "tools/pdf/views/PDFWorkbenchView.h"

#include "PDFViewsFixture.h"
#include "platform/memory/MemoryFileReveal.h"
#include "tools/pdf/views/PDFWorkbenchStyle.h"
#include "support/InkContrast.h"
#include "support/MenuButtonUse.h"
#include "tools/pdf/views/PDFWorkbenchWorkspace.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QTest>
#include <QToolButton>

using namespace pierlane;
using namespace pierlane::pdfviewstest;

namespace {

// One call of the view's presentationChanged callback: whether the tall layout is wanted, and
// whether the change should happen without motion.
struct Presentation {
    bool expanded;
    bool reduceMotion;
    // The defaulted comparison lets a test compare the whole recorded list at once, so a missing,
    // extra or misplaced call fails as well as a wrong value.
    friend bool operator==(const Presentation&, const Presentation&) = default;
};

// Records what the view asks of its owner instead of acting on it: import and export requests are
// counted, and size requests are kept in order. The model is the fixture's, so a test can change
// it behind the view's back and see the view follow.
class PDFWorkbenchViewTest : public PDFViewsFixture {
protected:
    // Makes a shown view, on the entry screen unless an action is given. The callbacks hold a
    // pointer to the fixture, so the view must go first, which it does as a local of the test
    // body. By the time it is returned, presentations may already hold the opening report, and
    // tests that look at later changes clear the list first.
    std::unique_ptr<PDFWorkbenchView> view(std::optional<PDFWorkbenchAction> action = std::nullopt)
    {
        PDFWorkbenchView::Callbacks callbacks;
        callbacks.importFiles = [this] { ++imports; };
        callbacks.exportPages = [this] { ++exports; };
        callbacks.presentationChanged = [this](bool expanded, bool reduceMotion) {
            presentations.push_back({expanded, reduceMotion});
        };
        auto made = std::make_unique<PDFWorkbenchView>(model, std::move(callbacks), appearance, &reveal, action);
        // The compact window size, which the fit and pixel checks below rely on.
        made->resize(360, 430);
        made->show();
        return made;
    }
    // A drag carrying `urls` enters the view and drops: whether it was taken.
    bool drop(PDFWorkbenchView& target, const QList<QUrl>& urls)
    {
        // Both events point to this data, so it has to live until the drop has been handled.
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &enter);
        // The enter is accepted whatever the addresses are, even a web address. A refusal shows up
        // at the drop, and that is the answer returned.
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&target, &event);
        return event.isAccepted();
    }
    MemoryFileReveal reveal;
    std::vector<Presentation> presentations;
    int imports = 0;
    int exports = 0;
};

TEST_F(PDFWorkbenchViewTest, TheEntryScreenOffersTheThreeActionsAndAsksForTheCompactWindow)
{
    auto shown = view();
    // The opening report carries true for reduceMotion although the appearance does not ask for
    // it; later changes under the same appearance carry false. The first layout is therefore
    // applied without animation.
    EXPECT_EQ(presentations, (std::vector<Presentation>{{false, true}}));
    EXPECT_TRUE(shown->entryScreen()->isVisible());
    struct Case {
        PDFWorkbenchAction action;
        const char* identifier;
        const char* title;
        const char* subtitle;
    };
    const Case cases[] = {
        {PDFWorkbenchAction::arrange, "pdf.action.arrange", "Arrange & merge", "Combine PDFs in your own order"},
        {PDFWorkbenchAction::extract, "pdf.action.extract", "Extract pages", "Keep just the pages you need"},
        {PDFWorkbenchAction::rotate, "pdf.action.rotate", "Rotate pages", "Turn pages, then save a new PDF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        auto* button = shown->findChild<PDFWorkbenchButton*>(QString::fromUtf8(c.identifier));
        ASSERT_NE(button, nullptr);
        // The labels come in the order they were added to the button, so this also checks that the
        // title stands before the subtitle.
        QStringList texts;
        for (QLabel* label : button->findChildren<QLabel*>())
            texts.append(label->text());
        EXPECT_EQ(texts, (QStringList{QString::fromUtf8(c.title), QString::fromUtf8(c.subtitle)}));
    }
    EXPECT_EQ(shown->hintLabel()->text(), QStringLiteral("or drop PDFs anywhere here"));
    EXPECT_EQ(shown->statusLabel()->text(), QStringLiteral("Original PDFs are never changed."));
    // Nothing to clear, cancel or show: the footer holds only the status.
    EXPECT_FALSE(shown->buttonRow()->isVisible());
    EXPECT_FALSE(shown->collapseButton()->isVisible());
    // The click reaches the owner's callback and nothing else: the view itself opens no file
    // panel.
    shown->addButton()->click();
    EXPECT_EQ(imports, 1);
}

// In the window's compact size every title and subtitle of the entry screen
// is shown whole: its line fits the width its label is given, and the label
// lies inside its button (the subtitles were cut at the right).
TEST_F(PDFWorkbenchViewTest, TheEntryScreensTitlesAndSubtitlesFitTheirButtons)
{
    auto shown = view();
    // Lets pending layout work run, since the label sizes are not final before it.
    QApplication::processEvents();
    for (PDFWorkbenchButton* button : shown->entryScreen()->findChildren<PDFWorkbenchButton*>()) {
        const QList<QLabel*> labels = button->findChildren<QLabel*>();
        if (labels.isEmpty())
            continue; // "Add PDFs…"
        SCOPED_TRACE(button->objectName().toStdString());
        ASSERT_EQ(labels.size(), 2);
        for (QLabel* label : labels) {
            SCOPED_TRACE(label->text().toStdString());
            // horizontalAdvance() is the width of the text on one line, so a narrower label would
            // cut or wrap it.
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
            EXPECT_GE(label->height(), label->fontMetrics().height());
            // A label may sit in a widget nested in the button, so its origin is mapped to the
            // button's coordinates before the rectangles are compared.
            const QRect inButton(label->mapTo(button, QPoint(0, 0)), label->size());
            EXPECT_TRUE(button->rect().contains(inButton));
        }
    }
}

// The "Selection" menu button stays legible through its use on the dark
// card: hovered, with its menu open and after "Deselect all" was chosen (it
// stayed white on white).
TEST_F(PDFWorkbenchViewTest, TheSelectionMenuStaysLegibleThroughItsMenu)
{
    auto shown = view(PDFWorkbenchAction::arrange);
    imported({pdf(QStringLiteral("Alpha.pdf"), 3)});
    QApplication::processEvents();
    auto* workspace = shown->findChild<PDFWorkbenchWorkspace*>();
    ASSERT_NE(workspace, nullptr);
    QToolButton* selection = workspace->selectionMenu();
    ASSERT_TRUE(selection->isVisible());
    // Imported pages arrive selected. Checking it here makes the empty selection below proof that
    // the menu entry did its work.
    ASSERT_EQ(model.assembly().selection.size(), 3);
    // Starts at 0 so that the contrast check below fails if the menu never opened and the
    // measurement never ran.
    double whileOpen = 0;
    // Entry 1 is "Deselect all". The lambda runs while the menu is open, the one moment when the
    // button's open look can be measured.
    ASSERT_TRUE(testsupport::chooseFromMenuButton(selection, 1, [&] { whileOpen = testsupport::drawnInk(selection).contrast(); }));
    EXPECT_TRUE(model.assembly().selection.isEmpty());
    EXPECT_GE(whileOpen, 4.5);
    EXPECT_GE(testsupport::drawnInk(selection).contrast(), 4.5);
    QTest::mouseMove(selection, selection->rect().center());
    EXPECT_GE(testsupport::drawnInk(selection).contrast(), 4.5);
}

TEST_F(PDFWorkbenchViewTest, ChoosingAnActionGrowsTheWindowAndCollapsingShrinksIt)
{
    auto shown = view();
    // Drops the opening report, so the list compared at the end holds just the changes made here.
    presentations.clear();
    shown->findChild<PDFWorkbenchButton*>(QStringLiteral("pdf.action.extract"))->click();
    EXPECT_EQ(shown->action(), PDFWorkbenchAction::extract);
    // The click has already made the workspace when it returns. The assertion stops the test
    // before a null pointer is followed.
    ASSERT_NE(shown->workspace(), nullptr);
    EXPECT_TRUE(shown->workspace()->isVisible());
    EXPECT_EQ(shown->workspace()->titleLabel()->text(), QStringLiteral("Extract pages"));
    auto* collapse = shown->findChild<PDFWorkbenchButton*>(QStringLiteral("pdf.collapse"));
    ASSERT_NE(collapse, nullptr);
    EXPECT_TRUE(collapse->isVisible());
    EXPECT_EQ(collapse->accessibleName(), QStringLiteral("Collapse to PDF actions"));
    collapse->click();
    EXPECT_FALSE(shown->action());
    EXPECT_TRUE(shown->entryScreen()->isVisible());
    // With Reduce Motion on, every call says so.
    appearance.set({true, true, false, false});
    shown->select(PDFWorkbenchAction::rotate);
    shown->select(PDFWorkbenchAction::rotate); // the same action: nothing
    // Growing for extract gives {true, false}, collapsing {false, false}, and rotate under Reduce
    // Motion {true, true}. The repeated select adds no fourth entry.
    EXPECT_EQ(presentations, (std::vector<Presentation>{{true, false}, {false, false}, {true, true}}));
}

// The view moves to the arrange action as soon as the drop is taken, not when the pages arrive, so
// the user sees progress in the layout where the pages will appear.
TEST_F(PDFWorkbenchViewTest, ADropIsTakenAndTurnsTheEntryScreenIntoArrange)
{
    auto shown = view();
    presentations.clear();
    EXPECT_TRUE(drop(*shown, {pdf(QStringLiteral("Report.pdf"), 3)}));
    // The import is still running when the drop returns. The checks up to settle() depend on that
    // and must stay before it.
    EXPECT_TRUE(model.isBusy());
    // Before the import ends.
    EXPECT_EQ(shown->action(), PDFWorkbenchAction::arrange);
    EXPECT_EQ(presentations, (std::vector<Presentation>{{true, false}}));
    EXPECT_EQ(shown->statusLabel()->text(), QStringLiteral("Reading PDFs…"));
    EXPECT_TRUE(shown->cancelButton()->isVisible());
    // Clearing and collapsing are held back while the model is busy; Cancel takes their place
    // until the import ends.
    EXPECT_FALSE(shown->clearButton()->isEnabled());
    EXPECT_FALSE(shown->collapseButton()->isEnabled());
    ASSERT_NE(shown->busyIndicator(), nullptr);
    EXPECT_TRUE(shown->busyIndicator()->isVisible());
    settle();
    EXPECT_EQ(shown->statusLabel()->text(), QStringLiteral("Added 3 pages. Select pages to export."));
    EXPECT_TRUE(shown->clearButton()->isEnabled());
    EXPECT_FALSE(shown->cancelButton()->isVisible());
}

// The switch to arrange applies to a drop on the entry screen. An action already on show is kept,
// and here it is rotate.
TEST_F(PDFWorkbenchViewTest, ADropWhileAnotherActionShowsKeepsThatAction)
{
    auto shown = view(PDFWorkbenchAction::rotate);
    EXPECT_TRUE(drop(*shown, {pdf(QStringLiteral("Report.pdf"), 1)}));
    settle();
    EXPECT_EQ(shown->action(), PDFWorkbenchAction::rotate);
}

TEST_F(PDFWorkbenchViewTest, ARefusedDropIsNotTakenAndShowsItsSentenceInTheAlert)
{
    auto shown = view();
    // A web address is not a local file: refused before anything starts.
    EXPECT_FALSE(drop(*shown, {QUrl(QStringLiteral("https://example.com/Report.pdf"))}));
    // No import was started, so there is nothing to settle, and the entry screen stays.
    EXPECT_FALSE(model.isBusy());
    EXPECT_FALSE(shown->action());
    ASSERT_TRUE(model.errorMessage());
    // The alert does not block the caller, which is why the test can go on to read it and press
    // its button.
    EXPECT_TRUE(shown->errorAlert()->isVisible());
    EXPECT_EQ(shown->errorAlert()->windowTitle(), QStringLiteral("PDF Workbench"));
    EXPECT_EQ(shown->errorAlert()->text(), *model.errorMessage());
    // Pressing OK clears the message in the model, not just the alert, so the same error does not
    // come up again.
    shown->errorAlert()->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(model.errorMessage());
}

TEST_F(PDFWorkbenchViewTest, CollapsingKeepsThePagesAndTheHintCountsThem)
{
    auto shown = view();
    imported({pdf(QStringLiteral("Alpha.pdf"), 5), pdf(QStringLiteral("Beta.pdf"), 3)});
    // Collapsing changes the layout and leaves the model alone: the 5 and 3 imported pages are
    // still there, and the hint counts 8.
    shown->collapse();
    EXPECT_EQ(model.assembly().pages.size(), 8);
    EXPECT_EQ(shown->hintLabel()->text(), QStringLiteral("8 pages ready · choose an action to continue"));
    EXPECT_TRUE(shown->buttonRow()->isVisible());
    EXPECT_TRUE(shown->clearButton()->isEnabled());
    shown->select(PDFWorkbenchAction::arrange);
    // Clearing does both: it empties the model and returns to the entry screen, so the last size
    // asked for is the compact one.
    shown->clearButton()->click();
    EXPECT_TRUE(model.assembly().pages.isEmpty());
    EXPECT_FALSE(shown->action());
    EXPECT_EQ(presentations.back(), (Presentation{false, false}));
}

TEST_F(PDFWorkbenchViewTest, AnExportOffersShowInFinderWithTheFilesName)
{
    auto shown = view();
    imported({pdf(QStringLiteral("Alpha.pdf"), 2)});
    const QString destination = path(QStringLiteral("Assembled Pages.pdf"));
    // Exports straight through the model, without the owner's file panel. The view learns of it
    // from the model's changes alone.
    model.exportTo(QUrl::fromLocalFile(destination));
    EXPECT_EQ(shown->statusLabel()->text(), QStringLiteral("Creating a new PDF…"));
    settle();
    ASSERT_TRUE(model.exportedURL());
    EXPECT_EQ(shown->statusLabel()->text(), QStringLiteral("Saved 2 pages as Assembled Pages.pdf."));
    EXPECT_TRUE(shown->showInFinderButton()->isVisible());
    EXPECT_EQ(shown->showInFinderButton()->toolTip(), QStringLiteral("Assembled Pages.pdf"));
    // The in-memory reveal records the path instead of opening a file manager, so the test can
    // check that the full path is passed although the tooltip shows just the file name.
    shown->showInFinderButton()->click();
    EXPECT_EQ(reveal.revealed(), (QStringList{destination}));
}

TEST_F(PDFWorkbenchViewTest, CancelSaysSoUntilTheModelEndsTheOperation)
{
    auto shown = view();
    model.importFiles({pdf(QStringLiteral("Alpha.pdf"), 2)});
    ASSERT_TRUE(model.isBusy());
    shown->cancelButton()->click();
    // The sentence appears at once, while the operation may still be ending. It leaves room for a
    // file that was saved before the cancel took effect.
    EXPECT_EQ(shown->statusLabel()->text(), QStringLiteral("Cancelling… A file already saved will be kept."));
    settle();
    // Checks that the sentence has gone, not which one follows it.
    EXPECT_NE(shown->statusLabel()->text(), QStringLiteral("Cancelling… A file already saved will be kept."));
}

TEST_F(PDFWorkbenchViewTest, UnderReduceMotionTheBusyIndicatorIsTheHourglass)
{
    // Set before the view is made, so the indicator is built for Reduce Motion from the start.
    appearance.set({true, true, false, false});
    auto shown = view();
    model.importFiles({pdf(QStringLiteral("Alpha.pdf"), 2)});
    ASSERT_NE(shown->busyIndicator(), nullptr);
    EXPECT_EQ(shown->busyIndicator()->property("symbol").toString(), QStringLiteral("hourglass"));
    EXPECT_TRUE(shown->busyIndicator()->isVisible());
    // Lets the import end before the view and the model are destroyed.
    settle();
}

TEST_F(PDFWorkbenchViewTest, TheDetailsSayHowPagesAreExportedAndTheLimits)
{
    auto shown = view();
    EXPECT_EQ(shown->detailsButton()->accessibleName(), QStringLiteral("PDF workbench details"));
    shown->detailsButton()->click();
    EXPECT_TRUE(shown->showingDetails());
    QStringList texts;
    for (QLabel* label : shown->detailsPopover()->findChildren<QLabel*>())
        texts.append(label->text());
    // The whole list is compared, so an added label or a changed order fails too.
    EXPECT_EQ(texts, (QStringList{
                         QStringLiteral("Working with pages"),
                         QStringLiteral("Pages export top to bottom. Ctrl+click or Shift+click to select multiple "
                                        "pages."),
                         QStringLiteral("Only selected pages are exported. Original PDFs remain unchanged."),
                         QStringLiteral("Page content is preserved; document bookmarks, forms, and signatures may "
                                        "not be."),
                         QStringLiteral("Up to 12 files · 300 pages · 32 MB per file · 128 MB total."),
                     }));
    shown->setShowingDetails(false);
    EXPECT_FALSE(shown->showingDetails());
}

TEST_F(PDFWorkbenchViewTest, TheCardIsDarkAndTheDropHighlightIsAccent)
{
    auto shown = view();
    const QImage card = shown->grab().toImage();
    // The backdrop behind the entry screen, and white title text.
    const QColor backdrop = card.pixelColor(180, 400);
    // The point is in the middle of the 360 pixel wide card and near its bottom. The three
    // channels add up to at most 765, so a sum under 90 means nearly black.
    EXPECT_LT(backdrop.red() + backdrop.green() + backdrop.blue(), 90);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path(QStringLiteral("x.pdf")))});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(shown.get(), &enter);
    EXPECT_TRUE(shown->dropTargeted());
    const QColor ring = shown->grab().toImage().pixelColor(180, 3);
    // The accent colour is 0.64, 0.89, 0.79 in fractions of 255, which gives about 163 for red and
    // 227 for green. The tolerance leaves room for blending with the card below.
    EXPECT_NEAR(ring.green(), 227, 20);
    EXPECT_NEAR(ring.red(), 163, 20);
    QDragLeaveEvent leave;
    // Leaving without a drop has to take the highlight away as well, or the view would look like a
    // target for good.
    QApplication::sendEvent(shown.get(), &leave);
    EXPECT_FALSE(shown->dropTargeted());
}

} // namespace
