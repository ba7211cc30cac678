// The transport bar: the space bar, the trim-end jumps, the Add Layer menu's
// entries, the split button, the play button's look, readouts and volume,
// and when the bar is disabled.

#include "recorder/editor/RecorderEditorTransport.h"

#include "recorder/editor/EditorFrameFixture.h"
#include "recorder/editor/kit/RecorderIconButton.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QSlider>
#include <QToolButton>

namespace pierlane {
namespace {

// Plays the user against one transport bar, with clicks, key presses and menu triggers, and reads
// the outcome from the model the bar is built over. The first call of bar() makes and shows the
// bar: after loadedTake() it starts over a loaded model, before it the same bar has to follow the
// load. Edits, seeks and playback may land after the call that starts them, so the tests wait for
// a state before they check it. File choosers are scripted through panels(), which also records
// what was asked for.
class RecorderEditorTransportTest : public testing::Test, protected test::EditorFrameFixture {
protected:
    // The size counts at the first call, which builds the bar and waits for its window to be
    // exposed; later calls return the same bar.
    RecorderEditorTransport& bar() { return shown(m_bar, QSize(700, 44)); }
    QAction* item(const QString& title)
    {
        for (QAction* action : bar().addLayerMenu()->actions())
            if (action->text() == title)
                return action;
        // The ASSERT macros need a function that returns void; a helper with a result records its
        // failure this way instead.
        ADD_FAILURE() << "no item " << title.toStdString();
        return nullptr;
    }
    // The bar was built over the bench's model and appearance, so it goes while both still exist.
    void TearDown() override { m_bar.reset(); }

    std::unique_ptr<RecorderEditorTransport> m_bar;
};

TEST_F(RecorderEditorTransportTest, TheSpaceBarWithoutModifiersPlaysAndPauses)
{
    loadedTake(6);
    // Called for its effect: the bar has to exist and be shown before it can get keys.
    bar();
    struct Case {
        Qt::KeyboardModifiers modifiers;
        const char* name;
    };
    // Space with any modifier key is not the play shortcut.
    for (const Case& c : {Case{Qt::ShiftModifier, "shift"}, Case{Qt::ControlModifier, "control"},
                          Case{Qt::AltModifier, "alt"}, Case{Qt::MetaModifier, "meta"}}) {
        QTest::keyClick(&bar(), Qt::Key_Space, c.modifiers);
        // There is no state to wait for when nothing should happen, so an unwanted start gets some
        // time to show itself.
        spin(50);
        EXPECT_FALSE(model().isPlaying()) << c.name;
    }
    // The same key starts and pauses. The wait after the first press makes sure that the second
    // one meets a model that is already playing.
    QTest::keyClick(&bar(), Qt::Key_Space);
    EXPECT_TRUE(waitFor([&] { return model().isPlaying(); }));
    QTest::keyClick(&bar(), Qt::Key_Space);
    EXPECT_TRUE(waitFor([&] { return !model().isPlaying(); }));
}

TEST_F(RecorderEditorTransportTest, ATextFieldInTheEditorKeepsItsSpaces)
{
    loadedTake(6);
    // An inspector's field beside the bar in the same window.
    QWidget window;
    // This test makes its own bar, since the field and the bar have to share a window. Both are
    // children of the window on the stack, which deletes them before the bench goes; m_bar stays
    // empty.
    auto* field = new QLineEdit(&window);
    auto* transport = new RecorderEditorTransport(model(), appearance(), &window);
    transport->move(0, 40);
    window.resize(700, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A window shortcut fires in the active window, so without activation the field could keep its
    // space for the wrong reason.
    window.activateWindow();
    field->setFocus();
    // Qt offers a key to the focused widget as a ShortcutOverride before shortcuts see it, and a
    // line edit claims printable keys there.
    QTest::keyClick(field, Qt::Key_Space);
    spin(50);
    // Both halves count: the space reached the text, and it did not start playback as well.
    EXPECT_EQ(field->text(), QStringLiteral(" "));
    EXPECT_FALSE(model().isPlaying());
    // Elsewhere in the window the space plays.
    transport->playButton()->setFocus();
    QTest::keyClick(transport->playButton(), Qt::Key_Space);
    EXPECT_TRUE(waitFor([&] { return model().isPlaying(); }));
}

TEST_F(RecorderEditorTransportTest, TheTrimEndButtonsJumpToTheTrimAndLeaveThePreviewPaused)
{
    loadedTake(6);
    // The second argument picks the edge: true puts the start at 1.5, false the end at 4. The two
    // jumps below land on these values.
    model().setTrim(1.5, true, false);
    model().setTrim(4, false, false);
    ASSERT_TRUE(waitUntilIdle());

    // Playback runs first, so that the jump to the end has something to stop.
    QTest::mouseClick(bar().playButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return model().isPlaying(); }));
    QTest::mouseClick(bar().endButton(), Qt::LeftButton);
    // An exact comparison works here because 4.0 and 1.5 have exact binary forms and the jump is
    // to land on the trim itself, not near it.
    EXPECT_TRUE(waitFor([&] { return model().playhead() == 4.0; })) << model().playhead();
    EXPECT_FALSE(model().isPlaying());

    // This jump starts from a paused preview and must not set it playing.
    QTest::mouseClick(bar().startButton(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([&] { return model().playhead() == 1.5; })) << model().playhead();
    EXPECT_FALSE(model().isPlaying());
    // The buttons' help texts.
    EXPECT_EQ(bar().startButton()->toolTip(), QStringLiteral("Go to start"));
    EXPECT_EQ(bar().endButton()->toolTip(), QStringLiteral("Go to end"));
}

TEST_F(RecorderEditorTransportTest, TheAddLayerMenuListsItsItemsInOrder)
{
    QStringList titles;
    // A separator is written as a bar, so the comparison below fixes its place among the titles
    // too. No take is loaded: the list does not depend on one.
    for (QAction* action : bar().addLayerMenu()->actions())
        titles << (action->isSeparator() ? QStringLiteral("|") : action->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Video scene\u2026"), QStringLiteral("Zoom region"),
                                   QStringLiteral("Text"), QStringLiteral("Arrow"), QStringLiteral("Rectangle"),
                                   QStringLiteral("Ellipse"), QStringLiteral("Image\u2026"), QStringLiteral("|"),
                                   QStringLiteral("Audio track\u2026"), QStringLiteral("Webcam video\u2026"),
                                   QStringLiteral("Caption")}));
    EXPECT_EQ(bar().addLayerButton()->text(), QStringLiteral("Add Layer"));
}

TEST_F(RecorderEditorTransportTest, TheLayerItemsAddTheirLayerAndSelectIt)
{
    loadedTake(6);
    using Kind = RecorderAnnotation::Kind;
    struct Case {
        QString title;
        std::optional<Kind> annotation; // none: not an annotation
    };
    // The items that add an annotation. Zoom region and Caption fill other lists of the model and
    // follow after the loop.
    const std::vector<Case> cases{
        {QStringLiteral("Text"), Kind::text},
        {QStringLiteral("Arrow"), Kind::arrow},
        {QStringLiteral("Rectangle"), Kind::rectangle},
        {QStringLiteral("Ellipse"), Kind::ellipse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // Annotations pile up over the cases, from 0 before the first to 4 after the last, so the
        // growth by one is checked and not a fixed count.
        const size_t before = model().renderOptions().annotations.size();
        item(c.title)->trigger();
        ASSERT_TRUE(waitUntilIdle());
        ASSERT_EQ(model().renderOptions().annotations.size(), before + 1);
        EXPECT_EQ(model().renderOptions().annotations.back().kind, *c.annotation);
        // The case before left its own annotation selected, so this also shows that the selection
        // moves on to the new one.
        EXPECT_EQ(model().selectedAnnotationID(), model().renderOptions().annotations.back().id);
    }

    item(QStringLiteral("Zoom region"))->trigger();
    // The new region's camera path is computed before the next edit.
    ASSERT_TRUE(waitUntilIdle());
    // Ends the test on a wrong count, before front() is called on what may be an empty list.
    ASSERT_EQ(model().zoomRegions().size(), 1u);
    EXPECT_EQ(model().selectedZoomID(), model().zoomRegions().front().id);

    // The caption is looked for without a wait: it has to be in the options when trigger()
    // returns.
    item(QStringLiteral("Caption"))->trigger();
    ASSERT_EQ(model().renderOptions().captions.size(), 1u);
    EXPECT_EQ(model().selectedCaptionID(), model().renderOptions().captions.front().id);
    // No file was asked for.
    EXPECT_TRUE(panels().requests().empty());
}

TEST_F(RecorderEditorTransportTest, TheFileItemsOpenTheChooserOfTheirPurpose)
{
    loadedTake(6);
    // Each chooser is answered with a file of its kind; what it became
    // tells which purpose was asked for.
    const QUrl scene = addTake(QStringLiteral("second.mp4"), Take().lasting(2));
    // The answer is set before the trigger, so that the chooser finds it when it opens.
    panels().answerNextOpen(scene);
    item(QStringLiteral("Video scene\u2026"))->trigger();
    ASSERT_TRUE(waitFor([&] { return model().clips().size() == 2 && !model().isBusy(); }));
    EXPECT_EQ(model().clips().back().sourceURL, scene);
    ASSERT_TRUE(waitUntilIdle());

    const QUrl webcam = addTake(QStringLiteral("face.mp4"), Take().lasting(6).silent());
    panels().answerNextOpen(webcam);
    item(QStringLiteral("Webcam video\u2026"))->trigger();
    ASSERT_TRUE(waitFor([&] {
        // The size is tested first, so front() is not reached while the list is still empty.
        const auto& pieces = model().renderOptions().webcamSegments;
        return pieces.size() == 1 && pieces.front().sourceURL == webcam && !model().isBusy();
    }));
    ASSERT_TRUE(waitUntilIdle());

    const QUrl sound = addTake(QStringLiteral("music.m4a"), Take().lasting(3).withoutVideo());
    panels().answerNextOpen(sound);
    item(QStringLiteral("Audio track\u2026"))->trigger();
    ASSERT_TRUE(waitFor([&] { return model().renderOptions().audioTracks.size() == 1 && !model().isBusy(); }));
    ASSERT_TRUE(waitUntilIdle());

    // A real PNG of 8 x 8 pixels is written to disk; pathOf and urlOf get the same name, so the
    // chooser's answer points at it.
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(pathOf(QStringLiteral("logo.png"))));
    panels().answerNextOpen(urlOf(QStringLiteral("logo.png")));
    item(QStringLiteral("Image\u2026"))->trigger();
    ASSERT_TRUE(waitFor([&] { return !model().renderOptions().annotations.empty(); }));
    EXPECT_EQ(model().renderOptions().annotations.back().kind, RecorderAnnotation::Kind::image);

    // One request for each of the four triggers, in their order. The count is asserted because the
    // loop indexes up to 3.
    ASSERT_EQ(panels().requests().size(), 4u);
    const QStringList kinds[] = {{QStringLiteral("video/*")}, {QStringLiteral("video/*")},
                                 {QStringLiteral("audio/*")}, {QStringLiteral("image/*")}};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(panels().requests()[i].file.mimeTypes, kinds[i]) << i;
}

TEST_F(RecorderEditorTransportTest, TheSplitButtonSplitsTheSelectedSceneAtThePlayhead)
{
    loadedTake(6);
    bar();
    // Without a selected scene it does nothing and says nothing.
    model().setSelectedClipID(std::nullopt);
    // At 2 the playhead lies well inside the six-second scene, so nothing but the missing
    // selection can keep the split from happening.
    seekAndWait(2);
    QTest::mouseClick(bar().splitButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(model().clips().size(), 1u);
    EXPECT_FALSE(model().error().has_value());
    // The button is not greyed out for want of a selection; the click simply has no effect.
    EXPECT_TRUE(bar().splitButton()->isEnabled());
    EXPECT_EQ(bar().splitButton()->toolTip(), QStringLiteral("Split scene at playhead"));

    model().setSelectedClipID(model().clips().front().id);
    QTest::mouseClick(bar().splitButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return model().clips().size() == 2 && !model().isBusy(); }));
    // The playhead is still at 2, and the pieces meet there: the first ends where the second
    // starts, with no gap or overlap.
    EXPECT_DOUBLE_EQ(model().clips()[0].end, 2);
    EXPECT_DOUBLE_EQ(model().clips()[1].start, 2);
}

TEST_F(RecorderEditorTransportTest, ThePlayButtonFollowsPlayback)
{
    loadedTake(6);
    EXPECT_EQ(bar().playSymbol(), QStringLiteral("play.fill"));
    EXPECT_EQ(bar().playSymbolOffset(), 1);
    EXPECT_EQ(bar().playButton()->accessibleName(), QStringLiteral("Play"));
    EXPECT_EQ(bar().playButton()->size(), QSize(30, 30));
    // Started through the model and not by a click, so the button's new look can only come from
    // following the model.
    model().togglePlayback();
    ASSERT_TRUE(waitFor([&] { return model().isPlaying(); }));
    EXPECT_EQ(bar().playSymbol(), QStringLiteral("pause.fill"));
    EXPECT_EQ(bar().playSymbolOffset(), 0);
    EXPECT_EQ(bar().playButton()->accessibleName(), QStringLiteral("Pause"));
}

TEST_F(RecorderEditorTransportTest, TheReadoutsShowPlayheadAndLength)
{
    loadedTake(6);
    // The readouts show minutes, seconds and hundredths: 2.5 becomes 00:02.50 and the length of 6
    // becomes 00:06.00.
    seekAndWait(2.5);
    EXPECT_EQ(bar().playheadReadout()->text(), QStringLiteral("00:02.50"));
    EXPECT_EQ(bar().lengthReadout()->text(), QStringLiteral("00:06.00"));
}

TEST_F(RecorderEditorTransportTest, TheVolumeSliderSetsOnlyThePreviewsVolume)
{
    loadedTake(6);
    EXPECT_EQ(bar().volumeSlider()->accessibleName(), QStringLiteral("Preview volume"));
    EXPECT_EQ(bar().volumeSlider()->width(), 64);
    // The volume is the slider's share of its range: with a maximum of 100, for example, the value
    // 25 gives 0.25.
    bar().volumeSlider()->setValue(bar().volumeSlider()->maximum() / 4);
    EXPECT_DOUBLE_EQ(model().playerVolume(), 0.25);
    bar().volumeSlider()->setValue(bar().volumeSlider()->minimum());
    EXPECT_DOUBLE_EQ(model().playerVolume(), 0);
    // The volume belongs to the preview and not to the edit, so it leaves nothing to save or undo.
    EXPECT_FALSE(model().hasUnsavedChanges());
    EXPECT_FALSE(model().canUndo());
}

TEST_F(RecorderEditorTransportTest, TheBarIsDisabledWithNothingLoadedOrWhileBusy)
{
    // This first call builds the bar with nothing loaded; the same bar has to turn itself on after
    // the load below.
    EXPECT_FALSE(bar().isEnabled());
    // A QShortcut is not a widget and has its own enabled flag, which disabling the bar does not
    // change, so both are checked throughout.
    EXPECT_FALSE(bar().playShortcut()->isEnabled());

    loadedTake(6);
    EXPECT_TRUE(bar().isEnabled());
    EXPECT_TRUE(bar().playShortcut()->isEnabled());

    // An open file chooser makes the editor busy.
    panels().holdNext();
    model().chooseMedia(VideoEditModel::MediaPurpose::audio);
    ASSERT_TRUE(model().isBusy());
    EXPECT_FALSE(bar().isEnabled());
    EXPECT_FALSE(bar().playShortcut()->isEnabled());
    QTest::keyClick(&bar(), Qt::Key_Space);
    spin(50);
    EXPECT_FALSE(model().isPlaying());
    // No value stands for a chooser closed without a file; the editor stops being busy and the bar
    // comes back.
    panels().answerHeld(std::nullopt);
    ASSERT_TRUE(waitFor([&] { return !model().isBusy(); }));
    EXPECT_TRUE(bar().isEnabled());
}

} // namespace
} // namespace pierlane
