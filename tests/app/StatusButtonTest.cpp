// Where the status item lives: in the system tray when the desktop has one,
// else in a small always-on-top button window of its own that opens the
// status menu, moving between the two as a tray comes and goes.

#include "app/StatusButton.h"
#include "app/StatusMenu.h"
#include "support/UpdateService.h"
#include "platform/memory/MemoryGlobalHotKeys.h"
#include "platform/memory/MemoryStatusWindowRole.h"
#include "platform/memory/MemorySystemTrayWatch.h"
#include "support/TestEnvironment.h"
#include "tools/OCRHotKey.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class StatusItemPlaceTest : public ::testing::Test {
protected:
    std::unique_ptr<StatusMenu> make()
    {
        StatusMenuActions actions;
        actions.enablePierLane = [this] { enabled = true; };
        StatusItemPlace place;
        place.trayAvailable = [this] { return tray.trayAvailable(); };
        place.trayWatch = &tray;
        place.buttonRole = &role;
        return std::make_unique<StatusMenu>(std::move(actions), StatusMenuChecks{}, screenKey, areaKey, updates, nullptr,
                                            std::move(place));
    }

    MemoryGlobalHotKeys hotKeys;
    OCRHotKey screenKey{OCRShortcut::fullScreen, [] {}, hotKeys};
    OCRHotKey areaKey{OCRShortcut::region, [] {}, hotKeys};
    UpdateService updates;
    MemorySystemTrayWatch tray;
    MemoryStatusWindowRole role;
    bool enabled = false;
};

} // namespace

TEST_F(StatusItemPlaceTest, WithoutATrayAButtonWindowInReachStandsInForTheItem)
{
    const auto status = make();
    EXPECT_EQ(status->trayIcon(), nullptr);
    StatusButton* button = status->statusButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(button->isWindow());
    EXPECT_TRUE(button->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(button->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(button->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("PierLane"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("PierLane"));

    // The role went on the native window before it was shown.
    ASSERT_EQ(role.applications().size(), 1);
    EXPECT_EQ(role.applications().first().window, button->windowHandle());
    EXPECT_FALSE(role.applications().first().windowWasVisible);

    // It sits in the top-right corner of the primary screen's free area.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(button->geometry(), StatusButton::frameIn(available));

    // The status item's tooltip is the button's.
    status->setToolTip(QStringLiteral("Original Dock active · Enable PierLane from this menu"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Original Dock active · Enable PierLane from this menu"));
}

TEST_F(StatusItemPlaceTest, ClickingTheButtonOpensTheStatusMenuBelowIt)
{
    const auto status = make();
    StatusButton* button = status->statusButton();
    ASSERT_NE(button, nullptr);
    QMenu* menu = status->menu();
    for (Qt::MouseButton which : {Qt::LeftButton, Qt::RightButton}) {
        SCOPED_TRACE(which == Qt::LeftButton ? "left" : "right");
        ASSERT_FALSE(menu->isVisible());
        // Through the window system, as a real click arrives (a right click
        // then also asks for a context menu).
        QTest::mouseClick(button->windowHandle(), which, Qt::NoModifier, QPoint(5, 5));
        ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
        EXPECT_GE(menu->geometry().top(), button->geometry().bottom());
        // Its items work from there: the way back to the dock.
        status->resumeDockItem()->trigger();
        EXPECT_TRUE(enabled);
        enabled = false;
        menu->hide();
    }
}

TEST_F(StatusItemPlaceTest, TheItemFollowsTheTrayAsItComesAndGoes)
{
    const auto status = make();
    ASSERT_NE(status->statusButton(), nullptr);
    ASSERT_TRUE(status->statusButton()->isVisible());

    tray.setTrayAvailable(true);
    ASSERT_NE(status->trayIcon(), nullptr);
    EXPECT_EQ(status->trayIcon()->contextMenu(), status->menu());
    EXPECT_EQ(status->trayIcon()->toolTip(), QStringLiteral("PierLane"));
    EXPECT_FALSE(status->statusButton() && status->statusButton()->isVisible());

    // A tooltip set meanwhile is the button's too when it comes back.
    status->setToolTip(QStringLiteral("Settings will open when you return to a desktop"));
    tray.setTrayAvailable(false);
    EXPECT_EQ(status->trayIcon(), nullptr);
    ASSERT_NE(status->statusButton(), nullptr);
    EXPECT_TRUE(status->statusButton()->isVisible());
    EXPECT_EQ(status->statusButton()->toolTip(), QStringLiteral("Settings will open when you return to a desktop"));
    // The window manager forgot the hidden window's role: it was given again.
    ASSERT_EQ(role.applications().size(), 2);
    EXPECT_FALSE(role.applications().last().windowWasVisible);
}

TEST_F(StatusItemPlaceTest, WithATrayFromTheStartThereIsNoButton)
{
    tray.setTrayAvailable(true);
    const auto status = make();
    EXPECT_NE(status->trayIcon(), nullptr);
    EXPECT_EQ(status->statusButton(), nullptr);
    EXPECT_TRUE(role.applications().isEmpty());
}

TEST(StatusButtonFrame, TheTopRightCornerOfTheAvailableArea)
{
    struct Case {
        QRect available;
        QRect frame;
    };
    const int side = StatusButton::sideLength;
    const int margin = StatusButton::edgeMargin;
    for (const Case& c : {
             Case{QRect(0, 0, 1024, 768), QRect(1024 - margin - side, margin, side, side)},
             // A panel along the top leaves the area lower.
             Case{QRect(0, 30, 1920, 1050), QRect(1920 - margin - side, 30 + margin, side, side)},
             // A primary screen right of another one.
             Case{QRect(1440, 0, 2560, 1440), QRect(1440 + 2560 - margin - side, margin, side, side)},
         }) {
        SCOPED_TRACE(c.available.width());
        const QRect frame = StatusButton::frameIn(c.available);
        EXPECT_EQ(frame, c.frame);
        EXPECT_TRUE(c.available.contains(frame));
    }
}
