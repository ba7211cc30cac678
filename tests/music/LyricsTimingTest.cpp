/*
 * Checks how a playback position is worked out from a playing item, and how such a position picks
 * a lyrics line. Table rows build an item around one fixed start instant, construct a LyricsTiming
 * from it and ask for the position at a date some seconds later. A second test looks at the values
 * the constructor took from the item, and the last feeds plain numbers to activeIndex, which needs
 * no item. The dates are passed in, so the real clock plays no part in the results.
 */
#include "music/LyricsTiming.h"
#include "music/PlayingItem.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace pierlane;

namespace {

// The same instant as timingItem's default timestamp. A row's secondsAfterStart is therefore the
// time since the item's report, unless the row gives a timestamp of its own.
const QDateTime kTimingStart = QDateTime::fromString(QStringLiteral("2024-05-01T12:00:00.000Z"), Qt::ISODateWithMs);

// The timestamp has a default, so a row that wants none must pass std::nullopt itself. A rate left
// out stays absent, and playing rows then expect one second of song per second of clock.
PlayingItem timingItem(std::optional<bool> playing, std::optional<double> elapsed, std::optional<double> duration,
                       std::optional<QString> timestamp = QStringLiteral("2024-05-01T12:00:00.000Z"),
                       std::optional<double> rate = std::nullopt)
{
    PlayingItem item;
    item.title = QStringLiteral("Song");
    item.playing = playing;
    item.elapsedTime = elapsed;
    item.duration = duration;
    item.timestamp = timestamp;
    item.playbackRate = rate;
    return item;
}

QList<LyricsLine> timingLines(std::initializer_list<double> times)
{
    QList<LyricsLine> lines;
    // The list's size before the append is the line's index, so lines are numbered from 0 in the
    // order given. Nothing is sorted here; callers list the times in ascending order.
    for (double time : times)
        lines.append(LyricsLine{lines.size(), time, QString()});
    return lines;
}

} // namespace

TEST(LyricsTimingTest, ElapsedFollowsTheItemsClock)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::optional<PlayingItem> item;
        double secondsAfterStart;
        double expected;
    };
    // A playing row expects the base plus the passed seconds times the rate, capped at the
    // duration: 10 + 3 * 2.0 = 16, while 190 + 30 = 220 gives 200. The timestamp half a second
    // before the start adds 0.5, and 14:00+02:00 is 12:00 UTC, so two seconds later the position
    // is 12.
    const std::vector<Case> cases = {
        {"no item", std::nullopt, 30, 0},
        {"playing moves with the clock", timingItem(true, 10, 200), 5, 15},
        {"fractional timestamp", timingItem(true, 10, 200, QStringLiteral("2024-05-01T11:59:59.500Z")), 0, 10.5},
        {"timestamp without a fraction", timingItem(true, 10, 200, QStringLiteral("2024-05-01T12:00:00Z")), 2, 12},
        {"timestamp with a zone offset", timingItem(true, 10, 200, QStringLiteral("2024-05-01T14:00:00+02:00")), 2, 12},
        {"rate doubles the pace", timingItem(true, 10, 200, QStringLiteral("2024-05-01T12:00:00Z"), 2.0), 3, 16},
        {"negative rate stands still", timingItem(true, 10, 200, QStringLiteral("2024-05-01T12:00:00Z"), -1.0), 3, 10},
        {"rate not finite counts as one", timingItem(true, 10, 200, QStringLiteral("2024-05-01T12:00:00Z"), nan), 3, 13},
        {"paused keeps its position", timingItem(false, 42, 200), 60, 42},
        {"playing flag missing keeps its position", timingItem(std::nullopt, 42, 200), 60, 42},
        {"paused past the end gives the duration", timingItem(false, 250, 200), 0, 200},
        {"past the duration gives the duration", timingItem(true, 190, 200), 30, 200},
        {"unreadable timestamp gives the base", timingItem(true, 10, 200, QStringLiteral("yesterday")), 30, 10},
        {"date-only timestamp is not read", timingItem(true, 10, 200, QStringLiteral("2024-05-01")), 30, 10},
        {"zone-less timestamp is not read", timingItem(true, 10, 200, QStringLiteral("2024-05-01T12:00:00")), 30, 10},
        {"no timestamp gives the base", timingItem(true, 10, 200, std::nullopt), 30, 10},
        {"date before the start gives the base", timingItem(true, 10, 200), -5, 10},
        {"negative elapsed counts as zero", timingItem(false, -5, 200), 0, 0},
        {"elapsed not finite counts as zero", timingItem(true, inf, 200), 4, 4},
        {"no duration runs on", timingItem(true, 500, std::nullopt), 10, 510},
        {"zero duration is absent", timingItem(true, 500, 0.0), 10, 510},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LyricsTiming timing(c.item);
        // The cast cuts to whole milliseconds, which loses nothing as the offsets in the table are
        // whole seconds.
        EXPECT_NEAR(timing.elapsed(kTimingStart.addMSecs(static_cast<qint64>(c.secondsAfterStart * 1000))), c.expected,
                    1e-9);
    }
}

TEST(LyricsTimingTest, ReadsTheItemsFields)
{
    const LyricsTiming playing(timingItem(true, 3, 120, QStringLiteral("2024-05-01T12:00:00.123Z"), 1.5));
    EXPECT_EQ(playing.base, 3);
    EXPECT_EQ(playing.rate, 1.5);
    EXPECT_EQ(playing.duration, std::optional<double>(120));
    ASSERT_TRUE(playing.start);
    EXPECT_EQ(playing.start->toMSecsSinceEpoch(), kTimingStart.toMSecsSinceEpoch() + 123);

    // Pausing shows as a rate of 0, which holds the position at the base however late the date is.
    // A duration of -1 is dropped, as zero is in the table above.
    const LyricsTiming paused(timingItem(false, 3, -1, QStringLiteral("nonsense")));
    EXPECT_EQ(paused.rate, 0);
    EXPECT_FALSE(paused.duration);
    EXPECT_FALSE(paused.start);
}

TEST(LyricsTimingTest, ActiveIndexIsTheLastLineNotAfterThePosition)
{
    struct Case {
        const char* name;
        QList<LyricsLine> lines;
        double elapsed;
        qsizetype expected;
    };
    // An answer of -1 means that no line is active. With equal times the last one wins: 10 stands
    // at indexes 1, 2 and 3, and 3 is expected. An infinite position also gives -1, although it
    // lies after both lines.
    const std::vector<Case> cases = {
        {"empty list", {}, 5, -1},
        {"before the first line", timingLines({10, 20, 30}), 9.99, -1},
        {"exactly on a line", timingLines({10, 20, 30}), 20, 1},
        {"between lines", timingLines({10, 20, 30}), 25, 1},
        {"after the last line", timingLines({10, 20, 30}), 1000, 2},
        {"last of equal times", timingLines({5, 10, 10, 10, 20}), 10, 3},
        {"not finite", timingLines({10, 20}), std::numeric_limits<double>::quiet_NaN(), -1},
        {"infinite", timingLines({10, 20}), std::numeric_limits<double>::infinity(), -1},
        {"first line at zero", timingLines({0, 4}), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LyricsTiming::activeIndex(c.lines, c.elapsed), c.expected);
    }
}
