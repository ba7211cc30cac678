// The shell stays in reach: without a system tray the status button opens
// the status menu whatever the dock is doing, so "Enable PierLane" and Quit
// can always be reached; and a right click on an app icon in the dock opens
// that app's menu only, never the status menu after it.

#include "app/ShellDelegateFixture.h"
#include "app/StatusButton.h"
#include "app/StatusMenu.h"
#include "dock/apps/AppIconButton.h"
#include "dock/model/DockStore.h"
#include "dock/model/DockSurfacePreferences.h"
#include "dock/visibility/DockVisibilityController.h"
#include "support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

QAction* statusReachItem(QMenu* menu, const QString& title)
{
    for (QAction* item : menu->actions()) {
        if (item->text() == title)
            return item;
        if (item->menu()) {
            if (QAction* found = statusReachItem(item->menu(), title))
                return found;
        }
    }
    return nullptr;
}

class StatusReachTest : public ShellDelegateFixture {
protected:
    // Clicks the status button as the window system delivers a click and
    // answers the menu it opened.
    QMenu* openStatusMenu(AppDelegate& delegate)
    {
        StatusButton* button = delegate.status()->statusButton();
        EXPECT_NE(button, nullptr);
        if (!button)
            return nullptr;
        EXPECT_TRUE(button->isVisible());
        QTest::mouseClick(button->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        QMenu* menu = delegate.status()->menu();
        EXPECT_TRUE(waitUntil([&] { return menu->isVisible(); }));
        return menu;
    }

    // Chooses the item as the user does: the menu closes, the action runs.
    static void choose(QMenu* menu, const QString& title)
    {
        QAction* item = statusReachItem(menu, title);
        ASSERT_NE(item, nullptr) << title.toStdString();
        ASSERT_TRUE(item->isVisible()) << title.toStdString();
        menu->hide();
        item->trigger();
    }
};

} // namespace

TEST_F(StatusReachTest, WithoutATrayTheButtonBringsTheDockBackAfterUsingTheOriginalDock)
{
    AppDelegate& delegate = launch();
    ASSERT_EQ(delegate.status()->trayIcon(), nullptr);
    DockSurfacePreferences& preferences = *delegate.store().surfacePreferences();
    ASSERT_TRUE(waitUntil([&] { return delegate.dock()->isVisible(); }));

    QMenu* menu = openStatusMenu(delegate);
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(statusReachItem(menu, QStringLiteral("Enable PierLane"))->isVisible());
    choose(menu, QStringLiteral("Use the system dock"));
    ASSERT_TRUE(waitUntil([&] { return !preferences.dockEnabled() && !delegate.dock()->isVisible(); }));
    // Nothing of the dock is on screen; the button still is.
    EXPECT_TRUE(delegate.status()->statusButton()->isVisible());

    menu = openStatusMenu(delegate);
    ASSERT_NE(menu, nullptr);
    choose(menu, QStringLiteral("Enable PierLane"));
    EXPECT_TRUE(waitUntil([&] { return preferences.dockEnabled() && delegate.dock()->isVisible(); }));
    EXPECT_FALSE(delegate.visibility()->suspended());
}

TEST_F(StatusReachTest, PresentationModeAndAHiddenDockLeaveTheButtonInReach)
{
    AppDelegate& delegate = launch();
    ASSERT_TRUE(waitUntil([&] { return delegate.dock()->isVisible(); }));

    QMenu* menu = openStatusMenu(delegate);
    ASSERT_NE(menu, nullptr);
    choose(menu, QStringLiteral("Presentation mode · hide overlays"));
    ASSERT_TRUE(waitUntil([&] { return !delegate.dock()->isVisible(); }));
    EXPECT_TRUE(delegate.status()->statusButton()->isVisible());
    menu = openStatusMenu(delegate);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(statusReachItem(menu, QStringLiteral("Presentation mode · hide overlays"))->isChecked());
    choose(menu, QStringLiteral("Presentation mode · hide overlays"));
    EXPECT_TRUE(waitUntil([&] { return delegate.dock()->isVisible(); }));

    menu = openStatusMenu(delegate);
    ASSERT_NE(menu, nullptr);
    choose(menu, QStringLiteral("Show / hide dock"));
    ASSERT_TRUE(waitUntil([&] { return delegate.visibility()->hidden(); }));
    EXPECT_TRUE(delegate.status()->statusButton()->isVisible());
    menu = openStatusMenu(delegate);
    ASSERT_NE(menu, nullptr);
    choose(menu, QStringLiteral("Show / hide dock"));
    EXPECT_TRUE(waitUntil([&] { return !delegate.visibility()->hidden(); }));
}

TEST_F(StatusReachTest, ATrayTakesTheItemAndTheButtonReturnsWhenTheTrayGoes)
{
    AppDelegate& delegate = launch();
    ASSERT_NE(delegate.status()->statusButton(), nullptr);
    m_tray->setTrayAvailable(true);
    EXPECT_NE(delegate.status()->trayIcon(), nullptr);
    EXPECT_FALSE(delegate.status()->statusButton()->isVisible());
    m_tray->setTrayAvailable(false);
    EXPECT_EQ(delegate.status()->trayIcon(), nullptr);
    EXPECT_TRUE(delegate.status()->statusButton()->isVisible());
    // The dock's own right click offers the menu only while there is no tray.
    EXPECT_EQ(delegate.dock()->contextMenuPolicy(), Qt::CustomContextMenu);
}

TEST_F(StatusReachTest, ARightClickOnAnAppIconOpensOnlyTheAppsMenu)
{
    QTemporaryDir applications;
    ASSERT_TRUE(applications.isValid());
    const QString entry = applications.filePath(QStringLiteral("org.example.Editor.desktop"));
    {
        QFile file(entry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=editor %F\n");
    }
    AppDelegate& delegate = launch();
    DockConfiguration configuration = delegate.store().configuration();
    configuration.shortcuts.append(AppShortcut::create(entry));
    delegate.store().setConfiguration(configuration);

    AppIconButton* icon = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (AppIconButton* button : delegate.dock()->findChildren<AppIconButton*>()) {
            if (button->isVisible() && button->title().contains(QStringLiteral("Editor")))
                icon = button;
        }
        return icon != nullptr;
    })) << "the pinned app shows in the dock";

    // Every menu that opens is noted and closed again, as a user would.
    QStringList opened;
    QMenu* statusMenu = delegate.status()->menu();
    class MenuCloser : public QObject {
    public:
        MenuCloser(QStringList& opened, QMenu* statusMenu)
            : m_opened(opened)
            , m_statusMenu(statusMenu)
        {
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* menu = qobject_cast<QMenu*>(watched);
            if (event->type() == QEvent::Show && menu && menu->isWindow()) {
                m_opened.append(menu == m_statusMenu ? QStringLiteral("status") : QStringLiteral("app"));
                QPointer<QMenu> shown(menu);
                QTimer::singleShot(0, menu, [shown] {
                    if (shown)
                        shown->close();
                });
            }
            return false;
        }

    private:
        QStringList& m_opened;
        QMenu* m_statusMenu;
    } closer(opened, statusMenu);
    qApp->installEventFilter(&closer);

    QWindow* window = delegate.dock()->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint at = icon->mapTo(delegate.dock(), icon->rect().center());
    // The press opens the app's menu and waits for it to close; a context
    // menu request that reached the dock would open the status menu at once.
    QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, at);
    qApp->removeEventFilter(&closer);

    EXPECT_EQ(opened, QStringList{QStringLiteral("app")});
    EXPECT_FALSE(statusMenu->isVisible());
    statusMenu->hide();
}
