// How the delegate wires the permissions: the session's provider reaches the
// store's monitor, and the settings hand-off opens panes through that same
// provider and follows the trip on the session's workspace.

#include "app/AppDelegate.h"
#include "app/ApplicationRoot.h"

#include "dock/visibility/SystemDockManager.h"
#include "dock/visibility/SystemDockRuntime.h"
#include "dock/model/DockStore.h"
#include "dock/model/PermissionMonitor.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/Workspace.h"
#include "platform/linux/LinuxPermissionProvider.h"
#include "platform/memory/MemoryGlobalHotKeys.h"
#include "platform/memory/MemoryLoginItem.h"
#include "platform/memory/MemoryPermissionProvider.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/memory/MemoryWorkspace.h"

#include "app/ShellDelegateFixture.h"

#include <gtest/gtest.h>

#include <QTimer>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class AppDelegatePermissions : public ::testing::Test {
public:
    void TearDown() override { m_application.destroyDelegate(); }

    // The application root's hand-off, which the delegate points at the
    // monitor's provider.
    PermissionSettingsHandoff& handoff() { return m_application.root().permissionHandoff(); }

    AppDelegate& make(std::shared_ptr<PermissionProvider> permissions)
    {
        m_application.environment().permissions = std::move(permissions);
        return m_application.build();
    }

    TestApplication m_application;
};

} // namespace

TEST_F(AppDelegatePermissions, TheSessionReadsThisDesktopsPermissions)
{
    MemoryUserDefaults defaults;
    const AppDelegateEnvironment standard = ApplicationRoot::sessionDelegateBackends(defaults);
    EXPECT_NE(dynamic_cast<LinuxPermissionProvider*>(standard.permissions.get()), nullptr);
}

TEST_F(AppDelegatePermissions, TheRootHandsOneRegistryAndOneHandoffToTheDelegateAndItsStore)
{
    AppDelegate& delegate = make(std::make_shared<MemoryPermissionProvider>());
    EXPECT_EQ(&delegate.overlayPrivacy(), &m_application.root().overlayPrivacy());
    EXPECT_FALSE(delegate.overlayPrivacy().presentationMode());
    EXPECT_EQ(&delegate.permissionHandoff(), &handoff());
    EXPECT_EQ(&delegate.store().permissionHandoff(), &handoff());
    EXPECT_FALSE(handoff().isActive());
}

TEST_F(AppDelegatePermissions, TheHandoffOpensPanesThroughTheMonitorsProvider)
{
    auto provider = std::make_shared<MemoryPermissionProvider>();
    provider->setSettingsOpen(true);
    AppDelegate& delegate = make(provider);
    ASSERT_NE(delegate.store().permissions(), nullptr);
    EXPECT_EQ(delegate.store().permissions()->provider(), provider);

    const QString destination = QStringLiteral("com.apple.preference.security?Privacy_Accessibility");
    EXPECT_TRUE(handoff().open(destination));
    ASSERT_EQ(provider->openedPanes().size(), 1);
    EXPECT_EQ(provider->openedPanes().first(), QUrl(PermissionSettingsHandoff::scheme + destination));
    EXPECT_EQ(handoff().state().phase, PermissionSettingsHandoff::Phase::opening);

    // The trip is followed on the session's workspace: the settings
    // application coming to the front is seen.
    auto* workspace = qobject_cast<MemoryWorkspace*>(&m_application.root().workspace());
    ASSERT_NE(workspace, nullptr) << "the test application has the in-memory workspace";
    const auto settings = MemoryWorkspaceApplication::make(
        4242, QStringLiteral("System Settings"), QStringLiteral("/usr/share/applications/settings.desktop"),
        PermissionSettingsHandoff::settingsApplicationIdentifier);
    emit workspace->didActivateApplication(settings);
    EXPECT_EQ(handoff().state().phase, PermissionSettingsHandoff::Phase::inSettings);
}

TEST_F(AppDelegatePermissions, APaneThatCannotOpenLeavesTheHandoffIdle)
{
    // As on this desktop: the provider opens nothing.
    auto provider = std::make_shared<MemoryPermissionProvider>();
    make(provider);
    EXPECT_FALSE(handoff().open(QStringLiteral("com.apple.preference.security?Privacy_Microphone")));
    EXPECT_EQ(provider->openedPanes().size(), 1);
    EXPECT_FALSE(handoff().isActive());
}
