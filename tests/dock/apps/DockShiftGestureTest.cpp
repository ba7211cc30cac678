/*
 * Drives a state machine that turns presses of Shift into signals to show or hide a preview. A
 * hold shows the preview until the release, and a quick undisturbed tap latches it on until the
 * next such tap. Inputs are modifier changes with a time, other input, ticks, reset and stop; most
 * answer with a list of actions to carry out. The table feeds whole sequences to a fresh gesture
 * and compares the signals sent and the final state, and the later tests look at the fields in
 * between.
 */
#include "dock/apps/DockShiftGesture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pierlane;

namespace {

using Conditions = DockShiftGesture::Conditions;
using Actions = DockShiftGesture::Actions;

// One input to the gesture.
struct ShiftStep {
    // Only a modifier step uses the key flag and the time. A tick reads the conditions, a reset
    // reads just shiftHeld from them, and other and stop read nothing.
    enum class Kind { modifier, other, tick, reset, stop } kind = Kind::modifier;
    Conditions now;
    // Tells whether the key that changed was a Shift key. With false, even a change that finds
    // Shift held begins a press that shows nothing.
    bool shiftKey = true;
    double time = 0;
};

// Enabled is set here because the cases want a working gesture unless they clear it themselves, as
// disabledHeld does.
Conditions plain(bool shiftHeld)
{
    Conditions now;
    now.shiftHeld = shiftHeld;
    now.enabled = true;
    return now;
}

// Says that a Shift key changed and at least one Shift is still held afterwards. Letting go of one
// of two Shift keys is therefore also written as shiftDown; shiftUp stands for the last one going
// up.
ShiftStep shiftDown(double time, Conditions now = plain(true)) { return {ShiftStep::Kind::modifier, now, true, time}; }
ShiftStep shiftUp(double time, Conditions now = plain(false)) { return {ShiftStep::Kind::modifier, now, true, time}; }
ShiftStep otherKey() { return {ShiftStep::Kind::other, {}, false, 0}; }
ShiftStep tick(Conditions now) { return {ShiftStep::Kind::tick, now, false, 0}; }
ShiftStep resetWith(bool shiftHeld) { return {ShiftStep::Kind::reset, plain(shiftHeld), false, 0}; }
ShiftStep stopStep() { return {ShiftStep::Kind::stop, {}, false, 0}; }

// Takes a copy and sets one flag chosen by pointer to member, so shiftOnly stays unchanged for the
// other cases.
Conditions with(Conditions now, bool Conditions::*field)
{
    now.*field = true;
    return now;
}

// otherInput reports no actions, so an empty list stands in for it and each kind of step can be
// handled alike.
Actions run(DockShiftGesture& gesture, const ShiftStep& step)
{
    switch (step.kind) {
    case ShiftStep::Kind::modifier: return gesture.modifierChanged(step.now, step.shiftKey, step.time);
    case ShiftStep::Kind::other: gesture.otherInput(); return {};
    case ShiftStep::Kind::tick: return gesture.tick(step.now);
    case ShiftStep::Kind::reset: return gesture.reset(step.now.shiftHeld);
    case ShiftStep::Kind::stop: return gesture.stop();
    }
    // Reached only with a value outside the enumerators; it gives the function a result on that
    // path too.
    return {};
}

// One sequence with its expected outcome. A case may hold the same signals as another and still
// differ in state: a latched preview and a held one both send a single true, but latched and
// isDown tell them apart.
struct ShiftCase {
    std::string name;
    std::vector<ShiftStep> steps;
    std::vector<bool> sent; // every preview signal, in order
    bool previewing;
    bool latched;
    bool isDown;
};

std::vector<ShiftCase> cases()
{
    const Conditions shiftOnly = plain(true);
    const Conditions released = plain(false);
    Conditions disabledHeld = shiftOnly;
    disabledHeld.enabled = false;
    Conditions disabledReleased = released;
    disabledReleased.enabled = false;

    // The limit for a quick tap is a quarter second, not included: 10.0 to 10.2499 latches, while
    // 10.0 to 10.25 ends the preview. Both 10.0 and 10.25 are exact as doubles, so that case sits
    // right on the limit. A second tap from 11.0 to 11.2 sends nothing when pressed, as the
    // preview is already on, and false at the release. A menu or another modifier at the press
    // blocks the preview; a mouse button or held key just prevents the latch.
    return {
        {"quick tap latches, the next quick tap ends the latch",
         {shiftDown(10.0), shiftUp(10.1)}, {true}, true, true, false},
        {"second quick tap turns it off at its release",
         {shiftDown(10.0), shiftUp(10.1), shiftDown(11.0), shiftUp(11.2)}, {true, false}, false, false, false},
        {"a hold of a quarter second shows only during the hold",
         {shiftDown(10.0), shiftUp(10.25)}, {true, false}, false, false, false},
        {"just under a quarter second still latches",
         {shiftDown(10.0), shiftUp(10.2499)}, {true}, true, true, false},
        {"a letter during the hold cancels: the release ends the preview",
         {shiftDown(10.0), otherKey(), shiftUp(10.05)}, {true, false}, false, false, false},
        {"a release earlier than the press never toggles",
         {shiftDown(10.0), shiftUp(9.9)}, {true, false}, false, false, false},
        {"Shift with another modifier already down shows nothing",
         {shiftDown(10.0, with(shiftOnly, &Conditions::otherModifierHeld)), shiftUp(10.1)}, {}, false, false, false},
        {"another modifier during the hold cancels; the preview stays until Shift goes",
         {shiftDown(10.0), shiftDown(10.05, with(shiftOnly, &Conditions::otherModifierHeld))}, {true}, true, false, true},
        {"... and the release of Shift then ends it",
         {shiftDown(10.0), shiftDown(10.05, with(shiftOnly, &Conditions::otherModifierHeld)), shiftUp(10.1)},
         {true, false}, false, false, false},
        {"Shift pressed while a menu is open shows nothing",
         {shiftDown(10.0, with(shiftOnly, &Conditions::menuOpen)), shiftUp(10.1)}, {}, false, false, false},
        {"Shift pressed with a mouse button down shows but cannot latch",
         {shiftDown(10.0, with(shiftOnly, &Conditions::mouseButtonDown)), shiftUp(10.1)}, {true, false}, false, false,
         false},
        {"Shift pressed while a key is held shows but cannot latch",
         {shiftDown(10.0, with(shiftOnly, &Conditions::keysHeld)), shiftUp(10.1)}, {true, false}, false, false, false},
        {"disabled: nothing shows",
         {shiftDown(10.0, disabledHeld), shiftUp(10.1, disabledReleased)}, {}, false, false, false},
        {"a change that is not a Shift key begins a quiet press",
         {ShiftStep{ShiftStep::Kind::modifier, shiftOnly, false, 10.0}}, {}, false, false, true},
        {"the second Shift going down and up during the hold changes nothing",
         {shiftDown(10.0), shiftDown(10.05), shiftDown(10.1)}, {true}, true, false, true},
        {"the release counts when the last Shift goes up",
         {shiftDown(10.0), shiftDown(10.05), shiftDown(10.1), shiftUp(10.2)}, {true}, true, true, false},
        {"a latched preview stays on through a new hold and its slow release",
         {shiftDown(10.0), shiftUp(10.1), shiftDown(12.0), shiftUp(13.0)}, {true}, true, true, false},
        {"a latched preview stays on through a cancelled quick tap",
         {shiftDown(10.0), shiftUp(10.1), shiftDown(12.0), otherKey(), shiftUp(12.1)}, {true}, true, true, false},
        {"a quiet press from the latched state goes back to latched without a signal",
         {shiftDown(10.0), shiftUp(10.1), shiftDown(12.0, with(shiftOnly, &Conditions::otherModifierHeld)),
          shiftUp(12.1)},
         {true}, true, true, false},
        {"a tick with Shift gone releases without latching",
         {shiftDown(10.0), tick(released)}, {true, false}, false, false, false},
        {"a tick with Shift still down changes nothing",
         {shiftDown(10.0), tick(shiftOnly)}, {true}, true, false, true},
        {"a mouse button seen by a tick cancels the quick tap",
         {shiftDown(10.0), tick(with(shiftOnly, &Conditions::mouseButtonDown)), shiftUp(10.1)}, {true, false}, false,
         false, false},
        {"disabled during the hold: the tick ends the preview and leaves a cancelled press",
         {shiftDown(10.0), tick(disabledHeld)}, {true, false}, false, false, true},
        {"... which ends quietly at the release",
         {shiftDown(10.0), tick(disabledHeld), shiftUp(10.1)}, {true, false}, false, false, false},
        {"reset ends a latched preview",
         {shiftDown(10.0), shiftUp(10.1), resetWith(false)}, {true, false}, false, false, false},
        {"reset with Shift held: the release that follows is quiet",
         {shiftDown(10.0), resetWith(true), shiftUp(10.1)}, {true, false}, false, false, false},
        {"reset when nothing shows sends nothing",
         {resetWith(false)}, {}, false, false, false},
        {"stop ends a held preview",
         {shiftDown(10.0), stopStep()}, {true, false}, false, false, false},
        {"a Shift release with nothing followed changes nothing",
         {shiftUp(10.0)}, {}, false, false, false},
    };
}

TEST(DockShiftGestureTest, FollowsTheWorkedCases)
{
    for (const ShiftCase& c : cases()) {
        SCOPED_TRACE(c.name);
        // A new gesture for each case keeps a latch left on by one from changing the next.
        DockShiftGesture gesture;
        std::vector<bool> sent;
        for (const ShiftStep& step : c.steps) {
            // A step may yield no action, so the signals are joined into one list; a repeated,
            // missing or misplaced one then fails the comparison.
            for (const DockShiftGesture::Action& action : run(gesture, step))
                sent.push_back(action.preview);
        }
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(gesture.previewing, c.previewing);
        EXPECT_EQ(gesture.latched, c.latched);
        EXPECT_EQ(gesture.isDown, c.isDown);
    }
}

TEST(DockShiftGestureTest, APressRecordsItsTimeAndAReleaseClearsThePress)
{
    DockShiftGesture gesture;
    // A press at 42.5 with nothing else held: it shows the preview and is not yet cancelled.
    gesture.modifierChanged(plain(true), true, 42.5);
    EXPECT_EQ(gesture.pressedAt, 42.5);
    EXPECT_TRUE(gesture.previewForPress);
    EXPECT_FALSE(gesture.cancelled);

    gesture.otherInput();
    EXPECT_TRUE(gesture.cancelled);

    gesture.modifierChanged(plain(false), true, 43.0);
    // The press was cancelled and lasted half a second, so the release cannot latch. It must clear
    // each field, the press time included, for the state to equal a new gesture.
    EXPECT_EQ(gesture, DockShiftGesture{});
}

TEST(DockShiftGestureTest, OtherInputOutsideAPressChangesNothing)
{
    DockShiftGesture gesture;
    // With no press to cancel, the cancelled flag must stay off, or the state would no longer
    // equal a new gesture.
    gesture.otherInput();
    EXPECT_EQ(gesture, DockShiftGesture{});
}

TEST(DockShiftGestureTest, AResetWithShiftHeldFollowsACancelledPress)
{
    DockShiftGesture gesture;
    gesture.modifierChanged(plain(true), true, 1.0);
    gesture.modifierChanged(plain(false), true, 1.1); // latched
    ASSERT_TRUE(gesture.latched);

    // One action comes back, turning the latched preview off.
    EXPECT_EQ(gesture.reset(true), Actions{{false}});
    DockShiftGesture expected;
    // Shift is still physically down, so its release is yet to come. Keeping the press but marking
    // it cancelled stops that release from latching the preview again.
    expected.isDown = true;
    expected.cancelled = true;
    EXPECT_EQ(gesture, expected);
}

TEST(DockShiftGestureTest, AMenuOpenDuringAFollowedPressCancelsIt)
{
    // The menu rule only blocks a press from beginning; during a press it
    // makes the press busy.
    DockShiftGesture gesture;
    gesture.modifierChanged(plain(true), true, 1.0);
    // A release that arrives while a menu is open. After 0.1 seconds it would latch if the menu
    // did not count against it.
    Conditions menu = plain(false);
    menu.menuOpen = true;
    EXPECT_EQ(gesture.modifierChanged(menu, true, 1.1), Actions{{false}});
    EXPECT_FALSE(gesture.latched);
}

} // namespace
