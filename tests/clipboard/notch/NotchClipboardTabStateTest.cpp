// The notch clipboard tab's state: filtering, the keyboard highlight and its
// keys, the Escape ladder, marks, the copied mark, inline confirmations with
// their baselines, and what happens when clips leave or the tab goes away.

#include "clipboard/notch/NotchClipboardTabState.h"
#include "clipboard/views/ClipboardViewsHarness.h"

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::ClipboardViewsHarness;
using pierlane::testsupport::imageClip;
using pierlane::testsupport::linkClip;
using pierlane::testsupport::textClip;

namespace notch_tab_state_test {

// Newest first: alpha, beta, gamma, a picture, delta.
QList<ClipboardManagerItem> five()
{
    // The order fixes the indexes used throughout: id(0) is alpha, id(1) beta, id(2) gamma, id(3)
    // the picture and id(4) delta. The words matter as well: "ta" occurs in beta and delta, so a
    // search for it leaves two clips.
    return {textClip(QStringLiteral("alpha"), 10), textClip(QStringLiteral("beta"), 20),
            textClip(QStringLiteral("gamma"), 30), imageClip(6, 4, 40), textClip(QStringLiteral("delta"), 50)};
}

// The member order matters. The state gets a reference to the harness's service and a callback
// that writes to collapses, so both are declared before it: they are built first and destroyed
// after it.
struct Tab {
    explicit Tab(const QList<ClipboardManagerItem>& items = five(), bool preview = false)
        : harness(items)
        , state(*harness.service, preview, [this] { ++collapses; })
    {
    }
    // Looks the index up in the service's list as it is now, so the same index names another clip
    // after a removal. Keep the id in a variable when it is needed past that point.
    QUuid id(int index) const { return harness.service->items().at(index).id; }
    ClipboardViewsHarness harness;
    int collapses = 0;
    NotchClipboardTabState state;
};

} // namespace notch_tab_state_test

using namespace notch_tab_state_test;

TEST(NotchClipboardTabState, TheListFollowsCategoryAndQuery)
{
    struct Row {
        ClipboardManagerCategory category;
        const char* query;
        int count;
    };
    // Category and query apply together: "alpha" under the image category finds nothing, although
    // the clip exists. "ALPHA" finds alpha, so letter case does not count.
    for (const Row& row : {Row{ClipboardManagerCategory::all, "", 5}, Row{ClipboardManagerCategory::text, "", 4},
                           Row{ClipboardManagerCategory::image, "", 1}, Row{ClipboardManagerCategory::link, "", 0},
                           Row{ClipboardManagerCategory::all, "ALPHA", 1}, Row{ClipboardManagerCategory::all, "ta", 2},
                           // The kind's name is searched too: every text clip holds "Text".
                           Row{ClipboardManagerCategory::all, "ext", 4},
                           Row{ClipboardManagerCategory::image, "alpha", 0}}) {
        Tab tab;
        tab.state.setCategory(row.category);
        tab.state.setQuery(QString::fromLatin1(row.query));
        EXPECT_EQ(tab.state.filtered().size(), row.count) << row.query;
    }
    // In preview mode the list stays empty although the service behind it holds the same five
    // clips, and the tab reports that it takes no input.
    Tab preview(five(), true);
    EXPECT_TRUE(preview.state.filtered().isEmpty());
    EXPECT_FALSE(preview.state.interactive());
}

TEST(NotchClipboardTabState, ArrowsMoveTheHighlightWithoutWrapping)
{
    struct Row {
        const char* name;
        std::vector<int> steps;
        int expected; // index into the list
    };
    // With no highlight, a step down enters at index 0 and a step up at index 4. "Down at the
    // last" gets there by -1 first; the following +1 then stays at 4 and does not wrap to 0.
    const Row rows[] = {
        {"down from nothing", {1}, 0},
        {"up from nothing", {-1}, 4},
        {"up at the first", {1, -1}, 0},
        {"down at the last", {-1, 1}, 4},
        {"down twice", {1, 1}, 1},
    };
    for (const Row& row : rows) {
        Tab tab;
        for (int step : row.steps)
            tab.state.move(step);
        EXPECT_EQ(tab.state.highlightedID(), tab.id(row.expected)) << row.name;
    }
    // A tab that is not live ignores the arrow: the same step would highlight alpha on a live one.
    Tab off;
    off.state.setLive(false);
    off.state.move(1);
    EXPECT_FALSE(off.state.highlightedID());
}

TEST(NotchClipboardTabState, ReturnCopiesTheHighlightOrTheFirstListedClip)
{
    {
        // No arrow was pressed, so submit falls back to the first listed clip, alpha.
        Tab tab;
        tab.state.submit();
        EXPECT_EQ(tab.state.copiedID(), tab.id(0));
        EXPECT_EQ(tab.harness.service->status(), QStringLiteral("Copied"));
    }
    {
        Tab tab;
        // Two steps put the highlight on beta, at index 1, so that the result differs from the
        // fallback to the first clip.
        tab.state.move(1);
        tab.state.move(1);
        tab.state.submit();
        EXPECT_EQ(tab.state.copiedID(), tab.id(1));
        // Another status ends the copied mark.
        tab.harness.service->remove(tab.id(4));
        // The clip removed was delta and not the copied beta, so the mark ends because the status
        // changed and not because its own clip left.
        EXPECT_FALSE(tab.state.copiedID());
    }
    {
        Tab tab;
        // With an empty result there is no clip to fall back to. Submit then copies nothing and
        // leaves the service without a status.
        tab.state.setQuery(QStringLiteral("nothing like this"));
        tab.state.submit();
        EXPECT_FALSE(tab.state.copiedID());
        EXPECT_FALSE(tab.harness.service->status());
    }
}

TEST(NotchClipboardTabState, TypingMovesTheHighlightToTheFirstResultAndClearsTheMarks)
{
    Tab tab;
    tab.state.toggle(tab.id(2));
    // One step up from nothing highlights delta. It also matches "ta" and stays listed, so finding
    // beta highlighted afterwards shows that a new query resets the highlight even when the old
    // one could have been kept.
    tab.state.move(-1);
    tab.state.setQuery(QStringLiteral("ta"));
    EXPECT_TRUE(tab.state.markedIDs().isEmpty());
    EXPECT_EQ(tab.state.highlightedID(), tab.id(1)); // beta is the first with "ta"
}

TEST(NotchClipboardTabState, EscapeClimbsTheLadderOneStepAtATime)
{
    Tab tab;
    // The query has to come first, because setting it clears the marks. The lines after it add a
    // mark, an open detail and a pending confirmation, which gives Escape something to undo on
    // every rung.
    tab.state.setQuery(QStringLiteral("a"));
    tab.state.toggle(tab.id(0));
    tab.state.select(tab.id(1));
    // Clearing is a telling choice here: had Escape confirmed it, the five clips would be missing
    // at the end of the test.
    tab.state.requestConfirmation(ClipboardManagerConfirmation::clear);
    struct Step {
        const char* name;
        bool confirmation;
        bool detail;
        bool marks;
        bool query;
        int collapses;
    };
    // Each row holds the whole state after one more Escape on the same tab. One thing changes per
    // row and the rest must stand, so a press that undid two things at once would fail.
    const Step steps[] = {
        {"closes the confirmation", false, true, true, true, 0},
        {"closes the detail", false, false, true, true, 0},
        {"clears the marks", false, false, false, true, 0},
        {"clears the query", false, false, false, false, 0},
        {"collapses the notch", false, false, false, false, 1},
    };
    for (const Step& step : steps) {
        tab.state.exitCommand();
        EXPECT_EQ(bool(tab.state.confirmation()), step.confirmation) << step.name;
        EXPECT_EQ(bool(tab.state.selectedID()), step.detail) << step.name;
        EXPECT_EQ(!tab.state.markedIDs().isEmpty(), step.marks) << step.name;
        EXPECT_EQ(!tab.state.query().isEmpty(), step.query) << step.name;
        EXPECT_EQ(tab.collapses, step.collapses) << step.name;
    }
    // Nothing was performed on the way.
    EXPECT_EQ(tab.harness.service->items().size(), 5);
}

TEST(NotchClipboardTabState, EscapeInTheSearchFieldClearsTheTextOrCollapses)
{
    Tab tab;
    tab.state.setSearchFocused(true);
    tab.state.setQuery(QStringLiteral("alp"));
    // The first cancel finds text, empties it and keeps the focus in the field. The second finds
    // the field empty, so it gives up the focus and collapses the notch once.
    tab.state.cancel();
    EXPECT_TRUE(tab.state.query().isEmpty());
    EXPECT_TRUE(tab.state.searchFocused());
    EXPECT_EQ(tab.collapses, 0);
    tab.state.cancel();
    EXPECT_FALSE(tab.state.searchFocused());
    EXPECT_EQ(tab.collapses, 1);
}

TEST(NotchClipboardTabState, MarksSelectAllAndRemoveWithoutAsking)
{
    Tab tab;
    tab.state.toggle(tab.id(4)); // delta, listed below
    tab.state.setCategory(ClipboardManagerCategory::all);
    // Select all ends with all five marked. Called again, when everything listed is marked
    // already, it clears them.
    tab.state.toggleAll();
    EXPECT_EQ(tab.state.markedIDs().size(), 5);
    tab.state.toggleAll();
    EXPECT_TRUE(tab.state.markedIDs().isEmpty());

    // Marks outside the visible list are dropped by select all.
    tab.state.toggle(tab.id(3));
    tab.state.setQuery(QStringLiteral("alpha")); // clears marks
    tab.state.toggle(tab.id(0));
    // Toggle takes an id even when the filter hides its clip, so the marks are now alpha and beta
    // while the list shows alpha alone.
    tab.state.toggle(tab.id(1)); // beta is not listed now
    // The marks become the listed clips. The one listed clip was marked already, yet the hidden
    // beta keeps this from counting as "all marked", so alpha stays and beta goes.
    tab.state.toggleAll();
    EXPECT_EQ(tab.state.markedIDs(), QSet<QUuid>{tab.id(0)});

    tab.state.setQuery(QString());
    EXPECT_TRUE(tab.state.markedIDs().isEmpty());
    tab.state.toggle(tab.id(0));
    tab.state.toggle(tab.id(2));
    // A copy taken before the removal, which empties the marks; the loop below needs the ids to
    // check that exactly these clips left.
    const QSet<QUuid> marked = tab.state.markedIDs();
    tab.state.removeMarked();
    EXPECT_TRUE(tab.state.markedIDs().isEmpty());
    EXPECT_EQ(tab.harness.service->items().size(), 3);
    for (const ClipboardManagerItem& item : tab.harness.service->items())
        EXPECT_FALSE(marked.contains(item.id));
}

TEST(NotchClipboardTabState, ViewSelectionOpensOnlyASingleMarkedClip)
{
    Tab tab;
    tab.state.toggle(tab.id(0));
    tab.state.toggle(tab.id(1));
    // With two marks there is no single clip to open, so the call changes nothing.
    tab.state.viewSelection();
    EXPECT_FALSE(tab.state.selectedID());
    // A second toggle takes the mark off beta and leaves alpha as the single one. Opening it
    // passes the selection on to the service too and keeps the mark.
    tab.state.toggle(tab.id(1));
    tab.state.viewSelection();
    EXPECT_EQ(tab.state.selectedID(), tab.id(0));
    EXPECT_EQ(tab.harness.service->selectedID(), tab.id(0));
    EXPECT_EQ(tab.state.markedIDs(), QSet<QUuid>{tab.id(0)});
}

TEST(NotchClipboardTabState, AClipThatLeavesTakesItsDetailMarkAndHighlight)
{
    Tab tab;
    // Kept before the removal, since id(1) would name gamma afterwards.
    const QUuid gone = tab.id(1);
    tab.state.move(1);
    tab.state.move(1); // highlight on beta
    tab.state.toggle(gone);
    // The second mark is the control: alpha's must survive when beta's goes.
    tab.state.toggle(tab.id(0));
    tab.state.select(gone);
    tab.state.remove(gone);
    EXPECT_FALSE(tab.state.selectedID());
    EXPECT_EQ(tab.state.markedIDs(), QSet<QUuid>{tab.id(0)});
    // Cleared, not moved to a neighbour.
    EXPECT_FALSE(tab.state.highlightedID());
}

TEST(NotchClipboardTabState, ConfirmationsPerformOnlyWhenConfirmedAndTakeThePasteboardAsSeen)
{
    struct Row {
        ClipboardManagerConfirmation request;
        bool confirm;
        qsizetype left;
        bool enabled;
    };
    // Disabling also empties the history, so its row expects 0 clips and the service switched off,
    // while clearing leaves it on.
    for (const Row& row : {Row{ClipboardManagerConfirmation::clear, false, 5, true},
                           Row{ClipboardManagerConfirmation::clear, true, 0, true},
                           Row{ClipboardManagerConfirmation::disable, true, 0, false}}) {
        Tab tab;
        tab.state.setSearchFocused(true);
        // Content is put on the pasteboard before the question is asked, so there is something
        // that a confirmation must count as seen.
        tab.harness.pasteboard.setContent({{{QStringLiteral("text/plain"), QByteArray("on the pasteboard")}}});
        tab.state.requestConfirmation(row.request);
        EXPECT_FALSE(tab.state.searchFocused());
        if (row.confirm)
            tab.state.confirm();
        else
            tab.state.dismissConfirmation();
        EXPECT_FALSE(tab.state.confirmation());
        EXPECT_EQ(tab.harness.service->items().size(), row.left);
        EXPECT_EQ(tab.harness.service->enabled(), row.enabled);
        if (row.confirm) {
            // After a confirmed action the service's observed count has caught up with the
            // pasteboard's, so what lies there already is not a new change for it. A dismissed
            // request makes no such promise, so it is not checked.
            EXPECT_EQ(tab.harness.service->observedCount(), tab.harness.pasteboard.changeCount());
        }
    }
}

TEST(NotchClipboardTabState, LeavingTheScreenOrGoingStillDropsTheTransientState)
{
    // Hiding the tab and switching it off are separate calls that must drop the same state, so
    // both go through the same checks.
    for (bool viaLive : {false, true}) {
        Tab tab;
        tab.state.setQuery(QStringLiteral("a"));
        tab.state.toggle(tab.id(0));
        tab.state.select(tab.id(2));
        tab.state.requestConfirmation(ClipboardManagerConfirmation::previews);
        if (viaLive)
            tab.state.setLive(false);
        else
            tab.state.hidden();
        EXPECT_FALSE(tab.state.confirmation()) << viaLive;
        EXPECT_TRUE(tab.state.markedIDs().isEmpty()) << viaLive;
        EXPECT_FALSE(tab.state.selectedID()) << viaLive;
        // The detail was selected in the service as well, and a selection left there would outlive
        // the tab's own.
        EXPECT_FALSE(tab.harness.service->selectedID()) << viaLive;
        // The search survives.
        EXPECT_EQ(tab.state.query(), QStringLiteral("a")) << viaLive;
    }
}
