/*
 * Passes the answer to each question through answer(), which runs it at once or queues it for
 * release(). Queued work reads the test's settings when it runs, not when it was asked for.
 */
#include "platform/memory/MemoryUserNotifications.h"

namespace pierlane {

void MemoryUserNotifications::answer(std::function<void()> work, bool adding)
{
    if (holdAnswers || (adding && holdAdds))
        m_held.append(std::move(work));
    else
        work();
}

void MemoryUserNotifications::readAuthorization(std::function<void(Authorization)> done)
{
    answer([this, done = std::move(done)] { done(authorization); });
}

void MemoryUserNotifications::requestAuthorization(std::function<void(std::optional<bool>)> done)
{
    ++m_authorizationRequests;
    answer([this, done = std::move(done)] {
        // An absent grant stands for an error and leaves the authorization as it was.
        if (grant.value_or(false))
            authorization = Authorization::authorized;
        else if (grant)
            authorization = Authorization::denied;
        done(grant);
    });
}

void MemoryUserNotifications::add(const Request& request, std::function<void(bool)> done)
{
    answer([this, request, done = std::move(done)] {
        if (addSucceeds) {
            // Adding an identifier again replaces its pending request, while m_added keeps both.
            m_pending.insert(request.identifier, request);
            m_added.append(request);
        }
        done(addSucceeds);
    }, true);
}

void MemoryUserNotifications::removePending(const QString& identifier)
{
    m_removed.append(identifier);
    // Takes effect at once, even while answers are held: a held add() released later still makes
    // the request pending.
    m_pending.remove(identifier);
}

void MemoryUserNotifications::release()
{
    // Each answer leaves the queue before it runs, so it can safely append another.
    while (!m_held.isEmpty())
        m_held.takeFirst()();
}

std::optional<UserNotifications::Request> MemoryUserNotifications::pending(const QString& identifier) const
{
    const auto found = m_pending.constFind(identifier);
    if (found == m_pending.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace pierlane
