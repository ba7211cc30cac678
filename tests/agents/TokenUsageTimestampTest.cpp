/*
 * Feeds texts to TokenUsageTimestamp::parse and compares what it answers with milliseconds since
 * 1970 in UTC, or with nullopt where the text must be refused.
 */
#include "agents/TokenUsageTimestamp.h"

#include <gtest/gtest.h>

using namespace pierlane;

TEST(TokenUsageTimestamp, ReadsInternetDateTimes)
{
    struct Case {
        const char* text;
        std::optional<qint64> msecsSinceEpoch;
    };
    // An offset is taken off the written time: 14:34:56+02:00 is 12:34:56 UTC, and
    // 07:04:56.5-05:30 is 12:34:56.5 UTC, hence 1772368496500.
    const std::vector<Case> cases{
        {"1970-01-01T00:00:00Z", 0},
        {"2026-03-01T12:34:56Z", 1772368496000},
        {"2026-03-01T12:34:56.789Z", 1772368496789},
        {"2026-03-01T12:34:56.7Z", 1772368496700},
        {"2026-03-01T12:34:56.789999999Z", 1772368496789}, // cut, never rounded up
        {"2026-03-01T14:34:56+02:00", 1772368496000},
        {"2026-03-01T07:04:56.5-05:30", 1772368496500},
        {"2024-02-29T00:00:00Z", 1709164800000},
        {"1969-12-31T23:59:59Z", -1000},
        {"2026-03-01t12:34:56z", 1772368496000},
        {"2025-02-29T00:00:00Z", std::nullopt}, // not a leap year
        {"2026-13-01T00:00:00Z", std::nullopt},
        {"2026-04-31T00:00:00Z", std::nullopt},
        {"2026-03-01T24:00:00Z", std::nullopt},
        {"2026-03-01T12:60:00Z", std::nullopt},
        {"2026-03-01T12:34:60Z", std::nullopt},
        {"2026-03-01T12:34:56", std::nullopt}, // no zone: never local time
        {"2026-03-01T12:34:56.Z", std::nullopt},
        {"2026-03-01T12:34:56+0200", std::nullopt},
        {"2026-03-01T12:34:56+24:00", std::nullopt},
        {"2026-03-01 12:34:56Z", std::nullopt},
        {"2026-03-01", std::nullopt},
        {"2026-03-01T12:34:56Zjunk", std::nullopt},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto time = TokenUsageTimestamp::parse(c.text);
        // Comparing presence first guards the dereference below: once both sides agree, a parsed
        // time means the row holds a figure too.
        ASSERT_EQ(time.has_value(), c.msecsSinceEpoch.has_value());
        if (time) {
            EXPECT_EQ(time->toMSecsSinceEpoch(), *c.msecsSinceEpoch);
            // The milliseconds are the same in whatever zone the time is expressed, so the UTC
            // spec needs its own check.
            EXPECT_EQ(time->timeSpec(), Qt::UTC);
        }
    }
}
