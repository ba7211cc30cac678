/*
 * Lets a test play the agent host by hand. The connector hands every transport it makes a
 * reference to its own list, so all sends end up in one place in the order they came, and answer()
 * works through that list. Transports point back to the connector weakly and ask it at each check
 * whether the connection is up. The session helpers at the end build the rows that tests feed to
 * the code under test.
 */
#pragma once

// An agent host connection and its transports in memory: the connection is
// up or down at the test's word, a transport is made for host-thread rows
// only, and each send waits until the test answers it.

#include "agents/AgentReplyConnector.h"
#include "agents/AgentReplyTransport.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pierlane::test {

class MemoryReplyConnector;

struct MemoryReplySend {
    QString text;
    AgentReplyDestination destination;
    // Set while the send waits for an answer and empty otherwise; answer() and pending() rely on
    // just this to tell the two apart.
    std::function<void(AgentReplyDelivery)> done;
};

class MemoryReplyTransport : public AgentReplyTransport {
public:
    MemoryReplyTransport(AgentReplyDestination destination, std::weak_ptr<MemoryReplyConnector> connector,
                         std::vector<MemoryReplySend>& sends, std::optional<AgentReplyDelivery> answerAtOnce)
        : m_destination(std::move(destination))
        , m_connector(std::move(connector))
        , m_sends(sends)
        , m_answerAtOnce(answerAtOnce)
    {
    }

    // Defined further down, after the connector, since it calls into a class that is only declared
    // at this point.
    bool canSend(const AgentReplyDestination& destination) const override;

    // Does not ask canSend() itself. It records whatever arrives, so a test can notice a send that
    // should have been held back.
    void send(const QString& text, const AgentReplyDestination& destination,
              std::function<void(AgentReplyDelivery)> done) override
    {
        if (m_answerAtOnce) {
            // Recorded before the callback runs, so a test that looks from inside it already finds
            // the send. The empty callback makes answer() and pending() pass over the entry.
            m_sends.push_back({text, destination, nullptr});
            done(*m_answerAtOnce);
            return;
        }
        m_sends.push_back({text, destination, std::move(done)});
    }

private:
    AgentReplyDestination m_destination;
    // Weak, so a transport that is kept does not keep the connector alive; once the connector is
    // gone, canSend() is false.
    std::weak_ptr<MemoryReplyConnector> m_connector;
    // Refers to the connector's own list, so the connector has to be alive whenever send() is
    // called.
    std::vector<MemoryReplySend>& m_sends;
    std::optional<AgentReplyDelivery> m_answerAtOnce;
};

// Has to be owned by a shared_ptr: otherwise weak_from_this() gives an empty pointer and none of
// its transports could send.
class MemoryReplyConnector : public AgentReplyConnector, public std::enable_shared_from_this<MemoryReplyConnector> {
public:
    bool isConnected() const override { return m_connected; }

    // Host threads only: "t3:" and a thread id, a session id, no agent id.
    static bool isHostThread(const AgentReplyDestination& destination)
    {
        // The bare prefix, three characters long, is refused, while "t3:a" passes. An absent and
        // an empty session id are refused alike.
        return destination.activityID.startsWith(QLatin1String("t3:")) && destination.activityID.size() > 3
            && destination.sessionID && !destination.sessionID->isEmpty() && !destination.agentID;
    }

    std::shared_ptr<AgentReplyTransport> transport(const AgentReplyDestination& destination) override
    {
        // Counts the request first, so those that get no transport are included.
        ++transportsMade;
        if (!isHostThread(destination))
            return nullptr;
        return std::make_shared<MemoryReplyTransport>(destination, weak_from_this(), sends, answerAtOnce);
    }

    // Only counts; the connection stays as it was and no signal is emitted.
    void restore() override { ++restores; }

    void setConnected(bool connected)
    {
        // Changed before the signal, so a slot that asks isConnected() sees the new state. The
        // signal goes out even when the value is the same.
        m_connected = connected;
        emit stateChanged();
    }

    // Answers the oldest unanswered send.
    void answer(AgentReplyDelivery delivery)
    {
        for (MemoryReplySend& send : sends) {
            if (send.done) {
                // The callback is moved out and cleared before it runs, because it may start
                // another send. That would grow the list and could leave this reference dangling,
                // so nothing touches the list after the call.
                auto done = std::move(send.done);
                send.done = nullptr;
                done(delivery);
                return;
            }
        }
    }

    int pending() const
    {
        int count = 0;
        for (const MemoryReplySend& send : sends)
            count += send.done ? 1 : 0;
        return count;
    }

    // Answered sends stay here, so the size counts all that were handed over, not those still
    // waiting.
    std::vector<MemoryReplySend> sends;
    // Set: transports made from now on answer inside send() itself.
    std::optional<AgentReplyDelivery> answerAtOnce;
    int restores = 0;
    int transportsMade = 0;

private:
    bool m_connected = false;
};

inline bool MemoryReplyTransport::canSend(const AgentReplyDestination& destination) const
{
    const std::shared_ptr<MemoryReplyConnector> connector = m_connector.lock();
    // Serves only the destination it was made for, and asks for the connection anew at each call,
    // so a kept transport follows it down and up again.
    return destination == m_destination && MemoryReplyConnector::isHostThread(destination) && connector
        && connector->isConnected();
}

inline AgentActivitySession hostThread(const QString& thread, const QString& sessionID,
                                       TokenUsageProvider provider = TokenUsageProvider::codex)
{
    AgentActivitySession session;
    // "thread-1" becomes "t3:thread-1", the form isHostThread() looks for.
    session.id = QStringLiteral("t3:") + thread;
    session.provider = provider;
    session.sessionID = sessionID;
    session.projectName = QStringLiteral("pierlane");
    session.appName = QStringLiteral("T3 Code");
    session.status = AgentActivityStatus::waiting;
    return session;
}

inline AgentActivitySession logSession(const QString& id, TokenUsageProvider provider,
                                       std::optional<QString> appName = std::nullopt)
{
    AgentActivitySession session;
    session.id = id;
    session.provider = provider;
    // Set on purpose: without a "t3:" id such a row is refused for its id, not for a missing
    // session id.
    session.sessionID = QStringLiteral("0a1b2c3d4e5f");
    session.projectName = QStringLiteral("notes");
    session.appName = std::move(appName);
    session.status = AgentActivityStatus::running;
    return session;
}

} // namespace pierlane::test
