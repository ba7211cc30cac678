#pragma once

// Observers the dock stress probe installs while it measures music mode.
// Each is empty by default; the probe sets them when a run starts and clears
// them when the run ends. Main thread only.

#include <QtGlobal>

#include <functional>

namespace pierlane {

struct NativeDockStressHooks {
    // Called each time the dock's music player transition is evaluated for
    // drawing, with its current phase (0 = the strip, 1 = the player).
    static inline std::function<void(double phase)> musicPhase;
    // Called by the lyric strip on every evaluation of its timed track with
    // the playback position (seconds) and the index of the line being sung
    // (-1 when none is).
    static inline std::function<void(double elapsed, qsizetype index)> lyricFrame;
};

} // namespace pierlane
