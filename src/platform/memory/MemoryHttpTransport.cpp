#include "platform/memory/MemoryHttpTransport.h"

#include <QMetaObject>
#include <QObject>

namespace pierlane {

namespace {

class MemoryHttpExchange final : public HttpExchange {
public:
    MemoryHttpExchange(const QUrl& url, MemoryHttpTransport::Answer answer, HttpHandlers handlers)
        : m_context(std::make_unique<QObject>())
        , m_over(std::make_shared<bool>(false))
    {
        if (answer.head && answer.head->url.isEmpty())
            answer.head->url = url;
        if (answer.head && !answer.outcome.status)
            answer.outcome.status = answer.head->status;
        // From the event loop; a handler that aborts or destroys the
        // exchange hears nothing more.
        QMetaObject::invokeMethod(
            m_context.get(),
            [over = m_over, answer = std::move(answer), handlers = std::move(handlers)] {
                if (answer.head && handlers.head && !*over)
                    handlers.head(*answer.head);
                for (const QByteArray& chunk : answer.chunks) {
                    if (handlers.data && !*over)
                        handlers.data(chunk);
                }
                if (handlers.finished && !*over) {
                    *over = true;
                    handlers.finished(answer.outcome);
                }
            },
            Qt::QueuedConnection);
    }
    ~MemoryHttpExchange() override { abort(); }
    void abort() override
    {
        *m_over = true;
        // Not at once: this may be inside the step the context runs.
        if (m_context)
            m_context.release()->deleteLater();
    }

private:
    std::unique_ptr<QObject> m_context;
    std::shared_ptr<bool> m_over;
};

} // namespace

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
        responder = m_responder;
    }
    Answer answer = responder ? responder(request) : failure(HttpFailure::transport, unavailableText());
    return std::make_unique<MemoryHttpExchange>(request.url, std::move(answer), std::move(handlers));
}

} // namespace pierlane
