/*
 * Sends one encoded command to the agent host over a fresh WebSocket and turns whatever happens
 * next into a single outcome. dispatch() first asks the listener check about the endpoint, then
 * takes a new connection and hands it to an Exchange, which sends the command once connected and
 * passes incoming messages to T3ReplyProtocol::acknowledged. A verdict, a connection failure, the
 * watchdog and a cancel all meet in Exchange::finish, where the first to arrive decides. Outcomes
 * are queued on the T3ReplyWebSocket, so `done` runs neither inside dispatch() nor inside the
 * returned cancel function. The Exchange is a child of that object and schedules its own deletion
 * once finished.
 */
#include "agents/T3ReplyWebSocket.h"

#include "agents/T3ReplyProtocol.h"
#include "foundation/Json.h"

#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <utility>

namespace pierlane {

namespace {

// How long a closed connection is kept for the host's answer to the close
// before it is dropped.
constexpr int closingGraceMilliseconds = 2000;

using Failure = T3ReplyDispatchOutcome::Failure;

// One dispatch: its own connection, its own watchdog, one outcome.
class Exchange final : public QObject {
public:
    Exchange(T3ReplyWebSocket* owner, TokenUsageClock& clock, QByteArray command, QString requestID,
             T3ReplyDispatching::Done done)
        : QObject(owner)
        , m_owner(owner)
        , m_clock(clock)
        , m_limits(owner->limits())
        , m_command(std::move(command))
        , m_requestID(std::move(requestID))
        , m_done(std::move(done))
    {
    }

    // `socket` is new and not yet open.
    void start(std::unique_ptr<WebSocketConnection> socket, const T3ReplyCredential& credential)
    {
        m_socket = std::move(socket);
        WebSocketConnection::Handlers handlers;
        handlers.connected = [this] { send(); };
        handlers.textMessage = [this](const QString& message) { examine(message.toUtf8()); };
        handlers.binaryMessage = [this](const QByteArray& message) { examine(message); };
        handlers.failed = [this](const QString& errorString) {
            finish(T3ReplyDispatchOutcome::failed(Failure::transport, errorString), WebSocketConnection::closeNormal);
        };
        // Reached only while no outcome exists: finish() replaces these handlers, so the close
        // that follows a verdict cannot turn it into a transport failure.
        handlers.disconnected = [this](int closeCode, const QString& closeReason) {
            QString detail = QStringLiteral("The host closed the connection (%1)").arg(closeCode);
            if (!closeReason.isEmpty())
                detail += QStringLiteral(": ") + closeReason;
            finish(T3ReplyDispatchOutcome::failed(Failure::transport, detail), WebSocketConnection::closeNormal);
        };
        // Installed before open(), so that nothing the connection reports from its opening onwards
        // is missed.
        m_socket->setHandlers(std::move(handlers));

        // The host is on loopback, and the connection never goes through a
        // proxy of the application or the environment, which must never see
        // the token. The handshake carries no origin: the protocol's own
        // headers and the authorisation alone.
        WebSocketRequest request;
        request.url = T3ReplyWebSocket::url(credential.endpoint);
        request.transferTimeoutMilliseconds = m_limits.requestTimeoutMilliseconds;
        request.headers.append({"Authorization", "Bearer " + credential.token.toUtf8()});
        // Both bounds: the message bound alone is checked only once a frame
        // has come in whole, so one frame announcing a gigabyte would be
        // buffered first.
        request.maximumFrameBytes = quint64(m_limits.messageBytes);
        request.maximumMessageBytes = quint64(m_limits.messageBytes);
        m_socket->open(request);

        // The sleep's callback must not end the sleep itself: the watchdog
        // acts on the next turn of the event loop.
        m_watchdog = m_clock.after(m_limits.watchdogSeconds, [guard = QPointer<Exchange>(this)] {
            QMetaObject::invokeMethod(
                guard,
                [guard] {
                    if (guard)
                        guard->expire();
                },
                Qt::QueuedConnection);
        });
    }

    // Ends only the waiting on this side. A command already sent is not withdrawn, so the host may
    // still carry it out. After an outcome has been reached this does nothing.
    void cancel()
    {
        finish(T3ReplyDispatchOutcome::failed(Failure::cancelled, QStringLiteral("The dispatch was cancelled")),
               WebSocketConnection::closeGoingAway);
    }

private:
    void send()
    {
        if (m_finished)
            return;
        // The command is always valid UTF-8.
        m_socket->sendTextMessage(QString::fromUtf8(m_command));
    }

    // The time runs from the opening of the connection and is not restarted by incoming messages,
    // so connecting, sending and waiting for the verdict share the one limit.
    void expire()
    {
        finish(T3ReplyDispatchOutcome::failed(
                   Failure::transport,
                   QStringLiteral("The host gave no verdict within %1 seconds").arg(m_limits.watchdogSeconds)),
               WebSocketConnection::closeGoingAway);
    }

    void examine(const QByteArray& message)
    {
        if (m_finished)
            return;
        // Measured in UTF-8 bytes, for text messages too, since those are converted before they
        // get here. A message of exactly the limit is still read. A longer one could have held the
        // verdict, so the result is unconfirmed rather than rejected.
        if (message.size() > m_limits.messageBytes) {
            finish(T3ReplyDispatchOutcome::replyFailure(T3ReplyError::unconfirmed),
                   WebSocketConnection::closeNormal);
            return;
        }
        // Three ways out end the exchange: true is acceptance, a T3ReplyException passes on its
        // own error (rejected or unconfirmed), and bytes that are no JSON object or array become a
        // decode failure. False falls through to the count below.
        try {
            if (T3ReplyProtocol::acknowledged(message, m_requestID)) {
                finish(T3ReplyDispatchOutcome::acceptance(), WebSocketConnection::closeNormal);
                return;
            }
        } catch (const T3ReplyException& error) {
            finish(T3ReplyDispatchOutcome::replyFailure(error.error()), WebSocketConnection::closeNormal);
            return;
        } catch (const JsonDecodeError& error) {
            finish(T3ReplyDispatchOutcome::failed(Failure::decode, error.message()),
                   WebSocketConnection::closeNormal);
            return;
        }
        // Counts received messages, not the objects inside them: an array of five undecided
        // objects adds one. With a limit of 3, two undecided messages are let pass and the third
        // ends the exchange as unconfirmed, so a host that keeps talking without a verdict cannot
        // hold it open.
        if (++m_undecided >= m_limits.messages)
            finish(T3ReplyDispatchOutcome::replyFailure(T3ReplyError::unconfirmed),
                   WebSocketConnection::closeNormal);
    }

    // The first outcome wins; later messages and errors of the connection are
    // no longer looked at.
    void finish(const T3ReplyDispatchOutcome& outcome, int code)
    {
        if (m_finished)
            return;
        // Set before the socket is touched, so that a call coming back in from close() or abort()
        // returns at once.
        m_finished = true;
        m_watchdog.reset();
        m_socket->setHandlers({});

        if (m_socket->isConnected()) {
            // Kept until the host answers the close, or for a short grace.
            WebSocketConnection::Handlers closing;
            // The host's answer and the grace timer may both ask for deletion; Qt deletes the
            // object once, and the timer is bound to it and goes with it.
            closing.disconnected = [this](int, const QString&) { deleteLater(); };
            m_socket->setHandlers(std::move(closing));
            QTimer::singleShot(closingGraceMilliseconds, this, &QObject::deleteLater);
            m_socket->close(code);
        } else {
            m_socket->abort();
            deleteLater();
        }

        // The callback and the outcome move into the queued call, so delivery does not depend on
        // this object still existing. If the owner is destroyed first, the call is dropped and
        // `done` never runs.
        QMetaObject::invokeMethod(
            m_owner, [done = std::move(m_done), outcome] { done(outcome); }, Qt::QueuedConnection);
    }

    QPointer<T3ReplyWebSocket> m_owner;
    TokenUsageClock& m_clock;
    T3ReplyWebSocket::Limits m_limits;
    QByteArray m_command;
    QString m_requestID;
    T3ReplyDispatching::Done m_done;
    std::unique_ptr<WebSocketConnection> m_socket;
    std::unique_ptr<TokenUsageTimer> m_watchdog;
    int m_undecided = 0;
    bool m_finished = false;
};

} // namespace

T3ReplyWebSocket::T3ReplyWebSocket(std::shared_ptr<WebSocketClients> sockets, std::shared_ptr<TokenUsageClock> clock,
                                   ListenerCheck listenerIsOurs, QObject* parent)
    : T3ReplyWebSocket(std::move(sockets), std::move(clock), std::move(listenerIsOurs), Limits{}, parent)
{
}

T3ReplyWebSocket::T3ReplyWebSocket(std::shared_ptr<WebSocketClients> sockets, std::shared_ptr<TokenUsageClock> clock,
                                   ListenerCheck listenerIsOurs, Limits limits, QObject* parent)
    : QObject(parent)
    , m_sockets(std::move(sockets))
    , m_clock(std::move(clock))
    , m_listenerIsOurs(std::move(listenerIsOurs))
    , m_limits(limits)
{
}

T3ReplyWebSocket::~T3ReplyWebSocket() = default;

QUrl T3ReplyWebSocket::url(const T3ReplyEndpoint& endpoint)
{
    QUrl url = endpoint.url().resolved(QUrl(QStringLiteral("/ws")));
    url.setScheme(QStringLiteral("ws"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("orchestrationProtocol"), QStringLiteral("2"));
    url.setQuery(query);
    return url;
}

T3ReplyDispatching::Cancel T3ReplyWebSocket::dispatch(const QByteArray& command, const QString& requestID,
                                                      const T3ReplyCredential& credential, Done done)
{
    // Comes before a connection is made, so a refused endpoint never receives the token. A missing
    // check counts as a refusal.
    if (!m_listenerIsOurs || !m_listenerIsOurs(credential.endpoint)) {
        QMetaObject::invokeMethod(
            this,
            [done = std::move(done)] { done(T3ReplyDispatchOutcome::replyFailure(T3ReplyError::incompatibleHost)); },
            Qt::QueuedConnection);
        // Cancelling has no effect here: the failure is already queued and still arrives.
        return [] {};
    }
    std::unique_ptr<WebSocketConnection> socket = m_sockets ? m_sockets->connection() : nullptr;
    if (!socket) {
        const QString reason = m_sockets ? m_sockets->errorString() : QString();
        QMetaObject::invokeMethod(
            this,
            [done = std::move(done), reason] {
                QString detail = QStringLiteral("No WebSocket connection can be made");
                if (!reason.isEmpty())
                    detail += QStringLiteral(": ") + reason;
                done(T3ReplyDispatchOutcome::failed(Failure::transport, detail));
            },
            Qt::QueuedConnection);
        return [] {};
    }
    auto* exchange = new Exchange(this, *m_clock, command, requestID, std::move(done));
    exchange->start(std::move(socket), credential);
    // The caller may keep this function for as long as it likes: the guard is null once the
    // exchange is deleted, and during the closing grace finish() ignores the call.
    return [guard = QPointer<Exchange>(exchange)] {
        if (guard)
            guard->cancel();
    };
}

} // namespace pierlane
