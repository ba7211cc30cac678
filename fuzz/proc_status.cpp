// The process status text the stress probes' snapshots read their resident
// sizes from: whatever it holds, reading it never runs past its end, and a
// figure found is a finite size of at least zero.

#include "FuzzSupport.h"

#include "devtools/stress/NativeDockResourceSnapshot.h"

#include <cmath>
#include <vector>

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's length, so that a read past it is seen.
    const std::vector<char> text(data, data + size);
    const NativeDockResourceSnapshot::Memory memory =
        NativeDockResourceSnapshot::parseStatus(text.data(), long(text.size()));
    for (const std::optional<double>& figure : {memory.residentMB, memory.peakResidentMB}) {
        if (figure)
            PIERLANE_FUZZ_CHECK(std::isfinite(*figure) && *figure >= 0);
    }
    return 0;
}
