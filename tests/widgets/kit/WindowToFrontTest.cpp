// Bringing a window back to the user: a minimised window loses only its
// minimised state (a maximised or full-screen one stays so, which
// showNormal() would undo), is shown, and is asked for through the window
// activation as the user's request.

#include "widgets/kit/WindowToFront.h"

#include "platform/memory/MemoryWindowActivation.h"

#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

struct StateCase {
    const char* name;
    Qt::WindowStates before;
    Qt::WindowStates after;
};

class WindowToFrontStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(WindowToFrontStates, KeepsAllButTheMinimisedStateAndAsksForTheWindow)
{
    QWidget window;
    window.resize(300, 200);
    window.show();
    window.setWindowState(GetParam().before);
    MemoryWindowActivation activation;

    bringWindowToFront(window, &activation);

    EXPECT_EQ(window.windowState(), GetParam().after);
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(activation.requests().size(), 1);
    EXPECT_EQ(activation.requests().first(), window.windowHandle());
}

INSTANTIATE_TEST_SUITE_P(
    States, WindowToFrontStates,
    ::testing::Values(StateCase{"minimised", Qt::WindowMinimized, Qt::WindowNoState},
                      StateCase{"minimisedMaximised", Qt::WindowMinimized | Qt::WindowMaximized, Qt::WindowMaximized},
                      StateCase{"minimisedFullScreen", Qt::WindowMinimized | Qt::WindowFullScreen,
                                Qt::WindowFullScreen},
                      StateCase{"maximised", Qt::WindowMaximized, Qt::WindowMaximized},
                      StateCase{"normal", Qt::WindowNoState, Qt::WindowNoState}),
    [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST(WindowToFront, ShowsAHiddenWindowWithoutAnActivation)
{
    QWidget window;
    window.resize(300, 200);

    bringWindowToFront(window, nullptr);

    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowState(), Qt::WindowNoState);
}

} // namespace
