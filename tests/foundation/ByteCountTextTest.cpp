/*
 * Checks the English text that fileStyleByteCount gives for byte counts from zero to a terabyte
 * and for negative ones.
 */
#include "foundation/ByteCountText.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

TEST(ByteCountTextTest, CountsReadInDecimalFileUnits)
{
    struct Case {
        qint64 bytes;
        const char* text;
    };
    // Rounding comes before the choice of unit: 999'499 gives 999 KB, but 999'500 would round to
    // 1000 KB and so reads 1 MB. KB shows no decimals, MB up to one and GB up to two, with
    // trailing zeros dropped.
    const Case cases[] = {
        {0, "Zero KB"},
        {1, "1 byte"},
        {2, "2 bytes"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1024, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},
        {999'499, "999 KB"},
        {999'500, "1 MB"},
        {1'000'000, "1 MB"},
        {1'250'000, "1.3 MB"},
        {12'345'678, "12.3 MB"},
        {999'949'999, "999.9 MB"},
        {999'950'000, "1 GB"},
        {1'500'000'000, "1.5 GB"},
        {1'234'567'890, "1.23 GB"},
        {2'000'000'000, "2 GB"},
        {1'000'000'000'000, "1 TB"},
        {-2000, "-2 KB"},
        {-1, "-1 byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(fileStyleByteCount(c.bytes), QString::fromUtf8(c.text));
    }
}

} // namespace
