/*
 * Pins down the tables behind the settings pages: their order, titles, subtitles, search keywords,
 * symbols and groups. Most tests hold a table of expected rows and compare it with what the page
 * functions return. The order of allCases matters beyond the first test, because the search test
 * collects its results in that order. A new page therefore needs a row in the first test and in
 * the symbol test, and may change the expected search results.
 */
#include "widgets/kit/SettingsPage.h"
#include "widgets/kit/SymbolCatalog.h"

#include <gtest/gtest.h>

using namespace pierlane;

TEST(SettingsPage, CasesInOrderWithTheirTitlesAndSurfaces)
{
    struct Row {
        SettingsPage page;
        const char* title;
        bool notch;
        bool shared;
    };
    // The rows stand in the order allCases must return. A page is marked as notch or as shared, or
    // as neither, but no row is both.
    const std::vector<Row> rows{
        {SettingsPage::widgets, "My dock", false, false},
        {SettingsPage::library, "Widget library", false, false},
        {SettingsPage::appearance, "Appearance", false, false},
        {SettingsPage::behavior, "Behavior", false, false},
        {SettingsPage::shortcuts, "App shortcuts", false, false},
        {SettingsPage::connections, "Connections", false, true},
        {SettingsPage::presets, "Presets", false, false},
        {SettingsPage::layout, "Size & spacing", false, false},
        {SettingsPage::music, "Music", false, false},
        {SettingsPage::permissions, "Permissions", false, true},
        {SettingsPage::search, "Search", false, false},
        {SettingsPage::updates, "Updates", false, true},
        {SettingsPage::tools, "Tools", false, true},
        {SettingsPage::companion, "Notch", true, false},
        {SettingsPage::feedback, "Feedback", false, true},
        {SettingsPage::notchLayout, "Notch shape", true, false},
        {SettingsPage::notchInteractions, "Notch interactions", true, false},
        {SettingsPage::notchWidgets, "Notch tools", true, false},
    };
    const std::vector<SettingsPage>& all = allCases<SettingsPage>();
    // Stops the test on a mismatch, because the loop indexes both lists by the same number and
    // could otherwise read past the end of the shorter one.
    ASSERT_EQ(all.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].title);
        EXPECT_EQ(all[i], rows[i].page);
        // The raw value is the title itself and has to lead back to the same page, so rewording a
        // title also changes the string that fromRawValue accepts.
        EXPECT_EQ(rawValue(rows[i].page), QString::fromUtf8(rows[i].title));
        EXPECT_EQ(title(rows[i].page), QString::fromUtf8(rows[i].title));
        EXPECT_EQ(fromRawValue<SettingsPage>(QString::fromUtf8(rows[i].title)), rows[i].page);
        EXPECT_EQ(isNotchPage(rows[i].page), rows[i].notch);
        EXPECT_EQ(isSharedPage(rows[i].page), rows[i].shared);
    }
}

// Lookup neither folds case nor trims nor accepts a near title: "Behavior" is a page, but
// "Behavior " with a trailing space gives no value, and "and" doesn't stand in for "&".
TEST(SettingsPage, TitlesMatchExactly)
{
    for (const char* text : {"behavior", "BEHAVIOR", "Behavior ", "", "behavior page", "Size and spacing"})
        EXPECT_FALSE(fromRawValue<SettingsPage>(QString::fromUtf8(text)).has_value()) << text;
}

TEST(SettingsPage, SubtitlesAndKeywords)
{
    struct Row {
        SettingsPage page;
        const char* subtitle;
        const char* keywords;
    };
    const std::vector<Row> rows{
        {SettingsPage::widgets, "Choose what appears in your dock.", ""},
        {SettingsPage::shortcuts, "Your favorite apps, always within reach.", ""},
        {SettingsPage::music, "Playback, album colours, and inline lyrics.",
         "song album artwork colour bleed lyrics player pause playback"},
        {SettingsPage::appearance, "Choose the dock theme and glass material.",
         "glass backdrop blur tint charcoal light dark transparency lens"},
        {SettingsPage::notchLayout, "Adjust the open notch while keeping the camera cutout clear.",
         "notch height width size animation speed"},
        {SettingsPage::permissions, "Manage optional system access in one place.",
         "access microphone recording notifications reminders location privacy browser automation"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.subtitle);
        EXPECT_EQ(subtitle(row.page), QString::fromUtf8(row.subtitle));
        EXPECT_EQ(keywords(row.page), QString::fromUtf8(row.keywords));
    }
    // The table above spells out a few pages word for word; this loop holds every page to the
    // general rules. A subtitle is required, while keywords may be empty, and an empty string
    // passes both checks below.
    for (SettingsPage page : allCases<SettingsPage>()) {
        SCOPED_TRACE(title(page).toStdString());
        EXPECT_FALSE(subtitle(page).isEmpty());
        // Lower-case words, single spaces, no ends to trim.
        const QString words = keywords(page);
        EXPECT_EQ(words, words.toLower());
        EXPECT_EQ(words, words.simplified());
    }
}

TEST(SettingsPage, SearchMatchesTitleSubtitleAndKeywords)
{
    // Gathers the matching titles in allCases order, so the expected lists below have to be in
    // that order too.
    auto found = [](const QString& query) {
        QStringList titles;
        for (SettingsPage page : allCases<SettingsPage>()) {
            if (matches(page, query))
                titles.append(title(page));
        }
        return titles;
    };
    QStringList all;
    for (SettingsPage page : allCases<SettingsPage>())
        all.append(title(page));

    struct Case {
        const char* query;
        QStringList titles;
    };
    // Every word of the query has to be found, though not side by side: "notch size" finds Notch
    // shape, whose keywords have "notch height width size", while "music zebra" finds nothing.
    // Case and extra white space don't count, and a query with no words matches all pages. A word
    // may sit inside a longer one, as "set" does in "Presets", but not the reverse: "spacings"
    // isn't found in "spacing".
    const std::vector<Case> cases{
        {"", all},
        {" \t\n  ", all},
        {"notch size", {"Notch shape"}},
        {"size", {"Size & spacing", "Notch shape"}},
        {"GLASS", {"Appearance"}},
        {"lyric", {"Music"}},
        {"bleed", {"Music"}},
        {"  music \t  calendar \n", {"Notch tools"}},
        {"favorite", {"App shortcuts"}},
        {"dock", {"My dock", "Appearance", "Behavior", "Size & spacing"}},
        {"notch", {"Notch", "Notch shape", "Notch interactions", "Notch tools"}},
        {"set", {"Presets"}},
        {"music zebra", {}},
        {"spacings", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(found(QString::fromUtf8(c.query)), c.titles);
    }
}

TEST(SettingsPage, Symbols)
{
    struct Row {
        SettingsPage page;
        const char* symbol;
    };
    // Symbols aren't unique: three pages share square.grid.2x2 and two share arrow.left.and.right,
    // so a symbol can't identify its page.
    const std::vector<Row> rows{
        {SettingsPage::widgets, "rectangle.bottomthird.inset.filled"},
        {SettingsPage::library, "square.grid.2x2"},
        {SettingsPage::appearance, "circle.lefthalf.filled"},
        {SettingsPage::behavior, "slider.horizontal.3"},
        {SettingsPage::shortcuts, "square.grid.2x2"},
        {SettingsPage::connections, "point.3.connected.trianglepath.dotted"},
        {SettingsPage::presets, "square.stack"},
        {SettingsPage::layout, "arrow.left.and.right"},
        {SettingsPage::music, "music.note"},
        {SettingsPage::permissions, "hand.raised"},
        {SettingsPage::search, "magnifyingglass"},
        {SettingsPage::updates, "arrow.down.circle"},
        {SettingsPage::tools, "arrow.triangle.2.circlepath.document"},
        {SettingsPage::companion, "rectangle.topthird.inset.filled"},
        {SettingsPage::feedback, "bubble.left.and.bubble.right"},
        {SettingsPage::notchLayout, "arrow.left.and.right"},
        {SettingsPage::notchInteractions, "cursorarrow.motionlines"},
        {SettingsPage::notchWidgets, "square.grid.2x2"},
    };
    // Makes a page added without a row here fail, as the loop below only visits the rows.
    ASSERT_EQ(rows.size(), allCases<SettingsPage>().size());
    for (const Row& row : rows) {
        EXPECT_EQ(symbol(row.page), QString::fromUtf8(row.symbol)) << row.symbol;
        // Every sidebar symbol draws here.
        EXPECT_TRUE(SymbolCatalog::isKnown(symbol(row.page))) << row.symbol;
    }
}

TEST(SettingsPage, GroupsAndTheNotchPagesInOrder)
{
    struct Row {
        SettingsGroup group;
        const char* title;
        std::vector<SettingsPage> pages;
    };
    // Pages within a group have their own order, not that of allCases: layout comes second under
    // Dock, though presets precedes it in the full list. The four groups hold 14 different pages,
    // and the four notch pages, which belong to none of them, make up the full 18.
    const std::vector<Row> rows{
        {SettingsGroup::dock, "Dock",
         {SettingsPage::widgets, SettingsPage::layout, SettingsPage::appearance, SettingsPage::behavior,
          SettingsPage::shortcuts, SettingsPage::presets}},
        {SettingsGroup::widgets, "Widgets",
         {SettingsPage::library, SettingsPage::music, SettingsPage::search, SettingsPage::tools}},
        {SettingsGroup::access, "Access", {SettingsPage::permissions, SettingsPage::connections}},
        {SettingsGroup::app, "PierLane", {SettingsPage::updates, SettingsPage::feedback}},
    };
    const std::vector<SettingsGroup>& groups = allCases<SettingsGroup>();
    ASSERT_EQ(groups.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].title);
        EXPECT_EQ(groups[i], rows[i].group);
        EXPECT_EQ(rawValue(rows[i].group), QString::fromUtf8(rows[i].title));
        EXPECT_EQ(fromRawValue<SettingsGroup>(QString::fromUtf8(rows[i].title)), rows[i].group);
        EXPECT_EQ(settingsPages(rows[i].group), rows[i].pages);
    }
    // Group titles are matched with their exact case, like page titles.
    EXPECT_EQ(fromRawValue<SettingsGroup>("PIERLANE"), std::nullopt);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. These are the same four pages that the first test marks as notch, in the same
    // order.
    EXPECT_EQ(notchPages(), (std::vector<SettingsPage>{SettingsPage::companion, SettingsPage::notchLayout,
                                                       SettingsPage::notchInteractions, SettingsPage::notchWidgets}));
}
