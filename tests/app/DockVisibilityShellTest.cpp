// The shell's visibility controller wired to the session: a desktop switch
// of the window manager withdraws the dock, closes an open widget details
// popover and is announced as a window-server Space notice; the login
// manager's sleep and wake stop and start the store's services.

#include "ShellDelegateFixture.h"

#include "dock/model/DockStore.h"
#include "dock/visibility/DockVisibilityController.h"
#include "platform/AppNotifications.h"
#include "platform/Workspace.h"
#include "platform/memory/MemoryDesktopState.h"
#include "platform/memory/MemorySpaces.h"
#include "support/TestEnvironment.h"
#include "widgets/WidgetView.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Launches the whole shell over an in-memory desktop and in-memory Spaces. The fixture keeps its
// own handle on both, so a test can switch the desktop after launch and the running delegate works
// from the same objects.
class DockVisibilityShellTest : public ShellDelegateFixture {
protected:
    AppDelegate& launchWithDesktop()
    {
        // The desktop is open and on index 0 before the launch, so a later move to index 1 is a
        // real change.
        m_desktop->open();
        m_desktop->setCurrentDesktop(0);
        // A reference, so the assignments below reach the fixture's own environment; they come
        // before build() so that the delegate is made with them in place.
        AppDelegateEnvironment& environment = this->environment();
        environment.hotKeys = std::make_shared<MemoryGlobalHotKeys>();
        environment.desktop = m_desktop;
        environment.spaces = m_spaces;
        AppDelegate& delegate = m_application->build();
        delegate.applicationDidFinishLaunching();
        return delegate;
    }

    std::shared_ptr<MemoryDesktopState> m_desktop = std::make_shared<MemoryDesktopState>();
    std::shared_ptr<MemorySpaces> m_spaces = std::make_shared<MemorySpaces>();
};

TEST_F(DockVisibilityShellTest, ADesktopSwitchClosesAnOpenDetailsPopoverAndBringsTheDockBack)
{
    AppDelegate& delegate = launchWithDesktop();
    ASSERT_NE(delegate.visibility(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return delegate.dock()->isVisible() && delegate.store().dockVisible(); }, 10000));
    // The window server's Space notices are followed for the whole app.
    EXPECT_TRUE(m_spaces->isOpen());

    WidgetView* widget = nullptr;
    for (WidgetView* view : delegate.dock()->findChildren<WidgetView*>()) {
        if (view->isVisible()) {
            widget = view;
            break;
        }
    }
    ASSERT_NE(widget, nullptr) << "the default dock shows a widget";
    widget->setExpanded(true);
    ASSERT_TRUE(waitUntil([&] { return widget->detailsPopover() && widget->detailsPopover()->isVisible(); }, 5000));

    QStringList notices;
    const QMetaObject::Connection listening = QObject::connect(
        &m_application->root().notifications(), &AppNotifications::posted,
        [&notices](const QString& name) { notices.append(name); });
    // The desktop index and the current Space are set separately, so both move to 1 before the
    // notice goes out. Code that looks up the Space on receiving the notice then finds 1, the id
    // checked at the end.
    m_desktop->setCurrentDesktop(1);
    m_spaces->setCurrentSpace(1);
    m_spaces->deliver(Spaces::changedCode);
    // The lambda appends to a local list while the sender belongs to the fixture and outlives it,
    // so the connection has to end before the list does.
    QObject::disconnect(listening);

    EXPECT_TRUE(notices.contains(NotificationName::spaceTransition));
    EXPECT_TRUE(notices.contains(NotificationName::windowServerSpaceChanged));
    // Checked without waiting: the dock is hidden and the widget collapsed by the time deliver()
    // returns. Only the popover gets time to go, and either a hidden or a deleted one counts.
    EXPECT_TRUE(delegate.visibility()->switching());
    EXPECT_FALSE(delegate.dock()->isVisible());
    EXPECT_FALSE(widget->expanded());
    EXPECT_TRUE(waitUntil([&] { return !widget->detailsPopover() || !widget->detailsPopover()->isVisible(); }, 5000));

    // The switch settles and the dock is back on the new desktop.
    EXPECT_TRUE(waitUntil([&] { return !delegate.visibility()->switching() && delegate.dock()->isVisible(); }, 10000));
    EXPECT_EQ(delegate.visibility()->currentSpaceID(), std::optional<quint64>(1));
}

TEST_F(DockVisibilityShellTest, SleepAndWakeFromTheSessionStopAndStartTheStoreServices)
{
    AppDelegate& delegate = launchWithDesktop();
    ASSERT_TRUE(waitUntil([&] { return delegate.store().servicesRunning() && delegate.dock()->isVisible(); }, 10000));

    // The signal is emitted by hand, and no event loop runs before the checks, so the services
    // must stop within the emit itself.
    emit m_application->root().workspace().willSleep();
    EXPECT_TRUE(delegate.visibility()->sleeping());
    EXPECT_FALSE(delegate.store().servicesRunning());
    EXPECT_FALSE(delegate.dock()->isVisible());

    emit m_application->root().workspace().didWake();
    EXPECT_FALSE(delegate.visibility()->sleeping());
    EXPECT_TRUE(delegate.store().servicesRunning());
    // The services are back at once on waking, but the dock may take a while to show.
    EXPECT_TRUE(waitUntil([&] { return delegate.dock()->isVisible(); }, 10000));
}

} // namespace
