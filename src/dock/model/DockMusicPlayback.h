#pragma once

// What plays now, as the dock asks it for its music mode and the music
// hand-offs between the dock and the notch: a plain fact, so that the dock's
// model names no music type. The session's now-playing service answers it.

namespace pierlane {

struct DockMusicPlayback {
    bool present = false; // an item is shown
    bool titled = false;  // it has a title (more than blanks)
    bool playing = false; // it is shown and plays

    bool operator==(const DockMusicPlayback&) const = default;
};

} // namespace pierlane
