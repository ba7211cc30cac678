// The media helper's stream: framing bytes into lines, reading items and
// merging whole and partial updates into one item; the item's title test,
// progress and equality.
#include "music/MediaStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace pierlane;

namespace {

// The "now" given to every receiveObservation() call here, so a timestamp the merge makes up can
// be compared exactly.
const QDateTime streamTestNow = QDateTime(QDate(2026, 3, 1), QTime(12, 0, 0), Qt::UTC);

// Builds a starting state by feeding lines in order. A refused line is reported by its text, since
// the case would then start from the wrong state.
MediaStreamState streamAfter(std::initializer_list<const char*> lines)
{
    MediaStreamState state;
    for (const char* line : lines)
        EXPECT_TRUE(state.receiveObservation(QByteArray(line), streamTestNow).readable) << line;
    return state;
}

// The baseline for the merge tests, one JSON line joined from adjacent literals. Its timestamp is
// a minute before streamTestNow, so a stamp that was kept and one that was renewed can be told
// apart.
const char* const streamPlayingLine
    = R"({"diff":false,"payload":{"title":"Song","artist":"Band","album":"Record","artworkData":"AAAA",)"
      R"("bundleIdentifier":"spotify.desktop","processIdentifier":42,"playing":true,"playbackRate":1,)"
      R"("duration":200,"elapsedTime":50,"timestamp":"2026-03-01T11:59:00Z","contentItemIdentifier":"/track/1"}})";

} // namespace

TEST(MediaStreamFraming, CutsLinesAtLineFeedsOnly)
{
    MediaStreamFraming framing;
    EXPECT_TRUE(framing.append("{\"a\"").isEmpty());
    // The first piece is completed to {"a":1}. The carriage return stays in the line, the empty
    // line is delivered as an empty entry, and "part" waits for its line feed.
    EXPECT_EQ(framing.append(":1}\r\nnull\n\npart"), (QList<QByteArray>{"{\"a\":1}\r", "null", ""}));
    EXPECT_EQ(framing.remainder(), QByteArray("part"));
    EXPECT_EQ(framing.append("ial\n"), QList<QByteArray>{"partial"});
    EXPECT_TRUE(framing.remainder().isEmpty());
}

TEST(MediaStreamFraming, DropsAnOverlongRemainderAndKeepsGoing)
{
    // A remainder may hold at most 24,000,000 bytes.
    MediaStreamFraming framing;
    // One byte over the limit. The whole remainder is thrown away at once, so a stream without
    // line feeds cannot make the buffer grow without end.
    const QByteArray huge(24'000'001, 'x');
    EXPECT_TRUE(framing.append(huge).isEmpty());
    EXPECT_TRUE(framing.remainder().isEmpty());
    // The rest of the overlong line arrives as a line of its own.
    EXPECT_EQ(framing.append("tail\nnull\n"), (QList<QByteArray>{"tail", "null"}));
    // Exactly the limit is kept.
    MediaStreamFraming atLimit;
    atLimit.append(QByteArray(24'000'000, 'y'));
    EXPECT_EQ(atLimit.remainder().size(), 24'000'000);
}

TEST(PlayingItemJson, ReadsTypedFieldsAndRefusesWrongTypes)
{
    struct Case {
        const char* name;
        const char* json;
        bool readable;
    };
    // One field of the wrong type makes the whole item unreadable, not just that field. A null
    // value reads as absent, unknown keys are skipped whatever they hold, and a process id must be
    // a whole number.
    const Case cases[] = {
        {"empty object", "{}", true},
        {"nulls are absent", R"({"title":null,"duration":null,"playing":null})", true},
        {"unknown keys ignored", R"({"title":"A","colour":[1,2]})", true},
        {"whole process id", R"({"processIdentifier":4242})", true},
        {"duration as text", R"({"duration":"200"})", false},
        {"playing as number", R"({"playing":1})", false},
        {"fractional process id", R"({"processIdentifier":1.5})", false},
        {"title as number", R"({"title":7})", false},
        {"advertisement as text", R"({"isAdvertisement":"yes"})", false},
        {"not an object", "[1]", false},
        {"not JSON", "title", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayingItem::fromJson(QByteArray(c.json)).has_value(), c.readable) << c.name;

    // Sets false and 0 on purpose: a reader that took them for absent would fail the checks below.
    // "title2" is an unknown key and must not disturb "title".
    const std::optional<PlayingItem> item = PlayingItem::fromJson(QByteArray(
        R"({"title":"T","artist":"A","album":"B","bundleIdentifier":"x.desktop","parentApplicationBundleIdentifier":"p",)"
        R"("playing":false,"duration":3.5,"elapsedTime":1,"artworkData":"QQ==","timestamp":"2026-03-01T12:00:00Z",)"
        R"("playbackRate":0,"isMusicApp":true,"mediaType":"m","contentItemIdentifier":"c","isAdvertisement":false,)"
        R"("processIdentifier":9,"title2":1})"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title, QStringLiteral("T"));
    EXPECT_EQ(item->parentApplicationBundleIdentifier, QStringLiteral("p"));
    // Comparing an optional with false holds only when a value is present, so an absent field
    // fails here.
    EXPECT_EQ(item->playing, false);
    EXPECT_EQ(item->duration, 3.5);
    EXPECT_EQ(item->artworkData, QStringLiteral("QQ=="));
    EXPECT_EQ(item->playbackRate, 0.0);
    EXPECT_EQ(item->isMusicApp, true);
    EXPECT_EQ(item->mediaType, QStringLiteral("m"));
    EXPECT_EQ(item->isAdvertisement, false);
    EXPECT_EQ(item->processIdentifier, 9);
}

TEST(MediaStreamState, RefusesUnreadableLinesAndKeepsTheState)
{
    // The null line must match exactly: "null" is accepted, but a leading space or a trailing
    // carriage return is not. The framing keeps carriage returns, so a "null\r\n" on the stream
    // ends up here. The payload must be there and be an object, and diff may not be text.
    const char* const unreadable[] = {
        "null\r",
        "",
        " null",
        R"({"diff":false})",
        R"({"payload":null})",
        R"({"payload":[]})",
        R"({"diff":"yes","payload":{}})",
        R"({"diff":true,"payload":{"duration":"long"}})",
        R"({"payload":{"title":"X"})",
        "garbage",
    };
    for (const char* line : unreadable) {
        // Starts from a full track, so an update that was partly applied before being refused
        // would show up as a difference. In the line with the bad duration, for example, nothing
        // may be merged.
        MediaStreamState state = streamAfter({streamPlayingLine});
        const PlayingItem before = state.state();
        const MediaObservation result = state.receiveObservation(QByteArray(line), streamTestNow);
        EXPECT_FALSE(result.readable) << line;
        EXPECT_EQ(state.state(), before) << line;
    }
}

TEST(MediaStreamState, MergesWholeAndPartialUpdates)
{
    struct Case {
        const char* name;
        std::initializer_list<const char*> before;
        const char* line;
        bool expectItem;
        // Left empty in the row that expects no item, where there is nothing to check.
        std::function<void(const PlayingItem&)> check;
    };
    // The text form of streamTestNow, expected wherever the merge sets the timestamp itself.
    const QString freshStamp = QStringLiteral("2026-03-01T12:00:00Z");
    // In a diff, a missing key keeps the old value and a null key clears it. Two things go
    // further: a new title that is not blank drops the old track's details, and a different bundle
    // identifier or process id drops everything. A line whose diff is missing or null replaces the
    // whole item.
    const Case cases[] = {
        {"null gives nothing", {streamPlayingLine}, "null", false, nullptr},
        {"diff after null starts from nothing",
         {streamPlayingLine, "null"},
         R"({"diff":true,"payload":{"elapsedTime":3}})",
         true,
         [](const PlayingItem& item) {
             // The null line emptied the state, so the diff has nothing to build on and no field
             // of the old track may return.
             EXPECT_EQ(item, (PlayingItem{.title = std::nullopt, .playing = std::nullopt, .elapsedTime = 3.0}));
         }},
        {"position diff keeps the track",
         {streamPlayingLine},
         R"({"diff":true,"payload":{"elapsedTime":80,"timestamp":"2026-03-01T12:00:01Z"}})",
         true,
         [](const PlayingItem& item) {
             EXPECT_EQ(item.title, QStringLiteral("Song"));
             EXPECT_EQ(item.artist, QStringLiteral("Band"));
             EXPECT_EQ(item.album, QStringLiteral("Record"));
             EXPECT_EQ(item.artworkData, QStringLiteral("AAAA"));
             EXPECT_EQ(item.elapsedTime, 80.0);
             EXPECT_EQ(item.timestamp, QStringLiteral("2026-03-01T12:00:01Z"));
         }},
        {"new title resets the track",
         {streamPlayingLine},
         R"({"diff":true,"payload":{"title":"Next","artist":"Other"}})",
         true,
         [freshStamp](const PlayingItem& item) {
             EXPECT_EQ(item.title, QStringLiteral("Next"));
             EXPECT_EQ(item.artist, QStringLiteral("Other"));
             // Old details the diff does not mention must go, or the new title would appear with
             // the previous album, artwork and length.
             EXPECT_FALSE(item.album);
             EXPECT_FALSE(item.artworkData);
             EXPECT_FALSE(item.duration);
             EXPECT_FALSE(item.contentItemIdentifier);
             // Position and timestamp are reset together. With the old stamp of 11:59:00, a
             // position of 0 would already read as 60 seconds at noon.
             EXPECT_EQ(item.elapsedTime, 0.0);
             EXPECT_EQ(item.timestamp, freshStamp);
             // The player is still the same, so its identity and playback state survive the change
             // of track.
             EXPECT_EQ(item.bundleIdentifier, QStringLiteral("spotify.desktop"));
             EXPECT_EQ(item.processIdentifier, 42);
             EXPECT_EQ(item.playing, true);
             EXPECT_EQ(item.playbackRate, 1.0);
         }},
        {"new title with its own position",
         {streamPlayingLine},
         R"({"diff":true,"payload":{"title":"Next","elapsedTime":4,"timestamp":"2026-03-01T11:00:00Z"}})",
         true,
         [](const PlayingItem& item) {
             // A position sent along with the new title wins over the reset to 0, even though its
             // stamp is an hour old.
             EXPECT_EQ(item.elapsedTime, 4.0);
             EXPECT_EQ(item.timestamp, QStringLiteral("2026-03-01T11:00:00Z"));
         }},
        {"null bundle is a source change",
         {streamPlayingLine},
         R"({"diff":true,"payload":{"bundleIdentifier":null,"title":"Song"}})",
         true,
         [](const PlayingItem& item) { EXPECT_EQ(item, (PlayingItem{.title = QStringLiteral("Song"), .playing = {}})); }},
        {"other process is a source change",
         {streamPlayingLine},
         R"({"diff":true,"payload":{"processIdentifier":43}})",
         true,
         [](const PlayingItem& item) {
             // Process 43 replaces 42 and the payload holds nothing else, so the title is gone
             // even though the diff never mentioned it.
             EXPECT_FALSE(item.title);
             EXPECT_EQ(item.processIdentifier, 43);
         }},
        {"same source keeps the track",
         {streamPlayingLine},
         R"({"diff":true,"payload":{"bundleIdentifier":"spotify.desktop","playing":false}})",
         true,
         [](const PlayingItem& item) {
             // Naming the same bundle again is no source change. The value is compared, not the
             // mere presence of the key.
             EXPECT_EQ(item.title, QStringLiteral("Song"));
             EXPECT_EQ(item.playing, false);
         }},
        {"blank title causes no reset",
         {streamPlayingLine},
         R"({"diff":true,"payload":{"title":"  \n"}})",
         true,
         [](const PlayingItem& item) {
             // The blank title is stored as it came, but does not count as a new track, so album
             // and position stay. hasTitle() is then false for this item, which is the kind of gap
             // MediaMetadataContinuity bridges.
             EXPECT_EQ(item.title, QStringLiteral("  \n"));
             EXPECT_EQ(item.album, QStringLiteral("Record"));
             EXPECT_EQ(item.elapsedTime, 50.0);
         }},
        {"same title causes no reset",
         {streamPlayingLine},
         R"({"diff":true,"payload":{"title":"Song"}})",
         true,
         [](const PlayingItem& item) {
             // A repeated title must not restart the track: the artwork would vanish and the
             // position would jump from 50 to 0.
             EXPECT_EQ(item.artworkData, QStringLiteral("AAAA"));
             EXPECT_EQ(item.elapsedTime, 50.0);
         }},
        {"null key clears only that field",
         {streamPlayingLine},
         R"({"diff":true,"payload":{"album":null}})",
         true,
         [](const PlayingItem& item) {
             EXPECT_FALSE(item.album);
             EXPECT_EQ(item.artist, QStringLiteral("Band"));
         }},
        {"whole empty payload still an item",
         {streamPlayingLine},
         R"({"payload":{}})",
         true,
         [](const PlayingItem& item) { EXPECT_EQ(item, PlayingItem{}); }},
        {"whole line replaces everything",
         {streamPlayingLine},
         R"({"diff":null,"payload":{"title":"Solo"}})",
         true,
         [](const PlayingItem& item) { EXPECT_EQ(item, (PlayingItem{.title = QStringLiteral("Solo"), .playing = {}})); }},
    };
    for (const Case& c : cases) {
        MediaStreamState state = streamAfter(c.before);
        const MediaObservation result = state.receiveObservation(QByteArray(c.line), streamTestNow);
        ASSERT_TRUE(result.readable) << c.name;
        EXPECT_EQ(result.item.has_value(), c.expectItem) << c.name;
        if (result.item) {
            // The item handed out and the stored state must agree, because the next diff is merged
            // into the stored one.
            EXPECT_EQ(*result.item, state.state()) << c.name;
            SCOPED_TRACE(c.name);
            c.check(*result.item);
        } else {
            // A null line is readable but carries no item, and it must also clear the state.
            EXPECT_EQ(state.state(), PlayingItem{}) << c.name;
        }
    }
}

TEST(PlayingItem, TitleTestAndEquality)
{
    // Null, empty and whitespace-only titles count as missing. " a " has one, since surrounding
    // blanks do not matter.
    const struct {
        std::optional<QString> title;
        bool has;
    } titles[] = {{std::nullopt, false}, {QString(), false}, {QStringLiteral(" \t\n"), false},
                  {QStringLiteral(" a "), true}};
    for (const auto& t : titles)
        EXPECT_EQ((PlayingItem{.title = t.title, .playing = {}}).hasTitle(), t.has);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Equality compares the numbers by value and a NaN differs from itself, so an item holding one
    // is unequal even to its own copy.
    PlayingItem a{.title = QStringLiteral("A"), .playing = true, .duration = nan};
    EXPECT_FALSE(a == a); // a NaN never equals
    PlayingItem b{.title = QStringLiteral("A"), .playing = true};
    PlayingItem c = b;
    EXPECT_EQ(b, c);
    c.isAdvertisement = false;
    EXPECT_NE(b, c); // absent equals only absent
    // Going back to b before each change leaves a single differing field, so every comparison
    // proves that this field takes part in equality.
    c = b;
    c.mediaType = QStringLiteral("x");
    EXPECT_NE(b, c);
    c = b;
    // A present but null string is still a value, and so differs from an absent one.
    c.artworkData = QString();
    EXPECT_NE(b, c);
}

// While playing, progress is (position + seconds since the stamp × rate) / duration, held between
// 0 and 1. With 25 of 100 and a stamp ten seconds old that is (25 + 10) / 100 = 0.35.
TEST(PlayingItem, ProgressStaysWithinZeroAndOne)
{
    const QDateTime at = QDateTime(QDate(2026, 3, 1), QTime(12, 0, 10), Qt::UTC);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        PlayingItem item;
        double expected;
    };
    const QString stamp = QStringLiteral("2026-03-01T12:00:00Z");
    // An absent rate counts as 1, and rate 2 gives (25 + 20) / 100 = 0.45. A stamp an hour ahead
    // must not pull the position back, and an unreadable one leaves it at 25. A duration of zero
    // or less gives 0 instead of a division. 25 of 10 would be 2.5 and is cut to 1. NaN needs its
    // own care, since std::clamp would pass it through.
    const Case cases[] = {
        {"no duration", {.title = {}, .playing = true, .elapsedTime = 5.0}, 0},
        {"zero duration", {.title = {}, .playing = true, .duration = 0.0, .elapsedTime = 5.0}, 0},
        {"negative duration", {.title = {}, .playing = true, .duration = -4.0, .elapsedTime = 5.0}, 0},
        {"paused ignores the stamp",
         {.title = {}, .playing = false, .duration = 100.0, .elapsedTime = 25.0, .timestamp = stamp},
         0.25},
        {"playing extrapolates",
         {.title = {}, .playing = true, .duration = 100.0, .elapsedTime = 25.0, .timestamp = stamp},
         0.35},
        {"fractional seconds stamp",
         {.title = {},
          .playing = true,
          .duration = 100.0,
          .elapsedTime = 25.0,
          .timestamp = QStringLiteral("2026-03-01T12:00:05.000Z")},
         0.30},
        {"rate doubles",
         {.title = {}, .playing = true, .duration = 100.0, .elapsedTime = 25.0, .timestamp = stamp, .playbackRate = 2.0},
         0.45},
        {"stamp in the future adds nothing",
         {.title = {},
          .playing = true,
          .duration = 100.0,
          .elapsedTime = 25.0,
          .timestamp = QStringLiteral("2026-03-01T13:00:00Z")},
         0.25},
        {"unreadable stamp", {.title = {}, .playing = true, .duration = 100.0, .elapsedTime = 25.0, .timestamp = QStringLiteral("soon")}, 0.25},
        {"past the end", {.title = {}, .playing = false, .duration = 10.0, .elapsedTime = 25.0}, 1},
        {"negative position", {.title = {}, .playing = false, .duration = 10.0, .elapsedTime = -3.0}, 0},
        {"infinite position", {.title = {}, .playing = false, .duration = 10.0, .elapsedTime = inf}, 1},
        {"NaN position", {.title = {}, .playing = false, .duration = 10.0, .elapsedTime = nan}, 0},
    };
    // Values such as 0.35 have no exact binary form, hence the tolerance. A NaN result fails as
    // well, because no comparison with it holds.
    for (const Case& c : cases)
        EXPECT_NEAR(c.item.progress(at), c.expected, 1e-9) << c.name;
}
