#include "agents/T3ReplyWebSocket.h"

#include "agents/T3ReplyProtocol.h"
#include "foundation/Json.h"

#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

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

    void start(const T3ReplyCredential& credential)
    {
        // No origin: the handshake carries the protocol's own headers and the
        // authorisation alone.
        m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        // The host is on loopback; a proxy of the application or the
        // environment must never see the token.
        m_socket->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        // Both bounds: the message bound alone is checked only once a frame
        // has come in whole, so one frame announcing a gigabyte would be
        // buffered first. A frame header over the bound closes the connection
        // at once as "message too big" (1009).
        m_socket->setMaxAllowedIncomingFrameSize(quint64(m_limits.messageBytes));
        m_socket->setMaxAllowedIncomingMessageSize(quint64(m_limits.messageBytes));

        connect(m_socket, &QWebSocket::connected, this, [this] { send(); });
        connect(m_socket, &QWebSocket::textMessageReceived, this,
                [this](const QString& message) { examine(message.toUtf8()); });
        connect(m_socket, &QWebSocket::binaryMessageReceived, this,
                [this](const QByteArray& message) { examine(message); });
        connect(m_socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
                [this](QAbstractSocket::SocketError) {
                    finish(T3ReplyDispatchOutcome::failed(Failure::transport, m_socket->errorString()),
                           QWebSocketProtocol::CloseCodeNormal);
                });
        connect(m_socket, &QWebSocket::disconnected, this, [this] {
            QString detail = QStringLiteral("The host closed the connection (%1)").arg(int(m_socket->closeCode()));
            if (!m_socket->closeReason().isEmpty())
                detail += QStringLiteral(": ") + m_socket->closeReason();
            finish(T3ReplyDispatchOutcome::failed(Failure::transport, detail), QWebSocketProtocol::CloseCodeNormal);
        });

        QNetworkRequest request(T3ReplyWebSocket::url(credential.endpoint));
        request.setTransferTimeout(m_limits.requestTimeoutMilliseconds);
        request.setRawHeader("Authorization", "Bearer " + credential.token.toUtf8());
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

    void cancel()
    {
        finish(T3ReplyDispatchOutcome::failed(Failure::cancelled, QStringLiteral("The dispatch was cancelled")),
               QWebSocketProtocol::CloseCodeGoingAway);
    }

private:
    void send()
    {
        if (m_finished)
            return;
        // The command is always valid UTF-8.
        m_socket->sendTextMessage(QString::fromUtf8(m_command));
    }

    void expire()
    {
        finish(T3ReplyDispatchOutcome::failed(
                   Failure::transport,
                   QStringLiteral("The host gave no verdict within %1 seconds").arg(m_limits.watchdogSeconds)),
               QWebSocketProtocol::CloseCodeGoingAway);
    }

    void examine(const QByteArray& message)
    {
        if (m_finished)
            return;
        if (message.size() > m_limits.messageBytes) {
            finish(T3ReplyDispatchOutcome::replyFailure(T3ReplyError::unconfirmed),
                   QWebSocketProtocol::CloseCodeNormal);
            return;
        }
        try {
            if (T3ReplyProtocol::acknowledged(message, m_requestID)) {
                finish(T3ReplyDispatchOutcome::acceptance(), QWebSocketProtocol::CloseCodeNormal);
                return;
            }
        } catch (const T3ReplyException& error) {
            finish(T3ReplyDispatchOutcome::replyFailure(error.error()), QWebSocketProtocol::CloseCodeNormal);
            return;
        } catch (const JsonDecodeError& error) {
            finish(T3ReplyDispatchOutcome::failed(Failure::decode, error.message()),
                   QWebSocketProtocol::CloseCodeNormal);
            return;
        }
        if (++m_undecided >= m_limits.messages)
            finish(T3ReplyDispatchOutcome::replyFailure(T3ReplyError::unconfirmed),
                   QWebSocketProtocol::CloseCodeNormal);
    }

    // The first outcome wins; later messages and errors of the connection are
    // no longer looked at.
    void finish(const T3ReplyDispatchOutcome& outcome, QWebSocketProtocol::CloseCode code)
    {
        if (m_finished)
            return;
        m_finished = true;
        m_watchdog.reset();
        disconnect(m_socket, nullptr, this, nullptr);

        if (m_socket->state() == QAbstractSocket::ConnectedState) {
            // Kept until the host answers the close, or for a short grace.
            connect(m_socket, &QWebSocket::disconnected, this, &QObject::deleteLater);
            QTimer::singleShot(closingGraceMilliseconds, this, &QObject::deleteLater);
            m_socket->close(code);
        } else {
            m_socket->abort();
            deleteLater();
        }

        QMetaObject::invokeMethod(
            m_owner, [done = std::move(m_done), outcome] { done(outcome); }, Qt::QueuedConnection);
    }

    QPointer<T3ReplyWebSocket> m_owner;
    TokenUsageClock& m_clock;
    T3ReplyWebSocket::Limits m_limits;
    QByteArray m_command;
    QString m_requestID;
    T3ReplyDispatching::Done m_done;
    QWebSocket* m_socket = nullptr;
    std::unique_ptr<TokenUsageTimer> m_watchdog;
    int m_undecided = 0;
    bool m_finished = false;
};

} // namespace

T3ReplyWebSocket::T3ReplyWebSocket(std::shared_ptr<TokenUsageClock> clock, ListenerCheck listenerIsOurs,
                                   QObject* parent)
    : T3ReplyWebSocket(std::move(clock), std::move(listenerIsOurs), Limits{}, parent)
{
}

T3ReplyWebSocket::T3ReplyWebSocket(std::shared_ptr<TokenUsageClock> clock, ListenerCheck listenerIsOurs, Limits limits,
                                   QObject* parent)
    : QObject(parent)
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
    if (!m_listenerIsOurs || !m_listenerIsOurs(credential.endpoint)) {
        QMetaObject::invokeMethod(
            this,
            [done = std::move(done)] { done(T3ReplyDispatchOutcome::replyFailure(T3ReplyError::incompatibleHost)); },
            Qt::QueuedConnection);
        return [] {};
    }
    auto* exchange = new Exchange(this, *m_clock, command, requestID, std::move(done));
    exchange->start(credential);
    return [guard = QPointer<Exchange>(exchange)] {
        if (guard)
            guard->cancel();
    };
}

} // namespace pierlane
