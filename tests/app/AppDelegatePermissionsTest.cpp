// How the delegate wires the permissions: the session's provider reaches the
// store's monitor, and the settings hand-off opens what the root's settings
// programs find and follows the trip on the session's workspace.

#include "app/AppDelegate.h"
#include "app/ApplicationRoot.h"

#include "dock/visibility/SystemDockManager.h"
#include "dock/visibility/SystemDockRuntime.h"
#include "dock/model/DockStore.h"
#include "dock/model/PermissionMonitor.h"
#include "dock/model/OnboardingPermission.h"
#include "platform/DesktopEntryScan.h"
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

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class AppDelegatePermissions : public ::testing::Test {
public:
    void TearDown() override { m_application.destroyDelegate(); }

    // The application root's hand-off, which the delegate points at the
    // session's workspace.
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

namespace {

// Applications folders for one test: a sound mixer whose program is there,
// a sound panel whose TryExec program is not.
std::shared_ptr<const DesktopEntryScan> settingsEntries(const QString& folder)
{
    const auto write = [&folder](const QString& name, const QByteArray& text) {
        QFile file(folder + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(QStringLiteral("pavucontrol.desktop"),
          "[Desktop Entry]\nType=Application\nName=Volume Control\nExec=pavucontrol\nTryExec=/bin/sh\n");
    write(QStringLiteral("gnome-sound-panel.desktop"),
          "[Desktop Entry]\nType=Application\nName=Sound\nExec=gnome-control-center sound\n"
          "TryExec=/nonexistent/gnome-control-center\nNoDisplay=true\n");
    return std::make_shared<const DesktopEntryScan>([folder] { return DesktopEntryIndex::scan({folder}); });
}

} // namespace

TEST(AppDelegatePermissionTargets, TheRootOpensWhatIsInstalledAndOurOwnRows)
{
    QTemporaryDir applications;
    ASSERT_TRUE(applications.isValid());
    TestApplication application(nullptr, settingsEntries(applications.path()));
    AppDelegate& delegate = application.build();
    PermissionSettingsHandoff& handoff = application.root().permissionHandoff();
    auto* workspace = qobject_cast<MemoryWorkspace*>(&application.root().workspace());
    ASSERT_NE(workspace, nullptr) << "the test application has the in-memory workspace";

    // An entry counts when its TryExec program is there.
    EXPECT_TRUE(handoff.isInstalled(QStringLiteral("pavucontrol.desktop")));
    EXPECT_FALSE(handoff.isInstalled(QStringLiteral("gnome-sound-panel.desktop")));
    EXPECT_FALSE(handoff.isInstalled(QStringLiteral("kcm_pulseaudio.desktop")));
    // The microphone's guide finds the mixer and starts it from its entry.
    const PermissionGuideRule rule = permissionGuideRule(OnboardingPermission::microphone, handoff);
    ASSERT_TRUE(rule.target.has_value());
    EXPECT_EQ(rule.target->value, QStringLiteral("pavucontrol.desktop"));
    EXPECT_TRUE(openPermissionSettings(OnboardingPermission::microphone, handoff));
    ASSERT_EQ(workspace->opens.size(), 1);
    EXPECT_EQ(workspace->opens.first().path, applications.path() + QStringLiteral("/pavucontrol.desktop"));
    EXPECT_EQ(handoff.state().phase, PermissionSettingsHandoff::Phase::opening);
    // The trip is followed on the session's workspace: the mixer coming to
    // the front is seen.
    emit workspace->didActivateApplication(MemoryWorkspaceApplication::make(
        4242, QStringLiteral("Volume Control"), applications.path() + QStringLiteral("/pavucontrol.desktop"),
        QStringLiteral("pavucontrol.desktop")));
    EXPECT_EQ(handoff.state().phase, PermissionSettingsHandoff::Phase::inSettings);
    handoff.setPhase(PermissionSettingsHandoff::Phase::idle);

    // An entry that is not installed opens nothing and starts no trip.
    const SettingsTarget panel{SettingsTarget::Kind::desktopEntry, QStringLiteral("gnome-sound-panel.desktop")};
    EXPECT_FALSE(handoff.open(panel));
    EXPECT_EQ(workspace->opens.size(), 1);
    EXPECT_FALSE(handoff.isActive());

    // The weather's row is shown on the settings window's Permissions page.
    std::optional<SettingsPage> shown;
    delegate.store().showSettings = [&](SettingsPage page) { shown = page; };
    EXPECT_TRUE(openPermissionSettings(OnboardingPermission::weatherLocation, handoff));
    EXPECT_EQ(shown, SettingsPage::permissions);
    handoff.setPhase(PermissionSettingsHandoff::Phase::idle);

    // The calendar folder is the one the calendar store reads.
    EXPECT_TRUE(handoff.calendarFolder().endsWith(QStringLiteral("/PierLane/Calendars")))
        << handoff.calendarFolder().toStdString();
    application.destroyDelegate();
}

TEST_F(AppDelegatePermissions, WithoutInstalledProgramsNothingOpens)
{
    auto provider = std::make_shared<MemoryPermissionProvider>();
    AppDelegate& delegate = make(provider);
    // The session's provider reaches the store's monitor.
    ASSERT_NE(delegate.store().permissions(), nullptr);
    EXPECT_EQ(delegate.store().permissions()->provider(), provider);
    for (OnboardingPermission permission : {OnboardingPermission::accessibility, OnboardingPermission::microphone,
                                            OnboardingPermission::notifications}) {
        EXPECT_FALSE(openPermissionSettings(permission, handoff())) << rawValue(permission).toStdString();
    }
    EXPECT_FALSE(handoff().isActive());
    auto* workspace = qobject_cast<MemoryWorkspace*>(&m_application.root().workspace());
    ASSERT_NE(workspace, nullptr);
    EXPECT_TRUE(workspace->opens.isEmpty());
}
