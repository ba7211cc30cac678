#pragma once

// HTTP exchanges answered in memory, for tests: each request is kept and
// answered by the responder, from the event loop of the thread that started
// it, head first, then the body's chunks, then the end. Without a responder
// every exchange fails as one that reached no host. Any thread.

#include "platform/HttpTransport.h"

#include <QList>

#include <mutex>

namespace pierlane {

class MemoryHttpTransport final : public HttpTransport {
public:
    struct Answer {
        // Absent: no answer came (the outcome says why).
        std::optional<HttpHead> head;
        QList<QByteArray> chunks;
        HttpOutcome outcome;
    };
    using Responder = std::function<Answer(const HttpRequest& request)>;

    explicit MemoryHttpTransport(Responder responder = {});
    ~MemoryHttpTransport() override;

    void setResponder(Responder responder);
    // Every request started, in order.
    QList<HttpRequest> requests() const;

    // An answer with `status` and `body` in one chunk.
    static Answer answer(int status, const QByteArray& body, HttpHeaders headers = {});
    // No answer: `failure` with `text`.
    static Answer failure(HttpFailure failure, const QString& text);

    std::unique_ptr<HttpExchange> start(const HttpRequest& request, HttpHandlers handlers) override;

private:
    mutable std::mutex m_mutex;
    Responder m_responder;
    QList<HttpRequest> m_requests;
};

} // namespace pierlane
