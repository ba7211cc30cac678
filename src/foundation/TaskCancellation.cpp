/*
 * Runs registered handlers when a task is cancelled and keeps their removal in step with that run.
 * One lock guards the flag and the handler map for short moments; the other is held for the whole
 * handler run. Where both are needed, the running lock is taken first, and that order must stay to
 * avoid a deadlock. Each registration refers to its token by plain pointer, so the token has to
 * outlive it.
 */
#include "foundation/TaskCancellation.h"

#include <utility>

namespace pierlane {

void TaskCancellation::cancel()
{
    std::lock_guard running(m_running);
    std::map<int, std::function<void()>> handlers;
    {
        std::lock_guard lock(m_mutex);
        if (m_cancelled)
            return;
        m_cancelled = true;
        // Emptying the map under the lock lets the handlers run without it, so they may call
        // isCancelled() or onCancel() themselves.
        handlers.swap(m_handlers);
    }
    for (auto& [id, handler] : handlers)
        handler();
}

bool TaskCancellation::isCancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

TaskCancellation::Registration TaskCancellation::onCancel(std::function<void()> handler)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_cancelled) {
            const int id = m_nextId++;
            m_handlers.emplace(id, std::move(handler));
            return Registration(this, id);
        }
    }
    handler();
    return {};
}

void TaskCancellation::remove(int id)
{
    // A handler that cancel() has already taken may be running right now:
    // wait for it.
    std::lock_guard running(m_running);
    std::lock_guard lock(m_mutex);
    m_handlers.erase(id);
}

TaskCancellation::Registration::Registration(TaskCancellation* token, int id)
    : m_token(token)
    , m_id(id)
{
}

TaskCancellation::Registration::Registration(Registration&& other) noexcept
    : m_token(std::exchange(other.m_token, nullptr))
    , m_id(other.m_id)
{
}

TaskCancellation::Registration& TaskCancellation::Registration::operator=(Registration&& other) noexcept
{
    if (this != &other) {
        // The handler held so far is removed first; overwriting the id would leave it registered
        // without an owner.
        release();
        m_token = std::exchange(other.m_token, nullptr);
        m_id = other.m_id;
    }
    return *this;
}

TaskCancellation::Registration::~Registration()
{
    release();
}

void TaskCancellation::Registration::release()
{
    if (m_token)
        m_token->remove(m_id);
    m_token = nullptr;
}

} // namespace pierlane
