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

TEST(VideoEditTrimTest, ThePassingTrimIsARangeInSixHundredthsOfASecond)
{
    struct Case {
        double start;
        double end;
        qint64 startValue;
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
        EXPECT_EQ(range.start, (MediaTime{c.startValue, 600}));
        EXPECT_EQ(range.end, (MediaTime{c.endValue, 600}));
    }
}

TEST(MediaTimeTest, SecondsBecomeTheNearestUnitAndStayInRange)
{
    struct Case {
        double seconds;
        qint32 timescale;
        qint64 value;
        qint32 expectedTimescale;
    };
    const Case cases[] = {
        {1.5, 600, 900, 600},
        {-1.5, 600, -900, 600},
        {1.0 / 120.0, 600, 5, 600},
        {0.5 / 600.0, 600, 1, 600},         // a half rounds away from zero
        {-0.5 / 600.0, 600, -1, 600},
        {2.5, 60000, 150000, 60000},
        {1e300, 600, std::numeric_limits<qint64>::max(), 600},
        {-1e300, 600, std::numeric_limits<qint64>::min(), 600},
        {nan, 600, 0, 600},
        {infinity, 600, 0, 600},
        {3, 0, 0, 1},                       // no time scale: nothing to count in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " at " << c.timescale);
        EXPECT_EQ(MediaTime::fromSeconds(c.seconds, c.timescale), (MediaTime{c.value, c.expectedTimescale}));
    }
    EXPECT_DOUBLE_EQ((MediaTime{2550, 600}).seconds(), 4.25);
}

} // namespace
