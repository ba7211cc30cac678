#pragma once

// The process's clock, processor time and memory at one instant: what every
// stress probe reads at the edges of a measured phase.

#include <optional>

namespace pierlane {

struct NativeDockResourceSnapshot {
    // Seconds on the monotonic clock (seconds since boot).
    double wall = 0;
    // Processor seconds this process has used, user plus system.
    double cpu = 0;
    // Resident memory now in MiB; absent when it cannot be read.
    std::optional<double> residentMB;
    // Peak resident memory in MiB.
    double peakResidentMB = 0;

    // Takes all four readings at once; never fails.
    NativeDockResourceSnapshot();
    // A snapshot of given readings (tests, reports built from figures).
    NativeDockResourceSnapshot(double wall, double cpu, std::optional<double> residentMB, double peakResidentMB);

    // The resident and peak resident sizes in the text of /proc/<pid>/status
    // ("VmRSS:", "VmHWM:", in kB), in MiB; absent when the line is missing.
    struct Memory {
        std::optional<double> residentMB;
        std::optional<double> peakResidentMB;
    };
    static Memory parseStatus(const char* text, long length);
};

// Seconds of system uptime: the clock every harness time is taken on.
double nativeUptime();

} // namespace pierlane
