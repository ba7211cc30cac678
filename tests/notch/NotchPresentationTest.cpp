/*
 * Checks how NotchPresentation turns its stored fields into layout values, what a new object
 * holds, when it signals a change and whether its symbols exist in the catalog. The table-driven
 * part builds a new presentation for each row, lets the row's function set some fields, then
 * compares six derived values. A field that a row leaves out keeps its default, so the defaults
 * (idle width 84, playback width 156, header 28, content height 196) are part of the expected
 * numbers. The state test further down fixes those defaults; changing one means working out the
 * rows again.
 */
#include "notch/NotchPresentation.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using namespace pierlane;

namespace {

// One arrangement of the stored fields and the derived values it must give.
struct PresentationProgressCase {
    // Shown in failure output and turned into the test's name, so it may hold spaces and
    // punctuation.
    std::string name;
    // Runs on a newly built presentation before anything is read. Both captureless lambdas and a
    // plain function such as notchExpandedHalfway fit here.
    std::function<void(NotchPresentation&)> arrange;
    // Share of the way from the compact header height to header plus content height, kept within 0
    // and 1. The rows below are brace-initialised by position, so the order of these fields
    // matters.
    double reveal;
    double header;
    // Share of the way from the idle width to the playback width, also kept within 0 and 1.
    double playback;
    // The current width, held between the idle width and the larger of compact and playback width.
    double compactWidth;
    // Stays 1 while the cutout width is 0; the rows that set a cutout show when it drops.
    double background;
    bool acceptsFeedback;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it, a
// failure would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const PresentationProgressCase& row) { return out << row.name; }

class NotchPresentationProgress : public ::testing::TestWithParam<PresentationProgressCase> {};

TEST_P(NotchPresentationProgress, DerivesEveryValueFromTheFields)
{
    const PresentationProgressCase& row = GetParam();
    NotchPresentation presentation;
    row.arrange(presentation);
    // EXPECT_DOUBLE_EQ allows a few units in the last place, which absorbs rounding in quotients
    // such as 12.0 / 72. It fails when either side is NaN, so a NaN leaking out of a formula is
    // caught as well.
    EXPECT_DOUBLE_EQ(presentation.revealProgress(), row.reveal);
    EXPECT_DOUBLE_EQ(presentation.displayedHeaderHeight(), row.header);
    EXPECT_DOUBLE_EQ(presentation.playbackProgress(), row.playback);
    EXPECT_DOUBLE_EQ(presentation.displayedCompactWidth(), row.compactWidth);
    EXPECT_DOUBLE_EQ(presentation.backgroundVisibility(), row.background);
    EXPECT_EQ(presentation.acceptsHardwareFeedback(), row.acceptsFeedback);
}

// Compact and full header are both 32, so the span is 32 + 196 - 32 = 196. A height of 130 lies 98
// above the compact header, giving 98 / 196 = 0.5, and the displayed header stays at 32.
void notchExpandedHalfway(NotchPresentation& p)
{
    p.setExpanded(true);
    p.setCompactHeaderHeight(32);
    p.setHeaderHeight(32);
    p.setContentHeight(196);
    p.setSize({84, 130});
}

// Fails every ordered comparison, so a clamp built from plain comparisons can let it through; one
// row feeds it in as width and height.
constexpr double presentationNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Formulas, NotchPresentationProgress,
    ::testing::Values(
        // Fresh: span 72 at width 84, no housing yet, nothing in the way.
        PresentationProgressCase{"fresh", [](NotchPresentation&) {}, 0, 28, 0, 84, 1, true},
        PresentationProgressCase{"expanded halfway: 98 of 196", notchExpandedHalfway, 0.5, 32, 0, 84, 1, false},
        PresentationProgressCase{"header grows with the reveal",
                                 [](NotchPresentation& p) {
                                     // Height 131 is 103 above the resting 28, half of the 206
                                     // span. The header covers the same share of its own way: 28 +
                                     // 0.5 * (38 - 28) = 33.
                                     p.setExpanded(true);
                                     p.setHeaderHeight(38); // 28 + 196 + 10 - 28 = 206 span
                                     p.setSize({84, 28 + 103});
                                 },
                                 0.5, 33, 0, 84, 1, false},
        PresentationProgressCase{"content visible alone reveals",
                                 [](NotchPresentation& p) {
                                     // Expanded stays false here. Visible content is enough to
                                     // make the height count, 49 / 196 = 0.25, and to turn
                                     // hardware feedback away.
                                     p.setContentVisible(true);
                                     p.setSize({84, 28 + 49});
                                 },
                                 0.25, 28, 0, 84, 1, false},
        PresentationProgressCase{"collapsed ignores a tall size",
                                 [](NotchPresentation& p) { p.setSize({84, 224}); }, 0, 28, 0, 84, 1, true},
        PresentationProgressCase{"taller than expanded gives 1",
                                 [](NotchPresentation& p) {
                                     // (400 - 28) / 196 is about 1.9 and has to be cut to 1.
                                     p.setExpanded(true);
                                     p.setSize({84, 400});
                                 },
                                 1, 28, 0, 84, 1, false},
        PresentationProgressCase{"shorter than resting gives 0",
                                 [](NotchPresentation& p) {
                                     // (10 - 28) / 196 is negative and has to be raised to 0.
                                     p.setExpanded(true);
                                     p.setSize({84, 10});
                                 },
                                 0, 28, 0, 84, 1, false},
        PresentationProgressCase{"0 over 0 counts as 0",
                                 [](NotchPresentation& p) {
                                     // With both headers at 40 and no content the span is 40 + 0 -
                                     // 40 = 0, and the height is also 0 above rest. The unguarded
                                     // quotient would be NaN.
                                     p.setExpanded(true);
                                     p.setCompactHeaderHeight(40);
                                     p.setHeaderHeight(40);
                                     p.setContentHeight(0);
                                     p.setSize({84, 40});
                                 },
                                 0, 40, 0, 84, 1, false},
        PresentationProgressCase{"a size that is not a number counts as 0",
                                 [](NotchPresentation& p) {
                                     // NaN must not reach the results: both progress values become
                                     // 0, and the displayed width falls back to the lower bound of
                                     // 84.
                                     p.setExpanded(true);
                                     p.setSize({presentationNaN, presentationNaN});
                                 },
                                 0, 28, 0, 84, 1, false},
        PresentationProgressCase{"half widened for side content",
                                 [](NotchPresentation& p) {
                                     // The compact width is already 156, yet progress is still
                                     // measured from the idle width: (120 - 84) / (156 - 84) =
                                     // 0.5. Measuring from the compact width would leave no span.
                                     p.setShowsActivity(true);
                                     p.setCompactWidth(156);
                                     p.setSize({120, 28});
                                 },
                                 0, 28, 0.5, 120, 1, true},
        PresentationProgressCase{"wider than the side content gives 1",
                                 [](NotchPresentation& p) { p.setSize({300, 28}); }, 0, 28, 1, 156, 1, true},
        PresentationProgressCase{"no span with activity is exactly 1",
                                 [](NotchPresentation& p) {
                                     // Playback equals idle at 84, so there is nothing to divide
                                     // by and the activity flag decides: 1 with activity, 0
                                     // without. The width of 10 also shows the lower bound, 84.
                                     p.setPlaybackWidth(84);
                                     p.setShowsActivity(true);
                                     p.setSize({10, 28});
                                 },
                                 0, 28, 1, 84, 1, true},
        PresentationProgressCase{"no span without activity is 0",
                                 [](NotchPresentation& p) {
                                     // Playback is narrower than idle, so the upper bound comes
                                     // from the compact width and 500 is cut to 84.
                                     p.setPlaybackWidth(60);
                                     p.setSize({500, 28});
                                 },
                                 0, 28, 0, 84, 1, true},
        PresentationProgressCase{"compact width wider than playback bounds the layout",
                                 [](NotchPresentation& p) {
                                     // Progress is already complete at 156, while the displayed
                                     // width may go on to 200, the larger of the two bounds.
                                     p.setCompactWidth(200);
                                     p.setSize({250, 28});
                                 },
                                 0, 28, 1, 200, 1, true},
        PresentationProgressCase{"housing at rest is transparent",
                                 [](NotchPresentation& p) {
                                     // A cutout as wide as the idle and compact widths stands for
                                     // a screen with a camera housing. Resting exactly on it, with
                                     // no activity or drag, the background disappears.
                                     p.setCutoutWidth(200);
                                     p.setCompactWidth(200);
                                     p.setIdleWidth(200);
                                     p.setPlaybackWidth(272);
                                     p.setSize({200, 28});
                                 },
                                 0, 28, 0, 200, 0, true},
        PresentationProgressCase{"housing, 12 px wider: half visible",
                                 [](NotchPresentation& p) {
                                     p.setCutoutWidth(200);
                                     p.setCompactWidth(200);
                                     p.setIdleWidth(200);
                                     p.setPlaybackWidth(272);
                                     // The background fades in over the first 24 px beyond the
                                     // housing: 12 / 24 = 0.5. Playback progress uses its own span
                                     // of 272 - 200 = 72.
                                     p.setSize({212, 28});
                                 },
                                 0, 28, 12.0 / 72, 212, 0.5, true},
        PresentationProgressCase{"housing, 24 px wider: fully visible",
                                 [](NotchPresentation& p) {
                                     p.setCutoutWidth(200);
                                     p.setCompactWidth(200);
                                     p.setIdleWidth(200);
                                     p.setPlaybackWidth(272);
                                     p.setSize({224, 28});
                                 },
                                 0, 28, 24.0 / 72, 224, 1, true},
        PresentationProgressCase{"housing, an eighth open: fully visible",
                                 [](NotchPresentation& p) {
                                     p.setCutoutWidth(200);
                                     p.setCompactWidth(200);
                                     p.setIdleWidth(200);
                                     // Playback equals idle here, which keeps widening out of the
                                     // result and leaves the reveal as the source of the
                                     // background.
                                     p.setPlaybackWidth(200);
                                     p.setExpanded(true);
                                     // The background reaches 1 at an eighth of the reveal: 24.5 /
                                     // 196 = 0.125, times 8 is 1. The next row opens half as far
                                     // and gets 0.5.
                                     p.setSize({200, 28 + 196.0 / 8});
                                 },
                                 0.125, 28, 0, 200, 1, false},
        PresentationProgressCase{"housing, a sixteenth open: half visible",
                                 [](NotchPresentation& p) {
                                     p.setCutoutWidth(200);
                                     p.setCompactWidth(200);
                                     p.setIdleWidth(200);
                                     p.setPlaybackWidth(200);
                                     p.setExpanded(true);
                                     p.setSize({200, 28 + 196.0 / 16});
                                 },
                                 0.0625, 28, 0, 200, 0.5, false},
        PresentationProgressCase{"housing with side content shows the glass",
                                 [](NotchPresentation& p) {
                                     p.setCutoutWidth(200);
                                     p.setCompactWidth(200);
                                     p.setIdleWidth(200);
                                     // The size still matches the housing exactly, so it is the
                                     // activity that brings the background back.
                                     p.setShowsActivity(true);
                                     p.setSize({200, 28});
                                 },
                                 0, 28, 1, 200, 1, true}, // playback narrower than idle: no span
        PresentationProgressCase{"housing under a file drag shows the glass, refuses feedback",
                                 [](NotchPresentation& p) {
                                     p.setCutoutWidth(200);
                                     p.setCompactWidth(200);
                                     p.setIdleWidth(200);
                                     p.setDragTargeted(true);
                                     p.setSize({200, 28});
                                 },
                                 0, 28, 0, 200, 1, false},
        PresentationProgressCase{"animating without feedback on screen refuses",
                                 [](NotchPresentation& p) { p.setIsAnimating(true); }, 0, 28, 0, 84, 1, false},
        PresentationProgressCase{"animating with feedback on screen may replace it",
                                 [](NotchPresentation& p) {
                                     // An animation alone blocks new hardware feedback. With audio
                                     // feedback already set, as here, a newer one is accepted, so
                                     // repeated volume steps can update it mid-animation.
                                     p.setIsAnimating(true);
                                     p.setAudioFeedback(NotchAudioFeedback{QStringLiteral("Volume"),
                                                                           QStringLiteral("speaker.wave.2"), 0.4});
                                 },
                                 0, 28, 0, 84, 1, true}),
    [](const ::testing::TestParamInfo<PresentationProgressCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in parameter names. The index
        // keeps names unique even if two rows become equal after the replacement, so "0 over 0
        // counts as 0" ends up as "0_over_0_counts_as_0_7".
        std::string name;
        for (char c : info.param.name)
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name + "_" + std::to_string(info.index);
    });

TEST(NotchPresentationState, StartsWithTheDocumentedValues)
{
    // Being const, it can only be read, so what is compared is the state left by construction
    // alone.
    const NotchPresentation p;
    EXPECT_FALSE(p.expanded());
    EXPECT_FALSE(p.contentVisible());
    EXPECT_FALSE(p.isAnimating());
    EXPECT_EQ(p.headerHeight(), 28);
    EXPECT_EQ(p.size(), QSizeF(84, 28));
    EXPECT_EQ(p.contentWidth(), 432);
    EXPECT_EQ(p.contentHeight(), 196);
    EXPECT_EQ(p.compactWidth(), 84);
    EXPECT_EQ(p.idleWidth(), 84);
    EXPECT_EQ(p.playbackWidth(), 156);
    EXPECT_EQ(p.compactHeaderHeight(), 28);
    EXPECT_EQ(p.cutoutWidth(), 0);
    EXPECT_FALSE(p.showsActivity() || p.recordingBusy() || p.hovered() || p.dragTargeted() || p.copied());
    EXPECT_EQ(p.activity(), NotchActivity::home);
    EXPECT_EQ(p.feedbackTitle(), QStringLiteral("Copied"));
    EXPECT_EQ(p.feedbackSymbol(), QStringLiteral("checkmark"));
    EXPECT_FALSE(p.audioFeedback().has_value());
}

// Setters do not filter out equal values: two identical setActivity calls and one setSize give
// three signals. Code listening to changed() cannot take a signal as proof that a value differs.
TEST(NotchPresentationState, EveryAssignmentIsAnnouncedAlsoAnEqualOne)
{
    NotchPresentation p;
    QSignalSpy spy(&p, &NotchPresentation::changed);
    p.setActivity(NotchActivity::files);
    p.setActivity(NotchActivity::files);
    p.setSize({100, 40});
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(p.activity(), NotchActivity::files);
    EXPECT_EQ(p.size(), QSizeF(100, 40));
}

} // namespace

namespace {

TEST(NotchPresentationSymbols, EveryTabSymbolAndTheFeedbackSymbolAreDrawable)
{
    // Walks the enum through allCases, so a newly added activity is covered without touching this
    // test. The trace names the activity that failed.
    for (NotchActivity activity : allCases<NotchActivity>()) {
        SCOPED_TRACE(rawValue(activity).toStdString());
        EXPECT_TRUE(SymbolCatalog::isKnown(symbol(activity)));
    }
    // A temporary is enough, because the default feedback symbol is the one wanted.
    EXPECT_TRUE(SymbolCatalog::isKnown(NotchPresentation().feedbackSymbol()));
}

} // namespace
