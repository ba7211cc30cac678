#pragma once

#include "platform/StatusWindowRole.h"
#include "platform/memory/MemoryWindowRole.h"

namespace pierlane {

using MemoryStatusWindowRole = MemoryWindowRole<StatusWindowRole>;

} // namespace pierlane
