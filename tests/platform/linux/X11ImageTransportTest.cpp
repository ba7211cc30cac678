// The dock's windows send their pixels through the X socket, unless the
// user's environment already chose how.
#include "platform/linux/X11ImageTransport.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::ScopedEnvironment;

TEST(X11ImageTransport, ChoosesTheSocketWhenNothingWasChosen)
{
    const ScopedEnvironment unset("QT_XCB_NO_MITSHM", std::nullopt);
    X11ImageTransport::preferSocket();
    EXPECT_TRUE(qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"));
    EXPECT_EQ(qgetenv("QT_XCB_NO_MITSHM"), QByteArray("1"));
}

TEST(X11ImageTransport, LeavesTheUsersChoiceAlone)
{
    const ScopedEnvironment chosen("QT_XCB_NO_MITSHM", QByteArray("0"));
    X11ImageTransport::preferSocket();
    EXPECT_EQ(qgetenv("QT_XCB_NO_MITSHM"), QByteArray("0"));
}
