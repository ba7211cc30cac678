/*
 * Applies both limits through mallopt(); setting the threshold also stops glibc adjusting it.
 */
#include "platform/linux/HeapArenas.h"

#include <malloc.h>

namespace pierlane::HeapArenas {

void bound()
{
    ::mallopt(M_ARENA_MAX, most);
    ::mallopt(M_MMAP_THRESHOLD, ownMappingBytes);
}

} // namespace pierlane::HeapArenas
