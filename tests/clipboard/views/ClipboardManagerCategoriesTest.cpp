// The category row: one button per category in row order, named and
// identified as the screens expect, symbols only in the regular form and
// never for "History", the count only beside "History", the caller's choice
// marked, and every press reported, also of the button already chosen.

#include "clipboard/views/ClipboardManagerCategories.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

using Category = ClipboardManagerCategory;

TEST(ClipboardManagerCategories, ButtonsInRowOrderWithIdentifiersSymbolsAndCount)
{
    struct Row {
        Category category;
        const char* identifier;
        const char* name;
        bool symbolWhenRegular;
        const char* label; // with a count of 0
    };
    const Row rows[] = {
        {Category::all, "clipboard.category.history", "History", false, "History 0"},
        {Category::text, "clipboard.category.text", "Text", true, "Text"},
        {Category::image, "clipboard.category.images", "Images", true, "Images"},
        {Category::link, "clipboard.category.links", "Links", true, "Links"},
        {Category::file, "clipboard.category.files", "Files", true, "Files"},
    };
    for (bool compact : {false, true}) {
        ClipboardManagerCategories row(Category::all, 0, compact);
        ASSERT_EQ(row.buttons().size(), qsizetype(std::size(rows)));
        for (size_t i = 0; i < std::size(rows); ++i) {
            const ClipboardManagerCategoryButton* button = row.buttons().at(qsizetype(i));
            EXPECT_EQ(button->category(), rows[i].category);
            EXPECT_EQ(button->objectName(), QString::fromLatin1(rows[i].identifier));
            EXPECT_EQ(button->accessibleName(), QString::fromLatin1(rows[i].name));
            EXPECT_EQ(button->showsSymbol(), !compact && rows[i].symbolWhenRegular) << rows[i].name;
            EXPECT_EQ(button->labelText(), QString::fromLatin1(rows[i].label));
            EXPECT_EQ(button->height(), compact ? 22 : 30);
        }
    }
}

TEST(ClipboardManagerCategories, CountFollowsTheCallerOnHistoryOnly)
{
    ClipboardManagerCategories row(Category::text, 12, true);
    EXPECT_EQ(row.button(Category::all)->labelText(), QStringLiteral("History 12"));
    row.setCount(3);
    EXPECT_EQ(row.button(Category::all)->labelText(), QStringLiteral("History 3"));
    EXPECT_EQ(row.button(Category::link)->labelText(), QStringLiteral("Links"));
    // The count is not part of the accessible name.
    EXPECT_EQ(row.button(Category::all)->accessibleName(), QStringLiteral("History"));
}

TEST(ClipboardManagerCategories, MarksTheCallersChoiceAndReportsEveryPress)
{
    ClipboardManagerCategories row(Category::image, 4, false);
    row.show();
    auto chosen = [&row] {
        QList<Category> marked;
        for (const ClipboardManagerCategoryButton* button : row.buttons()) {
            if (button->chosen())
                marked.append(button->category());
        }
        return marked;
    };
    EXPECT_EQ(chosen(), QList<Category>{Category::image});
    // Screen readers hear the chosen button as the checked one.
    for (const ClipboardManagerCategoryButton* button : row.buttons())
        EXPECT_EQ(button->isChecked(), button->category() == Category::image);

    QSignalSpy written(&row, &ClipboardManagerCategories::selectionWritten);
    QTest::mouseClick(row.button(Category::link), Qt::LeftButton);
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written.at(0).at(0).value<Category>(), Category::link);
    // The mark is the caller's: it moves only when the caller says so.
    EXPECT_EQ(chosen(), QList<Category>{Category::image});
    EXPECT_FALSE(row.button(Category::link)->isChecked());
    row.setSelection(Category::link);
    EXPECT_EQ(chosen(), QList<Category>{Category::link});

    // Pressing the chosen button writes the same value again.
    QTest::mouseClick(row.button(Category::link), Qt::LeftButton);
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written.at(1).at(0).value<Category>(), Category::link);
    EXPECT_EQ(chosen(), QList<Category>{Category::link});
}

} // namespace
