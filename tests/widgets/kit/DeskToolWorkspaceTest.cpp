// The side-panel workspace: beside the content where there is room for both
// (panel, least content width and the one-point separator), over the
// disabled, dimmed and unannounced content where there is not, 44 points
// always left uncovered, a slide that Reduce Motion turns off, and a
// dismissal that only reports. Its toggle says what a click will do.

#include "widgets/kit/DeskToolWorkspace.h"

#include "platform/SystemAppearance.h"
#include "widgets/kit/AccessibilityHiding.h"

#include <QAccessible>
#include <QLineEdit>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Where the panel is drawn, in the workspace's coordinates.
QRect placed(const QWidget* widget, const QWidget* workspace)
{
    // The panel sits inside the panel column, so its own geometry() would be relative to that
    // column and miss the column's offset. mapTo needs the workspace to be an ancestor of the
    // widget.
    return QRect(widget->mapTo(workspace, QPoint(0, 0)), widget->size());
}

TEST(DeskToolWorkspace, PanelBesideTheContentOrOverItByWidth)
{
    // The threshold for these rows is 300 + 400 + 1 = 701. A docked panel takes 301 from the
    // content, so 1080 leaves 779. A floating panel takes nothing from the content and is min(300,
    // width - 44) wide, but not below 0: at 200 it is 156 wide and starts at 44, at 30 it is 0
    // wide and starts at 30.
    struct Row {
        const char* name;
        bool presented;
        DeskToolWorkspace::Edge edge;
        int width;
        bool overlays;
        QRect content;
        QRect panel; // empty: hidden
        int separatorX;
    };
    using Edge = DeskToolWorkspace::Edge;
    // A panel 300 wide beside content at least 400 wide, with the one-point
    // separator between them.
    const Row rows[] = {
        {"room for both", true, Edge::trailing, 701, false, QRect(0, 0, 400, 400), QRect(401, 0, 300, 400), 400},
        {"wide", true, Edge::trailing, 1080, false, QRect(0, 0, 779, 400), QRect(780, 0, 300, 400), 779},
        {"one point short", true, Edge::trailing, 700, true, QRect(0, 0, 700, 400), QRect(400, 0, 300, 400), 399},
        {"narrow", true, Edge::trailing, 520, true, QRect(0, 0, 520, 400), QRect(220, 0, 300, 400), 219},
        {"44 stay uncovered", true, Edge::trailing, 200, true, QRect(0, 0, 200, 400), QRect(44, 0, 156, 400), 43},
        {"narrower than 44", true, Edge::trailing, 30, true, QRect(0, 0, 30, 400), QRect(30, 0, 0, 400), 29},
        {"leading", true, Edge::leading, 1000, false, QRect(301, 0, 699, 400), QRect(0, 0, 300, 400), 300},
        {"leading over", true, Edge::leading, 600, true, QRect(0, 0, 600, 400), QRect(0, 0, 300, 400), 300},
        {"not presented", false, Edge::trailing, 520, false, QRect(0, 0, 520, 400), QRect(), -1},
    };
    for (const Row& row : rows) {
        MemorySystemAppearance appearance;
        // Neither widget is deleted here: both become descendants of the workspace, which destroys
        // them with itself at the end of each round.
        auto* content = new QWidget;
        auto* panel = new QWidget;
        DeskToolWorkspace workspace(appearance, row.presented, row.edge, 300, 400, true, content, panel);
        workspace.resize(row.width, 400);
        workspace.show();
        EXPECT_EQ(workspace.overlays(), row.overlays) << row.name;
        EXPECT_EQ(content->geometry(), row.content) << row.name;
        EXPECT_EQ(content->isEnabled(), !row.overlays) << row.name;
        EXPECT_EQ(isHiddenFromAccessibility(content), row.overlays) << row.name;
        EXPECT_EQ(workspace.dismissButton()->isVisible(), row.overlays) << row.name;
        // isNull() is true when width and height are both 0, which holds for the default QRect()
        // of the row that is not presented. The row narrower than 44 expects a panel of width 0
        // and height 400, which is not null, so that panel still has to count as visible.
        // isEmpty() would treat both rows as hidden.
        EXPECT_EQ(panel->isVisible(), !row.panel.isNull()) << row.name;
        if (!row.panel.isNull()) {
            EXPECT_EQ(placed(panel, &workspace), row.panel) << row.name;
            // The separator hugs the panel's inner edge: one pixel left of a trailing panel (400
            // for a panel at 401), and directly after a leading one (300 for a panel that covers 0
            // to 299).
            EXPECT_EQ(placed(workspace.separator(), &workspace), QRect(row.separatorX, 0, 1, 400)) << row.name;
            EXPECT_TRUE(isHiddenFromAccessibility(workspace.separator())) << row.name;
        }
    }
}

TEST(DeskToolWorkspace, TheLayoutOfAWidth)
{
    // The layout is a pure function of width and state, so no widget is built. Its values are the
    // panel's width, the room taken from the content, and whether the panel floats. At 701 that is
    // 300, then 300 + 1 for the separator, then false.
    struct Row {
        int width;
        bool presented;
        DeskToolWorkspace::Layout layout;
    };
    const Row rows[] = {
        {701, true, {300, 301, false}},
        {700, true, {300, 0, true}},
        {700, false, {300, 0, false}},
        {200, true, {156, 0, true}},
        {44, true, {0, 0, true}},
        {10, true, {0, 0, true}},
        {2000, false, {300, 0, false}},
    };
    // A panel that is not presented keeps its full width of 300 and takes no room, even at 700
    // where it would float if shown. Below 44 the subtraction goes negative (10 - 44 = -34) and
    // the width has to stop at 0.
    for (const Row& row : rows) {
        EXPECT_EQ(DeskToolWorkspace::layout(row.width, row.presented, 300, 400), row.layout) << row.width;
    }
}

TEST(DeskToolWorkspace, ResizingAcrossTheThresholdSwitchesWithoutHidingThePanel)
{
    MemorySystemAppearance appearance;
    auto* content = new QWidget;
    auto* panel = new QWidget;
    DeskToolWorkspace workspace(appearance, true, DeskToolWorkspace::Edge::trailing, 300, 400, false, content, panel);
    // The spy is attached before the first resize so that it sees the whole sequence. Switching
    // between docked and floating is a matter of layout, and a signal here would tell the caller
    // that the user had dismissed the panel.
    QSignalSpy written(&workspace, &DeskToolWorkspace::panelPresentedWritten);
    workspace.resize(900, 300);
    workspace.show();
    EXPECT_FALSE(workspace.overlays());
    workspace.resize(650, 300);
    EXPECT_TRUE(workspace.overlays());
    EXPECT_TRUE(workspace.panelPresented());
    EXPECT_TRUE(panel->isVisible());
    workspace.resize(900, 300);
    EXPECT_FALSE(workspace.overlays());
    // Back at 900 the content gives up 301 again, leaving 599, so the passage through the floating
    // state leaves nothing behind.
    EXPECT_EQ(content->geometry(), QRect(0, 0, 599, 300));
    EXPECT_EQ(written.size(), 0);
}

TEST(DeskToolWorkspace, AHiddenPanelTakesNoClicksIsNotAnnouncedAndKeepsItsState)
{
    MemorySystemAppearance appearance;
    // The second value is Reduce Motion. With it on, hiding and showing finish inside
    // setPanelPresented, so the checks can follow each call directly without waiting for a slide.
    appearance.set({false, true, false, false});
    auto* content = new QWidget;
    auto* panel = new QLineEdit;
    DeskToolWorkspace workspace(appearance, true, DeskToolWorkspace::Edge::trailing, 300, 400, false, content, panel);
    workspace.resize(900, 300);
    workspace.show();
    // The text is set before hiding and read again after showing, which proves that the same panel
    // is kept rather than rebuilt.
    panel->setText(QStringLiteral("kept"));
    workspace.setPanelPresented(false);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(workspace.panelColumn()->isEnabled());
    EXPECT_TRUE(isHiddenFromAccessibility(workspace.panelColumn()));
    // Moved out past the right edge, where the clipped workspace draws nothing.
    EXPECT_GE(workspace.panelColumn()->x(), 900);
    EXPECT_EQ(content->geometry(), QRect(0, 0, 900, 300));
    workspace.setPanelPresented(true);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(workspace.panelColumn()->isEnabled());
    EXPECT_FALSE(isHiddenFromAccessibility(workspace.panelColumn()));
    EXPECT_EQ(panel->text(), QStringLiteral("kept"));
}

TEST(DeskToolWorkspace, ShowingAndHidingSlideUnlessReduceMotionIsOn)
{
    struct Row {
        const char* name;
        bool reduceMotion;
        int width;
    };
    const Row rows[] = {
        {"docked, moving", false, 900},
        {"floating, moving", false, 600},
        {"docked, reduce motion", true, 900},
        {"floating, reduce motion", true, 600},
    };
    for (const Row& row : rows) {
        MemorySystemAppearance appearance;
        appearance.set({false, row.reduceMotion, false, false});
        auto* content = new QWidget;
        auto* panel = new QWidget;
        DeskToolWorkspace workspace(appearance, false, DeskToolWorkspace::Edge::trailing, 300, 400, true, content,
                                    panel);
        workspace.resize(row.width, 300);
        workspace.show();
        const QRect shownPanel(row.width - 300, 0, 300, 300);
        // At 900 the panel docks and the content gets 900 - 301 = 599. At 600 it floats and the
        // content keeps all 600.
        const QRect shownContent(0, 0, row.width > 701 ? row.width - 301 : row.width, 300);

        workspace.setPanelPresented(true);
        EXPECT_TRUE(panel->isVisible()) << row.name;
        // Read before any events are processed, so a slide that has just started cannot have ended
        // yet.
        EXPECT_EQ(workspace.isSliding(), !row.reduceMotion) << row.name;
        if (row.reduceMotion) {
            EXPECT_EQ(workspace.presentation(), 1.0) << row.name;
            EXPECT_EQ(placed(panel, &workspace), shownPanel) << row.name;
        } else {
            // It starts from where it was: hidden, out past the edge.
            EXPECT_LT(workspace.presentation(), 0.5) << row.name;
            EXPECT_GT(placed(panel, &workspace).x(), shownPanel.x()) << row.name;
            // qWaitFor processes events while it waits, which lets the animation advance. The
            // final geometry below is then the same for both kinds of row.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !workspace.isSliding(); }, 3000)) << row.name;
        }
        EXPECT_EQ(placed(panel, &workspace), shownPanel) << row.name;
        EXPECT_EQ(content->geometry(), shownContent) << row.name;

        workspace.setPanelPresented(false);
        EXPECT_EQ(workspace.isSliding(), !row.reduceMotion) << row.name;
        if (!row.reduceMotion) {
            // Still drawn while it slides out, but no longer usable.
            EXPECT_TRUE(panel->isVisible()) << row.name;
            // The column is disabled as soon as hiding begins, so a panel on its way out cannot
            // take input during the slide.
            EXPECT_FALSE(workspace.panelColumn()->isEnabled()) << row.name;
            EXPECT_TRUE(QTest::qWaitFor([&] { return !workspace.isSliding(); }, 3000)) << row.name;
        }
        // By now the slide is over or was skipped, so every row has to end in the same state:
        // panel and dismiss button hidden, content enabled at full width.
        EXPECT_FALSE(panel->isVisible()) << row.name;
        EXPECT_FALSE(workspace.dismissButton()->isVisible()) << row.name;
        EXPECT_EQ(content->geometry(), QRect(0, 0, row.width, 300)) << row.name;
        EXPECT_TRUE(content->isEnabled()) << row.name;
    }
}

TEST(DeskToolWorkspace, AClickBesideThePanelDismissesItWhereItFloatsAndReachesTheContentWhereItDocks)
{
    struct Row {
        const char* name;
        int width;
        bool dismisses; // otherwise the content takes the click
    };
    // At 200 the panel floats and only the 44-point strip is uncovered.
    const Row rows[] = {{"floating", 200, true}, {"docked", 800, false}};
    for (const Row& row : rows) {
        MemorySystemAppearance appearance;
        auto* content = new QPushButton;
        auto* panel = new QWidget;
        DeskToolWorkspace workspace(appearance, true, DeskToolWorkspace::Edge::trailing, 300, 400, true, content,
                                    panel);
        workspace.resize(row.width, 300);
        workspace.show();
        QSignalSpy clicked(content, &QPushButton::clicked);
        QSignalSpy written(&workspace, &DeskToolWorkspace::panelPresentedWritten);
        // QTest::mouseClick delivers to whatever widget it is given, even a covered one. childAt
        // first finds the topmost widget at the point, so the click goes where a real one would.
        // At 200 the point x = 20 lies in the strip from 0 to 43; at 800 it lies in content 499
        // wide.
        QWidget* hit = workspace.childAt(20, 150);
        ASSERT_EQ(hit, row.dismisses ? static_cast<QWidget*>(workspace.dismissButton()) : content) << row.name;
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&workspace, QPoint(20, 150)));
        EXPECT_EQ(written.size(), row.dismisses ? 1 : 0) << row.name;
        if (row.dismisses) {
            EXPECT_FALSE(written.at(0).at(0).toBool());
        }
        EXPECT_EQ(clicked.size(), row.dismisses ? 0 : 1) << row.name;
        // The button is still there after the click because nothing is connected to the signal:
        // the workspace reports the wish and leaves its own state alone.
        EXPECT_EQ(workspace.dismissButton()->isVisible(), row.dismisses) << row.name;
    }
    DeskToolWorkspace named(true, DeskToolWorkspace::Edge::trailing, 300, 400, true, new QWidget, new QWidget);
    EXPECT_EQ(named.dismissButton()->objectName(), QStringLiteral("workspace.dismiss-panel"));
}

TEST(DeskToolPanelToggle, AnnouncesShowOrHideWithItsValueAndTooltip)
{
    struct Row {
        bool presented;
        DeskToolWorkspace::Edge edge;
        const char* name;
        const char* value;
        const char* symbol;
        QColor ink;
    };
    using Edge = DeskToolWorkspace::Edge;
    // The symbol follows the edge and stays the same when the state changes. State shows in the
    // name, the value and the ink, whose alpha is 140 of 255 when hidden and 217 when shown.
    const Row rows[] = {
        {false, Edge::trailing, "Show sidebar", "Hidden", "sidebar.right", QColor(255, 255, 255, 140)},
        {true, Edge::trailing, "Hide sidebar", "Shown", "sidebar.right", QColor(255, 255, 255, 217)},
        {false, Edge::leading, "Show sidebar", "Hidden", "sidebar.left", QColor(255, 255, 255, 140)},
        {true, Edge::leading, "Hide sidebar", "Shown", "sidebar.left", QColor(255, 255, 255, 217)},
    };
    for (const Row& row : rows) {
        MemorySystemAppearance appearance;
        DeskToolPanelToggle toggle(appearance, QStringLiteral("Sidebar"), row.presented, row.edge);
        toggle.show();
        // The name puts the title in lower case after the verb ("Show sidebar"), while the visible
        // text keeps it as given ("Sidebar").
        EXPECT_EQ(toggle.accessibleName(), QString::fromUtf8(row.name));
        EXPECT_EQ(toggle.toolTip(), QString::fromUtf8(row.name));
        EXPECT_EQ(toggle.text(), QStringLiteral("Sidebar"));
        EXPECT_EQ(toggle.symbol(), QString::fromUtf8(row.symbol));
        EXPECT_EQ(toggle.palette().color(QPalette::ButtonText), row.ink) << row.name;
        EXPECT_EQ(toggle.font().pixelSize(), 11);
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&toggle);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->text(QAccessible::Value), QString::fromUtf8(row.value)) << row.name;
        EXPECT_EQ(element->state().selected, row.presented) << row.name;
        EXPECT_EQ(toggle.style().horizontalPadding, 8);
        EXPECT_EQ(toggle.style().minimumHeight, std::optional<double>(28));
        EXPECT_GE(toggle.sizeHint().height(), 28);
    }
}

TEST(DeskToolPanelToggle, AClickInvertsAndDrivesTheWorkspace)
{
    MemorySystemAppearance appearance;
    // Reduce Motion is on, so the panel is already hidden when it is checked right after the
    // second click.
    appearance.set({false, true, false, false});
    auto* content = new QWidget;
    auto* panel = new QWidget;
    DeskToolWorkspace workspace(appearance, false, DeskToolWorkspace::Edge::trailing, 300, 400, true, content, panel);
    DeskToolPanelToggle toggle(appearance, QStringLiteral("Inspector"), false, DeskToolWorkspace::Edge::trailing);
    // Toggle and workspace each hold their own state, and the link runs from toggle to workspace.
    // Both therefore have to start from the same value, here false, or the first click would ask
    // for the state the workspace already has.
    QObject::connect(&toggle, &DeskToolPanelToggle::isPresentedWritten, &workspace,
                     &DeskToolWorkspace::setPanelPresented);
    workspace.resize(900, 300);
    workspace.show();
    toggle.show();
    QSignalSpy written(&toggle, &DeskToolPanelToggle::isPresentedWritten);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written.at(0).at(0).toBool());
    EXPECT_TRUE(workspace.panelPresented());
    EXPECT_TRUE(panel->isVisible());
    // The test does not write the new state back to the toggle, so the changed name shows that the
    // toggle inverts itself on a click.
    EXPECT_EQ(toggle.accessibleName(), QStringLiteral("Hide inspector"));
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_FALSE(workspace.panelPresented());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(toggle.accessibleName(), QStringLiteral("Show inspector"));
}

TEST(DeskToolWorkspace, TheDimmingButtonAsksToDismissAndTheCallerDecides)
{
    auto* content = new QWidget;
    auto* panel = new QWidget;
    // Both widths together with the separator need 290 + 430 + 1 = 721, so at 600 the panel floats
    // and the dismiss button is shown.
    DeskToolWorkspace workspace(true, DeskToolWorkspace::Edge::trailing, 290, 430, false, content, panel);
    workspace.resize(600, 300);
    workspace.show();
    EXPECT_EQ(workspace.dismissButton()->accessibleName(), QStringLiteral("Dismiss side panel"));
    QSignalSpy written(&workspace, &DeskToolWorkspace::panelPresentedWritten);
    // The point is in the button's own coordinates and lies well left of the panel, which starts
    // at 600 - 290 = 310.
    QTest::mouseClick(workspace.dismissButton(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(written.size(), 1);
    EXPECT_FALSE(written.at(0).at(0).toBool());
    EXPECT_TRUE(panel->isVisible());
    workspace.setPanelPresented(false);
    // The content is usable again at once, while the panel may still be sliding out; the wait
    // below covers that slide.
    EXPECT_TRUE(content->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }, 3000));
    EXPECT_EQ(content->geometry(), QRect(0, 0, 600, 300));
}

} // namespace

namespace {

TEST(DeskToolWorkspace, ContentUnderAnOverlaidPanelDoesNotShowThroughIt)
{
    struct Row {
        const char* name;
        int width;
    };
    const Row rows[] = {
        {"beside", 1000},
        {"over", 520},
    };
    for (const Row& row : rows) {
        auto* content = new QWidget;
        // A plain child QWidget does not paint its palette's window colour unless this is set, and
        // without the red there would be nothing to show through.
        content->setAutoFillBackground(true);
        QPalette red = content->palette();
        red.setColor(QPalette::Window, QColor(255, 0, 0));
        content->setPalette(red);
        auto* panel = new QWidget; // draws nothing of its own
        DeskToolWorkspace workspace(true, DeskToolWorkspace::Edge::trailing, 290, 430, true, content, panel);
        // The content set its own Window colour, so the workspace's dark palette does not replace
        // the red by inheritance.
        QPalette dark = workspace.palette();
        dark.setColor(QPalette::Window, QColor(18, 18, 20));
        workspace.setPalette(dark);
        workspace.resize(row.width, 400);
        workspace.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&workspace)) << row.name;
        const QImage picture = workspace.grab().toImage();
        const QRect drawn = placed(panel, &workspace);
        // The backdrop is least opaque at the bottom, which makes this the most sensitive place.
        // Red content behind black at 0.84 would leave about 0.16 * 255 = 41 of red against no
        // green, far beyond the margin of 8. The dark window alone leaves red and green equal.
        const QColor bottom = picture.pixelColor(drawn.center().x(), drawn.bottom() - 2);
        // Read in the panel's lower part, where the panel draws nothing: the
        // content's red would tint it; the window's own dark is grey.
        EXPECT_LE(bottom.red(), bottom.green() + 8) << row.name << ": " << bottom.name().toStdString();
    }
}

} // namespace

namespace {

TEST(DeskToolWorkspace, ThePanelsBackdropTurnsOpaqueUnderReduceTransparency)
{
    struct Row {
        bool reduceTransparency;
        int bottomGrey; // the panel's lowest row, over a white window
    };
    // Black at 0.84 over white leaves 0.16 of it; opaque black leaves none.
    const Row rows[] = {{false, 41}, {true, 0}};
    // 0.16 * 255 is 40.8, hence 41. The margin of 4 absorbs rounding and the small change of the
    // gradient within the last row.
    for (const Row& row : rows) {
        MemorySystemAppearance appearance;
        AppearanceSettings settings;
        settings.reduceTransparency = row.reduceTransparency;
        appearance.set(settings);
        DeskToolWorkspace workspace(appearance, true, DeskToolWorkspace::Edge::trailing, 300, 400, true, new QWidget,
                                    new QWidget);
        // The white has to be painted by the workspace itself, since at 900 the panel docks and
        // what lies behind it is the window, not the content.
        workspace.setAutoFillBackground(true);
        QPalette white = workspace.palette();
        white.setColor(QPalette::Window, Qt::white);
        workspace.setPalette(white);
        workspace.resize(900, 400);
        workspace.show();
        const QImage picture = workspace.grab().toImage();
        // The panel covers x from 600 to 899, so 750 is its middle, and 399 is the last of 400
        // rows.
        const QColor bottom = picture.pixelColor(750, 399);
        EXPECT_NEAR(bottom.red(), row.bottomGrey, 4) << row.reduceTransparency;
        EXPECT_NEAR(bottom.green(), row.bottomGrey, 4) << row.reduceTransparency;
    }
}

} // namespace
