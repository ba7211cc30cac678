#include "platform/HttpTransport.h"

#include <QMetaObject>
#include <QObject>

namespace pierlane {

namespace {

class UnavailableExchange final : public HttpExchange {
public:
    explicit UnavailableExchange(std::function<void(const HttpOutcome&)> finished)
        : m_context(std::make_unique<QObject>())
        , m_over(std::make_shared<bool>(false))
    {
        QMetaObject::invokeMethod(
            m_context.get(),
            [over = m_over, finished = std::move(finished)] {
                if (finished && !*over) {
                    *over = true;
                    finished(HttpOutcome{HttpFailure::transport, HttpTransport::unavailableText(), std::nullopt});
                }
            },
            Qt::QueuedConnection);
    }
    ~UnavailableExchange() override { abort(); }
    void abort() override
    {
        *m_over = true;
        // Not at once: this may be inside the failure's own call.
        if (m_context)
            m_context.release()->deleteLater();
    }

private:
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
    for (const auto& [key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

qint64 HttpHead::contentLength() const
{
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

std::unique_ptr<HttpExchange> unavailableHttpExchange(std::function<void(const HttpOutcome&)> finished)
{
    return std::make_unique<UnavailableExchange>(std::move(finished));
}

std::unique_ptr<HttpExchange> startHttpExchange(HttpTransport* transport, const HttpRequest& request,
                                                HttpHandlers handlers)
{
    if (transport)
        return transport->start(request, std::move(handlers));
    return unavailableHttpExchange(std::move(handlers.finished));
}

} // namespace pierlane
