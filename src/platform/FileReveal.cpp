/*
 * Hands out one process-wide file reveal: the installed one, or the in-memory fallback while none
 * is installed.
 */
#include "platform/FileReveal.h"

#include "platform/memory/MemoryFileReveal.h"

namespace pierlane {

namespace {

MemoryFileReveal fallbackFileReveal;
FileReveal* installedFileReveal = nullptr;

} // namespace

FileReveal& defaultFileReveal()
{
    return installedFileReveal ? *installedFileReveal : fallbackFileReveal;
}

// The pointer is borrowed, never deleted here; null brings the fallback back.
void setDefaultFileReveal(FileReveal* reveal)
{
    installedFileReveal = reveal;
}

} // namespace pierlane
