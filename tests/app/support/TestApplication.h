#pragma once

// The whole application over in-memory backends, built the way the shell
// builds it: the application root with user defaults held in memory, a system
// Dock that does what it is asked on the next turn of the loop, hot keys, a
// login item and an appearance held in memory, and an agent host in a home
// folder of its own whose database, connections, ports and keychain are held
// in memory. A test adjusts the delegate's backends through environment()
// before it builds the delegate.

#include "app/AppDelegate.h"
#include "app/ApplicationRoot.h"
#include "dock/visibility/SystemDockRuntime.h"
#include "platform/memory/MemoryKeychain.h"
#include "platform/memory/MemoryListeningPorts.h"
#include "platform/memory/MemoryReadOnlyDatabases.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/memory/MemoryWebSocketClients.h"

#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace pierlane::testsupport {

// A system Dock that does what it is asked on the next turn of the loop.
class ShellFixtureDock : public SystemDockOperations {
public:
    void enable(std::function<void()>, Done done) override { QTimer::singleShot(0, [done] { done(std::nullopt); }); }
    void restore(Done done) override { QTimer::singleShot(0, [done] { done(std::nullopt); }); }
    void recoverStale(StaleDone done) override { QTimer::singleShot(0, [done] { done(StaleRecoveryResult{}); }); }
};

class TestApplication {
public:
    // Without operations the system Dock answers at once (ShellFixtureDock).
    // `installed`: the desktop entries the permission guides find their
    // settings programs in; none by default.
    explicit TestApplication(std::unique_ptr<SystemDockOperations> systemDock = nullptr,
                             std::shared_ptr<const DesktopEntryScan> installed = nullptr);
    ~TestApplication();
    TestApplication(const TestApplication&) = delete;
    TestApplication& operator=(const TestApplication&) = delete;

    // The root's user defaults.
    MemoryUserDefaults& defaults() { return *m_defaults; }
    // The agent host's home folder (empty at first), its database files, the
    // connections replies go over and who holds which port.
    QString agentHome() const { return m_agentHome.path(); }
    MemoryReadOnlyDatabases& agentHostDatabases() { return *m_agentHostDatabases; }
    MemoryWebSocketClients& agentHostSockets() { return *m_agentHostSockets; }
    MemoryListeningPorts& agentHostPorts() { return *m_agentHostPorts; }
    ApplicationRoot& root() { return *m_root; }
    // The delegate's backends, to adjust before build().
    AppDelegateEnvironment& environment() { return m_root->delegateEnvironment(); }

    // Builds the delegate (once until destroyDelegate()).
    AppDelegate& build() { return m_root->buildDelegate(); }
    AppDelegate* delegate() const { return m_root->delegate(); }
    void destroyDelegate() { m_root->destroyDelegate(); }

private:
    // The agent host's backends, which outlive the root. Its home lies in
    // the test's data folder, apart from the temporary folder some tests
    // watch.
    static QString agentHomeTemplate();
    QTemporaryDir m_agentHome{agentHomeTemplate()};
    MemoryKeychain m_agentKeychain;
    std::shared_ptr<MemoryReadOnlyDatabases> m_agentHostDatabases = std::make_shared<MemoryReadOnlyDatabases>();
    std::shared_ptr<MemoryWebSocketClients> m_agentHostSockets = std::make_shared<MemoryWebSocketClients>();
    std::shared_ptr<MemoryListeningPorts> m_agentHostPorts = std::make_shared<MemoryListeningPorts>();
    MemoryUserDefaults* m_defaults = nullptr;
    std::unique_ptr<ApplicationRoot> m_root;
};

} // namespace pierlane::testsupport
