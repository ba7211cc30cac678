/*
 * Keeps the process-wide floating panel role: an installed backend wins, otherwise an in-memory
 * one is made on first need.
 */
#include "platform/FloatingPanelRole.h"

#include "platform/memory/MemoryFloatingPanelRole.h"

namespace pierlane {

namespace {

FloatingPanelRole* installedFloatingPanelRole = nullptr;
FloatingPanelRole* fallbackFloatingPanelRole = nullptr;

} // namespace

FloatingPanelRole& FloatingPanelRole::system()
{
    if (installedFloatingPanelRole)
        return *installedFloatingPanelRole;
    // Never deleted here, so references handed out earlier stay valid.
    if (!fallbackFloatingPanelRole)
        fallbackFloatingPanelRole = new MemoryFloatingPanelRole;
    return *fallbackFloatingPanelRole;
}

// Takes no ownership; null returns callers to the fallback.
void FloatingPanelRole::setSystem(FloatingPanelRole* backend)
{
    installedFloatingPanelRole = backend;
}

} // namespace pierlane
