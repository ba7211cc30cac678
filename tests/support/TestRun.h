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

template <class Application> int runTests(int argc, char* argv[])
{
    if (!prepareTestRun(argc, argv))
        return 2;
    Application app(argc, argv);
    Application::setApplicationName(QStringLiteral("PierLane"));
    return RUN_ALL_TESTS();
}

} // namespace pierlane::testsupport
