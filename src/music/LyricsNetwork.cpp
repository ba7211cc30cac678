#include "music/LyricsNetwork.h"

#include <QCoreApplication>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QPointer>
#include <QQueue>
#include <QTimer>

namespace pierlane::LyricsNetwork {

namespace {

// Neither stores nor sends cookies.
class LyricsNoCookies : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

class LyricsSession : public QObject {
public:
    using Done = std::function<void(std::optional<LyricsTransportReply>)>;

    LyricsSession(QObject* parent, int timeoutMs, qsizetype byteCap)
        : QObject(parent)
        , m_timeoutMs(timeoutMs)
        , m_byteCap(byteCap)
    {
        m_manager.setCookieJar(new LyricsNoCookies(&m_manager));
        m_manager.setCache(nullptr);
    }

    void send(const QNetworkRequest& request, Done done)
    {
        const QString host = request.url().host().toLower() + QLatin1Char(':') + QString::number(request.url().port());
        m_waiting[host].enqueue({request, std::move(done)});
        pump(host);
    }

private:
    struct Waiting {
        QNetworkRequest request;
        Done done;
    };

    void pump(const QString& host)
    {
        while (m_active.value(host) < connectionsPerHost && !m_waiting.value(host).isEmpty()) {
            Waiting next = m_waiting[host].dequeue();
            ++m_active[host];
            start(host, std::move(next));
        }
        if (m_waiting.value(host).isEmpty())
            m_waiting.remove(host);
    }

    void start(const QString& host, Waiting waiting)
    {
        QNetworkRequest request = waiting.request;
        request.setTransferTimeout(m_timeoutMs);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        QNetworkReply* reply = m_manager.get(request);
        auto body = std::make_shared<QByteArray>();
        auto oversized = std::make_shared<bool>(false);
        // The whole transfer gives up after the time-out too, not only when idle.
        auto deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
        deadline->start(m_timeoutMs);
        connect(reply, &QNetworkReply::readyRead, reply, [reply, body, oversized, cap = m_byteCap] {
            if (*oversized)
                return;
            *body += reply->readAll();
            if (body->size() > cap) {
                // Refused while streaming: nothing past the cap is read.
                *oversized = true;
                body->clear();
                reply->abort();
            }
        });
        connect(reply, &QNetworkReply::finished, this,
                [this, host, reply, body, oversized, done = std::move(waiting.done)] {
                    reply->deleteLater();
                    std::optional<LyricsTransportReply> result;
                    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                    if (!*oversized && status.isValid()) {
                        if (reply->error() == QNetworkReply::NoError || reply->error() >= QNetworkReply::ContentAccessDenied) {
                            *body += reply->readAll();
                            if (body->size() <= m_byteCap)
                                result = LyricsTransportReply{*body, status.toInt(), reply->url()};
                        }
                    }
                    --m_active[host];
                    if (m_active.value(host) <= 0)
                        m_active.remove(host);
                    done(std::move(result));
                    pump(host);
                });
    }

    QNetworkAccessManager m_manager;
    int m_timeoutMs;
    qsizetype m_byteCap;
    QHash<QString, int> m_active;
    QHash<QString, QQueue<Waiting>> m_waiting;
};

LyricsTransport sessionTransport(QPointer<LyricsSession> session)
{
    return [session](const QNetworkRequest& request, LyricsSession::Done done) {
        if (!session) {
            done(std::nullopt);
            return;
        }
        session->send(request, std::move(done));
    };
}

} // namespace

LyricsTransport transport(int timeoutMs, qsizetype byteCap)
{
    // One session for the process, owned by the application so that it goes
    // before the application does.
    static QPointer<LyricsSession> shared;
    if (!shared && QCoreApplication::instance())
        shared = new LyricsSession(QCoreApplication::instance(), timeoutMs, byteCap);
    return sessionTransport(shared);
}

LyricsTransport privateTransport(QObject* owner, int timeoutMs, qsizetype byteCap)
{
    return sessionTransport(new LyricsSession(owner, timeoutMs, byteCap));
}

} // namespace pierlane::LyricsNetwork
