#pragma once

// Where the music player of the dock's music mode travels: from the music
// widget's slot in the row (`origin`, the slot's leading edge measured from
// the overlay's leading edge, at `fromWidth`) to the leading end of the strip
// at `toWidth`; `lyricGap` is the space between the player and the lyric line.

namespace pierlane {

struct MusicPlayerGeometry {
    double origin = 0;
    double fromWidth = 0;
    double toWidth = 0;
    double lyricGap = 0;

    friend bool operator==(const MusicPlayerGeometry&, const MusicPlayerGeometry&) = default;
};

} // namespace pierlane
