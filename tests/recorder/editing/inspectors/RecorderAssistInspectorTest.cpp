// The Intelligence tab over an editing model and a scripted text
// recogniser: the scan button's label and enabling, the progress row and its
// Cancel, the notes, the status line, the moment list in the model's order,
// jumps that seek without playing to where the edit shows the moment, focus
// buttons up to twelve focus points, and moments the scenes cut out.

#include "InspectorTabBench.h"

#include "recorder/editing/ScriptedTextScan.h"
#include "recorder/editing/inspectors/RecorderAssistInspector.h"
#include "recorder/editing/scenes/VideoEditSceneBench.h"
#include "widgets/kit/DeskToolActionStyle.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace pierlane;
using namespace pierlane::test;

namespace {

// The analysis is a member here while the model belongs to the base class, and C++ destroys
// members before bases. The destructor therefore releases the model itself, or the model would
// outlive the analysis it was given through services().
class AssistInspectorTest : public InspectorTabBench<RecorderAssistInspector> {
protected:
    // Members are built before the constructor's body runs, so the pointer refers to a finished
    // analysis.
    AssistInspectorTest() { services().textAnalysis = &analysis; }
    ~AssistInspectorTest() override
    {
        // Recognitions still pending are cancelled first, while the recogniser, its script and the
        // analysis all exist.
        recognizer.cancelAll();
        releaseModel();
    }

    // Entry i is the number of text lines found in the i-th sampled frame, so {1, 0, 2, 0} makes
    // three moments from four frames.
    void scriptLines(std::vector<int> linesPerFrame) { lines.script(std::move(linesPerFrame)); }
    // Presses the scan button and waits for the scan's end.
    void scan()
    {
        // The model is already analysing when click returns. Without that, the wait below would be
        // met at once by the state from before the scan.
        click(tab().scanButton());
        ASSERT_TRUE(waitFor([this] { return !model().analyzingText(); }));
        ASSERT_TRUE(waitUntilIdle());
    }
    // Folds a focus button's text and its enabled state into one string, so one vector comparison
    // covers both for all rows: "Added (off)" is a disabled button, "Add focus" one that can be
    // pressed.
    std::vector<QString> focusLabels()
    {
        std::vector<QString> labels;
        for (const auto& row : tab().momentRows())
            labels.push_back(row.focus->text() + (row.focus->isEnabled() ? QString() : QStringLiteral(" (off)")));
        return labels;
    }

    // Declared first because the two members below take a reference to it: it is built before them
    // and destroyed after them.
    MemoryTextRecognizer recognizer;
    ScriptedTextLines lines{recognizer};
    RecorderTextAnalysis analysis{ScriptedTextLines::whiteFrames(), recognizer};
};

} // namespace

TEST(AssistInspectorTexts, TheListHeadingCountsTheMoments)
{
    EXPECT_EQ(RecorderAssistInspector::listHeadingText(3), QStringLiteral("Text moments \u00B7 3"));
    EXPECT_EQ(RecorderAssistInspector::listHeadingText(12), QStringLiteral("Text moments \u00B7 12"));
}

TEST_F(AssistInspectorTest, BeforeAnyScanTheButtonFindsMomentsOnceSomethingIsLoaded)
{
    // The tab is shown before a take exists, so the checks after openTake prove that a tab already
    // on screen follows the model.
    show();
    EXPECT_EQ(tab().scanButton()->text(), QStringLiteral("Find text moments"));
    EXPECT_EQ(tab().scanButton()->objectName(), QStringLiteral("recorder.assist.scan"));
    EXPECT_TRUE(tab().scanButton()->style().prominent);
    EXPECT_FALSE(tab().scanButton()->isEnabled()) << "nothing loaded";
    // shown() asks isVisibleTo the window, so it reports what was hidden inside the tab, whatever
    // the window's own state.
    EXPECT_FALSE(shown(tab().progressRow()));
    EXPECT_FALSE(shown(tab().statusLabel()));
    EXPECT_FALSE(shown(tab().divider()));
    EXPECT_FALSE(shown(tab().listHeading()));
    EXPECT_TRUE(tab().momentRows().empty());

    openTake();
    EXPECT_TRUE(tab().scanButton()->isEnabled());
    EXPECT_TRUE(shown(tab().scanButton()));
}

TEST_F(AssistInspectorTest, TheLongVideoNoteShowsAboveFiveMinutes)
{
    show();
    struct Case {
        double seconds;
        bool note;
    };
    // 300 s is exactly five minutes and still goes without the note. The last case returns to a
    // short take, which proves that the note goes away again.
    for (const Case& c : std::vector<Case>{{300, false}, {300.5, true}, {12, false}}) {
        ASSERT_TRUE(loadTake(addTake(QStringLiteral("take-%1.mp4").arg(c.seconds), Take().lasting(c.seconds))));
        EXPECT_EQ(shown(tab().longVideoNote()), c.note) << c.seconds;
    }
    // The label keeps its text while hidden: the last take loaded was the one of 12 s.
    EXPECT_EQ(tab().longVideoNote()->text(),
              QStringLiteral("For this longer video, Assist checks the first five minutes."));
}

TEST_F(AssistInspectorTest, AScanShowsItsProgressThenTheMomentsInTheModelsOrder)
{
    openTake(12);
    show();
    // The scan reads the take at 1.5, 4.5, 7.5 and 10.5 s.
    scriptLines({1, 0, 2, 0});
    // Clicked directly and not through scan(), which returns after the scan has ended, when the
    // progress row is gone.
    click(tab().scanButton());
    ASSERT_TRUE(model().analyzingText());
    EXPECT_TRUE(shown(tab().progressRow()));
    EXPECT_FALSE(shown(tab().scanButton()));
    // Indeterminate: it runs while the scan goes on.
    EXPECT_EQ(tab().progressIndicator()->maximum(), 0);
    ASSERT_TRUE(waitFor([this] { return !model().analyzingText(); }));
    ASSERT_TRUE(waitUntilIdle());

    EXPECT_FALSE(shown(tab().progressRow()));
    EXPECT_EQ(tab().scanButton()->text(), QStringLiteral("Scan again"));
    ASSERT_TRUE(shown(tab().statusLabel()));
    EXPECT_EQ(tab().statusLabel()->text(), QStringLiteral("Found 3 text moments in sampled frames."));
    EXPECT_EQ(tab().statusLabel()->objectName(), QStringLiteral("recorder.assist.status"));
    EXPECT_TRUE(shown(tab().divider()));
    EXPECT_EQ(tab().listHeading()->text(), QStringLiteral("Text moments \u00B7 3"));
    ASSERT_EQ(tab().momentRows().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Comparing ids row by row proves the order, which the count alone would not.
        EXPECT_EQ(tab().momentRows()[i].id, model().textMoments()[qsizetype(i)].id);
        EXPECT_EQ(tab().momentRows()[i].text->text(), model().textMoments()[qsizetype(i)].text);
    }
    EXPECT_EQ(tab().momentRows()[0].jump->text(), QStringLiteral("00:01.50"));
    EXPECT_EQ(tab().momentRows()[0].jump->accessibleName(), QStringLiteral("Jump to 00:01.50"));
    EXPECT_EQ(tab().momentRows()[0].jump->toolTip(), QStringLiteral("Jump to this text"));
    // The script's third frame, at 7.5 s, has two lines, so rows 1 and 2 both carry its time.
    EXPECT_EQ(tab().momentRows()[2].jump->text(), QStringLiteral("00:07.50"));
    EXPECT_EQ(tab().momentRows()[0].focus->toolTip(), QStringLiteral("Add camera focus around this text"));
    // The text can be selected and copied.
    EXPECT_TRUE(tab().momentRows()[0].text->textInteractionFlags() & Qt::TextSelectableByMouse);

    // A scan that finds nothing offers to find moments again beside its message.
    scriptLines({0, 0, 0, 0});
    // This second scan replaces the first one's results: the three rows go, and the button drops
    // "Scan again".
    scan();
    EXPECT_EQ(tab().scanButton()->text(), QStringLiteral("Find text moments"));
    EXPECT_EQ(tab().statusLabel()->text(), QStringLiteral("No readable text found in the sampled frames."));
    EXPECT_FALSE(shown(tab().listHeading()));
    EXPECT_TRUE(tab().momentRows().empty());
}

TEST_F(AssistInspectorTest, UnderReduceMotionTheProgressIndicatorRests)
{
    show();
    EXPECT_EQ(tab().progressIndicator()->maximum(), 0) << "running";
    // Of the four flags the second alone is set. QProgressBar runs its busy animation while
    // minimum and maximum are both 0, so a maximum above 0 stops the movement.
    appearance.set({false, true, false, false});
    EXPECT_GT(tab().progressIndicator()->maximum(), 0) << "a resting bar";
    appearance.set({});
    EXPECT_EQ(tab().progressIndicator()->maximum(), 0);
}

TEST_F(AssistInspectorTest, CancelEndsTheScanWithNoListAndNoStatus)
{
    openTake(12);
    show();
    scriptLines({1, 1, 1, 1});
    // A held recognition cannot finish by itself, so Cancel is sure to meet a running scan and not
    // one that has just ended.
    recognizer.setHoldsUntilCancelled(true);
    click(tab().scanButton());
    ASSERT_TRUE(recognizer.waitUntilHeld(5000));
    ASSERT_TRUE(shown(tab().progressRow()));

    click(tab().cancelButton());
    // Checked without a wait: the model has left the scan by the time the click's events are
    // delivered. What remains in the background is waited for at the end.
    EXPECT_FALSE(model().analyzingText());
    EXPECT_FALSE(shown(tab().progressRow()));
    EXPECT_TRUE(shown(tab().scanButton()));
    EXPECT_EQ(tab().scanButton()->text(), QStringLiteral("Find text moments"));
    EXPECT_FALSE(shown(tab().statusLabel()));
    EXPECT_FALSE(shown(tab().listHeading()));
    ASSERT_TRUE(waitUntilIdle());
}

TEST_F(AssistInspectorTest, JumpingSeeksWithoutPlayingWhereTheEditShowsTheMoment)
{
    // The take's 0...3 s and 6...12 s: its 3...6 s is cut out.
    ASSERT_TRUE(pierlane::test::openTake(*this, 12, QStringLiteral("cut.mp4"), {{0, 3}, {6, 12}}));
    show();
    scriptLines({1, 1, 1, 0});
    scan();
    ASSERT_EQ(tab().momentRows().size(), 3u);
    const auto& rows = tab().momentRows();
    EXPECT_EQ(rows[0].jump->text(), QStringLiteral("00:01.50"));
    // The frame at 4.5 s is in no scene: no time, nothing to press.
    EXPECT_EQ(rows[1].jump->text(), QStringLiteral("\u2014"));
    EXPECT_FALSE(rows[1].jump->isEnabled());
    EXPECT_FALSE(rows[1].focus->isEnabled());
    // The frame at 7.5 s plays 1.5 s into the second scene, at 4.5 s.
    EXPECT_EQ(rows[2].jump->text(), QStringLiteral("00:04.50"));
    EXPECT_EQ(rows[2].jump->accessibleName(), QStringLiteral("Jump to 00:04.50"));

    click(rows[2].jump);
    // The seek ends some time after the click, hence the wait, with a small tolerance for the
    // computed time.
    ASSERT_TRUE(waitFor([&] { return std::abs(model().playhead() - 4.5) < 1e-6; }));
    // Gives playback that would start late the time to show itself before the check.
    spin(50);
    EXPECT_FALSE(model().isPlaying());
    EXPECT_TRUE(model().motionFocusEdits().empty());
}

TEST_F(AssistInspectorTest, FocusButtonsStopAtTwelveFocusPoints)
{
    openTake(12);
    show();
    // Twelve moments: three lines in each of the four frames.
    scriptLines({3, 3, 3, 3});
    scan();
    ASSERT_EQ(tab().momentRows().size(), 12u);
    const QList<RecorderTextMoment> moments = model().textMoments();
    // Eleven points are added through the model, which leaves the twelfth, the one that reaches
    // the limit, to the button.
    for (int i = 0; i < 11; ++i) {
        model().applyTextMoment(moments[i]);
        ASSERT_TRUE(waitUntilIdle());
    }
    ASSERT_EQ(model().motionFocusEdits().size(), 11u);
    EXPECT_FALSE(shown(tab().limitNote()));
    std::vector<QString> expected(11, QStringLiteral("Added (off)"));
    expected.push_back(QStringLiteral("Add focus"));
    EXPECT_EQ(focusLabels(), expected);

    click(tab().momentRows()[11].focus);
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(model().motionFocusEdits().size(), 12u);
    // A focus point takes over the id of its moment. That is why the removal below can pass a
    // moment's id.
    EXPECT_EQ(model().motionFocusEdits().back().id, moments[11].id);
    ASSERT_TRUE(shown(tab().limitNote()));
    EXPECT_EQ(tab().limitNote()->text(),
              QStringLiteral("All 12 focus moments are in use. Remove one in Motion to add another."));
    EXPECT_EQ(focusLabels(), std::vector<QString>(12, QStringLiteral("Added (off)")));

    // Removing one in the motion section frees a place; the others stay added.
    model().removeMotionFocus(moments[0].id);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_FALSE(shown(tab().limitNote()));
    expected = std::vector<QString>(12, QStringLiteral("Added (off)"));
    expected[0] = QStringLiteral("Add focus");
    EXPECT_EQ(focusLabels(), expected);
    click(tab().momentRows()[0].focus);
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(model().motionFocusEdits().size(), 12u);

    // A moment of a new scan finds every place taken.
    scriptLines({1, 0, 0, 0});
    scan();
    ASSERT_EQ(tab().momentRows().size(), 1u);
    EXPECT_EQ(focusLabels(), std::vector<QString>{QStringLiteral("Add focus (off)")});
    EXPECT_TRUE(shown(tab().limitNote()));
    // The limit concerns focus points, so jumping still works.
    EXPECT_TRUE(tab().momentRows()[0].jump->isEnabled());
}

TEST_F(AssistInspectorTest, WhileTheEditorIsBusyTheScanAndEveryRowAreDisabled)
{
    openTake(12);
    show();
    scriptLines({1, 1, 0, 0});
    scan();
    ASSERT_EQ(tab().momentRows().size(), 2u);

    // The export's save panel stays open: the editor is choosing a destination.
    panels().holdNext();
    model().chooseExportDestination();
    ASSERT_TRUE(model().isBusy());
    EXPECT_FALSE(tab().scanButton()->isEnabled());
    for (const auto& row : tab().momentRows()) {
        EXPECT_FALSE(row.jump->isEnabled());
        EXPECT_FALSE(row.focus->isEnabled());
    }

    panels().answerHeld(std::nullopt);
    ASSERT_TRUE(waitFor([this] { return !model().isBusy(); }));
    EXPECT_TRUE(tab().scanButton()->isEnabled());
    for (const auto& row : tab().momentRows()) {
        EXPECT_TRUE(row.jump->isEnabled());
        EXPECT_TRUE(row.focus->isEnabled());
    }
}
