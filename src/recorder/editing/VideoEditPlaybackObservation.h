#pragma once

// The preview player's observers for the editor: the playhead while playing
// and the playing state, handed to `update` on the main thread. Releasing
// the object removes them.

#include <functional>

namespace pierlane {

class MediaPlayer;

class VideoEditPlaybackObservation {
public:
    VideoEditPlaybackObservation(MediaPlayer& player, std::function<void()> update);
    ~VideoEditPlaybackObservation();

    VideoEditPlaybackObservation(const VideoEditPlaybackObservation&) = delete;
    VideoEditPlaybackObservation& operator=(const VideoEditPlaybackObservation&) = delete;

private:
    MediaPlayer& m_player;
    std::function<void()> m_update;
};

} // namespace pierlane
