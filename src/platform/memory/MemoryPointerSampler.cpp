/*
 * Counts presses apart from the button state, so that a click, which leaves the button up, still
 * shows.
 */
#include "platform/memory/MemoryPointerSampler.h"

namespace pierlane {

void MemoryPointerSampler::press()
{
    m_state.primaryButtonDown = true;
    ++m_presses;
}

void MemoryPointerSampler::click()
{
    press();
    release();
}

} // namespace pierlane
