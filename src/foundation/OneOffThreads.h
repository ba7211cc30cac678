#pragma once

// How long an idle thread of a pool that serves one-off jobs (the launch's
// readings, a probe the user asked for, the answer to one event) waits for
// the next job before it ends. Qt keeps such a thread half a minute: the
// handful of threads the launch starts at once would each end half a minute
// in, long after the dock has come to rest, waking it once for each. A few
// seconds still let a burst of jobs share the threads it started. A pool
// whose jobs come on a schedule keeps its thread longer than the schedule's
// period instead (SerialWorker::setThreadExpiry), so that no thread is born
// for each job.

#include <QThreadPool>

namespace pierlane {

constexpr int oneOffThreadExpiryMilliseconds = 3000;

// Gives `pool` that expiry. Call before its first job: a thread that is
// already waiting keeps the wait it began with.
inline void expireOneOffThreadsSoon(QThreadPool& pool)
{
    pool.setExpiryTimeout(oneOffThreadExpiryMilliseconds);
}

} // namespace pierlane
