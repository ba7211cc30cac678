#include "dock/view/InlineLyricsView.h"

#include "music/LyricsService.h"
#include "music/NowPlayingService.h"

namespace pierlane {

InlineLyricsView::InlineLyricsView(NowPlayingService* nowPlaying, LyricsService* lyrics, QWidget* parent)
    : QWidget(parent)
    , m_nowPlaying(nowPlaying)
    , m_lyrics(lyrics)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

NowPlayingService* InlineLyricsView::nowPlaying() const { return m_nowPlaying; }

LyricsService* InlineLyricsView::lyrics() const { return m_lyrics; }

} // namespace pierlane
