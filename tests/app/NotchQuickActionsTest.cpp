/*
 * Opens the notch through the store's handler, triggers the quick actions item in the tab bar's
 * menu and works the palette by keyboard. The helpers build on one another: openPalette() calls
 * openNotch() for the bar, then quickActionsItem() for the menu entry. Both tests compare the open
 * state held by the bar and by the notch controller, and the second follows a chosen action to its
 * tool window and to the collapsed notch.
 */
#include "app/ShellDelegateFixture.h"

#include "app/DeskToolsHost.h"
#include "clipboard/views/ClipboardSearchField.h"
#include "dock/model/DockStore.h"
#include "dock/view/CompanionQuickActionsPopover.h"
#include "dock/view/CompanionQuickActionsPresentation.h"
#include "notch/NotchNavigation.h"
#include "notch/NotchPanelController.h"
#include "notch/NotchSurface.h"
#include "tools/pdf/views/PDFWorkbenchWindowController.h"

#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class NotchQuickActionsTest : public ShellDelegateFixture {
protected:
    // The open notch's tab bar, once the surface has made it.
    NotchNavigation* openNotch(AppDelegate& delegate)
    {
        DockStore& store = delegate.store();
        // A non-fatal check is used because gtest's ASSERT macros need a function returning void,
        // and this one returns a pointer.
        EXPECT_TRUE(store.companionOpenHandler && store.companionOpenHandler(NotchActivity::home, false));
        NotchNavigation* navigation = nullptr;
        // The bar may not exist right after the handler returns, so this polls up to 50 times at
        // 20 ms, about one second, and leaves null if it never appears.
        for (int turn = 0; turn < 50 && !navigation; ++turn) {
            QTest::qWait(20);
            navigation = delegate.notch()->surface()->navigation();
        }
        return navigation;
    }

    QAction* quickActionsItem(NotchNavigation& navigation)
    {
        for (QAction* action : navigation.toolMenu()->actions()) {
            if (action->text() == QStringLiteral("Quick actions…"))
                return action;
        }
        return nullptr;
    }

    // Opens the notch, then its palette from the bar's menu item (which
    // must be enabled): the bar, and the palette attached to it.
    std::pair<NotchNavigation*, CompanionQuickActionsPresentation*> openPalette(AppDelegate& delegate)
    {
        NotchNavigation* navigation = openNotch(delegate);
        if (!navigation) {
            ADD_FAILURE() << "no tab bar";
            return {};
        }
        QAction* item = quickActionsItem(*navigation);
        if (!item || !item->isEnabled()) {
            ADD_FAILURE() << "no enabled Quick actions item";
            return {navigation, nullptr};
        }
        item->trigger();
        // The palette is looked up as a child of the tool button, so the second value is null when
        // triggering the item attached none; both tests assert on it before use.
        return {navigation, navigation->toolButton()->findChild<CompanionQuickActionsPresentation*>()};
    }
};

TEST_F(NotchQuickActionsTest, TheNotchsMenuOpensItsPaletteAndStaysExpandedUnderIt)
{
    AppDelegate& delegate = launch();
    const auto [navigation, presentation] = openPalette(delegate);
    ASSERT_NE(presentation, nullptr);
    EXPECT_EQ(presentation->origin(), CompanionQuickActionsOrigin::notch);
    EXPECT_TRUE(presentation->isPresented());
    EXPECT_TRUE(presentation->dark());
    EXPECT_TRUE(navigation->quickActionsOpen());
    // The notch heard it and holds itself open.
    EXPECT_TRUE(delegate.notch()->quickActionsOpen());
    EXPECT_TRUE(delegate.store().notchExpanded());

    // Escape closes the palette; the bar and the notch hear it.
    QTest::keyClick(presentation->palette()->searchField()->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(presentation->isPresented());
    EXPECT_FALSE(navigation->quickActionsOpen());
    EXPECT_FALSE(delegate.notch()->quickActionsOpen());
}

TEST_F(NotchQuickActionsTest, AWindowActionFromTheNotchOpensItsToolAndCollapsesTheNotch)
{
    AppDelegate& delegate = launch();
    const auto [navigation, presentation] = openPalette(delegate);
    ASSERT_NE(presentation, nullptr);
    EXPECT_TRUE(navigation->quickActionsOpen());
    QTest::keyClicks(presentation->palette()->searchField()->lineEdit(), QStringLiteral("workbench"));
    QTest::keyClick(presentation->palette()->searchField()->lineEdit(), Qt::Key_Return);
    ASSERT_NE(delegate.deskTools().pdfWorkbench().window(), nullptr);
    EXPECT_TRUE(delegate.deskTools().pdfWorkbench().window()->isVisible());
    EXPECT_FALSE(delegate.notch()->quickActionsOpen());
    // The collapse is given up to 50 turns of 20 ms, and the loop ends early once the store
    // reports it; the check after it catches a timeout.
    for (int turn = 0; turn < 50 && delegate.store().notchExpanded(); ++turn)
        QTest::qWait(20);
    EXPECT_FALSE(delegate.store().notchExpanded());
}

} // namespace
