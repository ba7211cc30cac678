#include "dock/services/DockMusicServices.h"

#include "dock/model/DockStore.h"
#include "music/LocalLyrics.h"
#include "music/NowPlayingService.h"
#include "platform/DataFolder.h"

namespace pierlane {

DockMusicServices::DockMusicServices(DockStore& store, Environment environment, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    m_nowPlaying = std::make_unique<NowPlayingService>(m_environment.mediaHelper, &NowPlayingProcessStream::launch);
    m_nowPlaying->setWindowTitles(m_environment.browserWindowTitles);
    m_nowPlaying->setArtworkFetch(m_environment.artworkFetch);
    // A browser's player is shown once the browser confirms its track; the
    // confirmation holds for a minute, and an unconfirmed source is asked
    // again at most every five seconds. The watchdog looks for running
    // browsers in the session's workspace.
    m_nowPlaying->setBrowserLeaseDuration(60);
    m_nowPlaying->setBrowserRecheckInterval(5);
    if (!store.isPreview())
        m_nowPlaying->setWorkspace(store.workspace());

    m_turns = std::make_unique<DockServiceTurns>(store, this,
                                                 DockServiceTurn{[this](bool) { started(); },
                                                                 [this](const DockServiceState&) { synced(); },
                                                                 [this] { stopped(); }});
}

DockMusicServices::~DockMusicServices() = default;

void DockMusicServices::started()
{
    lyrics()->observePlayback(m_nowPlaying.get());
}

void DockMusicServices::synced()
{
    m_nowPlaying->start();
}

void DockMusicServices::stopped()
{
    lyrics()->stopObservingPlayback();
    lyrics()->clear();
    m_nowPlaying->stop(false);
}

bool DockMusicServices::replaceLyrics(std::unique_ptr<LyricsService> lyrics)
{
    if (m_lyrics || !lyrics)
        return false;
    m_lyrics = std::move(lyrics);
    return true;
}

LyricsService* DockMusicServices::lyrics()
{
    if (!m_lyrics) {
        // Imported lyrics are kept in the data folder, when there is one; the
        // folder is created by the first import.
        const auto folder = DataFolder::applicationSupport();
        const QString directory = folder ? *folder + QLatin1Char('/') + lyricsFolderName : QString();
        LyricsService::Options options;
        options.transport = m_environment.lyricsTransport;
        if (!directory.isEmpty()) {
            m_localLyrics = std::make_unique<LocalLyrics>(directory);
            options.local = m_localLyrics.get();
        }
        m_lyrics = std::make_unique<LyricsService>(std::move(options), directory);
    }
    return m_lyrics.get();
}

DockMusicPlayback DockMusicServices::playbackOf(const std::optional<PlayingItem>& item)
{
    DockMusicPlayback playback;
    playback.present = item.has_value();
    playback.titled = item && item->hasTitle();
    playback.playing = item && item->isPlaying();
    return playback;
}

DockMusicPlayback DockMusicServices::playback() const
{
    return playbackOf(m_nowPlaying->item());
}

} // namespace pierlane
