#pragma once

// The one-line lyric strip of the dock's music mode. It follows the
// now-playing service and the lyrics service it is given. The lyrics service
// does not publish timed lines yet, so the strip has nothing to draw: it
// keeps its place in the music row and its starting states (not low-power,
// no line visible, no scroll running).

#include "widgets/WidgetEnvironment.h"

#include <QPointer>
#include <QWidget>

namespace pierlane {

class LyricsService;
class NowPlayingService;

class InlineLyricsView : public QWidget {
    Q_OBJECT

public:
    InlineLyricsView(NowPlayingService* nowPlaying, LyricsService* lyrics, QWidget* parent = nullptr);

    // Each is null once its object is gone.
    NowPlayingService* nowPlaying() const;
    LyricsService* lyrics() const;

    bool lowPower() const { return m_lowPower; }
    bool lineVisible() const { return m_lineVisible; }
    bool scrolling() const { return m_scrolling; }

    // widgetLive false pauses the strip.
    const WidgetEnvironment& environment() const { return m_environment; }
    void setEnvironment(const WidgetEnvironment& environment) { m_environment = environment; }

private:
    QPointer<NowPlayingService> m_nowPlaying;
    QPointer<LyricsService> m_lyrics;
    WidgetEnvironment m_environment;
    bool m_lowPower = false;
    bool m_lineVisible = false;
    bool m_scrolling = false;
};

} // namespace pierlane
