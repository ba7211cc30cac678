#include "recorder/editing/VideoEditPlaybackObservation.h"

#include "platform/MediaPlayer.h"

namespace pierlane {

// Not built yet: no observer is registered.
VideoEditPlaybackObservation::VideoEditPlaybackObservation(MediaPlayer& player, std::function<void()> update)
    : m_player(player)
    , m_update(std::move(update))
{
}

VideoEditPlaybackObservation::~VideoEditPlaybackObservation() = default;

} // namespace pierlane
