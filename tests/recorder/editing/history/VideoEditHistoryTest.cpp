// The editing model's undo and redo: the bounded history, what counts as a
// step, the unsaved mark, edit groups, and restores that fail or are
// superseded.
#include "recorder/editing/history/VideoEditProjectBench.h"

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::test::OpenBench;
using pierlane::test::ProjectBench;

namespace {

// Reads back the one field that ProjectBench::setVolume writes, so an edit and its undo can be
// compared as a single number. A bench opened through projectOf starts from the editor's default
// options, where this volume is 1.0.
double volumeOf(VideoEditModel& model)
{
    return model.renderOptions().sourceVolume;
}

} // namespace

// The OpenBench constructor opens its take through restoreProject(project, true), the same call a
// later restore would use. The test pins that this opening counts neither as a step nor as an
// unsaved change.
TEST(VideoEditHistory, AFreshlyOpenedEditHasNothingToUndoOrSave)
{
    OpenBench editor;
    ASSERT_TRUE(editor.opened);
    EXPECT_FALSE(editor.model().canUndo());
    EXPECT_FALSE(editor.model().canRedo());
    EXPECT_FALSE(editor.model().hasUnsavedChanges());
    EXPECT_EQ(editor.model().source(), editor.take);
    // The single scene runs from 0 to 10 at speed 1, so the timeline is ten seconds long.
    EXPECT_DOUBLE_EQ(editor.model().duration(), 10);
    EXPECT_EQ(editor.model().selectedClipID(), editor.model().clips().front().id);
}

// The 51 edits set 0.01, 0.02 and so on up to 0.51. Fifty undos from 0.51 end at 0.01, the state
// after the first edit, and the opened volume of 1.0 can no longer be reached.
TEST(VideoEditHistory, FiftyOneEditsLeaveFiftyStepsToUndo)
{
    OpenBench editor;
    ASSERT_TRUE(editor.opened);
    // The values differ from each other and from the opened 1.0. That matters for the count, since
    // setting a volume the edit already has records no step.
    for (int edit = 1; edit <= 51; ++edit)
        editor.setVolume(edit / 100.0);
    int undone = 0;
    // The bound of 60 ends the loop should canUndo stay true. It lies above the expected 50, so a
    // history that kept 51 steps would still show up as a wrong count instead of being cut off.
    while (editor.model().canUndo() && undone < 60) {
        editor.model().undoProjectEdit();
        // An undo restores a whole project and has to build its timeline, so the test waits for
        // the model to be idle before it asks for the next undo or reads the state.
        ASSERT_TRUE(editor.settle());
        ++undone;
    }
    EXPECT_EQ(undone, 50);
    // The state before the first edit is out of reach; the first edit is
    // the oldest one left.
    EXPECT_DOUBLE_EQ(volumeOf(editor.model()), 0.01);
    EXPECT_TRUE(editor.model().canRedo());
}

// The volumes go 1.0, 0.5, 0.25. One undo lands in the middle of that walk, where both directions
// must be open, and the redo returns to its end, where nothing is left to redo.
TEST(VideoEditHistory, UndoAndRedoWalkTheEditsAndANewEditDropsTheRedoSteps)
{
    OpenBench editor;
    ASSERT_TRUE(editor.opened);
    editor.setVolume(0.5);
    editor.setVolume(0.25);

    editor.model().undoProjectEdit();
    ASSERT_TRUE(editor.settle());
    EXPECT_DOUBLE_EQ(volumeOf(editor.model()), 0.5);
    EXPECT_TRUE(editor.model().canUndo());
    EXPECT_TRUE(editor.model().canRedo());

    editor.model().redoProjectEdit();
    ASSERT_TRUE(editor.settle());
    EXPECT_DOUBLE_EQ(volumeOf(editor.model()), 0.25);
    EXPECT_FALSE(editor.model().canRedo());

    // Back at 0.5 with 0.25 waiting as a redo step, the new edit to 0.75 takes the place of 0.25.
    // The undo that follows returns to 0.5, the state the new edit started from.
    editor.model().undoProjectEdit();
    ASSERT_TRUE(editor.settle());
    editor.setVolume(0.75);
    EXPECT_FALSE(editor.model().canRedo());
    editor.model().undoProjectEdit();
    ASSERT_TRUE(editor.settle());
    EXPECT_DOUBLE_EQ(volumeOf(editor.model()), 0.5);
}

// Each row makes one edit in an editor of its own, so whatever canUndo and hasUnsavedChanges
// report comes from that edit alone. The rows pair real changes with calls that change nothing or
// ask for a value that is refused.
TEST(VideoEditHistory, WhatRecordsAStepAndWhatDoesNot)
{
    struct Case {
        const char* name;
        std::function<void(ProjectBench&)> edit;
        // One flag serves both expectations: after a single edit from the opened state, a recorded
        // step and a difference from that state go together. They part once a second edit puts the
        // first one back, which the next test covers.
        bool step;
    };
    const Case cases[] = {
        {"a changed volume", [](ProjectBench& e) { e.setVolume(0.4); }, true},
        {"the same volume again", [](ProjectBench& e) { e.setVolume(1.0); }, false},
        {"the look changed", [](ProjectBench& e) { e.model().setStyle(VideoEditStyle::graphite); }, true},
        {"the look set to the one it has", [](ProjectBench& e) { e.model().setStyle(VideoEditStyle::original); },
         false},
        {"a trim end moved", [](ProjectBench& e) { e.model().setTrimEnd(8); }, true},
        {"camera motion switched off", [](ProjectBench& e) { e.model().setMotionEnabled(false); }, true},
        // A volume the document cannot hold is no step.
        {"a volume beyond the document's limit", [](ProjectBench& e) { e.setVolume(2.5); }, false},
        {"a trim shorter than a tenth of a second", [](ProjectBench& e) { e.model().setTrimEnd(0.05); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenBench editor;
        ASSERT_TRUE(editor.opened);
        c.edit(editor);
        EXPECT_EQ(editor.model().canUndo(), c.step);
        EXPECT_EQ(editor.model().hasUnsavedChanges(), c.step);
    }
}

// The mark compares the present edit with the opened one and does not count steps. Going 1.0, 0.5,
// 1.0 leaves two steps in the history and yet nothing to save.
TEST(VideoEditHistory, TheUnsavedMarkFollowsTheEditNotTheSteps)
{
    OpenBench editor;
    ASSERT_TRUE(editor.opened);
    editor.setVolume(0.5);
    EXPECT_TRUE(editor.model().hasUnsavedChanges());
    // Put back by hand: nothing differs from the opened edit, though the
    // steps stay.
    editor.setVolume(1.0);
    EXPECT_FALSE(editor.model().hasUnsavedChanges());
    EXPECT_TRUE(editor.model().canUndo());

    // From 1.0 to 0.3 the mark is set, the undo back to 1.0 clears it, and the redo to 0.3 sets it
    // again, so moving through the history updates the mark in both directions.
    editor.setVolume(0.3);
    ASSERT_TRUE(editor.model().hasUnsavedChanges());
    editor.model().undoProjectEdit();
    ASSERT_TRUE(editor.settle());
    EXPECT_FALSE(editor.model().hasUnsavedChanges()) << "back at the opened volume";
    editor.model().redoProjectEdit();
    ASSERT_TRUE(editor.settle());
    EXPECT_TRUE(editor.model().hasUnsavedChanges());
    EXPECT_DOUBLE_EQ(volumeOf(editor.model()), 0.3);
}

// Between begin and end the volume changes twenty times, yet the history gains one step that leads
// from the value before the group to the value at its end.
TEST(VideoEditHistory, AnEditGroupIsOneStep)
{
    OpenBench editor;
    ASSERT_TRUE(editor.opened);
    // This separate edit gives the history a step older than the group. The second undo must reach
    // 1.0 through it, which shows that the group did not absorb its predecessor.
    editor.setVolume(0.9);

    // A slider dragged through twenty values, then released.
    editor.model().beginEditGroup();
    // The ticks run from 0.89 down to 0.9 - 20 / 100.0, which is 0.7 apart from floating-point
    // rounding. EXPECT_DOUBLE_EQ accepts a difference of a few units in the last place, where a
    // plain == might fail.
    for (int tick = 1; tick <= 20; ++tick)
        editor.setVolume(0.9 - tick / 100.0);
    editor.model().endEditGroup();
    EXPECT_DOUBLE_EQ(volumeOf(editor.model()), 0.7);

    editor.model().undoProjectEdit();
    ASSERT_TRUE(editor.settle());
    EXPECT_DOUBLE_EQ(volumeOf(editor.model()), 0.9) << "the whole drag is undone at once";
    editor.model().undoProjectEdit();
    ASSERT_TRUE(editor.settle());
    EXPECT_DOUBLE_EQ(volumeOf(editor.model()), 1.0);
    EXPECT_FALSE(editor.model().canUndo());
    // Two redos walk 1.0, 0.9, 0.7: the group comes back as a whole too, without stopping at a
    // value from the middle of the drag.
    editor.model().redoProjectEdit();
    ASSERT_TRUE(editor.settle());
    editor.model().redoProjectEdit();
    ASSERT_TRUE(editor.settle());
    EXPECT_DOUBLE_EQ(volumeOf(editor.model()), 0.7);
}

// Each row runs its edits in a fresh editor and then undoes until nothing is left. The number of
// undos gives the steps recorded, and the volume after the first undo shows where the last step
// began.
TEST(VideoEditHistory, EditGroupsNestAndAnEmptyGroupIsNoStep)
{
    struct Case {
        const char* name;
        std::function<void(ProjectBench&)> edits;
        int steps;         // undo steps left afterwards
        double undoneTo;   // volume after one undo (if a step was left)
    };
    const Case cases[] = {
        {"a group with no change", [](ProjectBench& e) {
             e.model().beginEditGroup();
             e.model().endEditGroup();
         }, 0, 1.0},
        {"a group whose drag ends where it began", [](ProjectBench& e) {
             // The volume leaves 1.0 and returns to it before the group ends. A group is judged by
             // its two ends, so the detour through 0.5 leaves no step.
             e.model().beginEditGroup();
             e.setVolume(0.5);
             e.setVolume(1.0);
             e.model().endEditGroup();
         }, 0, 1.0},
        {"a field's typing inside a drag", [](ProjectBench& e) {
             // The volumes go 1.0, 0.8, 0.6, 0.4. The inner end must leave the outer group open;
             // if it closed both, 0.4 would become a second step and the first undo would stop at
             // 0.6.
             e.model().beginEditGroup();
             e.setVolume(0.8);
             e.model().beginEditGroup();
             e.setVolume(0.6);
             e.model().endEditGroup();
             e.setVolume(0.4);
             e.model().endEditGroup();
         }, 1, 1.0},
        {"an edit after the group is a step of its own", [](ProjectBench& e) {
             // The group folds 0.8 and 0.6 into one step and the later 0.2 makes another. The
             // first undo therefore stops at 0.6 and the second one reaches 1.0.
             e.model().beginEditGroup();
             e.setVolume(0.8);
             e.setVolume(0.6);
             e.model().endEditGroup();
             e.setVolume(0.2);
         }, 2, 0.6},
        {"an end without a begin is ignored", [](ProjectBench& e) {
             // The stray end must not disturb the edits after it: 0.8 and 0.6 are still two steps,
             // and the first undo goes from 0.6 to 0.8.
             e.model().endEditGroup();
             e.setVolume(0.8);
             e.setVolume(0.6);
         }, 2, 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenBench editor;
        ASSERT_TRUE(editor.opened);
        c.edits(editor);
        int steps = 0;
        // Stays empty when no undo was possible. The check below then reads -1, which matches no
        // expected volume, so a missing step fails there as well.
        std::optional<double> afterFirstUndo;
        while (editor.model().canUndo() && steps < 10) {
            editor.model().undoProjectEdit();
            ASSERT_TRUE(editor.settle());
            if (!afterFirstUndo)
                afterFirstUndo = volumeOf(editor.model());
            ++steps;
        }
        EXPECT_EQ(steps, c.steps);
        // With no step expected there is no undo whose result could be compared, so undoneTo has
        // no part in those rows.
        if (c.steps > 0) {
            EXPECT_DOUBLE_EQ(afterFirstUndo.value_or(-1), c.undoneTo);
        }
    }
}

// The undo arrives while the group is still open. It ends the group and takes back its change to
// 0.5, so the volume is 1.0 again.
TEST(VideoEditHistory, UndoClosesAnOpenGroupAndTheNextEditIsItsOwnStep)
{
    OpenBench editor;
    ASSERT_TRUE(editor.opened);
    editor.model().beginEditGroup();
    editor.setVolume(0.5);
    editor.model().undoProjectEdit();
    ASSERT_TRUE(editor.settle());
    EXPECT_DOUBLE_EQ(volumeOf(editor.model()), 1.0);
    // The inspector's late end closes nothing now.
    editor.model().endEditGroup();
    // Two edits with no group open make two steps, and one undo goes from 0.3 to 0.4. Had the old
    // group still been open, both would have merged and the undo would have gone back to 1.0.
    editor.setVolume(0.4);
    editor.setVolume(0.3);
    editor.model().undoProjectEdit();
    ASSERT_TRUE(editor.settle());
    EXPECT_DOUBLE_EQ(volumeOf(editor.model()), 0.4);
}

// An undo moves the history before its timeline is known to build, so a failure has to bring back
// the volume, the undo step and the empty redo side together.
TEST(VideoEditHistory, AFailedUndoPutsTheHistoryBack)
{
    OpenBench editor;
    ASSERT_TRUE(editor.opened);
    editor.setVolume(0.5);
    // The take is gone from the reader: no timeline can be built of it.
    editor.reader().remove(editor.take.toLocalFile());

    editor.model().undoProjectEdit();
    // The wait covers the failing build too; the error and the history are read after it has
    // ended.
    ASSERT_TRUE(editor.settle());
    EXPECT_EQ(editor.model().error(), QStringLiteral("The media file could not be found or opened."));
    EXPECT_DOUBLE_EQ(volumeOf(editor.model()), 0.5) << "the editor keeps showing its edit";
    EXPECT_TRUE(editor.model().canUndo()) << "the step that failed is still there to undo";
    EXPECT_FALSE(editor.model().canRedo());
    EXPECT_FALSE(editor.model().loading());

    // Once the take is back, the same undo works.
    editor.declare(editor.take.toLocalFile());
    editor.model().undoProjectEdit();
    ASSERT_TRUE(editor.settle());
    // The successful undo also clears the error left by the failed one.
    EXPECT_EQ(editor.model().error(), std::nullopt);
    EXPECT_DOUBLE_EQ(volumeOf(editor.model()), 1.0);
    EXPECT_FALSE(editor.model().canUndo());
    EXPECT_TRUE(editor.model().canRedo());
}

// The mirror of the failed undo: the opened state stays, the step remains on the redo side, and
// the undo side must not gain an entry for a redo that did not happen.
TEST(VideoEditHistory, AFailedRedoPutsTheHistoryBack)
{
    OpenBench editor;
    ASSERT_TRUE(editor.opened);
    editor.setVolume(0.5);
    editor.model().undoProjectEdit();
    ASSERT_TRUE(editor.settle());
    editor.reader().remove(editor.take.toLocalFile());

    editor.model().redoProjectEdit();
    ASSERT_TRUE(editor.settle());
    // An assertion, because without an error the redo would have succeeded and the expectations
    // below would describe a different situation.
    ASSERT_TRUE(editor.model().error().has_value());
    EXPECT_DOUBLE_EQ(volumeOf(editor.model()), 1.0);
    EXPECT_TRUE(editor.model().canRedo());
    EXPECT_FALSE(editor.model().canUndo());
}

TEST(VideoEditHistory, AProjectEditWhoseBuildFailsLeavesNoStep)
{
    OpenBench editor;
    ASSERT_TRUE(editor.opened);
    editor.setVolume(0.5);
    // A second scene from a file with sound only.
    const QUrl silent = editor.addTake(QStringLiteral("media/voice.m4a"), ProjectBench::Take().lasting(5).withoutVideo());
    // The edit is made on a copy of the present project. The model learns of it when
    // applyProjectEdit hands over the whole copy.
    RecorderProject edited = editor.model().currentProject();
    edited.clips.push_back(ProjectBench::scene(silent, 0, 5));
    // The first scene is 10 seconds long and the new one 5, so 15 keeps the entire timeline and
    // the missing video track remains the reason for the failure.
    edited.trimEnd = 15;

    editor.model().applyProjectEdit(edited);
    ASSERT_TRUE(editor.settle());
    EXPECT_EQ(editor.model().error(), QStringLiteral("A scene has no video track."));
    EXPECT_EQ(editor.model().clips().size(), 1u);
    // One undo goes back to before the volume edit: the failed step left
    // nothing behind.
    editor.model().undoProjectEdit();
    ASSERT_TRUE(editor.settle());
    EXPECT_DOUBLE_EQ(volumeOf(editor.model()), 1.0);
    EXPECT_FALSE(editor.model().canUndo());
}

// Unlike a restore with a fresh history, applyProjectEdit records the state it replaces, so adding
// a scene can be undone and marks the edit as unsaved.
TEST(VideoEditHistory, AProjectEditIsOneStepWhenItBuilds)
{
    OpenBench editor;
    ASSERT_TRUE(editor.opened);
    const QUrl second = editor.addTake(QStringLiteral("media/second.mov"), 4);
    RecorderProject edited = editor.model().currentProject();
    // Seconds 1 to 3 of the new take add 2 seconds to the 10 already there, which makes the
    // timeline and its trim end 12.
    edited.clips.push_back(ProjectBench::scene(second, 1, 3));
    edited.trimEnd = 12;
    editor.model().applyProjectEdit(edited);
    ASSERT_TRUE(editor.settle());
    EXPECT_EQ(editor.model().error(), std::nullopt);
    ASSERT_EQ(editor.model().clips().size(), 2u);
    EXPECT_DOUBLE_EQ(editor.model().duration(), 12);
    EXPECT_DOUBLE_EQ(editor.model().trimEnd(), 12);
    EXPECT_TRUE(editor.model().canUndo());
    EXPECT_TRUE(editor.model().hasUnsavedChanges());
    editor.model().undoProjectEdit();
    ASSERT_TRUE(editor.settle());
    EXPECT_EQ(editor.model().clips().size(), 1u);
    EXPECT_DOUBLE_EQ(editor.model().duration(), 10);
}

TEST(VideoEditHistory, ARestoreAppliesTheLookSelectionAndFieldsOfTheProject)
{
    struct Case {
        const char* name;
        QString style;
        VideoEditStyle expected;
    };
    const Case cases[] = {
        {"the graphite look", QStringLiteral("Graphite frame"), VideoEditStyle::graphite},
        {"the original look", QStringLiteral("Original"), VideoEditStyle::original},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenBench editor;
        ASSERT_TRUE(editor.opened);
        // A fresh editor already has the original look. Setting graphite first gives the restore
        // something to change, and it also records a step that the new history must drop.
        if (c.expected == VideoEditStyle::original)
            editor.model().setStyle(VideoEditStyle::graphite);
        const QUrl other = editor.addTake(QStringLiteral("media/other.mov"), 6);
        // Seconds 1 to 5 of the take make a timeline of 4 seconds, and the trim from 1 to 3 lies
        // inside it. The duration stays 4 because trimming does not shorten the timeline itself.
        RecorderProject project = ProjectBench::projectOf({ProjectBench::scene(other, 1, 5)});
        project.style = c.style;
        project.trimStart = 1;
        project.trimEnd = 3;
        project.motionEnabled = false;
        project.renderOptions.sourceVolume = 0.25;
        editor.model().restoreProject(project, true);
        ASSERT_TRUE(editor.settle());
        EXPECT_EQ(editor.model().style(), c.expected);
        EXPECT_EQ(editor.model().source(), other);
        EXPECT_DOUBLE_EQ(editor.model().duration(), 4);
        EXPECT_DOUBLE_EQ(editor.model().trimStart(), 1);
        EXPECT_DOUBLE_EQ(editor.model().trimEnd(), 3);
        EXPECT_FALSE(editor.model().motionEnabled());
        EXPECT_DOUBLE_EQ(volumeOf(editor.model()), 0.25);
        // The selected scene is not in the project: its first scene is.
        EXPECT_EQ(editor.model().selectedClipID(), project.clips.front().id);
        // Applying many fields at once recorded nothing of its own.
        EXPECT_FALSE(editor.model().canUndo());
        EXPECT_FALSE(editor.model().hasUnsavedChanges());
    }
}

// Both restores are asked for without waiting in between, so the second arrives while the first is
// still at work. The outcome must depend on the order of the calls, not on which build ends first.
TEST(VideoEditHistory, ANewerRestoreSupersedesOneStillBuilding)
{
    OpenBench editor;
    ASSERT_TRUE(editor.opened);
    const QUrl first = editor.addTake(QStringLiteral("media/first.mov"), 5);
    const QUrl second = editor.addTake(QStringLiteral("media/second.mov"), 7);
    editor.model().restoreProject(ProjectBench::projectOf({ProjectBench::scene(first, 0, 5)}), true);
    editor.model().restoreProject(ProjectBench::projectOf({ProjectBench::scene(second, 0, 7)}), true);
    ASSERT_TRUE(editor.settle());
    // Leaves time for a late result of the first restore to arrive; it must not replace the
    // 7-second project.
    ProjectBench::spin(50);
    EXPECT_EQ(editor.model().source(), second);
    EXPECT_DOUBLE_EQ(editor.model().duration(), 7);
}

TEST(VideoEditHistory, UndoDoesNothingWhileAPanelIsOpen)
{
    OpenBench editor;
    ASSERT_TRUE(editor.opened);
    editor.setVolume(0.5);
    // Set before the save, since it decides how the next panel behaves: the panel stays unanswered
    // and the model stays in the state of choosing a destination.
    editor.panels().holdNext();
    editor.model().saveProject(false);
    ASSERT_TRUE(editor.model().choosingDestination());
    editor.model().undoProjectEdit();
    // A refused undo gives no signal to wait for. The event loop runs for a moment so that a
    // restore started by mistake would have time to show.
    ProjectBench::spin(30);
    EXPECT_DOUBLE_EQ(volumeOf(editor.model()), 0.5);
    EXPECT_TRUE(editor.model().canUndo());
}

TEST(VideoEditHistory, AProjectThatFailsItsCheckIsNotApplied)
{
    OpenBench editor;
    ASSERT_TRUE(editor.opened);
    editor.setVolume(0.5);
    const QUrl other = editor.addTake(QStringLiteral("media/other.mov"), 6);
    RecorderProject project = ProjectBench::projectOf({ProjectBench::scene(other, 0, 6)});
    // The name matches neither look used by the editor, so the project is turned down by its check
    // and its otherwise usable scene is not loaded.
    project.style = QStringLiteral("Sepia");
    editor.model().restoreProject(project, true);
    ASSERT_TRUE(editor.settle());
    EXPECT_EQ(editor.model().error(), QStringLiteral("The recorder project has invalid style."));
    EXPECT_EQ(editor.model().source(), editor.take);
    EXPECT_DOUBLE_EQ(volumeOf(editor.model()), 0.5);
    // The refused project was to start a fresh history, yet the step and the unsaved mark of the
    // current edit must survive it.
    EXPECT_TRUE(editor.model().canUndo());
    EXPECT_TRUE(editor.model().hasUnsavedChanges());
}

// Each row asks for a change of project while an export is held in progress. The request must be
// dropped without touching the source, the volume or the history, and it must not run later when
// the export ends.
TEST(VideoEditHistory, NothingMovesWhileAnExportRuns)
{
    struct Case {
        const char* name;
        std::function<void(OpenBench&, const RecorderProject&)> ask;
    };
    const Case cases[] = {
        {"undo", [](OpenBench& e, const RecorderProject&) { e.model().undoProjectEdit(); }},
        {"a restore", [](OpenBench& e, const RecorderProject& p) { e.model().restoreProject(p, true); }},
        {"a project edit", [](OpenBench& e, const RecorderProject& p) { e.model().applyProjectEdit(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenBench editor;
        ASSERT_TRUE(editor.opened);
        editor.setVolume(0.5);
        const QUrl other = editor.addTake(QStringLiteral("media/other.mov"), 6);
        const RecorderProject project = ProjectBench::projectOf({ProjectBench::scene(other, 0, 6)});
        // Starts from the encoder's present behaviour so that ready is the one setting changed. An
        // encoder that is not ready keeps the export from finishing, and this must be in place
        // before exportTo is called.
        MemoryMediaFileEncoder::Behaviour held = editor.encoder.behaviour();
        held.ready = false;
        editor.encoder.setBehaviour(held);
        editor.model().exportTo(QUrl::fromLocalFile(editor.pathOf(QStringLiteral("media/export.mp4"))));
        ASSERT_TRUE(editor.model().exporting());

        c.ask(editor, project);
        ProjectBench::spin(30);
        EXPECT_FALSE(editor.model().loading());
        EXPECT_EQ(editor.model().source(), editor.take);
        EXPECT_DOUBLE_EQ(volumeOf(editor.model()), 0.5);
        EXPECT_TRUE(editor.model().canUndo());
        EXPECT_FALSE(editor.model().canRedo());
        // The held encoder would not let the export end by itself. Cancelling it frees the model,
        // so that the undo below is accepted where the one during the export was not.
        editor.model().cancelCurrentWork();
        ASSERT_TRUE(editor.settle());
        // The history is where the export found it: one undo reaches the
        // opened edit.
        editor.model().undoProjectEdit();
        ASSERT_TRUE(editor.settle());
        EXPECT_DOUBLE_EQ(volumeOf(editor.model()), 1.0);
        EXPECT_EQ(editor.model().source(), editor.take);
        EXPECT_FALSE(editor.model().canUndo());
    }
}
