// The scene strip: chips and their texts, selecting a scene, and the
// commands' enabled states and actions.

#include "recorder/editor/RecorderLayerTimeline.h"

#include "recorder/editor/EditorFrameFixture.h"
#include "recorder/editor/RecorderSceneChip.h"
#include "recorder/editor/VideoEditFilmstrip.h"

#include <QAccessible>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace pierlane {
namespace {

// Clicks the strip's chips and buttons over a loaded take and reads the outcome from both the
// model and the chips. Tests shape the scenes with loadedTake() and splitAt(), set the selection
// on the model and expect the strip to follow. Many edits and seeks end asynchronously, so waits
// stand between an action and the checks that depend on it. Scenes are remembered by id wherever a
// command changes their positions.
class RecorderLayerTimelineTest : public testing::Test, protected test::EditorFrameFixture {
protected:
    // Every call asks for the same 800 by 202 size; the test with twelve scenes relies on that
    // height staying put.
    RecorderLayerTimeline& strip() { return shown(m_strip, QSize(800, 202)); }
    void TearDown() override { m_strip.reset(); }

    std::unique_ptr<RecorderLayerTimeline> m_strip;
};

TEST_F(RecorderLayerTimelineTest, OneChipPerSceneWithNumberFileLengthAndSpeed)
{
    loadedTake(10, QStringLiteral("demo take.mp4"));
    ASSERT_EQ(strip().chips().size(), 1u);
    EXPECT_EQ(strip().chips()[0]->accessibleName(), QStringLiteral("Scene 1 \u00B7 demo take.mp4"));
    EXPECT_EQ(strip().chips()[0]->accessibleDescription(), QStringLiteral("00:10.00 \u00B7 1.00\u00D7"));

    struct Case {
        double speed;
        const char* detail;
    };
    // The length shown is the playing time, the take's 10 seconds divided by the speed: 10 / 2
    // gives 5 and 10 / 0.5 gives 20.
    for (const Case& c : {Case{2, "00:05.00 \u00B7 2.00\u00D7"}, Case{0.5, "00:20.00 \u00B7 0.50\u00D7"}}) {
        model().setSceneSpeed(model().clips().front().id, c.speed);
        ASSERT_TRUE(waitUntilIdle());
        // The chips are fetched again after each change, so the check does not depend on a chip
        // outliving the edit.
        EXPECT_EQ(strip().chips()[0]->accessibleDescription(), QString::fromUtf8(c.detail)) << c.speed;
    }
}

TEST_F(RecorderLayerTimelineTest, ALongFileNameIsCutToTheChipsWidth)
{
    loadedTake(4, QStringLiteral("a-very-long-recording-name-that-goes-on-and-on-and-on-and-on.mp4"));
    strip();
    // 190 points of text and 8 on each side.
    EXPECT_LE(strip().chips()[0]->width(), 190 + 16);
    EXPECT_EQ(strip().sceneRow()->height(), 54);
}

TEST_F(RecorderLayerTimelineTest, ClickingAChipSelectsItsSceneAndGoesToItsStart)
{
    loadedTake(6);
    // The cut makes scenes from 0 to 2.5 and from 2.5 to 6, so the second chip's start is the 2.5
    // expected of the playhead below.
    splitAt(2.5);
    model().setSelectedClipID(std::nullopt);
    model().addZoomRegion();
    ASSERT_TRUE(model().selectedZoomID().has_value());
    // The region's camera path is computed before the click.
    ASSERT_TRUE(waitUntilIdle());
    // Puts the playhead away from 2.5, so that the move made by the click can be seen.
    seekAndWait(0.5);

    QTest::mouseClick(strip().chips()[1], Qt::LeftButton);
    EXPECT_EQ(model().selectedClipID(), model().clips()[1].id);
    // The zoom region was asserted as selected before the click, so this check shows that choosing
    // a scene drops another kind of selection.
    EXPECT_FALSE(model().selectedZoomID().has_value());
    EXPECT_FALSE(model().selectedAnnotationID().has_value());
    EXPECT_FALSE(model().selectedCaptionID().has_value());
    EXPECT_FALSE(model().selectedAudioID().has_value());
    EXPECT_TRUE(waitFor([&] { return model().playhead() == 2.5; })) << model().playhead();
    EXPECT_FALSE(model().isPlaying());
    // Only the selected chip says it is selected.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(strip().chips()[1])->state().selected);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(strip().chips()[0])->state().selected);
}

TEST_F(RecorderLayerTimelineTest, RemoveNeedsTwoScenesAndASelection)
{
    loadedTake(6);
    strip();
    // Each of the first two states lacks one condition, the second scene or the selection; the
    // third has both.
    model().setSelectedClipID(model().clips().front().id);
    EXPECT_FALSE(strip().removeButton()->isEnabled()) << "one scene, selected";
    splitAt(3);
    model().setSelectedClipID(std::nullopt);
    EXPECT_FALSE(strip().removeButton()->isEnabled()) << "two scenes, none selected";
    // Kept by id, because index 1 no longer exists once the scene is removed.
    const QUuid second = model().clips()[1].id;
    model().setSelectedClipID(second);
    EXPECT_TRUE(strip().removeButton()->isEnabled()) << "two scenes, one selected";

    QTest::mouseClick(strip().removeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return model().clips().size() == 1 && !model().isBusy(); }));
    EXPECT_NE(model().clips().front().id, second);
    EXPECT_EQ(strip().chips().size(), 1u);
}

TEST_F(RecorderLayerTimelineTest, SplitFollowsWhetherASplitAtThePlayheadWouldWork)
{
    loadedTake(6);
    strip();
    model().setSelectedClipID(std::nullopt);
    // The playhead goes inside the scene first, so the missing selection is the only thing that
    // can disable the button.
    seekAndWait(3);
    EXPECT_FALSE(strip().splitButton()->isEnabled()) << "no scene selected";
    model().setSelectedClipID(model().clips().front().id);
    EXPECT_TRUE(strip().splitButton()->isEnabled()) << "inside the scene";
    // A cut at 0 would leave nothing in front of it, so the button is disabled although the scene
    // is still selected.
    seekAndWait(0);
    EXPECT_FALSE(strip().splitButton()->isEnabled()) << "at the scene's start";

    // Back inside the scene: at 0 the button is disabled and a click would do nothing.
    seekAndWait(3);
    QTest::mouseClick(strip().splitButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return model().clips().size() == 2 && !model().isBusy(); }));
    EXPECT_EQ(strip().chips().size(), 2u);
}

TEST_F(RecorderLayerTimelineTest, EarlierAndLaterMoveTheSelectedSceneAndRenumberTheChips)
{
    loadedTake(6);
    splitAt(2);
    // The second scene, 2 to 6, is selected so that the cut at 4 falls in it, giving 0 to 2, 2 to
    // 4 and 4 to 6.
    model().setSelectedClipID(model().clips()[1].id);
    splitAt(4);
    ASSERT_EQ(model().clips().size(), 3u);
    const QUuid middle = model().clips()[1].id;
    const QUuid last = model().clips()[2].id;
    model().setSelectedClipID(middle);
    strip();
    EXPECT_TRUE(strip().earlierButton()->isEnabled());
    EXPECT_TRUE(strip().laterButton()->isEnabled());

    QTest::mouseClick(strip().laterButton(), Qt::LeftButton);
    // The move swaps the last two scenes: first, middle, last becomes first, last, middle.
    ASSERT_TRUE(waitFor([&] { return model().clips()[2].id == middle && !model().isBusy(); }));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(model().clips()[1].id, last);
    // The number follows the position and the selection follows the scene: the moved scene now
    // reads 3 and is still the selected one.
    EXPECT_TRUE(strip().chips()[2]->accessibleName().startsWith(QStringLiteral("Scene 3 \u00B7")));
    EXPECT_TRUE(strip().chips()[2]->selected());
    EXPECT_FALSE(strip().chips()[1]->selected());
    // The last scene cannot go later.
    EXPECT_FALSE(strip().laterButton()->isEnabled());
    EXPECT_TRUE(strip().earlierButton()->isEnabled());
}

TEST_F(RecorderLayerTimelineTest, ManyScenesScrollSidewaysInTheirRow)
{
    loadedTake(6);
    for (double at : {0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5, 5.0, 5.5}) {
        // Each cut lies in the last scene, so that one is selected first. After the cut at 0.5 it
        // runs from 0.5 to 6 and holds the next cut at 1.0; eleven cuts make twelve scenes.
        model().setSelectedClipID(model().clips().back().id);
        splitAt(at);
    }
    ASSERT_EQ(model().clips().size(), 12u);
    ASSERT_EQ(strip().chips().size(), 12u);
    EXPECT_EQ(strip().sceneRow()->height(), 54);
    // One row of chips, wider than the strip, that scrolls.
    const int top = strip().chips().front()->y();
    for (RecorderSceneChip* chip : strip().chips())
        EXPECT_EQ(chip->y(), top);
    EXPECT_GT(strip().sceneRow()->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(strip().height(), 202);
}

TEST_F(RecorderLayerTimelineTest, ResetTrimIsOfferedOnlyForATrimmedEdit)
{
    loadedTake(6);
    EXPECT_FALSE(strip().resetTrimButton()->isEnabled());
    model().setTrim(1, true, false);
    EXPECT_TRUE(strip().resetTrimButton()->isEnabled());
    // The reset has to bring back the whole take, 0 to 6, after which nothing is trimmed and the
    // button is disabled again.
    QTest::mouseClick(strip().resetTrimButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(model().trimStart(), 0);
    EXPECT_DOUBLE_EQ(model().trimEnd(), 6);
    EXPECT_FALSE(strip().resetTrimButton()->isEnabled());
}

TEST_F(RecorderLayerTimelineTest, ABusyEditorDisablesTheWholeStrip)
{
    loadedTake(6);
    EXPECT_TRUE(strip().isEnabled());
    // Must come before chooseMedia(): the held panel is what keeps the model busy while the strip
    // is checked.
    panels().holdNext();
    model().chooseMedia(VideoEditModel::MediaPurpose::scene);
    ASSERT_TRUE(model().isBusy());
    EXPECT_FALSE(strip().isEnabled());
    // In Qt a child of a disabled widget is disabled too, so disabling the strip is enough to
    // reach its chips and filmstrip.
    EXPECT_FALSE(strip().chips()[0]->isEnabled());
    EXPECT_FALSE(strip().filmstrip()->isEnabled());
    panels().answerHeld(std::nullopt);
    ASSERT_TRUE(waitFor([&] { return !model().isBusy(); }));
    EXPECT_TRUE(strip().isEnabled());
}

} // namespace
} // namespace pierlane
