// The Layers tab over an editing model: rows follow the model's layers in
// its order, a row's selection is the only one and seeks without playing,
// edits look their layer up by id and write the whole value once, a typed
// text stays within 2,048 bytes of UTF-8, a drag or a spell of typing is
// one undo step, and removals drop only their own layer.

#include "InspectorTabBench.h"

#include "recorder/editing/inspectors/RecorderLayerTextField.h"
#include "recorder/editing/inspectors/RecorderLayersInspector.h"
#include "recorder/editor/kit/RecorderValueSlider.h"
#include "widgets/kit/ElidedLabel.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>

using namespace pierlane;
using namespace pierlane::test;

namespace {

using Kind = RecorderAnnotation::Kind;

// Builds a layer that lasts one second, so a start of 3.25 gives an end of 4.25. The id is left as
// a new RecorderAnnotation brings it, and the tests use it to find the layer again.
RecorderAnnotation annotation(Kind kind, double start, const QString& text)
{
    RecorderAnnotation made;
    made.kind = kind;
    made.start = start;
    made.end = start + 1;
    made.text = text;
    return made;
}

class LayersInspectorTest : public InspectorTabBench<RecorderLayersInspector> {
protected:
    // Replaces the annotations and audio regions instead of appending to them, so a second call
    // drops what the first one put there. The annotations and audio go in with one write and the
    // zoom regions with another, which matters to a test that counts undo steps.
    void addLayers(std::vector<RecorderAnnotation> annotations, std::vector<RecorderAudioRegion> audio = {},
                   std::vector<RecorderZoomRegion> zooms = {})
    {
        // Starting from a copy of the current options keeps everything that is not a layer, such
        // as the source volume, as it was.
        RecorderRenderOptions options = model().renderOptions();
        options.annotations = std::move(annotations);
        options.audioTracks = std::move(audio);
        model().setRenderOptions(options);
        // An empty list means the zoom regions are left alone, not cleared, and it also spares the
        // second write.
        if (!zooms.empty())
            model().setZoomRegions(std::move(zooms));
        ASSERT_TRUE(waitUntilIdle());
    }
    std::vector<QString> annotationLabels()
    {
        // The labels are read from the row buttons themselves, so a test compares what the user
        // sees and not what the model holds.
        std::vector<QString> labels;
        for (const auto& row : tab().annotationRows())
            labels.push_back(row.select->text());
        return labels;
    }
    // The bounds-checked at() turns a wrong index into an exception, and the text is returned by
    // value so it can be compared after the model has changed again.
    QString storedText(std::size_t index) { return model().renderOptions().annotations.at(index).text; }
};

// Each call makes a new id, so two sounds from the same file are equal in everything else and can
// be told apart by id alone.
RecorderAudioRegion sound(const QUrl& file)
{
    return RecorderAudioRegion{QUuid::createUuid(), file, 0, 1, 0.5, 1, 1, 0, 0};
}

} // namespace

TEST(LayersInspectorLabels, KindWithACapitalThenTheStartAsATimecode)
{
    struct Case {
        Kind kind;
        double start;
        const char* label;
    };
    // The ellipse at 9.999 seconds reads 00:09.99, so hundredths are cut off and not rounded;
    // rounding would show 10 seconds. The rectangle at 61.5 seconds carries into the minutes and
    // reads 01:01.50.
    const std::vector<Case> cases{{Kind::text, 0, "Text \u00B7 00:00.00"},
                                  {Kind::arrow, 3.25, "Arrow \u00B7 00:03.25"},
                                  {Kind::rectangle, 61.5, "Rectangle \u00B7 01:01.50"},
                                  {Kind::ellipse, 9.999, "Ellipse \u00B7 00:09.99"},
                                  {Kind::image, 1, "Image \u00B7 00:01.00"}};
    for (const Case& c : cases)
        EXPECT_EQ(RecorderLayersInspector::annotationLabel(c.kind, c.start), QString::fromUtf8(c.label)) << c.label;
    // A zoom region has no kind to name, but its start goes through the same timecode form as an
    // annotation's.
    EXPECT_EQ(RecorderLayersInspector::zoomLabel(3.25), QStringLiteral("Zoom \u00B7 00:03.25"));
}

TEST_F(LayersInspectorTest, AnEditWithoutLayersShowsTheTwoButtonsAndTheVolume)
{
    openTake();
    show();
    EXPECT_EQ(tab().addTextButton()->text(), QStringLiteral("Add text at playhead"));
    EXPECT_EQ(tab().importAudioButton()->text(), QStringLiteral("Import audio\u2026"));
    EXPECT_EQ(tab().volumeSlider()->title(), QStringLiteral("Source volume"));
    // With a newly opened take the source plays at its own level, a volume of 1, which reads as
    // 100%.
    EXPECT_EQ(tab().volumeSlider()->readout(), QStringLiteral("100%"));
    EXPECT_TRUE(tab().annotationRows().empty());
    EXPECT_TRUE(tab().audioRows().empty());
    EXPECT_TRUE(tab().zoomRows().empty());
}

TEST_F(LayersInspectorTest, RowsFollowTheModelInItsOrderWhateverChangesIt)
{
    openTake();
    show();
    const RecorderAnnotation arrow = annotation(Kind::arrow, 3.25, QStringLiteral("Look"));
    const RecorderAnnotation image = annotation(Kind::image, 1, QStringLiteral("Picture"));
    // Two layers with the same start read the same and are still two rows.
    const RecorderAnnotation twin = annotation(Kind::arrow, 3.25, QStringLiteral("Again"));
    // The sound is declared as a take without video, and its name is long enough that the row has
    // to shorten it on screen.
    const QUrl soundFile = addTake(QStringLiteral("a-sound-file-with-a-very-long-name-indeed.m4a"),
                                   Take().lasting(2).withoutVideo());
    const RecorderZoomRegion zoom{QUuid::createUuid(), 2, 4};
    addLayers({arrow, image, twin}, {sound(soundFile)}, {zoom});

    // The image starts at 1 second yet stays between the two arrows at 3.25, so the rows are not
    // sorted by time.
    EXPECT_EQ(annotationLabels(), (std::vector<QString>{QStringLiteral("Arrow \u00B7 00:03.25"),
                                                        QStringLiteral("Image \u00B7 00:01.00"),
                                                        QStringLiteral("Arrow \u00B7 00:03.25")}));
    ASSERT_EQ(tab().annotationRows().size(), 3u);
    // The first and third labels are identical, so the ids are what proves that each row stands
    // for its own layer.
    EXPECT_EQ(tab().annotationRows()[0].id, arrow.id);
    EXPECT_EQ(tab().annotationRows()[2].id, twin.id);
    EXPECT_EQ(tab().annotationRows()[0].text->toPlainText(), QStringLiteral("Look"));
    EXPECT_EQ(tab().annotationRows()[1].text->placeholderText(), QStringLiteral("Text"));
    ASSERT_EQ(tab().audioRows().size(), 1u);
    const ElidedLabel* name = tab().audioRows()[0].name;
    // text() still gives the whole name although the label is too narrow to paint it, so the
    // shortening affects the drawing and not the stored text.
    EXPECT_EQ(name->text(), QStringLiteral("a-sound-file-with-a-very-long-name-indeed.m4a"));
    // One line, narrower than the name, and its Remove button stays in the panel.
    EXPECT_LT(name->width(), name->fontMetrics().horizontalAdvance(name->text()));
    // Less than two line spacings means that the name did not wrap onto a second line to fit.
    EXPECT_LT(name->height(), 2 * name->fontMetrics().lineSpacing());
    EXPECT_TRUE(shown(tab().audioRows()[0].remove));
    EXPECT_LE(tab().audioRows()[0].remove->geometry().right(), tab().width());
    ASSERT_EQ(tab().zoomRows().size(), 1u);
    EXPECT_EQ(tab().zoomRows()[0].select->text(), QStringLiteral("Zoom \u00B7 00:02.00"));

    // An undo takes the layers away again; the rows go with them.
    undo();
    // Two undos are needed because addLayers wrote twice: the first takes back the zoom region,
    // the second the annotations and the sound together.
    undo();
    EXPECT_TRUE(tab().zoomRows().empty());
    EXPECT_TRUE(tab().annotationRows().empty());
    EXPECT_TRUE(tab().audioRows().empty());

    // A layer added from the tab's own button shows up too.
    click(tab().addTextButton());
    // The click is followed by no wait, so the new row has to be there as soon as the button's
    // handler returns.
    ASSERT_EQ(tab().annotationRows().size(), 1u);
    EXPECT_EQ(tab().annotationRows()[0].id, model().renderOptions().annotations.front().id);
}

TEST_F(LayersInspectorTest, SelectingARowSelectsOnlyItAndSeeksToItsStartWithoutPlaying)
{
    openTake();
    const RecorderAnnotation arrow = annotation(Kind::arrow, 3.25, QStringLiteral("Look"));
    const RecorderZoomRegion zoom{QUuid::createUuid(), 1.5, 3};
    // The arrow is the second annotation, so a row that selected the first layer regardless of its
    // own id would be caught.
    addLayers({annotation(Kind::text, 0.5, QStringLiteral("Other")), arrow}, {}, {zoom});
    show();

    struct Case {
        const char* name;
        // The button is looked up when the case runs and not when the table is built, because a
        // row's widgets may have been replaced by then.
        std::function<QPushButton*()> row;
        double start;
        std::optional<QUuid> annotation;
        std::optional<QUuid> zoom;
    };
    // Each case expects one id and leaves the other selection empty, so picking an annotation must
    // clear the zoom selection and the other way round.
    const std::vector<Case> cases{
        {"annotation", [&] { return tab().annotationRows()[1].select; }, 3.25, arrow.id, std::nullopt},
        {"zoom region", [&] { return tab().zoomRows()[0].select; }, 1.5, std::nullopt, zoom.id},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All four selections are filled with new ids that belong to no layer. Without this an
        // empty selection at the end could simply have been empty from the start.
        model().setSelectedCaptionID(QUuid::createUuid());
        model().setSelectedAudioID(QUuid::createUuid());
        model().setSelectedZoomID(QUuid::createUuid());
        model().setSelectedAnnotationID(QUuid::createUuid());
        // The playhead is parked at 5 seconds, away from both 3.25 and 1.5, so each click has to
        // move it.
        model().seek(5, false);
        ASSERT_TRUE(waitUntilIdle());

        click(c.row());
        // The seek is waited for because it may finish after the click returns, and the position
        // is compared with a small tolerance because it is a floating point time.
        ASSERT_TRUE(waitFor([&] { return std::abs(model().playhead() - c.start) < 1e-6; }));
        EXPECT_EQ(model().selectedAnnotationID(), c.annotation);
        EXPECT_EQ(model().selectedZoomID(), c.zoom);
        EXPECT_EQ(model().selectedCaptionID(), std::nullopt);
        EXPECT_EQ(model().selectedAudioID(), std::nullopt);
        // Leaves some time after the seek, so that playback starting late would be noticed too.
        spin(50);
        EXPECT_FALSE(model().isPlaying());
    }
}

TEST_F(LayersInspectorTest, TypingChangesOnlyThatAnnotationsTextAndIsOneUndoStep)
{
    openTake();
    const RecorderAnnotation first = annotation(Kind::text, 0.5, QStringLiteral("Keep"));
    const RecorderAnnotation second = annotation(Kind::ellipse, 2, QStringLiteral("Old"));
    addLayers({first, second});
    show();

    // The same field is used for the whole spell of typing, so the row must outlive the model
    // changes that its own keystrokes cause. Rebuilding it on each change would destroy the field
    // and its cursor.
    RecorderLayerTextField* field = tab().annotationRows()[1].text;
    field->moveCursor(QTextCursor::End);
    type(field, QStringLiteral(" one"));
    // The text is already stored while the field still counts as being typed in: the model follows
    // every keystroke, and only the undo step waits for the end of the spell.
    EXPECT_TRUE(field->typing());
    EXPECT_EQ(storedText(1), QStringLiteral("Old one"));
    // The rest of the value is as it was: only the text of that id changed.
    RecorderAnnotation expected = second;
    expected.text = QStringLiteral("Old one");
    // Comparing the complete list covers the untouched first layer as well as the start, end, kind
    // and id of the edited one.
    EXPECT_EQ(model().renderOptions().annotations, (std::vector<RecorderAnnotation>{first, expected}));
    // Leaving the field closes the spell. It has to come before the undo, which is meant to take
    // back a finished step.
    leave(field);
    EXPECT_FALSE(field->typing());
    ASSERT_TRUE(waitUntilIdle());

    // Four keystrokes, one step.
    undo();
    EXPECT_EQ(model().renderOptions().annotations, (std::vector<RecorderAnnotation>{first, second}));
    // The row is fetched again instead of reusing the field from above, since the undo may have
    // given the list new widgets.
    EXPECT_EQ(tab().annotationRows()[1].text->toPlainText(), QStringLiteral("Old"));
}

TEST_F(LayersInspectorTest, ATextStaysWithinTwoThousandAndFortyEightBytesOfUtf8)
{
    openTake();
    show();
    struct Case {
        const char* name;
        QString before;
        QString typed;
        QString stored;
    };
    // An ASCII letter takes one byte in UTF-8, so this text is one byte short of the limit.
    const QString ascii2047(2047, QLatin1Char('a'));
    // U+00E9 takes two bytes in UTF-8, so this text has 2,046 bytes. One more letter makes exactly
    // 2,048 and the next would make 2,050.
    const QString twoByte1023(1023, QChar(0x00E9));
    // The limit counts bytes, not characters: the accepted two-byte text is only 1,024 characters
    // long. In the last case 2,047 bytes plus two would be 2,049, so the letter is refused whole
    // and the text keeps its 2,047 bytes.
    const std::vector<Case> cases{
        {"the 2,048th byte is taken", ascii2047, QStringLiteral("b"), ascii2047 + QStringLiteral("b")},
        {"a 2,049th byte is not", ascii2047 + QStringLiteral("b"), QStringLiteral("c"),
         ascii2047 + QStringLiteral("b")},
        {"the 1,024th two-byte letter is taken", twoByte1023, QString(QChar(0x00E9)), twoByte1023 + QChar(0x00E9)},
        {"a 1,025th is not", twoByte1023 + QChar(0x00E9), QString(QChar(0x00E9)), twoByte1023 + QChar(0x00E9)},
        {"a two-byte letter after 2,047 bytes is not", ascii2047, QString(QChar(0x00E9)), ascii2047},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case puts in a new annotation in place of the last one, so the field has to be
        // looked up after this call.
        addLayers({annotation(Kind::text, 1, c.before)});
        RecorderLayerTextField* field = tab().annotationRows().at(0).text;
        // New text goes in at the cursor, and the expected values assume that it lands at the end.
        field->moveCursor(QTextCursor::End);
        type(field, c.typed);
        EXPECT_EQ(storedText(0), c.stored);
        // The field shows what is stored.
        EXPECT_EQ(field->toPlainText(), c.stored);
        // Ends this spell of typing before the next case replaces the layer under the field.
        leave(field);
    }
}

TEST_F(LayersInspectorTest, RemovingDropsOnlyThatLayerAndKeepsTheSelections)
{
    openTake();
    const RecorderAnnotation a = annotation(Kind::text, 0.5, QStringLiteral("A"));
    const RecorderAnnotation b = annotation(Kind::arrow, 1, QStringLiteral("B"));
    const RecorderAnnotation c = annotation(Kind::rectangle, 2, QStringLiteral("C"));
    const QUrl soundFile = addTake(QStringLiteral("sound.m4a"), Take().lasting(2).withoutVideo());
    // Both regions use the same file with the same times and volume, so removing by anything other
    // than the id could drop the wrong one or both.
    const RecorderAudioRegion s1 = sound(soundFile);
    const RecorderAudioRegion s2 = sound(soundFile);
    const RecorderZoomRegion z1{QUuid::createUuid(), 1, 2};
    const RecorderZoomRegion z2{QUuid::createUuid(), 3, 4};
    addLayers({a, b, c}, {s1, s2}, {z1, z2});
    show();
    model().setSelectedAnnotationID(b.id);

    // The middle row is removed, which shows both that its neighbours stay and that they keep
    // their order.
    click(tab().annotationRows()[1].remove);
    EXPECT_EQ(model().renderOptions().annotations, (std::vector<RecorderAnnotation>{a, c}));
    // The removed layer was the selected one, and the selection still holds its id. Code that
    // reads the selection must therefore expect an id with no layer behind it.
    EXPECT_EQ(model().selectedAnnotationID(), b.id);
    ASSERT_EQ(tab().annotationRows().size(), 2u);

    click(tab().audioRows()[0].remove);
    ASSERT_EQ(model().renderOptions().audioTracks.size(), 1u);
    // The first sound was removed, so the survivor has to be the second, which its id confirms.
    EXPECT_EQ(model().renderOptions().audioTracks.front().id, s2.id);

    click(tab().zoomRows()[1].remove);
    // The removal is allowed to settle before the regions and rows are read.
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(model().zoomRegions().size(), 1u);
    EXPECT_EQ(model().zoomRegions().front().id, z1.id);
    EXPECT_EQ(tab().zoomRows().size(), 1u);
}

TEST_F(LayersInspectorTest, TheVolumeReadsInPercentAndADragIsOneUndoStep)
{
    openTake();
    show();
    RecorderValueSlider* volume = tab().volumeSlider();
    struct Case {
        double volume;
        const char* readout;
    };
    // The readout is the stored factor times one hundred. The 0.5 row comes last because it is the
    // volume that the undo after the drag has to bring back.
    for (const Case& c : std::vector<Case>{{1.0, "100%"}, {0, "0%"}, {2.0, "200%"}, {0.5, "50%"}}) {
        RecorderRenderOptions options = model().renderOptions();
        options.sourceVolume = c.volume;
        model().setRenderOptions(options);
        // The readout is checked straight after the write, so the slider has to follow the model's
        // change without a wait.
        EXPECT_EQ(volume->readout(), QString::fromUtf8(c.readout)) << c.volume;
    }
    ASSERT_TRUE(waitUntilIdle());

    QSlider* slider = volume->slider();
    // Setting the slider down makes QSlider report a press, so the value changes that follow
    // belong to one drag and not to separate key presses.
    slider->setSliderDown(true);
    slider->setValue(slider->maximum());
    // The model takes the new volume while the slider is still held, so the change takes effect
    // during the drag.
    EXPECT_DOUBLE_EQ(model().renderOptions().sourceVolume, 2.0);
    // A stop on the way makes the drag write several different volumes, which all have to fall
    // into one undo step.
    slider->setValue(slider->maximum() / 4);
    slider->setValue(slider->minimum());
    EXPECT_DOUBLE_EQ(model().renderOptions().sourceVolume, 0.0);
    // Letting go ends the drag and with it the undo step; without the release the undo below would
    // meet an open one.
    slider->setSliderDown(false);
    ASSERT_TRUE(waitUntilIdle());

    // A single undo goes past 0, the quarter position and 2.0 back to 0.5, the volume before the
    // slider was pressed.
    undo();
    EXPECT_DOUBLE_EQ(model().renderOptions().sourceVolume, 0.5);
    EXPECT_EQ(volume->readout(), QStringLiteral("50%"));
}
