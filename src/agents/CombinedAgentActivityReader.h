#pragma once

namespace pierlane {

// Reads the agent sessions from their logs and merges in the agent host's
// threads.
class CombinedAgentActivityReader {
public:
    CombinedAgentActivityReader() = default;
};

} // namespace pierlane
