#include "music/BrowserMusicVerifier.h"

#include "music/PlayingItem.h"

namespace pierlane {

// Until the browsers' tabs can be read, no browser source is confirmed.
BrowserMusicCheck BrowserMusicVerifier::check(const PlayingItem&)
{
    return BrowserMusicCheck::rejected;
}

BrowserMusicVerify BrowserMusicVerifier::defaultVerify()
{
    return [](const PlayingItem& item) { return check(item); };
}

} // namespace pierlane
