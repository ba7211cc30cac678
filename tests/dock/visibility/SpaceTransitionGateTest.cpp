/*
 * Runs SpaceTransitionGate through tables of timed steps, in which notices arm the gate and looks
 * ask whether a Space may be accepted, and compares each answer with the expected one. Every time
 * is passed in as plain seconds, so no clock is involved. The scenarios pin down three spans: 0.7
 * s after arming in which looks are judged, 1.2 s until the gate resets, and 0.08 s both for
 * repeated about-to-change notices and for the dwell on a desktop. A second test compares whole
 * gates field by field to show what arming and resetting set.
 */
#include "dock/visibility/SpaceTransitionGate.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace pierlane;

namespace {

using Space = std::optional<quint64>;

// One step of a scenario: a Space notice (arm) or a look (accepts), with the
// answer expected. A dropped notice must leave the gate as it was.
struct Step {
    // Selects the call: true passes the step to arm(), false to accepts(). Fields marked for the
    // other kind are then ignored.
    bool isArm;
    double at;
    bool willChange = false;  // arm
    // Empty stands for an unknown Space, which the gate must handle as a case of its own.
    Space current;            // arm: Space showing; look: the Space seen
    Space previous;           // arm
    bool fullscreen = false;  // arm: full-screen state held; look: a full-screen Space
    bool confirmed = false;   // look
    // For a notice, whether it armed the gate; for a look, whether the Space was accepted.
    bool expected;
};

// Fills a Step by position, so the arguments must stay in the order of its members; `confirmed`
// has no meaning for a notice and is false.
Step arm(double at, bool willChange, Space current, Space previous, bool fullscreenState, bool expected)
{
    return Step{true, at, willChange, current, previous, fullscreenState, false, expected};
}

// Also positional. A look has neither a change flag nor a previous Space, so these get neutral
// values.
Step look(double at, Space space, bool fullscreen, bool confirmed, bool expected)
{
    return Step{false, at, false, space, std::nullopt, fullscreen, confirmed, expected};
}

struct Scenario {
    std::string name;
    std::vector<Step> steps;
    // Optional; looks at the gate's fields after the last step, for effects that the answers alone
    // do not show.
    std::function<void(const SpaceTransitionGate&)> check = nullptr;
};

// Names for the bare booleans in the tables. The last two are for looks; the full-screen state
// held when arming is written as plain true or false.
constexpr bool willChange = true;
constexpr bool changed = false;
constexpr bool desktop = false;
constexpr bool fullScreen = true;

} // namespace

TEST(SpaceTransitionGate, Scenarios)
{
    // An arbitrary start. Fields are compared with exact equality, so expected times are summed in
    // steps, first the moment of the notice and then the span, as in t + 0.1 + 0.7.
    const double t = 100.0;
    // Each row runs on its own gate, so rows can be added or moved freely, but the steps inside a
    // row build on each other.
    const std::vector<Scenario> scenarios = {
        {"an idle gate accepts anything at once and stays idle",
         {look(t, 3, desktop, false, true), look(t, std::nullopt, fullScreen, false, true)},
         [](const SpaceTransitionGate& gate) { EXPECT_TRUE(gate.isIdle()); }},

        {"a repeated about-to-change notice 0.05 s later is dropped, 0.1 s later it re-arms",
         {arm(t, willChange, 5, 5, false, true), arm(t + 0.05, willChange, 5, 5, false, false),
          arm(t + 0.1, willChange, 5, 5, false, true)},
         [&](const SpaceTransitionGate& gate) {
             // The notice at 0.05 s left no mark, so the one at 0.1 s is measured from the first:
             // 0.1 s is past the 0.08 s limit and arms.
             EXPECT_EQ(gate.lastWillChange, t + 0.1);
             // The settling window starts afresh with the new arming and ends at 100.8, not at
             // 100.7.
             EXPECT_EQ(gate.deadline, t + 0.1 + 0.7);
         }},

        {"a repeated about-to-change notice exactly 0.08 s later re-arms",
         {arm(t, willChange, 5, 5, false, true), arm(t + 0.08, willChange, 5, 5, false, true)}},

        {"a changed notice showing no move is dropped within 1.2 s and re-arms 1.3 s after arming",
         {arm(t, changed, 3, 2, false, true), arm(t + 1.0, changed, 3, 2, false, false),
          arm(t + 1.3, changed, 3, 2, false, true)},
         [&](const SpaceTransitionGate& gate) {
             // The dropped notice at 1.0 s did not extend the first window, which ended at 101.2.
             // The notice at 101.3 therefore arms and sets a new end at 102.5.
             EXPECT_EQ(gate.signalDeadline, t + 1.3 + 1.2);
             EXPECT_FALSE(gate.lastWillChange.has_value()); // changed notices leave it alone
         }},

        {"a changed notice with an unknown current Space shows no move",
         {arm(t, changed, 3, 2, false, true), arm(t + 0.5, changed, std::nullopt, 2, false, false)}},

        {"a changed notice showing a move re-arms unless the reference is still the origin",
         {arm(t, changed, 5, 4, false, true), arm(t + 0.5, changed, 6, 4, false, true)},
         [](const SpaceTransitionGate& gate) { EXPECT_EQ(gate.observedDestination, 6u); }},

        {"a changed notice moving away from a reference that is the origin is a repeat",
         {arm(t, changed, std::nullopt, 4, false, true), arm(t + 0.5, changed, 6, 4, false, false),
          arm(t + 1.2, changed, 6, 4, false, true)}},

        {"a moving changed notice arms when there is no origin",
         {arm(t, changed, 5, std::nullopt, false, true), arm(t + 0.1, changed, 6, std::nullopt, false, true)}},

        {"an about-to-change notice that only confirms the reference is a repeat",
         {arm(t, willChange, 5, 5, false, true), look(t + 0.01, 7, fullScreen, false, true),
          arm(t + 0.03, willChange, 7, 5, false, false)}},

        {"an about-to-change notice moving away from a reference that is still the origin is a repeat",
         {arm(t, willChange, std::nullopt, 4, false, true), arm(t + 0.03, willChange, 6, 4, false, false),
          arm(t + 0.08, willChange, 6, 4, false, true)}},

        {"an about-to-change notice arms at once when the reference has left the origin",
         {arm(t, willChange, 5, 5, false, true), look(t + 0.01, 7, fullScreen, false, true),
          arm(t + 0.03, willChange, 8, 5, false, true)},
         [&](const SpaceTransitionGate& gate) { EXPECT_EQ(gate.lastWillChange, t + 0.03); }},

        {"after an about-to-change notice a desktop must leave the origin and then dwell 0.08 s",
         {arm(t, willChange, 5, 5, false, true), look(t + 0.1, 5, desktop, false, false),
          look(t + 0.2, 7, desktop, false, false), look(t + 0.25, 7, desktop, false, false),
          look(t + 0.2 + 0.08, 7, desktop, false, true)},
         [](const SpaceTransitionGate& gate) {
             // The look at 0.1 s still sees origin 5 and starts no dwell. Space 7 starts it at 0.2
             // s, is refused 0.05 s later and is accepted at 0.28 s, exactly 0.08 s in.
             EXPECT_EQ(gate.acceptedSpace, 7u);
             EXPECT_EQ(gate.observedDestination, 7u);
             EXPECT_FALSE(gate.awaitingDeparture);
         }},

        {"awaiting departure refuses an unknown Space and any Space without an origin",
         {arm(t, willChange, 5, std::nullopt, false, true), look(t + 0.1, 7, desktop, false, false),
          look(t + 0.3, 7, desktop, false, false), look(t + 0.5, std::nullopt, desktop, false, false)},
         [](const SpaceTransitionGate& gate) {
             // Without an origin the gate cannot tell that Space 7 is a departure, so it keeps
             // waiting.
             EXPECT_TRUE(gate.awaitingDeparture);
             // No dwell was started either. Otherwise the second look at 7, 0.2 s after the first,
             // would have been accepted.
             EXPECT_FALSE(gate.desktopSince.has_value());
         }},

        {"a changed candidate restarts the dwell",
         {arm(t, changed, 5, 4, false, true), look(t + 0.1, 6, desktop, false, false),
          look(t + 0.2, 7, desktop, false, false), look(t + 0.25, 7, desktop, false, false),
          look(t + 0.3, 7, desktop, false, true)}},

        {"an unknown candidate is accepted after the dwell with nothing accepted",
         {arm(t, changed, 5, 4, true, true), look(t + 0.05, 9, fullScreen, false, true),
          look(t + 0.1, std::nullopt, desktop, false, false),
          look(t + 0.15, std::nullopt, desktop, false, false), look(t + 0.1 + 0.08, std::nullopt, desktop, false, true)},
         [](const SpaceTransitionGate& gate) {
             // Accepting an unknown Space also clears the 9 accepted at 0.05 s, so no stale Space
             // is left behind.
             EXPECT_FALSE(gate.acceptedSpace.has_value());
             // The destination, in contrast, keeps the last known Space.
             EXPECT_EQ(gate.observedDestination, 9u);
         }},

        {"a known Space after an unknown candidate becomes the candidate",
         {arm(t, changed, 5, 4, false, true), look(t + 0.1, std::nullopt, desktop, false, false),
          look(t + 0.3, 6, desktop, false, false), look(t + 0.35, 6, desktop, false, false)},
         [&](const SpaceTransitionGate& gate) {
             // Going from unknown to known counts as a change of candidate.
             EXPECT_EQ(gate.desktopCandidate, 6u);
             // The dwell restarts at 0.3 s and does not carry over from 0.1 s, which is why the
             // look at 0.35 s, only 0.05 s in, is refused.
             EXPECT_EQ(gate.desktopSince, t + 0.3);
         }},

        {"an unknown Space after a known candidate becomes the candidate",
         {arm(t, changed, 5, 4, false, true), look(t + 0.1, 6, desktop, false, false),
          look(t + 0.3, std::nullopt, desktop, false, false)},
         [&](const SpaceTransitionGate& gate) {
             // An empty candidate here means that an unknown Space is dwelling. Whether a dwell
             // runs at all is told by desktopSince, not by the candidate.
             EXPECT_FALSE(gate.desktopCandidate.has_value());
             EXPECT_EQ(gate.desktopSince, t + 0.3);
         }},

        {"a full-screen Space is accepted at once; a desktop after it is refused inside the window",
         {arm(t, changed, 9, 2, false, true), look(t + 0.1, 9, fullScreen, false, true),
          look(t + 0.3, 3, desktop, false, false), look(t + 0.5, 3, desktop, true, false),
          look(t + 0.69, 3, desktop, false, false)},
         [](const SpaceTransitionGate& gate) {
             // The switch began on a desktop and then showed full screen, so a desktop seen now is
             // refused until 0.7 s, even the confirmed one at 0.5 s.
             EXPECT_TRUE(gate.sawFullscreen);
             EXPECT_EQ(gate.acceptedSpace, 9u);
             // The refused looks start no dwell, although 0.3 s to 0.69 s would be far more than
             // 0.08 s.
             EXPECT_FALSE(gate.desktopSince.has_value());
         }},

        {"a switch that began from full screen may settle on a desktop after a full-screen look",
         {arm(t, changed, 9, 8, true, true), look(t + 0.1, 9, fullScreen, false, true),
          look(t + 0.2, 3, desktop, false, false), look(t + 0.3, 3, desktop, false, true)},
         [](const SpaceTransitionGate& gate) { EXPECT_EQ(gate.acceptedSpace, 3u); }},

        {"returning from full screen to a confirmed desktop other than the origin is accepted at once",
         {arm(t, changed, 4, 9, true, true), look(t + 0.1, 4, desktop, true, true)},
         [](const SpaceTransitionGate& gate) {
             // Three conditions meet here: the switch began in full screen, the look is confirmed,
             // and Space 4 differs from origin 9. The next three rows each take one of them away.
             EXPECT_EQ(gate.acceptedSpace, 4u);
             EXPECT_EQ(gate.observedDestination, 4u);
         }},

        {"returning from full screen to the origin desktop still dwells",
         {arm(t, changed, 9, 9, true, true), look(t + 0.1, 9, desktop, true, false),
          look(t + 0.2, 9, desktop, true, true)}},

        {"a desktop not confirmed by the window list dwells even when returning from full screen",
         {arm(t, changed, 4, 9, true, true), look(t + 0.1, 4, desktop, false, false)}},

        {"a confirmed desktop is not accepted at once when the switch began on a desktop",
         {arm(t, changed, 4, 9, false, true), look(t + 0.1, 4, desktop, true, false)}},

        {"a full-screen look at the origin keeps waiting for departure",
         {arm(t, willChange, 5, 5, false, true), look(t + 0.1, 5, fullScreen, false, true)},
         [](const SpaceTransitionGate& gate) { EXPECT_TRUE(gate.awaitingDeparture); }},

        {"a full-screen look at an unknown Space ends the wait for departure when the origin is known",
         {arm(t, willChange, 5, 5, false, true), look(t + 0.1, std::nullopt, fullScreen, false, true)},
         [](const SpaceTransitionGate& gate) {
             // With a known origin, a full-screen look at an unknown Space is enough to count as
             // having left.
             EXPECT_FALSE(gate.awaitingDeparture);
             EXPECT_FALSE(gate.acceptedSpace.has_value());
             // Still the Space given when arming, because the look had no known Space to replace
             // it with.
             EXPECT_EQ(gate.observedDestination, 5u);
         }},

        {"a full-screen look at an unknown Space keeps waiting when there is no origin",
         {arm(t, willChange, 5, std::nullopt, false, true), look(t + 0.1, std::nullopt, fullScreen, false, true)},
         [](const SpaceTransitionGate& gate) { EXPECT_TRUE(gate.awaitingDeparture); }},

        {"0.8 s after arming any look is accepted and remembered",
         {arm(t, willChange, 5, 5, false, true), look(t + 0.8, 5, desktop, false, true)},
         [&](const SpaceTransitionGate& gate) {
             // At 0.8 s the settling window is over, so even origin 5 is accepted while departure
             // was still awaited.
             EXPECT_EQ(gate.acceptedSpace, 5u);
             EXPECT_EQ(gate.observedDestination, 5u);
             // Looks do not move the deadline; it still belongs to the arming at t.
             EXPECT_EQ(gate.deadline, t + 0.7);
             // The gate stays armed until the signal deadline at 1.2 s, so that late repeats of
             // the notice can still be recognised.
             EXPECT_FALSE(gate.isIdle());
         }},

        {"after the settling window an unknown Space clears the accepted Space but keeps the destination",
         {arm(t, changed, 5, 4, false, true), look(t + 0.75, 6, desktop, false, true),
          look(t + 0.9, std::nullopt, desktop, false, true)},
         [](const SpaceTransitionGate& gate) {
             // Space 6 was accepted at 0.75 s, and the unknown look at 0.9 s replaces it with
             // nothing, while the destination below keeps 6.
             EXPECT_FALSE(gate.acceptedSpace.has_value());
             EXPECT_EQ(gate.observedDestination, 6u);
         }},

        {"1.3 s after arming a look is accepted and leaves the gate idle",
         {arm(t, willChange, 5, 5, false, true), look(t + 1.3, 6, desktop, false, true)},
         [](const SpaceTransitionGate& gate) { EXPECT_TRUE(gate.isIdle()); }},

        {"the signal deadline itself already resets",
         {arm(t, changed, 5, 4, false, true), look(t + 1.2, 6, fullScreen, false, true)},
         [](const SpaceTransitionGate& gate) { EXPECT_TRUE(gate.isIdle()); }},
    };

    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // A fresh gate for each scenario, so that no deadline or accepted Space carries over.
        SpaceTransitionGate gate;
        for (size_t i = 0; i < scenario.steps.size(); ++i) {
            const Step& step = scenario.steps[i];
            // Names the failing step by its zero-based position in the row.
            SCOPED_TRACE(::testing::Message() << "step " << i);
            if (step.isArm) {
                // Copied before the call so that a refusal can be compared against every field,
                // not just those a scenario checks.
                const SpaceTransitionGate before = gate;
                EXPECT_EQ(gate.arm(step.at, step.willChange, step.current, step.previous, step.fullscreen),
                          step.expected);
                if (!step.expected) {
                    EXPECT_EQ(gate, before) << "a dropped notice changed the gate";
                }
            } else {
                // The time comes last here but first in arm(). For looks only the answer is
                // compared at this point, since even a refused look may start a dwell.
                EXPECT_EQ(gate.accepts(step.current, step.fullscreen, step.confirmed, step.at), step.expected);
            }
        }
        if (scenario.check)
            scenario.check(gate);
    }
}

TEST(SpaceTransitionGate, ArmingSetsEveryField)
{
    SpaceTransitionGate gate;
    // Leave traces of an earlier switch in every field that arming clears.
    ASSERT_TRUE(gate.arm(10.0, false, 2, 1, true));
    // A full-screen look, so that the gate remembers having seen full screen and holds accepted
    // Space 3.
    ASSERT_TRUE(gate.accepts(3, true, false, 10.1));
    // No desktop look has been made, so the two dwell fields are filled directly.
    gate.desktopCandidate = 4;
    gate.desktopSince = 10.2;

    // The earlier switch's signal deadline was 11.2, so at 12.0 this notice cannot be taken for a
    // repeat.
    ASSERT_TRUE(gate.arm(12.0, true, 6, 5, false));
    // Starts from a default gate and lists only the fields that arming sets. The accepted Space,
    // the full-screen mark and the dwell fields are left out, so the comparison proves that they
    // were cleared.
    SpaceTransitionGate expected;
    expected.lastWillChange = 12.0;
    expected.origin = 5;
    expected.deadline = 12.0 + 0.7;
    expected.signalDeadline = 12.0 + 1.2;
    // Follows the about-to-change flag; the changed notice armed below expects false.
    expected.awaitingDeparture = true;
    expected.fromFullscreen = false;
    expected.observedDestination = 6;
    EXPECT_EQ(gate, expected);

    // Again past the previous signal deadline, 13.2. Unknown Spaces must empty the origin and
    // destination rather than leave 5 and 6 in place.
    ASSERT_TRUE(gate.arm(14.0, false, std::nullopt, std::nullopt, true));
    expected.origin.reset();
    expected.deadline = 14.0 + 0.7;
    expected.signalDeadline = 14.0 + 1.2;
    expected.awaitingDeparture = false;
    expected.fromFullscreen = true;
    expected.observedDestination.reset();
    EXPECT_EQ(gate, expected); // lastWillChange kept from the about-to-change notice

    gate.reset();
    EXPECT_TRUE(gate.isIdle());
    // Unlike arming with a changed notice, a reset also clears lastWillChange.
    EXPECT_EQ(gate, SpaceTransitionGate{});
}
