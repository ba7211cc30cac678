#include "app/support/TestApplication.h"

#include "platform/memory/MemoryGlobalHotKeys.h"
#include "platform/memory/MemoryLoginItem.h"
#include "platform/SystemAppearance.h"

#include <QDir>
#include <QStandardPaths>

namespace pierlane::testsupport {

QString TestApplication::agentHomeTemplate()
{
    // QTemporaryDir replaces the X's with random characters but does not create missing parent
    // folders, hence the mkpath first.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QDir().mkpath(data);
    return QDir(data).filePath(QStringLiteral("agent-home-XXXXXX"));
}

TestApplication::TestApplication(std::unique_ptr<SystemDockOperations> systemDock,
                                 std::shared_ptr<const DesktopEntryScan> installed)
{
    ApplicationRoot::Backends backends;
    backends.installedApplications = std::move(installed);
    auto defaults = std::make_unique<MemoryUserDefaults>();
    // The plain pointer is taken before ownership moves on, so that tests can still reach the
    // defaults.
    m_defaults = defaults.get();
    backends.defaults = std::move(defaults);
    backends.delegate.arguments = {QStringLiteral("pierlane")};
    backends.delegate.hotKeys = std::make_shared<MemoryGlobalHotKeys>();
    backends.delegate.loginItem = std::make_shared<MemoryLoginItem>();
    backends.appearance = std::make_unique<MemorySystemAppearance>();
    backends.systemDockOperations = systemDock ? std::move(systemDock) : std::make_unique<ShellFixtureDock>();
    ApplicationRoot::AgentHost agentHost;
    agentHost.home = m_agentHome.path();
    agentHost.databases = m_agentHostDatabases;
    agentHost.sockets = m_agentHostSockets;
    agentHost.ports = m_agentHostPorts;
    agentHost.keychain = &m_agentKeychain;
    ApplicationRoot::addAgentHost(backends, std::move(agentHost));
    m_root = std::make_unique<ApplicationRoot>(std::move(backends));
}

TestApplication::~TestApplication()
{
    m_root.reset();
}

} // namespace pierlane::testsupport
