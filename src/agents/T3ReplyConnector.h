#pragma once

// The one object that knows whether PierLane may send replies to the local
// agent host (T3 Code), and the only one that sends them: it pairs with the
// host at the address the user enters, restores a stored pairing once, forgets
// it on disconnect, gives the connection up 30 seconds before the access
// token expires, and delivers a reply to a host thread awaiting the host's
// verdict. It reaches the host only through the five seams it is given, so
// each can be replaced on its own.

#include "agents/AgentReplyConnector.h"
#include "agents/T3ReplyCredential.h"
#include "agents/T3ReplyCredentialStoring.h"
#include "agents/T3ReplyDispatching.h"
#include "agents/T3ReplyFailure.h"
#include "agents/T3ReplyHostClient.h"
#include "agents/T3ReplyPairing.h"
#include "agents/T3ReplyRouting.h"
#include "agents/TokenUsageClock.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class T3ReplyConnector final : public AgentReplyConnector {
    Q_OBJECT

public:
    // In declaration order.
    enum class Phase { failed, disconnected, connecting, connected };

    struct State {
        Phase phase = Phase::disconnected;
        // The sentence shown to the user; only for `failed`.
        QString message;

        static State failed(const QString& message) { return {Phase::failed, message}; }
        friend bool operator==(const State&, const State&) = default;
    };

    // The connection is given up this long before the token expires.
    static constexpr qint64 expiryMarginMSecs = 30'000;
    // The expiry timer never sleeps longer than this before it looks at the
    // wall clock again.
    static constexpr qint64 longestExpirySleepMSecs = 3'600'000;

    // How long the expiry timer sleeps next when the wall clock reads `now`
    // and the token expires at `expiresAt`: the time left until 30 seconds
    // before the expiry, at least 0 and at most an hour. An invalid moment
    // counts as already expired.
    static qint64 expirySleepMSecs(const QDateTime& now, const QDateTime& expiresAt);

    // Every seam is required; `clock` gives the wall clock and the expiry
    // timer's sleeps.
    T3ReplyConnector(std::shared_ptr<T3ReplyHostClient> host, std::shared_ptr<T3ReplyPairing> pairing,
                     std::shared_ptr<T3ReplyCredentialStoring> store, std::shared_ptr<T3ReplyRouting> routing,
                     std::shared_ptr<T3ReplyDispatching> dispatch, std::shared_ptr<TokenUsageClock> clock,
                     QObject* parent = nullptr);
    ~T3ReplyConnector() override;

    const State& state() const { return m_state; }
    // The credential in use; only while connected.
    const std::optional<T3ReplyCredential>& credential() const { return m_credential; }
    // Whether a saved pairing outlives this process (a Secret Service runs).
    bool persistent() const;
    // Whether the store found the keyring locked on its last call.
    bool keyringLocked() const;
    // What a failure that the locked keyring caused says: that it is locked
    // and how to unlock it.
    static QString lockedKeyringMessage();

    // Connected, with a credential that expires more than 30 seconds from now.
    bool isConnected() const override;
    std::shared_ptr<AgentReplyTransport> transport(const AgentReplyDestination& destination) override;
    // Only from `disconnected`: validates the stored credential, if any.
    void restore() override;

    // Pairs with the host at the address `endpoint` the user typed; ignored
    // while connecting. (Hides QObject::connect inside this class's scope.)
    void connect(const QString& endpoint);
    // Forgets the pairing, here and in the store. (Hides QObject::disconnect.)
    void disconnect();
    // Abandons a connect under way, as a cancelled one ends: failed with the
    // generic sentence; its late results are dropped. Nothing otherwise.
    void cancelConnect();

    // Delivers `text`, as given, to the host thread `destination` names.
    // `done` runs exactly once on the main thread, possibly before send()
    // returns: whether the host acknowledged the command, or the failure.
    void send(const QString& text, const AgentReplyDestination& destination,
              std::function<void(T3ReplyAnswer<bool>)> done);

private:
    void setState(State state);
    // The restore's second half: validates the stored credential, if any.
    void restoreStored();
    void activate(const T3ReplyCredential& credential);
    void fail(const T3ReplyFailure& failure);
    void armExpiry();
    void cancelExpiry();
    bool current(const QUuid& generation) const { return generation == m_generation; }

    std::shared_ptr<T3ReplyHostClient> m_host;
    std::shared_ptr<T3ReplyPairing> m_pairing;
    std::shared_ptr<T3ReplyCredentialStoring> m_store;
    std::shared_ptr<T3ReplyRouting> m_routing;
    std::shared_ptr<T3ReplyDispatching> m_dispatch;
    std::shared_ptr<TokenUsageClock> m_clock;

    State m_state;
    std::optional<T3ReplyCredential> m_credential;
    QUuid m_generation = QUuid::createUuid();
    std::unique_ptr<TokenUsageTimer> m_expiry;
    std::shared_ptr<T3ReplyPairingRequest> m_pairingRequest;
};

} // namespace pierlane
