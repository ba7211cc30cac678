// The music services follow the store's turns (the lyrics observe the
// playback from the start, the player runs from each re-decision, both end
// with the stop), keep imported lyrics in the data folder, and answer the
// store what plays.

#include "dock/model/DockStore.h"
#include "dock/services/DockMusicServices.h"
#include "music/LyricsService.h"
#include "music/NowPlayingService.h"
#include "platform/DataFolder.h"
#include "platform/memory/MemoryUserDefaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace pierlane;

namespace {

// A track with a title and a playing state but no artist. Both fields are optional in the item, so
// a state of false is different from one left unset.
PlayingItem musicTestTrack(bool isPlaying)
{
    PlayingItem item;
    item.title = QStringLiteral("Song");
    item.playing = isPlaying;
    return item;
}

// A store on in-memory defaults in a folder of its own, asking the music
// services made over it what plays, as the application wires them.
class DockMusicServicesTest : public ::testing::Test {
protected:
    MemoryUserDefaults defaults;
    QTemporaryDir folder;
    std::unique_ptr<DockMusicServices> music;

    std::unique_ptr<DockStore> makeStore(bool preview = false)
    {
        DockStoreEnvironment environment;
        environment.defaults = &defaults;
        // Looks at `music` when the store asks, not when the store is made. That lets the store
        // come first and the services be built over it; until they exist, the answer is an empty
        // playback.
        environment.musicPlayback = [this] { return music ? music->playback() : DockMusicPlayback(); };
        return std::make_unique<DockStore>(preview, folder.filePath(QStringLiteral("configuration.json")),
                                           std::move(environment));
    }

    // The fixture keeps the services, and the returned reference holds until the next call or a
    // reset of `music`. A test that needs two sets at the same time has to make the second one
    // itself.
    DockMusicServices& makeMusic(DockStore& store)
    {
        music = std::make_unique<DockMusicServices>(store, DockMusicServices::Environment{});
        return *music;
    }
};

} // namespace

TEST_F(DockMusicServicesTest, TheStartObservesThePlaybackAndTheReDecisionStartsThePlayer)
{
    auto store = makeStore();
    DockMusicServices& services = makeMusic(*store);
    // The item is there before the start. Showing it must neither run the player nor create the
    // lyrics service.
    services.nowPlaying()->setItem(musicTestTrack(true));
    EXPECT_FALSE(services.nowPlaying()->isRunning());
    EXPECT_FALSE(services.hasLyrics());

    store->startServices(true);
    EXPECT_TRUE(services.nowPlaying()->isRunning());
    // Asked before lyrics() is called, since that method makes the service when there is none and
    // would hide a start that created nothing.
    ASSERT_TRUE(services.hasLyrics());
    EXPECT_TRUE(services.lyrics()->playback());
    // The track was set before the lyrics began to observe, so they must take the current item and
    // not wait for the next change.
    EXPECT_EQ(services.lyrics()->track(), std::optional<PlayingItem>(musicTestTrack(true)));
}

TEST_F(DockMusicServicesTest, TheStopEndsTheLyricsAndThePlayerWithoutKeepingTheItem)
{
    auto store = makeStore();
    DockMusicServices& services = makeMusic(*store);
    services.nowPlaying()->setItem(musicTestTrack(true));
    store->startServices(true);
    ASSERT_TRUE(services.lyrics()->playback());

    store->stopServices();
    EXPECT_FALSE(services.lyrics()->playback());
    // At least one clear is required; the exact number isn't part of the promise.
    EXPECT_GE(services.lyrics()->clearCount(), 1);
    EXPECT_FALSE(services.nowPlaying()->isRunning());
    // The stop drops the item as well, so the test has to set one again before the second start.
    EXPECT_FALSE(services.nowPlaying()->item().has_value()); // display not kept

    // The next start observes the playback again.
    services.nowPlaying()->setItem(musicTestTrack(true));
    store->startServices(true);
    EXPECT_TRUE(services.lyrics()->playback());
    EXPECT_TRUE(services.nowPlaying()->isRunning());
}

TEST_F(DockMusicServicesTest, ServicesMadeAfterTheLaunchCatchUp)
{
    auto store = makeStore();
    store->startServices(true);
    // The store is already running here, so no further turn is due. Both the player's start and
    // the lyrics' observation have to come from the construction.
    DockMusicServices& services = makeMusic(*store);
    EXPECT_TRUE(services.nowPlaying()->isRunning());
    ASSERT_TRUE(services.hasLyrics());
    EXPECT_TRUE(services.lyrics()->playback());
}

TEST_F(DockMusicServicesTest, APreviewStoreRunsNeitherThePlayerNorTheLyrics)
{
    auto store = makeStore(true);
    DockMusicServices& services = makeMusic(*store);
    store->startServices(true);
    // Neither the start nor an explicit synchronisation may get through in a preview; the store
    // itself reports that its services aren't running.
    store->syncServices();
    EXPECT_FALSE(store->servicesRunning());
    EXPECT_FALSE(services.nowPlaying()->isRunning());
    EXPECT_FALSE(services.hasLyrics());
}

TEST_F(DockMusicServicesTest, LyricsServiceReadsTheDataFolderLyrics)
{
    // With a data folder, the lyrics directory is "Lyrics" inside it, so "/srv/data/PierLane"
    // gives "/srv/data/PierLane/Lyrics". With no data folder the directory is empty.
    struct Case {
        std::optional<QString> dataFolder;
        QString directory;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("/srv/data/PierLane"), QStringLiteral("/srv/data/PierLane/Lyrics")},
        {std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataFolder.value_or(QStringLiteral("(none)")).toStdString());
        // The override has to be in place before the services are made, as their lyrics service
        // takes its directory from it.
        DataFolder::setOverride(c.dataFolder);
        auto store = makeStore();
        EXPECT_EQ(makeMusic(*store).lyrics()->directory(), c.directory);
        // Lets go of the services before this pass's store is destroyed, and leaves the next pass
        // to build its own under the other override.
        music.reset();
    }
    // The override is static and would otherwise carry over into tests that run later in the same
    // process.
    DataFolder::clearOverride();
}

TEST_F(DockMusicServicesTest, LyricsImportsLandInTheDataFolderOnFirstUse)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString lyricsFolder = data.filePath(QStringLiteral("PierLane/Lyrics"));
    DataFolder::setOverride(data.filePath(QStringLiteral("PierLane")));
    auto store = makeStore();
    LyricsService* lyrics = makeMusic(*store).lyrics();
    // Making the service must not create the folder; the first import does that.
    EXPECT_FALSE(QFileInfo::exists(lyricsFolder));

    QFile lrc(data.filePath(QStringLiteral("song.lrc")));
    ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
    lrc.write("[00:01.00]Hello there\n");
    // Closed so that the text has been written out before the import reads the file by name.
    lrc.close();
    PlayingItem item = musicTestTrack(true);
    item.artist = QStringLiteral("Artist");
    // Here no value means success: the import hands back something only when it has an error to
    // report.
    ASSERT_EQ(lyrics->importFile(lrc.fileName(), *LyricsQuery::from(item)), std::nullopt);
    EXPECT_EQ(QDir(lyricsFolder).entryList(QDir::Files).size(), 1);

    // The imported lyrics answer before any network lookup.
    lyrics->load(item);
    EXPECT_EQ(lyrics->source(), std::optional<QString>(QStringLiteral("Local LRC")));
    // Loading the same item finds the imported file, so no lookup may be under way afterwards.
    EXPECT_FALSE(lyrics->lookupRunning());
    DataFolder::clearOverride();
}

TEST_F(DockMusicServicesTest, ACallerMayHandItsOwnLyricsServiceBeforeTheFirstUse)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    auto store = makeStore(true);
    DockMusicServices& services = makeMusic(*store);
    auto own = std::make_unique<LyricsService>(LyricsService::Options{}, scratch.path());
    // The address is taken before the move, because `own` is empty afterwards and could no longer
    // be compared.
    LyricsService* handed = own.get();
    EXPECT_TRUE(services.replaceLyrics(std::move(own)));
    EXPECT_EQ(services.lyrics(), handed);
    EXPECT_EQ(services.lyrics()->directory(), scratch.path());
    // Once there is one, another is refused.
    EXPECT_FALSE(services.replaceLyrics(std::make_unique<LyricsService>()));
    EXPECT_EQ(services.lyrics(), handed);
    // A null service is refused as well, and the one handed in earlier stays.
    EXPECT_FALSE(services.replaceLyrics(nullptr));

    // Services that made their own already keep it.
    auto otherStore = makeStore(true);
    // Made directly and not through makeMusic(), which would replace the services under test
    // above.
    DockMusicServices other(*otherStore, DockMusicServices::Environment{});
    // This first call creates the service, so the replacement offered next comes too late.
    LyricsService* made = other.lyrics();
    EXPECT_FALSE(other.replaceLyrics(std::make_unique<LyricsService>()));
    EXPECT_EQ(other.lyrics(), made);
}

TEST_F(DockMusicServicesTest, WhatPlaysIsTheItemShownItsTitleAndWhetherItPlays)
{
    // Both arguments are optional, so a case can leave the title or the playing state unknown, not
    // just empty or false.
    const auto track = [](std::optional<QString> title, std::optional<bool> playing) {
        PlayingItem item;
        item.title = std::move(title);
        item.playing = playing;
        return std::optional<PlayingItem>(item);
    };
    // The three flags stand for an item being shown, its having a title, and its playing. They are
    // independent: a title of blanks and a line break counts as no title while the item still
    // plays, and an unknown playing state counts as not playing.
    struct Case {
        const char* name;
        std::optional<PlayingItem> item;
        DockMusicPlayback playback;
    };
    const std::vector<Case> cases = {
        {"nothing shown", std::nullopt, {false, false, false}},
        {"playing", track(QStringLiteral("Song"), true), {true, true, true}},
        {"paused", track(QStringLiteral("Song"), false), {true, true, false}},
        {"not known to play", track(QStringLiteral("Song"), std::nullopt), {true, true, false}},
        {"blank title", track(QStringLiteral("  \n"), true), {true, false, true}},
        {"no title", track(std::nullopt, true), {true, false, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DockMusicServices::playbackOf(c.item), c.playback) << c.name;

    // The services answer for the item their player shows.
    auto store = makeStore();
    DockMusicServices& services = makeMusic(*store);
    // With no item set, the answer matches the "nothing shown" case above.
    EXPECT_EQ(services.playback(), (DockMusicPlayback{false, false, false}));
    services.nowPlaying()->setItem(musicTestTrack(false));
    EXPECT_EQ(services.playback(), (DockMusicPlayback{true, true, false}));
}

// The store asks the services what plays: music mode plays while their
// player plays, and what the services are asked for says so.
TEST_F(DockMusicServicesTest, TheStoresMusicModePlaysWhileThePlayerPlays)
{
    auto store = makeStore();
    DockMusicServices& services = makeMusic(*store);
    // Music mode is on but nothing is shown yet, so it doesn't count as playing.
    store->setMusicMode(true);
    EXPECT_FALSE(store->musicModePlaying());
    EXPECT_FALSE(store->serviceState().musicModePlaying);

    services.nowPlaying()->setItem(musicTestTrack(true));
    // No start or synchronisation lies between setting the item and this check: the store asks the
    // services for the playback each time.
    EXPECT_TRUE(store->musicModePlaying());
    EXPECT_TRUE(store->serviceState().musicModePlaying);

    services.nowPlaying()->setItem(musicTestTrack(false));
    EXPECT_FALSE(store->musicModePlaying());
    EXPECT_FALSE(store->serviceState().musicModePlaying);

    services.nowPlaying()->setItem(musicTestTrack(true));
    // The track still plays, but without music mode the state handed to the services must say
    // false.
    store->setMusicMode(false);
    EXPECT_FALSE(store->serviceState().musicModePlaying);
}
