// Scene edits through the model: the funnel's refusals and their sentences,
// what a successful edit publishes (scenes, layers, trim, selection, one
// undo step), the scene-move and split questions, and appending a movie.

#include "recorder/editing/VideoEditModel.h"
#include "recorder/editing/VideoEditModelFixture.h"
#include "recorder/editing/scenes/VideoEditSceneBench.h"
#include "recorder/project/RecorderTimelineError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace pierlane {
namespace {

// Scene edits are driven through the model on takes the fixture opens, and the outcome is read
// back from the model's own getters. The usual path is to open a take, set the selection or
// playhead, call the edit, wait until the model is idle, and then check scenes, layers, trim,
// selection, error text and undo state. Refused edits run as a table of cases on a second fixture,
// which compares the model with values taken just before the edit. Edits that go through have a
// test each, as do the questions whether the selected scene can move or split.
class VideoEditSceneEditTest : public testing::Test, protected test::VideoEditModelFixture {
protected:
    // A take of `seconds` loaded as the one scene, selected.
    void loadScene(double seconds = 10)
    {
        // ASSERT macros work only in functions returning void, so the helpers here hand nothing
        // back. If the take fails to open, the return also keeps the next line from indexing an
        // empty scene list.
        ASSERT_TRUE(test::openTake(*this, seconds));
        model().setSelectedClipID(model().clips()[0].id);
    }
    // Splits the selected scene at `at` and waits for the new timeline.
    void splitAt(double at)
    {
        // The split cuts at the playhead, so the seek has to come first.
        model().seek(at, false);
        const size_t before = model().clips().size();
        model().splitScene();
        ASSERT_TRUE(waitUntilIdle());
        // The streamed text is evaluated only when the assertion fails, which is exactly when the
        // error holds a value to dereference.
        ASSERT_FALSE(model().error().has_value()) << model().error()->toStdString();
        ASSERT_EQ(model().clips().size(), before + 1);
    }
    // Three scenes, 0-3, 3-6 and 6-10 of the take, the first selected.
    void loadThreeScenes()
    {
        // The ranges touch and cover the whole take at normal speed, so a timeline second equals
        // the same source second, and the lengths are 3, 3 and 4.
        ASSERT_TRUE(test::openTake(*this, 10, QStringLiteral("take.mp4"), {{0, 3}, {3, 6}, {6, 10}}));
        model().setSelectedClipID(model().clips()[0].id);
    }
    void waitIdle() { ASSERT_TRUE(waitUntilIdle()); }
};

// ---- refusals -----------------------------------------------------------------

struct RefusalCase {
    // Becomes the suffix of the generated test name, so it must be unique in the table and made of
    // letters and digits.
    const char* name;
    bool threeScenes;
    // Receives the model at run time, because the scene ids a case needs do not exist yet when the
    // table is built.
    std::function<void(VideoEditModel&)> edit;
    const char* error; // none: refused without a word
};

class VideoEditSceneRefusalTest : public testing::TestWithParam<RefusalCase>, protected test::VideoEditModelFixture {};

// Each case starts with the first scene selected and one zoom region in place, so a refused edit
// has a layer it could wrongly disturb.
TEST_P(VideoEditSceneRefusalTest, LeavesScenesLayersTrimAndHistoryAsTheyWere)
{
    const RefusalCase& c = GetParam();
    if (c.threeScenes)
        ASSERT_TRUE(test::openTake(*this, 10, QStringLiteral("take.mp4"), {{0, 3}, {3, 6}, {6, 10}}));
    else
        ASSERT_TRUE(test::openTake(*this, 10));
    model().setSelectedClipID(model().clips()[0].id);
    model().addZoomRegion();
    ASSERT_TRUE(waitUntilIdle());
    // Copies, so nothing the edit does to the model can change the values compared below.
    const std::vector<RecorderClip> clips = model().clips();
    const std::vector<RecorderZoomRegion> zooms = model().zoomRegions();
    const double trimEnd = model().trimEnd();
    const bool couldUndo = model().canUndo();

    c.edit(model());
    // Waits even though a refusal is expected: an edit that wrongly got through might show its
    // result only once the model is idle.
    ASSERT_TRUE(waitUntilIdle());

    // A null sentence means the edit must be dropped silently, so the error has to be empty rather
    // than merely different. The UTF-8 conversion matters for the × in the speed sentence.
    if (c.error)
        EXPECT_EQ(model().error(), QString::fromUtf8(c.error));
    else
        EXPECT_FALSE(model().error().has_value());
    EXPECT_EQ(model().clips(), clips);
    EXPECT_EQ(model().zoomRegions(), zooms);
    EXPECT_EQ(model().trimEnd(), trimEnd);
    EXPECT_EQ(model().canUndo(), couldUndo);
}

// Looks the id up when the case runs, after the take is open.
const auto firstScene = [](const VideoEditModel& m) { return m.clips()[0].id; };

INSTANTIATE_TEST_SUITE_P(
    Edits, VideoEditSceneRefusalTest,
    testing::Values(
        RefusalCase{"RemoveTheOnlyScene", false, [](VideoEditModel& m) { m.removeScene(firstScene(m)); },
                    "Keep at least one scene in the project."},
        RefusalCase{"RemoveAnUnknownScene", false, [](VideoEditModel& m) { m.removeScene(QUuid::createUuid()); },
                    "The selected scene is no longer in this timeline."},
        // The cut at the end of the selected scene leaves nothing after it.
        RefusalCase{"SplitAtTheEndOfTheScene", true,
                    [](VideoEditModel& m) {
                        // Second 3 still counts as part of the selected 0-3 scene, so the
                        // complaint is about length: the pieces would be 3 and 0 seconds long.
                        m.seek(3, false);
                        m.splitScene();
                    },
                    "A scene needs at least 0.1 seconds of edited video."},
        RefusalCase{"SplitWithThePlayheadInAnotherScene", true,
                    [](VideoEditModel& m) {
                        // Second 8 is inside the 10-second timeline but belongs to the third
                        // scene. The position is judged against the selected scene, hence the
                        // different sentence from the case above.
                        m.seek(8, false);
                        m.splitScene();
                    },
                    "That position is outside the timeline."},
        RefusalCase{"SplitWithoutASelection", false,
                    [](VideoEditModel& m) {
                        // The playhead at 5 would be a valid cut in the 10-second scene, so the
                        // missing selection is the only reason left for the refusal.
                        m.setSelectedClipID(std::nullopt);
                        m.seek(5, false);
                        m.splitScene();
                    },
                    nullptr},
        // The same speed gives the same list: nothing to record.
        RefusalCase{"SpeedUnchanged", false, [](VideoEditModel& m) { m.setSceneSpeed(firstScene(m), 1); }, nullptr},
        RefusalCase{"SpeedTooHigh", false, [](VideoEditModel& m) { m.setSceneSpeed(firstScene(m), 5); },
                    "Scene speed must be between 0.25× and 4×."},
        RefusalCase{"SpeedNotANumber", false, [](VideoEditModel& m) { m.setSceneSpeed(firstScene(m), std::nan("")); },
                    "Scene speed must be between 0.25× and 4×."},
        RefusalCase{"MoveOutsideTheList", true, [](VideoEditModel& m) { m.moveScene(firstScene(m), 3); },
                    "That position is outside the timeline."},
        RefusalCase{"MoveToItsOwnPlace", true, [](VideoEditModel& m) { m.moveScene(firstScene(m), 0); }, nullptr},
        RefusalCase{"TrimAnUnknownScene", false, [](VideoEditModel& m) { m.trimScene(QUuid::createUuid(), 1, 2); },
                    "The selected scene is no longer in this timeline."},
        RefusalCase{"TrimTooShort", false, [](VideoEditModel& m) { m.trimScene(firstScene(m), 2, 2.05); },
                    "A scene needs at least 0.1 seconds of edited video."},
        RefusalCase{"TrimReversed", false, [](VideoEditModel& m) { m.trimScene(firstScene(m), 5, 4); },
                    "A scene needs at least 0.1 seconds of edited video."},
        RefusalCase{"TransformThrows", false,
                    [](VideoEditModel& m) {
                        // The callback supplies the new scene list. A timeline exception thrown
                        // from it must end up as the model's error sentence and not escape to the
                        // caller.
                        m.editScenes([]() -> std::vector<RecorderClip> {
                            throw RecorderTimelineException(RecorderTimelineError::durationLimit);
                        });
                    },
                    "A timeline can be at most 24 hours long."},
        RefusalCase{"AppendANonFileURL", false,
                    [](VideoEditModel& m) { m.appendScene(QUrl(QStringLiteral("https://example.com/clip.mp4"))); },
                    "Scenes must use local media files."}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// ---- edits that go through ---------------------------------------------------------

TEST_F(VideoEditSceneEditTest, ASplitCarriesTheLayersKeepsTheSelectionAndIsOneUndoStep)
{
    loadScene(10);
    model().seek(2, false);
    model().addZoomRegion(); // 2 ... 5
    waitIdle();
    const QUuid zoomID = model().zoomRegions()[0].id;
    const QUuid sceneID = model().clips()[0].id;
    // A trim other than the full length lets the test see both that the split resets it to 10 and
    // that undo brings back 8.
    model().setTrimEnd(8);
    waitIdle();
    ASSERT_TRUE(model().canUndo());

    splitAt(4);

    ASSERT_EQ(model().clips().size(), 2u);
    // The earlier piece keeps the scene's id, which is why the selection still points at a real
    // scene after the split.
    EXPECT_EQ(model().clips()[0].id, sceneID);
    EXPECT_EQ(model().clips()[0].end, 4);
    EXPECT_EQ(model().clips()[1].start, 4);
    EXPECT_EQ(model().clips()[1].end, 10);
    EXPECT_EQ(model().selectedClipID(), sceneID);
    // The zoom over 2-5 is cut at 4 into 2-4 and 4-5, and again the earlier piece keeps the id.
    ASSERT_EQ(model().zoomRegions().size(), 2u);
    EXPECT_EQ(model().zoomRegions()[0].id, zoomID);
    EXPECT_NEAR(model().zoomRegions()[0].end, 4, 1e-9);
    EXPECT_NEAR(model().zoomRegions()[1].start, 4, 1e-9);
    EXPECT_NEAR(model().zoomRegions()[1].end, 5, 1e-9);
    // The trim is the whole new timeline again.
    EXPECT_EQ(model().trimStart(), 0);
    EXPECT_NEAR(model().trimEnd(), 10, 1e-9);
    EXPECT_NEAR(model().duration(), 10, 1e-9);

    // A single undo has to bring back the scene, the zoom and the trim together. Were any of them
    // recorded as a separate step, one of the checks below would fail.
    model().undoProjectEdit();
    waitIdle();
    ASSERT_EQ(model().clips().size(), 1u);
    EXPECT_EQ(model().zoomRegions().size(), 1u);
    EXPECT_EQ(model().trimEnd(), 8);
}

TEST_F(VideoEditSceneEditTest, ASplitThroughTheModelCarriesEveryLayerKind)
{
    loadScene(10);
    // Imported audio starts at the playhead, so this puts the music at second 2.
    model().seek(2, false);
    model().importCompanion(addTake(QStringLiteral("music.m4a"), Take().lasting(30).withoutVideo()),
                            VideoEditModel::MediaPurpose::audio);
    waitIdle();
    // As long as the take. The playhead is still at 2, yet the checks below expect webcam source
    // time to match timeline time, so this layer does not start at the playhead as the music does.
    const QUrl webcam = addTake(QStringLiteral("take-webcam.mp4"), Take().lasting(10).sized(160, 120).silent());
    model().importCompanion(webcam, VideoEditModel::MediaPurpose::webcam);
    waitIdle();
    model().seek(3, false);
    model().addAnnotation(RecorderAnnotation::Kind::arrow); // 3 ... 6
    waitIdle();
    RecorderRenderOptions options = model().renderOptions();
    // Spans 4-6, so the cut at 5 falls inside it.
    options.captions = {RecorderCaption{QUuid::createUuid(), 4, 6, QStringLiteral("Across the cut")}};
    model().setRenderOptions(options);
    waitIdle();
    ASSERT_FALSE(model().error().has_value());
    ASSERT_EQ(model().renderOptions().audioTracks.size(), 1u);

    splitAt(5);

    const RecorderRenderOptions& carried = model().renderOptions();
    // The music starts at 2 and the timeline ends at 10, so only 8 of its 30 seconds are used. The
    // cut at 5 comes 3 seconds into it, giving source ranges 0-3 and 3-8.
    ASSERT_EQ(carried.audioTracks.size(), 2u);
    EXPECT_NEAR(carried.audioTracks[0].start, 2, 1e-9);
    EXPECT_NEAR(carried.audioTracks[0].sourceStart, 0, 1e-9);
    EXPECT_NEAR(carried.audioTracks[0].sourceEnd, 3, 1e-9);
    // The second piece goes on where the first stopped.
    EXPECT_NEAR(carried.audioTracks[1].start, 5, 1e-9);
    EXPECT_NEAR(carried.audioTracks[1].sourceStart, 3, 1e-9);
    EXPECT_NEAR(carried.audioTracks[1].sourceEnd, 8, 1e-9);
    ASSERT_EQ(carried.webcamSegments.size(), 2u);
    EXPECT_NEAR(carried.webcamSegments[0].sourceEnd, 5, 1e-9);
    EXPECT_NEAR(carried.webcamSegments[1].sourceStart, 5, 1e-9);
    EXPECT_NEAR(carried.webcamSegments[1].timelineStart, 5, 1e-9);
    ASSERT_EQ(carried.annotations.size(), 2u);
    EXPECT_NEAR(carried.annotations[0].start, 3, 1e-9);
    EXPECT_NEAR(carried.annotations[0].end, 5, 1e-9);
    EXPECT_NEAR(carried.annotations[1].start, 5, 1e-9);
    EXPECT_NEAR(carried.annotations[1].end, 6, 1e-9);
    ASSERT_EQ(carried.captions.size(), 2u);
    EXPECT_EQ(carried.captions[1].text, QStringLiteral("Across the cut"));
    EXPECT_NEAR(carried.captions[1].end, 6, 1e-9);
}

TEST_F(VideoEditSceneEditTest, RemovingTheSelectedSceneSelectsTheFirst)
{
    loadThreeScenes();
    const QUuid first = model().clips()[0].id;
    const QUuid middle = model().clips()[1].id;
    // Selects the scene about to be removed, so the selection must move to one that still exists.
    model().setSelectedClipID(middle);
    model().removeScene(middle);
    waitIdle();
    ASSERT_EQ(model().clips().size(), 2u);
    EXPECT_EQ(model().selectedClipID(), first);
    // 10 seconds less the removed 3.
    EXPECT_NEAR(model().duration(), 7, 1e-9);
    EXPECT_NEAR(model().trimEnd(), 7, 1e-9);
}

TEST_F(VideoEditSceneEditTest, ASpedUpSceneShortensTheTimeline)
{
    loadThreeScenes();
    const QUuid last = model().clips()[2].id;
    // The last scene's 4 seconds play in 2 at double speed: 3 + 3 + 2 = 8.
    model().setSceneSpeed(last, 2);
    waitIdle();
    EXPECT_EQ(model().clips()[2].speed, 2);
    EXPECT_NEAR(model().duration(), 8, 1e-9);
    EXPECT_NEAR(model().trimEnd(), 8, 1e-9);
}

TEST_F(VideoEditSceneEditTest, TrimmingASceneSetsItsSourceRange)
{
    loadScene(10);
    const QUuid scene = model().clips()[0].id;
    model().trimScene(scene, 1.5, 7);
    waitIdle();
    ASSERT_EQ(model().clips().size(), 1u);
    EXPECT_EQ(model().clips()[0].id, scene);
    EXPECT_EQ(model().clips()[0].start, 1.5);
    EXPECT_EQ(model().clips()[0].end, 7);
    // The trim end is in timeline time while the scene range is in source time: 7 - 1.5 = 5.5.
    EXPECT_NEAR(model().trimEnd(), 5.5, 1e-9);
}

// ---- moves and the split question -----------------------------------------------------

TEST_F(VideoEditSceneEditTest, CanMoveSelectedSceneAtTheEdges)
{
    loadThreeScenes();
    // Kept so the indices in the table can be turned into ids while the selection changes.
    const std::vector<RecorderClip> clips = model().clips();
    struct Case {
        std::optional<int> selected; // index; none: no selection
        int by;
        bool can;
    };
    // The target index must stay within 0 to 2: from 2, a step of -2 reaches 0 and is allowed,
    // while -3 would reach -1. A step of 0 is a yes for a selected scene but a no without a
    // selection.
    const std::vector<Case> cases{
        {2, -1, true}, {2, 1, false}, {2, -2, true}, {2, -3, false}, {0, -1, false}, {0, 2, true},
        {1, 1, true},  {1, 0, true},  {std::nullopt, 0, false},      {std::nullopt, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.selected ? *c.selected : -1) << " by " << c.by);
        model().setSelectedClipID(c.selected ? std::optional(clips[*c.selected].id) : std::nullopt);
        EXPECT_EQ(model().canMoveSelectedScene(c.by), c.can);
    }
    // A selection that names no scene cannot move.
    model().setSelectedClipID(QUuid::createUuid());
    // A step of 0 is in range for any scene in the list, so only the unknown id can cause the no.
    EXPECT_FALSE(model().canMoveSelectedScene(0));
}

TEST_F(VideoEditSceneEditTest, MovingTheLastSceneEarlierKeepsItSelected)
{
    loadThreeScenes();
    const std::vector<RecorderClip> before = model().clips();
    model().setSelectedClipID(before[2].id);
    model().moveSelectedScene(1); // not possible: nothing happens
    waitIdle();
    EXPECT_EQ(model().clips(), before);
    model().moveSelectedScene(-1);
    waitIdle();
    ASSERT_EQ(model().clips().size(), 3u);
    // Whole scenes are compared, so the order becomes first, last, middle with every id and range
    // unchanged.
    EXPECT_EQ(model().clips()[0], before[0]);
    EXPECT_EQ(model().clips()[1], before[2]);
    EXPECT_EQ(model().clips()[2], before[1]);
    EXPECT_EQ(model().selectedClipID(), before[2].id);
}

TEST_F(VideoEditSceneEditTest, CanSplitSelectedSceneAtTheEdges)
{
    loadThreeScenes(); // 0-3, 3-6, 6-10
    const std::vector<RecorderClip> clips = model().clips();
    struct Case {
        std::optional<int> selected;
        double playhead;
        bool can;
    };
    // Both pieces need at least 0.1 seconds, and exactly 0.1 is enough. In the 0-3 scene, 0.05
    // leaves too little before the cut and 2.95 too little after it. In the 6-10 scene, 9.8 leaves
    // 0.2 and passes, while 9.95 leaves 0.05.
    const std::vector<Case> cases{
        {0, 1.5, true},   {0, 0.05, false}, {0, 0.1, true}, {0, 2.95, false}, {0, 3, false},
        {0, 4, false},    {1, 4, true},     {2, 9.95, false}, {2, 9.8, true}, {std::nullopt, 1.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.selected ? *c.selected : -1) << " at " << c.playhead);
        model().setSelectedClipID(c.selected ? std::optional(clips[*c.selected].id) : std::nullopt);
        model().seek(c.playhead, false);
        EXPECT_EQ(model().canSplitSelectedScene(), c.can);
    }
    // Asking the question must not itself change the scenes.
    EXPECT_EQ(model().clips(), clips);
}

TEST_F(VideoEditSceneEditTest, NoSceneQuestionIsYesWhileAPanelIsOpen)
{
    loadThreeScenes();
    model().setSelectedClipID(model().clips()[1].id);
    model().seek(4.5, false);
    // Both answers are yes beforehand, so the later no can only come from the open panel.
    ASSERT_TRUE(model().canSplitSelectedScene());
    ASSERT_TRUE(model().canMoveSelectedScene(1));
    // Must come before the chooser opens, so that its request stays unanswered during the checks.
    panels().holdNext();
    model().chooseMedia(VideoEditModel::MediaPurpose::scene);
    EXPECT_FALSE(model().canSplitSelectedScene());
    EXPECT_FALSE(model().canMoveSelectedScene(1));
    const std::vector<RecorderClip> clips = model().clips();
    // The edits themselves are held back too, not just the questions about them.
    model().moveSelectedScene(1);
    model().splitScene();
    EXPECT_EQ(model().clips(), clips);
    // Answers the held request with no file, so the test does not end with a panel still pending.
    panels().answerHeld(std::nullopt);
    waitIdle();
}

TEST_F(VideoEditSceneEditTest, ThirtyTwoScenesAreTheMost)
{
    std::vector<std::pair<double, double>> ranges;
    // One-second scenes 0-1 up to 31-32. The take lasts 40 seconds, so its length is not what
    // stops a 33rd.
    for (int i = 0; i < 32; ++i)
        ranges.emplace_back(i, i + 1);
    ASSERT_TRUE(test::openTake(*this, 40, QStringLiteral("take.mp4"), ranges));
    model().setSelectedClipID(model().clips()[0].id);
    const std::vector<RecorderClip> clips = model().clips();
    EXPECT_FALSE(model().canSplitSelectedScene());
    model().splitScene();
    waitIdle();
    EXPECT_EQ(model().error(), QStringLiteral("A timeline can contain up to 32 scenes."));
    EXPECT_EQ(model().clips(), clips);

    // Nor does a 33rd scene come by appending.
    model().appendScene(addTake(QStringLiteral("more.mp4"), Take().lasting(2)));
    waitIdle();
    EXPECT_EQ(model().error(), QStringLiteral("A timeline can contain up to 32 scenes."));
    EXPECT_EQ(model().clips(), clips);
}

// ---- appending -----------------------------------------------------------------------

TEST_F(VideoEditSceneEditTest, AnAppendedMovieBecomesTheLastScene)
{
    loadScene(10);
    const QUuid selected = model().clips()[0].id;
    const QUrl more = addTake(QStringLiteral("more.mp4"), Take().lasting(4));
    model().appendScene(more);
    // Checked before any waiting: the movie is read after the call returns, and the model reports
    // loading meanwhile.
    EXPECT_TRUE(model().loading());
    waitIdle();
    ASSERT_EQ(model().clips().size(), 2u);
    const RecorderClip& added = model().clips()[1];
    EXPECT_EQ(added.sourceURL, more);
    // The appended scene covers the whole movie at normal speed, so the timeline grows from 10 to
    // 14 seconds.
    EXPECT_EQ(added.start, 0);
    EXPECT_NEAR(added.end, 4, 1e-9);
    EXPECT_EQ(added.speed, 1);
    EXPECT_NE(added.id, selected);
    // Appending does not move the selection to the new scene.
    EXPECT_EQ(model().selectedClipID(), selected);
    EXPECT_NEAR(model().duration(), 14, 1e-9);
    EXPECT_TRUE(model().canUndo());
}

TEST_F(VideoEditSceneEditTest, AnAppendThroughTheChooserAddsTheChosenMovie)
{
    loadScene(10);
    const QUrl more = addTake(QStringLiteral("more.mp4"), Take().lasting(3));
    // The answer is queued first, because the chooser takes it when it opens.
    panels().answerNextOpen(more);
    model().chooseMedia(VideoEditModel::MediaPurpose::scene);
    // Waits for the scene itself, since it arrives only after the chooser has answered and the
    // movie has been read.
    ASSERT_TRUE(waitFor([&] { return model().clips().size() == 2; }));
    waitIdle();
    EXPECT_EQ(model().clips()[1].sourceURL, more);
    EXPECT_FALSE(model().choosingDestination());
}

TEST_F(VideoEditSceneEditTest, AnAppendOfAFileThatCannotBeReadSaysWhy)
{
    loadScene(10);
    model().appendScene(addUnreadable(QStringLiteral("garbage.mp4")));
    waitIdle();
    EXPECT_EQ(model().clips().size(), 1u);
    ASSERT_TRUE(model().error().has_value());
    // Only requires that some reason is given; the wording is left open.
    EXPECT_FALSE(model().error()->isEmpty());
    EXPECT_FALSE(model().loading());
}

TEST_F(VideoEditSceneEditTest, AnAppendOvertakenByAnotherProjectTouchesNothing)
{
    loadScene(10);
    const QUrl more = addTake(QStringLiteral("more.mp4"), Take().lasting(4));
    // Deliberately no wait here: the append must still be pending when the next project opens.
    model().appendScene(more);
    // Another project opens before the appended movie is read.
    ASSERT_TRUE(test::openTake(*this, 5, QStringLiteral("other.mp4")));
    ASSERT_EQ(model().clips().size(), 1u);
    EXPECT_EQ(model().clips()[0].sourceURL, urlOf(QStringLiteral("other.mp4")));
    // 5 seconds, not 9: the 4-second movie was not added to the new project either.
    EXPECT_NEAR(model().duration(), 5, 1e-9);
    // The overtaken append is dropped silently, so the new project does not show an error from the
    // old one.
    EXPECT_FALSE(model().error().has_value());
}

// A movie without pictures passes the append's own checks and fails when the
// timeline is built: the editor keeps what it showed, and the history keeps
// no step for the edit that never showed.
TEST_F(VideoEditSceneEditTest, AFailedBuildLeavesNoUndoStep)
{
    loadScene(10);
    // A freshly opened take has no undo step, so any step found after the failed append would have
    // come from it.
    ASSERT_FALSE(model().canUndo());
    const QUrl sound = addTake(QStringLiteral("sound-only.mp4"), Take().lasting(4).withoutVideo());
    model().appendScene(sound);
    waitIdle();
    EXPECT_EQ(model().error(), QStringLiteral("A scene has no video track."));
    EXPECT_EQ(model().clips().size(), 1u);
    EXPECT_FALSE(model().canUndo());

    // The next edit is one step from the state the editor showed.
    model().setSceneSpeed(model().clips()[0].id, 2);
    waitIdle();
    ASSERT_TRUE(model().canUndo());
    model().undoProjectEdit();
    waitIdle();
    EXPECT_EQ(model().clips().size(), 1u);
    EXPECT_EQ(model().clips()[0].speed, 1);
    // One undo returned the speed from 2 to 1 and emptied the history, so the failed append left
    // no step underneath.
    EXPECT_FALSE(model().canUndo());
}

} // namespace
} // namespace pierlane
