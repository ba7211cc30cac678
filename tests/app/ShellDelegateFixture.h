#pragma once

// A launched shell on the offscreen platform with in-memory backends: the
// application as the shell builds it, a system Dock that answers at once,
// and a user who has finished the welcome (so the dock shows its content).

#include "app/AppDelegate.h"
#include "app/support/TestApplication.h"
#include "widgets/OverlayPrivacyController.h"
#include "dock/visibility/SystemDockManager.h"
#include "dock/visibility/SystemDockRuntime.h"
#include "platform/memory/MemoryGlobalHotKeys.h"
#include "platform/memory/MemoryLoginItem.h"
#include "platform/memory/MemoryStatusWindowRole.h"
#include "platform/memory/MemorySystemTrayWatch.h"
#include "platform/memory/MemoryUserDefaults.h"

#include <gtest/gtest.h>

#include <memory>

namespace pierlane::testsupport {

class ShellDelegateFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_application = std::make_unique<TestApplication>();
        m_application->defaults().setValue(QStringLiteral("guidedOnboardingVersion"), 1);
        m_application->root().overlayPrivacy().setPresentationMode(false);
    }

    void TearDown() override { m_application.reset(); }

    // The shell's backends, to adjust before launch(): no system tray unless
    // the watch says so.
    AppDelegateEnvironment& environment()
    {
        AppDelegateEnvironment& environment = m_application->environment();
        environment.hotKeys = m_hotKeys;
        environment.handoffIntervalMilliseconds = 1;
        environment.trayWatch = m_tray;
        environment.trayAvailable = [tray = m_tray] { return tray->trayAvailable(); };
        environment.statusWindowRole = m_statusRole;
        return environment;
    }

    // The delegate, launched.
    AppDelegate& launch()
    {
        environment();
        AppDelegate& delegate = m_application->build();
        delegate.applicationDidFinishLaunching();
        return delegate;
    }

    AppDelegate* delegate() const { return m_application->delegate(); }

    std::unique_ptr<TestApplication> m_application;
    // The hot keys the shell registers; a test presses them here.
    std::shared_ptr<MemoryGlobalHotKeys> m_hotKeys = std::make_shared<MemoryGlobalHotKeys>();
    std::shared_ptr<MemorySystemTrayWatch> m_tray = std::make_shared<MemorySystemTrayWatch>();
    std::shared_ptr<MemoryStatusWindowRole> m_statusRole = std::make_shared<MemoryStatusWindowRole>();
};

} // namespace pierlane::testsupport
