#pragma once

#include "platform/FloatingPanelRole.h"
#include "platform/memory/MemoryWindowRole.h"

namespace pierlane {

using MemoryFloatingPanelRole = MemoryWindowRole<FloatingPanelRole>;

} // namespace pierlane
