#include "music/LyricsService.h"

#include "music/NowPlayingService.h"

namespace pierlane {

LyricsService::LyricsService(const QString& directory, QObject* parent)
    : QObject(parent)
    , m_directory(directory)
{
}

void LyricsService::clear()
{
    ++m_clearCount;
}

void LyricsService::observePlayback(NowPlayingService* nowPlaying)
{
    if (m_playback || !nowPlaying)
        return;
    m_playback = connect(nowPlaying, &NowPlayingService::itemChanged, this, &LyricsService::follow);
    follow(nowPlaying->item());
}

void LyricsService::stopObservingPlayback()
{
    disconnect(m_playback);
    m_playback = {};
}

void LyricsService::follow(const std::optional<PlayingItem>& item)
{
    if (item == m_track)
        return;
    m_track = item;
    ++m_trackChanges;
}

} // namespace pierlane
