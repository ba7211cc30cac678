/*
 * Keeps the process-wide window access, and makes a separate in-memory one per call while none is
 * installed.
 */
#include "platform/AppWindowAccess.h"

#include "platform/memory/MemoryAppWindowAccess.h"

namespace pierlane {

namespace {

std::shared_ptr<AppWindowAccess> installedAppWindowAccess;

} // namespace

std::shared_ptr<AppWindowAccess> defaultAppWindowAccess()
{
    if (installedAppWindowAccess)
        return installedAppWindowAccess;
    return std::make_shared<MemoryAppWindowAccess>();
}

void setDefaultAppWindowAccess(std::shared_ptr<AppWindowAccess> access)
{
    // Installing null brings the in-memory fallback back.
    installedAppWindowAccess = std::move(access);
}

} // namespace pierlane
