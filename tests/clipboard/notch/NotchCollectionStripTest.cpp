// The notch collection strip: the switcher or the collection's size on the
// leading side, the selection and the action buttons on the trailing side,
// each present only when the tab hands its action over; and the removal of
// selected files from the shelf.

#include "clipboard/notch/NotchCollectionStrip.h"
#include "support/ProportionalDigits.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QImage>

#include <algorithm>

#include <gtest/gtest.h>

using namespace pierlane;

namespace collection_strip_test {

// Finds a button by its object name. A null result means that the strip did not build that button,
// which is how the tests check for a missing action; where the button is expected, it can be used
// directly.
QAbstractButton* named(NotchCollectionStrip& strip, const QString& name)
{
    for (QAbstractButton* button : strip.buttons()) {
        if (button->objectName() == name)
            return button;
    }
    return nullptr;
}

// These repeat the object names that the strip gives its buttons, so a renamed button has to be
// renamed here too. The library button has the clipboard's prefix and not the one the other three
// share.
const QString selectAllName = QStringLiteral("PierLane.Notch.CollectionNavigation.SelectAll");
const QString removeName = QStringLiteral("PierLane.Notch.CollectionNavigation.Remove");
const QString viewName = QStringLiteral("PierLane.Notch.CollectionNavigation.View");
const QString libraryName = QStringLiteral("PierLane.Notch.Clipboard.Library");

// Fills in all four actions but leaves out navigate, so the strip shows its size in place of the
// switcher and has exactly four buttons. The empty lambdas are enough, since a button depends on
// its action being set and not on what it does.
NotchCollectionStrip::Fields everyAction(int count, int selected)
{
    NotchCollectionStrip::Fields fields;
    fields.activity = NotchActivity::clipboard;
    fields.count = count;
    fields.selectionCount = selected;
    fields.selectAll = [] {};
    fields.removeSelection = [] {};
    fields.viewSelection = [] {};
    fields.openLibrary = [] {};
    return fields;
}

} // namespace collection_strip_test

using namespace collection_strip_test;

TEST(NotchCollectionStrip, EachTabHasItsCollectionSymbol)
{
    struct Row {
        NotchActivity activity;
        const char* symbol;
    };
    // The symbol comes from a static function, so no strip has to be built. A new activity needs
    // its own row here.
    for (const Row& row : {Row{NotchActivity::music, "music.note"}, Row{NotchActivity::agenda, "calendar"},
                           Row{NotchActivity::camera, "camera"}, Row{NotchActivity::recording, "record.circle"},
                           Row{NotchActivity::usage, "person.2"}, Row{NotchActivity::script, "text.alignleft"},
                           Row{NotchActivity::buddy, "face.smiling"},
                           Row{NotchActivity::routines, "square.stack.3d.up"}, Row{NotchActivity::focus, "timer"},
                           Row{NotchActivity::home, "house"}, Row{NotchActivity::files, "doc.on.doc"},
                           Row{NotchActivity::clipboard, "doc.on.clipboard"}})
        EXPECT_EQ(NotchCollectionStrip::collectionSymbol(row.activity), QString::fromLatin1(row.symbol))
            << row.symbol;
}

TEST(NotchCollectionStrip, WithoutSwitchingTheLeadingPartIsTheCollectionsSize)
{
    NotchCollectionStrip::Fields fields;
    fields.activity = NotchActivity::clipboard;
    // A count above a thousand shows that the label is written without a group separator: "1234
    // items".
    fields.count = 1234;
    NotchCollectionStrip strip(fields);
    EXPECT_EQ(strip.objectName(), QStringLiteral("PierLane.Notch.CollectionNavigation"));
    EXPECT_EQ(strip.countLabel(), QStringLiteral("1234 items"));
    // Neither navigate nor an action was set, so there is nothing to press and the strip is a
    // plain label.
    EXPECT_TRUE(strip.buttons().isEmpty());
    EXPECT_EQ(strip.sizeHint().height(), 28);
}

TEST(NotchCollectionStrip, TheSwitcherMarksOnlyItsOwnTab)
{
    // Declared before the strip because the navigate callback holds a reference to it.
    std::vector<NotchActivity> navigated;
    NotchCollectionStrip::Fields fields;
    fields.activity = NotchActivity::files;
    fields.count = 7;
    // Setting navigate is what turns the leading part into the switcher, and the separate count
    // label is then empty.
    fields.navigate = [&navigated](NotchActivity tab) { navigated.push_back(tab); };
    NotchCollectionStrip strip(fields);
    EXPECT_TRUE(strip.countLabel().isEmpty());
    struct Row {
        const char* title;
        const char* symbol;
        const char* count;
        const char* value;
        bool own;
    };
    // The rows are in the strip's button order. The count of 7 belongs to the files tab, so the
    // other two have neither a count nor an accessibility value.
    const Row rows[] = {{"Home", "house", "", "", false},
                        {"Files", "doc.on.doc", "7", "7 items", true},
                        {"Clipboard", "doc.on.clipboard", "", "", false}};
    // This has to stop the test on a wrong size, because the loop and the click below index up to
    // 2.
    ASSERT_EQ(strip.buttons().size(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* button = qobject_cast<NotchStripButton*>(strip.buttons().at(i));
        ASSERT_TRUE(button);
        const Row& row = rows[i];
        EXPECT_EQ(button->accessibleName(), QString::fromLatin1(row.title));
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(row.title));
        EXPECT_EQ(button->symbol(), QString::fromLatin1(row.symbol));
        EXPECT_EQ(button->countText(), QString::fromLatin1(row.count)) << row.title;
        EXPECT_EQ(button->accessibilityValue(), QString::fromLatin1(row.value)) << row.title;
        EXPECT_EQ(button->highlighted(), row.own) << row.title;
        EXPECT_EQ(button->isChecked(), row.own) << row.title;
    }
    // A click reports the tab and does no more. The mark follows the activity the strip was built
    // with, so the clipboard button stays unchecked although it was pressed.
    strip.buttons().at(2)->click();
    ASSERT_EQ(navigated.size(), 1u);
    EXPECT_EQ(navigated.front(), NotchActivity::clipboard);
    EXPECT_FALSE(strip.buttons().at(2)->isChecked());
}

TEST(NotchCollectionStrip, TheActionsFollowTheCountAndTheSelection)
{
    struct Row {
        int count;
        int selected;
        const char* selectAll;
        bool selectAllEnabled;
        bool removeEnabled;
        const char* removeLabel;
        bool viewEnabled;
        const char* selectionText;
    };
    // The label turns to "Deselect all" when the selection is as large as the count. That also
    // holds for 0 of 0, where the button is disabled. Removing needs at least one selected item
    // and viewing exactly one: with 2 of 5 selected, remove is on and view is off.
    const Row rows[] = {
        {0, 0, "Deselect all", false, false, "Remove 0 selected items", false, ""},
        {5, 5, "Deselect all", true, true, "Remove 5 selected items", false, "5 selected"},
        {5, 2, "Select all visible items", true, true, "Remove 2 selected items", false, "2 selected"},
        {5, 1, "Select all visible items", true, true, "Remove 1 selected items", true, "1 selected"},
        {5, 0, "Select all visible items", true, false, "Remove 0 selected items", false, ""},
        {1200, 1100, "Select all visible items", true, true, "Remove 1100 selected items", false, "1100 selected"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.count) + "/" + std::to_string(row.selected));
        NotchCollectionStrip strip(everyAction(row.count, row.selected));
        // One button for each action that everyAction sets; no switcher buttons are among them.
        ASSERT_EQ(strip.buttons().size(), 4);
        QAbstractButton* selectAll = named(strip, selectAllName);
        ASSERT_TRUE(selectAll);
        EXPECT_EQ(selectAll->accessibleName(), QString::fromLatin1(row.selectAll));
        EXPECT_EQ(selectAll->toolTip(), QString::fromLatin1(row.selectAll));
        EXPECT_EQ(selectAll->isEnabled(), row.selectAllEnabled);
        QAbstractButton* remove = named(strip, removeName);
        EXPECT_EQ(remove->isEnabled(), row.removeEnabled);
        EXPECT_EQ(remove->accessibleName(), QString::fromLatin1(row.removeLabel));
        // The tooltip is the same in every row; the number of selected items is told by the
        // accessible name.
        EXPECT_EQ(remove->toolTip(), QStringLiteral("Remove selected references; originals stay in place"));
        QAbstractButton* view = named(strip, viewName);
        EXPECT_EQ(view->isEnabled(), row.viewEnabled);
        EXPECT_EQ(view->accessibleName(), QStringLiteral("View selected clip"));
        QAbstractButton* library = named(strip, libraryName);
        ASSERT_TRUE(library);
        EXPECT_TRUE(library->isEnabled());
        EXPECT_EQ(library->accessibleName(), QStringLiteral("Open clipboard library"));
        EXPECT_EQ(strip.selectionText(), QString::fromLatin1(row.selectionText));
        // The size hint does not depend on the selection, so the buttons keep their places while
        // the count changes.
        EXPECT_EQ(view->sizeHint(), QSize(26, 24));
    }
}

TEST(NotchCollectionStrip, OnlyTheGivenActionsHaveButtonsAndEachCallsItsOwn)
{
    // Two separate counters, declared ahead of the strip whose callbacks refer to them, so that a
    // click that reaches the wrong action shows up.
    int selected = 0;
    int removed = 0;
    NotchCollectionStrip::Fields fields;
    fields.activity = NotchActivity::files;
    fields.count = 3;
    fields.selectionCount = 1;
    fields.selectAll = [&selected] { ++selected; };
    fields.removeSelection = [&removed] { ++removed; };
    NotchCollectionStrip strip(fields);
    // Two actions were set, so there are two buttons. The missing ones are left out and not merely
    // disabled.
    ASSERT_EQ(strip.buttons().size(), 2);
    EXPECT_FALSE(named(strip, viewName));
    EXPECT_FALSE(named(strip, libraryName));
    // Remove is pressed first, while the other counter is still 0; a swapped pair of callbacks
    // would fail at once.
    named(strip, removeName)->click();
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(selected, 0);
    named(strip, selectAllName)->click();
    EXPECT_EQ(selected, 1);
}

TEST(NotchShelfSelection, RemovingKeepsTheShelfOrderAndRepeats)
{
    const QUrl a = QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"));
    const QUrl b = QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt"));
    const QUrl c = QUrl::fromLocalFile(QStringLiteral("/tmp/c.txt"));
    struct Row {
        const char* name;
        QSet<QUrl> selection;
        QList<QUrl> shelf;
        QList<QUrl> expected;
    };
    // The selection is a set and the shelf a list that may hold a file twice. Removing a from a,
    // b, a, c takes both copies and gives b, c; removing c from the same shelf gives a, b, a, with
    // order and repeat kept.
    const Row rows[] = {
        {"empty shelf", {a}, {}, {}},
        {"nothing selected", {}, {a, b, c}, {a, b, c}},
        {"everything selected", {a, b, c}, {a, b, c}, {}},
        {"a selected twice on the shelf", {a}, {a, b, a, c}, {b, c}},
        {"unselected repeat stays twice", {c}, {a, b, a, c}, {a, b, a}},
        {"selection not on the shelf", {QUrl::fromLocalFile(QStringLiteral("/tmp/d.txt"))}, {a, b}, {a, b}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(NotchShelfSelection::removing(row.selection, row.shelf), row.expected) << row.name;
}

TEST(NotchCollectionStrip, TheOwnTabsCountGivesEachDigitOneWidth)
{
    // The test needs a font whose digits differ in width. With equal digits the sizes below would
    // match even if the button did nothing about it, so without such a font it is skipped.
    const std::optional<QFont> font = testsupport::proportionalDigitsFont(11);
    if (!font)
        GTEST_SKIP() << "no installed font whose digits differ in width";
    struct Drawn {
        QImage image;
        QSize size;
    };
    // Builds a files strip and draws its own tab's button, at index 1. The strip ends with the
    // call, so the picture and the size are returned by value.
    const auto draw = [&](int count) {
        NotchCollectionStrip::Fields fields;
        fields.activity = NotchActivity::files;
        fields.count = count;
        fields.navigate = [](NotchActivity) {};
        NotchCollectionStrip strip(fields);
        auto* button = qobject_cast<NotchStripButton*>(strip.buttons().at(1));
        EXPECT_TRUE(button);
        // An ASSERT needs a function that returns void, so the check above is an EXPECT and this
        // return keeps the null pointer from being used.
        if (!button)
            return Drawn{};
        EXPECT_EQ(button->countText(), QString::number(count));
        // The font goes in before the size is taken, so that the size hint is measured with it.
        button->setFont(*font);
        button->resize(button->sizeHint());
        return Drawn{button->grab().toImage(), button->size()};
    };
    const Drawn ten = draw(10);
    const Drawn seventeen = draw(17);
    // The counts take one width, so the button keeps its size.
    EXPECT_EQ(ten.size, seventeen.size);
    // "10" and "17" differ in their second digit only: the symbol and the
    // leading 1 keep their places, so the pictures differ only from the
    // second digit's cell on (the content centred: the symbol, a gap of 5 and
    // two cells as wide as the widest digit).
    const QFontMetricsF metrics(*font);
    // The cell is as wide as the widest of the ten digits, not just of those drawn, so that any
    // count gets the same spacing.
    double cell = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        cell = std::max(cell, metrics.horizontalAdvance(QLatin1Char(digit)));
    const double side = NotchCollectionStrip::symbolSize;
    // As an example, take a button 60 wide, a symbol of 14 and cells of 7: the content is 14 + 5 +
    // 14 = 33 wide and starts at 13.5. The second digit's cell then starts at 13.5 + 14 + 5 + 7 =
    // 39.5.
    const double left = (ten.size.width() - (side + 5 + 2 * cell)) / 2;
    const int first = testsupport::firstDifferingColumn(ten.image, seventeen.image);
    // In that example the first differing column may be 38 or later: 39.5 is cut to 39, and one
    // more column is allowed for rounding and soft glyph edges.
    EXPECT_GE(first, int(left + side + 5 + cell) - 1);
}
