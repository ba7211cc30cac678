// The history screen's state: filtering by category and words, the arrow-key
// highlight, Return and the Escape ladder, and its reactions to the history,
// the status line, the query, the category, the search focus and the window
// becoming key.

#include "clipboard/views/ClipboardManagerCard.h"
#include "clipboard/views/ClipboardManagerCategories.h"
#include "clipboard/views/ClipboardManagerDetail.h"
#include "clipboard/views/ClipboardManagerView.h"
#include "clipboard/views/ClipboardViewsHarness.h"
#include "platform/AppNotifications.h"
#include "widgets/kit/DeskToolWorkspace.h"

#include <QLabel>
#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace view_test {

using Category = ClipboardManagerCategory;

// Newest first: a text, a link, a picture, a file list and an older text.
QList<ClipboardManagerItem> sampleClips()
{
    // Tests name clips by their position here, 0 to 4. The word alpha sits in three different
    // places: the text of clip 0, the host of clip 1 and the file name of clip 3. Changing a clip
    // or the order shifts the expected indexes in nearly every table below.
    return {textClip(QStringLiteral("Alpha beta notes"), 10), linkClip(QStringLiteral("https://alpha.example.com/x"), 20),
            imageClip(20, 10, 30), fileClip({QStringLiteral("file:///srv/alpha-report.pdf")}, 40),
            textClip(QStringLiteral("Gamma résumé"), 50)};
}

// One history screen with its own service, pasteboard and notification hub, so nothing a test does
// reaches another Screen. Results are read as indexes into the starting history instead of as
// random ids.
struct Screen {
    explicit Screen(const QList<ClipboardManagerItem>& clips = sampleClips())
        : harness(clips)
    {
        ClipboardManagerViewEnvironment env;
        // The view gets the fixture's own hub, which lets a test post a notice and see only this
        // view react.
        env.notifications = &notifications;
        view = std::make_unique<ClipboardManagerView>(*harness.service, std::nullopt, env);
        view->resize(1080, 580);
        // The ids are copied once, at the start, so an index still means the same clip after the
        // service has removed some.
        for (const ClipboardManagerItem& item : harness.service->items())
            ids.append(item.id);
    }

    // The visible clips as indexes into the history.
    QList<int> visible() const
    {
        QList<int> list;
        // A clip that was not in the starting history would show up as -1, since indexOf finds no
        // match for it.
        for (const ClipboardManagerItem& item : view->filtered())
            list.append(int(ids.indexOf(item.id)));
        return list;
    }
    std::optional<int> highlight() const
    {
        // No highlight becomes an empty optional, so a table row can expect std::nullopt. Without
        // this check the dereference below would read an empty value.
        if (!view->keyboardSelectionID())
            return std::nullopt;
        return int(ids.indexOf(*view->keyboardSelectionID()));
    }

    // Members are destroyed from last to first, so the view goes before the notifications and the
    // service it was built on. Keep the view declared after both.
    ClipboardViewsHarness harness;
    AppNotifications notifications;
    std::unique_ptr<ClipboardManagerView> view;
    QList<QUuid> ids;
};

} // namespace view_test

using namespace view_test;

TEST(ClipboardManagerView, FiltersByCategoryThenByEveryWordInHistoryOrder)
{
    struct Row {
        const char* name;
        Category category;
        const char* query;
        QList<int> visible;
    };
    // The category and the words must both match. For "ALPHA" within texts, the word matches clips
    // 0, 1 and 3, the category allows 0 and 4, and only 0 is left. Case and accents are ignored,
    // and a query of spaces filters nothing.
    const Row rows[] = {
        {"everything", Category::all, "", {0, 1, 2, 3, 4}},
        {"texts", Category::text, "", {0, 4}},
        {"images", Category::image, "", {2}},
        {"links", Category::link, "", {1}},
        {"files", Category::file, "", {3}},
        {"one word everywhere", Category::all, "alpha", {0, 1, 3}},
        {"word and category", Category::text, "ALPHA", {0}},
        {"two words", Category::all, "alpha notes", {0}},
        {"accent folded", Category::all, "resume", {4}},
        {"kind name", Category::all, "image", {2}},
        {"host", Category::link, "example.com", {1}},
        {"file name", Category::file, "report", {3}},
        {"nothing", Category::all, "zebra", {}},
        {"spaces only", Category::image, "   ", {2}},
    };
    for (const Row& row : rows) {
        // A new screen for each row, so that the category and the query of one row cannot narrow
        // the next.
        Screen screen;
        screen.view->setCategory(row.category);
        screen.view->setQuery(QString::fromUtf8(row.query));
        // Whole lists are compared, so a right set of clips in the wrong order fails too.
        EXPECT_EQ(screen.visible(), row.visible) << row.name;
        // The library counts as empty when the filter leaves nothing, even though the history
        // itself still holds five clips.
        EXPECT_EQ(screen.view->library(), row.visible.isEmpty() ? ClipboardManagerView::Library::empty
                                                                : ClipboardManagerView::Library::cards)
            << row.name;
        EXPECT_EQ(screen.view->cards().size(), row.visible.size()) << row.name;
    }
}

TEST(ClipboardManagerView, ClipsAreFoldedForTheSearchBeforeTheFirstKeystroke)
{
    Screen screen;
    ClipboardManagerView& view = *screen.view;
    // Between turns of the event loop, one clip at a time.
    EXPECT_LT(view.searchFolds(), 5u);
    // The folding goes on as the event loop turns, so the test has to wait for the count to reach
    // the five clips. It reaches it here with no query set.
    ASSERT_TRUE(waitUntil([&] { return view.searchFolds() == 5u; }));
    view.setQuery(QStringLiteral("alpha"));
    view.setQuery(QStringLiteral("alpha beta"));
    // Two queries over five clips leave the count at 5, so both use the folded text made earlier.
    // Folding again on each keystroke would push the count past 5.
    EXPECT_EQ(view.searchFolds(), 5u);
}

TEST(ClipboardManagerView, ArrowsMoveTheHighlightWithoutWrapping)
{
    struct Row {
        const char* name;
        QList<int> steps;
        std::optional<int> highlight;
    };
    // With no highlight, a step down starts at the first clip and a step up at the last. Seven
    // steps down over five clips go 0, 1, 2, 3, 4 and then stay at 4.
    const Row rows[] = {
        {"down from nothing", {+1}, 0},
        {"up from nothing", {-1}, 4},
        {"down twice", {+1, +1}, 1},
        {"up at the top stays", {+1, -1}, 0},
        {"down at the bottom stays", {-1, +1}, 4},
        {"down past the end", {+1, +1, +1, +1, +1, +1, +1}, 4},
    };
    for (const Row& row : rows) {
        Screen screen;
        for (int step : row.steps)
            screen.view->move(step);
        EXPECT_EQ(screen.highlight(), row.highlight) << row.name;
    }

    // An empty list keeps the highlight empty.
    Screen empty(QList<ClipboardManagerItem>{});
    // Both directions are tried, because with no clips neither the first nor the last position
    // exists to start from.
    empty.view->move(+1);
    empty.view->move(-1);
    EXPECT_FALSE(empty.view->keyboardSelectionID());
    EXPECT_EQ(empty.view->library(), ClipboardManagerView::Library::empty);
}

TEST(ClipboardManagerView, ReturnCopiesTheHighlightOrTheFirstVisibleClip)
{
    struct Row {
        const char* name;
        const char* query;
        QList<int> steps;
        const char* category; // raw value
        std::optional<int> copied;
    };
    // Changing the category puts the highlight on the first visible clip. In the fifth row Text
    // shows clips 0 and 4, the change highlights 0, one step down reaches 4, and Return copies 4.
    // Under "History" nothing changes, the highlight starts empty, and four steps reach only 3.
    const Row rows[] = {
        {"no highlight", "", {}, "History", 0},
        {"highlighted", "", {+1, +1, +1, +1}, "History", 3},
        {"highlighted last", "", {-1}, "History", 4},
        {"first of a category", "", {}, "Text", 0},
        {"highlighted within a category", "", {+1}, "Text", 4},
        {"nothing visible", "zebra", {}, "History", std::nullopt},
    };
    for (const Row& row : rows) {
        Screen screen;
        // The dereference relies on the row holding a valid raw value; a misspelt category in the
        // table would have nothing to dereference.
        screen.view->setCategory(*fromRawValue<Category>(QString::fromLatin1(row.category)));
        for (int step : row.steps)
            screen.view->move(step);
        // Setting the category it already has must leave the highlight alone. If it were reset
        // here, the fifth row would copy clip 0 instead of 4. The same holds for setting the empty
        // query again on the next line.
        screen.view->setCategory(*fromRawValue<Category>(QString::fromLatin1(row.category)));
        screen.view->setQuery(QString::fromLatin1(row.query));
        // Read after the setup and right before Return, so a higher count can only come from the
        // copy itself.
        const qint64 before = screen.harness.pasteboard.changeCount();
        const std::optional<QUuid> highlight = screen.view->keyboardSelectionID();
        const std::optional<QUuid> selected = screen.view->selectedID();
        screen.view->submit();
        if (!row.copied) {
            EXPECT_EQ(screen.harness.pasteboard.changeCount(), before) << row.name;
            EXPECT_FALSE(screen.view->copiedID()) << row.name;
            // Leaves before row.copied is dereferenced, which is undefined for an empty optional.
            continue;
        }
        const QUuid expected = screen.ids.at(*row.copied);
        EXPECT_EQ(screen.view->copiedID(), expected) << row.name;
        EXPECT_EQ(screen.harness.service->status(), QStringLiteral("Copied")) << row.name;
        EXPECT_GT(screen.harness.pasteboard.changeCount(), before) << row.name;
        // The highlight and the open clip stay; the copy adds no clip.
        EXPECT_EQ(screen.view->keyboardSelectionID(), highlight) << row.name;
        EXPECT_EQ(screen.view->selectedID(), selected) << row.name;
        EXPECT_EQ(screen.harness.service->items().size(), 5) << row.name;
    }
}

TEST(ClipboardManagerView, EscapeClosesTheClipThenClearsTheQueryThenLeavesTheField)
{
    Screen screen;
    ClipboardManagerView& view = *screen.view;
    view.setQuery(QStringLiteral("alpha"));
    view.select(screen.ids.at(1));
    ASSERT_TRUE(view.detailsPresented());
    EXPECT_FALSE(view.searchFocused());

    // Each Escape does one step. This one closes the clip and hands the focus to the search field,
    // while the query stays for the next press.
    view.exitCommand();
    EXPECT_FALSE(view.selectedID());
    EXPECT_FALSE(view.detailsPresented());
    EXPECT_TRUE(view.searchFocused());
    EXPECT_EQ(view.query(), QStringLiteral("alpha"));

    view.exitCommand();
    EXPECT_TRUE(view.query().isEmpty());
    EXPECT_TRUE(view.searchFocused());

    // With no clip open and no query left, the only thing still to give up is the focus.
    view.exitCommand();
    EXPECT_FALSE(view.searchFocused());

    // Escape in the field itself: the query first, then the focus; the open
    // clip is not its business.
    view.setSearchFocused(true);
    view.setQuery(QStringLiteral("x"));
    // The field's own Escape takes the same last two steps as exitCommand, one per press: first
    // the query goes and the focus stays, then the focus goes.
    view.cancelSearch();
    EXPECT_TRUE(view.query().isEmpty());
    EXPECT_TRUE(view.searchFocused());
    view.cancelSearch();
    EXPECT_FALSE(view.searchFocused());
}

TEST(ClipboardManagerView, OpeningAClipTakesTheFocusAndTheSearchTakesItBack)
{
    Screen screen;
    ClipboardManagerView& view = *screen.view;
    ClipboardManagerService& service = *screen.harness.service;
    view.setSearchFocused(true);
    view.select(screen.ids.at(2));
    // Opening a clip is also written to the service, which other screens share, so both selections
    // have to agree.
    EXPECT_EQ(service.selectedID(), screen.ids.at(2));
    EXPECT_FALSE(view.searchFocused());
    ASSERT_NE(view.detail(), nullptr);
    EXPECT_EQ(view.detail()->item().id, screen.ids.at(2));
    EXPECT_TRUE(view.workspace()->panelPresented());

    // Clicking into the field with no highlight: the clip closes and the
    // first visible clip is highlighted.
    Screen fresh;
    fresh.view->select(fresh.ids.at(3));
    // Opening a clip does not highlight it. This matters below, because the focus picks the first
    // visible clip only when there is no highlight yet.
    ASSERT_FALSE(fresh.view->keyboardSelectionID());
    fresh.view->setSearchFocused(true);
    EXPECT_FALSE(fresh.view->selectedID());
    EXPECT_FALSE(fresh.harness.service->selectedID());
    EXPECT_EQ(fresh.highlight(), 0);
    EXPECT_TRUE(fresh.view->searchFocused());

    // The workspace's dismissal closes the clip.
    view.select(screen.ids.at(0));
    // The signal is emitted by hand in place of a user's dismissal, so this covers the view's
    // reaction to it and not the workspace's own handling.
    emit view.workspace()->panelPresentedWritten(false);
    EXPECT_FALSE(view.selectedID());
}

TEST(ClipboardManagerView, QueryAndCategoryResetTheHighlightAndCloseAHiddenClip)
{
    struct Row {
        const char* name;
        int open;
        const char* query;
        Category category;
        bool stillOpen;
        std::optional<int> highlight;
    };
    // The highlight goes to the first visible clip, even if the old one is still shown. In the
    // first row it stood on clip 1, "alpha" leaves 0, 1 and 3, and it ends on 0. With nothing
    // visible it is cleared.
    const Row rows[] = {
        {"query keeps a matching clip open", 0, "alpha", Category::all, true, 0},
        {"query hides the open clip", 4, "alpha", Category::all, false, 0},
        {"query matching nothing", 1, "zebra", Category::all, false, std::nullopt},
        {"category keeps its clip", 3, "", Category::file, true, 3},
        {"category hides the clip", 3, "", Category::link, false, 1},
    };
    for (const Row& row : rows) {
        Screen screen;
        // Two steps from no highlight land on clip 1, so the rows that expect 0 or 3 show a real
        // reset and not a highlight that never moved.
        screen.view->move(+1);
        screen.view->move(+1);
        screen.view->select(screen.ids.at(row.open));
        // An empty query marks a row that tests the category, so each row changes just one of the
        // two filters.
        if (QString::fromLatin1(row.query).isEmpty())
            screen.view->setCategory(row.category);
        else
            screen.view->setQuery(QString::fromLatin1(row.query));
        EXPECT_EQ(screen.view->selectedID().has_value(), row.stillOpen) << row.name;
        EXPECT_EQ(screen.highlight(), row.highlight) << row.name;
        // A clip closed by the filter must not stay selected in the service, and the focus goes
        // back to the search as it does when Escape closes a clip.
        if (!row.stillOpen) {
            EXPECT_FALSE(screen.harness.service->selectedID()) << row.name;
            EXPECT_TRUE(screen.view->searchFocused()) << row.name;
        }
    }
}

TEST(ClipboardManagerView, FollowsTheHistoryAndTheStatusLine)
{
    Screen screen;
    ClipboardManagerView& view = *screen.view;
    ClipboardManagerService& service = *screen.harness.service;

    // The copied mark lasts while the status says "Copied".
    view.copy(screen.ids.at(1));
    ASSERT_EQ(view.copiedID(), screen.ids.at(1));
    EXPECT_TRUE(view.card(screen.ids.at(1))->copied());
    service.copy(screen.ids.at(2)); // another screen copies: the status stays "Copied"
    // The mark follows the status text and not the pasteboard. It stays on clip 1 although clip 2
    // was copied last, because the status never stopped saying "Copied".
    EXPECT_EQ(view.copiedID(), screen.ids.at(1));
    // Pausing puts another text in the status line, and that alone takes the mark off both the
    // view and the card.
    service.setPaused(true, 0);
    EXPECT_FALSE(view.copiedID());
    EXPECT_FALSE(view.card(screen.ids.at(1))->copied());

    // Removing the copied clip clears the mark; removing the open clip closes it.
    service.setPaused(false, 0);
    view.copy(screen.ids.at(3));
    ASSERT_EQ(view.copiedID(), screen.ids.at(3));
    view.select(screen.ids.at(0));
    view.move(+1);
    // Clip 3 carries the mark while clip 0 is open, so this removal must clear the first and leave
    // the second untouched.
    service.remove(screen.ids.at(3));
    EXPECT_FALSE(view.copiedID());
    EXPECT_EQ(view.selectedID(), screen.ids.at(0));
    service.remove(screen.ids.at(0));
    EXPECT_FALSE(view.selectedID());
    EXPECT_FALSE(view.detailsPresented());
    // Two of the five clips are gone, and the list and its cards must both have followed without a
    // new query.
    EXPECT_EQ(view.filtered().size(), 3);
    EXPECT_EQ(view.cards().size(), 3);

    // A highlight whose clip goes is cleared, never moved elsewhere.
    view.setSearchFocused(false);
    Screen other;
    other.view->move(-1);
    ASSERT_EQ(other.highlight(), 4);
    other.harness.service->remove(other.ids.at(4));
    EXPECT_FALSE(other.view->keyboardSelectionID());
}

TEST(ClipboardManagerView, TheWindowBecomingKeyGivesTheServiceThisSelectionBack)
{
    Screen screen;
    ClipboardManagerView& view = *screen.view;
    ClipboardManagerService& service = *screen.harness.service;
    // The view keeps its own record of the open clip. The service's selection is cleared next, and
    // the view's record is what the notice brings back.
    view.select(screen.ids.at(2));
    // Another screen, or the window's closing, changed the service's selection.
    service.select(std::nullopt);
    screen.notifications.post(NotificationName::clipboardManagerBecameKey, QVariant());
    EXPECT_EQ(service.selectedID(), screen.ids.at(2));
    // Other notices are not for the view.
    service.select(screen.ids.at(0));
    screen.notifications.post(QStringLiteral("PierLane.openNotch"));
    // The view still has clip 2 open. Had it reacted to this notice it would have written 2 over
    // the service's 0.
    EXPECT_EQ(service.selectedID(), screen.ids.at(0));
}

TEST(ClipboardManagerView, TheWelcomeReplacesTheListWhileHistoryIsOffAndTurnsItOn)
{
    Screen screen;
    ClipboardManagerView& view = *screen.view;
    ClipboardManagerService& service = *screen.harness.service;
    // A child widget reports itself visible only once its window is shown, so the visibility
    // checks below need this.
    view.show();
    service.disableHistory(0);
    EXPECT_TRUE(view.welcome()->isVisible());
    EXPECT_FALSE(view.workspace()->isVisible());
    EXPECT_FALSE(view.searchField()->isVisible());
    EXPECT_TRUE(view.header()->isVisible());

    // What is on the pasteboard when history is turned on is never captured.
    screen.harness.pasteboard.setContent({{{QStringLiteral("text/plain"), QByteArray("secret")}}});
    auto* enable = view.welcome()->findChild<QAbstractButton*>(QStringLiteral("clipboard.enable"));
    ASSERT_NE(enable, nullptr);
    // Clicking the real button covers its connection to the service as well as the service's own
    // switch.
    QTest::mouseClick(enable, Qt::LeftButton);
    EXPECT_TRUE(service.enabled());
    // The present pasteboard change is recorded as already seen, so the text put there while
    // history was off is not taken as a new clip.
    EXPECT_EQ(service.observedCount(), screen.harness.pasteboard.changeCount());
    EXPECT_FALSE(view.welcome()->isVisible());
    EXPECT_TRUE(view.workspace()->isVisible());
    EXPECT_TRUE(view.searchFocused());
    // Neither the five sample clips nor the text on the pasteboard appear once history is on
    // again.
    EXPECT_EQ(view.library(), ClipboardManagerView::Library::empty);
}
