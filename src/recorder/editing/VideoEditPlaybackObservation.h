#pragma once

// The preview player's observers for the editor: the playhead thirty times a
// second while playing (and whenever time jumps), and every change of the
// playing state. Each runs `update` afterwards on the main thread, never
// inside the player's own call, so the model reads a player that has
// finished its step. Releasing the object removes both observers and drops
// updates still on their way; the player outlives it.

#include <QObject>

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
    void post();

    MediaPlayer& m_player;
    std::function<void()> m_update;
    // Receives the queued updates; going, it takes those not yet run along.
    QObject m_context;
    int m_timeToken = 0;
    QMetaObject::Connection m_statusToken;
};

} // namespace pierlane
