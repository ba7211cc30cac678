#include "app/support/TestApplication.h"

#include "platform/memory/MemoryGlobalHotKeys.h"
#include "platform/memory/MemoryLoginItem.h"
#include "platform/SystemAppearance.h"

namespace pierlane::testsupport {

TestApplication::TestApplication(std::unique_ptr<SystemDockOperations> systemDock)
{
    ApplicationRoot::Backends backends;
    auto defaults = std::make_unique<MemoryUserDefaults>();
    m_defaults = defaults.get();
    backends.defaults = std::move(defaults);
    backends.delegate.arguments = {QStringLiteral("pierlane")};
    backends.delegate.hotKeys = std::make_shared<MemoryGlobalHotKeys>();
    backends.delegate.loginItem = std::make_shared<MemoryLoginItem>();
    backends.appearance = std::make_unique<MemorySystemAppearance>();
    backends.systemDockOperations = systemDock ? std::move(systemDock) : std::make_unique<ShellFixtureDock>();
    m_root = std::make_unique<ApplicationRoot>(std::move(backends));
}

TestApplication::~TestApplication()
{
    m_root.reset();
}

} // namespace pierlane::testsupport
