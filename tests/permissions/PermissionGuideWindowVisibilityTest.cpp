#include "support/TestEnvironment.h"

#include "permissions/PermissionGuideWindowVisibility.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// A window with a view inside and the reports of a reporter on that view.
struct Watched {
    QWidget window;
    QWidget* view = new QWidget(&window);
    std::vector<bool> reports;
    PermissionGuideWindowVisibility* reporter =
        new PermissionGuideWindowVisibility(view, [this](bool visible) { reports.push_back(visible); });

    Watched()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        window.resize(200, 120);
    }
    // Waits until the latest report is `visible`.
    bool settlesOn(bool visible)
    {
        return waitUntil([&] { return !reports.empty() && reports.back() == visible; });
    }
};

} // namespace

TEST(PermissionGuideWindowVisibility, FollowsShowMinimiseRestoreAndHide)
{
    Watched w;
    // Built in a window that is not shown: not visible.
    ASSERT_TRUE(w.settlesOn(false));

    w.window.show();
    ASSERT_TRUE(w.settlesOn(true));
    EXPECT_TRUE(w.window.windowHandle()->isExposed());

    w.window.showMinimized();
    ASSERT_TRUE(w.settlesOn(false));
    EXPECT_FALSE(PermissionGuideWindowVisibility::windowVisible(w.view));

    w.window.showNormal();
    ASSERT_TRUE(w.settlesOn(true));

    w.window.hide();
    ASSERT_TRUE(w.settlesOn(false));
}

TEST(PermissionGuideWindowVisibility, FollowsTheViewIntoAnotherWindow)
{
    Watched w;
    w.window.show();
    ASSERT_TRUE(w.settlesOn(true));

    QWidget hidden;
    w.view->setParent(&hidden);
    ASSERT_TRUE(w.settlesOn(false));

    // The new window's own changes are followed from now on.
    hidden.resize(120, 80);
    hidden.show();
    ASSERT_TRUE(w.settlesOn(true));
    hidden.hide();
    ASSERT_TRUE(w.settlesOn(false));
    w.view->setParent(&w.window);
}

TEST(PermissionGuideWindowVisibility, AReportDueAfterTheReporterIsGoneDoesNothing)
{
    auto w = std::make_unique<Watched>();
    w->window.show();
    ASSERT_TRUE(w->settlesOn(true));

    bool called = false;
    auto* view = new QWidget(&w->window);
    new PermissionGuideWindowVisibility(view, [&called](bool) { called = true; });
    // The first report is queued; the view and its reporter go first.
    delete view;
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(called);
}
