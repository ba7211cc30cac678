#pragma once

// The agent host connector's HTTP peer: the three loopback exchanges with the
// local agent host (T3 Code). Discovery reads the host's environment
// document, the exchange trades a pairing token for an access credential, and
// the session check proves that a credential still works.
//
// Every request goes through the HTTP transport: redirects are never followed
// (the redirect answer is the answer), no cookie is stored or sent, nothing is
// cached, an authentication challenge is left unanswered; no proxy is used
// (the environment's http_proxy included), every body is read under a cap,
// and each request has an idle time-out and an overall deadline. Before a
// token leaves, the port must be held by a socket of our own user.

#include "agents/T3ReplyCredential.h"
#include "agents/T3ReplyEndpoint.h"
#include "agents/T3ReplyError.h"
#include "agents/T3ReplyFailure.h"
#include "agents/T3ReplyHostClient.h"
#include "agents/T3ReplyHostDescriptor.h"
#include "platform/HttpTransport.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class ListeningPorts;

class T3ReplyHTTPClient : public QObject, public T3ReplyHostClient {
    Q_OBJECT

public:
    struct Timeouts {
        // No byte moving for this long ends a request.
        std::chrono::milliseconds idle{10'000};
        // No request, reading of its body included, lasts longer than this.
        std::chrono::milliseconds overall{15'000};
    };

    // `ports` answers whether the host's port is held by our own user; `http`
    // carries the exchanges (absent: each fails as one that reached no
    // host); `now` is the wall clock that expiries are reckoned on.
    T3ReplyHTTPClient(ListeningPorts& ports, std::shared_ptr<HttpTransport> http, std::function<QDateTime()> now,
                      Timeouts timeouts, QObject* parent = nullptr);
    T3ReplyHTTPClient(ListeningPorts& ports, std::shared_ptr<HttpTransport> http, std::function<QDateTime()> now,
                      QObject* parent = nullptr);
    ~T3ReplyHTTPClient() override;

    // Each operation is called on the main thread and answers there exactly
    // once, never before it returns. A client destroyed with requests pending
    // answers none of them.

    // The host's environment document, unchecked.
    void descriptor(const T3ReplyEndpoint& endpoint,
                    std::function<void(T3ReplyAnswer<T3ReplyHostDescriptor>)> done) override;
    // The credential the host issues for `pairingToken`, carrying
    // `environmentID`. incompatibleHost, with nothing sent, when the port is
    // not held by our own user.
    void exchange(const QString& pairingToken, const T3ReplyEndpoint& endpoint, const QString& environmentID,
                  std::function<void(T3ReplyAnswer<T3ReplyCredential>)> done) override;
    // Nothing when the host still takes `credential`: its environment is the
    // credential's and compatible, and the session check passes.
    // incompatibleHost, with the token not sent, when the port is not held
    // by our own user.
    void validate(const T3ReplyCredential& credential, std::function<void(std::optional<T3ReplyFailure>)> done) override;

    // The form body of the token exchange for `pairingToken`.
    static QByteArray exchangeForm(const QString& pairingToken);
    // The credential from the token endpoint's answer `body`, received at
    // `now`. Throws JsonDecodeError for a body of the wrong shape and
    // T3ReplyException(authorizationFailed) for an answer that fails a check,
    // an expiry that is not finite or beyond the clock's range included.
    static T3ReplyCredential credentialFromExchange(const QByteArray& body, const T3ReplyEndpoint& endpoint,
                                                    const QString& environmentID, const QDateTime& now);
    // Returns when the session endpoint's answer `body` accepts `credential`
    // at `now`. Throws as above.
    static void checkSession(const QByteArray& body, const T3ReplyCredential& credential, const QDateTime& now);

    // The largest body accepted, in bytes.
    static constexpr qsizetype maximumBodyBytes = 65'536;

private:
    struct Transfer;
    void send(HttpRequest request, std::function<void(T3ReplyAnswer<QByteArray>)> done);

    ListeningPorts& m_ports;
    std::function<QDateTime()> m_now;
    Timeouts m_timeouts;
    // Each exchange opens its own connection, so a token travels only over
    // one opened after the port's owner was checked, never over one a
    // discovery left open to whoever listened before.
    std::shared_ptr<HttpTransport> m_http;
    QList<std::shared_ptr<Transfer>> m_transfers;
};

} // namespace pierlane
