#pragma once

// Observers the dock stress probe installs while it samples music mode. Each
// is empty by default; the probe sets it when a run starts and clears it when
// the run ends. Main thread only.

#include <QtGlobal>

#include <functional>

namespace pierlane {

struct NativeDockStressHooks {
    // Called by the lyric strip on every evaluation of its timed track with
    // the playback position (seconds) and the index of the line being sung
    // (-1 when none is).
    static inline std::function<void(double elapsed, qsizetype index)> lyricFrame;
};

} // namespace pierlane
