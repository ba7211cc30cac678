// "Open a video…": an open panel for one video, whose choice the editor
// loads after it has asked about unsaved edits; nothing while it is busy.

#include "platform/SystemAppearance.h"
#include "recorder/editing/VideoEditModelFixture.h"
#include "recorder/editor/RecorderImportButton.h"
#include "recorder/editor/kit/RecorderCaptureButtonStyle.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::test;

namespace {

// Clicks the import button against scripted panels, then checks which panels were requested and
// which take the model holds. Answers are queued on panels() before the click, or the panel is
// held and answered later, which opens a gap in which the editor's state can change. Loads end
// asynchronously, so the tests wait for idle before they read the source. The widget is built on
// the first call of import(), so a test can prepare the model before the button exists.
class ImportButtonTest : public testing::Test, protected VideoEditModelFixture {
protected:
    void TearDown() override
    {
        // The widget was given the model, so it is destroyed while the model still exists. The
        // pool is waited on last, so that no job is still running when the fixture goes.
        m_import.reset();
        releaseModel();
        pool().waitForDone();
    }

    RecorderImportButton& import()
    {
        // Built once per test: choosingFile() read after click() therefore speaks of the button
        // that was clicked.
        if (!m_import) {
            m_import = std::make_unique<RecorderImportButton>(model(), &panels(), m_appearance);
            m_import->resize(240, 60);
            m_import->show();
        }
        return *m_import;
    }
    void click() { QTest::mouseClick(import().button(), Qt::LeftButton); }
    // The current take, with one unsaved edit.
    QUrl openEdited()
    {
        const QUrl take = addTake(QStringLiteral("current.mov"));
        // EXPECT, not ASSERT: gtest's ASSERT macros return without a value, which does not compile
        // in a function returning QUrl. After a failure here the calling test still goes on.
        EXPECT_TRUE(loadTake(take));
        model().setStyle(VideoEditStyle::graphite);
        EXPECT_TRUE(waitUntilIdle());
        EXPECT_TRUE(model().hasUnsavedChanges());
        return take;
    }
    // Gives the requests of one kind in the order they were made, so an empty result means that no
    // such panel has been asked for up to now.
    std::vector<ScriptedVideoEditPanels::Request> requestsOf(ScriptedVideoEditPanels::Kind kind)
    {
        std::vector<ScriptedVideoEditPanels::Request> found;
        for (const auto& request : panels().requests())
            if (request.kind == kind)
                found.push_back(request);
        return found;
    }

    MemorySystemAppearance m_appearance;
    std::unique_ptr<RecorderImportButton> m_import;
};

} // namespace

TEST_F(ImportButtonTest, TheButtonReadsOpenAVideoWithItsIdentifier)
{
    EXPECT_EQ(import().button()->text(), QStringLiteral("Open a video\u2026"));
    EXPECT_EQ(import().button()->objectName(), QStringLiteral("recorder.import"));
}

TEST_F(ImportButtonTest, TheChosenVideoLoadsIntoAnEditorWithoutEdits)
{
    const QUrl movie = addTake(QStringLiteral("Imported.mov"), Take().lasting(4));
    panels().answerNextOpen(movie);
    click();

    // Read without waiting: the open panel has to be requested by the time the click returns.
    const auto opens = requestsOf(ScriptedVideoEditPanels::Kind::open);
    ASSERT_EQ(opens.size(), 1u);
    // Movies only: every video type there is.
    EXPECT_EQ(opens.front().file.mimeTypes, QStringList{QStringLiteral("video/*")});
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(model().source(), std::optional<QUrl>(movie));
    EXPECT_DOUBLE_EQ(model().duration(), 4);
    // No edits, no question.
    EXPECT_TRUE(requestsOf(ScriptedVideoEditPanels::Kind::question).empty());
}

TEST_F(ImportButtonTest, ACancelledPanelChangesNothing)
{
    const QUrl take = addTake(QStringLiteral("current.mov"));
    ASSERT_TRUE(loadTake(take));
    click(); // nothing scripted: the panel is cancelled
    ASSERT_TRUE(waitUntilIdle());
    // One request shows that the click did reach the panel, so the unchanged source comes from the
    // cancellation and not from a missed click.
    EXPECT_EQ(requestsOf(ScriptedVideoEditPanels::Kind::open).size(), 1u);
    EXPECT_FALSE(import().choosingFile());
    EXPECT_EQ(model().source(), std::optional<QUrl>(take));
    EXPECT_TRUE(requestsOf(ScriptedVideoEditPanels::Kind::question).empty());
}

TEST_F(ImportButtonTest, ThePanelIsShowingUntilItAnswers)
{
    // Held, the panel stays unanswered after the click, which makes the choosing state observable.
    // The empty answer below then counts as a cancellation.
    panels().holdNext();
    click();
    EXPECT_TRUE(import().choosingFile());
    panels().answerHeld(std::nullopt);
    spin(20);
    EXPECT_FALSE(import().choosingFile());
}

struct UnsavedCase {
    // Becomes the suffix of the test's name, so it has to be unique and made of characters gtest
    // accepts there.
    const char* name;
    std::optional<int> answer; // the question's button: 0 save, 1 cancel, 2 discard
    bool loadsTheChoice;
};

class ImportOverUnsavedEdits : public ImportButtonTest, public testing::WithParamInterface<UnsavedCase> {};

TEST_P(ImportOverUnsavedEdits, TheEditorAsksFirstAndLoadsOnlyWhenAllowed)
{
    const QUrl current = openEdited();
    const QUrl movie = addTake(QStringLiteral("Imported.mov"), Take().lasting(4));
    // All three answers are queued up front, because one click runs the whole chain: open panel,
    // question and, for "Save Project", the save panel.
    panels().answerNextOpen(movie);
    panels().answerNextQuestion(GetParam().answer);
    // "Save Project" on an untitled edit asks where; that panel is cancelled.
    panels().answerNextSave(std::nullopt);
    click();
    ASSERT_TRUE(waitUntilIdle());
    // The chain can pass through idle between two steps. The spin lets a queued step start, and
    // the second wait covers a load begun by it.
    spin(20);
    ASSERT_TRUE(waitUntilIdle());

    const auto questions = requestsOf(ScriptedVideoEditPanels::Kind::question);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions.front().question.message, QStringLiteral("Save changes to this recording?"));
    EXPECT_EQ(questions.front().question.informativeText,
              QStringLiteral("Your original media is safe. Save a project to keep the edits."));
    // The order counts, because the scripted answer is an index into this list: 2 is "Discard
    // Changes", the one case here that loads the movie.
    const QStringList buttons{QStringLiteral("Save Project"), QStringLiteral("Cancel"),
                              QStringLiteral("Discard Changes")};
    EXPECT_EQ(questions.front().question.buttons, buttons);
    EXPECT_EQ(model().source(), std::optional<QUrl>(GetParam().loadsTheChoice ? movie : current));
    if (!GetParam().loadsTheChoice) {
        // The edit is still there.
        EXPECT_EQ(model().style(), VideoEditStyle::graphite);
        EXPECT_TRUE(model().hasUnsavedChanges());
    }
}

// SaveCancelled, for example, answers 0 and then meets the cancelled save panel, so nothing was
// saved and the current take stays with its edit.
INSTANTIATE_TEST_SUITE_P(Answers, ImportOverUnsavedEdits,
                         testing::Values(UnsavedCase{"Cancel", 1, false}, UnsavedCase{"Dismissed", std::nullopt, false},
                                         UnsavedCase{"SaveCancelled", 0, false},
                                         UnsavedCase{"DiscardChanges", 2, true}),
                         [](const testing::TestParamInfo<UnsavedCase>& info) { return std::string(info.param.name); });

TEST_F(ImportButtonTest, ABusyEditorDisablesTheButtonAndOpensNoPanel)
{
    ASSERT_TRUE(loadTake(addTake(QStringLiteral("current.mov"))));
    EXPECT_TRUE(import().button()->isEnabled());
    // load() is called directly and returns with the load still under way, which is the busy state
    // needed here. The button already exists by then, so it has to follow the change.
    model().load(addTake(QStringLiteral("other.mov"), Take().lasting(4)));
    ASSERT_TRUE(model().loading());
    EXPECT_FALSE(import().button()->isEnabled());
    click();
    EXPECT_TRUE(requestsOf(ScriptedVideoEditPanels::Kind::open).empty());
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(import().button()->isEnabled());
}

TEST_F(ImportButtonTest, AChoiceArrivingWhileTheEditorIsBusyDoesNothingAndAsksNothing)
{
    // The take is edited on purpose: without edits no question would come anyway, and its absence
    // below would prove nothing.
    openEdited();
    panels().holdNext();
    click();
    // Meanwhile the editor started loading another take.
    const QUrl other = addTake(QStringLiteral("other.mov"), Take().lasting(4));
    model().load(other);
    ASSERT_TRUE(model().loading());
    // The answer arrives during the load of other.mov. It has to be dropped, not kept for later,
    // so the source after idle is still other.mov.
    panels().answerHeld(addTake(QStringLiteral("Imported.mov"), Take().lasting(5)));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(requestsOf(ScriptedVideoEditPanels::Kind::question).empty());
    EXPECT_EQ(model().source(), std::optional<QUrl>(other));
}
