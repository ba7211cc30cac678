// The region selector's handling of the pointer and the keys, apart from
// its panels.
#include "tools/ocr/OCRRegionSelection.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

namespace region_selection_test {

// Two displays side by side: left id 1 (0,0) 1000×800, right id 2
// (1000,0) 1000×800.
const OCRDisplayTarget left{1, QRectF(0, 0, 1000, 800), QStringLiteral("Left"), 1};
// The frames share the edge x = 1000 and leave no gap, so a drag from x 900 to x 1200 passes
// straight from one into the other.
const OCRDisplayTarget right{2, QRectF(1000, 0, 1000, 800), QStringLiteral("Right"), 2};

OCRSelectorEvent down(double x, double y) { return {OCRSelectorInput::leftDown, QPointF(x, y)}; }
OCRSelectorEvent drag(double x, double y) { return {OCRSelectorInput::leftDragged, QPointF(x, y)}; }
OCRSelectorEvent up(double x, double y) { return {OCRSelectorInput::leftUp, QPointF(x, y)}; }
// Keys carry the point (5, 5). In the letters case Return comes between the press at (10, 20) and
// the release, and the rectangle must still start at (10, 20), so a key's point may not move the
// anchor.
OCRSelectorEvent key(int k) { return {OCRSelectorInput::keyDown, QPointF(5, 5), k}; }
OCRSelectorEvent rightClick() { return {OCRSelectorInput::rightDown, QPointF(5, 5)}; }
OCRSelectorEvent displaysChanged() { return {OCRSelectorInput::displaysChanged, QPointF()}; }
OCRSelectorEvent deactivated() { return {OCRSelectorInput::deactivated, QPointF()}; }

enum class Ending { stillOpen, selected, cancelled, failed };

// Feeds each case's events in order to a fresh selector and compares how it ended. An ASSERT that
// fails leaves the whole test, so later cases do not run.
TEST(OCRRegionSelection, EachInputSequenceEndsAsTheSelectorMust)
{
    struct Case {
        const char* name;
        QList<OCRDisplayTarget> displays;
        std::vector<OCRSelectorEvent> events;
        Ending ending;
        QRectF rect; // the selection's rectangle when selected
    };
    // Both sides must be long enough: 1.5 × 200 and 200 × 1 points are cancelled, 2 × 2 is
    // selected. The area must also overlap a display with some surface: with the left display
    // alone, an area that starts at x = 1000 shares just the edge and fails.
    const std::vector<Case> cases{
        {"a drag across both displays is one global rectangle", {left, right},
         {down(900, 100), drag(1100, 300), up(1200, 400)}, Ending::selected, QRectF(900, 100, 300, 300)},
        {"dragged from the lower right to the upper left", {left, right}, {down(1200, 400), drag(950, 150), up(900, 100)},
         Ending::selected, QRectF(900, 100, 300, 300)},
        {"Escape before a press", {left, right}, {key(Qt::Key_Escape)}, Ending::cancelled, {}},
        {"Escape while dragging", {left, right}, {down(10, 10), drag(300, 300), key(Qt::Key_Escape)},
         Ending::cancelled, {}},
        {"letters are swallowed and change nothing", {left, right},
         {key(Qt::Key_A), down(10, 20), key(Qt::Key_Return), up(110, 70)}, Ending::selected, QRectF(10, 20, 100, 50)},
        {"a right click before a press", {left, right}, {rightClick()}, Ending::cancelled, {}},
        {"a right click while dragging", {left, right}, {down(10, 10), drag(300, 300), rightClick()},
         Ending::cancelled, {}},
        {"a plain click", {left, right}, {down(500, 500), up(500, 500)}, Ending::cancelled, {}},
        {"a drag of 1.5 points across", {left, right}, {down(500, 500), up(501.5, 700)}, Ending::cancelled, {}},
        {"a drag of 1 point down", {left, right}, {down(500, 500), up(700, 501)}, Ending::cancelled, {}},
        {"2 × 2 points is an area", {left, right}, {down(500, 500), up(502, 502)}, Ending::selected,
         QRectF(500, 500, 2, 2)},
        {"an area on no display", {left}, {down(1100, 100), up(1300, 300)}, Ending::failed, {}},
        {"an area only touching a display's edge", {left}, {down(1000, 100), up(1200, 300)}, Ending::failed, {}},
        {"a release without a press", {left, right}, {up(300, 300)}, Ending::stillOpen, {}},
        {"a drag without a press", {left, right}, {drag(300, 300)}, Ending::stillOpen, {}},
        {"a second press starts over", {left, right}, {down(10, 10), drag(50, 50), down(100, 100), up(200, 150)},
         Ending::selected, QRectF(100, 100, 100, 50)},
        {"the displays changed", {left, right}, {down(10, 10), displaysChanged()}, Ending::cancelled, {}},
        {"another application took the focus", {left, right}, {down(10, 10), drag(200, 200), deactivated()},
         Ending::cancelled, {}},
        {"only the first ending counts", {left, right}, {key(Qt::Key_Escape), down(10, 10), up(300, 300)},
         Ending::cancelled, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OCRRegionSelection selection(c.displays);
        for (const OCRSelectorEvent& event : c.events) {
            // Read before handle(), because the event that ends the selection is itself still
            // taken. With Escape, press, release the answers are true, false, false.
            const bool wasFinished = selection.isFinished();
            // Open, every event is taken; ended, each passes untouched.
            EXPECT_EQ(selection.handle(event), !wasFinished);
        }
        const auto& outcome = selection.outcome();
        switch (c.ending) {
        case Ending::stillOpen:
            EXPECT_FALSE(outcome.has_value());
            break;
        case Ending::selected: {
            ASSERT_TRUE(outcome.has_value());
            const OCRScreenSelection* chosen = std::get_if<OCRScreenSelection>(&*outcome);
            ASSERT_NE(chosen, nullptr);
            EXPECT_EQ(chosen->rect, c.rect);
            // The whole list is handed on, not just the displays the area meets: the 2 × 2 area
            // lies on the left display alone, yet both are expected.
            EXPECT_EQ(chosen->displays, c.displays);
            break;
        }
        case Ending::cancelled:
            ASSERT_TRUE(outcome.has_value());
            EXPECT_TRUE(std::holds_alternative<OCRCancelled>(*outcome));
            break;
        case Ending::failed:
            ASSERT_TRUE(outcome.has_value());
            ASSERT_TRUE(std::holds_alternative<OCRError>(*outcome));
            EXPECT_EQ(std::get<OCRError>(*outcome), OCRError::captureFailed);
            break;
        }
    }
}

// The press is the fixed corner and the pointer the opposite one, whichever side it is on. The
// drag to (800, 50) lies left of and above the press at (900, 100), so the top left corner becomes
// (800, 50) and the size 100 × 50, not negative.
TEST(OCRRegionSelection, TheDrawnRectangleFollowsTheDragFromThePress)
{
    OCRRegionSelection selection({left, right});
    EXPECT_FALSE(selection.selection().has_value());
    selection.handle(down(900, 100));
    // A press alone already gives a rectangle, of no size; an empty optional would not compare
    // equal to it.
    EXPECT_EQ(selection.selection(), QRectF(900, 100, 0, 0));
    selection.handle(drag(1100, 300));
    EXPECT_EQ(selection.selection(), QRectF(900, 100, 200, 200));
    selection.handle(drag(800, 50));
    EXPECT_EQ(selection.selection(), QRectF(800, 50, 100, 50));
}

// onPanel() subtracts the panel's origin and neither clips nor resizes: 900 - 1000 gives x -100 on
// the right panel, and -50 - (-1280) gives 1230 on the last one. Parts that fall outside a panel
// stay in the rectangle.
TEST(OCRRegionSelection, EachPanelShowsItsOwnPartOfTheGlobalRectangle)
{
    const QRectF dragged(900, 100, 300, 300);
    EXPECT_EQ(OCRRegionSelection::onPanel(dragged, left.frame), QRectF(900, 100, 300, 300));
    EXPECT_EQ(OCRRegionSelection::onPanel(dragged, right.frame), QRectF(-100, 100, 300, 300));
    // A display placed below and to the left of the origin.
    EXPECT_EQ(OCRRegionSelection::onPanel(QRectF(-50, 700, 100, 200), QRectF(-1280, 800, 1280, 1024)),
              QRectF(1230, -100, 100, 200));
}

TEST(OCRRegionSelection, TheHintSitsCentredWithItsBottomOnTheMiddle)
{
    // x is (1000 - 300) / 2 = 350 and y is 800 / 2 - 20 = 380.
    EXPECT_EQ(OCRRegionSelection::hintRect(QSizeF(1000, 800), QSizeF(300, 20)), QRectF(350, 380, 300, 20));
    // A hint wider than its panel stays centred and is not pushed inside: (200 - 300) / 2 = -50.
    EXPECT_EQ(OCRRegionSelection::hintRect(QSizeF(200, 100), QSizeF(300, 20)), QRectF(-50, 30, 300, 20));
}

} // namespace region_selection_test
