#include "platform/linux/QtHttpTransport.h"

#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <utility>

namespace pierlane {

namespace {

// A jar that keeps nothing and offers nothing: the manager would otherwise
// make one of its own that stores whatever a server sets.
class RefusingCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

QNetworkRequest networkRequest(const HttpRequest& from)
{
    QNetworkRequest request(from.url);
    for (const auto& [name, value] : from.headers)
        request.setRawHeader(name, value);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, from.followsSaferRedirects
                                                                      ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                                      : QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(std::max(0, from.idleTimeoutMs));
    if (from.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setProtocol(QSsl::TlsV1_2OrLater);
        tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!from.trustedCertificates.isEmpty()) {
            QList<QSslCertificate> trusted;
            for (const QByteArray& pem : from.trustedCertificates)
                trusted += QSslCertificate::fromData(pem, QSsl::Pem);
            tls.setCaCertificates(trusted);
        }
        request.setSslConfiguration(tls);
    }
    return request;
}

// What the reply's signals and the exchange share: the exchange may go from
// inside one of its own handlers, the signal's call still running.
struct ExchangeState {
    HttpHandlers handlers;
    QPointer<QNetworkReply> reply;
    bool followsRedirects = false;
    bool headSent = false;
    bool over = false;
    int calling = 0;
};

class QtHttpExchange final : public HttpExchange {
public:
    QtHttpExchange(const HttpRequest& request, HttpHandlers handlers)
        : m_state(std::make_shared<ExchangeState>())
        , m_manager(new QNetworkAccessManager)
    {
        m_state->handlers = std::move(handlers);
        m_state->followsRedirects = request.followsSaferRedirects;
        m_manager->setCookieJar(new RefusingCookieJar(m_manager));
        m_manager->setCache(nullptr);
        m_manager->setRedirectPolicy(request.followsSaferRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                                   : QNetworkRequest::ManualRedirectPolicy);
        m_manager->setStrictTransportSecurityEnabled(false);
        if (!request.useProxy)
            m_manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));

        const QNetworkRequest outgoing = networkRequest(request);
        QNetworkReply* reply = nullptr;
        if (request.method == "GET" && request.body.isEmpty())
            reply = m_manager->get(outgoing);
        else if (request.method == "POST")
            reply = m_manager->post(outgoing, request.body);
        else
            reply = m_manager->sendCustomRequest(outgoing, request.method, request.body);
        m_state->reply = reply;
        // The reply's signals all come from the event loop, never from inside
        // this call (a request the manager refuses outright included).
        const std::shared_ptr<ExchangeState> state = m_state;
        QObject::connect(reply, &QNetworkReply::metaDataChanged, m_manager, [state] { headArrived(state); });
        QObject::connect(reply, &QNetworkReply::readyRead, m_manager, [state] { bodyArrived(state); });
        QObject::connect(reply, &QNetworkReply::finished, m_manager, [state] { ended(state); });
    }

    ~QtHttpExchange() override { stop(); }
    void abort() override { stop(); }

private:
    void stop()
    {
        if (!m_manager)
            return;
        m_state->over = true;
        QNetworkAccessManager* manager = std::exchange(m_manager, nullptr);
        if (QNetworkReply* reply = m_state->reply)
            reply->disconnect(manager);
        if (m_state->calling == 0) {
            delete manager; // aborts the reply
            return;
        }
        // From inside the reply's own signal: the network layer reports an
        // abort made there twice, and the reply is still in its call.
        if (QNetworkReply* reply = m_state->reply; reply && reply->isRunning())
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        manager->deleteLater();
    }

    template <class Handler, class... Args>
    static void call(const std::shared_ptr<ExchangeState>& state, const Handler& handler, const Args&... args)
    {
        if (!handler || state->over)
            return;
        ++state->calling;
        handler(args...);
        --state->calling;
    }

    static void headArrived(const std::shared_ptr<ExchangeState>& state)
    {
        QNetworkReply* reply = state->reply;
        if (state->over || state->headSent || !reply)
            return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return;
        // A redirect the network layer goes on to follow is not the answer:
        // the head of the address it reaches is. One it refuses ends the
        // reply, and its head is heard then.
        const int code = status.toInt();
        const bool redirect = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
        if (state->followsRedirects && redirect && reply->isRunning() && reply->hasRawHeader("Location"))
            return;
        state->headSent = true;
        HttpHead head;
        head.status = status.toInt();
        head.url = reply->url();
        for (const QNetworkReply::RawHeaderPair& pair : reply->rawHeaderPairs())
            head.headers.append({pair.first, pair.second});
        call(state, state->handlers.head, head);
    }

    static void bodyArrived(const std::shared_ptr<ExchangeState>& state)
    {
        headArrived(state);
        QNetworkReply* reply = state->reply;
        if (state->over || !reply)
            return;
        const QByteArray chunk = reply->readAll();
        if (!chunk.isEmpty())
            call(state, state->handlers.data, chunk);
    }

    static void ended(const std::shared_ptr<ExchangeState>& state)
    {
        bodyArrived(state);
        QNetworkReply* reply = state->reply;
        if (state->over || !reply)
            return;
        HttpOutcome outcome;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid())
            outcome.status = status.toInt();
        const QNetworkReply::NetworkError error = reply->error();
        if (error != QNetworkReply::NoError) {
            outcome.errorString = reply->errorString();
            // The only abort here is the idle time-out's (the caller's own
            // ends in no outcome).
            if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
                outcome.failure = HttpFailure::timedOut;
            else if (error >= QNetworkReply::ContentAccessDenied)
                outcome.failure = HttpFailure::answer;
            else
                outcome.failure = HttpFailure::transport;
        }
        call(state, state->handlers.finished, outcome);
        state->over = true;
    }

    std::shared_ptr<ExchangeState> m_state;
    // Owns the reply; goes with the exchange (later, from inside a handler).
    QNetworkAccessManager* m_manager;
};

} // namespace

std::unique_ptr<HttpExchange> QtHttpTransport::start(const HttpRequest& request, HttpHandlers handlers)
{
    return std::make_unique<QtHttpExchange>(request, std::move(handlers));
}

} // namespace pierlane
