// What the launch leaves until it is needed: the status item and its menu
// wait for the dock to be on screen, and the notch's panel is made only once
// the notch is turned on. Every way in still reaches them.

#include "app/ShellDelegateFixture.h"
#include "app/StatusButton.h"
#include "app/StatusMenu.h"
#include "dock/model/DockStore.h"
#include "dock/model/NotchPreferences.h"
#include "notch/NotchActions.h"
#include "notch/NotchPanelController.h"
#include "platform/AppNotifications.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QKeyCombination>
#include <QList>
#include <QMenu>
#include <QTest>
#include <QVariantMap>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Counts by object name among the top-level widgets. Qt lists hidden ones there too, so a count of
// 0 means the window does not exist, not merely that it is out of sight.
int topLevelsNamed(const QString& name)
{
    int found = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name)
            ++found;
    }
    return found;
}

// Matches by type, so the count does not depend on what a status button is called. Hidden buttons
// are counted as well.
int statusButtons()
{
    int found = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<StatusButton*>(widget))
            ++found;
    }
    return found;
}

// Searches depth first and returns the first action whose text equals the title exactly. An entry
// that opens a submenu is compared by its own text before its submenu is entered. The result is
// nullptr when nothing matches, so callers check it before use.
QAction* findItem(QMenu* menu, const QString& title)
{
    for (QAction* item : menu->actions()) {
        if (item->text() == title)
            return item;
        if (item->menu()) {
            if (QAction* found = findItem(item->menu(), title))
                return found;
        }
    }
    return nullptr;
}

const QString notchPanelName = QStringLiteral("PierLane.NotchPanel");

class ShellOnDemandTest : public ShellDelegateFixture {};

TEST_F(ShellOnDemandTest, WithTheNotchOffNoNotchPanelIsMadeUntilTheNotchIsTurnedOn)
{
    struct Case {
        const char* name;
        std::function<void(AppDelegate&)> turnOn;
    };
    const std::vector<Case> cases{
        {"the notch setting", [](AppDelegate& d) { d.store().notchPreferences().setEnabled(true); }},
        {"the status menu's \"Show companion notch\"",
         [](AppDelegate& d) {
             QAction* item = findItem(d.status()->menu(), QStringLiteral("Show companion notch"));
             // A failed ASSERT returns from this lambda only, not from the test. The loop then
             // goes on to its own expectations, which fail for the same case name.
             ASSERT_NE(item, nullptr);
             item->trigger();
         }},
        {"an open request from the dock or the palette",
         [](AppDelegate& d) {
             ASSERT_TRUE(d.store().companionOpenHandler);
             d.store().companionOpenHandler(NotchActivity::usage, false);
         }},
        {"the open-notch notice alone",
         [](AppDelegate& d) {
             // Only the notice is posted here, without touching the setting or calling
             // companionOpenHandler, so the notch has to be made and turned on by whatever listens
             // for it.
             d.store().notifications().post(NotificationName::openNotch, QVariant(),
                                            QVariantMap{{NotchActions::activityKey, QStringLiteral("Home")}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test framework has already run SetUp once, so each case first drops that application
        // and builds a new one; otherwise the notch made by one case would still exist in the
        // next. TearDown has to come first: SetUp alone would construct the new application while
        // the old one is still alive, because the pointer is replaced only after construction.
        TearDown();
        SetUp();
        AppDelegate& delegate = launch();
        ASSERT_FALSE(delegate.store().notchPreferences().enabled());
        ASSERT_TRUE(waitUntil([&] { return delegate.shellReady(); }));
        // Absence cannot be waited for with a condition, so the event loop runs for another 50 ms
        // after the shell is ready. A panel made by late startup work would show up in the two
        // checks that follow.
        QTest::qWait(50);
        EXPECT_EQ(delegate.notch(), nullptr);
        EXPECT_EQ(topLevelsNamed(notchPanelName), 0) << "no notch panel while the notch is off";

        c.turnOn(delegate);
        // The ways in may take effect on a later turn of the event loop, so the notch and the
        // setting are both polled. The setting must end up on even where the case never set it
        // directly.
        EXPECT_TRUE(waitUntil([&] { return delegate.notch() != nullptr; }));
        EXPECT_TRUE(waitUntil([&] { return delegate.store().notchPreferences().enabled(); }));
        EXPECT_EQ(topLevelsNamed(notchPanelName), 1);
        // The waits above use EXPECT and carry on after a failure; this stops the test before the
        // null pointer would be dereferenced.
        ASSERT_NE(delegate.notch(), nullptr);
        EXPECT_TRUE(waitUntil([&] { return delegate.notch()->panel()->isVisible(); })) << "the notch shows";
    }
}

TEST_F(ShellOnDemandTest, AnOpenRequestOnTheNewNotchLandsOnTheTabAskedFor)
{
    AppDelegate& delegate = launch();
    ASSERT_TRUE(waitUntil([&] { return delegate.shellReady(); }));
    ASSERT_EQ(delegate.notch(), nullptr);
    ASSERT_TRUE(delegate.store().companionOpenHandler);
    // The handler makes the notch before it returns: the pointer is checked straight afterwards
    // with no turn of the event loop between. Only the expansion is waited for. Once expanded, the
    // activity must be the requested one, so the request is not lost while the notch is being
    // made.
    EXPECT_TRUE(delegate.store().companionOpenHandler(NotchActivity::usage, false));
    ASSERT_NE(delegate.notch(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return delegate.store().notchExpanded(); }));
    EXPECT_EQ(delegate.store().notchActivity(), NotchActivity::usage);
}

TEST_F(ShellOnDemandTest, ANotchOnAtLaunchIsMadeAtLaunch)
{
    // The preference is set on the root before launch() builds the delegate. No events are
    // processed by the test between the launch and the checks, so the notch has to come from the
    // launch itself.
    m_application->root().notchPreferences().setEnabled(true);
    AppDelegate& delegate = launch();
    ASSERT_NE(delegate.notch(), nullptr);
    EXPECT_EQ(topLevelsNamed(notchPanelName), 1);
}

TEST_F(ShellOnDemandTest, TheStatusItemIsMadeOnTheTurnAfterTheDockIsOnScreen)
{
    AppDelegate& delegate = launch();
    // Right after the launch: no status button, no menu, no hot keys yet.
    EXPECT_EQ(statusButtons(), 0);
    EXPECT_TRUE(m_hotKeys->registeredKeys().isEmpty());

    // The window handle is null until the native window exists, so it is tested before being asked
    // about exposure. Exposure is the condition here because a widget counts as visible as soon as
    // it is shown, which can be before its window is on screen.
    ASSERT_TRUE(waitUntil([&] { return delegate.dock()->windowHandle() && delegate.dock()->windowHandle()->isExposed(); }));
    ASSERT_TRUE(waitUntil([&] { return statusButtons() == 1; }));
    EXPECT_TRUE(delegate.dock()->isVisible());
    // The menu's two text-recognition keys are held as the menu is built.
    EXPECT_EQ(m_hotKeys->registeredKeys(),
              (QList<QKeyCombination>{QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_1),
                                      QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_2)}));
}

TEST_F(ShellOnDemandTest, TheConnectionsTheFirstFrameDoesWithoutAreMadeOnceTheDockIsOnScreenBeforeAnyKeyIsClaimed)
{
    struct Case {
        const char* name;
        std::function<void(AppDelegate&)> bringTheMenu;
    };
    const std::vector<Case> cases{
        {"the dock on screen",
         [](AppDelegate& d) {
             ASSERT_TRUE(waitUntil([&] { return d.dock()->windowHandle() && d.dock()->windowHandle()->isExposed(); }));
         }},
        {"the status menu asked for at once", [](AppDelegate& d) { ASSERT_NE(d.status(), nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hot key backend belongs to the fixture and is shared by both cases. The second case
        // can only record false if the first application's keys were released when it was
        // destroyed.
        TearDown();
        SetUp();
        // Gets one entry per run of the callback, telling whether any hot key was held at that
        // moment. The size therefore gives the number of runs and the value gives the order:
        // {false} is one run before the keys, {true} one run after them, and {false, false} two
        // runs.
        std::vector<bool> keysHeldWhenMade;
        // The callback must be added before launch(). That call goes through environment() again,
        // but it only reassigns the backends, so the added entry stays in the list.
        environment().connectOnceDockShows.push_back(
            [this, &keysHeldWhenMade] { keysHeldWhenMade.push_back(!m_hotKeys->registeredKeys().isEmpty()); });
        AppDelegate& delegate = launch();
        EXPECT_TRUE(keysHeldWhenMade.empty()) << "nothing connected by the launch";

        c.bringTheMenu(delegate);
        ASSERT_TRUE(waitUntil([&] { return statusButtons() == 1; }));
        EXPECT_EQ(keysHeldWhenMade, std::vector<bool>{false}) << "connected once, before the menu claims its keys";
        EXPECT_EQ(m_hotKeys->registeredKeys().size(), 2);
        // Gives the other trigger time to arrive, since the dock can come on screen after the menu
        // was asked for. The size must still be 1 after that.
        QTest::qWait(20);
        EXPECT_EQ(keysHeldWhenMade.size(), 1u);
    }
}

TEST_F(ShellOnDemandTest, TheStatusMenuOpenedRightAfterTheLaunchWorks)
{
    AppDelegate& delegate = launch();
    // Without a tray, a right click on the dock opens the status menu.
    emit delegate.dock()->customContextMenuRequested(QPoint(10, 10));
    // The signal is emitted directly, so its handlers run before this line and the launch has had
    // no time to make the status item by itself.
    ASSERT_NE(delegate.status(), nullptr);
    QMenu* menu = delegate.status()->menu();
    EXPECT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    EXPECT_EQ(statusButtons(), 1);

    QAction* notch = findItem(menu, QStringLiteral("Show companion notch"));
    ASSERT_NE(notch, nullptr);
    EXPECT_FALSE(notch->isChecked());
    menu->close();
    // Triggering the action works with the menu closed. The preference changes at once, while the
    // check mark and the notch are allowed to follow later.
    notch->trigger();
    EXPECT_TRUE(delegate.store().notchPreferences().enabled());
    EXPECT_TRUE(waitUntil([&] { return notch->isChecked(); }));
    EXPECT_TRUE(waitUntil([&] { return delegate.notch() != nullptr; }));

    QAction* original = findItem(menu, QStringLiteral("Use the system dock"));
    QAction* resume = findItem(menu, QStringLiteral("Enable PierLane"));
    ASSERT_NE(original, nullptr);
    ASSERT_NE(resume, nullptr);
    EXPECT_FALSE(original->isChecked());
    EXPECT_FALSE(resume->isVisible());

    // Only one menu, whenever it was asked for.
    ASSERT_TRUE(waitUntil([&] { return delegate.shellReady(); }));
    // By now the point at which the status item is normally made has passed as well. The same menu
    // pointer and a single button show that the early one was kept and no second one was built.
    QTest::qWait(50);
    EXPECT_EQ(delegate.status()->menu(), menu);
    EXPECT_EQ(statusButtons(), 1);
}

} // namespace
