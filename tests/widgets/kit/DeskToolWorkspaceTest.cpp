// The side-panel workspace: beside the content where there is room for both
// (panel, least content width and one point), over the disabled and dimmed
// content where there is not, and a dismissal that only reports.

#include "widgets/kit/DeskToolWorkspace.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

TEST(DeskToolWorkspace, PanelBesideTheContentOrOverItByWidth)
{
    struct Row {
        const char* name;
        bool presented;
        DeskToolWorkspace::Edge edge;
        int width;
        bool overlays;
        QRect content;
        QRect panel; // empty: hidden
    };
    using Edge = DeskToolWorkspace::Edge;
    const Row rows[] = {
        {"room for both", true, Edge::trailing, 721, false, QRect(0, 0, 431, 400), QRect(431, 0, 290, 400)},
        {"wide", true, Edge::trailing, 1080, false, QRect(0, 0, 790, 400), QRect(790, 0, 290, 400)},
        {"one point short", true, Edge::trailing, 720, true, QRect(0, 0, 720, 400), QRect(430, 0, 290, 400)},
        {"narrow", true, Edge::trailing, 520, true, QRect(0, 0, 520, 400), QRect(230, 0, 290, 400)},
        {"leading", true, Edge::leading, 1000, false, QRect(290, 0, 710, 400), QRect(0, 0, 290, 400)},
        {"not presented", false, Edge::trailing, 520, false, QRect(0, 0, 520, 400), QRect()},
    };
    for (const Row& row : rows) {
        auto* content = new QWidget;
        auto* panel = new QWidget;
        DeskToolWorkspace workspace(row.presented, row.edge, 290, 430, true, content, panel);
        workspace.resize(row.width, 400);
        workspace.show();
        EXPECT_EQ(workspace.overlays(), row.overlays) << row.name;
        EXPECT_EQ(content->geometry(), row.content) << row.name;
        EXPECT_EQ(content->isEnabled(), !row.overlays) << row.name;
        EXPECT_EQ(workspace.dismissButton()->isVisible(), row.overlays) << row.name;
        EXPECT_EQ(panel->isVisible(), !row.panel.isNull()) << row.name;
        if (!row.panel.isNull()) {
            EXPECT_EQ(panel->geometry(), row.panel) << row.name;
        }
    }
}

TEST(DeskToolWorkspace, TheDimmingButtonAsksToDismissAndTheCallerDecides)
{
    auto* content = new QWidget;
    auto* panel = new QWidget;
    DeskToolWorkspace workspace(true, DeskToolWorkspace::Edge::trailing, 290, 430, false, content, panel);
    workspace.resize(600, 300);
    workspace.show();
    EXPECT_EQ(workspace.dismissButton()->accessibleName(), QStringLiteral("Dismiss side panel"));
    QSignalSpy written(&workspace, &DeskToolWorkspace::panelPresentedWritten);
    QTest::mouseClick(workspace.dismissButton(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(written.size(), 1);
    EXPECT_FALSE(written.at(0).at(0).toBool());
    EXPECT_TRUE(panel->isVisible());
    workspace.setPanelPresented(false);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(content->isEnabled());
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
        content->setAutoFillBackground(true);
        QPalette red = content->palette();
        red.setColor(QPalette::Window, QColor(255, 0, 0));
        content->setPalette(red);
        auto* panel = new QWidget; // draws nothing of its own
        DeskToolWorkspace workspace(true, DeskToolWorkspace::Edge::trailing, 290, 430, true, content, panel);
        QPalette dark = workspace.palette();
        dark.setColor(QPalette::Window, QColor(18, 18, 20));
        workspace.setPalette(dark);
        workspace.resize(row.width, 400);
        workspace.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&workspace)) << row.name;
        const QImage picture = workspace.grab().toImage();
        const QColor bottom = picture.pixelColor(panel->geometry().center().x(), panel->geometry().bottom() - 2);
        // Read in the panel's lower part, where the panel draws nothing: the
        // content's red would tint it; the window's own dark is grey.
        EXPECT_LE(bottom.red(), bottom.green() + 8) << row.name << ": " << bottom.name().toStdString();
    }
}

} // namespace
