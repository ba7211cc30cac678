// The export menu: its title and enabled state follow the editor's work and
// trim, its two choices write the edit's export settings (checked as they
// stand), and "Export MP4…" asks for the destination.

#include "platform/memory/MemoryMediaFileEncoder.h"
#include "recorder/editing/VideoEditModelFixture.h"
#include "recorder/editor/RecorderExportButton.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::test;

namespace {

using Resolution = RecorderExportSettings::Resolution;
using FrameRate = RecorderExportSettings::FrameRate;

// Tests the export button against the model it is built over: menu actions are triggered, the
// model's settings and state are read, and changes made in the model are looked for in the title,
// ticks and enabled state. The in-memory encoder is installed before each test, so an export
// writes through it and can be held up at will. The button is made at its first use, before or
// after a take is loaded as the test needs. The order of the teardown matters, since background
// work may still use the encoder.
class ExportButtonTest : public testing::Test, protected VideoEditModelFixture {
protected:
    void SetUp() override { services().encoder = &m_encoder; }
    void TearDown() override
    {
        // The button goes before the model it was built over, and the model before the wait for
        // its work.
        m_button.reset();
        releaseModel();
        // The encoder is a member of this class and is destroyed before the bench's own members,
        // so no job in the pool may still be running by then.
        pool().waitForDone();
    }

    RecorderExportButton& button()
    {
        // Built on first use: a test that calls this before loadTake() gets a button that has to
        // notice the load.
        if (!m_button)
            m_button = std::make_unique<RecorderExportButton>(model());
        return *m_button;
    }
    // Hides the bench's function of the same name, hence the qualified call. A failed ASSERT
    // leaves this helper but not the test that called it.
    void loadTake() { ASSERT_TRUE(VideoEditModelFixture::loadTake(addTake(QStringLiteral("demo.mov")))); }
    static QAction* item(QMenu* menu, const QString& text)
    {
        // The first action whose whole text matches, or null when there is none.
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    static QStringList labels(QMenu* menu)
    {
        QStringList texts;
        for (QAction* action : menu->actions())
            texts << action->text();
        return texts;
    }
    // Returns every ticked entry, so a comparison with a list of one also shows that no second
    // entry is ticked.
    static QStringList checked(QMenu* menu)
    {
        QStringList texts;
        for (QAction* action : menu->actions())
            if (action->isChecked())
                texts << action->text();
        return texts;
    }
    bool exportItemEnabled() { return button().exportAction()->isEnabled(); }
    std::size_t saveRequests()
    {
        std::size_t count = 0;
        // The comparison adds 1 for a save panel and 0 for any other request.
        for (const auto& request : panels().requests())
            count += request.kind == ScriptedVideoEditPanels::Kind::save;
        return count;
    }

    MemoryMediaFileEncoder m_encoder;
    std::unique_ptr<RecorderExportButton> m_button;
};

} // namespace

TEST_F(ExportButtonTest, TheMenuOffersTheTwoChoicesAndTheExport)
{
    EXPECT_EQ(button().toolTip(), QStringLiteral("Export the edited timeline as a new MP4 copy"));
    const QList<QAction*> items = button().menu()->actions();
    // Asserted because the three entries are indexed below. The first two open the submenus, the
    // last starts the export.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Resolution"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("Frame rate"));
    EXPECT_EQ(items[2]->text(), QStringLiteral("Export MP4\u2026"));
    EXPECT_EQ(labels(button().resolutionMenu()),
              (QStringList{QStringLiteral("Source"), QStringLiteral("1080p"), QStringLiteral("720p")}));
    EXPECT_EQ(labels(button().frameRateMenu()),
              (QStringList{QStringLiteral("Source"), QStringLiteral("30 fps"), QStringLiteral("60 fps")}));
}

TEST_F(ExportButtonTest, NothingLoadedDisablesTheMenuAndItsExport)
{
    EXPECT_EQ(button().text(), QStringLiteral("Export"));
    EXPECT_FALSE(button().isEnabled());
    // The action has its own enabled state, apart from the button's, so both are checked here and
    // in the tests below.
    EXPECT_FALSE(exportItemEnabled());
    loadTake();
    EXPECT_TRUE(button().isEnabled());
    EXPECT_TRUE(exportItemEnabled());
}

// The states that must keep an export from starting, apart from an export already under way, which
// has its own test because it changes the title.
enum class Blocker { invalidTrim, choosingDestination, loading, processingMotion };

struct BlockerCase {
    const char* name;
    Blocker blocker;
};

// Adds the parameter to the fixture, so that the cases share its helpers and teardown.
class ExportButtonBlocked : public ExportButtonTest, public testing::WithParamInterface<BlockerCase> {};

TEST_P(ExportButtonBlocked, TheMenuIsDisabledAndItsTitleStaysExport)
{
    loadTake();
    // Enabled before the blocker is applied, so the disabled state below is the blocker's doing.
    ASSERT_TRUE(button().isEnabled());
    switch (GetParam().blocker) {
    case Blocker::invalidTrim:
        // Shorter than a tenth of a second.
        model().setTrimEnd(model().trimStart() + 0.05);
        ASSERT_FALSE(model().validTrim());
        break;
    case Blocker::choosingDestination:
        // The held panel stays unanswered, which keeps the model choosing until the test ends.
        panels().holdNext();
        model().chooseExportDestination();
        ASSERT_TRUE(model().choosingDestination());
        break;
    case Blocker::loading:
        model().load(addTake(QStringLiteral("other.mov"), Take().lasting(4)));
        // Checked straight after the call, while the second take is still being loaded.
        ASSERT_TRUE(model().loading());
        break;
    case Blocker::processingMotion:
        model().addZoomRegion();
        // Likewise checked before the new region's motion work can finish.
        ASSERT_TRUE(model().processingMotion());
        break;
    }
    EXPECT_FALSE(button().isEnabled());
    EXPECT_FALSE(exportItemEnabled());
    EXPECT_EQ(button().text(), QStringLiteral("Export"));
}

// The last argument names each case in the test's output. GoogleTest takes letters, digits and
// underscores there, and the names have to differ.
INSTANTIATE_TEST_SUITE_P(Blockers, ExportButtonBlocked,
                         testing::Values(BlockerCase{"InvalidTrim", Blocker::invalidTrim},
                                         BlockerCase{"ChoosingDestination", Blocker::choosingDestination},
                                         BlockerCase{"Loading", Blocker::loading},
                                         BlockerCase{"ProcessingMotion", Blocker::processingMotion}),
                         [](const testing::TestParamInfo<BlockerCase>& info) { return std::string(info.param.name); });

TEST_F(ExportButtonTest, DuringAnExportTheTitleSaysSoAndTheMenuIsDisabled)
{
    loadTake();
    // The encoder takes nothing until the test lets it.
    MemoryMediaFileEncoder::Behaviour held = m_encoder.behaviour();
    // Changed on a copy of the present behaviour, so its other settings stay as they are.
    held.ready = false;
    m_encoder.setBehaviour(held);
    panels().answerNextSave(urlOf(QStringLiteral("Exported.mp4")));
    button().exportAction()->trigger();
    // The export starts some time after the trigger, and with the encoder held it cannot finish
    // before the checks below.
    ASSERT_TRUE(waitFor([&] { return model().exporting(); }));
    EXPECT_EQ(button().text(), QStringLiteral("Exporting\u2026"));
    EXPECT_FALSE(button().isEnabled());
    EXPECT_FALSE(exportItemEnabled());

    // Cancelled, the export ends and the menu is back.
    model().cancelCurrentWork();
    // The encoder is still not ready, so the cancelling has to end the export without waiting for
    // it to take more.
    ASSERT_TRUE(waitFor([&] { return !model().exporting(); }, 10000));
    EXPECT_EQ(button().text(), QStringLiteral("Export"));
    EXPECT_TRUE(button().isEnabled());
}

TEST_F(ExportButtonTest, ExportAsksForTheDestination)
{
    loadTake();
    // Without an answer the model stays in its choosing state, which the last line can then check.
    panels().holdNext();
    button().exportAction()->trigger();
    EXPECT_EQ(saveRequests(), 1u);
    EXPECT_TRUE(model().choosingDestination());
}

TEST_F(ExportButtonTest, ChosenResolutionAndFrameRateAreKeptInTheEditAndShownChecked)
{
    loadTake();
    // Kept whole, to show at the end that the two choices changed no other field.
    const RecorderExportSettings before = model().exportSettings();
    EXPECT_EQ(checked(button().resolutionMenu()), QStringList{QStringLiteral("Source")});
    EXPECT_EQ(checked(button().frameRateMenu()), QStringList{QStringLiteral("Source")});

    // Two triggers make two edits, which the undo below relies on.
    item(button().resolutionMenu(), QStringLiteral("720p"))->trigger();
    item(button().frameRateMenu(), QStringLiteral("60 fps"))->trigger();
    EXPECT_EQ(model().exportSettings().resolution, Resolution::p720);
    EXPECT_EQ(model().exportSettings().frameRate, FrameRate::fps60);
    EXPECT_EQ(checked(button().resolutionMenu()), QStringList{QStringLiteral("720p")});
    EXPECT_EQ(checked(button().frameRateMenu()), QStringList{QStringLiteral("60 fps")});
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(model().canUndo());
    EXPECT_TRUE(model().hasUnsavedChanges());
    // In the project the edit saves.
    EXPECT_EQ(model().currentProject().exportSettings.resolution, Resolution::p720);
    EXPECT_EQ(model().currentProject().exportSettings.frameRate, FrameRate::fps60);

    // The other fields are untouched.
    RecorderExportSettings expected = before;
    expected.resolution = Resolution::p720;
    expected.frameRate = FrameRate::fps60;
    EXPECT_EQ(model().exportSettings(), expected);

    // Undone, the menu shows the old choice again.
    model().undoProjectEdit();
    ASSERT_TRUE(waitUntilIdle());
    // One undo takes back the last edit alone: the frame rate returns from 60 fps to Source, while
    // the resolution, chosen before it, stays at 720p.
    EXPECT_EQ(checked(button().frameRateMenu()), QStringList{QStringLiteral("Source")});
    EXPECT_EQ(checked(button().resolutionMenu()), QStringList{QStringLiteral("720p")});
}

TEST_F(ExportButtonTest, ChoosingTheSelectedValueRecordsNoEdit)
{
    loadTake();
    // Source is already ticked, so the trigger asks for the value the edit has and must leave
    // nothing to undo or save.
    item(button().resolutionMenu(), QStringLiteral("Source"))->trigger();
    item(button().frameRateMenu(), QStringLiteral("Source"))->trigger();
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_FALSE(model().canUndo());
    EXPECT_FALSE(model().hasUnsavedChanges());
    // Triggering a checkable action on its own would take its tick away, so it is checked that the
    // tick stays.
    EXPECT_EQ(checked(button().resolutionMenu()), QStringList{QStringLiteral("Source")});
}
