// The media helper against players that report what no real track has:
// texts of megabytes, thousands of artists, figures beyond any integer,
// addresses of megabytes. What the helper prints stays within its bounds and
// keeps what can be kept.
#include "music/PlayingItem.h"

#include "music/dbus/MprisTestPlayer.h"
#include "support/TestEnvironment.h"

#include <limits>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Feeds the helper one extreme value at a time and checks the item it prints. The fixture holds
// only the bus; each case fills its own Options, starts a player with them, runs get once, applies
// its check and then the bound common to all texts, and waits until the player has left the bus. A
// value that can't be kept is cut, replaced or left out by itself, while the rest of the item
// still arrives. The last test takes the seek path instead and reads the player's log.
class MediaHelperHostilePlayerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_bus.address().isEmpty()); }

    // Megabytes of metadata take a while to cross the bus and back.
    std::pair<int, QByteArray> runHelper(const QStringList& words) const
    {
        return testsupport::MprisTestPlayer::runHelper(m_bus.address(), words, 30000);
    }

    testsupport::PrivateSessionBus m_bus;
};

// Artist i repeats a single letter, A for 0, B for 1 and A again for 26, so a joined and cut text
// shows whose letters survived.
QStringList hostileArtists(int count, qsizetype length)
{
    QStringList artists;
    for (int i = 0; i < count; ++i)
        artists.append(QString(length, QChar(u'A' + i % 26)));
    return artists;
}

} // namespace

TEST_F(MediaHelperHostilePlayerTest, ItemStaysWithinItsBounds)
{
    using Options = testsupport::MprisTestPlayer::Options;
    struct Case {
        const char* name;
        // Changes default options in place; what it doesn't touch, such as the title Tone Test,
        // stays as the player's default.
        std::function<void(Options&)> player;
        std::function<void(const PlayingItem&)> check;
    };
    // One character for the reader but two UTF-16 units in a QString. After 999 letters it would
    // fill units 1000 and 1001, so a cut at 1000 would split it; the whole character goes and 999
    // letters remain.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    const Case cases[] = {
        {"megabyte title",
         [](Options& o) { o.title = QStringLiteral("Long ") + QString(1'000'000, u'x'); },
         [](const PlayingItem& item) {
             // 5 units of prefix and 995 of filler make the limit of 1000.
             EXPECT_EQ(item.title, QStringLiteral("Long ") + QString(995, u'x'));
             EXPECT_EQ(item.album, QStringLiteral("Fixtures"));
         }},
        {"ten megabyte title",
         [](Options& o) { o.title = QString(10'000'000, u'y'); },
         [](const PlayingItem& item) { EXPECT_EQ(item.title, QString(1000, u'y')); }},
        {"emoji across the cut",
         [&](Options& o) { o.title = QString(999, u'a') + smile + QStringLiteral("tail"); },
         [](const PlayingItem& item) { EXPECT_EQ(item.title, QString(999, u'a')); }},
        {"ten artists of 300 KB",
         [](Options& o) { o.artists = hostileArtists(10, 300'000); },
         [](const PlayingItem& item) { EXPECT_EQ(item.artist, QString(1000, u'A')); }},
        {"five thousand artists",
         [](Options& o) { o.artists = QStringList(5000, QStringLiteral("Artist")); },
         [](const PlayingItem& item) {
             // 6 units for the first name, 124 times 8 for the next ones and 2 for the last
             // separator make 1000. The cut falls right after a separator, which stays.
             EXPECT_EQ(item.artist,
                       QStringLiteral("Artist") + QStringLiteral(", Artist").repeated(124) + QStringLiteral(", "));
         }},
        {"two megabyte album",
         [](Options& o) { o.album = QString(2'000'000, u'z'); },
         [](const PlayingItem& item) { EXPECT_EQ(item.album, QString(1000, u'z')); }},
        {"length of 1e300 as a double",
         [](Options& o) { o.doubleLength = 1e300; },
         [](const PlayingItem& item) {
             EXPECT_FALSE(item.duration);
             EXPECT_EQ(item.title, QStringLiteral("Tone Test"));
         }},
        {"length of -1e300 as a double",
         [](Options& o) { o.doubleLength = -1e300; },
         [](const PlayingItem& item) { EXPECT_FALSE(item.duration); }},
        {"length as a double in range",
         [](Options& o) { o.doubleLength = 250'000'000.0; },
         [](const PlayingItem& item) { EXPECT_EQ(item.duration, 250.0); }},
        {"position of 1e300 as a double",
         [](Options& o) { o.doublePosition = 1e300; },
         [](const PlayingItem& item) {
             // The position is dropped alone; the length from the same player is kept.
             EXPECT_FALSE(item.elapsedTime);
             EXPECT_EQ(item.duration, 180.0);
         }},
        {"desktop entry longer than a file name",
         [](Options& o) { o.desktopEntry = QString(300, u'd'); },
         [](const PlayingItem& item) {
             // Unlike a title, an entry that is too long isn't cut: the bus name takes its place.
             EXPECT_EQ(item.bundleIdentifier, QStringLiteral("org.mpris.MediaPlayer2.spotify"));
         }},
        {"megabyte track address",
         [](Options& o) {
             o.extraMetadata.insert(QStringLiteral("xesam:url"),
                                    QStringLiteral("https://example.invalid/") + QString(1'000'000, u'p'));
         },
         [](const PlayingItem& item) {
             EXPECT_EQ(item.contentItemIdentifier, QStringLiteral("/org/pierlane/track/1"));
         }},
        {"megabyte cover address",
         [](Options& o) {
             o.extraMetadata.insert(QStringLiteral("mpris:artUrl"),
                                    QStringLiteral("https://example.invalid/") + QString(1'000'000, u'c'));
         },
         [](const PlayingItem& item) {
             EXPECT_FALSE(item.artworkURL);
             EXPECT_FALSE(item.artworkData);
         }},
        {"cover address of ordinary length",
         [](Options& o) {
             // Same host as in the case before, so length is what decides there.
             o.extraMetadata.insert(QStringLiteral("mpris:artUrl"), QStringLiteral("https://example.invalid/c.png"));
         },
         [](const PlayingItem& item) { EXPECT_EQ(item.artworkURL, QStringLiteral("https://example.invalid/c.png")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options options;
        c.player(options);
        testsupport::MprisTestPlayer player(m_bus);
        ASSERT_TRUE(player.start(options));
        const auto [status, output] = runHelper({QStringLiteral("get")});
        ASSERT_EQ(status, 0);
        const std::optional<PlayingItem> item = PlayingItem::fromJson(output.trimmed());
        ASSERT_TRUE(item);
        c.check(*item);
        for (const std::optional<QString>& text : {item->title, item->artist, item->album})
            EXPECT_LE(text.value_or(QString()).size(), 1000);
        player.stop();
        // The next case's player takes the same bus name, so it must be free before that one
        // starts.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !m_bus.nameHasOwner(options.busName); }));
    }
}

TEST_F(MediaHelperHostilePlayerTest, RelativeSeekFromTheLowestPositionStaysInRange)
{
    // Without a track id the helper seeks by the distance from the position
    // the player reports; a position far below 0 counts as 0.
    testsupport::MprisTestPlayer::Options options;
    options.trackId.clear();
    // Taken as it stands, the distance 42000000 minus this value would exceed what a qint64 can
    // hold. Counted as 0, it gives 42000000 minus 0, the figure the log must show.
    options.positionMicroseconds = std::numeric_limits<qint64>::min();
    testsupport::MprisTestPlayer player(m_bus);
    ASSERT_TRUE(player.start(options));
    EXPECT_EQ(runHelper({QStringLiteral("seek"), QStringLiteral("42000000")}).first, 0);
    EXPECT_TRUE(testsupport::waitUntil([&] { return player.calls().contains(QStringLiteral("Seek 42000000")); }))
        << player.calls().join(QLatin1Char(' ')).toStdString();
}
