// The pools of one-off jobs let their idle threads go within seconds.
#include "foundation/OneOffThreads.h"

#include <QThreadPool>

#include <gtest/gtest.h>

using namespace pierlane;

TEST(OneOffThreadsTest, anIdleThreadEndsWithinSecondsAndIsKeptForABurst)
{
    // Qt's own half minute would end the launch's threads long after the
    // dock came to rest (10 s after it shows); no expiry at all (-1) would
    // keep them for ever, and none (0) would start a thread for each job of
    // a burst.
    QThreadPool pool;
    expireOneOffThreadsSoon(pool);
    EXPECT_GE(pool.expiryTimeout(), 1000);
    EXPECT_LE(pool.expiryTimeout(), 5000);
}
