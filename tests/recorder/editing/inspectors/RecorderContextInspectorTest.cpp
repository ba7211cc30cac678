/*
 * Checks the editor's inspector panel tab by tab, together with the trim, scene and number fields
 * inside it. The fixture loads a generated take into the bench's model and builds a panel over it.
 * A test then acts on one side and reads the other: gestures on controls must reach the model, and
 * values written to the model must show in the controls. An edit may still be running when its
 * call returns, so waitUntilIdle comes between most edits and their checks. The plain tests call
 * static rules with tables of values and need neither model nor panel.
 */
#include "recorder/editing/inspectors/InspectorBench.h"

#include "recorder/editing/inspectors/RecorderContextInspector.h"
#include "recorder/editing/inspectors/RecorderNumberField.h"
#include "recorder/editing/inspectors/RecorderMotionInspector.h"
#include "recorder/editing/inspectors/RecorderSceneFields.h"
#include "recorder/editor/kit/RecorderControlGroup.h"

#include <QScrollArea>

#include <cmath>
#include <limits>

using namespace pierlane;
using namespace pierlane::test;

namespace {

// NaN is unequal to all numbers and fails ordered comparisons, so a range check written with < and
// > alone can let it through. The tables use it for that reason.
const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

class ContextInspectorTest : public testing::Test, protected InspectorBench {
protected:
    // A take of 6 s with a camera path whose system pointer was left out
    // and sampled, loaded.
    void loadDrawableTake()
    {
        const QUrl take = addTake(QStringLiteral("take.mp4"), Take().lasting(6));
        // The sidecar is written before the take is loaded, so that the load can find the motion
        // track.
        writeSidecar(take, sampleMotion(true, true));
        ASSERT_TRUE(loadTake(take));
    }
    void loadPlainTake()
    {
        const QUrl take = addTake(QStringLiteral("plain.mp4"), Take().lasting(6));
        ASSERT_TRUE(loadTake(take));
    }
    // Gives a visible panel of 264 by 900 pixels over the bench's model. The caller owns it and
    // lets it go before the fixture ends, because the panel works on that model.
    std::unique_ptr<RecorderContextInspector> inspector(RecorderInspectorTab tab)
    {
        auto panel = std::make_unique<RecorderContextInspector>(appearance, model(), tab);
        panel->resize(264, 900);
        panel->show();
        return panel;
    }
    // Applies the change to a copy and writes the whole options back, so fields the change does
    // not touch keep their values. Panels that are open have the new values once this returns.
    void writeOptions(const std::function<void(RecorderRenderOptions&)>& change)
    {
        RecorderRenderOptions options = model().renderOptions();
        change(options);
        model().setRenderOptions(options);
        ASSERT_TRUE(waitUntilIdle());
    }
};

// ---- disabling -----------------------------------------------------------------

TEST_F(ContextInspectorTest, NothingLoadedDisablesEveryTabButKeepsItsHeading)
{
    struct Row {
        RecorderInspectorTab tab;
        const char* heading;
    };
    const Row rows[] = {
        {RecorderInspectorTab::frame, "Background"}, {RecorderInspectorTab::cursor, "Cursor"},
        {RecorderInspectorTab::camera, "Camera"},    {RecorderInspectorTab::captions, "Captions"},
        {RecorderInspectorTab::layers, "Layers"},    {RecorderInspectorTab::assist, "Intelligence"},
        {RecorderInspectorTab::settings, "Settings"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.heading);
        auto panel = inspector(row.tab);
        EXPECT_EQ(panel->heading()->text(), QString::fromUtf8(row.heading));
        EXPECT_FALSE(panel->scrollArea()->isEnabled());
        // Qt reports a widget as disabled when one of its ancestors is, so this also covers
        // buttons that are disabled through the scroll area.
        for (QAbstractButton* button : panel->findChildren<QAbstractButton*>())
            EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    }
}

TEST_F(ContextInspectorTest, ALoadDisablesThePanelUntilItEnds)
{
    auto panel = inspector(RecorderInspectorTab::frame);
    const QUrl take = addTake(QStringLiteral("take.mp4"), Take().lasting(6));
    // Started on the model itself, so the test gets control back while the load still runs and can
    // see the disabled panel.
    model().load(take);
    ASSERT_TRUE(model().isBusy());
    EXPECT_FALSE(panel->scrollArea()->isEnabled());
    ASSERT_TRUE(waitUntilIdle());
    // Idle alone would also follow a load that failed; the duration proves that a take is there.
    ASSERT_GT(model().duration(), 0);
    EXPECT_TRUE(panel->scrollArea()->isEnabled());
    auto* shadow = find<RecorderValueSlider>(*panel, QStringLiteral("Shadow"));
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(shadow->slider()->isEnabled());
}

TEST_F(ContextInspectorTest, AnExportDisablesThePanelUntilItEnds)
{
    loadPlainTake();
    auto panel = inspector(RecorderInspectorTab::camera);
    QCheckBox* mirror = find<QCheckBox>(*panel, QStringLiteral("Mirror camera"));
    ASSERT_NE(mirror, nullptr);
    ASSERT_TRUE(mirror->isEnabled());
    // The export stays unfinished until endExport, so the disabled state can be checked without a
    // race.
    holdExport();
    EXPECT_FALSE(panel->scrollArea()->isEnabled());
    EXPECT_FALSE(mirror->isEnabled());
    endExport();
    EXPECT_TRUE(panel->scrollArea()->isEnabled());
    EXPECT_TRUE(mirror->isEnabled());
    // One real click shows that the control works again after the export, beyond merely looking
    // enabled: the camera starts mirrored and ends unmirrored.
    mirror->click();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_FALSE(model().renderOptions().webcamMirror);
}

TEST_F(ContextInspectorTest, SwitchingTabsReplacesTheContentAndKeepsTheModel)
{
    loadPlainTake();
    // Written before the cursor tab exists. The tick found there later proves that a newly built
    // tab reads the model.
    writeOptions([](RecorderRenderOptions& o) { o.cursor.enabled = true; });
    auto panel = inspector(RecorderInspectorTab::frame);
    EXPECT_NE(find<RecorderValueSlider>(*panel, QStringLiteral("Shadow")), nullptr);
    panel->setTab(RecorderInspectorTab::cursor);
    EXPECT_EQ(panel->heading()->text(), QStringLiteral("Cursor"));
    // find() returns null, so the old tab's slider is gone from the panel and not just hidden.
    EXPECT_EQ(find<RecorderValueSlider>(*panel, QStringLiteral("Shadow")), nullptr);
    QCheckBox* highlight = find<QCheckBox>(*panel, QStringLiteral("Highlight pointer"));
    ASSERT_NE(highlight, nullptr);
    EXPECT_TRUE(highlight->isChecked());
    EXPECT_NE(panel->motionInspector(), nullptr);
    // The trim and scene controls belong to other tabs, such as the background one. Code that asks
    // for them must be ready for null.
    EXPECT_EQ(panel->sceneControls(), nullptr);
}

TEST_F(ContextInspectorTest, EveryTabFitsThePanelsWidth)
{
    loadDrawableTake();
    for (RecorderInspectorTab tab : allCases<RecorderInspectorTab>()) {
        SCOPED_TRACE(rawValue(tab).toStdString());
        auto panel = inspector(tab);
        // Lets the pending layout run first; before that the widths could be those from before the
        // layout.
        QCoreApplication::processEvents();
        // Content no wider than the viewport means that nothing is cut off or needs sideways
        // scrolling.
        EXPECT_LE(panel->scrollArea()->widget()->width(), panel->scrollArea()->viewport()->width());
        // Null on tabs without scene controls, which then skip the check.
        if (RecorderSceneControls* scenes = panel->sceneControls()) {
            // Fields and sliders in a group take its whole width.
            EXPECT_EQ(scenes->trimStartField()->width(), scenes->trimGroup()->width());
        }
    }
}

// ---- Background ----------------------------------------------------------------

TEST_F(ContextInspectorTest, TheBackgroundMediaRowsFollowTheFillAndTheFile)
{
    loadPlainTake();
    using Background = RecorderFrameStyle::Background;
    struct Row {
        const char* name;
        Background background;
        std::optional<QString> file;
        // The chooser's title; empty: no chooser.
        QString chooser;
        QString fileName;
        bool noFileNote;
        bool blur;
        bool blurNote;
    };
    // Kept in variables because the loop looks for both texts in all rows, also in those where
    // they must not show.
    const QString noFile = QStringLiteral("No file chosen. The gradient is used until you pick one.");
    const QString blurNote = QStringLiteral("Blurs the recording itself. At 0 a soft default blur is used.");
    const Row rows[] = {
        {"solid", Background::solid, std::nullopt, {}, {}, false, false, false},
        {"gradient", Background::gradient, std::nullopt, {}, {}, false, false, false},
        {"image without a file", Background::image, std::nullopt, QStringLiteral("Choose image…"), {}, true, true,
         false},
        {"video without a file", Background::video, std::nullopt, QStringLiteral("Choose video…"), {}, true, true,
         false},
        {"video with a file", Background::video, QStringLiteral("/media/clip.mov"), QStringLiteral("Replace file…"),
         QStringLiteral("clip.mov"), false, true, false},
        {"image with a file", Background::image, QStringLiteral("/media/sky.png"), QStringLiteral("Replace file…"),
         QStringLiteral("sky.png"), false, true, false},
        {"blurred", Background::blurred, std::nullopt, {}, {}, false, true, true},
        {"blurred keeps a file", Background::blurred, QStringLiteral("/media/clip.mov"), {}, {}, false, true, true},
    };
    auto panel = inspector(RecorderInspectorTab::frame);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Writes fill and file together, so a row does not depend on what the row before it left
        // behind.
        writeOptions([&](RecorderRenderOptions& o) {
            o.frameStyle.background = row.background;
            o.frameStyle.mediaURL = row.file ? std::optional(QUrl::fromLocalFile(*row.file)) : std::nullopt;
        });
        int choosers = 0;
        // Tries all three titles and counts the visible ones. This catches a second chooser beside
        // the right one, and the inner check names a wrong title.
        for (const QString& title :
             {QStringLiteral("Choose image…"), QStringLiteral("Choose video…"), QStringLiteral("Replace file…")}) {
            if (shows<QAbstractButton>(*panel, title)) {
                ++choosers;
                EXPECT_EQ(title, row.chooser);
            }
        }
        EXPECT_EQ(choosers, row.chooser.isEmpty() ? 0 : 1);
        if (!row.fileName.isEmpty()) {
            EXPECT_TRUE(shows<QLabel>(*panel, row.fileName));
        }
        EXPECT_EQ(shows<QLabel>(*panel, noFile), row.noFileNote);
        // The blur slider shows for image, video and blurred, with or without a file. Solid and
        // gradient have nothing to blur.
        EXPECT_EQ(shows<RecorderValueSlider>(*panel, QStringLiteral("Blur")), row.blur);
        EXPECT_EQ(shows<QLabel>(*panel, blurNote), row.blurNote);
        // The shadow does not depend on the fill, so its slider stays in all rows.
        EXPECT_TRUE(shows<RecorderValueSlider>(*panel, QStringLiteral("Shadow")));
    }
}

TEST_F(ContextInspectorTest, TheFillPickerKeepsTheChosenFile)
{
    loadPlainTake();
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/media/clip.mov"));
    writeOptions([&](RecorderRenderOptions& o) {
        o.frameStyle.background = RecorderFrameStyle::Background::video;
        o.frameStyle.mediaURL = file;
    });
    auto panel = inspector(RecorderInspectorTab::frame);
    InspectorPicker* fill = find<InspectorPicker>(*panel, QStringLiteral("Fill"));
    ASSERT_NE(fill, nullptr);
    ASSERT_EQ(fill->box()->count(), 5);
    const QStringList expected{QStringLiteral("Gradient"), QStringLiteral("Solid"), QStringLiteral("Blurred"),
                               QStringLiteral("Image"), QStringLiteral("Video")};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(fill->box()->itemText(i), expected[i]);
    EXPECT_EQ(fill->box()->currentText(), QStringLiteral("Video"));
    // The user picks "Solid".
    emit fill->box()->activated(1);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(model().renderOptions().frameStyle.background, RecorderFrameStyle::Background::solid);
    // The solid fill does not use the file, yet the file stays in the options for a later return
    // to image or video.
    EXPECT_EQ(model().renderOptions().frameStyle.mediaURL, file);
    EXPECT_FALSE(shows<QAbstractButton>(*panel, QStringLiteral("Replace file…")));
    // Index 3 is "Image". Qt sends activated for a choice made by the user and not for
    // setCurrentIndex, so the test emits it. The kept file makes the button read "Replace file…"
    // at once.
    emit fill->box()->activated(3);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(shows<QAbstractButton>(*panel, QStringLiteral("Replace file…")));
}

TEST_F(ContextInspectorTest, TheFramePickerWritesTheStyle)
{
    loadPlainTake();
    auto panel = inspector(RecorderInspectorTab::frame);
    InspectorPicker* frame = find<InspectorPicker>(*panel, QStringLiteral("Frame"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->box()->itemText(0), QStringLiteral("Original"));
    EXPECT_EQ(frame->box()->itemText(1), QStringLiteral("Graphite frame"));
    EXPECT_EQ(frame->box()->currentIndex(), 0);
    // Emitted in place of the user's choice; index 1 is the graphite frame.
    emit frame->box()->activated(1);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(model().style(), VideoEditStyle::graphite);
}

TEST_F(ContextInspectorTest, AShadowDragIsOneUndoStep)
{
    loadPlainTake();
    // Starting with nothing to undo lets the last checks count: if one undo empties the history,
    // the ten moves made one step.
    ASSERT_FALSE(model().canUndo());
    auto panel = inspector(RecorderInspectorTab::frame);
    RecorderValueSlider* shadow = find<RecorderValueSlider>(*panel, QStringLiteral("Shadow"));
    ASSERT_NE(shadow, nullptr);
    // The default shadow, 35 %, dragged to the right in ten moves.
    ASSERT_DOUBLE_EQ(model().renderOptions().frameStyle.shadow, 0.35);
    drag(*shadow->slider(), 80, 10);
    ASSERT_TRUE(waitUntilIdle());
    const double dragged = model().renderOptions().frameStyle.shadow;
    // A bound and not an exact value, because the distance a pixel stands for depends on the
    // slider's drawn width.
    EXPECT_GT(dragged, 0.4);
    // The readout rounds to whole percent: a stored 0.437 would read "44%".
    EXPECT_EQ(shadow->readout(), QString::number(std::lround(dragged * 100)) + QStringLiteral("%"));
    ASSERT_TRUE(model().canUndo());
    model().undoProjectEdit();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_DOUBLE_EQ(model().renderOptions().frameStyle.shadow, 0.35);
    EXPECT_FALSE(model().canUndo());
    EXPECT_EQ(shadow->readout(), QStringLiteral("35%"));
}

TEST_F(ContextInspectorTest, ADragCutShortEndsItsStep)
{
    loadPlainTake();
    struct Case {
        // The name goes into the failure's trace. The function gets the owning pointer itself, so
        // that one case can destroy the panel.
        const char* name;
        std::function<void(std::unique_ptr<RecorderContextInspector>&)> cut;
    };
    const Case cases[] = {
        {"the panel closes", [](std::unique_ptr<RecorderContextInspector>& panel) { panel.reset(); }},
        {"another tab is chosen",
         [](std::unique_ptr<RecorderContextInspector>& panel) { panel->setTab(RecorderInspectorTab::camera); }},
    };
    double shadowBefore = model().renderOptions().frameStyle.shadow;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto panel = inspector(RecorderInspectorTab::frame);
        QSlider* shadow = find<RecorderValueSlider>(*panel, QStringLiteral("Shadow"))->slider();
        // The handle is pressed and never released, so the drag's normal end does not come and the
        // cut has to end the step.
        shadow->setSliderDown(true);
        // Jumps to the opposite end so that the value is sure to change. The first case goes from
        // 35 % to the maximum, and the second finds the maximum and goes to the minimum.
        shadow->setValue(shadow->value() == shadow->maximum() ? shadow->minimum() : shadow->maximum());
        ASSERT_TRUE(waitUntilIdle());
        const double dragged = model().renderOptions().frameStyle.shadow;
        ASSERT_NE(dragged, shadowBefore);
        c.cut(panel);
        // Were the drag's step still open, this change could join it, and one undo would take back
        // both the style and the shadow.
        model().setStyle(model().style() == VideoEditStyle::original ? VideoEditStyle::graphite
                                                                      : VideoEditStyle::original);
        ASSERT_TRUE(waitUntilIdle());
        const VideoEditStyle styled = model().style();
        // The style is a step of its own: its undo keeps the dragged shadow.
        model().undoProjectEdit();
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_NE(model().style(), styled);
        EXPECT_DOUBLE_EQ(model().renderOptions().frameStyle.shadow, dragged);
        // The undo took back the style alone, so the next case starts from the dragged shadow.
        shadowBefore = dragged;
    }
}

TEST_F(ContextInspectorTest, TwoDragsAreTwoSteps)
{
    loadPlainTake();
    auto panel = inspector(RecorderInspectorTab::frame);
    RecorderValueSlider* shadow = find<RecorderValueSlider>(*panel, QStringLiteral("Shadow"));
    ASSERT_NE(shadow, nullptr);
    drag(*shadow->slider(), 60, 6);
    ASSERT_TRUE(waitUntilIdle());
    const double first = model().renderOptions().frameStyle.shadow;
    // Twice the way back, so the shadow ends below the first drag's value. Undo must return to
    // that value, not to the default.
    drag(*shadow->slider(), -120, 6);
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_LT(model().renderOptions().frameStyle.shadow, first);
    model().undoProjectEdit();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_DOUBLE_EQ(model().renderOptions().frameStyle.shadow, first);
    // The first drag is still in the history, so the second did not replace its step.
    EXPECT_TRUE(model().canUndo());
}

// ---- Cursor ---------------------------------------------------------------------

TEST(ContextInspectorClamps, SliderWritesAreHeldInRange)
{
    struct Row {
        double value;
        double size;
        double fraction;
    };
    // Pointer size is held in 0.5 to 3 and a fraction in 0 to 1: 7 becomes 3 and 1, and -1 becomes
    // 0.5 and 0. Values that are not finite give 1 and 0.5, so infinity does not end at the upper
    // bound.
    const Row rows[] = {
        {0.2, 0.5, 0.2}, {0.5, 0.5, 0.5}, {3, 3, 1}, {7, 3, 1}, {-1, 0.5, 0}, {1.25, 1.25, 1},
        {nan, 1, 0.5},   {inf, 1, 0.5},   {-inf, 1, 0.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_DOUBLE_EQ(RecorderContextInspector::pointerSizeWritten(row.value), row.size);
        EXPECT_DOUBLE_EQ(RecorderContextInspector::fractionWritten(row.value), row.fraction);
    }
}

TEST(ContextInspectorPointer, TheDrawnPointerNeedsAHiddenSampledPointer)
{
    // Builds a track that differs in just the two properties under test; its motion samples are
    // the same in all rows.
    const auto track = [](std::optional<bool> hidden, std::optional<std::vector<RecorderCursorSample>> samples) {
        RecordingMotionTrack value;
        value.samples = {{0, 0.5, 0.5, 1}};
        value.sourceCursorHidden = hidden;
        value.pointerSamples = std::move(samples);
        return value;
    };
    const std::vector<RecorderCursorSample> one{{0, 0.5, 0.5, true, false, false}};
    struct Row {
        const char* name;
        std::optional<RecordingMotionTrack> track;
        bool available;
    };
    // The pointer must be known to be hidden, so an unknown state counts as recorded. It must also
    // have at least one sample, so an empty list is as good as none.
    const Row rows[] = {
        {"no track", std::nullopt, false},
        {"pointer recorded", track(false, one), false},
        {"pointer state unknown", track(std::nullopt, one), false},
        {"no samples", track(true, std::nullopt), false},
        {"empty samples", track(true, std::vector<RecorderCursorSample>{}), false},
        {"hidden and sampled", track(true, one), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RecorderContextInspector::drawnPointerAvailable(row.track), row.available);
    }
}

TEST_F(ContextInspectorTest, DrawnPointerRowsFollowTheirToggles)
{
    loadDrawableTake();
    auto panel = inspector(RecorderInspectorTab::cursor);
    const QString note = QStringLiteral(
        "Available for takes recorded with Draw pointer in editor, which leaves the system pointer out of the video. "
        "Other takes already show their pointer.");
    QCheckBox* crisp = find<QCheckBox>(*panel, QStringLiteral("Draw crisp pointer"));
    QCheckBox* bounce = find<QCheckBox>(*panel, QStringLiteral("Click bounce"));
    QCheckBox* swayToggle = find<QCheckBox>(*panel, QStringLiteral("Sway with movement"));
    RecorderValueSlider* smoothing = find<RecorderValueSlider>(*panel, QStringLiteral("Smoothing"));
    RecorderValueSlider* sway = find<RecorderValueSlider>(*panel, QStringLiteral("Sway"));
    // Checked together here because the loop below uses all five pointers without asking again.
    ASSERT_TRUE(crisp && bounce && swayToggle && smoothing && sway);
    EXPECT_FALSE(shows<QLabel>(*panel, note));

    struct Row {
        const char* name;
        bool drawn;
        bool swayOn;
        // Covers the click bounce, the smoothing and the sway toggle, which need the drawn
        // pointer. The sway slider has its own column because it needs the sway toggle as well.
        bool dependents;
        bool swaySlider;
    };
    const Row rows[] = {
        {"drawn off", false, false, false, false},
        {"drawn on, sway off", true, false, true, false},
        {"drawn on, sway on", true, true, true, true},
        {"drawn off, sway on", false, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // click() toggles, so it is used just when the state differs from the one wanted.
        if (crisp->isChecked() != row.drawn)
            crisp->click();
        // A disabled check box ignores click(), so in that case the value is written through the
        // model instead.
        if (swayToggle->isChecked() != row.swayOn && swayToggle->isEnabled())
            swayToggle->click();
        else if (swayToggle->isChecked() != row.swayOn)
            writeOptions([&](RecorderRenderOptions& o) { o.cursor.sway = row.swayOn; });
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_EQ(model().renderOptions().cursor.drawnCursor, row.drawn);
        // In the last row sway is still on from the row before: turning the drawn pointer off
        // disables the toggle but does not clear its value.
        EXPECT_EQ(model().renderOptions().cursor.sway, row.swayOn);
        EXPECT_TRUE(crisp->isEnabled());
        EXPECT_EQ(bounce->isEnabled(), row.dependents);
        EXPECT_EQ(smoothing->isEnabled(), row.dependents);
        EXPECT_EQ(swayToggle->isEnabled(), row.dependents);
        EXPECT_EQ(sway->isEnabled(), row.swaySlider);
    }
}

TEST_F(ContextInspectorTest, WithoutADrawablePointerTheRowsRestAndTheNoteShows)
{
    loadPlainTake();
    // The options ask for a drawn pointer although the take has none to draw. This shows that
    // availability comes from the take and not from the options.
    writeOptions([](RecorderRenderOptions& o) {
        o.cursor.drawnCursor = true;
        o.cursor.sway = true;
    });
    auto panel = inspector(RecorderInspectorTab::cursor);
    for (const QString& title : {QStringLiteral("Draw crisp pointer"), QStringLiteral("Click bounce"),
                                QStringLiteral("Sway with movement")}) {
        QCheckBox* toggle = find<QCheckBox>(*panel, title);
        ASSERT_NE(toggle, nullptr);
        EXPECT_FALSE(toggle->isEnabled()) << title.toStdString();
        EXPECT_TRUE(toggle->isVisibleTo(panel.get()));
    }
    // The stored choice stays visible in the disabled box.
    EXPECT_TRUE(find<QCheckBox>(*panel, QStringLiteral("Draw crisp pointer"))->isChecked());
    for (const QString& title : {QStringLiteral("Smoothing"), QStringLiteral("Sway")})
        EXPECT_FALSE(find<RecorderValueSlider>(*panel, title)->isEnabled()) << title.toStdString();
    EXPECT_TRUE(shows<QLabel>(
        *panel, QStringLiteral("Available for takes recorded with Draw pointer in editor, which leaves the system "
                               "pointer out of the video. Other takes already show their pointer.")));
}

TEST_F(ContextInspectorTest, ClickRippleRestsWhileTheHighlightIsOff)
{
    loadPlainTake();
    auto panel = inspector(RecorderInspectorTab::cursor);
    QCheckBox* highlight = find<QCheckBox>(*panel, QStringLiteral("Highlight pointer"));
    QCheckBox* ripple = find<QCheckBox>(*panel, QStringLiteral("Click ripple"));
    // Both pointers are used unchecked from here on.
    ASSERT_TRUE(highlight && ripple);
    // The editor's pointer starts without its highlight, with click rings.
    EXPECT_FALSE(highlight->isChecked());
    EXPECT_TRUE(ripple->isChecked());
    EXPECT_FALSE(ripple->isEnabled());
    highlight->click();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(model().renderOptions().cursor.enabled);
    EXPECT_TRUE(ripple->isEnabled());
    ripple->click();
    ASSERT_TRUE(waitUntilIdle());
    // Turning the ripple off leaves the highlight alone; the next click is what turns that off.
    EXPECT_FALSE(model().renderOptions().cursor.clickEmphasis);
    highlight->click();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_FALSE(ripple->isEnabled());
    // The user's choice survives being disabled: the box does not go back to its initial tick.
    EXPECT_FALSE(ripple->isChecked());
}

TEST_F(ContextInspectorTest, PointerSizeDraggedToItsEndsWritesItsBounds)
{
    loadPlainTake();
    auto panel = inspector(RecorderInspectorTab::cursor);
    RecorderValueSlider* size = find<RecorderValueSlider>(*panel, QStringLiteral("Pointer size"));
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->readout(), QStringLiteral("1.00×"));
    // 2,000 pixels are far more than the panel's width of 264, so the slider ends at its limit
    // whatever its exact size. The drag to the left works the same way.
    drag(*size->slider(), 2000, 4);
    ASSERT_TRUE(waitUntilIdle());
    // The ends of the slider are the bounds of the write rule, 3 and 0.5, so the user cannot drag
    // to a value that would then be changed.
    EXPECT_DOUBLE_EQ(model().renderOptions().cursor.size, 3);
    EXPECT_EQ(size->readout(), QStringLiteral("3.00×"));
    drag(*size->slider(), -2000, 4);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_DOUBLE_EQ(model().renderOptions().cursor.size, 0.5);
    EXPECT_EQ(size->readout(), QStringLiteral("0.50×"));
}

TEST_F(ContextInspectorTest, AddZoomAtPlayheadAddsARegion)
{
    loadPlainTake();
    auto panel = inspector(RecorderInspectorTab::cursor);
    QAbstractButton* add = find<QAbstractButton>(*panel, QStringLiteral("Add zoom at playhead"));
    ASSERT_NE(add, nullptr);
    add->click();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(model().zoomRegions().size(), 1u);
}

// ---- Camera ---------------------------------------------------------------------

TEST_F(ContextInspectorTest, CameraControlsWriteTheOverlay)
{
    loadPlainTake();
    auto panel = inspector(RecorderInspectorTab::camera);
    InspectorPicker* position = find<InspectorPicker>(*panel, QStringLiteral("Position"));
    ASSERT_NE(position, nullptr);
    // The order matters as much as the names, because the picker reports an index: 2 stands for
    // topRight.
    const QStringList expected{QStringLiteral("bottomRight"), QStringLiteral("bottomLeft"), QStringLiteral("topRight"),
                               QStringLiteral("topLeft")};
    ASSERT_EQ(position->box()->count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(position->box()->itemText(i), expected[i]);
    emit position->box()->activated(2);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(model().renderOptions().webcamPosition, RecorderWebcamPosition::topRight);

    QCheckBox* show = find<QCheckBox>(*panel, QStringLiteral("Show camera"));
    QCheckBox* mirror = find<QCheckBox>(*panel, QStringLiteral("Mirror camera"));
    ASSERT_TRUE(show && mirror);
    EXPECT_TRUE(show->isChecked());
    EXPECT_TRUE(mirror->isChecked());
    show->click();
    // Both boxes are clicked before the wait. The second write must build on the first, or the
    // hidden camera would be lost again.
    mirror->click();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_FALSE(model().renderOptions().webcamStyle.enabled);
    EXPECT_FALSE(model().renderOptions().webcamMirror);
    EXPECT_TRUE(find<QAbstractButton>(*panel, QStringLiteral("Import camera video…"))->isEnabled());
}

TEST_F(ContextInspectorTest, CameraSizeReadsInPercentAndWritesFractions)
{
    loadPlainTake();
    auto panel = inspector(RecorderInspectorTab::camera);
    RecorderValueSlider* size = find<RecorderValueSlider>(*panel, QStringLiteral("Size"));
    ASSERT_NE(size, nullptr);
    struct Row {
        double fraction;
        const char* readout;
    };
    for (const Row& row : {Row{0.1, "10%"}, Row{0.5, "50%"}, Row{0.22, "22%"}}) {
        // Written through the model while the panel is open, so the slider has to follow changes
        // it did not make itself.
        writeOptions([&](RecorderRenderOptions& o) { o.webcamSize = row.fraction; });
        EXPECT_EQ(size->readout(), QString::fromUtf8(row.readout));
    }
    drag(*size->slider(), -2000, 3);
    ASSERT_TRUE(waitUntilIdle());
    // The slider reads in percent, but the model gets the fraction: the lowest position stores
    // 0.1, not 10.
    EXPECT_DOUBLE_EQ(model().renderOptions().webcamSize, 0.1);
}

// ---- Settings -------------------------------------------------------------------

TEST_F(ContextInspectorTest, SettingsListTheShortcutsWithControlKeys)
{
    loadPlainTake();
    auto panel = inspector(RecorderInspectorTab::settings);
    // All five shortcuts are one label with line breaks, so the search needs the complete text.
    EXPECT_TRUE(shows<QLabel>(*panel, QStringLiteral("Space · Play / pause\nCtrl+S · Save project\nCtrl+O · Open "
                                                     "project\nCtrl+Z · Undo\nCtrl+Shift+Z · Redo")));
    EXPECT_TRUE(shows<QLabel>(
        *panel, QStringLiteral("Projects keep media references, not copies. Keep original sources beside the project.")));
    // The settings tab carries the same trim controls as the background tab.
    ASSERT_NE(panel->sceneControls(), nullptr);
    EXPECT_TRUE(panel->sceneControls()->trimGroup()->isVisibleTo(panel.get()));
}

// ---- the trim and scene controls ------------------------------------------------

TEST_F(ContextInspectorTest, TrimFieldsReadAndCommitInTheGermanLocale)
{
    // In force before the panel is built, so the fields start with the German form.
    const ScopedLocale german{QLocale(QLocale::German, QLocale::Germany)};
    loadPlainTake();
    auto panel = inspector(RecorderInspectorTab::frame);
    RecorderSceneControls* scenes = panel->sceneControls();
    ASSERT_NE(scenes, nullptr);
    EXPECT_EQ(scenes->trimStartField()->text(), QStringLiteral("0"));
    EXPECT_EQ(scenes->trimEndField()->text(), QStringLiteral("6"));

    typeAndReturn(*scenes->trimStartField(), QStringLiteral("1,5"));
    ASSERT_TRUE(waitUntilIdle());
    // Read as English, "1,5" would not be one and a half; the comma has to go through the field's
    // locale.
    EXPECT_DOUBLE_EQ(model().trimStart(), 1.5);
    EXPECT_EQ(scenes->trimStartField()->text(), QStringLiteral("1,5"));

    // Letters commit nothing; the field shows the value again.
    typeAndReturn(*scenes->trimStartField(), QStringLiteral("abc"));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_DOUBLE_EQ(model().trimStart(), 1.5);
    EXPECT_EQ(scenes->trimStartField()->text(), QStringLiteral("1,5"));

    // Leaving the field commits too.
    scenes->trimEndField()->setFocus();
    // QTest turns each \b into a Backspace. The field holds the one character "6", so the first
    // clears it and the others have no effect.
    QTest::keyClicks(scenes->trimEndField(), QStringLiteral("\b\b\b4,25"));
    // The focus moves to the other field without Return, and that alone must commit the 4.25.
    scenes->trimStartField()->setFocus();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_DOUBLE_EQ(model().trimEnd(), 4.25);

    // A change of the locale shows the same values in its own form.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Sent by hand and to the end field alone, so that is the one whose text is checked.
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(scenes->trimEndField(), &change);
    EXPECT_EQ(scenes->trimEndField()->text(), QStringLiteral("4.25"));
}

TEST(RecorderNumberFieldText, ShowsAndReadsTheLocalesForm)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Row {
        double value;
        const char* germanText;
        const char* englishText;
    };
    // Both directions are checked for each row, so what a field shows can be read back as the same
    // number. 604800 appears without a group separator in either language.
    for (const Row& row : {Row{1.5, "1,5", "1.5"}, Row{0, "0", "0"}, Row{604800, "604800", "604800"},
                           Row{0.1, "0,1", "0.1"}, Row{-2.25, "-2,25", "-2.25"}}) {
        EXPECT_EQ(RecorderNumberField::format(row.value, german), QString::fromUtf8(row.germanText));
        EXPECT_EQ(RecorderNumberField::format(row.value, english), QString::fromUtf8(row.englishText));
        EXPECT_EQ(RecorderNumberField::parse(QString::fromUtf8(row.germanText), german), row.value);
        EXPECT_EQ(RecorderNumberField::parse(QString::fromUtf8(row.englishText), english), row.value);
    }
    // A take's length in seconds reads to the millisecond, not to the last
    // binary digit.
    EXPECT_EQ(RecorderNumberField::format(4.353877777777778, english), QStringLiteral("4.354"));
    EXPECT_EQ(RecorderNumberField::format(4.353877777777778, german), QStringLiteral("4,354"));
    // Rounded to milliseconds this is 2.000, and the zeros at the end are dropped together with
    // the decimal sign.
    EXPECT_EQ(RecorderNumberField::format(2.0004, english), QStringLiteral("2"));
    EXPECT_EQ(RecorderNumberField::parse(QStringLiteral("abc"), german), std::nullopt);
    EXPECT_EQ(RecorderNumberField::parse(QString(), german), std::nullopt);
    // The word is refused, so no infinite time can be typed into a field.
    EXPECT_EQ(RecorderNumberField::parse(QStringLiteral("inf"), english), std::nullopt);
}

TEST_F(ContextInspectorTest, AFieldsTypingIsOneStepAndUndoShowsTheOldValue)
{
    loadPlainTake();
    auto panel = inspector(RecorderInspectorTab::settings);
    RecorderSceneControls* scenes = panel->sceneControls();
    typeAndReturn(*scenes->trimStartField(), QStringLiteral("2"));
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_DOUBLE_EQ(model().trimStart(), 2);
    model().undoProjectEdit();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_DOUBLE_EQ(model().trimStart(), 0);
    // Typing and Return left nothing else in the history, so together they were one step.
    EXPECT_FALSE(model().canUndo());
    EXPECT_EQ(scenes->trimStartField()->text(), QStringLiteral("0"));
}

TEST_F(ContextInspectorTest, StartAndEndHereTakeThePlayhead)
{
    loadPlainTake();
    auto panel = inspector(RecorderInspectorTab::frame);
    RecorderSceneControls* scenes = panel->sceneControls();
    model().seek(2, false);
    // The button takes the playhead as it stands, so the seek has to arrive before the click.
    ASSERT_TRUE(waitFor([&] { return model().playhead() == 2; }));
    scenes->startHereButton()->click();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_DOUBLE_EQ(model().trimStart(), 2);
    EXPECT_EQ(scenes->trimStartField()->text(), QStringLiteral("2"));
    model().seek(5, false);
    ASSERT_TRUE(waitFor([&] { return model().playhead() == 5; }));
    scenes->endHereButton()->click();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_DOUBLE_EQ(model().trimEnd(), 5);
}

TEST_F(ContextInspectorTest, StartHereNextToTheEndKeepsATenthOfASecond)
{
    loadPlainTake();
    auto panel = inspector(RecorderInspectorTab::settings);
    // Only 0.05 s would remain before the end at 6, less than the shortest trim of a tenth of a
    // second.
    model().seek(5.95, false);
    ASSERT_TRUE(waitFor([&] { return model().playhead() == 5.95; }));
    panel->sceneControls()->startHereButton()->click();
    ASSERT_TRUE(waitUntilIdle());
    // The start goes to the double just below 5.9. At the rounded 5.9 itself the remaining length
    // could come out a hair under 0.1.
    EXPECT_EQ(model().trimStart(), std::nextafter(6 - 0.1, 0.0));
    EXPECT_DOUBLE_EQ(model().trimEnd(), 6);
}

TEST_F(ContextInspectorTest, BothTabsShowTheSameTrim)
{
    loadPlainTake();
    // Two panels over one model at the same time. They do not know each other, so the second can
    // learn of the new end through the model alone.
    auto background = inspector(RecorderInspectorTab::frame);
    auto settings = inspector(RecorderInspectorTab::settings);
    typeAndReturn(*background->sceneControls()->trimEndField(), QStringLiteral("3.5"));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(settings->sceneControls()->trimEndField()->text(), QStringLiteral("3.5"));
}

TEST(RecorderSceneFieldsRule, ApplyNeedsAPlayableScene)
{
    // Id, source, start, end and speed, in that order; the two copies below change one property
    // each.
    const RecorderClip scene{QUuid::createUuid(), QUrl::fromLocalFile(QStringLiteral("/takes/take.mp4")), 0, 6, 1};
    RecorderClip fast = scene;
    fast.speed = 2;
    RecorderClip remote = scene;
    remote.sourceURL = QUrl(QStringLiteral("https://example.com/take.mp4"));
    struct Row {
        const char* name;
        RecorderClip clip;
        double start;
        double end;
        bool applies;
    };
    // The shortest scene is 0.1 s as played, after the speed: 1 to 1.1 at double speed lasts 0.05
    // s and is refused. For 1 to 1.2 binary rounding gives just under 0.1 s, so the rule has to
    // allow for rounding. The upper bound is 604,800 s, which is seven days, and not the take's
    // length.
    const Row rows[] = {
        {"the scene as it is", scene, 0, 6, true},
        {"end below start", scene, 4, 3, false},
        {"0.09 s", scene, 1, 1.09, false},
        {"0.1 s", scene, 1, 1.1, true},
        {"0.1 s at double speed", fast, 1, 1.1, false},
        {"0.2 s at double speed", fast, 1, 1.2, true},
        {"negative start", scene, -1, 3, false},
        {"beyond seven days", scene, 0, 700000, false},
        {"exactly seven days", scene, 0, 604800, true},
        {"not a number", scene, nan, 3, false},
        {"not a file", remote, 0, 6, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RecorderSceneFields::canApply(row.clip, row.start, row.end), row.applies);
    }
}

TEST(RecorderSceneFieldsKey, NamesTheSceneByIdRangeAndSpeed)
{
    const QUuid id = QUuid::fromString(QStringLiteral("{6f9619ff-8b86-d011-b42d-00cf4fc964ff}"));
    const RecorderClip scene{id, QUrl::fromLocalFile(QStringLiteral("/takes/take.mp4")), 0.5, 6, 1.5};
    // The id is in capitals without braces, followed by start, end and speed in their shortest
    // form, so 6 has no decimals. A change of the range or the speed therefore gives another key
    // for the same scene.
    EXPECT_EQ(RecorderSceneFields::key(scene), QStringLiteral("6F9619FF-8B86-D011-B42D-00CF4FC964FF-0.5-6-1.5"));
}

TEST_F(ContextInspectorTest, TheSelectedSceneGroupFollowsTheSelection)
{
    loadPlainTake();
    auto panel = inspector(RecorderInspectorTab::frame);
    RecorderSceneControls* scenes = panel->sceneControls();
    // Loading a take selects its scene, so the group shows without a click.
    ASSERT_TRUE(model().selectedClipID());
    EXPECT_TRUE(scenes->sceneGroup()->isVisibleTo(panel.get()));
    ASSERT_NE(scenes->sceneFields(), nullptr);
    EXPECT_EQ(scenes->sceneFields()->startField()->text(), QStringLiteral("0"));
    EXPECT_EQ(scenes->sceneFields()->endField()->text(), QStringLiteral("6"));
    // Takes effect at once, so no wait follows. The fields are removed with the selection, and a
    // pointer to them must not be kept past this point.
    model().setSelectedClipID(std::nullopt);
    EXPECT_FALSE(scenes->sceneGroup()->isVisibleTo(panel.get()));
    EXPECT_EQ(scenes->sceneFields(), nullptr);
    // An id that belongs to no scene counts as no selection: the group depends on finding the
    // scene and not on an id being set.
    model().setSelectedClipID(QUuid::createUuid());
    EXPECT_FALSE(scenes->sceneGroup()->isVisibleTo(panel.get()));
}

TEST_F(ContextInspectorTest, ApplyingASceneTrimCallsTheModelAndRestartsTheFields)
{
    loadPlainTake();
    auto panel = inspector(RecorderInspectorTab::frame);
    RecorderSceneControls* scenes = panel->sceneControls();
    RecorderSceneFields* fields = scenes->sceneFields();
    ASSERT_NE(fields, nullptr);
    // Kept to prove below that trimming changes the scene in place and does not put a new one in
    // its stead.
    const QUuid id = model().clips().front().id;
    EXPECT_TRUE(fields->applyButton()->isEnabled());
    // An end below the start cannot be applied.
    typeAndReturn(*fields->startField(), QStringLiteral("4"));
    // Start 4 with end 3 blocks Apply; correcting the end to 5.5 frees it again. Commits in these
    // fields change the fields' own values and nothing else.
    typeAndReturn(*fields->endField(), QStringLiteral("3"));
    EXPECT_FALSE(fields->applyButton()->isEnabled());
    typeAndReturn(*fields->endField(), QStringLiteral("5.5"));
    ASSERT_TRUE(fields->applyButton()->isEnabled());
    // Nothing reaches the model before Apply.
    EXPECT_DOUBLE_EQ(model().clips().front().start, 0);
    fields->applyButton()->click();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(model().clips().size(), 1u);
    EXPECT_EQ(model().clips().front().id, id);
    EXPECT_DOUBLE_EQ(model().clips().front().start, 4);
    EXPECT_DOUBLE_EQ(model().clips().front().end, 5.5);
    // The fields are asked for anew after Apply, because a changed scene may come with new field
    // objects; the earlier pointer is not used again.
    ASSERT_NE(scenes->sceneFields(), nullptr);
    EXPECT_EQ(scenes->sceneFields()->startField()->text(), QStringLiteral("4"));
    EXPECT_EQ(scenes->sceneFields()->endField()->text(), QStringLiteral("5.5"));

    // A single undo restores both ends, so Apply wrote start and end as one step.
    model().undoProjectEdit();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_DOUBLE_EQ(model().clips().front().start, 0);
    ASSERT_NE(scenes->sceneFields(), nullptr);
    EXPECT_EQ(scenes->sceneFields()->startField()->text(), QStringLiteral("0"));
    EXPECT_EQ(scenes->sceneFields()->endField()->text(), QStringLiteral("6"));
}

TEST_F(ContextInspectorTest, TheSpeedPickerSetsTheSelectedScenesSpeed)
{
    const QUrl take = addTake(QStringLiteral("take.mp4"), Take().lasting(6));
    ASSERT_TRUE(loadTake(take));
    model().seek(3, false);
    // The split happens at the playhead, so it must have reached 3 s. The result is two scenes,
    // one of which must keep its speed.
    ASSERT_TRUE(waitFor([&] { return model().playhead() == 3; }));
    model().splitScene();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(model().clips().size(), 2u);
    auto panel = inspector(RecorderInspectorTab::frame);
    RecorderSceneControls* scenes = panel->sceneControls();
    InspectorPicker* speed = scenes->speedPicker();
    const QStringList labels{QStringLiteral("0.25×"), QStringLiteral("0.50×"), QStringLiteral("1.00×"),
                             QStringLiteral("1.50×"), QStringLiteral("2.00×"), QStringLiteral("4.00×")};
    ASSERT_EQ(speed->box()->count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(speed->box()->itemText(i), labels[i]);
    EXPECT_EQ(speed->box()->currentText(), QStringLiteral("1.00×"));

    // Typed values not applied are dropped when the speed changes.
    typeAndReturn(*scenes->sceneFields()->endField(), QStringLiteral("1"));
    // Copied by value, so it stays good while the model changes.
    const QUuid selected = *model().selectedClipID();
    // Index 4 is "2.00×", again emitted as the user's choice.
    emit speed->box()->activated(4);
    ASSERT_TRUE(waitUntilIdle());
    // The other scene stays at normal speed, so the picker acts on the selection alone.
    for (const RecorderClip& clip : model().clips())
        EXPECT_DOUBLE_EQ(clip.speed, clip.id == selected ? 2 : 1);
    EXPECT_EQ(speed->box()->currentText(), QStringLiteral("2.00×"));
    // Looked up by id and not by position, since the test does not assume which half is selected.
    const RecorderClip& scene = *std::find_if(model().clips().begin(), model().clips().end(),
                                              [&](const RecorderClip& c) { return c.id == selected; });
    // The expected text uses the default locale, as the field does, so the check holds under any
    // language. The typed 1 must be gone.
    EXPECT_EQ(scenes->sceneFields()->endField()->text(), RecorderNumberField::format(scene.end, QLocale()));

    // A speed that is none of the options shows none.
    model().setSceneSpeed(selected, 3);
    ASSERT_TRUE(waitUntilIdle());
    // -1 is a combo box without a current item. Falling back to the nearest option would show a
    // speed the scene does not have.
    EXPECT_EQ(speed->box()->currentIndex(), -1);
}

} // namespace
