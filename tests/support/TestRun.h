#pragma once

// What every test binary's main does: GoogleTest reads its arguments, the
// private XDG folders are set up, then one application object on the
// offscreen platform lives while the tests run, so that services, timers and
// views work as they do in the program. A test of a widget gets a widget
// application (TestMain.cpp); a test of a core, which links no widget, a GUI
// application (GuiTestMain.cpp).

#include <QString>

#include <gtest/gtest.h>

namespace pierlane::testsupport {

// Hands GoogleTest its arguments and prepares the process; false when an
// argument asks for a helper mode, which a test program refuses.
bool prepareTestRun(int& argc, char* argv[]);

// The exit status of a run whose every test skipped, which CTest reports as
// skipped (SKIP_RETURN_CODE).
inline constexpr int allSkippedStatus = 77;

// The program's exit status for RUN_ALL_TESTS()'s: allSkippedStatus where
// every test that ran skipped and none failed.
int finishTestRun(int status);

template <class Application> int runTests(int argc, char* argv[])
{
    if (!prepareTestRun(argc, argv))
        return 2;
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("PierLane"));
    return finishTestRun(RUN_ALL_TESTS());
}

} // namespace pierlane::testsupport
