// The notch clipboard tab as the user sees it: what stands below the header
// and in what precedence, the header's status and buttons, the search row's
// trailing note and category menu, the card row (lazy, keyed by clip, the
// highlight drawn and followed only while the field has the keyboard), the
// welcome, and the baselines that pausing and switching on pass.

#include "clipboard/notch/NotchClipboardCard.h"
#include "clipboard/notch/NotchClipboardConfirmation.h"
#include "clipboard/notch/NotchClipboardContent.h"
#include "clipboard/views/ClipboardManagerOptions.h"
#include "clipboard/notch/NotchClipboardDetail.h"
#include "clipboard/notch/NotchClipboardTabState.h"
#include "clipboard/notch/NotchCollectionStrip.h"
#include "clipboard/views/ClipboardViewsHarness.h"
#include "platform/memory/MemoryPasteboard.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/SystemAppearance.h"
#include "support/InkContrast.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/DeskToolActionStyle.h"
#include "widgets/kit/PierLaneIcon.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::ClipboardViewsHarness;
using pierlane::testsupport::imageClip;
using pierlane::testsupport::linkClip;
using pierlane::testsupport::textClip;
using pierlane::testsupport::waitUntil;

namespace notch_content_test {

// Newest first: alpha, a link, beta, a picture.
QList<ClipboardManagerItem> mixedClips()
{
    // The tests rely on these positions: 0 is alpha, 1 the link, 2 beta and 3 the picture. One
    // clip of each kind besides text lets a filter for links leave exactly one.
    return {textClip(QStringLiteral("alpha"), 10), linkClip(QStringLiteral("https://example.org/page"), 20),
            textClip(QStringLiteral("beta"), 30), imageClip(6, 4, 40)};
}

// Clip number i stands at index i, so id(8) in a test is the clip with the text "clip 8".
QList<ClipboardManagerItem> manyClips(int count)
{
    QList<ClipboardManagerItem> items;
    for (int i = 0; i < count; ++i)
        items.append(textClip(QStringLiteral("clip %1").arg(i), 10 + i));
    return items;
}

// A shown notch tab over a service with the given clips. The two callbacks count how often the tab
// asked to collapse or to open the library.
struct ContentTab {
    explicit ContentTab(const QList<ClipboardManagerItem>& items = mixedClips(), bool preview = false)
        : harness(items)
        , content(*harness.service, preview, {}, [this] { ++collapses; }, [this] { ++libraries; })
    {
        // The size of the notch's clipboard pane.
        content.setFixedSize(384, 164);
        // Needed before a test asks isVisible(): a child of a window that is not shown reports
        // false whatever state it is in.
        content.show();
    }
    // Reads the service's list as it is now. After a removal the same index names another clip, so
    // a test that follows one clip keeps its id beforehand. The index must be within the list.
    QUuid id(int index) const { return harness.service->items().at(index).id; }
    NotchClipboardTabState& state() { return content.state(); }

    ClipboardViewsHarness harness;
    int collapses = 0;
    int libraries = 0;
    // Has to stay the last member. It refers to the harness's service, and its callbacks write to
    // the two counters, so it must be built after them and destroyed before them, which follows
    // the order of declaration.
    NotchClipboardContent content;
};

} // namespace notch_content_test

using namespace notch_content_test;

// A waiting question comes before all else, then the welcome when history is off or the tab is a
// preview, then an open clip, then the list. Each row also checks that the parts belonging to the
// other bodies are hidden.
TEST(NotchClipboardContent, BelowTheHeaderStandsOneThingInOrderOfPrecedence)
{
    struct Row {
        const char* name;
        bool preview;
        bool enabled;
        bool confirmation;
        bool detail;
        NotchClipboardContent::Body body;
    };
    const Row rows[] = {
        {"the list", false, true, false, false, NotchClipboardContent::Body::list},
        {"an open clip", false, true, false, true, NotchClipboardContent::Body::detail},
        {"a question over an open clip", false, true, true, true, NotchClipboardContent::Body::confirmation},
        {"history off", false, false, false, false, NotchClipboardContent::Body::welcome},
        {"a question with history off", false, false, true, false, NotchClipboardContent::Body::confirmation},
        {"a preview tab", true, true, false, false, NotchClipboardContent::Body::welcome},
    };
    for (const Row& row : rows) {
        ContentTab tab(mixedClips(), row.preview);
        // The clip is opened before the question is asked, as in the row where the question covers
        // an open clip that stays selected.
        if (row.detail)
            tab.state().select(tab.id(0));
        if (!row.enabled)
            tab.harness.service->disableHistory(0);
        if (row.confirmation)
            tab.state().requestConfirmation(ClipboardManagerConfirmation::clear);
        EXPECT_EQ(tab.content.body(), row.body) << row.name;
        EXPECT_EQ(tab.content.welcome()->isVisible(), row.body == NotchClipboardContent::Body::welcome) << row.name;
        EXPECT_EQ(tab.content.searchRow()->isVisible(), row.body == NotchClipboardContent::Body::list) << row.name;
        // The panel may not exist until a question has been asked, so a missing panel counts the
        // same as a hidden one. The detail below is checked in the same way.
        EXPECT_EQ(tab.content.confirmationPanel() != nullptr && tab.content.confirmationPanel()->isVisible(),
                  row.confirmation)
            << row.name;
        EXPECT_EQ(tab.content.detail() != nullptr && tab.content.detail()->isVisible(),
                  row.body == NotchClipboardContent::Body::detail)
            << row.name;
        // The icon leads unless a clip is open or a question waits.
        EXPECT_EQ(tab.content.backButton()->isVisible(), (row.detail && !row.preview) || row.confirmation) << row.name;
        EXPECT_EQ(tab.content.headerIcon()->isVisible(), !tab.content.backButton()->isVisible()) << row.name;
        // The status group shows only for a live history without a question.
        EXPECT_EQ(tab.content.statusGroup()->isVisible(), row.enabled && !row.preview && !row.confirmation) << row.name;
        // A preview tab takes no input.
        EXPECT_EQ(tab.content.isEnabled(), !row.preview) << row.name;
    }
}

// The harness holds four clips, so the empty card and filter lists come from the preview flag and
// not from an empty history.
TEST(NotchClipboardContent, ThePreviewTabListsNothingAndNeverLoads)
{
    ClipboardViewsHarness harness(mixedClips());
    NotchClipboardContent content(*harness.service, true, {}, [] {}, [] {});
    content.setFixedSize(384, 164);
    content.show();
    EXPECT_TRUE(content.cards().isEmpty());
    EXPECT_TRUE(content.state().filtered().isEmpty());
    EXPECT_FALSE(harness.service->loading());
}

// The count follows the listed clips and not the saved ones: four clips with a query that none
// passes read "0 clips". The two empty rows differ in their text, depending on whether a search or
// an empty history is the cause.
TEST(NotchClipboardContent, TheStatusTextCountsListedClipsWithoutASingular)
{
    struct Row {
        const char* name;
        int clips;
        const char* query;
        const char* status;
        NotchClipboardContent::Clips list;
        const char* emptyTitle;
        const char* emptyLine;
    };
    const Row rows[] = {
        {"one clip", 1, "", "1 clips", NotchClipboardContent::Clips::cards, "", ""},
        {"four clips", 4, "", "4 clips", NotchClipboardContent::Clips::cards, "", ""},
        {"none passes", 4, "nothing like it", "0 clips", NotchClipboardContent::Clips::empty, "No matching clips",
         "Try another search or type."},
        {"no clips at all", 0, "", "0 clips", NotchClipboardContent::Clips::empty, "Your next copy starts here",
         "Copy text, links, images or files."},
    };
    for (const Row& row : rows) {
        // Takes the first clips of the mixed list, so 1 leaves alpha alone and 0 gives an empty
        // history.
        ContentTab tab(mixedClips().mid(0, row.clips));
        tab.state().setQuery(QString::fromUtf8(row.query));
        EXPECT_EQ(tab.content.statusLabel()->text(), QString::fromUtf8(row.status)) << row.name;
        EXPECT_EQ(tab.content.statusLabel()->toolTip(), QString::fromUtf8(row.status)) << row.name;
        EXPECT_EQ(tab.content.statusLabel()->objectName(), QStringLiteral("PierLane.Notch.Clipboard.Status"));
        EXPECT_EQ(tab.content.clips(), row.list) << row.name;
        // The empty texts are compared just for the rows that show them; the others carry blank
        // strings in those columns.
        if (row.list == NotchClipboardContent::Clips::empty) {
            EXPECT_EQ(tab.content.emptyTitle()->text(), QString::fromUtf8(row.emptyTitle)) << row.name;
            EXPECT_EQ(tab.content.emptyLine()->text(), QString::fromUtf8(row.emptyLine)) << row.name;
        }
    }
    // A status message of the service takes the count's place.
    ContentTab tab;
    // All four clips are still listed here, so without a message the label would read "4 clips".
    tab.state().copy(tab.id(0));
    EXPECT_EQ(tab.content.statusLabel()->text(), QStringLiteral("Copied"));
}

// The question lies over the open clip, and the button takes off one layer per click: first the
// question, then the clip. It disappears when the list is back.
TEST(NotchClipboardContent, TheBackButtonClearsOnlyTheQuestionThenClosesTheClip)
{
    ContentTab tab;
    tab.state().select(tab.id(1));
    // If the button confirmed this question instead of dropping it, the service would be switched
    // off, which the check of enabled() after the first click would show.
    tab.state().requestConfirmation(ClipboardManagerConfirmation::disable);
    ASSERT_TRUE(tab.content.backButton()->isVisible());
    EXPECT_EQ(tab.content.backButton()->toolTip(), QStringLiteral("Back to clips"));
    EXPECT_EQ(tab.content.backButton()->accessibleName(), QStringLiteral("Back to clips"));
    EXPECT_EQ(tab.content.backButton()->symbol(), QStringLiteral("chevron.left"));

    tab.content.backButton()->click();
    EXPECT_FALSE(tab.state().confirmation().has_value());
    // The clip underneath is still the one opened at the start, so dropping the question did not
    // touch the selection.
    EXPECT_EQ(tab.state().selectedID(), tab.id(1));
    EXPECT_EQ(tab.content.body(), NotchClipboardContent::Body::detail);
    // Nothing was performed: the history is still on.
    EXPECT_TRUE(tab.harness.service->enabled());

    tab.content.backButton()->click();
    EXPECT_FALSE(tab.state().selectedID().has_value());
    EXPECT_EQ(tab.content.body(), NotchClipboardContent::Body::list);
    EXPECT_FALSE(tab.content.backButton()->isVisible());
}

// The two notes share one place at the end of the row, and text in the field wins: while paused
// with a query, the clear button shows and "Paused" does not.
TEST(NotchClipboardContent, TheSearchRowShowsTheClearButtonOrPaused)
{
    struct Row {
        const char* name;
        bool paused;
        const char* query;
        bool clear;
        bool pausedNote;
    };
    const Row rows[] = {
        {"running, no text", false, "", false, false},
        {"running, text", false, "al", true, false},
        {"paused, no text", true, "", false, true},
        {"paused, text", true, "al", true, false},
    };
    for (const Row& row : rows) {
        ContentTab tab;
        tab.harness.service->setPaused(row.paused, 0);
        tab.state().setQuery(QString::fromUtf8(row.query));
        EXPECT_EQ(tab.content.clearButton()->isVisible(), row.clear) << row.name;
        EXPECT_EQ(tab.content.pausedNote()->isVisible(), row.pausedNote) << row.name;
        EXPECT_EQ(tab.content.pausedNote()->text(), QStringLiteral("Paused"));
        EXPECT_EQ(tab.content.clearButton()->accessibleName(), QStringLiteral("Clear search"));
    }
    // Clearing the text while paused brings the note back.
    ContentTab tab;
    tab.harness.service->setPaused(true, 0);
    tab.state().setQuery(QStringLiteral("al"));
    // Clicks the real button instead of calling setQuery, so the test also covers its connection
    // to the state.
    tab.content.clearButton()->click();
    EXPECT_EQ(tab.state().query(), QString());
    EXPECT_TRUE(tab.content.pausedNote()->isVisible());
}

// The button shows what a press will do and not what is going on: a running history shows the
// pause symbol, a paused one the play symbol.
TEST(NotchClipboardContent, ThePauseButtonFlipsItsSymbolAndTexts)
{
    struct Row {
        bool paused;
        const char* symbol;
        const char* help;
        const char* label;
    };
    for (const Row& row : {Row{false, "pause.fill", "Pause clipboard history", "Pause history"},
                           Row{true, "play.fill", "Resume clipboard history", "Resume history"}}) {
        ContentTab tab;
        tab.harness.service->setPaused(row.paused, 0);
        EXPECT_EQ(tab.content.pauseButton()->symbol(), QString::fromUtf8(row.symbol));
        EXPECT_EQ(tab.content.pauseButton()->toolTip(), QString::fromUtf8(row.help));
        EXPECT_EQ(tab.content.pauseButton()->accessibleName(), QString::fromUtf8(row.label));
        tab.content.pauseButton()->click();
        // The comparison with the row's own value covers both directions, pausing and resuming.
        EXPECT_EQ(tab.harness.service->paused(), !row.paused);
    }
}

TEST(NotchClipboardContent, PausingAndSwitchingOnPassThePasteboardOfTheMomentOrZeroForAPreview)
{
    // The working service: the pasteboard's count at the press.
    ContentTab tab;
    tab.harness.pasteboard.setContent({{{QStringLiteral("text/plain"), QByteArray("one")}}});
    tab.harness.pasteboard.setContent({{{QStringLiteral("text/plain"), QByteArray("two")}}});
    // Two contents were set, so the count is 2. That differs from the 0 expected of the preview
    // service below, and a tab that passed a fixed 0 would fail.
    ASSERT_EQ(tab.harness.pasteboard.changeCount(), 2);
    tab.content.pauseButton()->click();
    EXPECT_EQ(tab.harness.service->observedCount(), 2);

    // The preview service reads no pasteboard: 0 both times.
    ClipboardManagerService preview(mixedClips());
    // The tab's own preview flag is false here although the service has no pasteboard. A preview
    // tab is disabled, and click() does nothing on a disabled button.
    NotchClipboardContent content(preview, false, {}, [] {}, [] {});
    content.setFixedSize(384, 164);
    content.show();
    content.pauseButton()->click();
    EXPECT_TRUE(preview.paused());
    EXPECT_EQ(preview.observedCount(), 0);
    // Given 5 so that the 0 expected after switching on again cannot be this number carried over.
    preview.disableHistory(5);
    // The enable button belongs to the welcome, so this must be showing before the click below.
    ASSERT_EQ(content.body(), NotchClipboardContent::Body::welcome);
    content.enableButton()->click();
    EXPECT_TRUE(preview.enabled());
    EXPECT_EQ(preview.observedCount(), 0);
}

// The order in the name matters to the user: once the history is on, the list takes the welcome's
// place and the keyboard goes to its search field.
TEST(NotchClipboardContent, EnableHistorySwitchesOnAndThenAsksForTheSearchField)
{
    ContentTab tab;
    tab.harness.service->disableHistory(0);
    ASSERT_EQ(tab.content.body(), NotchClipboardContent::Body::welcome);
    EXPECT_EQ(tab.content.enableButton()->text(), QStringLiteral("Enable history"));
    EXPECT_EQ(tab.content.enableButton()->objectName(), QStringLiteral("PierLane.Notch.Clipboard.Enable"));
    // Collects the text of every label in the welcome. Comparing the whole list fixes the order
    // too, and fails if another label is added.
    QStringList texts;
    for (QLabel* label : tab.content.welcome()->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("A little history, right here."),
                                  QStringLiteral("Save copies on this computer. Page previews stay off until you allow them.")}));

    tab.content.enableButton()->click();
    EXPECT_TRUE(tab.harness.service->enabled());
    EXPECT_TRUE(tab.state().searchFocused());
    EXPECT_EQ(tab.content.body(), NotchClipboardContent::Body::list);
}

// Looks the button up by its object name and as a QAbstractButton, then checks its real class, so
// a plain QPushButton put in its place would fail before the colours are measured.
TEST(NotchClipboardContent, TheWelcomesButtonIsTheKitsAndReadsOnTheNotch)
{
    ContentTab tab;
    tab.harness.service->disableHistory(0);
    ASSERT_EQ(tab.content.body(), NotchClipboardContent::Body::welcome);
    EXPECT_TRUE(tab.content.welcome()->findChildren<QPushButton*>().isEmpty());
    QAbstractButton* enable = tab.content.welcome()->findChild<QAbstractButton*>(
        QStringLiteral("PierLane.Notch.Clipboard.Enable"));
    ASSERT_NE(enable, nullptr);
    EXPECT_NE(qobject_cast<HoverPressButton*>(enable), nullptr);
    // Drawn over the notch's black, its text reads.
    QImage picture(enable->size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    enable->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    // The outer 3 pixels are left out, so the button's edge is not taken for its ink or its
    // background.
    const testsupport::InkOnBackground drawn =
        testsupport::inkOnBackground(picture, picture.rect().adjusted(3, 3, -3, -3));
    // The contrast is measured on the drawn picture and not on the colours asked for, so a
    // translucent fill is judged as it looks over black.
    EXPECT_GE(drawn.contrast(), 4.5) << qPrintable(drawn.ink.name()) << " on " << qPrintable(drawn.background.name());
}

TEST(NotchClipboardContent, TheCategoryMenuReadsItsCategoryAndFiltersByIt)
{
    ContentTab tab;
    EXPECT_EQ(tab.content.categoryMenu()->text(), QStringLiteral("History"));
    EXPECT_EQ(tab.content.categoryMenu()->toolTip(), QStringLiteral("Filter clipboard by type"));
    EXPECT_EQ(tab.content.categoryMenu()->accessibleName(), QStringLiteral("Filter clipboard by type"));
    QMenu* menu = tab.content.categoryMenu()->menu();
    QStringList entries;
    QString section;
    QAction* links = nullptr;
    for (QAction* action : menu->actions()) {
        // A section heading in a menu is a separator that carries a text. It has to be taken out
        // here, or "Clip type" would be counted among the entries.
        if (action->isSeparator()) {
            section = action->text();
            continue;
        }
        entries.append(action->text());
        if (action->text() == QStringLiteral("Links"))
            links = action;
    }
    EXPECT_EQ(section, QStringLiteral("Clip type"));
    EXPECT_EQ(entries, (QStringList{QStringLiteral("History"), QStringLiteral("Text"),
                                    QStringLiteral("Images"), QStringLiteral("Links"), QStringLiteral("Files")}));
    ASSERT_NE(links, nullptr);
    links->trigger();
    EXPECT_EQ(tab.content.categoryMenu()->text(), QStringLiteral("Links"));
    // Stops the test unless exactly one clip is left, because first() on an empty list is not
    // allowed.
    ASSERT_EQ(tab.state().filtered().size(), 1);
    EXPECT_EQ(tab.state().filtered().first().kind, ClipboardManagerKind::link);
    EXPECT_EQ(tab.content.statusLabel()->text(), QStringLiteral("1 clips"));
}

// The menus have to stay over the tab although the screen has room to the right of it. The main
// menu is held inside the tab's right edge, and the submenu opens to the left of the main menu
// instead of to its right.
TEST(NotchClipboardContent, TheOptionsMenuAndItsSubmenuOpenOverTheTab)
{
    ContentTab tab;
    // Room on the screen to the right, none over the tab.
    tab.content.move(100, 0);
    // Lets the move take effect before the tab's place on the screen is read.
    QCoreApplication::processEvents();
    const QRect area(tab.content.mapToGlobal(QPoint(0, 0)), tab.content.size());
    ASSERT_NE(tab.content.screen(), nullptr);
    // Qt itself shifts a menu that would leave the screen, so without this room the test could
    // pass for the wrong reason. With the tab at x = 100, its right edge is 483 and the screen has
    // to reach at least 783.
    ASSERT_GE(tab.content.screen()->geometry().right(), area.right() + 300);
    QMenu* menu = tab.content.options()->menu();
    ASSERT_NE(menu, nullptr);
    // Where a tool button opens its menu: below its left edge.
    menu->popup(tab.content.options()->mapToGlobal(QPoint(0, tab.content.options()->height())));
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    EXPECT_LE(menu->geometry().right(), area.right());
    QMenu* caps = nullptr;
    QAction* capsEntry = nullptr;
    for (QAction* action : menu->actions()) {
        // Both the entry and its submenu are kept: the entry's place in the menu gives the height
        // at which the submenu opens.
        if (action->text() == QStringLiteral("Keep recent clips")) {
            capsEntry = action;
            caps = action->menu();
        }
    }
    ASSERT_NE(caps, nullptr);
    // Where a menu opens a submenu: at its right edge, level with the entry.
    const QRect entry = menu->actionGeometry(capsEntry);
    caps->popup(menu->mapToGlobal(QPoint(menu->width(), entry.top())));
    ASSERT_TRUE(waitUntil([&] { return caps->isVisible(); }));
    EXPECT_LE(caps->geometry().right(), area.right());
    // Stricter than the line above: the submenu ends before the main menu begins, so it does not
    // cover the entry it came from.
    EXPECT_LE(caps->geometry().right(), menu->geometry().left());
    EXPECT_GE(caps->geometry().left(), 0);
    caps->hide();
    menu->hide();
}

// The first move highlights the first clip and the second goes on to index 1. In a tab that is not
// live, or in a preview, two moves leave no highlight at all.
TEST(NotchClipboardContent, ArrowsMoveNothingInAStillOrPreviewTab)
{
    struct Row {
        const char* name;
        bool live;
        bool preview;
        bool moves;
    };
    const Row rows[] = {
        {"live", true, false, true},
        {"not live", false, false, false},
        {"a preview tab", true, true, false},
    };
    for (const Row& row : rows) {
        ContentTab tab(mixedClips(), row.preview);
        tab.content.setLive(row.live);
        tab.state().move(1);
        tab.state().move(1);
        EXPECT_EQ(tab.state().highlightedID() == std::optional<QUuid>(tab.id(1)), row.moves) << row.name;
        // Checked on its own because a highlight on a wrong clip would also make the comparison
        // above false.
        EXPECT_EQ(tab.state().highlightedID().has_value(), row.moves) << row.name;
    }
}

TEST(NotchClipboardContent, WhileTheHistoryLoadsTheListSaysSoAndArrowsDoNothing)
{
    // A service whose saved history is still being read: the result lands
    // only when the event loop turns.
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/store");
    ClipboardManagerCache(folder).save(mixedClips(), 1);
    // The service's environment gets plain pointers to these defaults and to the pasteboard below,
    // so both are declared before the service and outlive it.
    MemoryUserDefaults defaults;
    // Switches the history on before the service is built, so it starts by reading the saved clips
    // instead of showing the welcome.
    defaults.setValue(ClipboardManagerService::enabledKey, true);
    MemoryPasteboard pasteboard;
    ClipboardManagerServiceEnvironment env;
    env.defaults = &defaults;
    // Opens the same folder that the four clips were saved to above, so there is something to
    // load.
    env.cache = std::make_shared<ClipboardManagerCache>(folder);
    env.pasteboard = &pasteboard;
    env.executable = QStringLiteral("/nonexistent/pierlane");
    ClipboardManagerService service(std::move(env));
    NotchClipboardContent content(service, false, {}, [] {}, [] {});
    content.setFixedSize(384, 164);
    content.show();
    // Nothing has turned the event loop since the service was built, so the load cannot have
    // landed. If it had, the checks below would look at the wrong state.
    ASSERT_TRUE(service.loading());
    EXPECT_EQ(content.clips(), NotchClipboardContent::Clips::loading);
    EXPECT_TRUE(content.loadingText()->isVisible());
    EXPECT_EQ(content.loadingText()->text(), QStringLiteral("Opening history…"));
    content.state().move(1);
    // The four clips are on their way but not yet listed, so there is nothing that a highlight
    // could stand on.
    EXPECT_FALSE(content.state().highlightedID().has_value());

    // Once it lands the cards take the text's place.
    ASSERT_TRUE(waitUntil([&] { return !service.loading(); }));
    EXPECT_EQ(content.clips(), NotchClipboardContent::Clips::cards);
    // All four cards are there, since a row this wide shows about that many at once.
    EXPECT_EQ(content.cards().size(), 4);
}

// The highlight exists in the state whether or not the field has the keyboard; focus decides
// whether a card shows it and whether the row follows it.
TEST(NotchClipboardContent, TheHighlightShowsAndScrollsOnlyWhileTheFieldHasTheKeyboard)
{
    ContentTab tab(manyClips(20));
    QScrollBar* bar = tab.content.cardRow()->horizontalScrollBar();
    // Unfocused: the arrows move the highlight, yet no card reads as selected
    // and the row stays where it is.
    for (int i = 0; i < 9; ++i)
        tab.state().move(1);
    // The first of the nine moves lands on index 0, so the ninth lands on index 8. At 93 points a
    // card that is beyond the right end of a row 384 wide, so a row that followed would have
    // scrolled.
    ASSERT_EQ(tab.state().highlightedID(), tab.id(8));
    for (NotchClipboardCard* card : tab.content.cards())
        EXPECT_FALSE(card->selected());
    EXPECT_EQ(bar->value(), 0);

    // Focusing shows the highlight without scrolling to it; the next move
    // centres the highlighted card.
    tab.state().setSearchFocused(true);
    EXPECT_EQ(bar->value(), 0);
    // From 8 to 9 with the field focused, so the row now follows. The middle of card 9 is at 9 ×
    // 93 + 44 = 881; a viewport 384 points wide would then scroll to 881 − 192 = 689.
    tab.state().move(1);
    ASSERT_EQ(tab.state().highlightedID(), tab.id(9));
    // Card 9 starts at 9 × 93 points; its middle 44 points in, less half the row.
    EXPECT_EQ(bar->value(), 9 * 93 + 44 - tab.content.cardRow()->viewport()->width() / 2);
    // Cards are built as they come into view, so card() can return null. Finding this one also
    // shows that scrolling built it.
    ASSERT_NE(tab.content.card(tab.id(9)), nullptr);
    EXPECT_TRUE(tab.content.card(tab.id(9))->selected());
    ASSERT_NE(tab.content.card(tab.id(8)), nullptr);
    EXPECT_FALSE(tab.content.card(tab.id(8))->selected());
}

// Follows one row from its start to its end: few cards at first, the same card object after a
// change, and the last card once it is scrolled to.
TEST(NotchClipboardContent, CardsAreBuiltAsTheyComeIntoViewAndKeptByClip)
{
    ContentTab tab(manyClips(45));
    const QList<NotchClipboardCard*> first = tab.content.cards();
    // A 384-point row shows about four cards; a few more are made ahead.
    EXPECT_GE(first.size(), 5);
    EXPECT_LE(first.size(), 10);
    // The last clip has no card yet, which is what lets the check after the scroll show that it
    // was made then.
    EXPECT_EQ(tab.content.card(tab.id(44)), nullptr);
    // The pointer is kept to be compared after the marking. The same address means that the card
    // was updated and not replaced.
    NotchClipboardCard* kept = tab.content.card(tab.id(0));

    // Marking redraws the card in place.
    tab.state().toggle(tab.id(0));
    EXPECT_EQ(tab.content.card(tab.id(0)), kept);
    EXPECT_TRUE(kept->marked());

    QScrollBar* bar = tab.content.cardRow()->horizontalScrollBar();
    // Jumps straight to the end, past clips that were never in view. The card is asked for right
    // after this, without turning the event loop, so it has to be built during the scroll.
    bar->setValue(bar->maximum());
    ASSERT_NE(tab.content.card(tab.id(44)), nullptr);
    EXPECT_EQ(tab.content.card(tab.id(44))->objectName(),
              QStringLiteral("PierLane.Notch.Clipboard.Card.") + clipboardManagerIdText(tab.id(44)));
    // The row is as long as every card with 5 points between them.
    EXPECT_EQ(tab.content.cardRow()->widget()->width(), 45 * 88 + 44 * 5);
}

// Return takes the highlighted clip if there is one, else the first one listed, and does nothing
// when the list is empty.
TEST(NotchClipboardContent, ReturnInTheFieldCopiesTheHighlightOrTheFirstListedClip)
{
    struct Row {
        const char* name;
        const char* query;
        // Counts the highlight's place from 1: 3 means the third clip, and 0 means that no move is
        // made.
        int moves;
        int copied; // index into the history; -1: nothing
    };
    const Row rows[] = {
        {"no highlight", "", 0, 0},
        {"highlight on the third", "", 3, 2},
        {"empty list", "nothing like it", 0, -1},
    };
    for (const Row& row : rows) {
        ContentTab tab;
        tab.content.activateWindow();
        tab.state().setSearchFocused(true);
        tab.state().setQuery(QString::fromUtf8(row.query));
        // Starts at 1 because focusing an empty highlight has already put it on the first clip.
        // For 3 the loop makes two moves, from index 0 to 1 and then to 2.
        for (int i = 1; i < row.moves; ++i)
            tab.state().move(1);
        QLineEdit* field = tab.content.searchField()->lineEdit();
        QTest::keyClick(field, Qt::Key_Return);
        if (row.copied < 0) {
            EXPECT_FALSE(tab.state().copiedID().has_value()) << row.name;
            // The expected index is −1 here, which must not reach id().
            continue;
        }
        EXPECT_EQ(tab.state().copiedID(), tab.id(row.copied)) << row.name;
        ASSERT_NE(tab.content.card(tab.id(row.copied)), nullptr) << row.name;
        EXPECT_TRUE(tab.content.card(tab.id(row.copied))->copied()) << row.name;
        // Just the first seven letters are compared, since the rest of the name is the clip's own
        // title and changes with the row.
        EXPECT_EQ(tab.content.card(tab.id(row.copied))->tile()->accessibleName().left(7), QStringLiteral("Copied "))
            << row.name;
    }
}

// Builds up four things that can be undone and then presses Escape five times. Each press takes
// away one of them, and the tab collapses when none is left.
TEST(NotchClipboardContent, EscapeClimbsTheLadderFromTheQuestionToCollapsing)
{
    ContentTab tab;
    tab.content.activateWindow();
    // The key presses below count on the tab having the keyboard, so the test waits until the
    // window is really active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tab.content));
    // The query is one that alpha passes, so the clip marked and opened below is still listed.
    tab.state().setQuery(QStringLiteral("a"));
    tab.state().toggle(tab.id(0));
    tab.state().select(tab.id(0));
    tab.state().requestConfirmation(ClipboardManagerConfirmation::clear);

    struct Step {
        NotchClipboardContent::Body body;
        bool marks;
        const char* query;
        int collapses;
    };
    // The state after each press. The first drops the question, the second closes the clip, the
    // third clears the marks, the fourth empties the query and the fifth collapses the tab.
    const Step steps[] = {
        {NotchClipboardContent::Body::detail, true, "a", 0},
        {NotchClipboardContent::Body::list, true, "a", 0},
        {NotchClipboardContent::Body::list, false, "a", 0},
        {NotchClipboardContent::Body::list, false, "", 0},
        {NotchClipboardContent::Body::list, false, "", 1},
    };
    int index = 0;
    for (const Step& step : steps) {
        // Escape lands on the tab itself: the field does not have the keyboard.
        tab.state().setSearchFocused(false);
        tab.content.setFocus();
        QTest::keyClick(&tab.content, Qt::Key_Escape);
        EXPECT_EQ(tab.content.body(), step.body) << index;
        EXPECT_EQ(!tab.state().markedIDs().isEmpty(), step.marks) << index;
        EXPECT_EQ(tab.state().query(), QString::fromUtf8(step.query)) << index;
        // Stays 0 through the first four presses, so an Escape that still has something to undo
        // does not close the notch as well.
        EXPECT_EQ(tab.collapses, step.collapses) << index;
        ++index;
    }
    // The question went without being performed.
    EXPECT_EQ(tab.harness.service->items().size(), 4);
}

// Marks two clips that are not neighbours, so the removal has to go by the marked ids and cannot
// simply take a range.
TEST(NotchClipboardContent, TheStripRemovesTheMarkedClipsAndOpensTheLibrary)
{
    ContentTab tab;
    tab.content.card(tab.id(0))->markControl()->click();
    tab.content.card(tab.id(2))->markControl()->click();
    EXPECT_EQ(tab.content.strip()->selectionText(), QStringLiteral("2 selected"));
    QAbstractButton* remove = nullptr;
    QAbstractButton* library = nullptr;
    for (QAbstractButton* button : tab.content.strip()->buttons()) {
        // The remove button is known by its accessible name, which contains the count, so it also
        // shows that the strip was updated after the second mark.
        if (button->accessibleName() == QStringLiteral("Remove 2 selected items"))
            remove = button;
        if (button->objectName() == QStringLiteral("PierLane.Notch.Clipboard.Library"))
            library = button;
    }
    ASSERT_NE(remove, nullptr);
    // The ids are taken before the removal because id() reads the current list: the clip at index
    // 1 moves to 0 and the one at 3 moves to 1.
    const QUuid kept1 = tab.id(1);
    const QUuid kept3 = tab.id(3);
    remove->click();
    ASSERT_EQ(tab.harness.service->items().size(), 2);
    EXPECT_EQ(tab.id(0), kept1);
    EXPECT_EQ(tab.id(1), kept3);
    // The removed clips must not stay behind as marks, or the strip would go on offering to remove
    // clips that are gone.
    EXPECT_TRUE(tab.state().markedIDs().isEmpty());
    EXPECT_EQ(tab.content.cards().size(), 2);

    // Checks the button found before the removal, so this shows that the strip offers the library
    // while clips are marked too.
    ASSERT_NE(library, nullptr);
    // The strip was rebuilt after the removal: find the library button anew.
    for (QAbstractButton* button : tab.content.strip()->buttons()) {
        if (button->objectName() == QStringLiteral("PierLane.Notch.Clipboard.Library"))
            library = button;
    }
    library->click();
    EXPECT_EQ(tab.libraries, 1);
}

TEST(NotchClipboardContent, ClipTitlesAreDrawnAsPlainText)
{
    // A text that would show as bold and italic if a label read it as markup. A QLabel left to
    // decide for itself may do so, which is why the format has to be set.
    ContentTab tab({textClip(QStringLiteral("<b>bold</b> & <i>more</i>"), 10)});
    NotchClipboardCard* card = tab.content.card(tab.id(0));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->titleLine()->textFormat(), Qt::PlainText);
    EXPECT_EQ(tab.content.statusLabel()->textFormat(), Qt::PlainText);
    // The detail shows the same text in a label of its own, which needs the same setting.
    tab.state().select(tab.id(0));
    ASSERT_NE(tab.content.detail(), nullptr);
    EXPECT_EQ(tab.content.detail()->bodyText()->textFormat(), Qt::PlainText);
}

TEST(NotchClipboardContent, TheSearchRowCarriesItsTextsAndIdentifiers)
{
    ContentTab tab;
    EXPECT_EQ(tab.content.objectName(), QStringLiteral("PierLane.Notch.Clipboard"));
    EXPECT_EQ(tab.content.searchField()->lineEdit()->placeholderText(), QStringLiteral("Search your clips"));
    EXPECT_EQ(tab.content.searchField()->lineEdit()->objectName(), QStringLiteral("PierLane.Notch.Clipboard.Search"));
    EXPECT_EQ(tab.content.searchField()->lineEdit()->toolTip(),
              QStringLiteral("↑↓ Browse results · Return to copy the highlighted clip"));
    EXPECT_EQ(tab.content.searchButton()->accessibleName(), QStringLiteral("Focus clipboard search"));
    EXPECT_EQ(tab.content.searchButton()->toolTip(), QStringLiteral("Search clipboard history (Ctrl+F)"));
    EXPECT_EQ(tab.content.searchButton()->symbol(), QStringLiteral("magnifyingglass"));
    // Pressing the button stands for the user's way in: it asks for the focus through the state.
    tab.content.searchButton()->click();
    EXPECT_TRUE(tab.state().searchFocused());
    // Focusing with no highlight highlights the first clip.
    EXPECT_EQ(tab.state().highlightedID(), tab.id(0));
}

// The service outlives the tab, so a selection left in it would still name a clip that no view
// shows.
TEST(NotchClipboardContent, GoingAwayWithAClipOpenClearsTheServicesSelection)
{
    struct Row {
        const char* name;
        bool open;
    };
    for (const Row& row : {Row{"a clip open", true}, Row{"nothing open", false}}) {
        ClipboardViewsHarness harness(mixedClips());
        const QUuid first = harness.service->items().at(0).id;
        // Held by pointer so that the tab can be destroyed while the service is still there to be
        // asked. The empty Navigate is written out because make_unique cannot work out a type from
        // bare braces.
        auto content = std::make_unique<NotchClipboardContent>(*harness.service, false, NotchClipboardContent::Navigate(),
                                                               [] {}, [] {});
        content->show();
        if (row.open)
            content->state().select(first);
        // Shows that opening a clip in the tab really reached the service, without which the check
        // after the reset would prove nothing.
        EXPECT_EQ(harness.service->selectedID().has_value(), row.open) << row.name;
        content.reset();
        EXPECT_FALSE(harness.service->selectedID().has_value()) << row.name;
    }
}

// Both changes of the body start below full opacity and rise to 1. With reduced motion no
// transition starts, and the new body is there at once.
TEST(NotchClipboardContent, TheDetailAndTheQuestionFadeInUnlessMotionIsReduced)
{
    struct Row {
        const char* name;
        bool reduceMotion;
        bool question; // else a clip's detail
        bool fades;
    };
    const Row rows[] = {
        {"a detail opens", false, false, true},
        {"a question comes", false, true, true},
        {"a detail under reduced motion", true, false, false},
        {"a question under reduced motion", true, true, false},
    };
    for (const Row& row : rows) {
        ClipboardViewsHarness harness(mixedClips());
        // The environment takes a pointer to this, so it is declared before the tab that reads it.
        MemorySystemAppearance appearance;
        AppearanceSettings settings;
        settings.reduceMotion = row.reduceMotion;
        appearance.set(settings);
        NotchClipboardContentEnvironment environment;
        environment.appearance = &appearance;
        NotchClipboardContent content(*harness.service, false, {}, [] {}, [] {}, environment);
        content.setFixedSize(384, 164);
        content.show();
        // Showing the tab for the first time must not fade, or the check below could see that
        // transition and not the one under test.
        ASSERT_FALSE(content.bodyTransitionRunning()) << row.name;
        if (row.question)
            content.state().requestConfirmation(ClipboardManagerConfirmation::clear);
        else
            content.state().select(harness.service->items().at(0).id);
        // Read right after the change, before the event loop turns, so the transition has just
        // begun and cannot have ended.
        EXPECT_EQ(content.bodyTransitionRunning(), row.fades) << row.name;
        EXPECT_EQ(content.bodyOpacity() < 1, row.fades) << row.name;
        // Either way it ends fully drawn, without an effect left on it.
        ASSERT_TRUE(waitUntil([&] { return !content.bodyTransitionRunning(); }, 3000)) << row.name;
        EXPECT_DOUBLE_EQ(content.bodyOpacity(), 1) << row.name;
        // Qt draws a widget with a graphics effect by way of an extra picture, so one left in
        // place would go on costing time at each repaint.
        EXPECT_EQ(content.findChild<QStackedWidget*>()->graphicsEffect(), nullptr) << row.name;
    }
}

// The growth belongs to a clip's detail alone. The list coming back and a question stay at scale 1
// from the start, even with motion allowed.
TEST(NotchClipboardContent, AClipsDetailGrowsFromTheTopAsItEntersUnlessMotionIsReduced)
{
    enum class Change { openDetail, closeDetail, askQuestion };
    struct Row {
        const char* name;
        bool reduceMotion;
        Change change;
        double startScale;
    };
    const Row rows[] = {
        {"a detail opens", false, Change::openDetail, 0.97},
        {"a detail opens under reduced motion", true, Change::openDetail, 1},
        {"the list comes back", false, Change::closeDetail, 1},
        {"a question comes", false, Change::askQuestion, 1},
    };
    for (const Row& row : rows) {
        ClipboardViewsHarness harness(mixedClips());
        MemorySystemAppearance appearance;
        AppearanceSettings settings;
        settings.reduceMotion = row.reduceMotion;
        appearance.set(settings);
        NotchClipboardContentEnvironment environment;
        environment.appearance = &appearance;
        NotchClipboardContent content(*harness.service, false, {}, [] {}, [] {}, environment);
        content.setFixedSize(384, 164);
        content.show();
        const QUuid first = harness.service->items().at(0).id;
        // There has to be an open clip before it can be closed. Its own growth is waited out, or
        // the scale read below would still be that of the opening.
        if (row.change == Change::closeDetail) {
            content.state().select(first);
            ASSERT_TRUE(waitUntil([&] { return !content.bodyTransitionRunning(); }, 3000)) << row.name;
        }
        switch (row.change) {
        case Change::openDetail:
            content.state().select(first);
            break;
        case Change::closeDetail:
            content.state().select(std::nullopt);
            break;
        case Change::askQuestion:
            content.state().requestConfirmation(ClipboardManagerConfirmation::clear);
            break;
        }
        // Read before the event loop turns, so this is the scale at the very start: 0.97 for a
        // detail, 1 for the rest.
        EXPECT_NEAR(content.bodyScale(), row.startScale, 1e-9) << row.name;
        // Just the row that starts at 0.97 has something to grow; the others are at their end
        // already.
        if (row.startScale < 1) {
            // On its way in it has grown past where it began (the spring may
            // overshoot its end by a hair).
            ASSERT_TRUE(waitUntil([&] { return content.bodyOpacity() >= 0.5; }, 3000)) << row.name;
            EXPECT_GT(content.bodyScale(), 0.97) << row.name;
            EXPECT_LT(content.bodyScale(), 1.001) << row.name;
        }
        ASSERT_TRUE(waitUntil([&] { return !content.bodyTransitionRunning(); }, 3000)) << row.name;
        // Whatever the spring does on the way, it has to settle on exactly 1, or the text would
        // stay slightly scaled.
        EXPECT_NEAR(content.bodyScale(), 1, 1e-9) << row.name;
    }
}

// Removing the first clip moves the third card from 186 to 93. The same card object has to survive
// the change, since a new one would have no old place to slide from.
TEST(NotchClipboardContent, CardsSlideToTheirNewPlacesWhenAClipGoesUnlessMotionIsReduced)
{
    struct Row {
        const char* name;
        bool reduceMotion;
        bool slides;
    };
    for (const Row& row : {Row{"standard motion", false, true}, Row{"reduced motion", true, false}}) {
        ClipboardViewsHarness harness(mixedClips());
        MemorySystemAppearance appearance;
        AppearanceSettings settings;
        settings.reduceMotion = row.reduceMotion;
        appearance.set(settings);
        NotchClipboardContentEnvironment environment;
        environment.appearance = &appearance;
        NotchClipboardContent content(*harness.service, false, {}, [] {}, [] {}, environment);
        content.setFixedSize(384, 164);
        content.show();
        // The id and the card are both taken before the removal, which moves this clip from index
        // 2 to index 1.
        const QUuid third = harness.service->items().at(2).id;
        NotchClipboardCard* card = content.card(third);
        ASSERT_NE(card, nullptr) << row.name;
        // The third card stands two steps of 93 points in.
        EXPECT_EQ(card->x(), 186) << row.name;
        harness.service->remove(harness.service->items().at(0).id);
        ASSERT_EQ(content.card(third), card) << row.name;
        // One step in is its new place: reached at once, or after a slide.
        EXPECT_EQ(card->x() != 93, row.slides) << row.name;
        // With reduced motion this is true at the first look. With standard motion it waits for
        // the slide, which has to end on exactly 93.
        EXPECT_TRUE(waitUntil([&] { return card->x() == 93; }, 2000)) << row.name;
    }
}
