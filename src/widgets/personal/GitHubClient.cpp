/*
 * Posts one GraphQL query over HTTP and delivers a calendar or a failure to a handler. Each fetch
 * is an object that owns its exchange, buffer and overall timer, and moves through head, body and
 * finish. Several events can end it: a bad head, an oversized body, a time-out, the end of the
 * transfer or a cancel. The first one sets m_done, and the later ones then do nothing. The caller
 * holds a task that points weakly at the fetch, so it can cancel it but does not keep it alive.
 */
#include "widgets/personal/GitHubClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

namespace pierlane {

namespace {

// One fetch: owns its exchange; deletes itself when it is done.
class GitHubGraphQLFetch : public QObject {
public:
    GitHubGraphQLFetch(QObject* context, GitHubClient::Handler handler)
        : m_context(context)
        , m_handler(std::move(handler))
    {
    }

    void start(const QString& username, const QString& token, const GitHubClient::Options& options)
    {
        HttpRequest request;
        request.method = "POST";
        request.url = options.endpoint;
        // The token is sent as given and kept nowhere else.
        request.headers = {{"Authorization", "Bearer " + token.toUtf8()},
                           {"Content-Type", "application/json"},
                           {"User-Agent", "PierLane-local"}};
        request.body = GitHubClient::requestBody(username);
        request.idleTimeoutMs = options.requestTimeoutMs;
        // Kept before the exchange starts, because checkHead() compares the reply's address with
        // it.
        m_requestUrl = options.endpoint;

        m_exchange = startHttpExchange(options.transport.get(), request,
                                       HttpHandlers{[this](const HttpHead& head) { checkHead(head); },
                                                    [this](const QByteArray& chunk) { readBody(chunk); },
                                                    [this](const HttpOutcome& outcome) { finish(outcome); }});

        // The idle limit above does not bound a reply that keeps trickling in; this timer limits
        // the whole transfer. It is a child of the fetch and goes away with it.
        auto* overall = new QTimer(this);
        overall->setSingleShot(true);
        connect(overall, &QTimer::timeout, this, [this] {
            // The network layer's own words for a time-out.
            fail(GitHubFailure::withMessage(QStringLiteral("The request timed out.")));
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
        // Set before stopping, so a callback that still arrives returns early and the handler is
        // not called.
        m_done = true;
        stop();
    }

private:
    void checkHead(const HttpHead& head)
    {
        if (m_headChecked || m_done)
            return;
        m_headChecked = true;
        // A reply from an address other than the endpoint, such as after a redirect, is refused
        // before its body is used.
        if (head.url != m_requestUrl) {
            fail(GitHubFailure::of(GitHubError::invalidResponse()));
            return;
        }
        if (const std::optional<GitHubError> error = GitHubClient::checkHead(head.status, head.contentLength()))
            fail(GitHubFailure::of(*error));
    }

    void readBody(const QByteArray& chunk)
    {
        if (m_done)
            return;
        // Tested before appending, so the buffer stays within the limit whatever length the head
        // declared. With 10 bytes of room left, a chunk of 10 is kept and one of 11 fails the
        // fetch.
        if (m_buffer.size() + chunk.size() > GitHubClient::maximumReplyBytes) {
            fail(GitHubFailure::of(GitHubError::invalidResponse()));
            return;
        }
        m_buffer.append(chunk);
    }

    void finish(const HttpOutcome& outcome)
    {
        if (m_done)
            return;
        // Without a head or a status no server answered, as with a refused connection, so the
        // transport's text is shown. A failure that has a status but no checked head falls through
        // to invalidResponse.
        if (outcome.failure != HttpFailure::none && !m_headChecked && !outcome.status) {
            fail(GitHubFailure::withMessage(transportText(outcome)));
            return;
        }
        if (!m_headChecked) {
            // Not an HTTP answer.
            fail(GitHubFailure::of(GitHubError::invalidResponse()));
            return;
        }
        if (outcome.failure != HttpFailure::none) {
            // The stream broke after a good head: the network layer's failure.
            fail(GitHubFailure::withMessage(transportText(outcome)));
            return;
        }
        // Decoding waits for the end of the transfer because a partial body is not valid JSON.
        if (std::optional<ContributionCalendar> calendar = GitHubClient::decode(m_buffer))
            deliver(GitHubResult<ContributionCalendar>{std::move(calendar), {}});
        else
            fail(GitHubFailure::of(GitHubError::invalidResponse()));
    }

    // The network layer's text; its own ends here are only ever time-outs,
    // since a cancelled fetch delivers nothing.
    static QString transportText(const HttpOutcome& outcome)
    {
        if (outcome.failure == HttpFailure::timedOut)
            return QStringLiteral("The request timed out.");
        return outcome.errorString;
    }

    // Has no m_done test of its own; fail() and finish() make it first, which keeps the handler to
    // one call. Context and handler are moved or copied into locals, so the call needs no member
    // of the fetch. If the context is gone, the result is dropped.
    void deliver(GitHubResult<ContributionCalendar> result)
    {
        m_done = true;
        stop();
        QPointer<QObject> context = m_context;
        GitHubClient::Handler handler = std::move(m_handler);
        if (context && handler)
            handler(std::move(result));
    }

    // Ends the transfer; the fetch goes away later.
    void stop()
    {
        m_exchange.reset();
        // Deferred because this runs inside the fetch's own methods, which still use the object
        // after stop() returns.
        deleteLater();
    }

    QPointer<QObject> m_context;
    GitHubClient::Handler m_handler;
    std::unique_ptr<HttpExchange> m_exchange;
    QUrl m_requestUrl;
    QByteArray m_buffer;
    bool m_headChecked = false;
    bool m_done = false;
};

class GitHubGraphQLTask : public GitHubTask {
public:
    explicit GitHubGraphQLTask(GitHubGraphQLFetch* fetch)
        : m_fetch(fetch)
    {
    }
    void cancel() override
    {
        // The pointer turns null once the fetch is deleted, so cancelling after the end does
        // nothing.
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
    // No owner is kept here: the fetch deletes itself through stop(), so each path must end in
    // deliver() or cancel().
    auto* fetch = new GitHubGraphQLFetch(context, std::move(handler));
    auto task = std::make_shared<GitHubGraphQLTask>(fetch);
    if (!validUsername(username)) {
        // Nothing is sent for a bad name. The failure waits for the event loop, so the caller
        // holds the task before the handler runs and can still cancel.
        QTimer::singleShot(0, fetch, [fetch] { fetch->fail(GitHubFailure::of(GitHubError::invalidUser())); });
        return task;
    }
    fetch->start(username, token, options);
    return task;
}

} // namespace pierlane
