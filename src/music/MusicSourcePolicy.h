#pragma once

// Which now-playing sources are music. Pure functions over PlayingItem
// values and three fixed tables: the browsers, the dedicated music players
// and the hosts of music web players. A source is named by the desktop-file
// id of its player ("spotify.desktop") or, when the player names none, by
// its MPRIS bus name ("org.mpris.MediaPlayer2.spotify"); the tables hold
// both forms. All operations are safe on any thread.

#include "music/PlayingItem.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace pierlane {

struct MusicSourcePolicy {
    // The browsers whose tabs can be checked, by identity, with their names.
    static const QHash<QString, QString>& browserNames();
    // Firefox's identities: a browser, but its tabs are never scanned.
    static const QStringList& firefoxIdentities();
    // Dedicated music players: their items are music without further checks.
    static const QSet<QString>& musicApps();
    // The music web players' hosts, lower case, compared whole.
    static const QStringList& musicWebHosts();

    // The identity of the browser playing `item`: the parent application's
    // first, then the item's own; none when neither is a browser.
    static std::optional<QString> browser(const PlayingItem& item);
    // The content identifier is an http(s) address that is not a music web
    // player (an address without a host included).
    static bool hasNonMusicURL(const PlayingItem& item);
    // The content identifier is an http(s) address of a music web player.
    static bool hasMusicURL(const PlayingItem& item);
    // The item is music and may be shown; `browserVerified` says that a tab
    // check or a lease already vouches for a browser source.
    static bool accepts(const PlayingItem& item, bool browserVerified);
    static bool sameBrowserSource(const PlayingItem& a, const PlayingItem& b);
    static bool sameBrowserTrack(const PlayingItem& a, const PlayingItem& b);
    static bool conflictingItemIdentifiers(const PlayingItem& a, const PlayingItem& b);
    // The later, poorer update `next` (none: nothing reported) may stand in
    // for `current` while its metadata is missing.
    static bool canBridgeMetadataGap(const PlayingItem& current, const std::optional<PlayingItem>& next);
    // A one-shot snapshot may be fed back as a new observation.
    static bool acceptsBrowserSnapshot(const PlayingItem& snapshot, const std::optional<PlayingItem>& previous);
};

} // namespace pierlane
