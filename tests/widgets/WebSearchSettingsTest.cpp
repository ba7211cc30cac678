// The web search provider picker and its notes, on the Search page of the
// settings window, bound to the choice the search reads at each search.
#include "settings/SettingsTestSupport.h"
#include "widgets/AreaWidgetServices.h"
#include "dock/model/ProfileTestSupport.h"

#include "platform/memory/MemoryUserDefaults.h"
#include "widgets/SettingsPageRegistry.h"
#include "widgets/WebSearchSettings.h"
#include "widgets/kit/SettingsStyle.h"
#include "widgets/utility/WebSearchService.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

QStringList pickerTitles(const QComboBox* box)
{
    QStringList titles;
    for (int row = 0; row < box->count(); ++row)
        titles.append(box->itemText(row));
    return titles;
}

// The tags are the item data, the strings that are stored in the defaults; the titles are what the
// user sees.
QStringList pickerTags(const QComboBox* box)
{
    QStringList tags;
    for (int row = 0; row < box->count(); ++row)
        tags.append(box->itemData(row).toString());
    return tags;
}

} // namespace

TEST(WebSearchSettings, ListsTheProvidersInOrderWithTheirNotes)
{
    MemoryUserDefaults defaults;
    WebSearchSettings section(&defaults);
    EXPECT_EQ(section.title(), QStringLiteral("Web search"));
    ASSERT_NE(section.picker(), nullptr);
    EXPECT_EQ(pickerTitles(section.picker()),
              (QStringList{"Browser default", "Google", "Bing", "DuckDuckGo", "Brave Search", "Kagi"}));
    EXPECT_EQ(pickerTags(section.picker()), (QStringList{"browser", "google", "bing", "duckDuckGo", "brave", "kagi"}));
    EXPECT_EQ(section.picker()->accessibleName(), QStringLiteral("Search provider"));
    EXPECT_TRUE(shownTexts(&section).contains(QStringLiteral("Search provider")));

    EXPECT_EQ(section.note()->text(),
              QStringLiteral("Always opens your default browser. Browser default uses an available Chromium search "
                             "preference. If a browser doesn\u2019t expose it, choose a provider here."));
    EXPECT_EQ(section.note()->font().pixelSize(), 11);
    EXPECT_EQ(section.privacyNote()->text(),
              QStringLiteral("No browser history is read."));
    EXPECT_EQ(section.privacyNote()->font().pixelSize(), 10);
    // Both notes in the muted settings colour: white at 47 % opacity.
    for (const QLabel* note : {section.note(), section.privacyNote()}) {
        const QColor colour = note->palette().color(QPalette::WindowText);
        EXPECT_EQ(colour.red(), 255);
        EXPECT_NEAR(colour.alphaF(), 0.47, 0.01);
    }
    // Picker, then the note, then the privacy note.
    section.resize(480, section.sizeHint().height());
    // Child positions are set when the layout runs, which showing the section brings about. Before
    // that, the y values compared below would not yet mean anything.
    section.show();
    EXPECT_LT(section.picker()->y(), section.note()->y());
    EXPECT_LT(section.note()->y(), section.privacyNote()->y());
}

TEST(WebSearchSettings, ShowsTheStoredChoiceAndBrowserDefaultForAnythingElse)
{
    struct Case {
        const char* name;
        std::optional<QString> stored;
        QString shown;
    };
    // A stored value counts only if it is exactly one of the tags. "Google" with a capital is the
    // title and not the tag, so it falls back to Browser default just as an unknown name does.
    const std::vector<Case> cases{
        {"absent", std::nullopt, "Browser default"},
        {"bing", QStringLiteral("bing"), "Bing"},
        {"brave", QStringLiteral("brave"), "Brave Search"},
        {"unknown", QStringLiteral("Yahoo"), "Browser default"},
        {"wrong case", QStringLiteral("Google"), "Browser default"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryUserDefaults defaults;
        if (c.stored)
            defaults.setValue(QStringLiteral("webSearchProvider"), *c.stored);
        WebSearchSettings section(&defaults);
        EXPECT_EQ(section.picker()->currentText(), c.shown);
        // Showing the choice writes nothing.
        EXPECT_EQ(defaults.stringValue(QStringLiteral("webSearchProvider")), c.stored);
    }
}

// The section and the service are not connected directly; the choice passes between them through
// the shared defaults. The same service object then follows the second pick, so it has to read the
// key at each search and not once when it is built.
TEST(WebSearchSettings, APickedProviderIsStoredAndUsedByTheNextSearch)
{
    MemoryUserDefaults defaults;
    WebSearchSettings section(&defaults);
    QList<QUrl> opened;
    WebSearchService::Environment environment;
    environment.openURL = [&](const QUrl& url) {
        opened.append(url);
        return true;
    };
    environment.defaultBrowser = [] { return QString(); };
    WebSearchService service(&defaults, environment);

    // setCurrentIndex is a change made by code. It has to be stored too, so the section can't rely
    // on QComboBox's activated signal, which is sent only for the user's own picks.
    section.picker()->setCurrentIndex(section.picker()->findText(QStringLiteral("Kagi")));
    EXPECT_EQ(defaults.stringValue(QStringLiteral("webSearchProvider")), QStringLiteral("kagi"));
    // Starts with a text because success is reported as nullopt: starting from nullopt would let a
    // callback that never ran pass as a success.
    std::optional<QString> failure = QStringLiteral("not called");
    service.search(QStringLiteral("tide tables"), [&](std::optional<QString> result) { failure = result; });
    EXPECT_EQ(failure, std::nullopt);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://kagi.com/search?q=tide%20tables"))});

    section.picker()->setCurrentIndex(section.picker()->findText(QStringLiteral("Google")));
    EXPECT_EQ(defaults.stringValue(QStringLiteral("webSearchProvider")), QStringLiteral("google"));
    service.search(QStringLiteral("tide tables"), [&](std::optional<QString> result) { failure = result; });
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.last(), QUrl(QStringLiteral("https://www.google.com/search?q=tide%20tables")));

    // Picking the default stores its own tag and does not remove the key, so an explicit choice
    // stays distinct from no choice.
    section.picker()->setCurrentIndex(section.picker()->findText(QStringLiteral("Browser default")));
    EXPECT_EQ(defaults.stringValue(QStringLiteral("webSearchProvider")), QStringLiteral("browser"));
}

// Both sections watch one defaults object, so a pick in the first must move the second's picker
// without a rebuild.
TEST(WebSearchSettings, FollowsAChoiceMadeElsewhere)
{
    MemoryUserDefaults defaults;
    WebSearchSettings first(&defaults);
    WebSearchSettings second(&defaults);
    first.picker()->setCurrentIndex(first.picker()->findText(QStringLiteral("DuckDuckGo")));
    EXPECT_EQ(second.picker()->currentText(), QStringLiteral("DuckDuckGo"));
    defaults.remove(QStringLiteral("webSearchProvider"));
    EXPECT_EQ(first.picker()->currentText(), QStringLiteral("Browser default"));
    EXPECT_EQ(second.picker()->currentText(), QStringLiteral("Browser default"));
    // The pickers have just moved to Browser default by themselves. If that move were stored like
    // a pick, the removed key would come back with the value "browser".
    EXPECT_FALSE(defaults.contains(QStringLiteral("webSearchProvider")));
}

TEST(WebSearchSettings, TheSearchPageShowsTheSectionInAPaddedScrollView)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    MemoryUserDefaults defaults;
    defaults.setValue(QStringLiteral("webSearchProvider"), QStringLiteral("bing"));
    SettingsPageRegistry pages;
    // The registry starts without the page. registerPage is what adds it, so it has to run before
    // make is called.
    EXPECT_FALSE(pages.contains(SettingsPage::search));
    WebSearchSettings::registerPage(pages);
    ASSERT_TRUE(pages.contains(SettingsPage::search));

    // Declared after the store and the defaults, so the window and the page it owns as parent are
    // destroyed first, while what the page uses still exists.
    QWidget window;
    QWidget* view = pages.make({store, SettingsPage::search, std::nullopt, false, &defaults, withSessionServices(store)}, &window);
    auto* page = qobject_cast<WebSearchSettingsPage*>(view);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->parentWidget(), &window);
    ASSERT_NE(page->section(), nullptr);
    // The page edits the defaults it was given.
    EXPECT_EQ(page->section()->picker()->currentText(), QStringLiteral("Bing"));
    // A scroll area's widget is the content that scrolls. The padding is measured on that
    // content's layout, so it moves along with the section.
    ASSERT_NE(page->widget(), nullptr);
    const QMargins margins = page->widget()->layout()->contentsMargins();
    EXPECT_EQ(margins, QMargins(14, 14, 14, 14));
    EXPECT_TRUE(shownTexts(page).contains(QStringLiteral("Web search")));
}
