#pragma once

// Plain HTTP exchanges: one request, its answer's head and body streamed to
// the caller as they arrive. Every feature that talks to a server goes
// through this, so that the network library (and the Kerberos, proxy and
// compression libraries it brings) is mapped only once something is really
// fetched (ModuleHttpTransport).
//
// What every exchange is, whatever the backend: redirects are not followed
// unless the request asks (a redirect answer is the answer), no cookie is
// sent or kept, nothing is
// cached, an authentication challenge is left unanswered, and https is TLS
// 1.2 or later with the peer verified.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method = QByteArrayLiteral("GET");
    QUrl url;
    // Sent as given, after the backend's own (Host, Content-Length ...).
    HttpHeaders headers;
    QByteArray body;
    // No byte moving for this long ends the exchange (timedOut); 0: never.
    int idleTimeoutMs = 0;
    // False: straight to the host, even where the environment names a proxy.
    bool useProxy = true;
    // True: a redirect to an address at least as safe (never https to http)
    // is followed, and the answer is the last address's.
    bool followsSaferRedirects = false;
    // PEM certificates an https server must chain to; empty: the system's.
    QList<QByteArray> trustedCertificates;

    // A plain GET of `url`.
    static HttpRequest get(const QUrl& url);
};

// The head of an answer.
struct HttpHead {
    int status = 0;
    // The address that answered: the request's, unless it asked for
    // redirects to be followed.
    QUrl url;
    HttpHeaders headers;

    // The value of the header `name` (any case); empty when absent.
    QByteArray header(QByteArrayView name) const;
    // The declared Content-Length, or -1.
    qint64 contentLength() const;
};

enum class HttpFailure {
    none,
    // No byte moved for the idle time-out.
    timedOut,
    // The host, the connection or TLS failed (before or after the head),
    // or the network library could not be loaded.
    transport,
    // An answer came that the network layer calls an error: a status of 400
    // or more, or an answer it could not read.
    answer,
};

struct HttpOutcome {
    HttpFailure failure = HttpFailure::none;
    // The network layer's sentence for a failure; empty without one.
    QString errorString;
    // The answer's status, when its head arrived.
    std::optional<int> status;
};

// What a caller hears of its exchange, each on the thread that started it,
// never from inside the call that started it: `head` at most once, then
// `data` for each chunk of the body, then `finished` once. Any may be empty.
struct HttpHandlers {
    std::function<void(const HttpHead& head)> head;
    std::function<void(const QByteArray& chunk)> data;
    std::function<void(const HttpOutcome& outcome)> finished;
};

// One exchange in flight. Aborted (or destroyed), it ends there: no handler
// is called after, even one already due.
class HttpExchange {
public:
    virtual ~HttpExchange() = default;
    virtual void abort() = 0;
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;

    // Starts `request` on the calling thread, which must run an event loop
    // while the exchange lasts; the exchange must be destroyed there too.
    // Any thread.
    virtual std::unique_ptr<HttpExchange> start(const HttpRequest& request, HttpHandlers handlers) = 0;

    // The failure's sentence where the network library could not be loaded.
    static QString unavailableText();
};

// Starts `request` through `transport`; without one, the exchange fails from
// the event loop as it does where the network library cannot be loaded.
std::unique_ptr<HttpExchange> startHttpExchange(HttpTransport* transport, const HttpRequest& request,
                                                HttpHandlers handlers);
// An exchange that plays an answer known in advance (a head or none, the
// body's chunks, the outcome) from the event loop, as a real one is heard.
std::unique_ptr<HttpExchange> playedHttpExchange(std::optional<HttpHead> head, QList<QByteArray> chunks,
                                                 HttpOutcome outcome, HttpHandlers handlers);
// An exchange that fails so, at once from the event loop.
std::unique_ptr<HttpExchange> unavailableHttpExchange(std::function<void(const HttpOutcome&)> finished);

} // namespace pierlane
