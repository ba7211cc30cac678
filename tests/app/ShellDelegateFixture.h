#pragma once

// A launched shell on the offscreen platform with in-memory backends: the
// delegate as the application builds it, a system Dock that answers at once,
// and a user who has finished the welcome (so the dock shows its content).

#include "app/AppDelegate.h"
#include "widgets/OverlayPrivacyController.h"
#include "dock/visibility/SystemDockManager.h"
#include "dock/visibility/SystemDockRuntime.h"
#include "platform/memory/MemoryGlobalHotKeys.h"
#include "platform/memory/MemoryLoginItem.h"
#include "platform/memory/MemoryStatusWindowRole.h"
#include "platform/memory/MemorySystemTrayWatch.h"
#include "platform/memory/MemoryUserDefaults.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace pierlane::testsupport {

// A system Dock that does what it is asked on the next turn of the loop.
class ShellFixtureDock : public SystemDockOperations {
public:
    void enable(std::function<void()>, Done done) override { QTimer::singleShot(0, [done] { done(std::nullopt); }); }
    void restore(Done done) override { QTimer::singleShot(0, [done] { done(std::nullopt); }); }
    void recoverStale(StaleDone done) override { QTimer::singleShot(0, [done] { done(StaleRecoveryResult{}); }); }
};

class ShellDelegateFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        UserDefaults::setStandard(&m_defaults);
        m_defaults.setValue(QStringLiteral("guidedOnboardingVersion"), 1);
        OverlayPrivacyController::shared().setPresentationMode(false);
    }

    void TearDown() override
    {
        m_delegate.reset();
        OverlayPrivacyController::shared().setPresentationMode(false);
        UserDefaults::setStandard(nullptr);
    }

    // The delegate, launched, with no system tray unless the watch says so.
    AppDelegate& launch()
    {
        AppDelegateEnvironment environment;
        environment.arguments = {QStringLiteral("pierlane")};
        environment.defaults = &m_defaults;
        environment.systemDock = &m_systemDock;
        environment.hotKeys = m_hotKeys;
        environment.loginItem = std::make_shared<MemoryLoginItem>();
        environment.handoffIntervalMilliseconds = 1;
        environment.trayWatch = m_tray;
        environment.trayAvailable = [tray = m_tray] { return tray->trayAvailable(); };
        environment.statusWindowRole = m_statusRole;
        m_delegate = std::make_unique<AppDelegate>(std::move(environment));
        m_delegate->applicationDidFinishLaunching();
        return *m_delegate;
    }

    MemoryUserDefaults m_defaults;
    // The hot keys the shell registers; a test presses them here.
    std::shared_ptr<MemoryGlobalHotKeys> m_hotKeys = std::make_shared<MemoryGlobalHotKeys>();
    SystemDockManager m_systemDock{std::make_unique<ShellFixtureDock>()};
    std::shared_ptr<MemorySystemTrayWatch> m_tray = std::make_shared<MemorySystemTrayWatch>();
    std::shared_ptr<MemoryStatusWindowRole> m_statusRole = std::make_shared<MemoryStatusWindowRole>();
    std::unique_ptr<AppDelegate> m_delegate;
};

} // namespace pierlane::testsupport
