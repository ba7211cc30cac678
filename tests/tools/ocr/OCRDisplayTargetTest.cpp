/*
 * Checks the rules that turn a pointer, a dragged area and a scale into displays and pixel sizes
 * for text recognition, and the rule for copying the recognised text. The tests are tables: each
 * row holds inputs and an expected value, and a loop runs the rows through one method. The
 * selection tests share one pair of displays, placed so that their union is not a rectangle. Most
 * outcomes have three forms, a value, an OCRError or OCRCancelled, and the rows keep refusal and
 * giving up apart.
 */
#include "tools/ocr/OCRDisplayTarget.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Two side by side, the right one lower and denser:
//   left  id 1: (0,0) 1000×800 at scale 1
//   right id 2: (1000,100) 1000×600 at scale 2
const OCRDisplayTarget left{1, QRectF(0, 0, 1000, 800), QStringLiteral("Left"), 1};
// The right display covers y from 100 to 700 and the left one y from 0 to 800. That leaves a strip
// above and one below the right display that belong to neither, which the rows with y = 50 and y =
// 720 rely on.
const OCRDisplayTarget right{2, QRectF(1000, 100, 1000, 600), QStringLiteral("Right"), 2};

// A display owns its left and top edges but not its right and bottom ones, so a point on a shared
// edge has one owner. QRectF::contains counts edges as inside, so with {left, right} it would
// match the left display at x = 1000, where 2 is expected.
TEST(OCRDisplayTarget, SelectPicksThePointersDisplayThenTheMainThenTheFirst)
{
    struct Case {
        const char* name;
        QList<OCRDisplayTarget> targets;
        QPointF pointer;
        std::optional<quint32> mainID;
        std::optional<quint32> expected;
    };
    // Where a row tests the pointer, the main display is the other one, so an answer that merely
    // fell back to the main display would fail. The list {right, left} expects 2 and shows that
    // "first" means list order, not position or lowest id.
    const Case cases[] = {
        {"no displays", {}, QPointF(10, 10), 1, std::nullopt},
        {"inside the left", {left, right}, QPointF(10, 10), 2, 1},
        {"inside the right", {left, right}, QPointF(1500, 300), 1, 2},
        {"on the shared edge: the display whose left edge it is", {left, right}, QPointF(1000, 300), 1, 2},
        {"the top-left pixel belongs", {left, right}, QPointF(0, 0), 2, 1},
        {"the bottom edge does not belong", {left, right}, QPointF(500, 800), 2, 2},
        {"outside, no main: the first", {right, left}, QPointF(-50, -50), std::nullopt, 2},
        {"outside, main matches", {left, right}, QPointF(1500, 50), 2, 2},
        {"outside, main matches none: the first", {left, right}, QPointF(1500, 50), 9, 1},
    };
    for (const Case& c : cases) {
        const std::optional<OCRDisplayTarget> chosen = OCRDisplayTarget::select(c.targets, c.pointer, c.mainID);
        // This must hold before the ids are compared: with a chosen display and no expected one,
        // the dereference of c.expected below would be undefined.
        ASSERT_EQ(chosen.has_value(), c.expected.has_value()) << c.name;
        if (chosen) {
            EXPECT_EQ(chosen->id, *c.expected) << c.name;
        }
    }
}

// An area passes if both sides are at least 2 and it overlaps some display. Too small or not
// finite counts as giving up, while a proper area off the displays is captureFailed.
TEST(OCRScreenSelection, ValidatedRefusesTinyOrOffDisplayAreas)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        QRectF rect;
        std::optional<OCRError> error; // nullopt and cancelled false: accepted
        bool cancelled;
    };
    // The NaN row has a good 50 × 50 size, so a check of the size alone would miss it. The row
    // touching an edge ends at x = 0, exactly where the left display starts, and so shares no area
    // with it. The gap row starts at y = 720, below the right display's end at 700, and at x =
    // 1200, past the left display.
    const Case cases[] = {
        {"1.5 x 300 is giving up", QRectF(10, 10, 1.5, 300), std::nullopt, true},
        {"300 x 1.5 is giving up", QRectF(10, 10, 300, 1.5), std::nullopt, true},
        {"2 x 2 is accepted", QRectF(10, 10, 2, 2), std::nullopt, false},
        {"a negative extent counts by its size", QRectF(100, 100, -50, -50), std::nullopt, false},
        {"not finite", QRectF(nan, 10, 50, 50), std::nullopt, true},
        {"infinite width", QRectF(10, 10, inf, 50), std::nullopt, true},
        {"wholly outside", QRectF(3000, 3000, 50, 50), OCRError::captureFailed, false},
        {"only touching an edge is outside", QRectF(-50, 0, 50, 50), OCRError::captureFailed, false},
        {"in the gap below the right display", QRectF(1200, 720, 50, 50), OCRError::captureFailed, false},
    };
    for (const Case& c : cases) {
        const OCRScreenSelection selection{c.rect, {left, right}};
        const OCROutcome<OCRScreenSelection> outcome = selection.validated();
        // Together the two expectations settle the form of the outcome: neither cancelled nor an
        // error means that the area was accepted.
        EXPECT_EQ(std::holds_alternative<OCRCancelled>(outcome), c.cancelled) << c.name;
        const OCRError* error = std::get_if<OCRError>(&outcome);
        EXPECT_EQ(error ? std::optional(*error) : std::nullopt, c.error) << c.name;
        if (auto* accepted = std::get_if<OCRScreenSelection>(&outcome)) {
            // The accepted area comes back as it was drawn. For (100, 100, -50, -50) a normalised
            // (50, 50, 50, 50) would fail here, although both cover the same points.
            EXPECT_EQ(accepted->rect, c.rect) << c.name;
        }
    }
}

// The selection remembers the displays as they were when the area was drawn. Every display that
// the area meets must still be there with the same geometry and be offered for capture, otherwise
// the whole selection fails instead of shrinking to what is left.
TEST(OCRScreenSelection, TargetsAreTheDisplaysMetStillPresentAndOffered)
{
    // Same id as the right display but 100 higher. The spanning area, y from 200 to 300, would
    // still meet it, so matching by id or by overlap alone would not notice the move.
    const OCRDisplayTarget rightMoved{2, QRectF(1000, 0, 1000, 600), QStringLiteral("Right"), 2};
    struct Case {
        const char* name;
        QRectF rect;
        QList<OCRDisplayTarget> current;
        QSet<quint32> available;
        OCROutcome<QList<OCRDisplayTarget>> expected;
    };
    // The area (900, 200, 200, 100) runs from x = 900 to 1100 and so meets both displays. In the
    // spanning row the current list is reversed, yet the result follows the selection's own order,
    // left then right.
    const Case cases[] = {
        {"one display", QRectF(10, 10, 100, 100), {left, right}, {1, 2}, QList<OCRDisplayTarget>{left}},
        {"spanning both, in the list's order", QRectF(900, 200, 200, 100), {right, left}, {1, 2},
         QList<OCRDisplayTarget>{left, right}},
        {"the right one was unplugged", QRectF(900, 200, 200, 100), {left}, {1, 2}, OCRError::captureFailed},
        {"the right one moved", QRectF(900, 200, 200, 100), {left, rightMoved}, {1, 2}, OCRError::captureFailed},
        {"the right one is not offered", QRectF(900, 200, 200, 100), {left, right}, {1}, OCRError::captureFailed},
        {"a display not met may be gone", QRectF(10, 10, 100, 100), {left}, {1}, QList<OCRDisplayTarget>{left}},
        {"a tiny area is giving up", QRectF(10, 10, 1, 1), {left, right}, {1, 2}, OCRCancelled{}},
    };
    for (const Case& c : cases) {
        const OCRScreenSelection selection{c.rect, {left, right}};
        EXPECT_EQ(selection.targets(c.current, c.available), c.expected) << c.name;
    }
}

TEST(OCRScreenSelection, OutputScaleIsNativeUnlessTheLongerSidePasses4096)
{
    const OCRDisplayTarget wide{7, QRectF(0, 0, 4000, 2000), QStringLiteral("Wide"), 2};
    struct Case {
        QRectF rect;
        double nativeScale;
        OCROutcome<double> expected;
    };
    // A longer side of 3000 at scale 2 would give 6000 pixels, so the scale drops to 4096 / 3000,
    // about 1.365. A height of 2000 at scale 4 gives 4096 / 2000 = 2.048, so the longer side may
    // be either one. A scale that is zero, negative or infinite is refused, and the 1-wide area is
    // given up as in validated().
    const Case cases[] = {
        {QRectF(0, 0, 1000, 500), 2, 2.0},
        {QRectF(0, 0, 3000, 1000), 2, 4096.0 / 3000.0},
        {QRectF(0, 0, 1000, 2000), 4, 2.048},
        {QRectF(0, 0, 1000, 500), 0, OCRError::captureFailed},
        {QRectF(0, 0, 1000, 500), -1, OCRError::captureFailed},
        {QRectF(0, 0, 1000, 500), std::numeric_limits<double>::infinity(), OCRError::captureFailed},
        {QRectF(0, 0, 1, 500), 2, OCRCancelled{}},
    };
    for (const Case& c : cases) {
        const OCROutcome<double> scale = OCRScreenSelection{c.rect, {wide}}.outputScale(c.nativeScale);
        // Comparing the index first makes the std::get on the expected value below valid.
        ASSERT_EQ(scale.index(), c.expected.index()) << c.rect.width() << "x" << c.rect.height();
        if (auto* value = std::get_if<double>(&scale)) {
            EXPECT_NEAR(*value, std::get<double>(c.expected), 1e-9);
        } else {
            EXPECT_EQ(scale, c.expected);
        }
    }
}

TEST(OCRScreenSelection, PixelSizeRoundsUpAndHoldsWithin1And4096)
{
    struct Case {
        QSizeF size;
        double scale;
        OCRPixelSize expected;
    };
    const Case cases[] = {
        {QSizeF(0.2, 0.2), 2, {1, 1}},
        {QSizeF(10.1, 10), 1, {11, 10}},
        {QSizeF(5000, 10), 1, {4096, 10}},
        {QSizeF(1512, 982), 2, {3024, 1964}},
        {QSizeF(2560, 1440), 1.6, {4096, 2304}},
        {QSizeF(0, 0), 1, {1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OCRScreenSelection::pixelSize(c.size, c.scale), c.expected) << c.size.width() << "x" << c.size.height();
}

// Two conditions must hold: the text has something besides whitespace, and the two counts are
// equal. 41 against 42 blocks the copy, while 0 against 0 is an ordinary match, so zero does not
// mean "unknown". Whitespace around real text does not prevent copying.
TEST(OCRShortcutClipboardPolicy, CopiesOnlyRealTextWhenNothingElseWasCopied)
{
    struct Case {
        QString text;
        qint64 original, current;
        bool expected;
    };
    const Case cases[] = {
        {QStringLiteral("x"), 41, 41, true},
        {QStringLiteral("x"), 41, 42, false},
        {QStringLiteral("  \n\t \r\n"), 7, 7, false},
        {QString(), 7, 7, false},
        {QStringLiteral("\n hello \n"), 0, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OCRShortcutClipboardPolicy::shouldCopy(c.text, c.original, c.current), c.expected)
            << c.text.toStdString() << " " << c.original << "/" << c.current;
}

} // namespace
