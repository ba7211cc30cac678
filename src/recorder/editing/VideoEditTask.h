#pragma once

// One piece of the editor's background work: a load, a preview build, a
// camera path, a text scan, a caption run, a project apply, an export.
// The work runs on a pool thread with the task's cancellation, which it
// checks at its steps; its outcome comes back to the main thread, where the
// caller compares its own generation before using it. Cancelling marks the
// cancellation and makes the outcome never arrive; it never waits for the
// work, which finishes on its thread and is then thrown away. Work that
// reaches its owner's backends through pointers runs in the owner's group,
// which the owner closes before it goes: no such work starts after that.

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

// The work one owner started on a pool it may share with others. The
// owner's backends live as long as the owner, not as long as the pool's
// threads, so work whose turn comes only after the owner has gone must not
// start. Work already running is not waited for: a read that never returns
// (a stalled mount, a hung decoder) would hold the owner's thread with it.
class VideoEditTaskGroup {
public:
    // Whether work may start now.
    bool enter() const { return !m_closed.load(); }
    // No work starts from now on.
    void close() { m_closed = true; }

private:
    std::atomic<bool> m_closed{false};
};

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
    // hand to blocking steps; its captures must be values or outlive it,
    // or, with a `group`, outlive the group's closing: in a group, work
    // whose turn comes after the group closed never runs.
    template <class Result>
    static std::shared_ptr<VideoEditTask> start(QObject* context, QThreadPool* pool,
                                                std::function<Result(TaskCancellation&)> work,
                                                std::function<void(Outcome<Result>)> done,
                                                std::shared_ptr<VideoEditTaskGroup> group = nullptr)
    {
        auto task = std::make_shared<VideoEditTask>();
        QPointer<QObject> guard(context);
        (pool ? pool : QThreadPool::globalInstance())
            ->start([task, guard, group = std::move(group), work = std::move(work), done = std::move(done)]() mutable {
                if (group && !group->enter())
                    return;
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
