/*
 * Decides for each merged stream item whether to publish it, hold the previous track still for a
 * moment, or publish nothing; the window's end in deadline is all it carries from call to call.
 */
#include "music/MediaMetadataContinuity.h"

#include "music/MusicSourcePolicy.h"

namespace pierlane {

MediaMetadataContinuity::Update MediaMetadataContinuity::receive(const std::optional<PlayingItem>& incoming,
                                                                 const std::optional<PlayingItem>& previous,
                                                                 const QDateTime& now)
{
    if (incoming && incoming->hasTitle()) {
        deadline.reset();
        return Update::current(incoming);
    }
    // A paused or halted player is not bridged: it really stopped.
    const bool stillPlaying = !incoming
        || (incoming->playing != false && (!incoming->playbackRate || *incoming->playbackRate != 0));
    if (previous && stillPlaying && MusicSourcePolicy::canBridgeMetadataGap(*previous, incoming)) {
        // The first untitled update fixes the end and later ones reuse it, so a run of them cannot
        // stretch the window: opened at 10.0 s it ends at 13.0 s, and an update at exactly 13.0 s
        // is not bridged.
        const QDateTime end = deadline.value_or(now.addMSecs(windowMilliseconds));
        if (now < end) {
            deadline = end;
            return Update::recovering(bridged(*previous, now));
        }
    }
    deadline.reset();
    return Update::current(std::nullopt);
}

PlayingItem MediaMetadataContinuity::bridged(const PlayingItem& previous, const QDateTime& now)
{
    PlayingItem item = previous;
    // Without a positive duration there is nothing to scale the progress by, and the copied
    // elapsedTime stays.
    if (previous.duration && *previous.duration > 0)
        item.elapsedTime = *previous.duration * previous.progress(now);
    item.playing.reset();
    item.timestamp.reset();
    item.playbackRate.reset();
    return item;
}

} // namespace pierlane
