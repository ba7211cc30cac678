#pragma once

// The cancellation of one piece of work that runs on a worker thread while
// its caller waits for it: the caller (or whoever owns the wait) cancels it
// from any thread, the work asks at its checkpoints whether it was
// cancelled, and handlers the work registers for the time of a blocking step
// stop that step at once (a pending frame, a running recognition).
//
// Cancelled once, cancelled for good. Thread-safe.

#include <functional>
#include <map>
#include <mutex>

namespace pierlane {

class TaskCancellation {
public:
    TaskCancellation() = default;
    TaskCancellation(const TaskCancellation&) = delete;
    TaskCancellation& operator=(const TaskCancellation&) = delete;

    // Marks the work cancelled and runs every registered handler once, on
    // the calling thread, outside the token's lock. Any number of times.
    void cancel();
    bool isCancelled() const;

    // Runs `handler` when the work is cancelled while it is registered: at
    // once, on this thread, when it already is. Destroying the registration
    // removes the handler; it waits for a run of the handler that another
    // thread has begun, so the handler's captures may die right after.
    class Registration {
    public:
        Registration() = default;
        Registration(Registration&& other) noexcept;
        Registration& operator=(Registration&& other) noexcept;
        ~Registration();

    private:
        friend class TaskCancellation;
        Registration(TaskCancellation* token, int id);
        void release();

        TaskCancellation* m_token = nullptr;
        int m_id = 0;
    };
    [[nodiscard]] Registration onCancel(std::function<void()> handler);

private:
    void remove(int id);

    mutable std::mutex m_mutex;
    // Held while handlers run, so that removing one waits for its run;
    // recursive, so that a handler may cancel or remove on its own thread.
    std::recursive_mutex m_running;
    bool m_cancelled = false;
    int m_nextId = 1;
    std::map<int, std::function<void()>> m_handlers;
};

// Whether the work `cancellation` follows was given up; never without one.
// For steps that take an optional cancellation.
inline bool wasCancelled(const TaskCancellation* cancellation)
{
    return cancellation && cancellation->isCancelled();
}

} // namespace pierlane
