#pragma once

// The music area's services of a session: what plays (the now-playing
// service over the media helper and the browsers' players) and the lyrics
// shown for it. Built apart from the dock's store, they follow its turns:
// the lyrics observe the playback from the start, the player runs from each
// re-decision on, and both end with the stop.

#include "dock/model/DockMusicPlayback.h"
#include "dock/services/DockServiceTurns.h"
#include "music/ArtworkLoader.h"
#include "music/LyricsService.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class ClientWindowTitles;
class DockStore;
class LocalLyrics;
class NowPlayingService;
struct PlayingItem;

class DockMusicServices : public QObject {
    Q_OBJECT

public:
    // The system readers the services use; absent members keep every test
    // off a real helper, network and display.
    struct Environment {
        // Where the now-playing service finds the media helper (the shell's own
        // executable in its helper mode); absent: no helper is found.
        std::function<QString()> mediaHelper = nullptr;
        // How the now-playing service fetches covers named by an https address
        // (the program's network access); absent: such covers are not shown.
        ArtworkFetch artworkFetch = nullptr;
        // The window titles the browser music checks read (the X display's);
        // absent: they cannot be read and browser sources stay unconfirmed.
        std::shared_ptr<ClientWindowTitles> browserWindowTitles = nullptr;
        // How lyrics lookups reach the network; absent: every lookup fails
        // without a request, so tests never go online.
        LyricsTransport lyricsTransport = nullptr;
    };

    // Imported lyrics, inside the data folder.
    static inline const QString lyricsFolderName = QStringLiteral("Lyrics");

    // Follows `store`'s turns; a session's store (not a preview) also lends
    // the player its workspace, in which the browsers are watched.
    DockMusicServices(DockStore& store, Environment environment, QObject* parent = nullptr);
    ~DockMusicServices() override;

    NowPlayingService* nowPlaying() const { return m_nowPlaying.get(); }
    LyricsService* lyrics(); // created on first access
    // Hands the services a lyrics service of the caller's own (its local
    // store and transport its own) before the first access made one; refused
    // (false) once there is one, or for none.
    bool replaceLyrics(std::unique_ptr<LyricsService> lyrics);
    bool hasLyrics() const { return m_lyrics != nullptr; }

    // What plays now, as the dock asks it.
    DockMusicPlayback playback() const;
    static DockMusicPlayback playbackOf(const std::optional<PlayingItem>& item);

private:
    void started();
    void synced();
    void stopped();

    Environment m_environment;
    std::unique_ptr<NowPlayingService> m_nowPlaying;
    std::unique_ptr<LocalLyrics> m_localLyrics; // outlives the service that reads it
    std::unique_ptr<LyricsService> m_lyrics;
    // Last, so that it lets go of the store's turns before the services go.
    std::unique_ptr<DockServiceTurns> m_turns;
};

} // namespace pierlane
