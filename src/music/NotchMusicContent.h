#pragma once

// The notch's music tab: artwork, titles, transport and skip buttons, the
// timeline and the player controls. The detached player shows the same view
// without the "Lyrics in dock" and detach actions (it passes none). The tab's
// own content is not built yet: it draws nothing and takes no clicks.

#include "music/PlayingItem.h"
#include "widgets/WidgetEnvironment.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace pierlane {

class NowPlayingService;

class NotchMusicContent : public QWidget {
    Q_OBJECT

public:
    // `sample` and `sampleArtwork` stand in for the service's item in
    // previews; `showLyrics` and `detach` may be empty (no such action).
    NotchMusicContent(NowPlayingService* service, bool preview, std::optional<PlayingItem> sample,
                      QImage sampleArtwork, std::function<void()> showLyrics, std::function<void()> detach,
                      QWidget* parent = nullptr);

    // The host's environment (`widgetLive`, reduce motion and transparency).
    void setEnvironment(const WidgetEnvironment& environment);
    const WidgetEnvironment& environment() const { return m_environment; }

    NowPlayingService* service() const { return m_service; }
    bool isPreview() const { return m_preview; }

private:
    QPointer<NowPlayingService> m_service;
    bool m_preview = false;
    std::optional<PlayingItem> m_sample;
    QImage m_sampleArtwork;
    std::function<void()> m_showLyrics;
    std::function<void()> m_detach;
    WidgetEnvironment m_environment;
};

} // namespace pierlane
