/*
 * Funnels the player's periodic time observer and its rateChanged signal into post(), which queues
 * m_update on m_context.
 */
#include "recorder/editing/VideoEditPlaybackObservation.h"

#include "platform/MediaPlayer.h"

namespace pierlane {

VideoEditPlaybackObservation::VideoEditPlaybackObservation(MediaPlayer& player, std::function<void()> update)
    : m_player(player)
    , m_update(std::move(update))
{
    m_timeToken = m_player.addPeriodicTimeObserver(MediaTime::fromRational(1, 30), [this](MediaTime) { post(); });
    m_statusToken = QObject::connect(&m_player, &MediaPlayer::rateChanged, &m_context, [this] { post(); });
}

VideoEditPlaybackObservation::~VideoEditPlaybackObservation()
{
    QObject::disconnect(m_statusToken);
    // The observer's callback captures this, so it must leave the player before the object goes; 0
    // stands for no observer.
    if (m_timeToken != 0)
        m_player.removeTimeObserver(m_timeToken);
}

void VideoEditPlaybackObservation::post()
{
    QMetaObject::invokeMethod(&m_context, [this] { m_update(); }, Qt::QueuedConnection);
}

} // namespace pierlane
