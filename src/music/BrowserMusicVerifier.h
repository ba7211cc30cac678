#pragma once

#include "music/BrowserMusicCheck.h"

namespace pierlane {

struct PlayingItem;

// Asks the playing item's browser whether one of its music tabs shows the
// track.
class BrowserMusicVerifier {
public:
    // One synchronous check of the item's browser.
    static BrowserMusicCheck check(const PlayingItem& item);
    // The check the now-playing service uses unless given another.
    static BrowserMusicVerify defaultVerify();
};

} // namespace pierlane
