#pragma once

#include <functional>

namespace pierlane {

struct PlayingItem;

// The outcome of asking a browser whether one of its music tabs shows the
// playing track.
enum class BrowserMusicCheck {
    // A music web-player tab of the browser shows the playing track.
    accepted,
    // No decision yet: the scan was incomplete, failed or timed out, or
    // found music tabs none of which matches.
    pending,
    // Not a checkable browser music source, or a complete scan found no
    // music tab; also the answer of a cancelled retry.
    rejected,
    // The browser may not be asked.
    permissionRequired,
};

// A whole browser check of one item, retries included. It blocks, so the
// service runs it off the main thread and drops a result whose generation
// has passed.
using BrowserMusicVerify = std::function<BrowserMusicCheck(const PlayingItem&)>;

} // namespace pierlane
