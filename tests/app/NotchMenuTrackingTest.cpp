/*
 * Drives plain QMenu objects against a launched application and reads the notch controller's
 * menuDepth() after popups and hides. The fixture turns the notch on before a test calls launch(),
 * since both tests need delegate.notch() to be non-null. One test follows the count up and down
 * through nested menus, the other expects it to be zero once the delegate has been told to
 * terminate.
 */
#include "app/ShellDelegateFixture.h"

#include "dock/model/NotchPreferences.h"
#include "notch/NotchPanelController.h"

#include <QMenu>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class NotchMenuTrackingTest : public ShellDelegateFixture {
protected:
    void SetUp() override
    {
        ShellDelegateFixture::SetUp();
        // The notch's controller exists once the notch is on.
        m_application->root().notchPreferences().setEnabled(true);
    }
};

TEST_F(NotchMenuTrackingTest, AnyMenuOfTheApplicationHoldsTheNotchWhileItIsOpen)
{
    AppDelegate& delegate = launch();
    NotchPanelController* notch = delegate.notch();
    ASSERT_NE(notch, nullptr);
    ASSERT_EQ(notch->menuDepth(), 0);

    // A menu and a submenu opened from it: nested tracking.
    QMenu outer;
    outer.addAction(QStringLiteral("One"));
    QMenu* inner = outer.addMenu(QStringLiteral("More"));
    inner->addAction(QStringLiteral("Two"));
    outer.popup(QPoint(200, 200));
    EXPECT_EQ(notch->menuDepth(), 1);
    inner->popup(QPoint(260, 220));
    EXPECT_EQ(notch->menuDepth(), 2);
    inner->hide();
    EXPECT_EQ(notch->menuDepth(), 1);
    outer.hide();
    EXPECT_EQ(notch->menuDepth(), 0);

    // A menu destroyed while open ends its tracking too.
    auto transient = std::make_unique<QMenu>();
    transient->addAction(QStringLiteral("Three"));
    transient->popup(QPoint(100, 100));
    EXPECT_EQ(notch->menuDepth(), 1);
    // reset() runs the destructor with no hide() call before it, so the count has to go from 1
    // back to 0 through destruction.
    transient.reset();
    EXPECT_EQ(notch->menuDepth(), 0);
}

TEST_F(NotchMenuTrackingTest, AfterQuitMenusNoLongerReachTheNotch)
{
    AppDelegate& delegate = launch();
    NotchPanelController* notch = delegate.notch();
    ASSERT_NE(notch, nullptr);
    delegate.applicationWillTerminate();
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    menu.popup(QPoint(200, 200));
    EXPECT_EQ(notch->menuDepth(), 0);
    menu.hide();
}

} // namespace
