#include "music/NowPlayingService.h"

namespace pierlane {

NowPlayingService::NowPlayingService(QObject* parent)
    : QObject(parent)
{
}

void NowPlayingService::setItem(const std::optional<PlayingItem>& item)
{
    if (item == m_item)
        return;
    m_item = item;
    emit itemChanged(m_item);
}

void NowPlayingService::setPalette(const std::optional<AlbumPalette>& palette)
{
    if (palette == m_palette)
        return;
    m_palette = palette;
    emit paletteChanged();
}

void NowPlayingService::setStatus(const QString& status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void NowPlayingService::setArtwork(const QImage& artwork)
{
    if (artwork.isNull() && m_artwork.isNull())
        return;
    if (artwork == m_artwork)
        return;
    m_artwork = artwork;
    emit artworkChanged();
}

void NowPlayingService::setCommandPending(bool pending)
{
    if (pending == m_commandPending)
        return;
    m_commandPending = pending;
    emit commandPendingChanged();
}

void NowPlayingService::command(int command)
{
    if (!m_item || m_commandPending)
        return;
    switch (command) {
    case play:
    case pause:
    case nextTrack:
    case previousTrack:
        break;
    case toggle:
        command = m_item->isPlaying() ? pause : play;
        break;
    default:
        return;
    }
    m_requestedCommands.append(command);
    emit commandRequested(command);
}

void NowPlayingService::start()
{
    if (m_running)
        return;
    m_running = true;
    ++m_startCount;
}

void NowPlayingService::stop(bool retainDisplay)
{
    m_running = false;
    ++m_stopCount;
    if (!retainDisplay)
        setItem(std::nullopt);
}

void NowPlayingService::finishShutdown()
{
    m_running = false;
    m_shutDown = true;
}

} // namespace pierlane
