/*
 * Stores each flag before emitting its signal, so a slot that reads the property back gets the new
 * value, and stays silent when nothing changed.
 */
#include "music/DetachedMusicPresentation.h"

namespace pierlane {

void DetachedMusicPresentation::setLive(bool live)
{
    if (live == m_live)
        return;
    m_live = live;
    emit liveChanged(live);
}

void DetachedMusicPresentation::setLyricsExpanded(bool expanded)
{
    if (expanded == m_lyricsExpanded)
        return;
    m_lyricsExpanded = expanded;
    emit lyricsExpandedChanged(expanded);
}

} // namespace pierlane
