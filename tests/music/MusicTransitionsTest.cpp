#include "music/InlineMusicLayout.h"
#include "music/MusicTransitions.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace pierlane;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(InlineMusicLayoutTest, SharesTheStripByWidthInsetAndChipSwitch)
{
    struct Case {
        const char* name;
        double width;
        double padding;
        bool showTokens;
        InlineMusicLayout expected; // player, lyric, chip, lyric gap, control gap, trailing gap
    };
    auto values = [](double player, double lyric, double chip, double gap, double control, double trailing) {
        InlineMusicLayout layout;
        layout.playerWidth = player;
        layout.lyricWidth = lyric;
        layout.usageChipWidth = chip;
        layout.lyricGap = gap;
        layout.controlGap = control;
        layout.trailingGap = trailing;
        return layout;
    };
    const std::vector<Case> cases = {
        // room 726: both gaps full, player 0.3 of the shared 706.
        {"wide, no chip", 800, 8, false, values(211.8, 472.2, 0, 22, 10, 10)},
        {"wide, chip fits", 800, 8, true, values(211.8, 360.2, 112, 22, 10, 10)},
        // room 326: the player takes its floor of 130, 176 left is too little for the chip.
        {"chip does not fit", 400, 8, true, values(130, 154, 0, 22, 10, 10)},
        {"chip just fits", 500, 8, true, values(130, 142, 112, 22, 10, 10)},
        // shared 1290: the player stops at 300.
        {"player capped", 1400, 16, false, values(300, 968, 0, 22, 10, 10)},
        // room 134 (no spare): player 100, what is left is too short for a lyric gap.
        {"narrow", 200, 4, false, values(100, 34, 0, 0, 0, 0)},
        // spare 10 goes to the control gap alone.
        {"control gap only", 240, 4, false, values(100, 64, 0, 0, 10, 0)},
        {"spare split", 250, 4, false, values(100, 64, 0, 0, 10, 10)},
        // Less than the controls: nothing left for player or lyrics.
        {"too narrow", 50, 4, true, values(0, 0, 0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        const InlineMusicLayout layout(c.width, c.padding, c.showTokens);
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(layout.playerWidth, c.expected.playerWidth, 1e-9);
        EXPECT_NEAR(layout.lyricWidth, c.expected.lyricWidth, 1e-9);
        EXPECT_EQ(layout.usageChipWidth, c.expected.usageChipWidth);
        EXPECT_NEAR(layout.lyricGap, c.expected.lyricGap, 1e-9);
        EXPECT_EQ(layout.controlGap, c.expected.controlGap);
        EXPECT_EQ(layout.trailingGap, c.expected.trailingGap);
        // Whenever the controls fit, the parts fill the strip less both insets.
        if (c.width - 2 * c.padding >= InlineMusicLayout::controlsWidth) {
            const double sum = layout.playerWidth + layout.lyricGap + layout.lyricWidth + layout.controlGap
                + InlineMusicLayout::controlsWidth + layout.usageChipWidth + layout.trailingGap;
            EXPECT_NEAR(sum, c.width - 2 * c.padding, 1e-9);
        }
    }
}

TEST(MusicTransitionsTest, TilesFadeAndSlideOverTheFirst48Percent)
{
    struct Case {
        double phase;
        double opacity;
        double offset;
    };
    const std::vector<Case> cases = {
        {0, 1, 0},         {0.12, 0.84375, -1.875}, {0.24, 0.5, -6}, {0.48, 0, -12},
        {1, 0, -12},       {-0.5, 1, 0},            {kNaN, 1, 0},
    };
    for (const Case& c : cases) {
        const MusicTilesTransition tiles(c.phase);
        EXPECT_NEAR(tiles.opacity(), c.opacity, 1e-12) << c.phase;
        EXPECT_NEAR(tiles.offset(), c.offset, 1e-12) << c.phase;
    }
}

TEST(MusicTransitionsTest, PlayerGrowsFromItsSlotBetween8And92Percent)
{
    const MusicPlayerGeometry geometry{300, 80, 200, 22};
    struct Case {
        double phase;
        bool restingVisible;
        double width;
        double offset;
        double opacity;
    };
    const std::vector<Case> cases = {
        {0, true, 80, 300, 1},
        {0, false, 80, 300, 0},
        {0.08, false, 80, 300, 0},
        // (0.29 - 0.08) / 0.84 = 0.25, smoothstep 0.15625
        {0.29, false, 98.75, 253.125, 0.15625},
        {0.5, true, 140, 150, 1},
        {0.5, false, 140, 150, 0.5},
        {0.92, false, 200, 0, 1},
        {1, true, 200, 0, 1},
    };
    for (const Case& c : cases) {
        const MusicPlayerTransition player(c.phase, geometry, c.restingVisible);
        SCOPED_TRACE(::testing::Message() << "phase " << c.phase << " resting " << c.restingVisible);
        EXPECT_NEAR(player.width, c.width, 1e-9);
        EXPECT_NEAR(player.offset, c.offset, 1e-9);
        EXPECT_NEAR(player.opacity, c.opacity, 1e-9);
        EXPECT_NEAR(player.trailingEdge(), c.offset + c.width, 1e-9);
    }
}

TEST(MusicTransitionsTest, LyricsFadeInAfterThePlayerBehindASoftEdge)
{
    const MusicPlayerGeometry geometry{300, 80, 200, 22};
    struct Case {
        double phase;
        double opacity;
        double offset;
        double fadeStart;
    };
    const std::vector<Case> cases = {
        // The edge starts a lyric gap after the player's trailing edge (300 + 80).
        {0, 0, 14, 402},
        // The player is half way (150 + 140); the lyrics have not started.
        {0.5, 0, 14, 312},
        // Lyrics at 0.25 (smoothstep 0.15625), player at 2/3 (smoothstep 20/27).
        {0.64, 0.15625, 11.8125, 102 + 4500.0 / 27},
        // Lyrics half way; player at 17/21 (smoothstep 8381/9261): edge 22 + 380 - 180 g.
        {0.76, 0.5, 7, 402 - 180 * 8381.0 / 9261},
        {1, 1, 0, 222},
    };
    for (const Case& c : cases) {
        const MusicLyricsTransition lyrics(geometry, c.phase);
        SCOPED_TRACE(::testing::Message() << "phase " << c.phase);
        EXPECT_NEAR(lyrics.opacity, c.opacity, 1e-9);
        EXPECT_NEAR(lyrics.offset, c.offset, 1e-9);
        EXPECT_NEAR(lyrics.fadeStart, c.fadeStart, 1e-9);
    }
}
