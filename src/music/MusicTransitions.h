#pragma once

// The three motions of the dock's music mode as values of one phase (0 = the
// strip shows applications and widgets, 1 = it shows the music player): the
// row of tiles fading and sliding away, the player growing from the music
// widget's slot, and the lyric line fading in after it. Views apply them.

#include "music/MusicPlayerGeometry.h"

namespace pierlane {

// x² × (3 − 2x) of x clamped to 0...1 (not a number counts as 0).
double musicSmoothstep(double x);

// The row of tiles: over the first 48 % of the phase it fades out and moves up
// to 12 points towards the leading edge.
struct MusicTilesTransition {
    static constexpr double fadeEnd = 0.48;
    static constexpr double travel = 12;

    double progress = 0; // smoothstep of phase / 0.48

    MusicTilesTransition() = default;
    explicit MusicTilesTransition(double phase);

    double opacity() const { return 1 - progress; }
    // Horizontal offset in points (negative: towards the leading edge).
    double offset() const { return -travel * progress; }

    friend bool operator==(const MusicTilesTransition&, const MusicTilesTransition&) = default;
};

// The player: during phase 0.08...0.92 its width moves from `fromWidth` to
// `toWidth` and its leading offset from `origin` to 0. A player that rests in
// a visible slot is always opaque; one without a slot fades in with it.
struct MusicPlayerTransition {
    static constexpr double start = 0.08;
    static constexpr double span = 0.84;

    double progress = 0; // g
    double width = 0;
    double offset = 0;
    double opacity = 0;

    MusicPlayerTransition() = default;
    MusicPlayerTransition(double phase, const MusicPlayerGeometry& geometry, bool restingVisible);

    // The player's trailing edge from the overlay's leading edge.
    double trailingEdge() const { return offset + width; }

    friend bool operator==(const MusicPlayerTransition&, const MusicPlayerTransition&) = default;
};

// The lyric line: during phase 0.52...1 it fades in and slides 14 points in
// from the trailing side; its content is masked up to a 4-point soft edge
// that starts `lyricGap` after the player's current trailing edge.
struct MusicLyricsTransition {
    static constexpr double start = 0.52;
    static constexpr double span = 0.48;
    static constexpr double travel = 14;
    static constexpr double edgeWidth = 4;

    double opacity = 0;
    double offset = 0;
    double fadeStart = 0; // overlay coordinates

    MusicLyricsTransition() = default;
    MusicLyricsTransition(const MusicPlayerGeometry& player, double phase);

    friend bool operator==(const MusicLyricsTransition&, const MusicLyricsTransition&) = default;
};

} // namespace pierlane
