#pragma once

// How the music row of the dock's music mode shares the strip: the player at
// the leading end, the gap and the lyric line, the two round controls (58
// points) after the control gap, the optional agent-usage chip and the
// trailing gap. The six widths add up to the strip width less both insets.

namespace pierlane {

struct InlineMusicLayout {
    // Width of the two round controls with the space between them.
    static constexpr double controlsWidth = 58;
    // The usage chip takes this much when shown.
    static constexpr double usageChipFullWidth = 112;

    double playerWidth = 0;
    double lyricWidth = 0;
    double usageChipWidth = 0; // 0 or usageChipFullWidth
    double lyricGap = 0;
    double controlGap = 0;
    double trailingGap = 0;

    InlineMusicLayout() = default;
    // `width` is the strip's width, `padding` its content inset; the chip is
    // shown only when `showTokens` and the room after the player allows it.
    InlineMusicLayout(double width, double padding, bool showTokens);

    friend bool operator==(const InlineMusicLayout&, const InlineMusicLayout&) = default;
};

} // namespace pierlane
