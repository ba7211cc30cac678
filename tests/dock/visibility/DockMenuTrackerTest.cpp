/*
 * Opens, closes and destroys real Qt menus and checks that DockMenuTracker reports them in
 * matching pairs of begin and end. No menu is ever handed to the tracker, so it has to notice them
 * by itself for as long as it lives. openMenus() has to equal the begins minus the ends after each
 * sequence.
 */
#include "dock/visibility/DockMenuTracker.h"

#include <QCoreApplication>
#include <QMenu>
#include <QShowEvent>
#include <QHideEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace pierlane;

namespace {

// Written to by the tracker's callbacks through a reference, so it is declared before the tracker.
struct MenuTrackerCounts {
    int began = 0;
    int ended = 0;
};

} // namespace

TEST(DockMenuTrackerTest, EveryMenuBeginIsPairedWithOneEnd)
{
    struct Case {
        const char* name;
        // Runs against a fresh parentless menu and a plain widget.
        std::function<void(std::unique_ptr<QMenu>&, QWidget&)> steps;
        int began;
        int ended;
        int openAfter;
    };
    const std::vector<Case> cases{
        {"a menu shown stays open", [](auto& menu, auto&) { menu->popup(QPoint(10, 10)); }, 1, 0, 1},
        {"a menu shown then closed",
         [](auto& menu, auto&) {
             menu->popup(QPoint(10, 10));
             menu->hide();
         },
         1, 1, 0},
        {"a menu destroyed while open ends its tracking",
         [](auto& menu, auto&) {
             menu->popup(QPoint(10, 10));
             // No separate close comes first, so the destruction itself has to end the tracking;
             // otherwise the menu would count as open for good.
             menu.reset();
         },
         1, 1, 0},
        {"showing an open menu again does not count twice",
         [](auto& menu, auto&) {
             menu->popup(QPoint(10, 10));
             QShowEvent again;
             // Delivers a second show event to a menu that is already open. If it were counted,
             // the single hide below would leave one menu open.
             QCoreApplication::sendEvent(menu.get(), &again);
             menu->hide();
         },
         1, 1, 0},
        {"a close without an open is ignored",
         [](auto& menu, auto&) {
             QHideEvent spurious;
             // The menu was never shown; counting this hide would take the number of open menus to
             // -1.
             QCoreApplication::sendEvent(menu.get(), &spurious);
         },
         0, 0, 0},
        {"a window that is not a menu does not count",
         [](auto&, QWidget& plain) {
             plain.show();
             plain.hide();
         },
         0, 0, 0},
        {"the same menu opened twice counts twice",
         [](auto& menu, auto&) {
             menu->popup(QPoint(10, 10));
             menu->hide();
             menu->popup(QPoint(20, 20));
             menu->hide();
         },
         2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MenuTrackerCounts counts;
        DockMenuTracker tracker([&counts] { ++counts.began; }, [&counts] { ++counts.ended; });
        auto menu = std::make_unique<QMenu>();
        menu->addAction(QStringLiteral("Item"));
        QWidget plain(nullptr, Qt::Tool);
        // The steps get the owning pointer by reference, so that a case can destroy the menu
        // itself.
        c.steps(menu, plain);
        EXPECT_EQ(counts.began, c.began);
        EXPECT_EQ(counts.ended, c.ended);
        EXPECT_EQ(tracker.openMenus(), c.openAfter);
        // Comes after the checks on purpose: in the first case the menu is still open, and
        // destroying it earlier would add an end to the counts.
        menu.reset();
    }
}

TEST(DockMenuTrackerTest, ATrackerThatIsGoneHearsNothing)
{
    MenuTrackerCounts counts;
    auto tracker = std::make_unique<DockMenuTracker>([&counts] { ++counts.began; }, [&counts] { ++counts.ended; });
    // Destroyed before the menu exists, so a begin or end counted below could come only from a
    // listener left behind.
    tracker.reset();
    QMenu menu;
    menu.addAction(QStringLiteral("Item"));
    menu.popup(QPoint(10, 10));
    menu.hide();
    EXPECT_EQ(counts.began, 0);
    EXPECT_EQ(counts.ended, 0);
}
