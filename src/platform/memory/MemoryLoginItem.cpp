/*
 * Counts each registration and unregistration, and either returns the prepared failure with the
 * status unchanged or sets the new status and returns nullopt for success.
 */
#include "platform/memory/MemoryLoginItem.h"

namespace pierlane {

std::optional<QString> MemoryLoginItem::registerItem()
{
    ++m_registerCount;
    if (m_registerFailure)
        return m_registerFailure;
    m_status = LoginItemStatus::enabled;
    return std::nullopt;
}

std::optional<QString> MemoryLoginItem::unregisterItem()
{
    ++m_unregisterCount;
    if (m_unregisterFailure)
        return m_unregisterFailure;
    m_status = LoginItemStatus::notRegistered;
    return std::nullopt;
}

} // namespace pierlane
