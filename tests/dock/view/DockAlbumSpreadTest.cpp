/*
 * Checks how the album colours spread over the dock: first the pure calculations in
 * DockAlbumSpread and DockLayout through tables of cases, then DockAlbumSpreadAnimator, which
 * applies such decisions over time. The animator keeps two views of its state: the target, set at
 * once by an update, and the presented value, which either follows on a spring or jumps. Tests of
 * running springs poll with waitUntil and check bounds rather than exact midway values, since
 * timing varies.
 */
#include "dock/view/DockAlbumSpread.h"

#include "support/TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

using namespace pierlane;

namespace {

constexpr double spreadNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double spreadInf = std::numeric_limits<double>::infinity();

// The two palettes differ in every channel, so a channel left out of a blend would show.
const AlbumPalette red{{0.8, 0.1, 0.1}, {0.4, 0.0, 0.2}};
const AlbumPalette blue{{0.1, 0.2, 0.9}, {0.0, 0.6, 0.8}};

// An empty optional means that the player did not say whether it is playing, which is different
// from paused.
PlayingItem spreadItem(std::optional<bool> playing)
{
    return PlayingItem{QStringLiteral("Track"), playing};
}

// Sets the widget's own width, which the row uses when the layout has no width for that widget.
DockWidget spreadWidget(WidgetKind kind, double width)
{
    DockWidget w = DockWidget::create(kind);
    w.width = width;
    return w;
}

// Sets just the three values that the geometry tests depend on; the rest of the configuration
// keeps its defaults.
DockConfiguration spreadPanel(double height, double padding, double spacing)
{
    DockConfiguration c;
    c.height = height;
    c.padding = padding;
    c.spacing = spacing;
    return c;
}

TEST(DockAlbumSpreadTest, SpreadTargetFollowsPaletteGlowAndPlayback)
{
    struct Case {
        const char* name;
        std::optional<AlbumPalette> palette;
        bool ambientEnabled;
        std::optional<PlayingItem> item;
        double target;
    };
    // The first case meets every condition, and each later one breaks a single condition. An
    // unknown playing state counts as not playing.
    const std::vector<Case> cases = {
        {"playing with palette", red, true, spreadItem(true), 1},
        {"paused", red, true, spreadItem(false), 0},
        {"playing unknown", red, true, spreadItem(std::nullopt), 0},
        {"no item", red, true, std::nullopt, 0},
        {"no palette", std::nullopt, true, spreadItem(true), 0},
        {"glow switched off", red, false, spreadItem(true), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DockAlbumSpread::spreadTarget(c.palette, c.ambientEnabled, c.item), c.target) << c.name;
}

TEST(DockAlbumSpreadTest, SpreadChangesOnlyForADifferentTarget)
{
    struct Case {
        double current;
        double target;
        bool changes;
    };
    // A partial spread such as 0.4 still needs to move to 1. NaN equals nothing, so a NaN spread
    // is always replaced by the target and cannot stick.
    const std::vector<Case> cases = {
        {0, 0, false}, {1, 1, false}, {0, 1, true}, {1, 0, true}, {0.4, 1, true}, {spreadNaN, 0, true}, {spreadNaN, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DockAlbumSpread::spreadNeedsChange(c.current, c.target), c.changes)
            << c.current << " -> " << c.target;
}

TEST(DockAlbumSpreadTest, SpreadAnimationByTargetMotionAndVisibility)
{
    struct Case {
        double target;
        bool reduceMotion;
        bool dockVisible;
        std::optional<double> response; // none: a jump
    };
    // Spreading out takes a slower spring (2.8) than gathering (2.4). Reduced motion or a hidden
    // dock gives no spring in either direction.
    const std::vector<Case> cases = {
        {1, false, true, 2.8},
        {0, false, true, 2.4},
        {1, true, true, std::nullopt},
        {0, true, true, std::nullopt},
        {1, false, false, std::nullopt},
        {0, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Spring> spring = DockAlbumSpread::spreadAnimation(c.target, c.reduceMotion, c.dockVisible);
        // Stops the test on a mismatch, so the response read below is known to exist whenever
        // there is a spring.
        ASSERT_EQ(spring.has_value(), c.response.has_value())
            << c.target << " reduceMotion " << c.reduceMotion << " visible " << c.dockVisible;
        if (spring) {
            EXPECT_EQ(spring->response, *c.response);
            // A damping fraction of 1 is critical damping: starting from rest, the spread reaches
            // its target without overshooting it.
            EXPECT_EQ(spring->dampingFraction, 1.0);
        }
    }
}

TEST(DockAlbumSpreadTest, PaletteTakesOverWithItsSpringUnlessMotionIsReduced)
{
    // Response 0.9 with critical damping, so new colours take over faster than the spread itself
    // moves.
    EXPECT_EQ(DockAlbumSpread::paletteAnimation(false), (Spring{0.9, 1.0}));
    EXPECT_EQ(DockAlbumSpread::paletteAnimation(true), std::nullopt);
}

TEST(DockAlbumSpreadTest, ContentInset)
{
    struct Case {
        double height;
        double padding;
        double inset;
    };
    // The result is the smaller of the padding, clamped to 4 to 16, and half the height beyond 36,
    // but at least 4. For height 64 and padding 6 the half is 14, so 6 wins. Infinite padding
    // gives 4 and not 16, so it is rejected before any clamping.
    const std::vector<Case> cases = {
        {64, 6, 6},      // padding below half the spare height
        {60, 16, 12},    // (60 - 36) / 2
        {40, 10, 4},     // half the spare height is 2: at least 4
        {80, 20, 16},    // padding clamped to 16
        {64, 2, 4},      // padding clamped to 4
        {64, spreadNaN, 4},   // not finite: 4
        {64, spreadInf, 4},   // not finite: 4
        {spreadNaN, 10, 4},   // no height: the smallest inset
    };
    for (const Case& c : cases)
        EXPECT_EQ(DockLayout::contentInset(spreadPanel(c.height, c.padding, 4)), c.inset)
            << c.height << " / " << c.padding;
}

TEST(DockAlbumSpreadTest, WidgetCentersFollowTheRow)
{
    const DockWidget clock = spreadWidget(WidgetKind::clock, 100);
    const DockWidget music = spreadWidget(WidgetKind::music, 80);
    const DockWidget weather = spreadWidget(WidgetKind::weather, 150);
    // Goes into the overflow only, so it must not receive a centre.
    const DockWidget hidden = spreadWidget(WidgetKind::calendar, 90);

    DockLayout layout;
    layout.visible = {clock, music, weather};
    layout.overflow = {hidden};
    // Entries here win over the widgets' own widths: the clock counts as 120 instead of 100 and
    // the weather as 200 instead of 150, while music keeps its 80.
    layout.widths = {{clock.id, 120}, {weather.id, 200}}; // music: its own width

    struct Case {
        const char* name;
        double width;
        double pinnedWidth;
        DockConfiguration panel;
        // Expected centres are fractions of the strip's width, from 0 at the left edge to 1 at the
        // right.
        std::vector<std::pair<QUuid, double>> centers;
    };
    // The last case has the same pixel centres as the first, 168, 272 and 416, but divides them by
    // 300: 0.56, about 0.907, and 1.39, which becomes 1.
    const std::vector<Case> cases = {
        // inset 6 + pinned 88 + gap 14 = 108; clock (108 + 60) / 1000; music at
        // 108 + 120 + 4 = 232, (232 + 40) / 1000; weather at 316, (316 + 100).
        {"pinned rail first", 1000, 88, spreadPanel(64, 6, 4),
         {{clock.id, 0.168}, {music.id, 0.272}, {weather.id, 0.416}}},
        // No pinned rail: no gap either. 6 + 60; 6 + 124 + 40; 6 + 208 + 100.
        {"no pinned rail", 1000, 0, spreadPanel(64, 6, 4),
         {{clock.id, 0.066}, {music.id, 0.170}, {weather.id, 0.314}}},
        // Spacing below 3 counts as 3; inset 12 from height 60, padding 16:
        // 12 + 60; 12 + 123 + 40; 12 + 206 + 100.
        {"spacing at least 3", 500, 0, spreadPanel(60, 16, 1),
         {{clock.id, 0.144}, {music.id, 0.350}, {weather.id, 0.636}}},
        // A strip narrower than the row: centres beyond it clamp to 1.
        {"clamped to the strip", 300, 88, spreadPanel(64, 6, 4),
         {{clock.id, 0.56}, {music.id, 272.0 / 300}, {weather.id, 1}}},
    };
    for (const Case& c : cases) {
        DockComposition composition;
        composition.width = c.width;
        composition.pinnedWidth = c.pinnedWidth;
        // Set in every case but counted only when there is a pinned rail, as the second case
        // shows.
        composition.gap = 14;
        const QHash<QUuid, double> centers = DockAlbumSpread::widgetCenters(composition, layout, c.panel);
        // The size together with the lookups below proves that the visible widgets, and no others,
        // have a centre.
        EXPECT_EQ(centers.size(), qsizetype(c.centers.size())) << c.name;
        EXPECT_FALSE(centers.contains(hidden.id)) << c.name;
        for (const auto& [id, center] : c.centers) {
            // QHash::value() returns 0 for a missing key, which would look like a wrong centre
            // instead of an absent one.
            ASSERT_TRUE(centers.contains(id)) << c.name;
            EXPECT_NEAR(centers.value(id), center, 1e-12) << c.name;
        }
    }
}

TEST(DockAlbumSpreadTest, NoCentersWithoutAStripWidth)
{
    DockLayout layout;
    const DockWidget clock = spreadWidget(WidgetKind::clock, 100);
    layout.visible = {clock};
    // Centres are divided by the width, so a zero, negative or NaN width has to give an empty
    // result instead of infinite or NaN positions.
    for (double width : {0.0, -10.0, spreadNaN}) {
        DockComposition composition;
        composition.width = width;
        EXPECT_TRUE(DockAlbumSpread::widgetCenters(composition, layout, spreadPanel(64, 6, 4)).isEmpty()) << width;
    }
}

TEST(DockAlbumSpreadTest, MixMovesEveryChannel)
{
    // At both ends the result must equal the input exactly, without a rounding remainder.
    EXPECT_EQ(DockAlbumSpread::mix(red, blue, 0), red);
    EXPECT_EQ(DockAlbumSpread::mix(red, blue, 1), blue);
    const AlbumPalette half = DockAlbumSpread::mix(red, blue, 0.5);
    // Halfway is the average of both palettes: (0.8 + 0.1) / 2 = 0.45. The comparison allows for
    // the last bits lost in floating point.
    EXPECT_DOUBLE_EQ(half.primary.red, 0.45);
    EXPECT_DOUBLE_EQ(half.primary.green, 0.15);
    EXPECT_DOUBLE_EQ(half.primary.blue, 0.5);
    EXPECT_DOUBLE_EQ(half.secondary.red, 0.2);
    EXPECT_DOUBLE_EQ(half.secondary.green, 0.3);
    EXPECT_DOUBLE_EQ(half.secondary.blue, 0.5);
}

TEST(DockAlbumSpreadAnimatorTest, StartsGatheredWithoutPalette)
{
    DockAlbumSpreadAnimator state;
    // Until the first update there is neither a target palette nor a shown one, and both spread
    // values are 0.
    EXPECT_EQ(state.displayedPalette(), std::nullopt);
    EXPECT_EQ(state.presentedPalette(), std::nullopt);
    EXPECT_EQ(state.albumSpread(), 0);
    EXPECT_EQ(state.presentedSpread(), 0);
    EXPECT_FALSE(state.isAnimating());
}

TEST(DockAlbumSpreadAnimatorTest, SpreadSpringsOutAndBackWhileVisible)
{
    DockAlbumSpreadAnimator state;
    QSignalSpy changed(&state, &DockAlbumSpreadAnimator::changed);

    // The target becomes 1 during this call, while the presented spread stays at 0 until the
    // animation has had time to run.
    state.updateAlbumSpread(red, true, spreadItem(true), false, true);
    EXPECT_EQ(state.albumSpread(), 1);
    EXPECT_EQ(state.presentedSpread(), 0); // the spring has only started
    EXPECT_TRUE(state.isAnimating());
    EXPECT_GE(changed.count(), 1);

    // The same state again changes nothing.
    const qsizetype before = changed.count();
    state.updateAlbumSpread(red, true, spreadItem(true), false, true);
    // No event loop is run between the two counts, so animation timers cannot add signals and the
    // difference comes from the repeated update alone.
    EXPECT_EQ(changed.count(), before);

    // The wait ends at the first value above 0, long before the spring is done. The long limit
    // only matters on a slow machine.
    ASSERT_TRUE(pierlane::testsupport::waitUntil([&] { return state.presentedSpread() > 0; }, 15000));
    EXPECT_LT(state.presentedSpread(), 1);

    // Paused mid-way: the spread heads back to 0 from where it is.
    const double reached = state.presentedSpread();
    state.updateAlbumSpread(red, true, spreadItem(false), false, true);
    EXPECT_EQ(state.albumSpread(), 0);
    EXPECT_TRUE(state.isAnimating());
    // The two reads happen at slightly different times, so the tolerance leaves room for the
    // spread to move a little in between.
    EXPECT_NEAR(state.presentedSpread(), reached, 0.2);
}

TEST(DockAlbumSpreadAnimatorTest, SpreadJumpsWithReducedMotionOrHiddenDock)
{
    struct Case {
        const char* name;
        bool reduceMotion;
        bool dockVisible;
    };
    const std::vector<Case> cases = {
        {"reduce motion", true, true},
        {"dock hidden", false, false},
    };
    for (const Case& c : cases) {
        DockAlbumSpreadAnimator state;
        // Nothing is waited for after this call: a jump has to be complete when it returns, with
        // no animation left running.
        state.updateAlbumSpread(red, true, spreadItem(true), c.reduceMotion, c.dockVisible);
        EXPECT_EQ(state.albumSpread(), 1) << c.name;
        EXPECT_EQ(state.presentedSpread(), 1) << c.name;
        EXPECT_FALSE(state.isAnimating()) << c.name;

        // Glow switched off: back to 0 at once as well.
        state.updateAlbumSpread(red, false, spreadItem(true), c.reduceMotion, c.dockVisible);
        EXPECT_EQ(state.albumSpread(), 0) << c.name;
        EXPECT_EQ(state.presentedSpread(), 0) << c.name;
    }
}

TEST(DockAlbumSpreadAnimatorTest, SwitchingTheGlowOffKeepsThePalette)
{
    DockAlbumSpreadAnimator state;
    state.updateDisplayedPalette(red, true);
    state.updateAlbumSpread(red, true, spreadItem(true), true, true);
    state.updateAlbumSpread(red, false, spreadItem(true), true, true);
    EXPECT_EQ(state.albumSpread(), 0);
    // The palette is kept apart from the spread, so gathering the glow back in does not take its
    // colours away.
    EXPECT_EQ(state.displayedPalette(), red);
}

TEST(DockAlbumSpreadAnimatorTest, PaletteAppearsAndGoesAtOnce)
{
    DockAlbumSpreadAnimator state;
    QSignalSpy changed(&state, &DockAlbumSpreadAnimator::changed);

    // Motion is not reduced here. The jump comes from having no earlier palette to blend from, and
    // in the same way there is none to blend to when it is removed.
    state.updateDisplayedPalette(red, false);
    EXPECT_EQ(state.displayedPalette(), red);
    EXPECT_EQ(state.presentedPalette(), red);
    EXPECT_FALSE(state.isAnimating());
    EXPECT_EQ(changed.count(), 1);

    state.updateDisplayedPalette(red, false);
    // Setting the palette already shown must not emit the signal again, or listeners would repaint
    // for nothing.
    EXPECT_EQ(changed.count(), 1);

    state.updateDisplayedPalette(std::nullopt, false);
    EXPECT_EQ(state.displayedPalette(), std::nullopt);
    EXPECT_EQ(state.presentedPalette(), std::nullopt);
    EXPECT_EQ(changed.count(), 2);
}

TEST(DockAlbumSpreadAnimatorTest, NewCoverBlendsWithTheSpring)
{
    DockAlbumSpreadAnimator state;
    state.updateDisplayedPalette(red, false);
    state.updateDisplayedPalette(blue, false);
    EXPECT_EQ(state.displayedPalette(), blue);
    EXPECT_EQ(state.presentedPalette(), red); // the takeover has only started
    EXPECT_TRUE(state.isAnimating());

    ASSERT_TRUE(pierlane::testsupport::waitUntil([&] { return state.presentedPalette() != red; }, 15000));
    const AlbumColor midway = state.presentedPalette()->primary;
    // The primary red falls from 0.8 to 0.1, so a real blend lies strictly between the two.
    // Jumping straight to blue would fail the next check.
    EXPECT_LT(midway.red, red.primary.red);
    EXPECT_GT(midway.red, blue.primary.red);

    ASSERT_TRUE(pierlane::testsupport::waitUntil([&] { return !state.isAnimating(); }, 15000));
    // Once the animation has ended, the shown palette equals the target exactly, not just nearly.
    EXPECT_EQ(state.presentedPalette(), blue);
}

TEST(DockAlbumSpreadAnimatorTest, NewCoverWithReducedMotionShowsAtOnce)
{
    DockAlbumSpreadAnimator state;
    state.updateDisplayedPalette(red, true);
    // The same change of cover as in the blending test, but with reduced motion, so blue is
    // presented without any step in between.
    state.updateDisplayedPalette(blue, true);
    EXPECT_EQ(state.presentedPalette(), blue);
    EXPECT_FALSE(state.isAnimating());
}

} // namespace
