/*
 * Ends a caption run once, with the first error reported to it, whether that comes from a caller
 * or from a time-out thread. cancel() stores the error under the mutex and then has the
 * TaskCancellation run the registered actions, which read the error back through failure(). The
 * time-out thread holds only a weak reference to the token, so one that has gone is simply not
 * failed.
 */
#include "recorder/render/RecorderCaptionCancellation.h"

#include "foundation/MonotonicClock.h"
#include "recorder/render/RecorderCaptionError.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <thread>

namespace pierlane {

namespace {

class ThreadWatchdog : public RecorderCaptionCancellation::Watchdog {
public:
    ThreadWatchdog(std::weak_ptr<RecorderCaptionCancellation> token, double seconds)
    {
        const double deadline = bootClockSeconds() + seconds;
        m_thread = std::thread([this, token = std::move(token), deadline] {
            std::unique_lock lock(m_mutex);
            // The condition variable's clock stops while the machine
            // sleeps; waking at least once a second and reading the boot
            // clock counts the sleep too.
            while (!m_cancelled) {
                const double left = deadline - bootClockSeconds();
                if (left <= 0)
                    break;
                m_changed.wait_for(lock, std::chrono::duration<double>(std::min(left, 1.0)));
            }
            if (m_cancelled)
                return;
            // The token's cancel() runs registered actions, and one of them may stop this
            // watchdog, which takes m_mutex; it must be free by then.
            lock.unlock();
            if (auto shared = token.lock())
                shared->cancel(std::make_exception_ptr(RecorderCaptionException(RecorderCaptionError::timedOut)));
        });
    }
    ~ThreadWatchdog() override { cancel(); }

    void cancel() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_cancelled = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
            m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_cancelled = false;
    std::thread m_thread;
};

} // namespace

void RecorderCaptionCancellation::cancel(std::exception_ptr error)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_failure)
            return;
        m_failure = std::move(error);
    }
    // Outside the lock, since the actions call failure(), which takes the same mutex.
    m_actions.cancel();
}

std::exception_ptr RecorderCaptionCancellation::failure() const
{
    std::lock_guard lock(m_mutex);
    return m_failure;
}

TaskCancellation::Registration RecorderCaptionCancellation::add(Action action)
{
    // The failure is stored before the actions run, so each reads it.
    return m_actions.onCancel([this, action = std::move(action)] { action(failure()); });
}

std::unique_ptr<RecorderCaptionCancellation::Watchdog> RecorderCaptionCancellation::watchdog(double seconds)
{
    // Needs a token owned by a shared_ptr; otherwise weak_from_this() is empty and the time-out
    // fails nothing.
    return std::make_unique<ThreadWatchdog>(weak_from_this(), seconds);
}

} // namespace pierlane
