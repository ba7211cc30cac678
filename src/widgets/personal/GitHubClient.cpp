#include "widgets/personal/GitHubClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace pierlane {

namespace {

// A jar that keeps nothing and offers nothing, so no cookie is ever sent.
class GitHubRefusingCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// One fetch: owns its manager and reply; deletes itself when it is done.
class GitHubGraphQLFetch : public QObject {
public:
    GitHubGraphQLFetch(QObject* context, GitHubClient::Handler handler)
        : m_context(context)
        , m_handler(std::move(handler))
    {
    }

    void start(const QString& username, const QString& token, const GitHubClient::Options& options)
    {
        m_manager = new QNetworkAccessManager(this);
        m_manager->setCookieJar(new GitHubRefusingCookieJar(m_manager));
        m_manager->setCache(nullptr);
        m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

        QNetworkRequest request(options.endpoint);
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("PierLane-local"));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
        request.setTransferTimeout(options.requestTimeoutMs);
        m_requestUrl = options.endpoint;

        m_reply = m_manager->post(request, GitHubClient::requestBody(username));
        // Bounded by the cap: the reply never holds more than a chunk unread.
        m_reply->setReadBufferSize(64 * 1024);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] { checkHead(); });
        connect(m_reply, &QNetworkReply::readyRead, this, [this] { readBody(); });
        connect(m_reply, &QNetworkReply::finished, this, [this] { finish(); });

        auto* overall = new QTimer(this);
        overall->setSingleShot(true);
        connect(overall, &QTimer::timeout, this, [this] {
            m_timedOut = true;
            if (m_reply)
                m_reply->abort();
        });
        overall->start(options.resourceTimeoutMs);
    }

    void fail(GitHubFailure failure)
    {
        if (m_done)
            return;
        deliver(GitHubResult<ContributionCalendar>{std::nullopt, std::move(failure)});
    }

    void cancel()
    {
        if (m_done)
            return;
        m_done = true;
        stop();
    }

private:
    // True when the head was seen and allows reading the body.
    bool checkHead()
    {
        if (m_headChecked || m_done || !m_reply)
            return !m_done;
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return true; // no head yet
        m_headChecked = true;
        if (m_reply->url() != m_requestUrl) {
            fail(GitHubFailure::of(GitHubError::invalidResponse()));
            return false;
        }
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        const qint64 declared = length.isValid() ? length.toLongLong() : -1;
        if (const std::optional<GitHubError> error = GitHubClient::checkHead(status.toInt(), declared)) {
            fail(GitHubFailure::of(*error));
            return false;
        }
        return true;
    }

    void readBody()
    {
        if (m_done || !m_reply)
            return;
        if (!m_headChecked && (!checkHead() || !m_headChecked))
            return;
        const QByteArray chunk = m_reply->readAll();
        if (m_buffer.size() + chunk.size() > GitHubClient::maximumReplyBytes) {
            fail(GitHubFailure::of(GitHubError::invalidResponse()));
            return;
        }
        m_buffer.append(chunk);
    }

    void finish()
    {
        if (m_done || !m_reply)
            return;
        if (m_reply->error() != QNetworkReply::NoError && !m_headChecked
            && !m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
            fail(GitHubFailure::withMessage(transportText()));
            return;
        }
        if (!checkHead())
            return;
        if (!m_headChecked) {
            // Not an HTTP answer.
            fail(GitHubFailure::of(GitHubError::invalidResponse()));
            return;
        }
        if (m_reply->error() != QNetworkReply::NoError) {
            // The stream broke after a good head: the network layer's failure.
            fail(GitHubFailure::withMessage(transportText()));
            return;
        }
        readBody();
        if (m_done)
            return;
        if (std::optional<ContributionCalendar> calendar = GitHubClient::decode(m_buffer))
            deliver(GitHubResult<ContributionCalendar>{std::move(calendar), {}});
        else
            fail(GitHubFailure::of(GitHubError::invalidResponse()));
    }

    // The network layer's text; its own aborts here are only ever time-outs,
    // since a cancelled fetch delivers nothing.
    QString transportText() const
    {
        const QNetworkReply::NetworkError error = m_reply->error();
        if (m_timedOut || error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
            return QStringLiteral("The request timed out.");
        return m_reply->errorString();
    }

    void deliver(GitHubResult<ContributionCalendar> result)
    {
        m_done = true;
        stop();
        QPointer<QObject> context = m_context;
        GitHubClient::Handler handler = std::move(m_handler);
        if (context && handler)
            handler(std::move(result));
    }

    // Aborts the transfer; the fetch (with its manager) goes away later.
    void stop()
    {
        if (m_reply) {
            m_reply->disconnect(this);
            // Not from inside the reply's own signal: the network layer
            // reports an abort made there twice.
            if (m_reply->isRunning())
                QMetaObject::invokeMethod(m_reply.data(), &QNetworkReply::abort, Qt::QueuedConnection);
        }
        deleteLater();
    }

    QPointer<QObject> m_context;
    GitHubClient::Handler m_handler;
    QNetworkAccessManager* m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QUrl m_requestUrl;
    QByteArray m_buffer;
    bool m_headChecked = false;
    bool m_done = false;
    bool m_timedOut = false;
};

class GitHubGraphQLTask : public GitHubTask {
public:
    explicit GitHubGraphQLTask(GitHubGraphQLFetch* fetch)
        : m_fetch(fetch)
    {
    }
    void cancel() override
    {
        if (m_fetch)
            m_fetch->cancel();
    }

private:
    QPointer<GitHubGraphQLFetch> m_fetch;
};

} // namespace

std::shared_ptr<GitHubTask> GitHubClient::fetch(const QString& username, const QString& token, QObject* context,
                                                Handler handler, const Options& options)
{
    auto* fetch = new GitHubGraphQLFetch(context, std::move(handler));
    auto task = std::make_shared<GitHubGraphQLTask>(fetch);
    if (!validUsername(username)) {
        QTimer::singleShot(0, fetch, [fetch] { fetch->fail(GitHubFailure::of(GitHubError::invalidUser())); });
        return task;
    }
    fetch->start(username, token, options);
    return task;
}

} // namespace pierlane
