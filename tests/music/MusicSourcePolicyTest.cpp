// Which now-playing sources count as music: browsers, music players, music
// web-player addresses, same-source comparisons and bridgeable gaps.
#include "music/MusicSourcePolicy.h"

#include "music/MprisItem.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pierlane;

namespace {

// Arguments left out stay unset, which the policy treats differently from a wrong value. The title
// is filled in so that a row about identifiers does not fail for want of one; the snapshot test
// blanks it on purpose.
PlayingItem policyItem(std::optional<QString> bundle, std::optional<QString> parent = std::nullopt,
                       std::optional<QString> content = std::nullopt)
{
    PlayingItem item;
    item.title = QStringLiteral("Song");
    item.bundleIdentifier = std::move(bundle);
    item.parentApplicationBundleIdentifier = std::move(parent);
    item.contentItemIdentifier = std::move(content);
    return item;
}

// Both are desktop ids with their suffix, the form sourceIdentity() gives for a player that
// reports a desktop entry.
const QString policyChrome = QStringLiteral("google-chrome.desktop");
const QString policySpotify = QStringLiteral("spotify.desktop");

} // namespace

// browser() answers with the very identifier that matched, not with a tidied name. The parent is
// looked at before the item's own id, so a helper process counts as the browser that started it,
// and Chrome as parent wins even where the own id is Firefox.
TEST(MusicSourcePolicy, NamesTheBrowser)
{
    struct Case {
        const char* name;
        PlayingItem item;
        std::optional<QString> browser;
    };
    const Case cases[] = {
        {"parent is Chrome, own id a helper", policyItem(QStringLiteral("chrome-helper"), policyChrome), policyChrome},
        {"no identifiers", policyItem(std::nullopt), std::nullopt},
        {"Firefox desktop id", policyItem(QStringLiteral("firefox-esr.desktop")), QStringLiteral("firefox-esr.desktop")},
        {"Firefox bus name", policyItem(QStringLiteral("org.mpris.MediaPlayer2.firefox")),
         QStringLiteral("org.mpris.MediaPlayer2.firefox")},
        {"Chromium bus name", policyItem(QStringLiteral("org.mpris.MediaPlayer2.chromium")),
         QStringLiteral("org.mpris.MediaPlayer2.chromium")},
        {"parent before own id", policyItem(QStringLiteral("firefox.desktop"), policyChrome), policyChrome},
        {"music player is no browser", policyItem(policySpotify), std::nullopt},
        {"general player is no browser", policyItem(QStringLiteral("mpv.desktop")), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MusicSourcePolicy::browser(c.item), c.browser) << c.name;
    EXPECT_FALSE(MusicSourcePolicy::browserNames().contains(QStringLiteral("firefox.desktop")));
}

// Only an http or https address can be judged non-music. No address, another scheme, an object
// path and text that is no URL all give false, so false does not mean that the item is music.
// Hosts are compared whole and without regard to case: open.spotify.com is listed, yet
// eu.open.spotify.com counts as non-music.
TEST(MusicSourcePolicy, JudgesWebAddresses)
{
    struct Case {
        const char* name;
        std::optional<QString> content;
        bool nonMusic;
    };
    const Case cases[] = {
        {"none", std::nullopt, false},
        {"video site", QStringLiteral("https://www.youtube.com/watch?v=1"), true},
        {"music player", QStringLiteral("https://music.youtube.com/watch?v=1"), false},
        {"upper-case scheme and host", QStringLiteral("HTTPS://OPEN.SPOTIFY.COM/track/1"), false},
        {"sub-domain of a listed host", QStringLiteral("https://eu.open.spotify.com/"), true},
        {"plain http", QStringLiteral("http://gaana.com/song"), false},
        {"no host", QStringLiteral("https:/nohost"), true},
        {"other scheme", QStringLiteral("file:///music/a.flac"), false},
        {"object path", QStringLiteral("/org/mpris/MediaPlayer2/Track/1"), false},
        {"not a URL", QStringLiteral("http://[bad"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MusicSourcePolicy::hasNonMusicURL(policyItem(policyChrome, std::nullopt, c.content)), c.nonMusic)
            << c.name;
    // Pins the size of the host list, so adding or removing a host means changing this number as
    // well.
    EXPECT_EQ(MusicSourcePolicy::musicWebHosts().size(), 16);
}

// The rows show which rule wins. An advertisement is refused even from a music player. A browser
// is judged by its address and, without a web address, by the verified flag. Any other player
// needs a known identity, its own music judgement or the music media type.
TEST(MusicSourcePolicy, AcceptsMusicOnly)
{
    // The item is taken by value, so a change touches only the copy that goes into the row.
    const auto with = [](PlayingItem item, auto change) {
        change(item);
        return item;
    };
    struct Case {
        const char* name;
        PlayingItem item;
        // This decides only for a browser without a web address, such as no content id or an ftp
        // one. It does not rescue a video site, a general player or an advertisement.
        bool verified;
        bool accepted;
    };
    const Case cases[] = {
        {"music player, no media type", policyItem(policySpotify), false, true},
        {"music player by bus name", policyItem(QStringLiteral("org.mpris.MediaPlayer2.spotify")), false, true},
        {"music player as parent", policyItem(QStringLiteral("x"), policySpotify), false, true},
        {"advertisement", with(policyItem(policySpotify), [](PlayingItem& i) { i.isAdvertisement = true; }), true,
         false},
        {"general player", policyItem(QStringLiteral("mpv.desktop")), false, false},
        {"general player verified changes nothing", policyItem(QStringLiteral("mpv.desktop")), true, false},
        {"own music judgement", with(policyItem(QStringLiteral("mpv.desktop")), [](PlayingItem& i) { i.isMusicApp = true; }),
         false, true},
        {"music media type",
         with(policyItem(QStringLiteral("mpv.desktop")),
              [](PlayingItem& i) { i.mediaType = QStringLiteral("MRMediaRemoteMediaTypeMusic"); }),
         false, true},
        {"other media type",
         with(policyItem(QStringLiteral("mpv.desktop")), [](PlayingItem& i) { i.mediaType = QStringLiteral("video"); }),
         false, false},
        {"browser on a video site, verified", policyItem(policyChrome, std::nullopt, QStringLiteral("https://youtube.com/x")),
         true, false},
        {"browser on a music player", policyItem(policyChrome, std::nullopt, QStringLiteral("https://music.apple.com/a")),
         false, true},
        {"browser, no address, unverified", policyItem(policyChrome), false, false},
        {"browser, no address, verified", policyItem(policyChrome), true, true},
        {"browser, other scheme, unverified", policyItem(policyChrome, std::nullopt, QStringLiteral("ftp://a/b")), false,
         false},
        {"browser, other scheme, verified", policyItem(policyChrome, std::nullopt, QStringLiteral("ftp://a/b")), true,
         true},
        {"browser parent wins over music claims",
         with(policyItem(policySpotify, policyChrome),
              [](PlayingItem& i) {
                  // Either claim alone would get a general player accepted. Here the parent is
                  // Chrome, so the item is judged as a browser, and with no address and no
                  // verification it is refused.
                  i.isMusicApp = true;
                  i.mediaType = QStringLiteral("MRMediaRemoteMediaTypeMusic");
              }),
         false, false},
        {"Firefox on a music player", policyItem(QStringLiteral("firefox.desktop"), std::nullopt,
                                                 QStringLiteral("https://listen.tidal.com/")),
         false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MusicSourcePolicy::accepts(c.item, c.verified), c.accepted) << c.name;
}

// Two items share a browser source only when both name the same browser and the same known
// process. Two equal Spotify items are not the same browser source, as neither is a browser.
TEST(MusicSourcePolicy, ComparesBrowserSourcesAndTracks)
{
    PlayingItem a = policyItem(QStringLiteral("chrome-helper"), policyChrome, QStringLiteral("id-1"));
    a.processIdentifier = 10;
    a.artist = QStringLiteral("Band");

    PlayingItem noPid = a;
    // A missing process id cannot confirm a match, so it makes the comparison fail.
    noPid.processIdentifier.reset();
    EXPECT_TRUE(MusicSourcePolicy::sameBrowserSource(a, a));
    EXPECT_FALSE(MusicSourcePolicy::sameBrowserSource(a, noPid));
    EXPECT_FALSE(MusicSourcePolicy::sameBrowserSource(policyItem(policySpotify), policyItem(policySpotify)));

    struct Case {
        const char* name;
        std::function<void(PlayingItem&)> change;
        bool sameTrack;
    };
    // The fields are not treated alike. An artist that disappears makes another track, but a
    // content id that is missing or empty does not; only two filled ids that differ do.
    const Case cases[] = {
        {"identical", [](PlayingItem&) {}, true},
        {"other title", [](PlayingItem& b) { b.title = QStringLiteral("Other"); }, false},
        {"artist gone", [](PlayingItem& b) { b.artist.reset(); }, false},
        {"other content id", [](PlayingItem& b) { b.contentItemIdentifier = QStringLiteral("id-2"); }, false},
        {"empty content id", [](PlayingItem& b) { b.contentItemIdentifier = QString(); }, true},
        {"advertisement", [](PlayingItem& b) { b.isAdvertisement = true; }, false},
        {"content id gone", [](PlayingItem& b) { b.contentItemIdentifier.reset(); }, true},
    };
    for (const Case& c : cases) {
        // Every row starts from a fresh copy of the first item, so exactly one difference is
        // tested at a time.
        PlayingItem b = a;
        c.change(b);
        EXPECT_EQ(MusicSourcePolicy::sameBrowserTrack(a, b), c.sameTrack) << c.name;
    }

    // Identifiers conflict only when both are present, not empty and different. An empty or
    // missing one says nothing about the track.
    struct Ids {
        std::optional<QString> a, b;
        bool conflict;
    };
    const Ids ids[] = {{QStringLiteral("x"), QStringLiteral("y"), true},  {QStringLiteral("x"), QStringLiteral("x"), false},
                       {QString(), QStringLiteral("y"), false},           {std::nullopt, QStringLiteral("y"), false}};
    // The bare braces make unset optionals, so these items carry no source at all and the content
    // ids alone decide.
    for (const Ids& i : ids)
        EXPECT_EQ(MusicSourcePolicy::conflictingItemIdentifiers(policyItem({}, {}, i.a), policyItem({}, {}, i.b)),
                  i.conflict);
}

// A gap may be bridged while the update contradicts nothing on show. Fields the update leaves out
// are no contradiction, but a field it reports must match, even where the shown item has none: an
// album "X" against no album ends the bridge.
TEST(MusicSourcePolicy, BridgesOnlyConsistentGaps)
{
    PlayingItem shown = policyItem(policySpotify);
    shown.artist = QStringLiteral("A");
    shown.processIdentifier = 5;

    struct Case {
        const char* name;
        std::optional<PlayingItem> next;
        bool bridge;
    };
    // An item with no field set, like an update that arrives before its metadata. It has nothing
    // to disagree with and is bridged just as a missing update is.
    PlayingItem bare;
    PlayingItem otherArtist;
    otherArtist.artist = QStringLiteral("B");
    PlayingItem sameArtist;
    sameArtist.artist = QStringLiteral("A");
    PlayingItem advert;
    advert.isAdvertisement = true;
    PlayingItem otherProcess;
    otherProcess.processIdentifier = 6;
    PlayingItem newAlbum; // the shown item has no album
    newAlbum.album = QStringLiteral("X");
    // Starts from the item with the matching artist, so the title is the only thing that differs
    // from the shown item, and it must not matter.
    PlayingItem otherTitle = sameArtist;
    otherTitle.title = QStringLiteral("Anything");
    const Case cases[] = {
        {"nothing reported", std::nullopt, true},  {"bare update", bare, true},
        {"other artist", otherArtist, false},      {"same artist", sameArtist, true},
        {"advertisement", advert, false},          {"other process", otherProcess, false},
        {"album the shown item lacks", newAlbum, false}, {"title is not compared", otherTitle, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MusicSourcePolicy::canBridgeMetadataGap(shown, c.next), c.bridge) << c.name;
}

// A playing browser item with a title is accepted without any history. A paused one is accepted
// only as the continuation of the same browser process. An item from elsewhere passes only
// directly after a browser.
TEST(MusicSourcePolicy, AcceptsBrowserSnapshots)
{
    PlayingItem previous = policyItem(QStringLiteral("h"), policyChrome);
    // The items copied from this one below inherit process 3, so they count as the same browser
    // process until one of them changes it.
    previous.processIdentifier = 3;
    PlayingItem paused = previous;
    paused.playing = false;
    PlayingItem playing = previous;
    playing.playing = true;
    PlayingItem otherProcessPaused = paused;
    otherProcessPaused.processIdentifier = 4;
    PlayingItem halted = playing;
    // The item still claims to be playing, but a rate of 0 counts as standing still.
    halted.playbackRate = 0.0;
    PlayingItem untitled = playing;
    // A title of spaces alone counts as no title.
    untitled.title = QStringLiteral(" ");
    // With a browser before it this item passes, as it reports that the browser is no longer the
    // source. With itself before it, it is refused, since no browser is involved on either side.
    PlayingItem player = policyItem(policySpotify);

    struct Case {
        const char* name;
        PlayingItem snapshot;
        std::optional<PlayingItem> previous;
        bool accepted;
    };
    const Case cases[] = {
        {"paused, no previous", paused, std::nullopt, false},
        {"paused, same browser process", paused, previous, true},
        {"paused, other process", otherProcessPaused, previous, false},
        {"playing, no previous", playing, std::nullopt, true},
        {"halted, no previous", halted, std::nullopt, false},
        {"untitled, no previous", untitled, std::nullopt, false},
        {"not a browser after a browser", player, previous, true},
        {"not a browser without a browser before", player, player, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MusicSourcePolicy::acceptsBrowserSnapshot(c.snapshot, c.previous), c.accepted) << c.name;
}

// Linux players as they name themselves on the session bus: the DesktopEntry
// they report and their bus name. A music player's track is music under
// either name; a general media player's is other audio under both.
TEST(MusicSourcePolicy, KnowsTheDesktopsMusicPlayersAndLeavesVideoPlayersOut)
{
    struct Case {
        const char* player;
        const char* desktopEntry;
        const char* busName;
        bool music;
    };
    // Desktop entries and bus names often differ in more than a prefix: GNOME Music is
    // org.gnome.Music in one and GnomeMusic in the other, and a Flatpak may report another entry
    // over the same bus name. Knowing a player under one name therefore does not cover the other,
    // and a new player needs a row with both.
    const Case cases[] = {
        {"Spotify", "spotify", "org.mpris.MediaPlayer2.spotify", true},
        {"Spotify (Flatpak)", "com.spotify.Client", "org.mpris.MediaPlayer2.spotify", true},
        {"Rhythmbox", "org.gnome.Rhythmbox3", "org.mpris.MediaPlayer2.rhythmbox", true},
        {"GNOME Music", "org.gnome.Music", "org.mpris.MediaPlayer2.GnomeMusic", true},
        {"Elisa", "org.kde.elisa", "org.mpris.MediaPlayer2.elisa", true},
        {"Lollypop", "org.gnome.Lollypop", "org.mpris.MediaPlayer2.Lollypop", true},
        {"Strawberry", "org.strawberrymusicplayer.strawberry", "org.mpris.MediaPlayer2.strawberry", true},
        {"Clementine", "org.clementine_player.Clementine", "org.mpris.MediaPlayer2.clementine", true},
        {"Clementine (older)", "clementine", "org.mpris.MediaPlayer2.clementine", true},
        {"Amarok", "org.kde.amarok", "org.mpris.MediaPlayer2.amarok", true},
        {"Audacious", "audacious", "org.mpris.MediaPlayer2.audacious", true},
        {"Audacious (Flatpak)", "org.atheme.audacious", "org.mpris.MediaPlayer2.audacious", true},
        {"Quod Libet", "io.github.quodlibet.QuodLibet", "org.mpris.MediaPlayer2.quodlibet", true},
        {"VLC", "vlc", "org.mpris.MediaPlayer2.vlc", false},
        {"VLC (Flatpak)", "org.videolan.VLC", "org.mpris.MediaPlayer2.vlc.instance4711", false},
        {"mpv", "mpv", "org.mpris.MediaPlayer2.mpv", false},
        {"Videos (Totem)", "org.gnome.Totem", "org.mpris.MediaPlayer2.totem", false},
        {"Celluloid", "io.github.celluloid_player.Celluloid",
         "org.mpris.MediaPlayer2.io.github.celluloid_player.Celluloid", false},
        {"Haruna", "org.kde.haruna", "org.mpris.MediaPlayer2.haruna", false},
        {"SMPlayer", "smplayer", "org.mpris.MediaPlayer2.smplayer", false},
    };
    for (const Case& c : cases) {
        const QString entry = QString::fromLatin1(c.desktopEntry);
        const QString bus = QString::fromLatin1(c.busName);
        // With an entry given, the identity is the desktop id and the bus name plays no part.
        const PlayingItem byDesktopId = policyItem(MprisItem::sourceIdentity(entry, bus));
        // The empty entry forces the fallback to the bus name, as for a player that reports no
        // entry. For the Flatpak VLC this also drops ".instance4711".
        const PlayingItem byBusName = policyItem(MprisItem::sourceIdentity(QString(), bus));
        // Unverified, so that the identity alone has to carry the decision.
        EXPECT_EQ(MusicSourcePolicy::accepts(byDesktopId, false), c.music) << c.player << " by desktop id";
        EXPECT_EQ(MusicSourcePolicy::accepts(byBusName, false), c.music) << c.player << " by bus name";
        // A music player is never taken for a browser.
        EXPECT_FALSE(MusicSourcePolicy::browser(byDesktopId).has_value()) << c.player;
    }
}

TEST(MusicSourcePolicy, APlayersIdentityIsItsDesktopIdElseItsBusName)
{
    struct Case {
        const char* desktopEntry;
        const char* busName;
        const char* identity;
    };
    const Case cases[] = {
        {"org.gnome.Music", "org.mpris.MediaPlayer2.GnomeMusic", "org.gnome.Music.desktop"},
        {"org.kde.elisa.desktop", "org.mpris.MediaPlayer2.elisa", "org.kde.elisa.desktop"},
        {"/usr/share/applications/audacious.desktop", "org.mpris.MediaPlayer2.audacious", "audacious.desktop"},
        {"", "org.mpris.MediaPlayer2.GnomeMusic", "org.mpris.MediaPlayer2.GnomeMusic"},
        {"", "org.mpris.MediaPlayer2.firefox.instance_1_84", "org.mpris.MediaPlayer2.firefox"},
        {"", "org.mpris.MediaPlayer2.vlc.instance4711", "org.mpris.MediaPlayer2.vlc"},
        {"", "org.mpris.MediaPlayer2.io.github.celluloid_player.Celluloid",
         "org.mpris.MediaPlayer2.io.github.celluloid_player.Celluloid"},
        {"  ", "org.mpris.MediaPlayer2.chromium.instance2301", "org.mpris.MediaPlayer2.chromium"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MprisItem::sourceIdentity(QString::fromLatin1(c.desktopEntry), QString::fromLatin1(c.busName)),
                  QString::fromLatin1(c.identity))
            << c.busName;
}
