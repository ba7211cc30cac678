// Where a tool window first appears: centred in the work area and never
// starting outside it. Where a popover goes beside the control that opens
// it: on the side it prefers while that side has room, else on the other,
// and always all of it inside the screen's free area, for controls at every
// edge.

#include "widgets/kit/WindowPlacement.h"

#include <QApplication>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;
using WindowPlacement::PopoverSide;

// A tool window placed in a work area that a dock's edge (and a top panel)
// keep short of the screen: centred, and never starting outside it.
TEST(WindowPlacement, AToolWindowIsCentredInTheWorkAreaAndNeverStartsOutsideIt)
{
    const QRect aboveDock(0, 0, 1024, 704);
    const QRect betweenPanels(0, 30, 1024, 674);
    struct Case {
        const char* name;
        QRect area;
        QSize size;
        QRect placed;
    };
    const std::vector<Case> cases{
        {"smaller than the area", aboveDock, QSize(400, 300), QRect(312, 202, 400, 300)},
        {"below a top panel", betweenPanels, QSize(400, 300), QRect(312, 217, 400, 300)},
        {"taller than the area", aboveDock, QSize(500, 900), QRect(262, 0, 500, 900)},
        {"wider and taller", aboveDock, QSize(1400, 900), QRect(0, 0, 1400, 900)},
        {"wider, below a top panel", betweenPanels, QSize(1400, 300), QRect(0, 217, 1400, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(c.size);
        WindowPlacement::centreIn(&window, c.area);
        EXPECT_EQ(window.geometry(), c.placed);
    }
}

TEST(WindowPlacement, APopoverStaysOnTheScreenBesideItsAnchorAtEveryEdge)
{
    // A 1920 x 1080 screen with a 28-point panel along its top.
    const QRect screen(0, 28, 1920, 1052);
    const QSize capture(360, 336);
    struct Case {
        const char* name;
        QRect available;
        QSize size;
        QRect anchor;
        PopoverSide preferred;
        int gap;
        Qt::Alignment alignment;
        QRect frame;
    };
    const Case cases[] = {
        // The editor's header button at the window's default place, where
        // the popover once opened 146 points above the screen.
        {"header button of a centred editor", screen, capture, QRect(1302, 190, 120, 24), PopoverSide::below, 0,
         Qt::AlignHCenter, QRect(1182, 214, 360, 336)},
        {"button at the top edge", screen, capture, QRect(1500, 30, 120, 24), PopoverSide::below, 0,
         Qt::AlignHCenter, QRect(1380, 54, 360, 336)},
        {"prefers above, no room above", screen, capture, QRect(900, 40, 120, 24), PopoverSide::above, 0,
         Qt::AlignHCenter, QRect(780, 64, 360, 336)},
        {"button at the bottom edge", screen, capture, QRect(900, 1050, 120, 24), PopoverSide::below, 0,
         Qt::AlignHCenter, QRect(780, 714, 360, 336)},
        {"button past the left edge", screen, capture, QRect(-30, 500, 60, 24), PopoverSide::below, 0,
         Qt::AlignHCenter, QRect(0, 524, 360, 336)},
        {"button at the right edge", screen, capture, QRect(1890, 500, 60, 24), PopoverSide::below, 0,
         Qt::AlignHCenter, QRect(1560, 524, 360, 336)},
        {"right-aligned under the button, 4 away", screen, QSize(300, 200), QRect(1000, 500, 80, 24),
         PopoverSide::below, 4, Qt::AlignRight, QRect(780, 528, 300, 200)},
        {"left-aligned above the button, 6 away", screen, QSize(300, 200), QRect(1000, 500, 80, 24),
         PopoverSide::above, 6, Qt::AlignLeft, QRect(1000, 294, 300, 200)},
        // Neither side has room: the roomier one, moved in over the anchor.
        {"no room on either side", QRect(0, 0, 800, 400), capture, QRect(300, 150, 100, 24), PopoverSide::above, 0,
         Qt::AlignHCenter, QRect(170, 64, 360, 336)},
        {"larger than the screen", QRect(0, 0, 300, 200), capture, QRect(100, 50, 50, 20), PopoverSide::below, 0,
         Qt::AlignHCenter, QRect(0, 0, 360, 336)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect frame = WindowPlacement::popoverFrame(c.size, c.anchor, c.available, c.preferred, c.gap, c.alignment);
        EXPECT_EQ(frame, c.frame);
        if (c.size.width() <= c.available.width() && c.size.height() <= c.available.height()) {
            EXPECT_TRUE(c.available.contains(frame)) << frame.x() << "," << frame.y();
        }
    }
}

TEST(WindowPlacement, PlacingAPopoverUsesTheFreeAreaOfTheAnchorsScreen)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("New recording"), &window);
    button->setGeometry(0, 0, 120, 24);
    window.resize(120, 24);
    QWidget popover(&window, Qt::Popup);
    popover.resize(area.width() / 2, area.height() / 2);
    // The button at each corner of the screen, and beyond its top.
    const QPoint corners[] = {area.topLeft(), QPoint(area.right() - 119, area.top()),
                              QPoint(area.left(), area.bottom() - 23), QPoint(area.right() - 119, area.bottom() - 23),
                              QPoint(area.center().x(), area.top() - 100)};
    for (const QPoint& corner : corners) {
        SCOPED_TRACE(corner.x());
        window.move(corner);
        WindowPlacement::placePopover(&popover, button, PopoverSide::above);
        EXPECT_TRUE(area.contains(popover.geometry())) << popover.x() << "," << popover.y();
    }
}

TEST(WindowPlacement, APopoverOfAControlInAPanelStandsClearOfTheWholePanel)
{
    // A dock 64 points high along the bottom of the screen (it keeps no
    // edge: the free area is the whole screen), its control 40 x 40 at the
    // dock's left end, 12 points below the dock's top; the dock at the
    // screen's left edge, in its middle and at its right edge.
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    const QSize dockSize(200, 64);
    struct Case {
        const char* name;
        int left;
    };
    const Case cases[] = {
        {"left edge", area.left()},
        {"centre", area.center().x() - dockSize.width() / 2},
        {"right edge", area.right() + 1 - dockSize.width()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget dock(nullptr, Qt::FramelessWindowHint);
        const QRect dockFrame(QPoint(c.left, area.bottom() + 1 - dockSize.height()), dockSize);
        dock.setGeometry(dockFrame);
        auto* control = new QWidget(&dock);
        control->setGeometry(c.left == area.left() ? 0 : dockSize.width() - 40, 12, 40, 40);
        dock.show();
        const QRect band = WindowPlacement::panelBand(control);
        EXPECT_EQ(band, QRect(control->mapToGlobal(QPoint(0, 0)).x(), dockFrame.top(), 40, 64));

        QWidget popover(nullptr, Qt::Popup);
        popover.resize(320, 200);
        WindowPlacement::placePopover(&popover, band, control, PopoverSide::above, 6);
        EXPECT_TRUE(area.contains(popover.geometry())) << popover.x() << "," << popover.y();
        EXPECT_FALSE(popover.geometry().intersects(dockFrame)) << popover.geometry().bottom();
        EXPECT_EQ(popover.geometry().bottom(), dockFrame.top() - 7) << "6 points above the dock";
    }

    // In an ordinary window the control itself is the anchor.
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Details"), &window);
    button->setGeometry(30, 40, 80, 24);
    window.setGeometry(area.left() + 50, area.top() + 80, 300, 200);
    window.show();
    EXPECT_EQ(WindowPlacement::panelBand(button), QRect(button->mapToGlobal(QPoint(0, 0)), QSize(80, 24)));
}
