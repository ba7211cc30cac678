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
