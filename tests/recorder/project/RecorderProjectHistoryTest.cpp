/*
 * Checks an undo history by driving it through records, undos, redos and grouped edits, then
 * reading its public fields directly. Projects differ only in their trim end, so a single number
 * identifies each state and whole stacks can be compared as lists of doubles. The tests pin down
 * the order of both stacks, the capacity limit and when a recorded change counts as a step.
 */
#include "recorder/project/RecorderProjectHistory.h"
#include "recorder/project/RecorderProjectSamples.h"

#include <gtest/gtest.h>

namespace pierlane {
namespace {

// The sample project with its trim ending at `end`: one distinct state per end.
RecorderProject state(double end)
{
    // Built once and copied, so two calls with the same `end` yield equal projects; the
    // equal-record test relies on that.
    static const RecorderProject base = test::sampleProject();
    RecorderProject project = base;
    project.trimEnd = end;
    return project;
}

std::vector<double> ends(const std::vector<RecorderProject>& projects)
{
    std::vector<double> result;
    for (const RecorderProject& p : projects)
        result.push_back(p.trimEnd);
    return result;
}

TEST(RecorderProjectHistoryTest, RecordingAnEqualProjectChangesNothing)
{
    RecorderProjectHistory history(state(10));
    EXPECT_TRUE(history.record(state(9)));
    EXPECT_FALSE(history.record(state(9)));
    EXPECT_EQ(ends(history.past), std::vector<double>({10}));
    EXPECT_TRUE(history.future.empty());
    EXPECT_EQ(history.capacity, 50);
}

TEST(RecorderProjectHistoryTest, TheFiftyFirstStepDropsTheOldest)
{
    RecorderProjectHistory history(state(1));
    // Without a limit, past would hold 51 states, i = 1 to 51, with i = 52 current. Dropping the
    // oldest leaves i = 2 at the front.
    for (int i = 2; i <= 52; ++i)
        history.record(state(i * 0.1 + 1)); // 51 changes after the first state
    // Must be fatal: front() on an empty vector is undefined.
    ASSERT_EQ(history.past.size(), 50u);
    // Exact comparison works because the same expression produced the recorded value.
    EXPECT_EQ(history.past.front().trimEnd, 2 * 0.1 + 1) << "the very first state is gone";
    int undone = 0;
    while (history.undo())
        ++undone;
    EXPECT_EQ(undone, 50);
    EXPECT_EQ(history.current.trimEnd, 2 * 0.1 + 1);
}

TEST(RecorderProjectHistoryTest, UndoAndRedoWalkTheStates)
{
    struct Step {
        const char* name;
        std::function<std::optional<RecorderProject>(RecorderProjectHistory&)> act;
        std::optional<double> returned;
        double current;
        std::vector<double> past;
        std::vector<double> future;
    };
    const auto undo = [](RecorderProjectHistory& h) { return h.undo(); };
    const auto redo = [](RecorderProjectHistory& h) { return h.redo(); };
    // Rows share one history, so each starts where the previous one ended and their order matters.
    // Both stacks keep the nearest state at the back: two undos from 6 leave future as {6, 8}, and
    // redo takes 8 first.
    const std::vector<Step> steps = {
        {"undo", undo, 8, 8, {10}, {6}},
        {"undo again", undo, 10, 10, {}, {6, 8}},
        {"undo with nothing left", undo, std::nullopt, 10, {}, {6, 8}},
        {"redo", redo, 8, 8, {10}, {6}},
        {"redo again", redo, 6, 6, {10, 8}, {}},
        {"redo with nothing left", redo, std::nullopt, 6, {10, 8}, {}},
        {"undo", undo, 8, 8, {10}, {6}},
        {"record after undo drops redo",
         [](RecorderProjectHistory& h) { return h.record(state(7)) ? std::optional(h.current) : std::nullopt; }, 7, 7,
         {10, 8}, {}},
        {"redo after record", redo, std::nullopt, 7, {10, 8}, {}},
    };
    RecorderProjectHistory history(state(10));
    history.record(state(8));
    history.record(state(6));
    for (const Step& s : steps) {
        const std::optional<RecorderProject> returned = s.act(history);
        EXPECT_EQ(returned ? std::optional(returned->trimEnd) : std::nullopt, s.returned) << s.name;
        EXPECT_EQ(history.current.trimEnd, s.current) << s.name;
        EXPECT_EQ(ends(history.past), s.past) << s.name;
        EXPECT_EQ(ends(history.future), s.future) << s.name;
        // Holds here because no group is open; an open group can make canUndo() true while past is
        // empty.
        EXPECT_EQ(history.canUndo(), !s.past.empty()) << s.name;
        EXPECT_EQ(history.canRedo(), !s.future.empty()) << s.name;
    }
}

TEST(RecorderProjectHistoryTest, RedoIsBoundedByTheCapacityToo)
{
    RecorderProjectHistory history(state(10), 2);
    history.record(state(9));
    history.record(state(8));
    history.undo();
    history.undo();
    // Lowered while past is empty and future is {8, 9}. The redos push 10, then 9, onto past, and
    // only 9 fits.
    history.capacity = 1;
    history.redo();
    history.redo();
    EXPECT_EQ(ends(history.past), std::vector<double>({9}));
    EXPECT_EQ(history.current.trimEnd, 8);
}

TEST(RecorderProjectHistoryTest, AGroupOfEditsIsOneStep)
{
    RecorderProjectHistory history(state(10));
    history.record(state(9));
    history.undo();
    ASSERT_TRUE(history.canRedo());
    history.beginCoalescing();
    // Groups nest: the first endCoalescing() only lowers the depth to 1, and the second adds the
    // single step, holding the state from before the group, 10.
    history.beginCoalescing();
    history.record(state(8));
    history.record(state(7));
    EXPECT_TRUE(history.past.empty()) << "no steps while the group is open";
    EXPECT_TRUE(history.canUndo());
    EXPECT_FALSE(history.canRedo()) << "the group changed the project";
    history.endCoalescing();
    EXPECT_EQ(history.coalescingDepth, 1);
    history.endCoalescing();
    EXPECT_EQ(ends(history.past), std::vector<double>({10}));
    EXPECT_TRUE(history.future.empty());
    EXPECT_EQ(history.undo()->trimEnd, 10);

    // A group that ends where it began adds nothing.
    RecorderProjectHistory unchanged(state(10));
    unchanged.beginCoalescing();
    unchanged.record(state(4));
    unchanged.record(state(10));
    // The group is still open here, but the current state equals its starting state, 10, so there
    // is nothing to undo.
    EXPECT_EQ(unchanged.undo(), std::nullopt);
    EXPECT_TRUE(unchanged.past.empty());
}

} // namespace
} // namespace pierlane
