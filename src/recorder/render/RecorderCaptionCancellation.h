#pragma once

// The cancellation token of one caption run, shared by everything the run
// starts: the first failure wins. Waits register what to do when the run
// fails (finish their completion with the error, cancel an export or a
// recognition) and drop the registration when they are over; a
// registration after the failure does its work at once. Any thread: actions
// are always called outside the lock, in no defined order. The actions are
// kept by a TaskCancellation, which this adds the failure to.

#include "foundation/TaskCancellation.h"

#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace pierlane {

class RecorderCaptionCancellation : public std::enable_shared_from_this<RecorderCaptionCancellation> {
public:
    using Action = std::function<void(std::exception_ptr)>;

    // A running time-out: it fails the token when its time has passed,
    // unless cancelled (or destroyed) first.
    class Watchdog {
    public:
        virtual ~Watchdog() = default;
        // Stops the time-out; it then never fails the token. Returns once
        // the watchdog's thread is gone.
        virtual void cancel() = 0;
    };

    RecorderCaptionCancellation() = default;
    RecorderCaptionCancellation(const RecorderCaptionCancellation&) = delete;
    RecorderCaptionCancellation& operator=(const RecorderCaptionCancellation&) = delete;

    // Records `error` if it is the first failure, then runs every action
    // registered so far with it (they are taken out). Later calls change
    // nothing.
    void cancel(std::exception_ptr error);
    // The first failure; null while the run may go on.
    std::exception_ptr failure() const;

    // Registers `action` for as long as the answer lives (it must not
    // outlive the token); when the token has failed already, calls `action`
    // with the failure at once instead and answers an empty registration.
    [[nodiscard]] TaskCancellation::Registration add(Action action);

    // Starts a time-out of `seconds` on the boot clock (which keeps counting
    // while the machine sleeps), on a thread of its own: when it passes, the
    // token fails with RecorderCaptionError::timedOut.
    std::unique_ptr<Watchdog> watchdog(double seconds);

private:
    mutable std::mutex m_mutex;
    std::exception_ptr m_failure;
    TaskCancellation m_actions;
};

} // namespace pierlane
