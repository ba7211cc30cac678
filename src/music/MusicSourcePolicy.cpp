/*
 * Judges whether a playing item is music by matching its identities and web host against fixed
 * tables. The browser lookup splits the work: an item from a browser is decided by its address and
 * then by the caller's own verification, any other by the player table, the item's music flag and
 * its media type. The functions that compare two items reuse that lookup to tell whether both come
 * from one browser source or show one track. No state is kept between calls apart from the tables,
 * which are only read once built.
 */
#include "music/MusicSourcePolicy.h"

#include <QUrl>

#include <cmath>

namespace pierlane {

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid; C++ guards that first construction against concurrent callers.
const QHash<QString, QString>& MusicSourcePolicy::browserNames()
{
    // Chromium-based browsers all register their players under the
    // "chromium" bus name; the desktop-file id tells them apart.
    static const QHash<QString, QString> names{
        {QStringLiteral("google-chrome.desktop"), QStringLiteral("Google Chrome")},
        {QStringLiteral("com.google.Chrome.desktop"), QStringLiteral("Google Chrome")},
        {QStringLiteral("chromium.desktop"), QStringLiteral("Chromium")},
        {QStringLiteral("org.chromium.Chromium.desktop"), QStringLiteral("Chromium")},
        {QStringLiteral("org.mpris.MediaPlayer2.chromium"), QStringLiteral("Chromium")},
        {QStringLiteral("brave-browser.desktop"), QStringLiteral("Brave Browser")},
        {QStringLiteral("com.brave.Browser.desktop"), QStringLiteral("Brave Browser")},
        {QStringLiteral("microsoft-edge.desktop"), QStringLiteral("Microsoft Edge")},
        {QStringLiteral("com.microsoft.Edge.desktop"), QStringLiteral("Microsoft Edge")},
        {QStringLiteral("vivaldi-stable.desktop"), QStringLiteral("Vivaldi")},
        {QStringLiteral("com.vivaldi.Vivaldi.desktop"), QStringLiteral("Vivaldi")},
    };
    return names;
}

const QStringList& MusicSourcePolicy::firefoxIdentities()
{
    static const QStringList identities{
        QStringLiteral("firefox.desktop"),
        QStringLiteral("firefox-esr.desktop"),
        QStringLiteral("org.mozilla.firefox.desktop"),
        QStringLiteral("org.mpris.MediaPlayer2.firefox"),
    };
    return identities;
}

// Lookups compare the whole identity, case included, so a player known by several desktop-file ids
// and a bus name needs an entry for each.
const QSet<QString>& MusicSourcePolicy::musicApps()
{
    static const QSet<QString> apps{
        QStringLiteral("spotify.desktop"),
        QStringLiteral("com.spotify.Client.desktop"),
        QStringLiteral("org.mpris.MediaPlayer2.spotify"),
        QStringLiteral("tidal-hifi.desktop"),
        QStringLiteral("com.mastermindzh.tidal-hifi.desktop"),
        QStringLiteral("org.mpris.MediaPlayer2.tidal-hifi"),
        QStringLiteral("deezer-desktop.desktop"),
        QStringLiteral("org.mpris.MediaPlayer2.deezer"),
        QStringLiteral("nuclear.desktop"),
        QStringLiteral("org.js.nuclear.Nuclear.desktop"),
        QStringLiteral("org.mpris.MediaPlayer2.nuclear"),
        QStringLiteral("youtube-music-desktop-app.desktop"),
        QStringLiteral("app.ytmdesktop.ytmdesktop.desktop"),
        QStringLiteral("org.mpris.MediaPlayer2.youtube-music-desktop-app"),
        QStringLiteral("youtube-music.desktop"),
        QStringLiteral("com.github.th_ch.youtube_music.desktop"),
        QStringLiteral("org.mpris.MediaPlayer2.youtube-music"),
        // The desktop's own music players. Each under its desktop-file id as
        // the distributions and Flathub ship it, and its MPRIS bus name.
        // General media players (VLC, mpv, Videos, Celluloid) are left out on
        // purpose: what they play is other audio.
        QStringLiteral("org.gnome.Rhythmbox3.desktop"),
        QStringLiteral("rhythmbox.desktop"),
        QStringLiteral("org.mpris.MediaPlayer2.rhythmbox"),
        QStringLiteral("org.gnome.Music.desktop"),
        QStringLiteral("org.mpris.MediaPlayer2.GnomeMusic"),
        QStringLiteral("org.gnome.Lollypop.desktop"),
        QStringLiteral("org.mpris.MediaPlayer2.Lollypop"),
        QStringLiteral("org.kde.elisa.desktop"),
        QStringLiteral("org.mpris.MediaPlayer2.elisa"),
        QStringLiteral("org.strawberrymusicplayer.strawberry.desktop"),
        QStringLiteral("org.mpris.MediaPlayer2.strawberry"),
        QStringLiteral("org.clementine_player.Clementine.desktop"),
        QStringLiteral("clementine.desktop"),
        QStringLiteral("org.mpris.MediaPlayer2.clementine"),
        QStringLiteral("org.kde.amarok.desktop"),
        QStringLiteral("amarok.desktop"),
        QStringLiteral("org.mpris.MediaPlayer2.amarok"),
        QStringLiteral("audacious.desktop"),
        QStringLiteral("org.atheme.audacious.desktop"),
        QStringLiteral("org.mpris.MediaPlayer2.audacious"),
        QStringLiteral("io.github.quodlibet.QuodLibet.desktop"),
        QStringLiteral("quodlibet.desktop"),
        QStringLiteral("org.mpris.MediaPlayer2.quodlibet"),
    };
    return apps;
}

const QStringList& MusicSourcePolicy::musicWebHosts()
{
    static const QStringList hosts{
        QStringLiteral("music.youtube.com"),  QStringLiteral("m.music.youtube.com"),
        QStringLiteral("music.apple.com"),    QStringLiteral("open.spotify.com"),
        QStringLiteral("listen.tidal.com"),   QStringLiteral("play.qobuz.com"),
        QStringLiteral("music.amazon.com"),   QStringLiteral("music.amazon.in"),
        QStringLiteral("music.amazon.co.uk"), QStringLiteral("music.amazon.de"),
        QStringLiteral("www.deezer.com"),     QStringLiteral("deezer.com"),
        QStringLiteral("www.jiosaavn.com"),   QStringLiteral("jiosaavn.com"),
        QStringLiteral("gaana.com"),          QStringLiteral("www.gaana.com"),
    };
    return hosts;
}

namespace {

bool musicSourceIsBrowserIdentity(const QString& identity)
{
    return MusicSourcePolicy::browserNames().contains(identity)
        || MusicSourcePolicy::firefoxIdentities().contains(identity);
}

// The content identifier as a web address: its lower-cased host (empty when
// it has none); nothing when it is no http(s) address.
std::optional<QString> musicSourceWebHost(const PlayingItem& item)
{
    if (!item.contentItemIdentifier)
        return std::nullopt;
    // Strict parsing rejects a malformed address instead of repairing it. A D-Bus object path has
    // no scheme, so it fails the test below and counts as no web address.
    const QUrl url(*item.contentItemIdentifier, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    return url.host().toLower();
}

bool musicSourceTrimmedTitle(const PlayingItem& item)
{
    return item.hasTitle();
}

// A missing rate passes too; only a reported 0 fails.
bool musicSourceRateNotZero(const std::optional<double>& rate)
{
    // A NaN is unordered and so counts as not zero.
    return !rate || *rate != 0 || std::isnan(*rate);
}

} // namespace

std::optional<QString> MusicSourcePolicy::browser(const PlayingItem& item)
{
    // The parent comes first, so when both identities are browsers the parent's is returned. A
    // missing identity is skipped.
    for (const std::optional<QString>& identity : {item.parentApplicationBundleIdentifier, item.bundleIdentifier}) {
        if (identity && musicSourceIsBrowserIdentity(*identity))
            return identity;
    }
    return std::nullopt;
}

// Not the opposite of hasMusicURL(): for an item without an http(s) address both return false, and
// accepts() relies on that third case.
bool MusicSourcePolicy::hasNonMusicURL(const PlayingItem& item)
{
    const std::optional<QString> host = musicSourceWebHost(item);
    if (!host)
        return false;
    return host->isEmpty() || !musicWebHosts().contains(*host);
}

bool MusicSourcePolicy::hasMusicURL(const PlayingItem& item)
{
    const std::optional<QString> host = musicSourceWebHost(item);
    return host && !host->isEmpty() && musicWebHosts().contains(*host);
}

// The order of the tests is the rule: an advertisement is refused even from a listed music player,
// and the player table, music flag and media type count only when neither identity is a browser.
bool MusicSourcePolicy::accepts(const PlayingItem& item, bool browserVerified)
{
    if (item.isAdvertisement.value_or(false))
        return false;
    if (!browser(item)) {
        if ((item.bundleIdentifier && musicApps().contains(*item.bundleIdentifier))
            || (item.parentApplicationBundleIdentifier && musicApps().contains(*item.parentApplicationBundleIdentifier)))
            return true;
        if (item.isMusicApp.value_or(false))
            return true;
        return item.mediaType == QStringLiteral("MRMediaRemoteMediaTypeMusic");
    }
    // Comes before the use of browserVerified, so a web address outside the music hosts is refused
    // even when the caller vouches for the source.
    if (hasNonMusicURL(item))
        return false;
    if (hasMusicURL(item))
        return true;
    // Only items without a usable web address get here, so nothing but the caller's check can
    // decide.
    return browserVerified;
}

// Two items from the same ordinary player are not a match, since the first must come from a
// browser. An identity missing on both sides counts as equal, on one side only as different.
bool MusicSourcePolicy::sameBrowserSource(const PlayingItem& a, const PlayingItem& b)
{
    const std::optional<QString> browserA = browser(a);
    if (!browserA)
        return false;
    return browserA == browser(b) && a.bundleIdentifier == b.bundleIdentifier
        && a.parentApplicationBundleIdentifier == b.parentApplicationBundleIdentifier
        && a.processIdentifier == b.processIdentifier;
}

// The arguments are not interchangeable: only `b` is tested for being an advertisement or having a
// non-music address, so the candidate item belongs there.
bool MusicSourcePolicy::sameBrowserTrack(const PlayingItem& a, const PlayingItem& b)
{
    return sameBrowserSource(a, b) && a.title == b.title && a.artist == b.artist && a.album == b.album
        && !conflictingItemIdentifiers(a, b) && !b.isAdvertisement.value_or(false) && !hasNonMusicURL(b);
}

// A missing or empty identifier conflicts with nothing, so a track that gains its identifier later
// still matches its earlier item.
bool MusicSourcePolicy::conflictingItemIdentifiers(const PlayingItem& a, const PlayingItem& b)
{
    return a.contentItemIdentifier && b.contentItemIdentifier && !a.contentItemIdentifier->isEmpty()
        && !b.contentItemIdentifier->isEmpty() && *a.contentItemIdentifier != *b.contentItemIdentifier;
}

// A value that `next` has and `current` lacks counts as disagreement: an artist arriving where
// none was shown prevents bridging. The title takes no part in the comparison.
bool MusicSourcePolicy::canBridgeMetadataGap(const PlayingItem& current, const std::optional<PlayingItem>& next)
{
    if (!next)
        return true;
    if (next->isAdvertisement.value_or(false))
        return false;
    // A field the update lacks says nothing; one it has must agree.
    const auto agrees = [](const auto& later, const auto& shown) { return !later || later == shown; };
    return agrees(next->bundleIdentifier, current.bundleIdentifier)
        && agrees(next->parentApplicationBundleIdentifier, current.parentApplicationBundleIdentifier)
        && agrees(next->processIdentifier, current.processIdentifier)
        && agrees(next->contentItemIdentifier, current.contentItemIdentifier)
        && agrees(next->artist, current.artist) && agrees(next->album, current.album);
}

// After a browser item, a snapshot from the same source or from no browser at all passes without
// further checks, even when paused. Otherwise it must come from a browser, have a title, be
// reported as playing and not have a rate of 0; so a paused snapshot from a second browser is
// refused.
bool MusicSourcePolicy::acceptsBrowserSnapshot(const PlayingItem& snapshot, const std::optional<PlayingItem>& previous)
{
    if (previous && browser(*previous)) {
        if (!browser(snapshot) || sameBrowserSource(*previous, snapshot))
            return true;
    }
    return browser(snapshot) && musicSourceTrimmedTitle(snapshot) && snapshot.playing == true
        && musicSourceRateNotZero(snapshot.playbackRate);
}

} // namespace pierlane
