#include "support/TestRun.h"

#include "support/TestEnvironment.h"

#include <cstdio>

namespace pierlane::testsupport {

namespace {
// The tests of one suite run in one process (cmake/GoogleTestSuites.cmake),
// and each used to have the process to itself: fresh XDG folders for each
// keep what one test leaves there away from the next.
class FreshFoldersForEachTest : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { usePrivateXdgFolders(); }
    void OnTestEnd(const testing::TestInfo&) override { leavePrivateXdgFolders(); }
};
} // namespace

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
    testing::UnitTest::GetInstance()->listeners().Append(new FreshFoldersForEachTest);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}

int finishTestRun(int status)
{
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    if (status == 0 && run.test_to_run_count() > 0 && run.skipped_test_count() == run.test_to_run_count())
        return allSkippedStatus;
    return status;
}

} // namespace pierlane::testsupport
