/*
 * Checks the permission section that shows the path of the running program and offers a reveal and
 * a recheck button. Each test builds a real monitor over an in-memory provider and hands it to the
 * section with a recording file reveal, so a click can be followed to what it caused. The recheck
 * path runs from the button through the monitor to the provider, and back as the button's enabled
 * state.
 */
#include "support/TestEnvironment.h"
#include "platform/PermissionSettingsHandoff.h"

#include "permissions/PermissionIdentitySection.h"
#include "dock/model/PermissionMonitor.h"
#include "platform/AppNotifications.h"
#include "platform/memory/MemoryFileReveal.h"
#include "platform/memory/MemoryPermissionProvider.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

TEST(PermissionIdentitySection, ShowsTheRunningExecutableSelectableAndRevealsIt)
{
    AppNotifications notifications;
    PermissionSettingsHandoff handoff;
    PermissionMonitor monitor(handoff, notifications, false, std::make_shared<MemoryPermissionProvider>());
    MemoryFileReveal reveal;
    // Declared last because it is given the addresses of the monitor and the reveal: locals go in
    // reverse order, so the section is destroyed before both.
    PermissionIdentitySection section(&monitor, false, &reveal);
    section.show();

    const QString running = QCoreApplication::applicationFilePath();
    ASSERT_FALSE(running.isEmpty());
    EXPECT_EQ(section.title(), "This copy of PierLane");
    EXPECT_EQ(section.path(), running);
    EXPECT_EQ(section.pathLabel()->text(), running);
    // Plain text keeps a path containing characters such as < or & from being read as markup.
    EXPECT_EQ(section.pathLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(section.pathLabel()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_TRUE(section.pathLabel()->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));

    // Selecting all of it gives the whole path to copy.
    section.pathLabel()->setSelection(0, int(running.size()));
    EXPECT_EQ(section.pathLabel()->selectedText(), running);

    EXPECT_EQ(section.revealButton()->text(), "Show this app in Folder");
    section.revealButton()->click();
    EXPECT_EQ(reveal.revealed(), QStringList{running});
}

TEST(PermissionIdentitySection, RecheckIsDisabledWhileTheUsersReadRuns)
{
    auto provider = std::make_shared<MemoryPermissionProvider>();
    // A fresh snapshot has accessibility false, so finding it true at the end proves that a read
    // came back.
    provider->setWindowAccess(true);
    AppNotifications notifications;
    PermissionSettingsHandoff handoff;
    PermissionMonitor monitor(handoff, notifications, false, provider);
    MemoryFileReveal reveal;
    PermissionIdentitySection section(&monitor, false, &reveal);
    section.show();

    EXPECT_EQ(section.recheckButton()->text(), "Recheck this copy");
    ASSERT_TRUE(section.recheckButton()->isEnabled());
    section.recheckButton()->click();
    // No events are processed since the click, so both the flag and the disabled button must
    // change within the click itself.
    EXPECT_TRUE(monitor.checking());
    EXPECT_FALSE(section.recheckButton()->isEnabled());

    ASSERT_TRUE(waitUntil([&] { return !monitor.checking(); }));
    EXPECT_TRUE(section.recheckButton()->isEnabled());
    // The read happened for this copy.
    EXPECT_TRUE(monitor.snapshot().accessibility);
}

TEST(PermissionIdentitySection, PreviewDisablesBothButtons)
{
    auto provider = std::make_shared<MemoryPermissionProvider>();
    AppNotifications notifications;
    PermissionSettingsHandoff handoff;
    PermissionMonitor monitor(handoff, notifications, true, provider);
    MemoryFileReveal reveal;
    // Preview is passed to the monitor and the section separately; both must agree.
    PermissionIdentitySection section(&monitor, true, &reveal);
    section.show();
    EXPECT_TRUE(section.isPreview());
    EXPECT_FALSE(section.revealButton()->isEnabled());
    EXPECT_FALSE(section.recheckButton()->isEnabled());
    // QPushButton ignores click() while disabled, so neither call reaches the reveal or the
    // provider.
    section.revealButton()->click();
    section.recheckButton()->click();
    EXPECT_TRUE(reveal.revealed().isEmpty());
    EXPECT_EQ(provider->reads(), 0);
    EXPECT_FALSE(monitor.checking());
}
