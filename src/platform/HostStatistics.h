#pragma once

// What the host says about its processor, memory and the volume of the home
// folder. The processor and memory readings are cheap and meant for
// the main thread; the volume query may wait on the file system and is safe
// to call from a worker thread.

#include <QtGlobal>

#include <optional>

namespace pierlane {

// Cumulative processor time since boot, in ticks of all processors: `busy`
// counts user, nice, system, interrupt and steal time; `total` adds idle and
// I/O wait (which is time spent idle).
struct ProcessorTicks {
    quint64 busy = 0;
    quint64 total = 0;
    friend bool operator==(const ProcessorTicks&, const ProcessorTicks&) = default;
};

// Physical memory in bytes: `used` is what applications hold (all memory
// less what the kernel could hand out without swapping).
struct MemoryUsage {
    quint64 used = 0;
    quint64 total = 0;
    friend bool operator==(const MemoryUsage&, const MemoryUsage&) = default;
};

// Capacity and free space of a volume in bytes; `available` is what an
// unprivileged user may still write.
struct VolumeCapacity {
    quint64 total = 0;
    quint64 available = 0;
    friend bool operator==(const VolumeCapacity&, const VolumeCapacity&) = default;
};

class HostStatistics {
public:
    virtual ~HostStatistics() = default;

    // Absent when the counters cannot be read.
    virtual std::optional<ProcessorTicks> processorTicks() = 0;
    virtual std::optional<MemoryUsage> memoryUsage() = 0;
    // The volume that holds the user's home folder. Thread-safe.
    virtual std::optional<VolumeCapacity> homeVolumeCapacity() const = 0;
};

} // namespace pierlane
