#include "music/NotchMusicContent.h"

#include "music/NowPlayingService.h"

namespace pierlane {

NotchMusicContent::NotchMusicContent(NowPlayingService* service, bool preview, std::optional<PlayingItem> sample,
                                     QImage sampleArtwork, std::function<void()> showLyrics,
                                     std::function<void()> detach, QWidget* parent)
    : QWidget(parent)
    , m_service(service)
    , m_preview(preview)
    , m_sample(std::move(sample))
    , m_sampleArtwork(std::move(sampleArtwork))
    , m_showLyrics(std::move(showLyrics))
    , m_detach(std::move(detach))
{
    // Nothing is drawn yet; clicks go to what lies below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

void NotchMusicContent::setEnvironment(const WidgetEnvironment& environment)
{
    m_environment = environment;
}

} // namespace pierlane
