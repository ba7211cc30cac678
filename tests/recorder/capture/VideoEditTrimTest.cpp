#include "recorder/capture/VideoEditTrim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pierlane;

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(VideoEditTrimTest, ATrimPassesOnlyWithinTheVideoAndAtLeastATenthOfASecondLong)
{
    struct Case {
        double start;
        double end;
        double duration;
        bool passes;
    };
    const Case cases[] = {
        {0, 0.1, 10, true},          // exactly the shortest trim
        {0.2, 0.3, 10, false},       // 0.3 - 0.2 is just under 0.1 in double precision
        {1.0, 1.1, 10, true},
        {0, 10, 10, true},           // the end on the video's end
        {0, 10.001, 10, false},
        {-0.01, 5, 10, false},
        {0, 5, nan, false},
        {nan, 5, 10, false},
        {0, nan, 10, false},
        {0, infinity, infinity, false},
        {-infinity, 5, 10, false},
        {5, 4, 10, false},           // backwards
        {3, 3, 10, false},           // empty
        {0, 0.099, 10, false},
        {9.9, 10, 10, false},        // 10 - 9.9 is just under 0.1 as well
        {9.875, 10, 10, true},
        {0, 0.1, 0.1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end << " of " << c.duration);
        const auto result = VideoEditTrim{c.start, c.end}.validated(c.duration);
        if (c.passes) {
            EXPECT_TRUE(std::holds_alternative<MediaTimeRange>(result));
        } else {
            ASSERT_TRUE(std::holds_alternative<RecordingError>(result));
            EXPECT_EQ(std::get<RecordingError>(result).kind, RecordingError::Kind::invalidTrim);
        }
    }
}

// Against a media length the end is compared in that length's ticks: the
// end of a take counted in 90000ths fits the same take's timeline, built in
// 60000ths, although it lies a third of a tick past its end in seconds.
TEST(VideoEditTrimTest, AgainstAMediaLengthTheEndIsComparedInItsTicks)
{
    struct Case {
        double end;
        MediaTime duration;
        bool passes;
    };
    const Case cases[] = {
        {93032.0 / 90000, MediaTime::fromRational(62021, 60000), true}, // 62021⅓ ticks
        {93031.0 / 90000, MediaTime::fromRational(62021, 60000), true}, // 62020⅔
        {93030.0 / 90000, MediaTime::fromRational(62020, 60000), true},
        {93032.0 / 90000, MediaTime::fromRational(93032, 90000), true},
        {93033.0 / 90000, MediaTime::fromRational(93032, 90000), false}, // a whole tick over
        {62021.5 / 60000, MediaTime::fromRational(62021, 60000), false}, // half a tick rounds up
        {62022.0 / 60000, MediaTime::fromRational(62021, 60000), false},
        {10.001, MediaTime::fromRational(10, 1), false}, // a length in whole seconds: compared in 600ths
        {10.0008, MediaTime::fromRational(10, 1), true},
        {10, MediaTime::fromRational(10, 1), true},
        {5, MediaTime::invalid(), false},
        {5, MediaTime::positiveInfinity(), false},
        {infinity, MediaTime::fromRational(10, 1), false},
        {nan, MediaTime::fromRational(10, 1), false},
        {0.05, MediaTime::fromRational(10, 1), false}, // shorter than a tenth
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "0 to " << c.end << " of " << c.duration.value << "/" << c.duration.timescale);
        const auto result = VideoEditTrim{0, c.end}.validated(c.duration);
        EXPECT_EQ(std::holds_alternative<MediaTimeRange>(result), c.passes);
    }
    EXPECT_FALSE(std::holds_alternative<MediaTimeRange>(VideoEditTrim{-0.01, 5}.validated(MediaTime::fromRational(10, 1))));
    EXPECT_EQ(std::get<MediaTimeRange>(VideoEditTrim{1.5, 4.25}.validated(MediaTime::fromRational(10, 1))),
              std::get<MediaTimeRange>(VideoEditTrim{1.5, 4.25}.validated(10.0)));
}

TEST(VideoEditTrimTest, ThePassingTrimIsARangeInSixHundredthsOfASecond)
{
    struct Case {
        double start;
        double end;
        qint64 startValue; // in 600ths of a second
        qint64 endValue;
    };
    const Case cases[] = {
        {1.5, 4.25, 900, 2550},
        {0, 0.1, 0, 60},
        {0.0004, 1.0012, 0, 601},    // 0.24 rounds down, 600.72 up
        {2.00083333, 3, 1200, 1800}, // 1200.4998 to the nearest
        {0.000833334, 5, 1, 3000},   // just over half a unit rounds up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
        const auto result = VideoEditTrim{c.start, c.end}.validated(3600);
        ASSERT_TRUE(std::holds_alternative<MediaTimeRange>(result));
        const MediaTimeRange& range = std::get<MediaTimeRange>(result);
        EXPECT_EQ(range.start, MediaTime::fromRational(c.startValue, 600));
        EXPECT_EQ(range.end, MediaTime::fromRational(c.endValue, 600));
    }
    const MediaTimeRange range = std::get<MediaTimeRange>(VideoEditTrim{1.5, 4.25}.validated(10));
    EXPECT_EQ(range.start.nanoseconds(), 1'500'000'000);
    EXPECT_EQ(range.end.nanoseconds(), 4'250'000'000);
}

TEST(VideoEditTrimTest, TrimTimesAreTheNearestSixHundredthAndStayInRange)
{
    struct Case {
        double seconds;
        MediaTime time;
    };
    const Case cases[] = {
        {1.5, MediaTime::fromNanoseconds(1'500'000'000)},
        {-1.5, MediaTime::fromNanoseconds(-1'500'000'000)},
        {1.0 / 120.0, MediaTime::fromRational(5, 600)},
        {0.5 / 600.0, MediaTime::fromRational(1, 600)}, // a half rounds away from zero
        {-0.5 / 600.0, MediaTime::fromRational(-1, 600)},
        {0.4 / 600.0, MediaTime::fromNanoseconds(0)},
        {1e300, MediaTime::positiveInfinity()},
        {-1e300, MediaTime::negativeInfinity()},
        {nan, MediaTime::invalid()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(VideoEditTrim::trimTime(c.seconds), c.time);
    }
}

} // namespace
