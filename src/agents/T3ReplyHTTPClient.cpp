#include "agents/T3ReplyHTTPClient.h"

#include "foundation/Json.h"
#include "platform/ListeningPorts.h"

#include <QAuthenticator>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkRequest>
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

// A jar that keeps nothing and offers nothing: the manager would otherwise
// make one of its own that stores whatever the host sets.
class NoCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

QUrl urlFor(const T3ReplyEndpoint& endpoint, const QString& path)
{
    return endpoint.url().resolved(QUrl(path));
}

QNetworkRequest requestFor(const T3ReplyEndpoint& endpoint, const QString& path, std::chrono::milliseconds idle)
{
    QNetworkRequest request(urlFor(endpoint, path));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(int(idle.count()));
    return request;
}

QSet<QString> wordsOf(const QString& text)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return QSet<QString>(words.begin(), words.end());
}

QNetworkAccessManager* makeManager(QObject* owner, const T3ReplyHTTPClient::Timeouts& timeouts)
{
    auto* manager = new QNetworkAccessManager(owner);
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    manager->setCookieJar(new NoCookieJar(manager));
    manager->setCache(nullptr);
    manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    manager->setTransferTimeout(int(timeouts.idle.count()));
    // A challenge left without credentials fails the request: nothing stored
    // is offered and nobody is asked.
    QObject::connect(manager, &QNetworkAccessManager::authenticationRequired, owner,
                     [](QNetworkReply*, QAuthenticator*) {});
    QObject::connect(manager, &QNetworkAccessManager::proxyAuthenticationRequired, owner,
                     [](const QNetworkProxy&, QAuthenticator*) {});
    return manager;
}

[[noreturn]] void refuse(T3ReplyError error)
{
    throw T3ReplyException(error);
}

} // namespace

T3ReplyHTTPClient::T3ReplyHTTPClient(ListeningPorts& ports, std::function<QDateTime()> now, QObject* parent)
    : T3ReplyHTTPClient(ports, std::move(now), Timeouts{}, parent)
{
}

T3ReplyHTTPClient::T3ReplyHTTPClient(ListeningPorts& ports, std::function<QDateTime()> now, Timeouts timeouts,
                                     QObject* parent)
    : QObject(parent)
    , m_ports(ports)
    , m_now(std::move(now))
    , m_timeouts(timeouts)
    , m_manager(makeManager(this, timeouts))
    , m_tokenManager(makeManager(this, timeouts))
{
}

T3ReplyHTTPClient::~T3ReplyHTTPClient() = default;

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
    const qsizetype tokenBytes = accessToken.toUtf8().size();
    if (tokenBytes == 0 || tokenBytes > maximumTokenBytes)
        refuse(T3ReplyError::authorizationFailed);
    // An expiry that is not finite or lies beyond the clock's range would
    // overflow every wait computed from it; such an answer is no credential.
    std::optional<QDateTime> expiresAt = T3ReplyCredential::expiry(now, expiresIn);
    if (!(expiresIn > marginSeconds) || !expiresAt)
        refuse(T3ReplyError::authorizationFailed);
    if (issuedTokenType != QLatin1String("urn:ietf:params:oauth:token-type:access_token"))
        refuse(T3ReplyError::authorizationFailed);
    if (wordsOf(scope) != requiredScopes)
        refuse(T3ReplyError::authorizationFailed);
    return T3ReplyCredential{endpoint, environmentID, accessToken, *std::move(expiresAt)};
}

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

    if (!(credential.expiresAt.toMSecsSinceEpoch() > now.toMSecsSinceEpoch() + qint64(marginSeconds * 1000)))
        refuse(T3ReplyError::authorizationFailed);
    if (!authenticated)
        refuse(T3ReplyError::authorizationFailed);
    if (sessionMethod != QStringLiteral("bearer-access-token"))
        refuse(T3ReplyError::authorizationFailed);
    if (scopes != requiredScopes)
        refuse(T3ReplyError::authorizationFailed);
}

void T3ReplyHTTPClient::send(QNetworkAccessManager* manager, const QNetworkRequest& request, const QByteArray* body,
                             std::function<void(T3ReplyAnswer<QByteArray>)> done)
{
    QNetworkReply* reply = body ? manager->post(request, *body) : manager->get(request);
    reply->setParent(this);
    reply->setReadBufferSize(maximumBodyBytes + 1);

    struct Transfer {
        QByteArray buffer;
        bool statusChecked = false;
        std::optional<T3ReplyAnswer<QByteArray>> outcome;
        std::function<void(T3ReplyAnswer<QByteArray>)> done;
    };
    auto transfer = std::make_shared<Transfer>();
    transfer->done = std::move(done);
    const QUrl requested = request.url();

    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);

    // Ends the transfer with `outcome` once; the answer goes out from the
    // event loop, after the reply is let go.
    auto finish = [this, reply, transfer](T3ReplyAnswer<QByteArray> outcome) {
        if (transfer->outcome)
            return;
        transfer->outcome = std::move(outcome);
        reply->disconnect(this);
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
        QMetaObject::invokeMethod(this, [transfer] { transfer->done(std::move(*transfer->outcome)); },
                                  Qt::QueuedConnection);
    };
    // The status is judged before a byte of the body is kept: only 200 at
    // the very URL asked for (a redirect answer is no answer).
    auto statusRefused = [reply, requested, transfer]() -> bool {
        transfer->statusChecked = true;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return !status.isValid() || status.toInt() != 200 || reply->url() != requested;
    };
    auto drain = [reply, transfer, finish, statusRefused] {
        if (transfer->outcome)
            return;
        if (!transfer->statusChecked && statusRefused())
            return finish(T3ReplyFailure::refused(T3ReplyError::authorizationFailed));
        while (reply->bytesAvailable() > 0) {
            const qsizetype room = maximumBodyBytes + 1 - transfer->buffer.size();
            transfer->buffer += reply->read(std::max<qsizetype>(room, 1));
            if (transfer->buffer.size() > maximumBodyBytes)
                return finish(T3ReplyFailure::refused(T3ReplyError::incompatibleHost));
        }
    };

    connect(reply, &QNetworkReply::readyRead, this, drain);
    connect(reply, &QNetworkReply::finished, this, [reply, transfer, finish, drain, statusRefused] {
        if (transfer->outcome)
            return;
        const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        if (answered) {
            if (!transfer->statusChecked && statusRefused())
                return finish(T3ReplyFailure::refused(T3ReplyError::authorizationFailed));
            if (reply->error() == QNetworkReply::NoError) {
                drain();
                if (!transfer->outcome)
                    finish(std::move(transfer->buffer));
                return;
            }
        }
        finish(T3ReplyFailure::network(reply->errorString()));
    });
    connect(deadline, &QTimer::timeout, this, [finish] {
        finish(T3ReplyFailure::network(QStringLiteral("the request's deadline passed")));
    });
    deadline->start(m_timeouts.overall);
}

void T3ReplyHTTPClient::descriptor(const T3ReplyEndpoint& endpoint,
                                   std::function<void(T3ReplyAnswer<T3ReplyHostDescriptor>)> done)
{
    send(m_manager, requestFor(endpoint, environmentPath, m_timeouts.idle), nullptr,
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
    if (!m_ports.heldByCurrentUser(quint16(endpoint.url().port()))) {
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done(T3ReplyFailure::refused(T3ReplyError::incompatibleHost)); },
            Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request = requestFor(endpoint, tokenPath, m_timeouts.idle);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    const QByteArray body = exchangeForm(pairingToken);
    send(m_tokenManager, request, &body,
         [this, endpoint, environmentID, done = std::move(done)](T3ReplyAnswer<QByteArray> result) {
             if (auto* failure = std::get_if<T3ReplyFailure>(&result))
                 return done(*failure);
             try {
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
    descriptor(credential.endpoint, [this, credential, done = std::move(done)](
                                        T3ReplyAnswer<T3ReplyHostDescriptor> described) mutable {
        if (auto* failure = std::get_if<T3ReplyFailure>(&described))
            return done(*failure);
        const T3ReplyHostDescriptor& host = std::get<T3ReplyHostDescriptor>(described);
        if (!host.isCompatible() || host.environmentId != credential.environmentID)
            return done(T3ReplyFailure::refused(T3ReplyError::incompatibleHost));
        // The token goes only to a socket of our own user.
        if (!m_ports.heldByCurrentUser(quint16(credential.endpoint.url().port())))
            return done(T3ReplyFailure::refused(T3ReplyError::incompatibleHost));
        QNetworkRequest request = requestFor(credential.endpoint, sessionPath, m_timeouts.idle);
        request.setRawHeader("Authorization", "Bearer " + credential.token.toUtf8());
        auto checked = [this, credential, done = std::move(done)](T3ReplyAnswer<QByteArray> result) {
            if (auto* failure = std::get_if<T3ReplyFailure>(&result))
                return done(*failure);
            try {
                checkSession(std::get<QByteArray>(result), credential, m_now());
                done(std::nullopt);
            } catch (const JsonDecodeError& e) {
                done(T3ReplyFailure::decoding(e.message()));
            } catch (const T3ReplyException& e) {
                done(T3ReplyFailure::refused(e.error()));
            }
        };
        send(m_tokenManager, request, nullptr, std::move(checked));
    });
}

} // namespace pierlane
