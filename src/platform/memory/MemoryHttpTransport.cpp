/*
 * Plays HTTP exchanges from prepared answers instead of a network. start() logs the request, asks
 * the responder for an Answer, fills in what that left out and passes the parts to
 * playedHttpExchange(). The mutex guards the responder and the log.
 */
#include "platform/memory/MemoryHttpTransport.h"

namespace pierlane {

MemoryHttpTransport::MemoryHttpTransport(Responder responder)
    : m_responder(std::move(responder))
{
}

MemoryHttpTransport::~MemoryHttpTransport() = default;

void MemoryHttpTransport::setResponder(Responder responder)
{
    std::lock_guard lock(m_mutex);
    m_responder = std::move(responder);
}

QList<HttpRequest> MemoryHttpTransport::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

MemoryHttpTransport::Answer MemoryHttpTransport::answer(int status, const QByteArray& body, HttpHeaders headers)
{
    Answer answer;
    answer.head = HttpHead{status, QUrl(), std::move(headers)};
    if (!body.isEmpty())
        answer.chunks = {body};
    // A status of 400 or more is a failed outcome that keeps its head and body: 404 gives the text
    // "HTTP 404" and status 404, while 399 leaves the default outcome.
    if (status >= 400)
        answer.outcome = HttpOutcome{HttpFailure::answer, QStringLiteral("HTTP %1").arg(status), status};
    return answer;
}

MemoryHttpTransport::Answer MemoryHttpTransport::failure(HttpFailure failure, const QString& text)
{
    Answer answer;
    answer.outcome = HttpOutcome{failure, text, std::nullopt};
    return answer;
}

std::unique_ptr<HttpExchange> MemoryHttpTransport::start(const HttpRequest& request, HttpHandlers handlers)
{
    Responder responder;
    {
        std::lock_guard lock(m_mutex);
        m_requests.append(request);
        // Copied so that the responder runs outside the lock. It may then call requests() or
        // setResponder() itself, which would deadlock on this non-recursive mutex.
        responder = m_responder;
    }
    Answer answer = responder ? responder(request) : failure(HttpFailure::transport, unavailableText());
    if (answer.head && answer.head->url.isEmpty())
        answer.head->url = request.url;
    if (answer.head && !answer.outcome.status)
        answer.outcome.status = answer.head->status;
    return playedHttpExchange(std::move(answer.head), std::move(answer.chunks), std::move(answer.outcome),
                              std::move(handlers));
}

} // namespace pierlane
