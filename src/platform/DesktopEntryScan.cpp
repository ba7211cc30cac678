#include "platform/DesktopEntryScan.h"

namespace pierlane {

DesktopEntryScan::DesktopEntryScan(Scanner scanner)
    : m_scanner(std::move(scanner))
{
    if (!m_scanner)
        m_scanner = [] { return DesktopEntryIndex::scan(); };
}

const DesktopEntryIndex& DesktopEntryScan::index() const
{
    // A second reader blocks in call_once until the first one's scan ends.
    std::call_once(m_scanned, [this] { m_index = m_scanner(); });
    return m_index;
}

} // namespace pierlane
