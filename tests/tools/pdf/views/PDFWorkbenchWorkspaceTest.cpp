/*
 * Works the page list and its buttons on a real model and checks that the two stay in step in both
 * directions. Selecting rows changes the model's selection, and the model's changes rebuild
 * counts, rows and button states. Editing buttons act on the selected pages in the model, while
 * adding and exporting are passed to the owner's callbacks, which are just counted here. Pages
 * enter through the fixture's import, which leaves them selected.
 */
#include "tools/pdf/views/PDFWorkbenchWorkspace.h"

#include "PDFViewsFixture.h"
#include "tools/pdf/views/PDFWorkbenchPageRow.h"
#include "tools/pdf/views/PDFWorkbenchStyle.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace pierlane;
using namespace pierlane::pdfviewstest;

namespace {

// The counters stand in for the owner's file panels. A click that should open one shows up as a
// higher number and starts no work in the model.
class PDFWorkbenchWorkspaceTest : public PDFViewsFixture {
protected:
    // Makes a shown workspace of a fixed size. Its callbacks point to the fixture, so it must not
    // outlive the test body.
    std::unique_ptr<PDFWorkbenchWorkspace> workspace(PDFWorkbenchAction action = PDFWorkbenchAction::arrange)
    {
        auto made = std::make_unique<PDFWorkbenchWorkspace>(
            model, action, [this] { ++imports; }, [this] { ++exports; }, appearance);
        made->resize(324, 520);
        made->show();
        return made;
    }
    // Writes the model's pages as short labels: the first letter of the source name and the page
    // number counted from 1, so the third page of Alpha.pdf is "A3". A label stays with its page
    // through a move, and sources in one test need different first letters to be told apart.
    QStringList order() const
    {
        QStringList labels;
        for (const PDFWorkbenchPage& page : model.assembly().pages)
            labels.append(page.sourceName.left(1) + QString::number(page.sourceIndex + 1));
        return labels;
    }
    int imports = 0;
    int exports = 0;
};

TEST_F(PDFWorkbenchWorkspaceTest, EachActionHasItsTitleAndHint)
{
    struct Case {
        PDFWorkbenchAction action;
        const char* title;
        const char* hint;
        bool rotateProminent;
    };
    const Case cases[] = {
        {PDFWorkbenchAction::arrange, "Arrange & merge", "Select pages, then move them into order.", false},
        {PDFWorkbenchAction::extract, "Extract pages", "Select the pages to keep. Export saves only your selection.",
         false},
        {PDFWorkbenchAction::rotate, "Rotate pages", "Select pages and rotate clockwise in 90° steps.", true},
    };
    // One workspace goes through the three actions, so the texts and the emphasis of the Rotate
    // button have to change back and forth and not just start out right.
    auto shown = workspace();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        shown->setAction(c.action);
        EXPECT_EQ(shown->titleLabel()->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(shown->hintLabel()->text(), QString::fromUtf8(c.hint));
        EXPECT_EQ(shown->rotateButton()->style().prominent, c.rotateProminent);
    }
}

TEST_F(PDFWorkbenchWorkspaceTest, WithNoPagesTheEmptyStateInvitesAndExportIsOff)
{
    auto shown = workspace();
    EXPECT_TRUE(shown->emptyState()->isVisible());
    EXPECT_FALSE(shown->pageArea()->isVisible());
    EXPECT_FALSE(shown->exportButton()->isEnabled());
    // The button's visible text ends in the bare count. The full sentence is in the accessible
    // name, which a screen reader speaks.
    EXPECT_TRUE(shown->exportButton()->text().endsWith(QStringLiteral(" 0")));
    EXPECT_EQ(shown->exportButton()->accessibleName(), QStringLiteral("Export 0 selected pages as a new PDF"));
    EXPECT_TRUE(shown->emptyAddButton()->isEnabled());
    shown->emptyAddButton()->click();
    shown->addButton()->click();
    // The button in the empty state and the one that is always there call the same callback, once
    // for each click.
    EXPECT_EQ(imports, 2);
    EXPECT_EQ(exports, 0);
}

TEST_F(PDFWorkbenchWorkspaceTest, SelectionCountsFollowTheModelAndGateTheEditingButtons)
{
    auto shown = workspace();
    imported({pdf(QStringLiteral("Alpha.pdf"), 4), pdf(QStringLiteral("Beta.pdf"), 8)});
    ASSERT_EQ(model.assembly().pages.size(), 12);
    EXPECT_TRUE(shown->pageArea()->isVisible());
    ASSERT_EQ(shown->pageList()->count(), 12);
    // Imported pages arrive selected.
    EXPECT_EQ(shown->selectionText()->text(), QStringLiteral("12 of 12 selected"));
    // Starts from an empty selection, so that the three rows chosen below make up the whole of it.
    shown->deselectAll();
    EXPECT_EQ(shown->selectionText()->text(), QStringLiteral("0 of 12 selected"));
    // The casts give the list one element type, which the loop needs. With nothing selected,
    // moving, rotating, removing and exporting have nothing to act on.
    for (QWidget* button : {static_cast<QWidget*>(shown->moveUpButton()), static_cast<QWidget*>(shown->moveDownButton()),
                            static_cast<QWidget*>(shown->rotateButton()), static_cast<QWidget*>(shown->removeButton()),
                            static_cast<QWidget*>(shown->exportButton())})
        EXPECT_FALSE(button->isEnabled());
    // Choosing rows in the list selects those pages in the model.
    shown->pageList()->item(0)->setSelected(true);
    shown->pageList()->item(2)->setSelected(true);
    shown->pageList()->item(5)->setSelected(true);
    // The rows were selected through the list widget alone, so a count of 3 here shows that the
    // choice reached the model.
    EXPECT_EQ(model.assembly().selection.size(), 3);
    EXPECT_EQ(shown->selectionText()->text(), QStringLiteral("3 of 12 selected"));
    EXPECT_TRUE(shown->exportButton()->isEnabled());
    EXPECT_TRUE(shown->exportButton()->text().endsWith(QStringLiteral(" 3")));
    EXPECT_EQ(shown->exportButton()->accessibleName(), QStringLiteral("Export 3 selected pages as a new PDF"));
    EXPECT_TRUE(shown->rotateButton()->isEnabled());
    shown->exportButton()->click();
    EXPECT_EQ(exports, 1);
    shown->selectAll();
    EXPECT_EQ(shown->selectionText()->text(), QStringLiteral("12 of 12 selected"));
    // The other direction: selectAll() has to show on each row of the list and not just in the
    // count.
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(shown->pageList()->item(i)->isSelected()) << i;
}

TEST_F(PDFWorkbenchWorkspaceTest, MoveRotateAndRemoveEditTheModelsPages)
{
    auto shown = workspace(PDFWorkbenchAction::rotate);
    imported({pdf(QStringLiteral("Alpha.pdf"), 4)});
    EXPECT_EQ(order(), (QStringList{"A1", "A2", "A3", "A4"}));
    // Selects by place in the model's page list, counted from 0.
    select({0});
    shown->moveUpButton()->click(); // the first page stays first
    EXPECT_EQ(order(), (QStringList{"A1", "A2", "A3", "A4"}));
    select({0, 1});
    shown->moveDownButton()->click(); // a block moves together
    // A1 and A2 move down one place as a block, and A3 goes above them. Moving them one after the
    // other without care would have let them swap with each other.
    EXPECT_EQ(order(), (QStringList{"A3", "A1", "A2", "A4"}));
    // The rows' positions run 1, 2, 3 … down the list after the move.
    for (int i = 0; i < shown->pageList()->count(); ++i) {
        // Taken from the list again after the move, since the list may have given the place
        // another row widget.
        auto* row = qobject_cast<PDFWorkbenchPageRow*>(shown->pageList()->itemWidget(shown->pageList()->item(i)));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->position(), i + 1);
        EXPECT_EQ(row->page(), model.assembly().pages[i]);
    }
    shown->rotateButton()->click();
    // The selection belongs to the pages, not to the places: A1 and A2 are now at 1 and 2 and are
    // the ones turned. A3, which took place 0, is left alone.
    EXPECT_EQ(model.assembly().pages[1].rotation, 90);
    EXPECT_EQ(model.assembly().pages[2].rotation, 90);
    EXPECT_EQ(model.assembly().pages[0].rotation, 0);
    auto* turned = qobject_cast<PDFWorkbenchPageRow*>(shown->pageList()->itemWidget(shown->pageList()->item(1)));
    EXPECT_EQ(turned->rotationText(), QStringLiteral("90°"));
    shown->removeButton()->click();
    // The same two pages are still selected after the turn, so removing them leaves A3 and A4.
    EXPECT_EQ(order(), (QStringList{"A3", "A4"}));
    EXPECT_EQ(shown->pageList()->count(), 2);
}

TEST_F(PDFWorkbenchWorkspaceTest, AScreenReaderHearsEachListItemAsItsRowsLabel)
{
    auto shown = workspace();
    imported({pdf(QStringLiteral("Alpha.pdf"), 3)});
    // A screen reader walks the list's items (the widgets drawn in them are
    // not part of its tree); an item is named by its accessible text.
    const auto heard = [&] {
        // Reads the names from the items' accessible text, the data that the accessible interface
        // below also reports.
        QStringList names;
        for (int i = 0; i < shown->pageList()->count(); ++i)
            names.append(shown->pageList()->item(i)->data(Qt::AccessibleTextRole).toString());
        return names;
    };
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(shown->pageList());
    // The interface is asked once to show that the item's text is what a screen reader really
    // gets. The later checks can then read the items directly.
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->childCount(), 1);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name),
              QStringLiteral("Output page 1, Alpha.pdf, original page 1, rotation 0 degrees"));
    struct Case {
        const char* edit;
        QList<int> selected;
        bool moveUp;
        bool rotate;
        QStringList expected;
    };
    // The cases build on each other: the third still has the order that the second made, so page 3
    // stays in second place. After each edit the output numbers run from 1 again, while the
    // original page numbers move with their pages.
    const Case cases[] = {
        {"as imported", {}, false, false,
         {"Output page 1, Alpha.pdf, original page 1, rotation 0 degrees",
          "Output page 2, Alpha.pdf, original page 2, rotation 0 degrees",
          "Output page 3, Alpha.pdf, original page 3, rotation 0 degrees"}},
        {"the last page moved up", {2}, true, false,
         {"Output page 1, Alpha.pdf, original page 1, rotation 0 degrees",
          "Output page 2, Alpha.pdf, original page 3, rotation 0 degrees",
          "Output page 3, Alpha.pdf, original page 2, rotation 0 degrees"}},
        {"the first page turned", {0}, false, true,
         {"Output page 1, Alpha.pdf, original page 1, rotation 90 degrees",
          "Output page 2, Alpha.pdf, original page 3, rotation 0 degrees",
          "Output page 3, Alpha.pdf, original page 2, rotation 0 degrees"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        // An empty list means that the selection is left as it is, not that it is cleared.
        if (!c.selected.isEmpty())
            select(c.selected);
        if (c.moveUp)
            shown->moveUpButton()->click();
        if (c.rotate)
            shown->rotateButton()->click();
        EXPECT_EQ(heard(), c.expected);
    }
}

TEST_F(PDFWorkbenchWorkspaceTest, ItsKeysWorkWhereverTheFocusIsInTheWindow)
{
    // The workspace in a window with a control of its own beside it, as the
    // window's footer is: a finished export leaves the focus there.
    QWidget window;
    // The window owns the layout, the workspace and the footer button and deletes them when it
    // goes out of scope, so none of them is deleted here.
    auto* layout = new QVBoxLayout(&window);
    auto* shown = new PDFWorkbenchWorkspace(model, PDFWorkbenchAction::arrange, [this] { ++imports; },
                                            [this] { ++exports; }, appearance, &window);
    layout->addWidget(shown);
    auto* footer = new QPushButton(QStringLiteral("Details"), &window);
    layout->addWidget(footer);
    window.resize(324, 600);
    window.show();
    window.activateWindow();
    // Shortcuts work in the active window, and focusWidget() is null without one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Export is off without selected pages, and its key would then do nothing.
    imported({pdf(QStringLiteral("Alpha.pdf"), 2)});
    struct Case {
        const char* focus;
        QWidget* widget;
    };
    const Case cases[] = {{"in the page list", shown->pageList()}, {"on the footer", footer}};
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        c.widget->setFocus();
        // The key goes to whichever widget has the focus. On the footer that is outside the
        // workspace, so the shortcut has to reach through the window.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        // Goes up by one for each place of the focus, and both counters must match it, so a key
        // that fires twice fails as well as one that is not heard.
        ++expected;
        EXPECT_EQ(imports, expected);
        EXPECT_EQ(exports, expected);
    }
}

TEST_F(PDFWorkbenchWorkspaceTest, TwelveSourcesTurnTheAddButtonOffUntilOneIsRemoved)
{
    auto shown = workspace();
    QList<QUrl> files;
    // Makes twelve sources, a.pdf to l.pdf, with one page each. That is the limit on files, and it
    // is reached with far fewer pages than the 300 allowed.
    for (int i = 0; i < 12; ++i)
        files.append(pdf(QString(QChar(u'a' + i)) + QStringLiteral(".pdf"), 1));
    imported(files);
    ASSERT_EQ(model.sources().size(), 12);
    EXPECT_FALSE(shown->addButton()->isEnabled());
    select({0});
    shown->removeButton()->click();
    // Removing the only page of a source removes the source too, which brings the count to 11 and
    // makes room for another file.
    EXPECT_EQ(model.sources().size(), 11);
    EXPECT_TRUE(shown->addButton()->isEnabled());
}

TEST_F(PDFWorkbenchWorkspaceTest, EverythingWaitsWhileTheModelIsBusy)
{
    auto shown = workspace();
    imported({pdf(QStringLiteral("Alpha.pdf"), 2)});
    model.importFiles({pdf(QStringLiteral("Beta.pdf"), 2)});
    // The second import is still running here, so the checks before settle() see the busy state,
    // although the pages of the first are selected.
    ASSERT_TRUE(model.isBusy());
    EXPECT_FALSE(shown->addButton()->isEnabled());
    EXPECT_FALSE(shown->exportButton()->isEnabled());
    // The list is off as well, so the selection cannot change while the model is working.
    EXPECT_FALSE(shown->pageList()->isEnabled());
    EXPECT_FALSE(shown->rotateButton()->isEnabled());
    settle();
    // The buttons come back by themselves when the model has finished; nothing in the test asks
    // the workspace to refresh.
    EXPECT_TRUE(shown->addButton()->isEnabled());
    EXPECT_TRUE(shown->exportButton()->isEnabled());
}

} // namespace
