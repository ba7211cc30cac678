/*
 * Supplies the backend-independent side of HTTP exchanges: reading header values, and exchanges
 * that play a prepared answer without a network. Starting a request goes to the transport when
 * there is one; otherwise a prepared failure with no head and no body is played. Handlers of a
 * played exchange run from a queued call, and a flag shared between that call and the exchange
 * object silences them once it is aborted.
 */
#include "platform/HttpTransport.h"

#include <QMetaObject>
#include <QObject>

namespace pierlane {

namespace {

// An answer known in advance, heard from the event loop as a real exchange
// would be heard; a handler that aborts or destroys the exchange hears
// nothing more.
class PlayedExchange final : public HttpExchange {
public:
    PlayedExchange(std::optional<HttpHead> head, QList<QByteArray> chunks, HttpOutcome outcome, HttpHandlers handlers)
        : m_context(std::make_unique<QObject>())
        , m_over(std::make_shared<bool>(false))
    {
        // Queued, so no handler runs before the constructor has returned and the caller holds the
        // exchange. The lambda captures its own copies and never `this`, because a handler may
        // destroy the exchange while the lambda is still running.
        QMetaObject::invokeMethod(
            m_context.get(),
            [over = m_over, head = std::move(head), chunks = std::move(chunks), outcome = std::move(outcome),
             handlers = std::move(handlers)] {
                // The flag is read again before each handler, since the one before it may have
                // aborted the exchange.
                if (head && handlers.head && !*over)
                    handlers.head(*head);
                for (const QByteArray& chunk : chunks) {
                    if (handlers.data && !*over)
                        handlers.data(chunk);
                }
                if (handlers.finished && !*over) {
                    *over = true;
                    handlers.finished(outcome);
                }
            },
            Qt::QueuedConnection);
    }
    ~PlayedExchange() override { abort(); }
    void abort() override
    {
        *m_over = true;
        // Not at once: this may be inside the answer's own call.
        if (m_context)
            m_context.release()->deleteLater();
    }

private:
    // Receiver of the queued call; it belongs to the constructing thread, so the handlers run
    // there. Null once aborted, which makes a second abort, such as the destructor's, harmless.
    std::unique_ptr<QObject> m_context;
    std::shared_ptr<bool> m_over;
};

} // namespace

HttpRequest HttpRequest::get(const QUrl& url)
{
    HttpRequest request;
    request.url = url;
    return request;
}

QByteArray HttpHead::header(QByteArrayView name) const
{
    // The first match wins when a header is repeated; an absent header and one with an empty value
    // look the same to the caller.
    for (const auto& [key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

qint64 HttpHead::contentLength() const
{
    // "42" gives 42; an absent header, "abc", "-5" or a number too large for qint64 all give -1.
    const QByteArray value = header("Content-Length").trimmed();
    bool ok = false;
    const qint64 length = value.toLongLong(&ok);
    return ok && length >= 0 ? length : -1;
}

QString HttpTransport::unavailableText()
{
    return QStringLiteral("Network access is not available.");
}

} // namespace pierlane

namespace pierlane {

std::unique_ptr<HttpExchange> playedHttpExchange(std::optional<HttpHead> head, QList<QByteArray> chunks,
                                                 HttpOutcome outcome, HttpHandlers handlers)
{
    return std::make_unique<PlayedExchange>(std::move(head), std::move(chunks), std::move(outcome),
                                            std::move(handlers));
}

std::unique_ptr<HttpExchange> unavailableHttpExchange(std::function<void(const HttpOutcome&)> finished)
{
    HttpHandlers handlers;
    handlers.finished = std::move(finished);
    return playedHttpExchange(std::nullopt, {},
                              HttpOutcome{HttpFailure::transport, HttpTransport::unavailableText(), std::nullopt},
                              std::move(handlers));
}

std::unique_ptr<HttpExchange> startHttpExchange(HttpTransport* transport, const HttpRequest& request,
                                                HttpHandlers handlers)
{
    if (transport)
        return transport->start(request, std::move(handlers));
    // Only `finished` is passed on: without an answer, the head and data handlers would have
    // nothing to hear.
    return unavailableHttpExchange(std::move(handlers.finished));
}

} // namespace pierlane
