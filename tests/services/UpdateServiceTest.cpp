// The update items of the menus follow the service's status text.
#include "support/UpdateService.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Menu items are added after those already present, and the status line stays tied to the service:
// triggering the check item changes the text, which reaches the open menu without rebuilding it.
TEST(UpdateService, AddsAStatusLineThatFollowsTheTextThenTheCheckItem)
{
    UpdateService service;
    EXPECT_EQ(service.statusText(), QStringLiteral("Updates are delivered by your package manager."));

    QMenu menu;
    menu.addAction(QStringLiteral("Before"));
    service.addMenuItems(&menu);
    const QList<QAction*> items = menu.actions();
    ASSERT_EQ(items.size(), 3);
    QAction* status = items[1];
    QAction* check = items[2];
    EXPECT_EQ(status->text(), QStringLiteral("Updates are delivered by your package manager."));
    // The status line is there to be read, so it is disabled and cannot be triggered.
    EXPECT_FALSE(status->isEnabled());
    EXPECT_EQ(check->text(), QStringLiteral("Check for Updates…"));
    EXPECT_TRUE(check->isEnabled());

    // Connected before the trigger, because a spy counts only signals sent after its creation.
    QSignalSpy published(&service, &UpdateService::statusTextChanged);
    check->trigger();
    EXPECT_EQ(published.size(), 1);
    EXPECT_EQ(published.first().first().toString(),
              QStringLiteral("No update check here: install updates with your package manager."));
    EXPECT_EQ(service.statusText(), QStringLiteral("No update check here: install updates with your package manager."));
    EXPECT_EQ(status->text(), QStringLiteral("No update check here: install updates with your package manager."));
    // The same text again publishes nothing.
    service.checkForUpdates();
    // Still one: the check yields the text that is already set, and only a change is announced.
    EXPECT_EQ(published.size(), 1);
}

} // namespace
