/*
 * Checks the fixed tables behind the clipboard categories from three sides: from a category to its
 * title, symbol and clip kind, from a title back to its category, and as a filter that admits or
 * rejects clips by kind. The expected answers are written out as rows instead of being computed,
 * so a change to the enum, its order or its strings has to be repeated here by hand. The tests
 * share no state and can run in any order.
 */
#include "clipboard/ClipboardManagerCategory.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

using Category = ClipboardManagerCategory;
using Kind = ClipboardManagerKind;

TEST(ClipboardManagerCategory, TitlesSymbolsAndKindsInRowOrder)
{
    struct Row {
        Category category;
        const char* title;
        const char* symbol;
        std::optional<Kind> kind;
    };
    const Row rows[] = {
        {Category::all, "History", "", std::nullopt},
        {Category::text, "Text", "text.alignleft", Kind::text},
        {Category::image, "Images", "photo", Kind::image},
        {Category::link, "Links", "link", Kind::link},
        {Category::file, "Files", "doc", Kind::file},
    };
    const std::vector<Category>& cases = allCases<Category>();
    // Stops the test on a length mismatch, because the loop indexes both lists with the same i and
    // a category without a row would read past the end of rows.
    ASSERT_EQ(cases.size(), std::size(rows));
    for (size_t i = 0; i < cases.size(); ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(cases[i], row.category) << i;
        EXPECT_EQ(rawValue(row.category), QString::fromLatin1(row.title));
        EXPECT_EQ(categorySymbol(row.category), QString::fromLatin1(row.symbol));
        EXPECT_EQ(categoryKind(row.category), row.kind) << row.title;
        // The title doubles as the raw value, so "Images" must lead back to Category::image
        // although the kind behind it has another name.
        EXPECT_EQ(fromRawValue<Category>(QString::fromLatin1(row.title)), row.category) << row.title;
    }
}

TEST(ClipboardManagerCategory, OnlyTheExactTitlesNameACategory)
{
    // The lower-case words of the accessibility identifiers, case names and
    // near misses are no categories.
    for (const char* text : {"history", "text", "images", "links", "files", "all", "image", "link", "file",
                             "HISTORY", "Image", "Link", "File", " History", "History ", ""})
        EXPECT_FALSE(fromRawValue<Category>(QString::fromLatin1(text)).has_value()) << text;
}

TEST(ClipboardManagerCategory, AClipPassesEverythingAndItsOwnKindOnly)
{
    struct Row {
        Kind kind;
        // One expected answer per category for a clip of this kind; in the rows below, a true
        // stands under all and under the clip's own kind.
        bool all, text, image, link, file;
    };
    const Row rows[] = {
        {Kind::text, true, true, false, false, false},
        {Kind::image, true, false, true, false, false},
        {Kind::link, true, false, false, true, false},
        {Kind::file, true, false, false, false, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(categoryAdmits(Category::all, row.kind), row.all) << rawValue(row.kind).toStdString();
        EXPECT_EQ(categoryAdmits(Category::text, row.kind), row.text) << rawValue(row.kind).toStdString();
        EXPECT_EQ(categoryAdmits(Category::image, row.kind), row.image) << rawValue(row.kind).toStdString();
        EXPECT_EQ(categoryAdmits(Category::link, row.kind), row.link) << rawValue(row.kind).toStdString();
        EXPECT_EQ(categoryAdmits(Category::file, row.kind), row.file) << rawValue(row.kind).toStdString();
    }
}

} // namespace
