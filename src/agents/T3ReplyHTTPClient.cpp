/*
 * Sends the loopback requests to the agent host and turns each answer into a value or a failure.
 * The operations hand their requests to send, which lists a shared Transfer until its one outcome
 * is delivered from the event loop; the static checks then judge the body. Validation chains two
 * requests, the descriptor and then the session check, and the second goes out only if the
 * environment matches and the port belongs to the current user. Answer callbacks use the client
 * directly, which holds because send delivers nothing once the client is gone.
 */
#include "agents/T3ReplyHTTPClient.h"

#include "foundation/Json.h"
#include "platform/ListeningPorts.h"

#include <QJsonArray>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>

namespace pierlane {

namespace {

const QString environmentPath = QStringLiteral("/.well-known/t3/environment");
const QString tokenPath = QStringLiteral("/oauth/token");
const QString sessionPath = QStringLiteral("/api/auth/session");
const QString scopeText = QStringLiteral("orchestration:read orchestration:operate");
const QSet<QString> requiredScopes{QStringLiteral("orchestration:read"), QStringLiteral("orchestration:operate")};
constexpr qsizetype maximumTokenBytes = 16'384;
// A credential must outlast the next exchange by this much to count.
constexpr double marginSeconds = 30.0;

QUrl urlFor(const T3ReplyEndpoint& endpoint, const QString& path)
{
    return endpoint.url().resolved(QUrl(path));
}

HttpRequest requestFor(const T3ReplyEndpoint& endpoint, const QString& path, std::chrono::milliseconds idle)
{
    HttpRequest request;
    request.url = urlFor(endpoint, path);
    request.idleTimeoutMs = int(idle.count());
    request.useProxy = false;
    return request;
}

// A set drops order, repeats and surplus spaces, so "a b" and "b  a a" compare equal.
QSet<QString> wordsOf(const QString& text)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return QSet<QString>(words.begin(), words.end());
}

[[noreturn]] void refuse(T3ReplyError error)
{
    throw T3ReplyException(error);
}

} // namespace

// The state of one request, shared by the exchange's handlers, the deadline and the queued
// delivery. A set `outcome` also marks the transfer as ended, and events that come later leave it
// alone.
struct T3ReplyHTTPClient::Transfer {
    std::unique_ptr<HttpExchange> exchange;
    QTimer deadline;
    QByteArray buffer;
    bool statusChecked = false;
    std::optional<T3ReplyAnswer<QByteArray>> outcome;
    std::function<void(T3ReplyAnswer<QByteArray>)> done;
};

T3ReplyHTTPClient::T3ReplyHTTPClient(ListeningPorts& ports, std::shared_ptr<HttpTransport> http,
                                     std::function<QDateTime()> now, QObject* parent)
    : T3ReplyHTTPClient(ports, std::move(http), std::move(now), Timeouts{}, parent)
{
}

// Only a reference to `ports` is kept, so that object must outlive the client; the transport is
// shared.
T3ReplyHTTPClient::T3ReplyHTTPClient(ListeningPorts& ports, std::shared_ptr<HttpTransport> http,
                                     std::function<QDateTime()> now, Timeouts timeouts, QObject* parent)
    : QObject(parent)
    , m_ports(ports)
    , m_now(std::move(now))
    , m_timeouts(timeouts)
    , m_http(std::move(http))
{
}

T3ReplyHTTPClient::~T3ReplyHTTPClient()
{
    // The exchanges go with the client, answering nothing.
    for (const std::shared_ptr<Transfer>& transfer : std::as_const(m_transfers))
        transfer->exchange.reset();
}

// The body starts
// "client_device_type=desktop&client_label=PierLane%20replies&client_os=macOS&grant_type=urn%3Aietf".
// Only values are escaped: the keys are plain letters and underscores. A new key must keep to
// those characters or be escaped too.
QByteArray T3ReplyHTTPClient::exchangeForm(const QString& pairingToken)
{
    // std::map orders the keys by their bytes, which for these ASCII keys is
    // the code-unit order the host expects.
    const std::map<QByteArray, QString> pairs{
        {"grant_type", QStringLiteral("urn:ietf:params:oauth:grant-type:token-exchange")},
        {"subject_token", pairingToken},
        {"subject_token_type", QStringLiteral("urn:t3:params:oauth:token-type:environment-bootstrap")},
        {"requested_token_type", QStringLiteral("urn:ietf:params:oauth:token-type:access_token")},
        {"scope", scopeText},
        {"client_label", QStringLiteral("PierLane replies")},
        {"client_device_type", QStringLiteral("desktop")},
        {"client_os", QStringLiteral("macOS")},
    };
    QByteArray body;
    for (const auto& [key, value] : pairs) {
        if (!body.isEmpty())
            body += '&';
        // Everything but the unreserved characters is escaped, with upper-case
        // digits: a space is %20, never "+".
        body += key + '=' + value.toUtf8().toPercentEncoding();
    }
    return body;
}

// All five fields are read before any is judged, so a missing or mistyped one is reported as a
// decoding error even when another field would have been refused.
T3ReplyCredential T3ReplyHTTPClient::credentialFromExchange(const QByteArray& body, const T3ReplyEndpoint& endpoint,
                                                            const QString& environmentID, const QDateTime& now)
{
    const QJsonObject object = json::parseObject(body);
    const QString accessToken = json::requiredString(object, QStringLiteral("access_token"));
    const QString tokenType = json::requiredString(object, QStringLiteral("token_type"));
    const QString issuedTokenType = json::requiredString(object, QStringLiteral("issued_token_type"));
    const QString scope = json::requiredString(object, QStringLiteral("scope"));
    const double expiresIn = json::requiredDouble(object, QStringLiteral("expires_in"));

    if (tokenType != QLatin1String("Bearer"))
        refuse(T3ReplyError::authorizationFailed);
    // Counted in UTF-8 bytes, the form in which the token later travels in the header: 16,384
    // bytes pass, 16,385 or none are refused.
    const qsizetype tokenBytes = accessToken.toUtf8().size();
    if (tokenBytes == 0 || tokenBytes > maximumTokenBytes)
        refuse(T3ReplyError::authorizationFailed);
    // An expiry that is not finite or lies beyond the clock's range would
    // overflow every wait computed from it; such an answer is no credential.
    std::optional<QDateTime> expiresAt = T3ReplyCredential::expiry(now, expiresIn);
    // The negated comparison also refuses NaN, for which every ordering test is false. A lifetime
    // of exactly 30 seconds is refused. Testing `expiresAt` here is what allows it to be
    // dereferenced below.
    if (!(expiresIn > marginSeconds) || !expiresAt)
        refuse(T3ReplyError::authorizationFailed);
    if (issuedTokenType != QLatin1String("urn:ietf:params:oauth:token-type:access_token"))
        refuse(T3ReplyError::authorizationFailed);
    // The sets must be equal, so a surplus scope is refused just like a missing one.
    if (wordsOf(scope) != requiredScopes)
        refuse(T3ReplyError::authorizationFailed);
    return T3ReplyCredential{endpoint, environmentID, accessToken, *std::move(expiresAt)};
}

// Absent optional fields don't count as decoding errors but still end in refusal: without "scopes"
// the set stays empty and differs from the required one, and without "sessionMethod" the
// comparison with the expected text fails.
void T3ReplyHTTPClient::checkSession(const QByteArray& body, const T3ReplyCredential& credential, const QDateTime& now)
{
    const QJsonObject object = json::parseObject(body);
    const bool authenticated = json::requiredBool(object, QStringLiteral("authenticated"));
    QSet<QString> scopes;
    if (std::optional<QJsonValue> value = json::optionalValue(object, QStringLiteral("scopes"))) {
        const QJsonArray array = json::toArray(*value, QStringLiteral("scopes"));
        for (const QJsonValue& scopeValue : array)
            scopes.insert(json::toString(scopeValue, QStringLiteral("scopes")));
    }
    const std::optional<QString> sessionMethod = json::optionalString(object, QStringLiteral("sessionMethod"));

    // Judges the stored expiry, not anything in the body. The margin is 30,000 ms: a credential
    // expiring exactly that far ahead is refused, one expiring a millisecond later passes.
    if (!(credential.expiresAt.toMSecsSinceEpoch() > now.toMSecsSinceEpoch() + qint64(marginSeconds * 1000)))
        refuse(T3ReplyError::authorizationFailed);
    if (!authenticated)
        refuse(T3ReplyError::authorizationFailed);
    if (sessionMethod != QStringLiteral("bearer-access-token"))
        refuse(T3ReplyError::authorizationFailed);
    if (scopes != requiredScopes)
        refuse(T3ReplyError::authorizationFailed);
}


void T3ReplyHTTPClient::send(HttpRequest request, std::function<void(T3ReplyAnswer<QByteArray>)> done)
{
    auto transfer = std::make_shared<Transfer>();
    m_transfers.append(transfer);
    transfer->done = std::move(done);
    // Kept aside for the handlers, to be compared with the URL that the answer's head reports.
    const QUrl requested = request.url;
    const QPointer<T3ReplyHTTPClient> self(this);

    // Ends the transfer with `outcome` once; the answer goes out from the
    // event loop, after the exchange is let go. A client destroyed first
    // answers nothing.
    auto finish = [self, transfer](T3ReplyAnswer<QByteArray> outcome) {
        // The first of a refused head, an oversized body, the completion and the deadline decides
        // the outcome; the others find it set and return.
        if (transfer->outcome)
            return;
        transfer->outcome = std::move(outcome);
        transfer->deadline.stop();
        if (!self)
            return;
        // Queued for two reasons: the exchange isn't destroyed from inside one of its own
        // handlers, and the caller's callback can't run before the operation has returned. With
        // the client as context, Qt drops the call if the client is destroyed first.
        QMetaObject::invokeMethod(
            self.data(),
            [self, transfer] {
                // The client's list is updated before the callback runs, and nothing here touches
                // the client afterwards, so `done` is free to start another request.
                transfer->exchange.reset();
                self->m_transfers.removeOne(transfer);
                transfer->done(std::move(*transfer->outcome));
            },
            Qt::QueuedConnection);
    };
    // The status is judged before a byte of the body is kept: only 200 at
    // the very URL asked for (a redirect answer is no answer).
    auto statusRefused = [requested, transfer](const HttpHead& head) -> bool {
        transfer->statusChecked = true;
        return head.status != 200 || head.url != requested;
    };

    transfer->deadline.setSingleShot(true);
    connect(&transfer->deadline, &QTimer::timeout, this, [finish] {
        finish(T3ReplyFailure::network(QStringLiteral("the request's deadline passed")));
    });
    transfer->exchange = startHttpExchange(
        m_http.get(), request,
        HttpHandlers{[transfer, finish, statusRefused](const HttpHead& head) {
                         // Any refused head becomes authorizationFailed, whichever request it
                         // answers: a 404 or a redirect to the descriptor request gives it too.
                         if (!transfer->outcome && statusRefused(head))
                             finish(T3ReplyFailure::refused(T3ReplyError::authorizationFailed));
                     },
                     [transfer, finish](const QByteArray& chunk) {
                         if (transfer->outcome)
                             return;
                         // Keeps at most one byte over the cap, enough to tell that the body is
                         // too long. With 65,000 bytes held, a chunk of 1,000 adds 537, and the
                         // total of 65,537 ends the transfer; a body of exactly 65,536 passes.
                         transfer->buffer += chunk.left(maximumBodyBytes + 1 - transfer->buffer.size());
                         if (transfer->buffer.size() > maximumBodyBytes)
                             finish(T3ReplyFailure::refused(T3ReplyError::incompatibleHost));
                     },
                     [transfer, finish](const HttpOutcome& outcome) {
                         if (transfer->outcome)
                             return;
                         if (outcome.status && outcome.failure == HttpFailure::none)
                             return finish(std::move(transfer->buffer));
                         // An error answer whose head was not refused (none
                         // is 200) cannot come; what is left is the network's.
                         finish(T3ReplyFailure::network(outcome.errorString));
                     }});
    // Bounds the whole transfer, even one whose bytes keep trickling in and so never trip the idle
    // time-out. If an outcome is already set, the timer's later call does nothing.
    transfer->deadline.start(m_timeouts.overall);
}

// Carries no token, so the port's owner isn't asked for here. Compatibility is left to the caller
// as well.
void T3ReplyHTTPClient::descriptor(const T3ReplyEndpoint& endpoint,
                                   std::function<void(T3ReplyAnswer<T3ReplyHostDescriptor>)> done)
{
    send(requestFor(endpoint, environmentPath, m_timeouts.idle),
         [done = std::move(done)](T3ReplyAnswer<QByteArray> result) {
             if (auto* failure = std::get_if<T3ReplyFailure>(&result))
                 return done(*failure);
             try {
                 done(T3ReplyHostDescriptor::decode(std::get<QByteArray>(result)));
             } catch (const JsonDecodeError& e) {
                 done(T3ReplyFailure::decoding(e.message()));
             }
         });
}

void T3ReplyHTTPClient::exchange(const QString& pairingToken, const T3ReplyEndpoint& endpoint,
                                 const QString& environmentID,
                                 std::function<void(T3ReplyAnswer<T3ReplyCredential>)> done)
{
    // Asked before the pairing token is put into a request. The cast relies on the endpoint having
    // an explicit port, since QUrl::port() gives -1 without one.
    if (!m_ports.heldByCurrentUser(quint16(endpoint.url().port()))) {
        // Even this immediate refusal goes through the event loop, so callers see the same order
        // as with a real request.
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done(T3ReplyFailure::refused(T3ReplyError::incompatibleHost)); },
            Qt::QueuedConnection);
        return;
    }
    HttpRequest request = requestFor(endpoint, tokenPath, m_timeouts.idle);
    request.method = "POST";
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = exchangeForm(pairingToken);
    send(std::move(request),
         [this, endpoint, environmentID, done = std::move(done)](T3ReplyAnswer<QByteArray> result) {
             if (auto* failure = std::get_if<T3ReplyFailure>(&result))
                 return done(*failure);
             try {
                 // The clock is read when the answer is handled, not when the request was sent, so
                 // the lifetime counts from then. The environment is the caller's; it isn't read
                 // from the answer.
                 done(credentialFromExchange(std::get<QByteArray>(result), endpoint, environmentID, m_now()));
             } catch (const JsonDecodeError& e) {
                 done(T3ReplyFailure::decoding(e.message()));
             } catch (const T3ReplyException& e) {
                 done(T3ReplyFailure::refused(e.error()));
             }
         });
}

void T3ReplyHTTPClient::validate(const T3ReplyCredential& credential,
                                 std::function<void(std::optional<T3ReplyFailure>)> done)
{
    // The credential is copied because the caller's reference may be gone when the answer comes.
    // The lambda is mutable so that `done` can be moved on to the second request's callback.
    descriptor(credential.endpoint, [this, credential, done = std::move(done)](
                                        T3ReplyAnswer<T3ReplyHostDescriptor> described) mutable {
        if (auto* failure = std::get_if<T3ReplyFailure>(&described))
            return done(*failure);
        const T3ReplyHostDescriptor& host = std::get<T3ReplyHostDescriptor>(described);
        // Comes before the token is used, so a host that now reports another environment or an
        // unsupported protocol never receives it.
        if (!host.isCompatible() || host.environmentId != credential.environmentID)
            return done(T3ReplyFailure::refused(T3ReplyError::incompatibleHost));
        // The token goes only to a socket of our own user.
        if (!m_ports.heldByCurrentUser(quint16(credential.endpoint.url().port())))
            return done(T3ReplyFailure::refused(T3ReplyError::incompatibleHost));
        // Reached only after the port check above, which runs once the descriptor has arrived and
        // so reflects who holds the port now, not when validation began.
        HttpRequest request = requestFor(credential.endpoint, sessionPath, m_timeouts.idle);
        request.headers = {{"Authorization", "Bearer " + credential.token.toUtf8()}};
        auto checked = [this, credential, done = std::move(done)](T3ReplyAnswer<QByteArray> result) {
            if (auto* failure = std::get_if<T3ReplyFailure>(&result))
                return done(*failure);
            try {
                // Refusal comes as an exception, so reaching the next line means that the
                // credential was accepted.
                checkSession(std::get<QByteArray>(result), credential, m_now());
                done(std::nullopt);
            } catch (const JsonDecodeError& e) {
                done(T3ReplyFailure::decoding(e.message()));
            } catch (const T3ReplyException& e) {
                done(T3ReplyFailure::refused(e.error()));
            }
        };
        send(std::move(request), std::move(checked));
    });
}

} // namespace pierlane
