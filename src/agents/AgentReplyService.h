#pragma once

#include "agents/AgentActivityModel.h"
#include "agents/AgentReplyConnector.h"
#include "agents/AgentReplyDestination.h"
#include "agents/AgentReplyTransport.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

// Sends replies typed in the dock or the notch to a selected agent session,
// one at a time across all sessions, through the transport that serves the
// session's destination, and tells the views whether a session can take
// replies at all. Only threads of the local agent host have a transport;
// sessions read from the agents' own logs never do.
//
// A send belongs to the service, not to the view that started it: it runs to
// its end whatever the view does meanwhile, and its outcome and the draft of
// each destination stay here, so a composer that comes back to a destination
// shows what happened to its reply and the text not yet taken.
//
// Main thread only.
class AgentReplyService : public QObject {
    Q_OBJECT
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    enum class Result {
        accepted,    // the transport delivered and the receiver accepted the reply
        unavailable, // no transport can deliver to this session now; nothing was sent
        rejected,    // the transport delivered and the receiver refused the reply
        unconfirmed, // the transport failed; whether the reply arrived is not known
        busy,        // another reply is being sent; nothing was sent
        invalid,     // empty after trimming, or longer than the limit in UTF-8; nothing was sent
    };

    // The longest reply, in UTF-8 bytes of the text as typed.
    static constexpr qsizetype maximumReplyBytes = 16384;

    // restoreT3: whether to restore a stored agent host connection at creation.
    // restoreConnection: asks the agent host connector to restore its saved
    // connection; absent, there is no connection to restore. Without a
    // connector no session has a transport.
    explicit AgentReplyService(bool restoreT3 = false, std::function<void()> restoreConnection = {},
                               QObject* parent = nullptr);
    // Over the agent host connector `t3` (may be null: no transport then).
    AgentReplyService(std::shared_ptr<AgentReplyConnector> t3, bool restoreT3, QObject* parent = nullptr);
    ~AgentReplyService() override;

    bool restoresT3() const { return m_restoreT3; }

    // The connector the views embed the host setup over; null without one.
    AgentReplyConnector* t3() const { return m_t3.get(); }

    // The destination of the send in progress; absent when idle.
    const std::optional<AgentReplyDestination>& sending() const { return m_sending; }
    // Changes whenever reply availability may have changed.
    int revision() const { return m_revision; }

    // Empty after trimming white space and line breaks from both ends.
    static bool isBlank(const QString& text);
    // More than maximumReplyBytes in UTF-8, counted untrimmed.
    static bool isTooLong(const QString& text);

    // False for a session whose log can no longer be read or is still being
    // caught up with, and for one no transport can deliver to now.
    bool isAvailable(const AgentActivitySession& session) const;

    // Sends `text` as typed (untrimmed) to the session's destination. `done`,
    // if given, is called once with the result: at once when nothing is
    // sent, else when the transport answers. The result is also kept for the
    // destination (lastResult()); an accepted reply empties that
    // destination's draft when the draft is still the text sent.
    void send(const QString& text, const AgentActivitySession& session, std::function<void(Result)> done = {});

    // The outcome of the latest send to `destination`; absent before any and
    // while one to it runs.
    std::optional<Result> lastResult(const AgentReplyDestination& destination) const;

    // The text typed for `destination` and not yet accepted.
    QString draft(const AgentReplyDestination& destination) const;
    void setDraft(const AgentReplyDestination& destination, const QString& text);

    // Only the first call acts: it asks, on a later turn of the main thread's
    // event loop, for the saved agent host connection to be restored. Later
    // calls do nothing.
    void restoreConnectionIfNeeded();

signals:
    void sendingChanged();
    void revisionChanged();
    void resultChanged(const pierlane::AgentReplyDestination& destination);
    void draftChanged(const pierlane::AgentReplyDestination& destination);

private:
    std::shared_ptr<AgentReplyTransport> transport(const AgentReplyDestination& destination) const;
    void finish(const AgentReplyDestination& destination, const QString& text, Result result,
                const std::function<void(Result)>& done);
    void bumpRevision();

    bool m_restoreT3 = false;
    bool m_restoreTried = false;
    std::function<void()> m_restoreConnection;
    std::shared_ptr<AgentReplyConnector> m_t3;

    std::optional<AgentReplyDestination> m_sending;
    int m_revision = 0;
    // Transports kept after their first use, never removed: one whose
    // connection is gone answers canSend() with false.
    QHash<AgentReplyDestination, std::shared_ptr<AgentReplyTransport>> m_transports;
    QHash<AgentReplyDestination, Result> m_results;
    QHash<AgentReplyDestination, QString> m_drafts;
};

} // namespace pierlane
