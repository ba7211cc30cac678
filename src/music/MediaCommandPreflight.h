#pragma once

// Before a transport command is sent, one "get" run of the media helper
// reads the player's present state: the command goes out only when the
// player still plays the track the user saw when asking, and that source
// is still accepted as music.

#include "music/BrowserMusicCheck.h"
#include "music/MediaHelperRun.h"
#include "music/PlayingItem.h"

namespace pierlane {

namespace MediaCommandPreflight {

// One blocking read with the helper at `program` through `read` (at most
// MediaHelper::preflightTimeout seconds): true when it answered in time with
// status 0 and fewer than MediaHelper::replyLimit bytes of one item object,
// that item shows the same track as `expected`, and the source rules accept
// it. A browser source counts as verified only when `browserCheck` accepts
// it; the check is asked only when its answer decides. Run it off the main
// thread.
bool matches(const PlayingItem& expected, const QString& program, const MediaHelperRun::Reader& read,
             const BrowserMusicVerify& browserCheck);

// Same player and same track: bundle identifier, parent application, title
// and artist all equal (absent equals only absent).
bool sameTrack(const PlayingItem& a, const PlayingItem& b);

} // namespace MediaCommandPreflight

} // namespace pierlane
