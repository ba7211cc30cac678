#pragma once

// What the floating music player's views read of their window: whether the
// player is live (presented, visible on the current desktop, not covered, and
// the notch may show: only then do the views animate, follow the clock and
// accept seeks) and whether the lyrics area is open (kept across hiding and
// showing). The player's controller writes it; main thread only.

#include <QObject>

namespace pierlane {

class DetachedMusicPresentation : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool live READ live WRITE setLive NOTIFY liveChanged)
    Q_PROPERTY(bool lyricsExpanded READ lyricsExpanded WRITE setLyricsExpanded NOTIFY lyricsExpandedChanged)

public:
    using QObject::QObject;

    bool live() const { return m_live; }
    // Publishes only a real change.
    void setLive(bool live);
    bool lyricsExpanded() const { return m_lyricsExpanded; }
    void setLyricsExpanded(bool expanded);

signals:
    void liveChanged(bool live);
    void lyricsExpandedChanged(bool expanded);

private:
    bool m_live = false;
    bool m_lyricsExpanded = false;
};

} // namespace pierlane
