/*
 * Checks the pure decisions behind showing and hiding the dock, with no timers or widgets. The
 * first test takes one base state, lets each table row change a few fields, and compares the
 * action computed from the result. The second checks how much of a reveal delay is left, the kind
 * of number the first test feeds in as remainingRevealDelay. Rows share no state, so a new rule
 * can be covered by adding a row.
 */
#include "dock/visibility/DockVisibilityIntent.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

namespace {

using Action = DockVisibilityIntent::Action;
using Input = DockVisibilityIntent::Input;

// A shown, auto-hiding dock on a settled desktop with the pointer elsewhere.
Input intentBaseInput()
{
    // Fields not set here keep the defaults Input gives them, and the rows rely on that: changing
    // a value here changes the meaning of every row that does not override it.
    Input input;
    input.windowStateReady = true;
    input.autoHide = true;
    input.hideFullscreen = true;
    input.visible = true;
    input.remainingRevealDelay = 0.28;
    return input;
}

TEST(DockVisibilityIntentTest, DecidesTheNextStepByTheRulesInOrder)
{
    struct Case {
        const char* name;
        std::function<void(Input&)> change;
        Action expected;
    };
    // Several rows set two conditions that pull in different directions, so the expected action
    // shows which rule is asked first. Reordering the rules breaks those rows even when each rule
    // still works alone.
    const std::vector<Case> cases{
        {"pointer elsewhere, visible: hide later", [](Input&) {}, Action::hideLater()},
        {"pointer elsewhere, hidden: hide now", [](Input& i) { i.visible = false; }, Action::hideNow()},
        {"hidden by hand with the pointer on the dock",
         [](Input& i) {
             // The base state is visible, and pointerInside alone would give keep. Getting hideNow
             // proves that hiding by hand is decided before the pointer is looked at.
             i.manuallyHidden = true;
             i.pointerInside = true;
         },
         Action::hideNow()},
        {"Mission Control open with the pointer on the dock",
         [](Input& i) {
             i.blocked = true;
             i.pointerInside = true;
         },
         Action::hideNow()},
        {"window state not accepted, pointer at the edge",
         [](Input& i) {
             // With autoHide off the dock would otherwise be revealed at once, so hideNow here
             // shows that readiness comes before both the hiding settings and the edge.
             i.windowStateReady = false;
             i.pointerAtEdge = true;
             i.autoHide = false;
         },
         Action::hideNow()},
        {"no hiding applies, pointer far away",
         [](Input& i) {
             i.autoHide = false;
             i.visible = false;
         },
         Action::reveal(0)},
        {"auto-hide off but full screen with hiding on: pointer rules apply",
         [](Input& i) {
             // hideFullscreen is already true in the base state. Full screen then makes hiding
             // apply although autoHide is off, and a visible dock with the pointer elsewhere hides
             // later.
             i.autoHide = false;
             i.fullscreen = true;
         },
         Action::hideLater()},
        {"auto-hide off, full screen but its hiding off",
         [](Input& i) {
             i.autoHide = false;
             i.fullscreen = true;
             i.hideFullscreen = false;
         },
         Action::reveal(0)},
        {"auto-hide off, overlap without its hiding",
         [](Input& i) {
             i.autoHide = false;
             i.overlap = true;
         },
         Action::reveal(0)},
        {"auto-hide off, overlap with its hiding",
         [](Input& i) {
             i.autoHide = false;
             i.overlap = true;
             i.hideWhenOverlapped = true;
         },
         Action::hideLater()},
        {"visible and a menu holds it", [](Input& i) { i.interactionHold = true; }, Action::keep()},
        {"visible with the pointer inside", [](Input& i) { i.pointerInside = true; }, Action::keep()},
        {"hidden: the pointer inside does not count",
         [](Input& i) {
             i.visible = false;
             i.pointerInside = true;
         },
         Action::hideNow()},
        {"hidden, edge on a desktop: reveal at once",
         [](Input& i) {
             // remainingRevealDelay is still 0.28 from the base state, yet the expected delay is
             // 0: the dwell counts only over full screen.
             i.visible = false;
             i.pointerAtEdge = true;
         },
         Action::reveal(0)},
        {"hidden, edge over full screen: reveal after the remaining dwell",
         [](Input& i) {
             i.visible = false;
             i.pointerAtEdge = true;
             i.fullscreen = true;
             i.remainingRevealDelay = 0.18;
         },
         Action::reveal(0.18)},
        {"visible over full screen without authorization at the edge",
         [](Input& i) {
             // On a desktop the same visible dock at the edge is kept. Over full screen, being
             // visible is not enough without fullscreenAuthorized, so the remaining 0.1 s must
             // still pass.
             i.pointerAtEdge = true;
             i.fullscreen = true;
             i.remainingRevealDelay = 0.1;
         },
         Action::reveal(0.1)},
        {"visible over full screen, authorized, at the edge",
         [](Input& i) {
             i.pointerAtEdge = true;
             i.fullscreen = true;
             i.fullscreenAuthorized = true;
         },
         Action::keep()},
        {"visible on a desktop at the edge", [](Input& i) { i.pointerAtEdge = true; }, Action::keep()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh input for each row keeps one row's changes from leaking into the next.
        Input input = intentBaseInput();
        c.change(input);
        EXPECT_EQ(DockVisibilityIntent::action(input), c.expected);
    }
}

TEST(DockVisibilityIntentTest, RemainingRevealDelayCountsTheDwellOnlyForward)
{
    struct Case {
        const char* name;
        std::optional<double> edgeSince;
        double now;
        double expected;
    };
    // The result is the delay minus the time since edgeSince, held between 0 and the full delay.
    // From 9.9 to 10 that is 0.28 - 0.1 = 0.18; from 9.0 it would be -0.72 and becomes 0; from
    // 10.5 it would be 0.78 and stays 0.28.
    const std::vector<Case> cases{
        {"no dwell", std::nullopt, 10, 0.28},
        {"dwell started 0.1 s ago", 9.9, 10, 0.18},
        {"dwell longer than the delay", 9.0, 10, 0},
        {"clock went backwards", 10.5, 10, 0.28},
        {"dwell started now", 10, 10, 0.28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 10 - 9.9 is not exactly 0.1 in binary floating point, so an exact comparison could fail.
        EXPECT_NEAR(DockVisibilityIntent::remainingRevealDelay(0.28, c.edgeSince, c.now), c.expected, 1e-9);
    }
}

} // namespace
