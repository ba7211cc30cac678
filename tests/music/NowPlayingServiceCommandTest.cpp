// The now-playing service's transport command and artwork: which requests
// are taken, how a toggle resolves, and that nothing else changes.
#include "music/NowPlayingService.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

PlayingItem commandTestItem(std::optional<bool> playing)
{
    PlayingItem item;
    item.title = QStringLiteral("Song");
    item.playing = playing;
    return item;
}

} // namespace

TEST(NowPlayingServiceCommand, ResolvesAndRecordsRequests)
{
    struct Case {
        const char* name;
        std::optional<PlayingItem> item;
        bool pending;
        int command;
        QList<int> expected;
    };
    const Case cases[] = {
        {"no item", std::nullopt, false, NowPlayingService::toggle, {}},
        {"no item, next", std::nullopt, false, NowPlayingService::nextTrack, {}},
        {"pending", commandTestItem(true), true, NowPlayingService::toggle, {}},
        {"pending, previous", commandTestItem(false), true, NowPlayingService::previousTrack, {}},
        {"toggle while playing pauses", commandTestItem(true), false, NowPlayingService::toggle, {1}},
        {"toggle while paused plays", commandTestItem(false), false, NowPlayingService::toggle, {0}},
        {"toggle with unknown state plays", commandTestItem(std::nullopt), false, NowPlayingService::toggle, {0}},
        {"play", commandTestItem(true), false, NowPlayingService::play, {0}},
        {"pause", commandTestItem(false), false, NowPlayingService::pause, {1}},
        {"next", commandTestItem(true), false, NowPlayingService::nextTrack, {4}},
        {"previous", commandTestItem(true), false, NowPlayingService::previousTrack, {5}},
        {"unknown number", commandTestItem(true), false, 3, {}},
        {"negative number", commandTestItem(true), false, -1, {}},
    };
    for (const Case& c : cases) {
        NowPlayingService service;
        service.setItem(c.item);
        service.setCommandPending(c.pending);
        QSignalSpy requested(&service, &NowPlayingService::commandRequested);
        QSignalSpy items(&service, &NowPlayingService::itemChanged);
        QSignalSpy statuses(&service, &NowPlayingService::statusChanged);
        service.command(c.command);
        EXPECT_EQ(service.requestedCommands(), c.expected) << c.name;
        EXPECT_EQ(requested.count(), c.expected.size()) << c.name;
        // Nothing is sent yet, so nothing may look as if it happened.
        EXPECT_EQ(items.count(), 0) << c.name;
        EXPECT_EQ(statuses.count(), 0) << c.name;
        EXPECT_EQ(service.status(), QStringLiteral("Nothing playing")) << c.name;
        EXPECT_EQ(service.item(), c.item) << c.name;
        EXPECT_EQ(service.commandPending(), c.pending) << c.name;
    }
}

TEST(NowPlayingServiceCommand, ArtworkAndPendingPublishOnlyRealChanges)
{
    NowPlayingService service;
    EXPECT_TRUE(service.artwork().isNull());
    QSignalSpy artwork(&service, &NowPlayingService::artworkChanged);
    QSignalSpy pending(&service, &NowPlayingService::commandPendingChanged);

    service.setArtwork(QImage());
    EXPECT_EQ(artwork.count(), 0);
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    service.setArtwork(red);
    service.setArtwork(red);
    EXPECT_EQ(artwork.count(), 1);
    EXPECT_EQ(service.artwork().pixelColor(1, 1), QColor(Qt::red));
    service.setArtwork(QImage());
    EXPECT_EQ(artwork.count(), 2);
    EXPECT_TRUE(service.artwork().isNull());

    service.setCommandPending(false);
    EXPECT_EQ(pending.count(), 0);
    service.setCommandPending(true);
    service.setCommandPending(true);
    EXPECT_EQ(pending.count(), 1);
    EXPECT_TRUE(service.commandPending());
}
