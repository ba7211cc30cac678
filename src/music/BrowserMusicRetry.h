#pragma once

// Repeats a browser check that answers pending, with short back-off waits in
// between, until it decides or a deadline passes. The check, the wait and the
// clock are handed in; everything runs on the calling thread and blocks it.

#include "music/BrowserMusicCheck.h"

#include <array>
#include <functional>

namespace pierlane {

struct BrowserMusicRetry {
    using Check = std::function<BrowserMusicCheck()>;
    // Sleeps `seconds`; false when the wait was cancelled.
    using Wait = std::function<bool(double seconds)>;
    // Seconds on a monotonic clock.
    using Now = std::function<double()>;
    // The caller no longer wants the answer.
    using Cancelled = std::function<bool()>;

    // The waits after the first, second, … pending answer, in seconds; so at
    // most six checks.
    static constexpr std::array<double, 5> backoff{0.18, 0.35, 0.65, 1.0, 1.0};

    // Checks until an answer other than pending, for at most `timeout`
    // seconds from the first now(). An answer that comes after the deadline
    // counts as pending; a cancellation (before or after a check, or a wait
    // that fails) answers rejected. A running check is never interrupted:
    // its answer is dropped.
    static BrowserMusicCheck verify(const Check& check, const Wait& wait, const Now& now, double timeout,
                                    const Cancelled& cancelled = {});

    // The calling thread's own: seconds of the steady clock; a sleep in short
    // slices that ends early, answering false, once the thread is asked to
    // stop; and whether it was asked to stop.
    static double monotonicNow();
    static bool threadWait(double seconds);
    static bool threadCancelled();
};

} // namespace pierlane
