// The music tab's helpers: finding the player application among desktop
// entries in a private folder, track identity, skip targets and play times.
#include "notch/NotchCompanionMusic.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pierlane;
namespace music = pierlane::NotchCompanionMusic;

namespace {

// Both identifiers are optionals so that a case can tell an absent one from an empty one. The
// title is the same in each item, so only the identifiers can make two results differ.
PlayingItem musicCompanionItem(std::optional<QString> parent, std::optional<QString> own)
{
    PlayingItem item;
    item.title = QStringLiteral("Track");
    item.parentApplicationBundleIdentifier = std::move(parent);
    item.bundleIdentifier = std::move(own);
    return item;
}

// Applications folder in a fresh temporary directory with desktop entries
// written on demand.
class MusicCompanionApplications : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no test runs against a folder
    // that could not be made.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(folder()));
    }

    QString folder() const { return m_dir.filePath(QStringLiteral("applications")); }

    // The id is the file name with its suffix. The path is returned so that a test can compare the
    // application's URL with it or remove the file. The open is checked with EXPECT because ASSERT
    // needs a function returning void.
    QString writeEntry(const QString& id, const QString& name)
    {
        const QString path = folder() + QLatin1Char('/') + id;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // QFile closes and flushes in its destructor when this function returns, so a scan made
        // afterwards reads the whole entry.
        file.write("[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + "\nExec=/bin/true\n");
        return path;
    }

    // Scans this one folder, so what the machine has installed cannot change a result. Call it
    // after writing the entries the test expects to find.
    DesktopEntryIndex scanned() const { return DesktopEntryIndex::scan({folder()}, QStringLiteral("C")); }

    // Removes the folder and its entries on destruction. GoogleTest makes a new fixture for each
    // test, so entries do not carry over.
    QTemporaryDir m_dir;
};

} // namespace

TEST(NotchCompanionMusic, SourceIdentifiers)
{
    struct Case {
        const char* name;
        std::optional<QString> parent;
        std::optional<QString> own;
        QStringList expected;
    };
    const QString browser = QStringLiteral("firefox-esr.desktop");
    const QString player = QStringLiteral("vlc.desktop");
    // The parent goes before the item's own identifier, an empty one is dropped like an absent
    // one, and two equal ones are listed once: vlc.desktop as both gives a list of one. With
    // nothing usable the list is empty, not an error.
    const Case cases[] = {
        {"parent first", browser, player, {browser, player}},
        {"parent equal to own", player, player, {player}},
        {"empty parent", QString(), player, {player}},
        {"absent parent", std::nullopt, player, {player}},
        {"only a parent", browser, std::nullopt, {browser}},
        {"neither", std::nullopt, QString(), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(music::sourceIdentifiers(musicCompanionItem(c.parent, c.own)), c.expected) << c.name;
}

TEST_F(MusicCompanionApplications, ApplicationNamedByEntryOrFileName)
{
    const QString playerPath = writeEntry(QStringLiteral("rhythmbox.desktop"), QStringLiteral("Rhythmbox"));
    // The Name differs from the file name so that the check at the end can tell which of the two
    // was used: "Music" can only come from the file name.
    const QString gonePath = writeEntry(QStringLiteral("Music.desktop"), QStringLiteral("Whatever"));
    // Scanned while both files exist. Removing the second file before this line would leave its id
    // unknown to the index, and the fallback to the file name would not be reached.
    const DesktopEntryIndex index = scanned();
    // The entry vanishes after the index was made: the file name names it.
    ASSERT_TRUE(QFile::remove(gonePath));

    const auto player = music::application(QStringLiteral("rhythmbox.desktop"), index);
    ASSERT_TRUE(player.has_value());
    // The outer parentheses keep the macro from splitting the braced value at its commas.
    EXPECT_EQ(*player, (music::Application{QStringLiteral("rhythmbox.desktop"), QStringLiteral("Rhythmbox"),
                                           QUrl::fromLocalFile(playerPath)}));

    // The id may come without the suffix; the id asked for is kept.
    const auto bare = music::application(QStringLiteral("rhythmbox"), index);
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->id, QStringLiteral("rhythmbox"));
    EXPECT_EQ(bare->url, QUrl::fromLocalFile(playerPath));

    // The id still resolves through the index although the file is gone; the name is then the file
    // name without ".desktop", not the Name the entry had.
    const auto gone = music::application(QStringLiteral("Music.desktop"), index);
    ASSERT_TRUE(gone.has_value());
    EXPECT_EQ(gone->name, QStringLiteral("Music"));

    // An id the index does not know and an empty id both give no application, rather than one with
    // made-up fields.
    EXPECT_FALSE(music::application(QStringLiteral("spotify.desktop"), index).has_value());
    EXPECT_FALSE(music::application(QString(), index).has_value());
}

TEST_F(MusicCompanionApplications, SourceApplicationPrefersInstalledParent)
{
    writeEntry(QStringLiteral("browser.desktop"), QStringLiteral("Browser"));
    writeEntry(QStringLiteral("player.desktop"), QStringLiteral("Player"));
    const DesktopEntryIndex index = scanned();
    struct Case {
        const char* name;
        std::optional<QString> parent;
        std::optional<QString> own;
        // No value here means that no application may be found at all.
        std::optional<QString> expectedName;
    };
    // The parent wins only if it is installed. With absent.desktop as parent the search moves on
    // to player.desktop and finds "Player"; if that is unknown too, the result is empty.
    const Case cases[] = {
        {"both installed: the parent", QStringLiteral("browser.desktop"), QStringLiteral("player.desktop"),
         QStringLiteral("Browser")},
        {"parent missing: own", QStringLiteral("absent.desktop"), QStringLiteral("player.desktop"),
         QStringLiteral("Player")},
        {"neither installed", QStringLiteral("absent.desktop"), QStringLiteral("other.desktop"), std::nullopt},
        {"no identifiers", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto found = music::sourceApplication(musicCompanionItem(c.parent, c.own), index);
        // Compares presence first and leaves the test on a mismatch, so the name below is read
        // only when both sides hold a value.
        ASSERT_EQ(found.has_value(), c.expectedName.has_value()) << c.name;
        if (found) {
            EXPECT_EQ(found->name, *c.expectedName) << c.name;
        }
    }
}

TEST(NotchCompanionMusic, ShiftedPosition)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QDateTime now(QDate(2025, 3, 1), QTime(12, 0), QTimeZone::utc());
    struct Case {
        const char* name;
        std::optional<double> duration;
        double elapsed;
        double seconds;
        std::optional<double> expected;
    };
    // The result is a fraction of the duration. Elapsed time is first held within the duration,
    // then the skip is added and the sum held within the track: 100 + 30 of 200 gives 0.65, and
    // 500 counts as 200, so 20 back gives 180 / 200 = 0.9. A duration must be finite, above zero
    // and below 1'000'000'000. A skip that is not finite gives no target, but a finite one of any
    // size is clamped.
    const Case cases[] = {
        {"forward from the middle", 200, 100, 30, 0.65},
        {"back past the start", 200, 10, -15, 0.0},
        {"forward past the end", 200, 190, 30, 1.0},
        {"elapsed beyond the duration counts as the end", 200, 500, -20, 0.9},
        {"no duration", std::nullopt, 10, 5, std::nullopt},
        {"zero duration", 0, 10, 5, std::nullopt},
        {"negative duration", -5, 10, 5, std::nullopt},
        {"absurd duration", 1'000'000'000.0, 10, 5, std::nullopt},
        {"just below the limit", 999'999'999.0, 0, 0, 0.0},
        {"not-a-number duration", nan, 10, 5, std::nullopt},
        {"infinite duration", inf, 10, 5, std::nullopt},
        {"not-a-number skip", 200, 10, nan, std::nullopt},
        {"infinite skip", 200, 10, inf, std::nullopt},
        {"huge finite skip clamps", 200, 10, 1e308, 1.0},
    };
    for (const Case& c : cases) {
        PlayingItem item;
        item.duration = c.duration;
        item.elapsedTime = c.elapsed;
        // A paused item does not move on with the clock, so the expected fractions depend on the
        // row's numbers alone and not on the time passed in.
        item.playing = false;
        const std::optional<double> got = music::shiftedPosition(item, c.seconds, now);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (got) {
            EXPECT_NEAR(*got, *c.expected, 1e-9) << c.name;
        }
    }
}

TEST(NotchCompanionMusic, ShiftedPositionFollowsPlayback)
{
    // Playing since a time stamp: progress moves on at the playback rate.
    const QDateTime now(QDate(2025, 3, 1), QTime(12, 0, 20), QTimeZone::utc());
    struct Case {
        const char* name;
        std::optional<bool> playing;
        QString timestamp;
        std::optional<double> rate;
        double expected;
    };
    // The clock stands 20 seconds after the first time stamp and the item had 40 of 200 seconds
    // elapsed. Without a rate, 1 is used: 60 / 200 = 0.3. At rate 2 the 20 seconds count double:
    // 80 / 200 = 0.4. A time stamp that is in the future or cannot be parsed leaves the elapsed
    // time as it is.
    const Case cases[] = {
        {"playing at rate 1", true, QStringLiteral("2025-03-01T12:00:00Z"), std::nullopt, (40.0 + 20.0) / 200.0},
        {"fractional seconds", true, QStringLiteral("2025-03-01T12:00:00.500Z"), std::nullopt, (40.0 + 19.5) / 200.0},
        {"playing at rate 2", true, QStringLiteral("2025-03-01T12:00:00Z"), 2.0, (40.0 + 40.0) / 200.0},
        {"paused", false, QStringLiteral("2025-03-01T12:00:00Z"), std::nullopt, 40.0 / 200.0},
        {"time stamp in the future adds nothing", true, QStringLiteral("2025-03-01T12:05:00Z"), std::nullopt,
         40.0 / 200.0},
        {"unreadable time stamp", true, QStringLiteral("yesterday"), std::nullopt, 40.0 / 200.0},
    };
    for (const Case& c : cases) {
        PlayingItem item;
        item.duration = 200;
        item.elapsedTime = 40;
        item.playing = c.playing;
        item.timestamp = c.timestamp;
        item.playbackRate = c.rate;
        EXPECT_NEAR(item.progress(now), c.expected, 1e-9) << c.name;
        // A skip of zero must land exactly where progress() says playback is; otherwise a skip
        // would start from another position than the one shown.
        const auto shifted = music::shiftedPosition(item, 0, now);
        ASSERT_TRUE(shifted.has_value()) << c.name;
        EXPECT_NEAR(*shifted, c.expected, 1e-9) << c.name;
    }
}

TEST(NotchCompanionMusic, Time)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        const char* expected;
    };
    // Seconds are cut, not rounded, so 59.9 stays 0:59. Minutes run on past the hour: 3725 = 62 *
    // 60 + 5 gives 62:05. Negative and non-finite values read 0:00, as does 1e9, while 999'999'999
    // is still written out as 16'666'666 minutes and 39 seconds.
    const Case cases[] = {
        {0, "0:00"},          {61, "1:01"},       {59.9, "0:59"},         {3725, "62:05"},
        {-1, "0:00"},         {-0.5, "0:00"},     {nan, "0:00"},          {inf, "0:00"},
        {-inf, "0:00"},       {1e9, "0:00"},      {999'999'999.0, "16666666:39"}, {9.99, "0:09"},
        {600, "10:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(music::time(c.seconds), QString::fromUtf8(c.expected)) << c.seconds;
}

TEST(NotchCompanionMusic, Identity)
{
    PlayingItem item;
    item.title = QStringLiteral("Song");
    item.artist = QStringLiteral("Band");
    item.album = QStringLiteral("Record");
    item.bundleIdentifier = QStringLiteral("player.desktop");
    item.parentApplicationBundleIdentifier = QStringLiteral("browser.desktop");
    item.contentItemIdentifier = QStringLiteral("track-1");
    item.processIdentifier = 4242;

    // No item has no identity, which is different from an identity whose fields are all absent.
    EXPECT_FALSE(music::identity(std::nullopt).has_value());
    const auto base = music::identity(item);
    ASSERT_TRUE(base.has_value());
    EXPECT_EQ(*base, (music::Identity{QStringLiteral("Song"), QStringLiteral("Band"), QStringLiteral("Record"),
                                      QStringLiteral("player.desktop"), QStringLiteral("browser.desktop"),
                                      QStringLiteral("track-1"), 4242}));

    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(PlayingItem&);
    };
    // Each row alters a single field, so a field dropped from the comparison makes its own row
    // fail.
    const Case cases[] = {
        {"other process", [](PlayingItem& i) { i.processIdentifier = 4243; }},
        {"process gone", [](PlayingItem& i) { i.processIdentifier.reset(); }},
        {"other content", [](PlayingItem& i) { i.contentItemIdentifier = QStringLiteral("track-2"); }},
        {"album gone", [](PlayingItem& i) { i.album.reset(); }},
        {"other title", [](PlayingItem& i) { i.title = QStringLiteral("Next"); }},
        {"other parent", [](PlayingItem& i) { i.parentApplicationBundleIdentifier.reset(); }},
    };
    for (const Case& c : cases) {
        // A fresh copy per row keeps one row's change from hiding whether the next one counts.
        PlayingItem changed = item;
        c.change(changed);
        EXPECT_NE(music::identity(changed), base) << c.name;
    }
    // An absent field equals only an absent one, not an empty text.
    music::Identity absentArtist = *base;
    absentArtist.artist.reset();
    music::Identity emptyArtist = *base;
    emptyArtist.artist = QString();
    EXPECT_NE(absentArtist, emptyArtist);

    // What the identity leaves out (position, play state) keeps the track.
    PlayingItem moved = item;
    // Both values change during normal playback. If they were part of the identity, one song would
    // look like a new track each time they moved.
    moved.elapsedTime = 99;
    moved.playing = true;
    EXPECT_EQ(music::identity(moved), base);
}
