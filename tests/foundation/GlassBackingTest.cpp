// The one rule for the glass's white backing and the finite clamp under it.
#include "foundation/GlassBacking.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pierlane;

namespace {

// The largest double lands on 0.3 but infinity lands on 0, so finiteness has to be decided before
// the range is applied; a bare clamp would turn infinity into 0.3.
TEST(GlassBacking, KeepsTheOpacityWithinNoneAndThreeTenths)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        double stored;
        double backing;
    } cases[] = {
        {0.0, 0.0},
        {0.15, 0.15},
        {0.04, 0.04},
        {0.3, 0.3},
        // Above the top.
        {0.31, 0.3},
        {1.0, 0.3},
        {std::numeric_limits<double>::max(), 0.3},
        // Below none.
        {-0.01, 0.0},
        {-5.0, 0.0},
        // Not a number and both infinities: no backing, not the top.
        {nan, 0.0},
        {inf, 0.0},
        {-inf, 0.0},
    };
    // EXPECT_EQ compares doubles exactly: values in range must come back unchanged, and the top
    // must be the same double as the literal 0.3.
    for (const auto& c : cases)
        EXPECT_EQ(GlassBacking::clamped(c.stored), c.backing) << c.stored;
}

// The fallback is zero and not the lower bound. In 0.25...1.0 a value of 0.1 rises to 0.25, yet
// NaN gives 0.0, so a result can lie below the range that was passed in.
TEST(GlassBacking, ClampedOrZeroHoldsAnyRangeAndDropsWhatIsNotFinite)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        double lower;
        double upper;
        double clamped;
    } cases[] = {
        {0.05, 0.0, 0.08, 0.05},
        {0.2, 0.0, 0.08, 0.08},
        {-1.0, 0.0, 48.0, 0.0},
        {60.0, 0.0, 48.0, 48.0},
        {0.5, 0.25, 1.0, 0.5},
        {0.1, 0.25, 1.0, 0.25},
        {nan, 0.25, 1.0, 0.0},
        {inf, 0.0, 0.35, 0.0},
        {-inf, 0.0, 0.35, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clampedOrZero(c.value, c.lower, c.upper), c.clamped) << c.value << " in " << c.lower << "..." << c.upper;
}

} // namespace
