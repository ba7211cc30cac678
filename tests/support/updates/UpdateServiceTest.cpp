// The update items of the menus follow the service's status text.
#include "support/UpdateService.h"

#include "support/TestEnvironment.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

TEST(UpdateService, AddsAStatusLineThatFollowsTheTextThenTheCheckItem)
{
    // A build made without update settings.
    UpdateService service;
    const QString unconfigured = QStringLiteral("Updates are unavailable: no public update feed is configured.");
    EXPECT_EQ(service.statusText(), unconfigured);

    QMenu menu;
    menu.addAction(QStringLiteral("Before"));
    service.addMenuItems(&menu);
    const QList<QAction*> items = menu.actions();
    ASSERT_EQ(items.size(), 3);
    QAction* status = items[1];
    QAction* check = items[2];
    EXPECT_EQ(status->text(), unconfigured);
    EXPECT_FALSE(status->isEnabled());
    EXPECT_EQ(check->text(), QStringLiteral("Check for Updates…"));
    // Nothing can check: the item is disabled, and choosing it changes no
    // status.
    EXPECT_FALSE(check->isEnabled());
    QSignalSpy published(&service, &UpdateService::statusTextChanged);
    check->trigger();
    pierlane::testsupport::spinFor(20);
    EXPECT_EQ(published.size(), 0);
    EXPECT_EQ(service.statusText(), unconfigured);
    EXPECT_EQ(status->text(), unconfigured);
}

} // namespace
