/*
 * Serves typed data from a list of items that is replaced as a whole. write() goes through
 * setContent(), so it raises the count and emits the signal just as foreign content does, but
 * leaves no owner.
 */
#include "platform/memory/MemoryPasteboard.h"

namespace pierlane {

QStringList MemoryPasteboard::types()
{
    // Extra types come first; a type held by several items is listed once.
    QStringList types = m_extraTypes;
    for (const PasteboardItem& item : m_items) {
        for (auto it = item.begin(); it != item.end(); ++it) {
            if (!types.contains(it.key()))
                types.append(it.key());
        }
    }
    return types;
}

std::optional<QList<QStringList>> MemoryPasteboard::itemTypes()
{
    if (!m_givesItems)
        return std::nullopt;
    QList<QStringList> lists;
    for (const PasteboardItem& item : m_items)
        lists.append(item.keys());
    return lists;
}

std::optional<QByteArray> MemoryPasteboard::data(int index, const QString& type)
{
    m_reads.append({index, type});
    // The result is copied out before the hook runs, so a hook that calls setContent() affects
    // later reads and not this one.
    std::optional<QByteArray> result;
    if (index >= 0 && index < m_items.size() && m_items.at(index).contains(type))
        result = m_items.at(index).value(type);
    if (m_readHook)
        m_readHook(index, type);
    return result;
}

bool MemoryPasteboard::write(const QList<PasteboardItem>& items)
{
    if (!m_writable)
        return false;
    setContent(items, std::nullopt);
    return true;
}

void MemoryPasteboard::setContent(const QList<PasteboardItem>& items, const std::optional<QString>& owner)
{
    m_items = items;
    m_owner = owner;
    ++m_changeCount;
    emit changed();
}

} // namespace pierlane
