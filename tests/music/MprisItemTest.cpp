// Reading an MPRIS player's figures and texts: numbers become integers only
// where one holds them, texts are cut without splitting a character.
#include "music/MprisItem.h"
#include "platform/MediaPlayerObjectPath.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace pierlane;

// Each row wraps one value in a QVariant of a given type and names the integer that must come out,
// or none. The rows sit on the edges of qint64: the unsigned 2^63 - 1 passes and 2^63 does not,
// while the double -2^63 still passes because it is exactly the smallest qint64. A fraction is
// dropped, so 1.9 gives 1, and digits held as text are refused rather than parsed.
TEST(MprisItemTest, NumbersBecomeIntegersOnlyWhereOneHoldsThem)
{
    struct Case {
        const char* name;
        QVariant value;
        std::optional<qint64> expected;
    };
    const Case cases[] = {
        {"int", QVariant(int(-5)), -5},
        {"unsigned", QVariant(uint(7)), 7},
        {"long long", QVariant(qlonglong(180'000'000)), 180'000'000},
        {"unsigned long long in range", QVariant(qulonglong(9'223'372'036'854'775'807ULL)),
         9'223'372'036'854'775'807LL},
        {"unsigned long long beyond", QVariant(qulonglong(9'223'372'036'854'775'808ULL)), std::nullopt},
        {"double", QVariant(2.5e8), 250'000'000},
        {"fractional double", QVariant(1.9), 1},
        {"double 1e300", QVariant(1e300), std::nullopt},
        {"double -1e300", QVariant(-1e300), std::nullopt},
        {"double 2^63", QVariant(9223372036854775808.0), std::nullopt},
        {"double -2^63", QVariant(-9223372036854775808.0), std::numeric_limits<qint64>::min()},
        {"infinity", QVariant(std::numeric_limits<double>::infinity()), std::nullopt},
        {"not a number", QVariant(std::nan("")), std::nullopt},
        {"text", QVariant(QStringLiteral("180000000")), std::nullopt},
    };
    for (const Case& c : cases) {
        const QVariantMap map{{QStringLiteral("mpris:length"), c.value}};
        EXPECT_EQ(MprisItem::integer(map, QStringLiteral("mpris:length")), c.expected) << c.name;
    }
    // An empty map stands for a player that reports no length: a missing key gives no value, not
    // 0.
    EXPECT_EQ(MprisItem::integer({}, QStringLiteral("mpris:length")), std::nullopt);
}

TEST(MprisItemTest, TextsAreCutWithoutSplittingACharacter)
{
    // These four UTF-8 bytes are one character that QString stores as two UTF-16 units, a
    // surrogate pair.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case {
        const char* name;
        QString text;
        // The limit counts UTF-16 units, not characters. "ab" plus the pair is 4 units, so a cut
        // at 3 would leave half a pair and the result falls back to the 2 units of "ab". "a" plus
        // the pair is exactly 3 units and survives whole.
        qsizetype limit;
        QString expected;
    };
    const Case cases[] = {
        {"short", QStringLiteral("Song"), 10, QStringLiteral("Song")},
        {"exactly the limit", QStringLiteral("Song"), 4, QStringLiteral("Song")},
        {"longer", QStringLiteral("Songbird"), 4, QStringLiteral("Song")},
        {"pair across the cut", QStringLiteral("ab") + smile, 3, QStringLiteral("ab")},
        {"pair before the cut", QStringLiteral("a") + smile + QStringLiteral("b"), 3, QStringLiteral("a") + smile},
        {"zero", QStringLiteral("Song"), 0, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MprisItem::bounded(c.text, c.limit), c.expected) << c.name;
}

TEST(MprisItemTest, ReadItemKeepsOrdinaryValuesAndBoundsTheRest)
{
    const QDateTime readAt = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    const QVariantMap properties{{QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")},
                                 {QStringLiteral("Position"), QVariant(qlonglong(5'000'000))},
                                 {QStringLiteral("Rate"), QVariant(1e300)}};
    // The title is longer than the limit and the length does not fit an integer; the other entries
    // are ordinary values that must come through.
    const QVariantMap metadata{
        {QStringLiteral("xesam:title"), QString(5000, u't')},
        {QStringLiteral("xesam:artist"), QStringList{QStringLiteral("One"), QStringLiteral("Two")}},
        {QStringLiteral("xesam:album"), QStringLiteral("Album")},
        {QStringLiteral("mpris:length"), QVariant(1e300)},
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(MediaPlayerObjectPath{QStringLiteral("/track/7")})},
    };
    // The bus name ends in an instance suffix, which the identity expected below no longer has.
    const PlayingItem item = MprisItem::read(
        properties, metadata, {QStringLiteral("org.mpris.MediaPlayer2.vlc.instance42"), QString(), 99, readAt});
    EXPECT_EQ(item.title, QString(1000, u't'));
    EXPECT_EQ(item.artist, QStringLiteral("One, Two"));
    EXPECT_EQ(item.album, QStringLiteral("Album"));
    EXPECT_EQ(item.bundleIdentifier, QStringLiteral("org.mpris.MediaPlayer2.vlc"));
    EXPECT_EQ(item.processIdentifier, 99);
    EXPECT_EQ(item.playing, true);
    // A length of 1e300 has no qint64, so the duration stays unset instead of being clamped to
    // some huge number.
    EXPECT_FALSE(item.duration);
    // Position is given in microseconds and read as seconds: 5,000,000 becomes 5.0.
    EXPECT_EQ(item.elapsedTime, 5.0);
    EXPECT_EQ(item.timestamp, QStringLiteral("2027-01-15T08:00:00.000Z"));
    // A huge rate is a number like any other; the progress stays within 0…1.
    EXPECT_EQ(item.playbackRate, 1e300);
    EXPECT_EQ(item.contentItemIdentifier, QStringLiteral("/track/7"));
    // The metadata has no artwork entry, so the field stays unset.
    EXPECT_FALSE(item.artworkURL);
}
