#include "platform/DesktopEntryScan.h"

namespace pierlane {

namespace {

DesktopEntryScan::Scanner orSession(DesktopEntryScan::Scanner scanner)
{
    if (scanner)
        return scanner;
    return [] { return DesktopEntryIndex::scan(); };
}

} // namespace

DesktopEntryScan::DesktopEntryScan(Scanner scanner)
    : m_index(std::async(std::launch::async, orSession(std::move(scanner))).share())
{
}

DesktopEntryScan::~DesktopEntryScan()
{
    m_index.wait();
}

const DesktopEntryIndex& DesktopEntryScan::index() const
{
    // get() is const: readers on several threads share the one result.
    return m_index.get();
}

} // namespace pierlane
