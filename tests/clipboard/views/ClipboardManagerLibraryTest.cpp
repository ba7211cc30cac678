// The lower pieces of the history screen: the empty state for each
// combination of history and query, the status line's summary, symbol and
// hint, which cards are drawn as selected, and the arrows scrolling the
// highlighted card to the middle only while the search has the keyboard, and
// the welcome's texts showing whole at the window's smallest and first size.

#include "clipboard/views/ClipboardLabelFit.h"
#include "clipboard/views/ClipboardManagerCard.h"
#include "clipboard/views/ClipboardManagerDetail.h"
#include "clipboard/views/ClipboardManagerView.h"
#include "clipboard/views/ClipboardViewsHarness.h"
#include "devtools/fixtures/ClipboardManagerPreviewFixture.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/NativeSymbol.h"

#include <QLabel>
#include <QAbstractButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace library_test {

using Category = ClipboardManagerCategory;

// The number given to each clip falls as its index rises: for a count of 3 the clips 0, 1 and 2
// get 3, 2 and 1. A count of 0 gives an empty history.
QList<ClipboardManagerItem> manyClips(int count)
{
    QList<ClipboardManagerItem> clips;
    for (int i = 0; i < count; ++i)
        clips.append(textClip(QStringLiteral("clip number %1").arg(i), count - i));
    return clips;
}

} // namespace library_test

using namespace library_test;

// Each row leaves the list without a card for a different reason and checks that the screen
// explains the right one.
TEST(ClipboardManagerLibrary, TheEmptyStateFollowsTheQueryAndTheHistory)
{
    struct Row {
        const char* name;
        bool clips;
        const char* query;
        Category category;
        const char* symbol;
        const char* title;
        const char* line;
        bool showAll;
    };
    // Two separate rules meet here. The symbol follows the query alone, so "abc" shows the
    // magnifying glass even over an empty history. The title, the line and the button follow the
    // history: with no clips at all there is nothing to show again, so the button stays away.
    const Row rows[] = {
        {"empty history", false, "", Category::all, "doc.on.clipboard", "Your next copy starts here",
         "Copy text, links, images or files to keep them close.", false},
        {"empty history with a query", false, "abc", Category::all, "magnifyingglass", "Your next copy starts here",
         "Copy text, links, images or files to keep them close.", false},
        {"no match", true, "zebra", Category::all, "magnifyingglass", "No matching clips",
         "Try another word or content type.", true},
        {"a category hides every clip", true, "", Category::image, "doc.on.clipboard", "No matching clips",
         "Try another word or content type.", true},
    };
    for (const Row& row : rows) {
        ClipboardViewsHarness harness(row.clips ? manyClips(2) : QList<ClipboardManagerItem>{});
        ClipboardManagerView view(*harness.service, std::nullopt);
        view.setCategory(row.category);
        view.setQuery(QString::fromLatin1(row.query));
        ASSERT_EQ(view.library(), ClipboardManagerView::Library::empty) << row.name;
        EXPECT_EQ(view.emptySymbol()->name(), QString::fromLatin1(row.symbol)) << row.name;
        EXPECT_EQ(view.emptyTitle()->text(), QString::fromLatin1(row.title)) << row.name;
        EXPECT_EQ(view.emptyLine()->text(), QString::fromLatin1(row.line)) << row.name;
        // The view is not shown yet, so isVisible() would be false for every button. isHidden()
        // tells whether the button itself was hidden.
        EXPECT_EQ(!view.showAllButton()->isHidden(), row.showAll) << row.name;
        if (row.showAll) {
            // Shown only now, because the click needs a button with its place in the layout.
            view.show();
            QTest::mouseClick(view.showAllButton(), Qt::LeftButton);
            // The button resets query and category together. Either could be what hid the clips,
            // as the last two rows show, and both clips must come back.
            EXPECT_TRUE(view.query().isEmpty()) << row.name;
            EXPECT_EQ(view.category(), Category::all) << row.name;
            EXPECT_EQ(view.cards().size(), 2) << row.name;
        }
    }
}

// A status of the service goes before the summary, which returns to counting clips against the cap
// when there is none.
TEST(ClipboardManagerLibrary, TheStatusLineShowsTheServicesStatusOrTheSummary)
{
    struct Row {
        const char* name;
        int clips;
        // Run after the view is built, so a line that was read just once at construction would
        // fail.
        std::function<void(ClipboardManagerService&)> act;
        const char* text;
        const char* symbol;
    };
    // Changing the cap leaves the summary in place with its new number, while pausing and copying
    // replace it. Only the paused row changes the symbol; "Copied" keeps the drive.
    const Row rows[] = {
        {"empty", 0, [](ClipboardManagerService&) {}, "Saved on this computer · 0 of 50 clips", "internaldrive"},
        {"one clip, no singular", 1, [](ClipboardManagerService&) {}, "Saved on this computer · 1 of 50 clips",
         "internaldrive"},
        {"another cap", 3, [](ClipboardManagerService& s) { s.setHistoryCap(25); },
         "Saved on this computer · 3 of 25 clips", "internaldrive"},
        {"paused", 3, [](ClipboardManagerService& s) { s.setPaused(true, 0); }, "History paused", "pause"},
        {"copied", 3, [](ClipboardManagerService& s) { s.copy(s.items().first().id); }, "Copied", "internaldrive"},
    };
    for (const Row& row : rows) {
        ClipboardViewsHarness harness(manyClips(row.clips));
        ClipboardManagerView view(*harness.service, std::nullopt);
        row.act(*harness.service);
        // The summary holds a middle dot, two bytes in UTF-8. Read as Latin-1 it would become two
        // characters and never match.
        EXPECT_EQ(view.statusLine()->text(), QString::fromUtf8(row.text)) << row.name;
        EXPECT_EQ(view.statusLine()->objectName(), QStringLiteral("clipboard.status"));
        EXPECT_EQ(view.statusSymbol()->name(), QString::fromLatin1(row.symbol)) << row.name;
    }

    ClipboardViewsHarness harness(manyClips(1));
    ClipboardManagerView view(*harness.service, std::nullopt);
    EXPECT_EQ(view.hintLine()->text(), QStringLiteral("Click to copy · Drag to another app"));
    // The hint depends on whether the search has the keyboard: mouse advice without it, key advice
    // with it.
    view.setSearchFocused(true);
    EXPECT_EQ(view.hintLine()->text(), QStringLiteral("↑↓ Browse · Return to copy"));
}

// Two different things draw a card as selected: being the open clip, or being highlighted while
// the search has the focus.
TEST(ClipboardManagerLibrary, TheOpenClipAndTheFocusedHighlightAreDrawnAsSelected)
{
    ClipboardViewsHarness harness(manyClips(4));
    ClipboardManagerView view(*harness.service, std::nullopt);
    // Reads the cards anew at each call and gives the indexes of all selected ones, so a second
    // card left marked by mistake shows up too.
    auto selectedCards = [&view] {
        QList<int> list;
        for (qsizetype i = 0; i < view.cards().size(); ++i) {
            if (view.cards().at(i)->selected())
                list.append(int(i));
        }
        return list;
    };
    // Taking the focus highlights the first clip; two arrows go two further.
    view.setSearchFocused(true);
    EXPECT_EQ(selectedCards(), QList<int>{0});
    view.move(+1);
    view.move(+1);
    EXPECT_EQ(selectedCards(), QList<int>{2});
    // Without the focus the highlight is not drawn.
    view.setSearchFocused(false);
    EXPECT_EQ(selectedCards(), QList<int>{});
    // Opening a clip marks its card although the search is not focused; the earlier highlight at
    // index 2 stays undrawn.
    view.select(view.filtered().at(3).id);
    EXPECT_EQ(selectedCards(), QList<int>{3});
}

// Building cards late must not be noticeable: the scroll range is right from the start, and cards
// already built stay the same objects while others are added.
TEST(ClipboardManagerLibrary, CardsAreBuiltAsTheirClipsComeNearTheScreenAndKeptByIdentity)
{
    // The default cap keeps 50 clips.
    ClipboardViewsHarness harness(manyClips(50));
    ClipboardManagerView view(*harness.service, std::nullopt);
    view.resize(1080, 580);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const qsizetype first = view.cards().size();
    // A screen of about six cards: those and the next screen, not all fifty.
    EXPECT_GE(first, 6);
    EXPECT_LE(first, 24);
    // Kept as a pointer, to find out after the scrolling whether the first card is still the same
    // object.
    ClipboardManagerCard* top = view.cards().first();
    QScrollBar* bar = view.cardScroll()->verticalScrollBar();
    // The room of the clips not built yet is kept: the list scrolls its full length.
    EXPECT_GT(bar->maximum(), 40 * 72);

    // Cards are built as the list moves, which can change its length, so one jump may not reach
    // the end. Each round lets pending events run and then looks at the maximum again.
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(view.cards().size(), 50);
    // Compares addresses: a list that rebuilt its cards while scrolling would have another object
    // here.
    EXPECT_EQ(view.cards().first(), top);
    // Looking a card up by its clip's id must agree with the order of the list, also for the card
    // built last.
    EXPECT_EQ(view.card(view.filtered().last().id), view.cards().last());
}

TEST(ClipboardManagerLibrary, IncreasedContrastFollowsTheDesktop)
{
    ClipboardViewsHarness harness(manyClips(2));
    // Handed to the view by address, so it is declared before the view and therefore destroyed
    // after it.
    MemorySystemAppearance appearance;
    ClipboardManagerViewEnvironment environment;
    environment.appearance = &appearance;
    ClipboardManagerView view(*harness.service, std::nullopt, environment);
    EXPECT_FALSE(view.cards().first()->increasedContrast());
    AppearanceSettings settings = appearance.settings();
    settings.increaseContrast = true;
    // Changed while the view is up: the cards must take on a new setting without the view being
    // made again.
    appearance.set(settings);
    for (const ClipboardManagerCard* card : view.cards())
        EXPECT_TRUE(card->increasedContrast());
}

// The first half checks where the highlighted card ends up, the second that the same key steps
// move nothing once the focus is gone.
TEST(ClipboardManagerLibrary, ArrowsCentreTheHighlightedCardOnlyWhileTheSearchIsFocused)
{
    ClipboardViewsHarness harness(manyClips(40));
    ClipboardManagerView view(*harness.service, std::nullopt);
    view.resize(1080, 580);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QScrollBar* bar = view.cardScroll()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    // Focusing highlights index 0, so twenty steps lead to index 20 of 40. That is far enough from
    // both ends for the list to be able to centre it.
    view.setSearchFocused(true);
    for (int i = 0; i < 20; ++i)
        view.move(+1);
    ClipboardManagerCard* card = view.card(*view.keyboardSelectionID());
    // Cards are built late, so the lookup could come back empty. The steps must have caused this
    // one to be built.
    ASSERT_NE(card, nullptr);
    // The card's place is measured from the top of the whole list. Taking off the scroll value
    // gives its place on the screen: a centre at 1,700 with the bar at 1,450 lies 250 below the
    // top edge.
    const int middle = card->geometry().center().y() - bar->value();
    // Two points of tolerance allow for the rounding of both halves.
    EXPECT_NEAR(middle, view.cardScroll()->viewport()->height() / 2, 2);

    // Unfocused, the arrows leave the list where it is.
    view.setSearchFocused(false);
    const int before = bar->value();
    for (int i = 0; i < 10; ++i)
        view.move(+1);
    EXPECT_EQ(bar->value(), before);
}

TEST(ClipboardManagerLibrary, ThePreviewTurnsHistoryOnWithoutReadingThePasteboard)
{
    ClipboardManagerService preview(ClipboardManagerPreviewFixture::items());
    // The fixture's service starts with history on; the welcome and its button appear only once it
    // is off.
    preview.disableHistory(0);
    ClipboardManagerView view(preview, std::nullopt);
    view.show();
    auto* enable = view.welcome()->findChild<QAbstractButton*>(QStringLiteral("clipboard.enable"));
    ASSERT_NE(enable, nullptr);
    QTest::mouseClick(enable, Qt::LeftButton);
    EXPECT_TRUE(preview.enabled());
    // The observed count of 0 shows that no pasteboard's count was taken over when history was
    // switched on.
    EXPECT_EQ(preview.observedCount(), 0);
    EXPECT_EQ(preview.status(), QStringLiteral("History is on. Copy something to keep it here."));
}

// One view is resized from small to large, so the texts must also wrap anew when the width
// changes.
TEST(ClipboardManagerLibrary, TheWelcomesTextsShowWholeAtTheWindowsSmallestAndFirstSize)
{
    ClipboardViewsHarness harness({});
    // An empty history is not enough for the welcome, as that gives the empty state. History has
    // to be off.
    harness.service->disableHistory(0);
    ClipboardManagerView view(*harness.service, std::nullopt);
    view.show();
    // The window's smallest content, and the size it first opens at.
    for (const QSize size : {QSize(520, 460), QSize(1080, 580)}) {
        SCOPED_TRACE(size.width());
        view.resize(size);
        // Labels in a hidden welcome might not be laid out at all, and the check for cut texts
        // would say nothing.
        ASSERT_TRUE(view.welcome()->isVisible());
        const QStringList cut = labelsCutShortOnceSettled(*view.welcome());
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(", ")).toStdString();
    }
}

// Both scroll bars are judged by their drawn pixels rather than by their style settings, so it
// does not matter where a wrong colour would come from.
TEST(ClipboardManagerLibrary, TheScrollBarsAreDrawnInTheDarkOfTheScreen)
{
    QList<ClipboardManagerItem> clips = manyClips(30);
    // A long text, so that the detail pane scrolls too.
    clips.prepend(textClip(QStringLiteral("a long line of the clip ").repeated(200)));
    ClipboardViewsHarness harness(clips);
    ClipboardManagerView view(*harness.service, std::nullopt);
    view.resize(1080, 580);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.select(harness.service->items().first().id);
    // Lets the layout of the newly opened pane run, so that its scroll bar has its range and size
    // before it is drawn.
    QCoreApplication::processEvents();
    auto* detail = view.findChild<ClipboardManagerDetail*>();
    ASSERT_NE(detail, nullptr);
    auto* detailScroll = detail->findChild<QScrollArea*>();
    ASSERT_NE(detailScroll, nullptr);
    const struct {
        const char* name;
        QScrollBar* bar;
    } rows[] = {
        {"card list", view.cardScroll()->verticalScrollBar()},
        {"detail pane", detailScroll->verticalScrollBar()},
    };
    for (const auto& row : rows) {
        // Both lists must really overflow; the colour of a bar that never appears would prove
        // nothing.
        ASSERT_TRUE(row.bar->isVisible()) << row.name;
        const QImage picture = row.bar->grab().toImage();
        // Also keeps the division below from having zero pixels to divide by.
        ASSERT_FALSE(picture.isNull()) << row.name;
        // The groove and the handle together: the desktop's light bar on the
        // dark window averages well above half of full lightness.
        double lightness = 0;
        // Adds up the lightness of each pixel, from 0 for black to 1 for white.
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                lightness += QColor(picture.pixel(x, y)).lightnessF();
        }
        // The whole product on the right is worked out first, so this divides by the number of
        // pixels: a bar of 12 by 500 has 6,000.
        lightness /= double(picture.width()) * picture.height();
        EXPECT_LT(lightness, 0.5) << row.name;
    }
}
