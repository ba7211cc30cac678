#pragma once

// Asks the playing item's browser whether one of its music tabs shows the
// track. A browser here does not let another program read its tabs, but it
// names each of its top-level windows after the tab in front: the window
// titles stand in for the tabs. A window counts as a music tab when its title
// ends in the name of one of the known music services ("… - YouTube Music",
// "… on Spotify") or is only that name: the title carries no address, so the
// service name is the one sign of a music web player it has.

#include "music/BrowserMusicCheck.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace pierlane {

class ClientWindowTitles;
struct PlayingItem;

class BrowserMusicVerifier {
public:
    // How long one read of the window titles may take.
    static constexpr std::chrono::milliseconds readTimeout{2400};
    // At most this many of the browser's windows are looked at, topmost
    // first; a browser with more makes the scan incomplete.
    static constexpr int windowLimit = 8;
    // The whole retried check of verifyThrough(), in seconds.
    static constexpr double verifyTimeout = 3.0;

    // One synchronous check of the item's browser through `titles`; none
    // reads as a window list that failed, so a browser source answers
    // pending. Blocks for up to about readTimeout: never on the main thread.
    static BrowserMusicCheck check(const PlayingItem& item, ClientWindowTitles* titles);

    // The decision over the titles of the browser's windows (as tabTitle()
    // gives them): accepted when a music tab's title shows the track;
    // without any music tab rejected after a complete scan, pending after an
    // incomplete one; pending when music tabs exist but none matches.
    static BrowserMusicCheck evaluate(const QStringList& tabs, const QString& track,
                                      const std::optional<QString>& artist, bool scanComplete);
    // Whether a tab's title shows the track (and artist): after a service
    // suffix and a leading counter are stripped, the title is the track, the
    // track with the artist ("Song Artist", "Artist Song", "Song by Artist"),
    // or one of its segments between dashes, bars or dots is the track.
    // Compared without case, width and punctuation differences; accents
    // count. An empty track never matches.
    static bool titleMatches(const QString& title, const QString& track, const std::optional<QString>& artist);
    // The title belongs to a music web player: it ends in a music service's
    // name after a separator (" - ", " | ", " · ", " on "…) or is only that
    // name, a leading counter such as "(3) " aside.
    static bool isMusicTabTitle(const QString& title);
    // The tab's title in a browser window's title: without the browser's own
    // name that the window adds at the end ("Song - YouTube Music - Google
    // Chrome" gives "Song - YouTube Music").
    static QString tabTitle(const QString& windowTitle);
    // The music services' names as tab titles carry them after the track.
    static const QStringList& titleSuffixes();
    // The lower-case WM_CLASS names (instance or class) of the windows of the
    // browser with identity `browser` (a key of MusicSourcePolicy's
    // browserNames); empty for any other identity.
    static QStringList windowClasses(const QString& browser);

    // The check the now-playing service uses through the session's window
    // titles (none: the titles cannot be read and a browser source stays
    // pending): the check retried while it answers pending, for at most
    // verifyTimeout on the monotonic clock. Blocks the calling thread; when
    // that thread is asked to stop (QThread::requestInterruption) it answers
    // rejected. The titles are shared with every thread the check runs on.
    static BrowserMusicVerify verifyThrough(std::shared_ptr<ClientWindowTitles> titles);
};

} // namespace pierlane
