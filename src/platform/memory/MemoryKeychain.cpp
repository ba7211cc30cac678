/*
 * Stores, finds, changes and deletes password items in one list. Each public operation first asks
 * indexOf() for the pair of service and account; a missing item, or an existing one when adding,
 * is reported without changing the list. Changes are made in place, so an item keeps its position.
 */
#include "platform/memory/MemoryKeychain.h"

namespace pierlane {

// Compares both strings exactly, one item after another, and answers -1 when none matches.
qsizetype MemoryKeychain::indexOf(const QString& service, const QString& account) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (m_items[i].service == service && m_items[i].account == account)
            return i;
    return -1;
}

KeychainStatus MemoryKeychain::addGenericPassword(const KeychainItem& item)
{
    // This check keeps each pair of service and account unique, which lets the other operations
    // stop at the first match.
    if (indexOf(item.service, item.account) >= 0)
        return KeychainStatus::duplicateItem;
    m_items.append(item);
    return KeychainStatus::success;
}

KeychainLookup MemoryKeychain::findGenericPassword(const QString& service, const QString& account)
{
    const qsizetype index = indexOf(service, account);
    if (index < 0)
        return {KeychainStatus::itemNotFound, std::nullopt};
    return {KeychainStatus::success, m_items[index]};
}

KeychainStatus MemoryKeychain::updateGenericPassword(const QString& service, const QString& account,
                                                     const QByteArray& secret)
{
    const qsizetype index = indexOf(service, account);
    if (index < 0)
        return KeychainStatus::itemNotFound;
    // Only the secret changes; label and access stay as they were.
    m_items[index].secret = secret;
    return KeychainStatus::success;
}

KeychainStatus MemoryKeychain::deleteGenericPassword(const QString& service, const QString& account)
{
    const qsizetype index = indexOf(service, account);
    if (index < 0)
        return KeychainStatus::itemNotFound;
    m_items.removeAt(index);
    return KeychainStatus::success;
}

KeychainStatus MemoryKeychain::relabelGenericPassword(const QString& service, const QString& account,
                                                      const QString& label, const std::optional<KeychainAccess>& access)
{
    const qsizetype index = indexOf(service, account);
    if (index < 0)
        return KeychainStatus::itemNotFound;
    // The counterpart of an update: the secret stays, while label and access are both replaced. An
    // absent access therefore clears the old one.
    m_items[index].label = label;
    m_items[index].access = access;
    return KeychainStatus::success;
}

} // namespace pierlane
