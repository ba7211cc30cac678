// The top of the history screen: the pause button and the options while
// history is on, pausing with the pasteboard of the click as baseline, the
// search box's focus and clear buttons and key hint, Ctrl+F, and the category
// row falling back to its compact form in a narrow window.

#include "clipboard/views/ClipboardManagerCategories.h"
#include "clipboard/views/ClipboardManagerOptions.h"
#include "clipboard/views/ClipboardManagerView.h"
#include "clipboard/views/ClipboardViewsHarness.h"
#include "devtools/fixtures/ClipboardManagerPreviewFixture.h"
#include "widgets/kit/CompanionControlStyle.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace header_test {

// The two texts share no word, so a query such as "sec" matches one clip only. Together they make
// the "History 2" of the category row.
QList<ClipboardManagerItem> twoClips()
{
    return {textClip(QStringLiteral("first"), 2), textClip(QStringLiteral("second"), 1)};
}

} // namespace header_test

using namespace header_test;

// Both directions of the button are pressed on one view, so the second row starts from the state
// the first one left; their order matters.
TEST(ClipboardManagerHeader, PauseTogglesWithTheBaselineOfEachClick)
{
    ClipboardViewsHarness harness(twoClips());
    ClipboardManagerService& service = *harness.service;
    ClipboardManagerView view(service, std::nullopt);
    view.show();
    struct Row {
        const char* name;
        bool pausedAfter;
        const char* label;
        const char* symbol;
        const char* status;
    };
    // The state before any click, so that the changes in the rows are real changes.
    EXPECT_EQ(view.pauseButton()->text(), QStringLiteral("Pause"));
    EXPECT_EQ(view.pauseButton()->symbol(), QStringLiteral("pause"));
    EXPECT_EQ(view.pauseButton()->objectName(), QStringLiteral("clipboard.pause"));
    for (const Row& row : {Row{"pause", true, "Resume", "play.fill", "History paused"},
                           Row{"resume", false, "Pause", "pause", "History resumed"}}) {
        // Something is copied just before each click; it is never captured.
        harness.pasteboard.setContent({{{QStringLiteral("text/plain"), QByteArray(row.name)}}});
        QTest::mouseClick(view.pauseButton(), Qt::LeftButton);
        EXPECT_EQ(service.paused(), row.pausedAfter) << row.name;
        // The service must take the pasteboard's count at the click as already seen. With an older
        // count, the text set just above would look new and be captured once history resumes.
        EXPECT_EQ(service.observedCount(), harness.pasteboard.changeCount()) << row.name;
        EXPECT_EQ(view.pauseButton()->text(), QString::fromLatin1(row.label)) << row.name;
        EXPECT_EQ(view.pauseButton()->symbol(), QString::fromLatin1(row.symbol)) << row.name;
        EXPECT_EQ(service.status(), QString::fromLatin1(row.status)) << row.name;
    }

    // This service is built from the fixture's clips alone, with no test pasteboard behind it.
    // Pausing must still work, and the observed count must be 0.
    ClipboardManagerService preview(ClipboardManagerPreviewFixture::items());
    ClipboardManagerView previewView(preview, std::nullopt);
    previewView.togglePause();
    EXPECT_TRUE(preview.paused());
    EXPECT_EQ(preview.observedCount(), 0);
}

// Switching history off hides the controls but keeps the view and its state, so switching it on
// again brings back the same search.
TEST(ClipboardManagerHeader, HistoryOffLeavesOnlyTheTitle)
{
    ClipboardViewsHarness harness(twoClips());
    ClipboardManagerService& service = *harness.service;
    ClipboardManagerView view(service, std::nullopt);
    // isVisible() is true only for widgets whose window is shown, so without this call the checks
    // below could not tell hidden from shown.
    view.show();
    // Set before the switch, to values other than the defaults, so that a view that reset itself
    // would be noticed at the end.
    view.setQuery(QStringLiteral("first"));
    view.setCategory(ClipboardManagerCategory::text);
    EXPECT_TRUE(view.pauseButton()->isVisible());
    EXPECT_TRUE(view.options()->isVisible());
    service.disableHistory(0);
    EXPECT_FALSE(view.pauseButton()->isVisible());
    EXPECT_FALSE(view.options()->isVisible());
    EXPECT_FALSE(view.searchField()->isVisible());
    // The header itself stays, although the buttons and the search box are gone.
    EXPECT_TRUE(view.header()->isVisible());
    service.enableHistory(0);
    EXPECT_TRUE(view.pauseButton()->isVisible());
    EXPECT_TRUE(view.searchField()->isVisible());
    // The view's state outlived the switch.
    EXPECT_EQ(view.query(), QStringLiteral("first"));
    EXPECT_EQ(view.category(), ClipboardManagerCategory::text);
}

// The clear button and the key hint take turns: an empty query shows the hint, any other the clear
// button.
TEST(ClipboardManagerHeader, TheSearchBoxSwapsClearButtonAndKeyHintAndFocusesOnRequest)
{
    ClipboardViewsHarness harness(twoClips());
    ClipboardManagerView view(*harness.service, std::nullopt);
    view.resize(1080, 580);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.focusButton()->accessibleName(), QStringLiteral("Focus clipboard search"));
    EXPECT_EQ(view.focusButton()->toolTip(), QStringLiteral("Search clipboard history (Ctrl+F)"));
    EXPECT_EQ(view.keyHint()->text(), QStringLiteral("Ctrl F"));
    EXPECT_TRUE(view.keyHint()->isVisible());
    EXPECT_FALSE(view.clearButton()->isVisible());

    view.setQuery(QStringLiteral("sec"));
    EXPECT_TRUE(view.clearButton()->isVisible());
    EXPECT_FALSE(view.keyHint()->isVisible());
    EXPECT_EQ(view.clearButton()->accessibleName(), QStringLiteral("Clear search"));
    // Clearing must neither give the search the keyboard nor take it away, so the state is
    // compared with the one before the click and not with a fixed value.
    const bool focusedBefore = view.searchFocused();
    QTest::mouseClick(view.clearButton(), Qt::LeftButton);
    EXPECT_TRUE(view.query().isEmpty());
    EXPECT_EQ(view.searchFocused(), focusedBefore);
    EXPECT_TRUE(view.keyHint()->isVisible());

    // Ctrl+F with a clip open closes it and focuses the search.
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // Opens a clip, so that Ctrl+F has something to close. The check below makes sure the focus
    // has yet to move, or the wait would prove nothing.
    view.select(view.filtered().first().id);
    ASSERT_FALSE(view.searchFocused());
    QTest::keyClick(&view, Qt::Key_F, Qt::ControlModifier);
    // A button's shortcut presses it visibly, a moment later.
    EXPECT_TRUE(waitUntil([&] { return view.searchFocused(); }));
    // Two separate selections: the open clip is given up, and the highlight for the arrows appears
    // with the focus.
    EXPECT_FALSE(view.selectedID());
    EXPECT_TRUE(view.keyboardSelectionID().has_value());
}

TEST(ClipboardManagerHeader, TheCategoryRowFallsBackToCompactWhenNarrow)
{
    struct Row {
        const char* name;
        int width;
        bool wide;
    };
    // One width on each side of the point where the row changes its form. The compact form also
    // drops the "newest first" label.
    for (const Row& row : {Row{"wide window", 1080, true}, Row{"narrow window", 520, false}}) {
        ClipboardViewsHarness harness(twoClips());
        ClipboardManagerView view(*harness.service, std::nullopt);
        // Sized before it is shown, so the first layout already has the width under test.
        view.resize(row.width, 580);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        EXPECT_EQ(view.wideCategories(), row.wide) << row.name;
        EXPECT_EQ(view.categories()->compact(), !row.wide) << row.name;
        EXPECT_EQ(view.newestFirst()->isVisible(), row.wide) << row.name;
        EXPECT_EQ(view.categories()->button(ClipboardManagerCategory::all)->labelText(), QStringLiteral("History 2"))
            << row.name;
        // A choice in the row shown reaches the view.
        QTest::mouseClick(view.categories()->button(ClipboardManagerCategory::text), Qt::LeftButton);
        EXPECT_EQ(view.category(), ClipboardManagerCategory::text) << row.name;
        // The row only reports a press and waits to be told its selection. This passes only if the
        // view took the choice and handed it back.
        EXPECT_EQ(view.categories()->selection(), ClipboardManagerCategory::text) << row.name;
    }
}
