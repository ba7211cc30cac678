/*
 * Runs the window controller with a replaced environment: panels that a test answers itself, a
 * made-up screen area and a switch for presentation mode. The controller makes its window on the
 * first show and keeps it. It resizes the window when the view changes its layout and turns the
 * view's add and export requests into panels. Answers go on to the model, whose work ends later,
 * so tests wait with settle() or for the animation to stop. Closing the window ends both an open
 * panel and a running import.
 */
#include "tools/pdf/views/PDFWorkbenchWindowController.h"

#include "PDFViewsFixture.h"
#include "tools/pdf/views/PDFWorkbenchStyle.h"
#include "tools/pdf/views/PDFWorkbenchView.h"
#include "tools/pdf/views/PDFWorkbenchWorkspace.h"

#include <QTest>

using namespace pierlane;
using namespace pierlane::pdfviewstest;

namespace {

// The controller is ready after SetUp, but its window does not exist until show() has been called.
class PDFWorkbenchWindowControllerTest : public PDFViewsFixture {
protected:
    void SetUp() override
    {
        PDFViewsFixture::SetUp();
        PDFWorkbenchWindowController::Environment environment;
        environment.appearance = &appearance;
        environment.panels = &panels;
        // The two lambdas read the members on each call, so a test can change presentation or
        // visible after SetUp and the controller sees the new value.
        environment.presentationMode = [this] { return presentation; };
        environment.visibleFrame = [this] { return visible; };
        controller = std::make_unique<PDFWorkbenchWindowController>(model, std::move(environment));
    }
    // Needs a window, so it may be called only after a successful show().
    QSize contentSize() const { return controller->window()->size(); }

    bool presentation = false;
    QRect visible{0, 0, 1280, 1000};
    // Declared last so that it is destroyed first, while the members its lambdas read and the
    // fixture's model still exist.
    std::unique_ptr<PDFWorkbenchWindowController> controller;
};

TEST_F(PDFWorkbenchWindowControllerTest, TheFirstShowMakesTheCompactWindowCentredAndKeepsIt)
{
    EXPECT_EQ(controller->window(), nullptr);
    controller->show();
    QWidget* window = controller->window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("PDF Workbench"));
    EXPECT_EQ(window->objectName(), QStringLiteral("PierLane.PDFWorkbench"));
    EXPECT_EQ(contentSize(), QSize(360, 430));
    // The screen area is 1280 by 1000, with its centre at 640, 500. Half the window's 360 by 430
    // is taken off, which gives 460, 285.
    EXPECT_EQ(window->pos(), QPoint(640 - 180, 500 - 215));
    EXPECT_FALSE(controller->view()->action());
    window->close();
    EXPECT_FALSE(window->isVisible());
    controller->show();
    // Closing hides the window and does not delete it, so the pointer taken before is still the
    // one in use.
    EXPECT_EQ(controller->window(), window);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(PDFWorkbenchWindowControllerTest, TheWindowGrowsWithAnActionKeepingItsTopEdgeAndShrinksBack)
{
    controller->show();
    const QPoint start = controller->window()->pos();
    controller->view()->select(PDFWorkbenchAction::arrange);
    // The target is set at once, while the real size follows with the animation. A check of
    // contentSize() at this point would see a size on the way.
    EXPECT_EQ(controller->targetContentSize(), QSize(360, 680));
    EXPECT_TRUE(controller->isAnimating());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !controller->isAnimating(); }, 2000));
    EXPECT_EQ(contentSize(), QSize(360, 680));
    // The top left corner has not moved: the extra 250 pixels were added at the bottom, from 715
    // to 965, still inside the screen area.
    EXPECT_EQ(controller->window()->pos(), start);
    controller->view()->collapse();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !controller->isAnimating(); }, 2000));
    EXPECT_EQ(contentSize(), QSize(360, 430));
    EXPECT_EQ(controller->window()->pos(), start);
}

TEST_F(PDFWorkbenchWindowControllerTest, UnderReduceMotionTheSizeChangesAtOnce)
{
    appearance.set({true, true, false, false});
    controller->show();
    controller->view()->select(PDFWorkbenchAction::rotate);
    EXPECT_FALSE(controller->isAnimating());
    EXPECT_EQ(contentSize(), QSize(360, 680));
}

TEST_F(PDFWorkbenchWindowControllerTest, AShortScreenLimitsTheTallLayout)
{
    // 600 pixels are fewer than the 680 of the tall layout. The frame is checked, not the content,
    // because a title bar counts towards the room on screen.
    visible = QRect(0, 0, 1280, 600);
    controller->show();
    controller->view()->select(PDFWorkbenchAction::arrange);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !controller->isAnimating(); }, 2000));
    const QRect frame = controller->window()->frameGeometry();
    EXPECT_LE(frame.height(), 600);
    EXPECT_GE(frame.top(), 0);
}

TEST_F(PDFWorkbenchWindowControllerTest, AWorkbenchWithPagesOpensOnArrangeAndTall)
{
    imported({pdf(QStringLiteral("Alpha.pdf"), 2)});
    controller->show();
    // The action is chosen at the first show because the model already has pages. The window opens
    // tall at once, as there is no earlier size to animate from.
    EXPECT_EQ(controller->view()->action(), PDFWorkbenchAction::arrange);
    EXPECT_FALSE(controller->isAnimating());
    EXPECT_EQ(contentSize(), QSize(360, 680));
}

TEST_F(PDFWorkbenchWindowControllerTest, NothingOpensInPresentationMode)
{
    presentation = true;
    controller->show();
    EXPECT_EQ(controller->window(), nullptr);
}

TEST_F(PDFWorkbenchWindowControllerTest, TheAddPanelImportsTheChosenFilesInItsOrder)
{
    controller->show();
    controller->view()->addButton()->click();
    ASSERT_EQ(panels.shown.size(), 1u);
    const AnsweredPanels::Shown& panel = panels.shown.front();
    EXPECT_FALSE(panel.save);
    EXPECT_EQ(panel.window, controller->window());
    EXPECT_EQ(panel.request.prompt, QStringLiteral("Add PDFs"));
    EXPECT_EQ(panel.request.message,
              QStringLiteral("Add up to 12 PDFs, 300 pages, and 128 MB total. Originals stay untouched."));
    // A second request while the panel is open shows nothing.
    controller->view()->addButton()->click();
    EXPECT_EQ(panels.shown.size(), 1u);
    const QUrl beta = pdf(QStringLiteral("Beta.pdf"), 1);
    const QUrl alpha = pdf(QStringLiteral("Alpha.pdf"), 2);
    // Answered in the order Beta, Alpha, which is not alphabetical, so the names below show that
    // the panel's order is kept. Beta has one page and Alpha two.
    panels.answer(QList<QUrl>{beta, alpha});
    // The panel is released with the answer, before the import ends, so a new request could open
    // another.
    EXPECT_FALSE(controller->hasPanel());
    settle();
    QStringList names;
    for (const PDFWorkbenchPage& page : model.assembly().pages)
        names.append(page.sourceName);
    EXPECT_EQ(names, (QStringList{"Beta.pdf", "Alpha.pdf", "Alpha.pdf"}));
}

TEST_F(PDFWorkbenchWindowControllerTest, TheExportPanelProposesANameAndIsRefusedWithoutPages)
{
    controller->show();
    controller->view()->select(PDFWorkbenchAction::arrange);
    controller->view()->workspace()->exportButton()->click();
    // With no pages the click must not reach a panel. After the import the same button opens one.
    EXPECT_TRUE(panels.shown.empty());
    imported({pdf(QStringLiteral("Alpha.pdf"), 2)});
    controller->view()->workspace()->exportButton()->click();
    ASSERT_EQ(panels.shown.size(), 1u);
    EXPECT_TRUE(panels.shown.front().save);
    EXPECT_EQ(panels.shown.front().request.proposedName, QStringLiteral("Assembled Pages.pdf"));
    EXPECT_EQ(panels.shown.front().request.prompt, QStringLiteral("Export New PDF"));
    const QString destination = path(QStringLiteral("Mine.pdf"));
    // The chosen name differs from the proposed one, so the exported address must come from the
    // answer.
    panels.answer(QList<QUrl>{QUrl::fromLocalFile(destination)});
    settle();
    EXPECT_EQ(model.exportedURL(), QUrl::fromLocalFile(destination));
}

TEST_F(PDFWorkbenchWindowControllerTest, ClosingTheWindowCancelsThePanelAndTheImport)
{
    controller->show();
    controller->view()->addButton()->click();
    ASSERT_EQ(panels.shown.size(), 1u);
    controller->window()->close();
    EXPECT_TRUE(panels.shown.front().cancelled);
    EXPECT_FALSE(controller->hasPanel());
    EXPECT_TRUE(model.assembly().pages.isEmpty());

    imported({pdf(QStringLiteral("Alpha.pdf"), 2)});
    controller->show();
    model.importFiles({pdf(QStringLiteral("Beta.pdf"), 3)});
    ASSERT_TRUE(model.isBusy());
    controller->window()->close();
    // The model is free as soon as the window closes, not when the reading has really stopped.
    EXPECT_FALSE(model.isBusy());
    // Gives a late result of the cancelled import time to arrive. Beta's 3 pages must not be added
    // to Alpha's 2.
    QTest::qWait(50);
    EXPECT_EQ(model.assembly().pages.size(), 2);
    EXPECT_EQ(model.status(), QStringLiteral("Original PDFs are never changed."));
}

} // namespace
