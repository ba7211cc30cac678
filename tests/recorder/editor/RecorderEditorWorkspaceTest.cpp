// The editor workspace: the tab rail, following layer selections, docking
// or floating the inspector panel by width, and the canvas controls.

#include "recorder/editor/RecorderEditorWorkspace.h"

#include "recorder/editing/inspectors/RecorderContextInspector.h"
#include "recorder/editor/EditorFrameFixture.h"
#include "recorder/editor/RecorderEditorTransport.h"
#include "recorder/editor/RecorderLayerTimeline.h"
#include "recorder/editor/kit/RecorderIconButton.h"

#include <QComboBox>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

namespace pierlane {
namespace {

using Tab = RecorderInspectorTab;

// Checks the workspace from three sides: the user's clicks on the rail and canvas controls, layer
// selections made in the model, and the host's calls and resizes. All of them meet in two pieces
// of state, the chosen tab and whether the inspector is shown, which are kept apart so that a
// hidden panel remembers its tab. While it is hidden, inspectorPanel() is null. The workspace is
// built at the first call of workspace(), so whether that comes before or after a load or a
// selection is part of what a test checks.
class RecorderEditorWorkspaceTest : public testing::Test, protected test::EditorFrameFixture {
protected:
    // The arguments count at the first call alone; later calls return the same workspace, whatever
    // they pass. The canvas argument is evaluated every time, though, so once the workspace exists
    // it is null, or each call would leave behind a widget that nobody takes.
    RecorderEditorWorkspace& workspace(bool showsInspector = false, QSize size = QSize(1000, 700))
    {
        // The canvas is the host's; any widget stands in for it.
        return shown(m_workspace, size, showsInspector, m_workspace ? nullptr : new QWidget);
    }
    // Goes through workspace(), so a click as a test's first step builds the workspace with its
    // panel hidden.
    void click(Tab tab) { QTest::mouseClick(workspace().railButton(tab), Qt::LeftButton); }
    // Dropped before the model and appearance it was built over.
    void TearDown() override { m_workspace.reset(); }

    std::unique_ptr<RecorderEditorWorkspace> m_workspace;
};

TEST_F(RecorderEditorWorkspaceTest, TheRailOffersEveryTabInOrderAndKeyboardShortcuts)
{
    // Identifiers and titles are in the order of allCases<Tab>(), which the loop walks by index.
    // The names in code can differ from those on screen: the panel of Tab::frame is headed
    // Background.
    const QStringList identifiers{
        QStringLiteral("recorder.tab.background"), QStringLiteral("recorder.tab.cursor"),
        QStringLiteral("recorder.tab.camera"),     QStringLiteral("recorder.tab.captions"),
        QStringLiteral("recorder.tab.layers"),     QStringLiteral("recorder.tab.intelligence"),
        QStringLiteral("recorder.tab.settings")};
    const QStringList titles{QStringLiteral("Background"), QStringLiteral("Cursor"),   QStringLiteral("Camera"),
                             QStringLiteral("Captions"),   QStringLiteral("Layers"),   QStringLiteral("Intelligence"),
                             QStringLiteral("Settings")};
    // Starts at -1 so that a first button at y = 0 still counts as lower than the one before.
    int previousY = -1;
    for (qsizetype i = 0; i < titles.size(); ++i) {
        RecorderIconButton* button = workspace().railButton(allCases<Tab>()[size_t(i)]);
        EXPECT_EQ(button->objectName(), identifiers[i]);
        EXPECT_EQ(button->toolTip(), titles[i]);
        EXPECT_GT(button->y(), previousY);
        previousY = button->y();
    }
    EXPECT_EQ(workspace().shortcutsButton()->toolTip(), QStringLiteral("Keyboard shortcuts"));
    // After the loop previousY is that of the last tab, so the shortcuts button has to lie below
    // all of them.
    EXPECT_GT(workspace().shortcutsButton()->y(), previousY);
}

TEST_F(RecorderEditorWorkspaceTest, ClickingTheShownTabHidesThePanelAndAnotherTabShowsIt)
{
    // The spy is attached before the first click, so its list holds every change the clicks make.
    QSignalSpy written(&workspace(), &RecorderEditorWorkspace::showsInspectorChanged);
    EXPECT_EQ(workspace().tab(), Tab::frame);
    // A tab is chosen from the start, yet there is no panel: choosing and showing are separate.
    EXPECT_EQ(workspace().inspectorPanel(), nullptr);

    // A different tab while hidden: chosen and shown in one step.
    click(Tab::cursor);
    EXPECT_EQ(workspace().tab(), Tab::cursor);
    EXPECT_TRUE(workspace().showsInspector());
    // A rail button is drawn selected when its tab is the chosen one and the panel is shown; the
    // next click takes away the second condition alone.
    EXPECT_TRUE(workspace().railButton(Tab::cursor)->selected());
    EXPECT_FALSE(workspace().railButton(Tab::frame)->selected());

    // The shown tab again: hidden, the tab kept, nothing drawn selected.
    click(Tab::cursor);
    EXPECT_EQ(workspace().tab(), Tab::cursor);
    EXPECT_FALSE(workspace().showsInspector());
    EXPECT_FALSE(workspace().railButton(Tab::cursor)->selected());

    // A click on the chosen tab flips the panel, so after showing and hiding it, the third click
    // shows it again.
    click(Tab::cursor);
    EXPECT_TRUE(workspace().showsInspector());
    EXPECT_EQ(workspace().tab(), Tab::cursor);
    // The panel shows the chosen tab.
    EXPECT_EQ(workspace().inspector()->tab(), Tab::cursor);
    EXPECT_EQ(workspace().inspector()->heading()->text(), QStringLiteral("Cursor"));
    // The host heard each change.
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(written[0][0].toBool(), true);
    EXPECT_EQ(written[1][0].toBool(), false);
    EXPECT_EQ(written[2][0].toBool(), true);
}

TEST_F(RecorderEditorWorkspaceTest, KeyboardShortcutsAndCropOpenTheirTabsAndShortcutsIsNeverSelected)
{
    // The button is a way into the settings tab and not a tab itself, so the selected look goes to
    // the settings button.
    QTest::mouseClick(workspace().shortcutsButton(), Qt::LeftButton);
    EXPECT_EQ(workspace().tab(), Tab::settings);
    EXPECT_TRUE(workspace().showsInspector());
    EXPECT_TRUE(workspace().railButton(Tab::settings)->selected());
    EXPECT_FALSE(workspace().shortcutsButton()->selected());

    // The crop button is disabled until a recording is loaded, and a disabled widget ignores the
    // click.
    loadedTake(6);
    QTest::mouseClick(workspace().cropButton(), Qt::LeftButton);
    // The panel was already open on the settings, so here the tab changes while the panel stays.
    EXPECT_EQ(workspace().tab(), Tab::frame);
    EXPECT_TRUE(workspace().showsInspector());
    EXPECT_EQ(workspace().cropButton()->text(), QStringLiteral("Crop video"));
}

TEST_F(RecorderEditorWorkspaceTest, ThePanelShownByTheHostBeforeAnyChoiceShowsBackground)
{
    // Shown by the constructor's argument, without a click. The local name hides the fixture's
    // shown() for the rest of the test.
    RecorderEditorWorkspace& shown = workspace(true);
    EXPECT_EQ(shown.tab(), Tab::frame);
    EXPECT_NE(shown.inspectorPanel(), nullptr);
    EXPECT_EQ(shown.inspector()->tab(), Tab::frame);
    EXPECT_EQ(shown.inspector()->heading()->text(), QStringLiteral("Background"));
    EXPECT_TRUE(shown.railButton(Tab::frame)->selected());
    // The host can hide the panel too, and it is gone afterwards, not merely invisible.
    shown.setShowsInspector(false);
    EXPECT_EQ(shown.inspectorPanel(), nullptr);
}

TEST_F(RecorderEditorWorkspaceTest, ANewLayerSelectionBringsItsTabForward)
{
    loadedTake(6);
    // Built before the selections are made, so that each reaches it as a change. A selection that
    // is already there opens nothing, as the next test shows.
    workspace();
    struct Case {
        const char* name;
        std::function<void()> select;
        Tab tab;
    };
    // The tab need not carry the layer's name: a zoom region opens Cursor. The sound's ID is a
    // fresh one that belongs to no track, since the change of selection alone is to bring the tab
    // forward.
    const std::vector<Case> cases{
        {"zoom region", [&] { model().addZoomRegion(); }, Tab::cursor},
        {"annotation", [&] { model().addAnnotation(RecorderAnnotation::Kind::arrow); }, Tab::layers},
        {"caption", [&] { model().addCaption(); }, Tab::captions},
        {"sound", [&] { model().setSelectedAudioID(QUuid::createUuid()); }, Tab::layers},
    };
    for (const Case& c : cases) {
        // Start from another tab with the panel hidden.
        click(Tab::camera);
        // The first click moves to Camera and shows it, as the tab was another one; the second
        // hides it. This holds for the first case, which starts hidden on Background, and for
        // later ones, which start with the last case's tab shown.
        click(Tab::camera);
        ASSERT_FALSE(workspace().showsInspector());
        c.select();
        ASSERT_TRUE(waitUntilIdle());
        EXPECT_EQ(workspace().tab(), c.tab) << c.name;
        EXPECT_EQ(workspace().inspector()->tab(), c.tab) << c.name;
        EXPECT_TRUE(workspace().showsInspector()) << c.name;
    }

    // Clearing a selection changes nothing.
    click(Tab::camera);
    // The sound of the last case is still selected, so this is a real change, from a selection to
    // none.
    model().clearLayerSelection();
    EXPECT_EQ(workspace().tab(), Tab::camera);
    EXPECT_TRUE(workspace().showsInspector());
}

TEST_F(RecorderEditorWorkspaceTest, ASelectionPresentWhenTheWorkspaceComesOpensNothing)
{
    loadedTake(6);
    model().addZoomRegion();
    // Makes sure there is a selection to ignore before the workspace is built.
    ASSERT_TRUE(model().selectedZoomID().has_value());
    workspace();
    EXPECT_EQ(workspace().tab(), Tab::frame);
    EXPECT_FALSE(workspace().showsInspector());
}

TEST_F(RecorderEditorWorkspaceTest, ThePanelDocksFrom820PointsAndFloatsOverTheCanvasBelow)
{
    RecorderEditorWorkspace& shown = workspace(true, QSize(820, 700));
    struct Case {
        int width;
        bool floats;
        int columnLeft;
        int columnWidth;
    };
    // Docked: the canvas column starts after rail (52) and panel (264).
    // Floating: the column keeps all the width right of the rail.
    for (const Case& c : {Case{820, false, 52 + 264, 820 - 316}, Case{819, true, 52, 819 - 52},
                          Case{1200, false, 316, 1200 - 316}, Case{600, true, 52, 600 - 52}}) {
        // One workspace goes through all the widths. 820, 819, 1200, 600 cross the limit down, up
        // and down again, so docking and floating are each reached from the other.
        shown.resize(c.width, 700);
        EXPECT_EQ(shown.inspectorFloats(), c.floats) << c.width;
        EXPECT_EQ(shown.canvasColumn()->x(), c.columnLeft) << c.width;
        EXPECT_EQ(shown.canvasColumn()->width(), c.columnWidth) << c.width;
        // The panel starts right of the rail and ends above the scene
        // strip, 8 points in from each.
        EXPECT_EQ(shown.inspectorPanel()->geometry(), QRect(52, 8, 264, 700 - 202 - 16)) << c.width;
        // The cast gives null without an effect as well as for one of another type, so docked has
        // to mean no shadow.
        auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(shown.inspectorPanel()->graphicsEffect());
        EXPECT_EQ(shadow != nullptr, c.floats) << c.width;
        if (shadow) {
            EXPECT_EQ(shadow->offset(), QPointF(8, 0));
            EXPECT_EQ(shadow->blurRadius(), 12);
            EXPECT_EQ(shadow->color(), QColor::fromRgbF(0, 0, 0, 0.15f));
        }
        // The scene strip spans the bottom.
        EXPECT_EQ(shown.sceneStrip()->geometry(), QRect(0, 700 - 202, c.width, 202)) << c.width;
    }
    // A change of width keeps the tab and the panel shown.
    EXPECT_EQ(shown.tab(), Tab::frame);
    EXPECT_TRUE(shown.showsInspector());

    shown.setShowsInspector(false);
    EXPECT_EQ(shown.canvasColumn()->x(), 52);
}

TEST_F(RecorderEditorWorkspaceTest, TheCanvasControlsWaitForARecordingWhileTheRailWorks)
{
    EXPECT_FALSE(workspace().canvasControls()->isEnabled());
    EXPECT_FALSE(workspace().aspectPicker()->isEnabled());
    EXPECT_FALSE(workspace().cropButton()->isEnabled());
    // Still nothing loaded: the rail opens and closes the panel without a recording.
    click(Tab::layers);
    EXPECT_TRUE(workspace().showsInspector());
    click(Tab::layers);
    EXPECT_FALSE(workspace().showsInspector());

    loadedTake(6);
    EXPECT_TRUE(workspace().aspectPicker()->isEnabled());
    EXPECT_TRUE(workspace().cropButton()->isEnabled());
}

TEST_F(RecorderEditorWorkspaceTest, TheAspectPickerWritesTheFramesAspect)
{
    loadedTake(6);
    QComboBox* picker = workspace().aspectPicker();
    QStringList titles;
    for (int i = 0; i < picker->count(); ++i)
        titles << picker->itemText(i);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Auto"), QStringLiteral("16:9"), QStringLiteral("9:16"),
                                   QStringLiteral("1:1"), QStringLiteral("4:3"), QStringLiteral("4:5")}));
    EXPECT_EQ(picker->accessibleName(), QStringLiteral("Aspect ratio"));
    EXPECT_EQ(picker->currentText(), QStringLiteral("Auto"));

    // Emits the signal Qt sends when a user picks an entry; setting the index from code would not
    // send it. Index 3 is 1:1 in the list above, hence square.
    picker->activated(3);
    EXPECT_EQ(model().renderOptions().frameStyle.aspect, RecorderFrameStyle::Aspect::square);
    EXPECT_TRUE(model().canUndo());

    // The picker follows the model.
    RecorderRenderOptions options = model().renderOptions();
    options.frameStyle.aspect = RecorderFrameStyle::Aspect::portrait;
    // A change from outside the picker. The portrait aspect is the entry 4:5, not 9:16.
    model().setRenderOptions(options);
    EXPECT_EQ(picker->currentText(), QStringLiteral("4:5"));
}

TEST_F(RecorderEditorWorkspaceTest, TheCanvasSitsBetweenTheControlsAndTheTransport)
{
    loadedTake(6);
    RecorderEditorWorkspace& shown = workspace(false, QSize(1000, 700));
    QWidget* column = shown.canvasColumn();
    EXPECT_EQ(shown.canvasControls()->height(), 38);
    EXPECT_EQ(shown.transport()->height(), 44);
    // The height adds up from the window: 700 - 202 for the strip leaves 498, and 38 for the
    // controls and 44 for the transport leave 416.
    const QRect canvas = shown.preview()->geometry();
    EXPECT_EQ(canvas.top(), 38);
    EXPECT_EQ(canvas.left(), 12);
    EXPECT_EQ(canvas.width(), column->width() - 24);
    EXPECT_EQ(canvas.height(), (700 - 202) - 38 - 44);
}

} // namespace
} // namespace pierlane
