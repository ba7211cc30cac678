/*
 * Sends lyrics requests with a limited number running per host and answers with a reply or none.
 * The returned function hands each request to a session, which queues it and starts it when a slot
 * is free. A transfer can end by its deadline, by exceeding the size cap or by the exchange's own
 * outcome; ending it frees the slot and starts the next one. Counters and queues have no lock, so
 * all calls belong on the session's thread.
 */
#include "music/LyricsNetwork.h"

#include "platform/HttpTransport.h"

#include <QHash>
#include <QPointer>
#include <QQueue>
#include <QTimer>

namespace pierlane::LyricsNetwork {

namespace {

class LyricsSession : public QObject {
public:
    using Done = std::function<void(std::optional<LyricsTransportReply>)>;

    LyricsSession(std::shared_ptr<HttpTransport> http, QObject* parent, int timeoutMs, qsizetype byteCap)
        : QObject(parent)
        , m_http(std::move(http))
        , m_timeoutMs(timeoutMs)
        , m_byteCap(byteCap)
    {
    }

    void send(const HttpRequest& request, Done done)
    {
        // The port is part of the key, so different ports of one host have separate queues and
        // slots.
        const QString host = request.url.host().toLower() + QLatin1Char(':') + QString::number(request.url.port());
        m_waiting[host].enqueue({request, std::move(done)});
        pump(host);
    }

private:
    struct Waiting {
        HttpRequest request;
        Done done;
    };
    // Shared by the callbacks of one request, which collect the head and body here until the
    // transfer ends.
    struct Transfer {
        std::unique_ptr<HttpExchange> exchange;
        QByteArray body;
        std::optional<int> status;
        QUrl url;
        QTimer deadline;
        bool ended = false;
    };

    void pump(const QString& host)
    {
        while (m_active.value(host) < connectionsPerHost && !m_waiting.value(host).isEmpty()) {
            Waiting next = m_waiting[host].dequeue();
            // The slot is taken before starting, so the count is already right if the transfer
            // ends during start().
            ++m_active[host];
            start(host, std::move(next));
        }
        // Dropping empty queues keeps the table from growing with every host ever used.
        if (m_waiting.value(host).isEmpty())
            m_waiting.remove(host);
    }

    void start(const QString& host, Waiting waiting)
    {
        HttpRequest request = waiting.request;
        // Replaces whatever idle time-out the request came with.
        request.idleTimeoutMs = m_timeoutMs;
        auto transfer = std::make_shared<Transfer>();
        const QPointer<LyricsSession> self(this);
        // Ends the transfer once, with its reply or none; the next waiting
        // request of the host starts after.
        auto end = [self, host, transfer, done = std::move(waiting.done)](std::optional<LyricsTransportReply> result) {
            // Several endings can arrive for one transfer; the first wins and the slot is given
            // back only once.
            if (transfer->ended)
                return;
            transfer->ended = true;
            transfer->deadline.stop();
            // Let go from the event loop: this may be the exchange's own call.
            QTimer::singleShot(0, [transfer] { transfer->exchange.reset(); });
            if (!self)
                return;
            // The slot is released before the callback runs, so a request sent from inside it can
            // use the slot.
            --self->m_active[host];
            if (self->m_active.value(host) <= 0)
                self->m_active.remove(host);
            done(std::move(result));
            // The callback may have deleted the session, hence the second check.
            if (self)
                self->pump(host);
        };
        // The whole transfer gives up after the time-out too, not only when idle.
        transfer->deadline.setSingleShot(true);
        connect(&transfer->deadline, &QTimer::timeout, this, [end] { end(std::nullopt); });
        // The clock starts here, so time spent waiting in the queue does not count.
        transfer->deadline.start(m_timeoutMs);
        const qsizetype cap = m_byteCap;
        transfer->exchange = startHttpExchange(
            m_http.get(), request,
            HttpHandlers{[transfer](const HttpHead& head) {
                             transfer->status = head.status;
                             transfer->url = head.url;
                         },
                         [transfer, end, cap](const QByteArray& chunk) {
                             transfer->body += chunk;
                             // Refused while streaming: nothing past the cap is read.
                             if (transfer->body.size() > cap) {
                                 // A body of exactly the cap is still accepted; one byte more ends
                                 // the transfer without a reply.
                                 transfer->body.clear();
                                 end(std::nullopt);
                             }
                         },
                         [transfer, end, cap](const HttpOutcome& outcome) {
                             // A 404 with its body is a reply; a time-out, a transport failure or
                             // a missing head is none.
                             std::optional<LyricsTransportReply> result;
                             // An error answer still counts, with its status.
                             if (transfer->status && outcome.failure != HttpFailure::timedOut
                                 && outcome.failure != HttpFailure::transport && transfer->body.size() <= cap)
                                 result = LyricsTransportReply{transfer->body, *transfer->status, transfer->url};
                             end(std::move(result));
                         }});
    }

    std::shared_ptr<HttpTransport> m_http;
    int m_timeoutMs;
    qsizetype m_byteCap;
    QHash<QString, int> m_active;
    QHash<QString, QQueue<Waiting>> m_waiting;
};

} // namespace

LyricsTransport transport(std::shared_ptr<HttpTransport> http, QObject* owner, int timeoutMs, qsizetype byteCap)
{
    // The owner deletes the session as its child; the guarded pointer then turns null and later
    // calls are answered with none.
    QPointer<LyricsSession> session = new LyricsSession(std::move(http), owner, timeoutMs, byteCap);
    return [session](const HttpRequest& request, LyricsSession::Done done) {
        if (!session) {
            done(std::nullopt);
            return;
        }
        session->send(request, std::move(done));
    };
}

} // namespace pierlane::LyricsNetwork
