#pragma once

// One piece of the editor's background work: a load, a preview build, a
// camera path, a text scan, a caption run, a project apply, an export.
// The work runs on a pool thread with the task's cancellation, which it
// checks at its steps; its outcome comes back to the main thread, where the
// caller compares its own generation before using it. Cancelling marks the
// cancellation and makes the outcome never arrive; it never waits for the
// work, which finishes on its thread and is then thrown away.

#include "foundation/MainThreadHandOff.h"
#include "foundation/TaskCancellation.h"

#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <variant>

namespace pierlane {

class VideoEditTask {
public:
    VideoEditTask() = default;
    VideoEditTask(const VideoEditTask&) = delete;
    VideoEditTask& operator=(const VideoEditTask&) = delete;

    void cancel()
    {
        m_cancelled = true;
        m_cancellation.cancel();
    }
    bool isCancelled() const { return m_cancelled; }
    TaskCancellation& cancellation() { return m_cancellation; }

    // The work's value, or what it threw.
    template <class Result>
    using Outcome = std::variant<Result, std::exception_ptr>;

    // Runs `work` on `pool` (the global pool when null) and then `done` on
    // the main thread, where `context` lives, unless the context is gone or
    // the task was cancelled by then. The work gets the cancellation to check and to
    // hand to blocking steps; its captures must be values or outlive it.
    template <class Result>
    static std::shared_ptr<VideoEditTask> start(QObject* context, QThreadPool* pool,
                                                std::function<Result(TaskCancellation&)> work,
                                                std::function<void(Outcome<Result>)> done)
    {
        auto task = std::make_shared<VideoEditTask>();
        QPointer<QObject> guard(context);
        (pool ? pool : QThreadPool::globalInstance())
            ->start([task, guard, work = std::move(work), done = std::move(done)]() mutable {
                Outcome<Result> outcome = std::exception_ptr{};
                try {
                    outcome = work(task->m_cancellation);
                } catch (...) {
                    outcome = std::current_exception();
                }
                if (task->isCancelled())
                    return;
                postWhileAlive(guard, [task, done = std::move(done), outcome = std::move(outcome)]() mutable {
                    if (!task->isCancelled())
                        done(std::move(outcome));
                });
            });
        return task;
    }

private:
    std::atomic<bool> m_cancelled{false};
    TaskCancellation m_cancellation;
};

// Cancels the task of a field and empties the field.
inline void cancelTask(std::shared_ptr<VideoEditTask>& field)
{
    if (field)
        field->cancel();
    field.reset();
}

} // namespace pierlane
