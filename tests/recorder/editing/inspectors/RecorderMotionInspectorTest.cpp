/*
 * Checks the camera motion section against a real editing model: what it shows, what its controls
 * write, and how it follows the model back after an undo, a reset or a refused write. Most tests
 * load a take with a motion sidecar first, build the section over it, operate its widgets and wait
 * until the model is idle before reading both sides. Focus points come from a scripted text
 * recognizer, whose first frame yields two moments with the same time. The fixture owns the
 * recognizer and the analysis that the model uses, so its teardown has to stop that work and
 * release the model before they go.
 */
#include "recorder/editing/inspectors/InspectorBench.h"
#include "recorder/editing/WhiteTextFrames.h"

#include "platform/memory/MemoryTextRecognizer.h"
#include "recorder/editing/inspectors/RecorderMotionInspector.h"
#include "recorder/editor/kit/RecorderStyle.h"
#include "recorder/render/RecorderTextAnalysis.h"

#include <atomic>
#include <cmath>
#include <limits>

using namespace pierlane;
using namespace pierlane::test;

namespace {

// The model comes from the bench, a base class, and is therefore built before and destroyed after
// the members declared here. The destructor has to release it by hand because it points at one of
// them.
class MotionInspectorTest : public testing::Test, protected InspectorBench {
protected:
    MotionInspectorTest()
    {
        // The first frame read shows two lines of text, side by side; the
        // others none. Two moments of one frame share its time.
        recognizer.setScript([this](const QImage&) {
            TextRecognitionResult result;
            // The counter goes up on every call, so only the first one sees zero and yields text.
            // GoogleTest makes a new fixture for each test, which starts the count again.
            if (m_calls++ == 0) {
                // The first box spans 0.1 to 0.3 across and the second 0.5 to 0.7 at the same
                // height. They do not overlap, which leaves two separate moments.
                result.observations.append({QStringLiteral("File"), 0.9, QRectF(0.1, 0.2, 0.2, 0.1)});
                result.observations.append({QStringLiteral("Edit"), 0.9, QRectF(0.5, 0.2, 0.2, 0.1)});
            }
            return result;
        });
        // The services hold a plain pointer to a member of this fixture and do not own it.
        services().textAnalysis = &analysis;
    }
    // The order matters: pending recognition is cancelled first so nothing keeps waiting on it,
    // then the model that uses the analysis goes, and then the pool is drained. The recognizer and
    // the analysis are destroyed after this body, when no work may use them any more.
    ~MotionInspectorTest() override
    {
        // The scan's thread uses the analysis below.
        recognizer.cancelAll();
        releaseModel();
        pool().waitForDone();
    }

    // Leaves the model with a take of six seconds that has saved camera movement. The sidecar has
    // to be on disk before the load, which is when the model picks it up.
    void loadMovingTake()
    {
        const QUrl take = addTake(QStringLiteral("take.mp4"), Take().lasting(6));
        writeSidecar(take, sampleMotion(true, true));
        ASSERT_TRUE(loadTake(take));
        // Stops the helper early if the sidecar was not taken up, since without a track the
        // section would show its explanation instead of the controls.
        ASSERT_TRUE(model().motionTrack());
    }
    // The caller owns the view. As a local of the test it is destroyed before the fixture, and so
    // before the model it refers to.
    std::unique_ptr<RecorderMotionInspector> section()
    {
        auto view = std::make_unique<RecorderMotionInspector>(appearance, model());
        view->resize(232, 900);
        view->show();
        return view;
    }
    // Two focus points at one time, from the two moments of the first frame.
    void addTwoFocusPoints()
    {
        // The scan runs in the background, so the moments can be read only after analyzingText()
        // has turned false.
        model().analyzeTextMoments();
        ASSERT_TRUE(waitFor([&] { return !model().analyzingText(); }));
        ASSERT_EQ(model().textMoments().size(), 2);
        // Each waits for the camera path the one before rebuilt.
        for (const RecorderTextMoment& moment : model().textMoments()) {
            model().applyTextMoment(moment);
            ASSERT_TRUE(waitUntilIdle());
        }
        ASSERT_EQ(model().motionFocusEdits().size(), 2u);
        // The equal times are what the tests of the focus list build on: with them, a removal that
        // went by time could not tell the two points apart.
        ASSERT_EQ(model().motionFocusEdits()[0].time, model().motionFocusEdits()[1].time);
    }

    // Declared before the analysis, which keeps a reference to it: members are built in this order
    // and destroyed in reverse, so the recognizer outlives its user.
    MemoryTextRecognizer recognizer;
    RecorderTextAnalysis analysis{
        [](const QString&, const RecorderTextFrameSettings&) { return std::make_shared<WhiteFrames>(); }, recognizer};

private:
    // Atomic because the script may be called from the scan's thread while the fixture belongs to
    // the test's thread.
    std::atomic<int> m_calls{0};
};

TEST_F(MotionInspectorTest, AVideoWithoutCameraMovementOnlyExplains)
{
    // No sidecar is written for this take, so the model has no motion track.
    const QUrl take = addTake(QStringLiteral("plain.mp4"), Take().lasting(4));
    ASSERT_TRUE(loadTake(take));
    ASSERT_FALSE(model().motionTrack());
    auto view = section();
    EXPECT_EQ(view->heading()->text(), QStringLiteral("Camera motion"));
    // isVisibleTo asks whether the controls would show if the section itself were shown, so the
    // answer does not depend on the state of the window around it.
    EXPECT_FALSE(view->controls()->isVisibleTo(view.get()));
    EXPECT_TRUE(shows<QLabel>(*view, QStringLiteral("This video has no saved camera movement.")));
    EXPECT_TRUE(shows<QLabel>(
        *view, QStringLiteral(
                   "Turn on automatic zoom when recording, or use Assist to find a text moment and add focus.")));
    EXPECT_FALSE(shows<QCheckBox>(*view, QStringLiteral("Use camera motion")));
    EXPECT_FALSE(shows<QAbstractButton>(*view, QStringLiteral("Reset motion edits")));
}

TEST_F(MotionInspectorTest, TheToggleWritesMotionEnabledAndRestsTheSettings)
{
    loadMovingTake();
    auto view = section();
    ASSERT_TRUE(view->controls()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->explanation()->isVisibleTo(view.get()));
    QCheckBox* toggle = view->enabledToggle();
    EXPECT_EQ(toggle->objectName(), QStringLiteral("recorder.motion.enabled"));
    EXPECT_TRUE(toggle->isChecked());
    // click() flips the box and sends its signals as a user's click would, which setting the
    // checked state directly would do only in part.
    toggle->click();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_FALSE(model().motionEnabled());
    EXPECT_FALSE(view->settingsGroup()->isEnabled());
    // A Qt widget reports itself disabled when its parent is, so switching off the group is enough
    // to switch off the preset segments and the zoom slider within it.
    EXPECT_FALSE(view->presetPicker()->segment(0)->isEnabled());
    EXPECT_FALSE(view->zoomSlider()->isEnabled());
    // The reset stays usable with motion off.
    EXPECT_TRUE(view->resetButton()->isEnabled());
    toggle->click();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(model().motionEnabled());
    EXPECT_TRUE(view->zoomSlider()->isEnabled());
}

TEST_F(MotionInspectorTest, DuringAnExportTheControlsSpringBack)
{
    loadMovingTake();
    auto view = section();
    holdExport();
    // The section stays usable on its own; the model refuses the writes.
    ASSERT_TRUE(view->enabledToggle()->isEnabled());
    // The click turns the box off before the model has its say. A box that is still checked
    // afterwards shows that the section put it back to the model's value.
    view->enabledToggle()->click();
    EXPECT_TRUE(model().motionEnabled());
    EXPECT_TRUE(view->enabledToggle()->isChecked());
    // Segment 0 is Gentle. The model stays on Balanced, which is segment 1, so the picker has to
    // return there.
    view->presetPicker()->segment(0)->click();
    EXPECT_EQ(model().motionSettings().preset, RecorderMotionPreset::balanced);
    EXPECT_EQ(view->presetPicker()->current(), 1);
    QSlider* slider = view->zoomSlider();
    slider->setSliderDown(true);
    slider->setValue(slider->maximum());
    // While the slider is held the readout shows the position of the drag and not the model, so
    // the refusal becomes visible only on release.
    EXPECT_EQ(view->zoomReadout()->text(), QStringLiteral("2.00×"));
    slider->setSliderDown(false);
    EXPECT_DOUBLE_EQ(model().motionSettings().zoomStrength, 1.65);
    EXPECT_EQ(view->zoomReadout()->text(), QStringLiteral("1.65×"));
    endExport();
    // None of the three refused changes may leave a step in the history.
    EXPECT_FALSE(model().canUndo());
}

TEST_F(MotionInspectorTest, SegmentsWritePresetAndEasingWithTheirDescriptions)
{
    loadMovingTake();
    auto view = section();
    // The text begins with a space because it is joined directly to each easing's own sentence.
    // The preset descriptions do not carry it.
    const QString applies = QStringLiteral(" Applies to manual zoom regions and added focus.");
    struct PresetRow {
        int segment;
        const char* title;
        RecorderMotionPreset preset;
        const char* description;
    };
    // Balanced comes last because a take starts with it. Clicking it first would change nothing
    // and so prove nothing about the write.
    const PresetRow presets[] = {
        {0, "Gentle", RecorderMotionPreset::gentle, "Slow, settled movement for a walkthrough."},
        {2, "Quick", RecorderMotionPreset::quick, "A faster response for short, focused demonstrations."},
        {1, "Balanced", RecorderMotionPreset::balanced, "Smooth movement that keeps pace with your actions."},
    };
    ASSERT_EQ(view->presetPicker()->count(), 3);
    for (const PresetRow& row : presets) {
        SCOPED_TRACE(row.title);
        QAbstractButton* segment = view->presetPicker()->segment(row.segment);
        EXPECT_EQ(segment->text(), QString::fromUtf8(row.title));
        segment->click();
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_EQ(model().motionSettings().preset, row.preset);
        EXPECT_EQ(view->presetPicker()->current(), row.segment);
        EXPECT_EQ(view->presetDescription()->text(), QString::fromUtf8(row.description));
    }
    struct EasingRow {
        int segment;
        const char* title;
        RecorderZoomEasing easing;
        const char* description;
    };
    // Smooth is the easing a take starts with, so it comes last here for the same reason as
    // Balanced among the presets.
    const EasingRow easings[] = {
        {1, "Snappy", RecorderZoomEasing::snappy, "Fast launch, soft landing."},
        {2, "Cinematic", RecorderZoomEasing::cinematic, "Slow, deliberate push."},
        {3, "Linear", RecorderZoomEasing::linear, "Constant speed, mechanical."},
        {0, "Smooth", RecorderZoomEasing::smooth, "Even ease in and out."},
    };
    ASSERT_EQ(view->easingPicker()->count(), 4);
    for (const EasingRow& row : easings) {
        SCOPED_TRACE(row.title);
        QAbstractButton* segment = view->easingPicker()->segment(row.segment);
        EXPECT_EQ(segment->text(), QString::fromUtf8(row.title));
        segment->click();
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_EQ(model().motionSettings().easing, row.easing);
        EXPECT_EQ(view->easingDescription()->text(), QString::fromUtf8(row.description) + applies);
    }
    EXPECT_EQ(view->easingDescription()->text(),
              QStringLiteral("Even ease in and out. Applies to manual zoom regions and added focus."));
}

TEST_F(MotionInspectorTest, AZoomDragWritesTheModelOnceWhenItEnds)
{
    loadMovingTake();
    auto view = section();
    EXPECT_EQ(view->zoomReadout()->text(), QStringLiteral("1.65×"));
    // changed is also sent for things other than motion settings, so a write is counted only when
    // the settings differ from the last ones seen.
    int writes = 0;
    RecorderMotionSettings last = model().motionSettings();
    QObject::connect(&model(), &VideoEditModel::changed, view.get(), [&] {
        if (model().motionSettings() != last) {
            ++writes;
            last = model().motionSettings();
        }
    });
    QSlider* slider = view->zoomSlider();
    // A drag through 1.70 ... 2.00, one step at a time.
    slider->setSliderDown(true);
    // The slider starts at 1.65, which is 13 steps of 0.05 above the lowest zoom, and the loop
    // takes it through the remaining seven to 2.00.
    for (int position = slider->value() + 1; position <= slider->maximum(); ++position) {
        slider->setValue(position);
        // The model has to keep the old zoom at every step, not just at the end of the drag.
        EXPECT_DOUBLE_EQ(model().motionSettings().zoomStrength, 1.65);
    }
    EXPECT_EQ(view->zoomReadout()->text(), QStringLiteral("2.00×"));
    EXPECT_EQ(writes, 0);
    // The release is what commits the value, and the one write it makes is counted below.
    slider->setSliderDown(false);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(writes, 1);
    EXPECT_DOUBLE_EQ(model().motionSettings().zoomStrength, 2.0);
    // The commit changes the zoom and leaves the other two settings as they were.
    EXPECT_EQ(model().motionSettings().preset, RecorderMotionPreset::balanced);
    EXPECT_EQ(model().motionSettings().easing, RecorderZoomEasing::smooth);
    // One undo step for the whole drag.
    model().undoProjectEdit();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_DOUBLE_EQ(model().motionSettings().zoomStrength, 1.65);
    // With the drag undone the history is empty, so no step was left over from the positions in
    // between.
    EXPECT_FALSE(model().canUndo());
    // The slider follows the undo without a drag.
    EXPECT_EQ(view->zoomReadout()->text(), QStringLiteral("1.65×"));
}

TEST_F(MotionInspectorTest, TheZoomSliderMovesInSteps)
{
    loadMovingTake();
    auto view = section();
    QSlider* slider = view->zoomSlider();
    // Twenty steps span the zooms from 1.00 to 2.00, so one step is 0.05.
    ASSERT_EQ(slider->maximum() - slider->minimum(), 20);
    struct Row {
        int fromLowest;
        double zoom;
        const char* readout;
    };
    for (const Row& row : {Row{0, 1.0, "1.00×"}, Row{1, 1.05, "1.05×"}, Row{10, 1.5, "1.50×"}, Row{20, 2.0, "2.00×"}}) {
        // A key press is a whole change of its own.
        slider->setValue(slider->minimum() + row.fromLowest);
        ASSERT_TRUE(waitUntilIdle());
        // A step such as 1.05 has no exact binary form, so the zoom is compared within a tiny
        // margin.
        EXPECT_NEAR(model().motionSettings().zoomStrength, row.zoom, 1e-12);
        EXPECT_EQ(view->zoomReadout()->text(), QString::fromUtf8(row.readout));
    }
}

TEST(MotionInspectorZoom, CommitsAreClampedAndNumbers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        double zoom;
        double committed;
    };
    // Finite values are held between 1 and 2, so 0.5 becomes 1 and 2.5 becomes 2. NaN and infinity
    // fall back to 1.65, the zoom a take starts with; infinity is thus not treated as a large
    // number and cut to 2. NaN needs a check of its own because every ordered comparison with it
    // is false.
    for (const Row& row : {Row{1.3, 1.3}, Row{0.5, 1}, Row{2.5, 2}, Row{nan, 1.65}, Row{inf, 1.65}})
        EXPECT_DOUBLE_EQ(RecorderMotionInspector::committedZoom(row.zoom), row.committed);
    EXPECT_EQ(RecorderMotionInspector::zoomText(1.65), QStringLiteral("1.65×"));
    EXPECT_EQ(RecorderMotionInspector::zoomText(2), QStringLiteral("2.00×"));
}

TEST_F(MotionInspectorTest, ResetPutsTheSettingsBackAndEmptiesTheFocusList)
{
    loadMovingTake();
    auto view = section();
    // Preset, easing and zoom are all moved off their starting values, so that the reset has
    // something to undo in each.
    view->presetPicker()->segment(2)->click();
    view->easingPicker()->segment(3)->click();
    view->zoomSlider()->setValue(view->zoomSlider()->maximum());
    ASSERT_TRUE(waitUntilIdle());
    addTwoFocusPoints();
    EXPECT_TRUE(view->focusList()->isVisibleTo(view.get()));
    view->resetButton()->click();
    ASSERT_TRUE(waitUntilIdle());
    // Segment 1 is Balanced and segment 0 is Smooth; with 1.65 these are the values a newly loaded
    // take starts with.
    EXPECT_EQ(view->presetPicker()->current(), 1);
    EXPECT_EQ(view->easingPicker()->current(), 0);
    EXPECT_EQ(view->zoomReadout()->text(), QStringLiteral("1.65×"));
    EXPECT_FALSE(view->focusList()->isVisibleTo(view.get()));
    // The list is hidden and the points are also gone from the model, so the reset does more than
    // hide them.
    EXPECT_TRUE(model().motionFocusEdits().empty());
}

TEST_F(MotionInspectorTest, TheFocusListJumpsAndRemovesByIdentity)
{
    loadMovingTake();
    auto view = section();
    EXPECT_FALSE(view->focusList()->isVisibleTo(view.get()));
    addTwoFocusPoints();
    EXPECT_TRUE(view->focusList()->isVisibleTo(view.get()));
    EXPECT_EQ(view->focusHeading()->text(), QStringLiteral("Added focus · 2"));
    ASSERT_EQ(view->focusRemoveButtons().size(), 2u);
    // A copy is taken because the list in the model changes with the removals below, while the id
    // and time are still needed for comparison.
    const RecorderMotionFocus second = model().motionFocusEdits()[1];
    const QString time = RecorderStyle::timecode(second.time);
    // Both points have the same time, so both jump buttons carry the same text and only their
    // place in the list tells them apart.
    EXPECT_EQ(view->focusJumpButtons()[1]->text(), time);
    EXPECT_EQ(view->focusJumpButtons()[1]->toolTip(), QStringLiteral("Jump to this focus"));
    EXPECT_EQ(view->focusRemoveButtons()[0]->accessibleName(), QStringLiteral("Remove focus at ") + time);

    // Jump: the playhead goes there, without playing.
    model().seek(4, false);
    // The playhead is first brought to 4 seconds and waited for, so that the jump starts from a
    // known place.
    ASSERT_TRUE(waitFor([&] { return model().playhead() == 4; }));
    view->focusJumpButtons()[1]->click();
    ASSERT_TRUE(waitFor([&] { return model().playhead() == second.time; }));
    EXPECT_FALSE(model().isPlaying());

    // Remove the first: exactly it goes, though both share their time.
    view->focusRemoveButtons()[0]->click();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(model().motionFocusEdits().size(), 1u);
    // The second point survives by id. A removal that matched on time would have found both.
    EXPECT_EQ(model().motionFocusEdits()[0].id, second.id);
    EXPECT_EQ(view->focusHeading()->text(), QStringLiteral("Added focus · 1"));
    ASSERT_EQ(view->focusRemoveButtons().size(), 1u);
    // The button is fetched again after the first removal, and index 0 now stands for the point
    // that was second.
    view->focusRemoveButtons()[0]->click();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(model().motionFocusEdits().empty());
    EXPECT_FALSE(view->focusList()->isVisibleTo(view.get()));
}

} // namespace
