/*
 * Keeps the connection to the agent host: it obtains or restores a credential, gives it up shortly
 * before it expires, and sends replies with it. Nearly all the work is a chain of callbacks, each
 * holding a weak pointer to the connector and the generation it started under. connect(),
 * disconnect() and cancelConnect() renew the generation, so late answers of an earlier attempt
 * change nothing. The phase and the credential in memory change together through activate() and
 * fail(), while the store is written only after the host has validated a new credential and
 * cleared only by disconnect().
 */
#include "agents/T3ReplyConnector.h"

#include "agents/T3AgentReplyTransport.h"
#include "agents/T3ReplyProtocol.h"

#include <QPointer>

#include <algorithm>
#include <exception>
#include <utility>

namespace pierlane {

namespace {

// Rethrows to sort the exception by type, so the pointer must not be null. The first handler keeps
// the error code, which fail() needs to recognise a locked keyring; the others keep only a text.
T3ReplyFailure failureOf(std::exception_ptr thrown)
{
    try {
        std::rethrow_exception(thrown);
    } catch (const T3ReplyException& error) {
        return T3ReplyFailure::refused(error.error());
    } catch (const std::exception& error) {
        return {std::nullopt, QString::fromUtf8(error.what())};
    } catch (...) {
        return {std::nullopt, QStringLiteral("unknown failure")};
    }
}

T3ReplyFailure failureOf(T3ReplyError error) { return T3ReplyFailure::refused(error); }

} // namespace

// Zero means the credential is due now, and an invalid time counts as due, so such a credential is
// never kept indefinitely. With 2.5 hours left beyond the margin, successive calls after each
// sleep give one hour, one hour and then half an hour.
qint64 T3ReplyConnector::expirySleepMSecs(const QDateTime& now, const QDateTime& expiresAt)
{
    if (!now.isValid() || !expiresAt.isValid())
        return 0;
    // Both lie within QDateTime's range, so the difference fits in 64 bits;
    // the margin and the one-hour cap keep the sleep within a QTimer's int
    // milliseconds however far out the expiry is.
    const qint64 left = now.msecsTo(expiresAt);
    if (left <= expiryMarginMSecs)
        return 0;
    return std::min(left - expiryMarginMSecs, longestExpirySleepMSecs);
}

T3ReplyConnector::T3ReplyConnector(std::shared_ptr<T3ReplyHostClient> host, std::shared_ptr<T3ReplyPairing> pairing,
                                   std::shared_ptr<T3ReplyCredentialStoring> store,
                                   std::shared_ptr<T3ReplyRouting> routing,
                                   std::shared_ptr<T3ReplyDispatching> dispatch,
                                   std::shared_ptr<TokenUsageClock> clock, QObject* parent)
    : AgentReplyConnector(parent)
    , m_host(std::move(host))
    , m_pairing(std::move(pairing))
    , m_store(std::move(store))
    , m_routing(std::move(routing))
    , m_dispatch(std::move(dispatch))
    , m_clock(std::move(clock))
{
}

// Calls still pending at the host client are not cancelled here; their callbacks find the weak
// pointer null and leave the connector alone.
T3ReplyConnector::~T3ReplyConnector()
{
    cancelExpiry();
    if (m_pairingRequest)
        m_pairingRequest->cancel();
}

bool T3ReplyConnector::persistent() const { return m_store->persistent(); }

bool T3ReplyConnector::keyringLocked() const { return m_store->locked(); }

QString T3ReplyConnector::lockedKeyringMessage()
{
    return QStringLiteral("The keyring is locked, so PierLane cannot keep its credential. Unlock it (log in again, or "
                          "unlock the login keyring in your desktop's passwords app, such as Passwords and Keys or "
                          "KWallet), then connect again.");
}

// Asks the clock itself instead of relying on the expiry timer, so a credential stops counting as
// soon as it is within the margin, even if the timer has yet to fire. Exactly the margin left is
// already too little, in step with expirySleepMSecs().
bool T3ReplyConnector::isConnected() const
{
    if (m_state.phase != Phase::connected || !m_credential || !m_credential->expiresAt.isValid())
        return false;
    return m_clock->now().msecsTo(m_credential->expiresAt) > expiryMarginMSecs;
}

// Needs only a destination that names a host thread, not a connection: the transport checks the
// connection itself when it is asked to send.
std::shared_ptr<AgentReplyTransport> T3ReplyConnector::transport(const AgentReplyDestination& destination)
{
    if (!T3ReplyProtocol::threadID(destination))
        return nullptr;
    return std::make_shared<T3AgentReplyTransport>(destination, this);
}

void T3ReplyConnector::setState(State state)
{
    if (m_state == state)
        return;
    // Stored before the signal, since a directly connected slot may read the state or call back
    // into the connector.
    m_state = std::move(state);
    emit stateChanged();
}

void T3ReplyConnector::cancelExpiry() { m_expiry.reset(); }

void T3ReplyConnector::activate(const T3ReplyCredential& credential)
{
    // Set before the state, so that a slot of stateChanged already finds isConnected() true.
    m_credential = credential;
    setState({Phase::connected, {}});
    armExpiry();
}

void T3ReplyConnector::armExpiry()
{
    cancelExpiry();
    // A slot run by activate()'s state change may have disconnected already, which leaves nothing
    // to time.
    if (!m_credential)
        return;
    // The deadline is on the wall clock; each sleep is at most an hour and
    // is followed by a fresh look at the clock, so a far expiry never
    // overflows the timer and a clock set forward is noticed within the hour.
    const qint64 sleep = expirySleepMSecs(m_clock->now(), m_credential->expiresAt);
    QPointer<T3ReplyConnector> self(this);
    // Dropping the timer cannot take back a call already queued on the event loop; the generation
    // makes such a call harmless after a disconnect or a new connect.
    const QUuid generation = m_generation;
    auto expire = [self, generation] {
        if (!self || !self->current(generation))
            return;
        self->m_expiry.reset();
        self->m_credential.reset();
        self->setState(State::failed(message(T3ReplyError::authorizationFailed)));
    };
    if (sleep == 0) {
        // Already within the margin: given up on the next turn of the event
        // loop, after whoever activated it has seen it connected.
        QMetaObject::invokeMethod(this, expire, Qt::QueuedConnection);
        return;
    }
    m_expiry = m_clock->after(double(sleep) / 1000.0, [self, generation, expire] {
        if (!self || !self->current(generation) || !self->m_credential)
            return;
        // Time is left when the sleep was cut at one hour or when the clock was set back
        // meanwhile.
        if (expirySleepMSecs(self->m_clock->now(), self->m_credential->expiresAt) > 0) {
            // Not yet due: the timer is replaced from within its own firing,
            // so the new one is armed on the next turn of the event loop.
            QMetaObject::invokeMethod(
                self.data(),
                [self, generation] {
                    if (self && self->current(generation))
                        self->armExpiry();
                },
                Qt::QueuedConnection);
            return;
        }
        // expire resets m_expiry, the timer that is firing right now, so it too waits until this
        // callback has returned.
        QMetaObject::invokeMethod(self.data(), expire, Qt::QueuedConnection);
    });
}

// Ends the connection in memory only: the stored credential stays, and the generation is not
// renewed. Later steps of a send therefore have to ask isConnected() as well as compare
// generations.
void T3ReplyConnector::fail(const T3ReplyFailure& failure)
{
    m_credential.reset();
    cancelExpiry();
    // A keyring that is only locked is not a fault of PierLane's: the user
    // is told what to do about it.
    const bool locked = failure.error == T3ReplyError::credentialUnavailable && m_store->locked();
    setState(State::failed(locked ? lockedKeyringMessage() : failure.message()));
}

void T3ReplyConnector::restore()
{
    if (m_state.phase != Phase::disconnected)
        return;
    // The store is read once it is open; a connect or disconnect meanwhile
    // takes the restore's place.
    QPointer<T3ReplyConnector> self(this);
    const QUuid generation = m_generation;
    m_store->open([self, generation] {
        // The phase is checked again because two restore() calls made before the store opened
        // share one generation; once the first has begun validating, the second must not start
        // over.
        if (self && self->current(generation) && self->m_state.phase == Phase::disconnected)
            self->restoreStored();
    });
}

void T3ReplyConnector::restoreStored()
{
    const QUuid generation = m_generation;
    std::optional<T3ReplyCredential> stored;
    try {
        stored = m_store->load();
    } catch (...) {
        if (current(generation))
            fail(failureOf(std::current_exception()));
        return;
    }
    // Nothing stored is no failure: the phase stays disconnected and no signal is sent.
    if (!stored)
        return;
    setState({Phase::connecting, {}});
    QPointer<T3ReplyConnector> self(this);
    const T3ReplyCredential credential = *stored;
    // A stored credential counts as connected only once the host has accepted it again. If
    // refused, it is dropped from memory but stays in the store.
    m_host->validate(credential, [self, generation, credential](std::optional<T3ReplyFailure> refused) {
        if (!self || !self->current(generation))
            return;
        if (refused)
            self->fail(*refused);
        else
            self->activate(credential);
    });
}

// Runs descriptor, pairing, exchange, validation, save and activation in that order. The lambdas
// are defined last step first, because each captures the next by value. The old credential leaves
// memory at once, but the stored one is replaced only by the final save, so a failed attempt does
// not overwrite it.
void T3ReplyConnector::connect(const QString& text)
{
    if (m_state.phase == Phase::connecting)
        return;
    // Renewed before anything else changes, so that a restore or a send still waiting for the host
    // cannot touch the new attempt.
    m_generation = QUuid::createUuid();
    const QUuid generation = m_generation;
    m_credential.reset();
    cancelExpiry();
    setState({Phase::connecting, {}});

    std::optional<T3ReplyEndpoint> parsed = T3ReplyEndpoint::parse(text);
    if (!parsed)
        return fail(failureOf(T3ReplyError::invalidEndpoint));
    const T3ReplyEndpoint endpoint = *parsed;
    QPointer<T3ReplyConnector> self(this);

    // Each step goes on only while its generation is current; a stale
    // step's result and error are dropped.
    auto stale = [self, generation] { return !self || !self->current(generation); };

    auto finish = [self, stale](const T3ReplyCredential& credential) {
        if (stale())
            return;
        try {
            // Saved before it is activated: a credential that cannot be kept is not used either,
            // although the host has accepted it.
            self->m_store->save(credential);
        } catch (...) {
            return self->fail(failureOf(std::current_exception()));
        }
        self->activate(credential);
    };

    auto exchange = [self, stale, endpoint, finish](const QString& token, const QString& environmentID) {
        self->m_host->exchange(token, endpoint, environmentID,
                               [self, stale, finish](T3ReplyAnswer<T3ReplyCredential> answer) {
                                   if (stale())
                                       return;
                                   if (auto* failure = std::get_if<T3ReplyFailure>(&answer))
                                       return self->fail(*failure);
                                   const T3ReplyCredential credential = std::get<T3ReplyCredential>(answer);
                                   self->m_host->validate(
                                       credential, [self, stale, finish, credential](std::optional<T3ReplyFailure> refused) {
                                           if (stale())
                                               return;
                                           if (refused)
                                               return self->fail(*refused);
                                           finish(credential);
                                       });
                               });
    };

    m_host->descriptor(endpoint, [self, stale, endpoint, exchange](T3ReplyAnswer<T3ReplyHostDescriptor> answer) {
        if (stale())
            return;
        if (auto* failure = std::get_if<T3ReplyFailure>(&answer))
            return self->fail(*failure);
        const T3ReplyHostDescriptor descriptor = std::get<T3ReplyHostDescriptor>(answer);
        // Both conditions must hold, and they are checked before a token is asked for: version 3
        // is refused even with the capability, and version 2 is refused without it.
        if (descriptor.orchestrationProtocolVersion != 2 || descriptor.capabilities.serverResolvedCommandContext != true)
            return self->fail(failureOf(T3ReplyError::incompatibleHost));
        const QString environmentID = descriptor.environmentId;
        // Kept so that a pending pairing can be cancelled. The handler has to come after
        // credential() returns, as the queued delivery of T3ReplyCLIPairing does; called from
        // within, its reset() would be undone by this assignment.
        self->m_pairingRequest = self->m_pairing->credential(
            endpoint, [self, stale, exchange, environmentID](T3ReplyPairingOutcome outcome) {
                if (stale())
                    return;
                self->m_pairingRequest.reset();
                if (outcome.error)
                    return self->fail(failureOf(*outcome.error));
                // disconnect() and cancelConnect() renew the generation before they cancel, so the
                // outcomes they cancel stop at the stale check above; a failed launch arrives here
                // with its text.
                if (!outcome.succeeded())
                    return self->fail(T3ReplyFailure{std::nullopt, outcome.launchError});
                exchange(outcome.token, environmentID);
            });
    });
}

// Works in every phase, and during a connect it also stops the attempt. If the stored credential
// cannot be removed, the state becomes failed instead of disconnected, though the one in memory is
// gone either way.
void T3ReplyConnector::disconnect()
{
    m_generation = QUuid::createUuid();
    m_credential.reset();
    cancelExpiry();
    if (m_pairingRequest) {
        m_pairingRequest->cancel();
        m_pairingRequest.reset();
    }
    try {
        m_store->remove();
    } catch (...) {
        return fail(failureOf(std::current_exception()));
    }
    setState({Phase::disconnected, {}});
}

// Unlike disconnect(), this leaves the store alone and ends in the failed phase. It also stops a
// restore that is waiting for the host, since that is in the connecting phase too.
void T3ReplyConnector::cancelConnect()
{
    if (m_state.phase != Phase::connecting)
        return;
    m_generation = QUuid::createUuid();
    if (m_pairingRequest) {
        m_pairingRequest->cancel();
        m_pairingRequest.reset();
    }
    fail(T3ReplyFailure{std::nullopt, QStringLiteral("cancelled")});
}

// Has the host validate the credential, then has the thread verified, then dispatches. The thread
// check comes last so that its reading is as fresh as possible when the command leaves. Each check
// that fails answers `done` and ends the chain.
void T3ReplyConnector::send(const QString& text, const AgentReplyDestination& destination,
                            std::function<void(T3ReplyAnswer<bool>)> done)
{
    if (!isConnected())
        return done(failureOf(T3ReplyError::authorizationFailed));
    const QUuid generation = m_generation;
    // Copied, because m_credential may be reset or replaced while the host is answering.
    const T3ReplyCredential credential = *m_credential;
    QPointer<T3ReplyConnector> self(this);
    m_host->validate(credential, [self, generation, credential, text, destination,
                                  done = std::move(done)](std::optional<T3ReplyFailure> refused) {
        if (!self)
            return done(T3ReplyFailure{std::nullopt, QStringLiteral("connector released")});
        if (refused) {
            // A refusal of an old credential must not end a newer connection, but the caller is
            // told of it in both cases.
            if (self->current(generation))
                self->fail(*refused);
            return done(*refused);
        }
        auto cancel = std::make_shared<std::atomic<bool>>(false);
        self->m_routing->verify(destination, cancel, [self, generation, credential, text,
                                                      done](T3ReplyRoutingResult routed) {
            if (auto* error = std::get_if<T3ReplyError>(&routed))
                return done(failureOf(*error));
            if (auto* poll = std::get_if<AgentActivityPollFailure>(&routed))
                return done(T3ReplyFailure{std::nullopt, poll->cancelled ? QStringLiteral("cancelled")
                                                                         : QStringLiteral("host database unreadable")});
            // Time has passed in both checks. The generation reveals a disconnect or a new
            // connect, and isConnected() reveals an expiry or a failure, which keep the
            // generation.
            if (!self || !self->current(generation) || !self->isConnected())
                return done(failureOf(T3ReplyError::authorizationFailed));
            QByteArray command;
            try {
                // Fresh identifiers are made for each send, so sending the same text twice gives
                // two distinct commands and messages.
                command = T3ReplyProtocol::dispatch(
                    text, std::get<QString>(routed), QStringLiteral("1"),
                    QStringLiteral("command:pierlane:") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                    QStringLiteral("message:pierlane:") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
            } catch (...) {
                return done(failureOf(std::current_exception()));
            }
            // A dispatch still pending when the connector (and with it the
            // dispatcher) goes is abandoned by the dispatcher.
            self->m_dispatch->dispatch(
                command, QStringLiteral("1"), credential, [done](const T3ReplyDispatchOutcome& outcome) {
                    if (outcome.accepted())
                        return done(true);
                    // Only an error carried by the host's reply keeps its code; any other failure
                    // passes on its detail text. T3AgentReplyTransport::send() reports both kinds
                    // as failed.
                    if (outcome.failure == T3ReplyDispatchOutcome::Failure::reply && outcome.error)
                        return done(T3ReplyFailure::refused(*outcome.error));
                    done(T3ReplyFailure{std::nullopt, outcome.detail});
                });
        });
    });
}

} // namespace pierlane
