#include "music/MediaCommandPreflight.h"

#include "music/MediaHelper.h"
#include "music/MusicSourcePolicy.h"

namespace pierlane {

bool MediaCommandPreflight::matches(const PlayingItem& expected, const QString& program,
                                    const MediaHelperRun::Reader& read, const BrowserMusicVerify& browserCheck)
{
    if (program.isEmpty() || !read)
        return false;
    const std::optional<QByteArray> output
        = read(program, MediaHelper::arguments(MediaHelper::preflightWords()), MediaHelper::preflightTimeout);
    if (!output || output->size() >= MediaHelper::replyLimit)
        return false;
    const std::optional<PlayingItem> current = PlayingItem::fromJson(*output);
    if (!current || !sameTrack(*current, expected))
        return false;
    if (MusicSourcePolicy::accepts(*current, false))
        return true;
    // Only a browser source that a tab check vouches for is left; asking the
    // browser costs a scan, so it is asked only when that answer decides.
    if (!MusicSourcePolicy::accepts(*current, true))
        return false;
    return browserCheck && browserCheck(*current) == BrowserMusicCheck::accepted;
}

bool MediaCommandPreflight::sameTrack(const PlayingItem& a, const PlayingItem& b)
{
    return a.bundleIdentifier == b.bundleIdentifier
        && a.parentApplicationBundleIdentifier == b.parentApplicationBundleIdentifier && a.title == b.title
        && a.artist == b.artist;
}

} // namespace pierlane
