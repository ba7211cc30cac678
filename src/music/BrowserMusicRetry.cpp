/*
 * Drives a blocking check through repeated attempts against one deadline fixed up front, and
 * supplies a steady clock, an interruptible sleep and a stop test that fit the loop's parameters.
 */
#include "music/BrowserMusicRetry.h"

#include <QThread>

#include <algorithm>
#include <chrono>
#include <thread>

namespace pierlane {

namespace {

// How often a thread's sleep looks whether it was asked to stop.
constexpr double browserRetryWaitSlice = 0.02;

} // namespace

BrowserMusicCheck BrowserMusicRetry::verify(const Check& check, const Wait& wait, const Now& now, double timeout,
                                            const Cancelled& cancelled)
{
    const auto isCancelled = [&cancelled] { return cancelled && cancelled(); };
    const double deadline = now() + timeout;
    size_t attempt = 0;
    for (;;) {
        if (isCancelled())
            return BrowserMusicCheck::rejected;
        if (!(now() < deadline))
            return BrowserMusicCheck::pending;
        const BrowserMusicCheck result = check();
        // Tested ahead of the deadline, so a check both cancelled and late answers rejected, not
        // pending.
        if (isCancelled())
            return BrowserMusicCheck::rejected;
        // An answer that took past the deadline is too late to count.
        if (!(now() < deadline))
            return BrowserMusicCheck::pending;
        if (result != BrowserMusicCheck::pending)
            return result;
        // Also keeps the index below in range: the sixth pending answer finds attempt at 5 and
        // returns without waiting.
        if (attempt == backoff.size())
            return BrowserMusicCheck::pending;
        const double remaining = deadline - now();
        if (!(remaining > 0))
            return BrowserMusicCheck::pending;
        // With a timeout of 1.0 and instant checks, the waits are 0.18, 0.35, then 0.47 instead of
        // 0.65, and no fourth check runs.
        if (!wait(std::min(remaining, backoff[attempt])))
            return BrowserMusicCheck::rejected;
        ++attempt;
    }
}

double BrowserMusicRetry::monotonicNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool BrowserMusicRetry::threadWait(double seconds)
{
    const double end = monotonicNow() + seconds;
    for (;;) {
        if (threadCancelled())
            return false;
        const double left = end - monotonicNow();
        if (!(left > 0))
            return true;
        // The time left is recomputed from the fixed end each round, so slices that oversleep
        // don't add up.
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(left, browserRetryWaitSlice)));
    }
}

bool BrowserMusicRetry::threadCancelled()
{
    return QThread::currentThread()->isInterruptionRequested();
}

} // namespace pierlane
