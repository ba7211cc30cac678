#include "support/TestRun.h"

#include "support/TestEnvironment.h"

#include <cstdio>

namespace pierlane::testsupport {

bool prepareTestRun(int& argc, char* argv[])
{
    testing::InitGoogleTest(&argc, argv);
    // Code under test that starts "this program" in a helper mode starts the
    // test program: it would run every test again in the background, until
    // it is killed, and leave its folders behind. It gets a refusal instead.
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            std::fprintf(stderr, "%s: a test program runs no helper mode (%s)\n", argv[0], argv[i]);
            return false;
        }
    }
    usePrivateXdgFolders();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}

} // namespace pierlane::testsupport
