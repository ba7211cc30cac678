/*
 * Runs real HTTP exchanges against small servers on this machine and checks what the transport
 * reports back. Each test starts a request with handlers that write into a Heard record, turns the
 * Qt event loop until an outcome has arrived or time runs out, and then compares the record, in
 * some tests also with what the server received. The handlers hold a reference to the record, so
 * it is declared before the exchange and destroyed after it.
 */
#include "platform/linux/QtHttpTransport.h"

#include "widgets/personal/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::LoopbackHttpServer;

namespace {

// The optionals start empty, so a handler that was never called differs from one called with
// default values. The counter is kept because a second head would overwrite the first without a
// trace.
struct Heard {
    std::optional<HttpHead> head;
    QByteArray body;
    std::optional<HttpOutcome> outcome;
    int heads = 0;
};

// Chunks are appended in the order they arrive, so the recorded body is the same however the
// network splits it. `heard` must outlive the exchange that gets these handlers.
HttpHandlers recordInto(Heard& heard)
{
    return HttpHandlers{[&heard](const HttpHead& head) {
                            heard.head = head;
                            ++heard.heads;
                        },
                        [&heard](const QByteArray& chunk) { heard.body += chunk; },
                        [&heard](const HttpOutcome& outcome) { heard.outcome = outcome; }};
}

// Turns this thread's event loop while waiting, because Qt's network classes need it to make
// progress; a plain sleep would stall them.
bool waitFor(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        // The 20 ms only cap the work on pending events; with none pending the call returns at
        // once. The short sleep keeps the loop from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    // Asked once more, so a condition met in the last round counts even if the time has run out.
    return done();
}

} // namespace

TEST(QtHttpTransport, StreamsTheAnswerAndNeverFollowsARedirect)
{
    struct Case {
        const char* name;
        QByteArray answer;
        int status;
        QByteArray body;
        HttpFailure failure;
    };
    // A 302 that is not followed ends with no failure, while a 404 ends with HttpFailure::answer
    // and still delivers its head, status and body.
    const Case cases[] = {
        {"ok", LoopbackHttpServer::answer(200, "hello", "X-Test: yes\r\n"), 200, "hello", HttpFailure::none},
        {"redirect", LoopbackHttpServer::answer(302, "", "Location: http://127.0.0.1:1/elsewhere\r\n"), 302, "",
         HttpFailure::none},
        {"not found", LoopbackHttpServer::answer(404, "gone"), 404, "gone", HttpFailure::answer},
    };
    for (const Case& c : cases) {
        // A new server for each case, so the request count below belongs to this case alone.
        LoopbackHttpServer server;
        ASSERT_TRUE(server.listening());
        server.setAnswer(c.answer);
        QtHttpTransport transport;
        Heard heard;
        HttpRequest request;
        request.method = "POST";
        request.url = server.url(QStringLiteral("/x"));
        request.headers = {{"X-Asked", "1"}};
        request.body = "{}";
        const std::unique_ptr<HttpExchange> exchange = transport.start(request, recordInto(heard));
        // Without an outcome the checks below would read an empty optional, so the test stops
        // here.
        ASSERT_TRUE(waitFor([&] { return heard.outcome.has_value(); })) << c.name;
        ASSERT_TRUE(heard.head) << c.name;
        EXPECT_EQ(heard.heads, 1) << c.name;
        EXPECT_EQ(heard.head->status, c.status) << c.name;
        EXPECT_EQ(heard.head->url, request.url) << c.name;
        EXPECT_EQ(heard.body, c.body) << c.name;
        EXPECT_EQ(heard.outcome->failure, c.failure) << c.name;
        EXPECT_EQ(heard.outcome->status, std::optional<int>(c.status)) << c.name;
        ASSERT_EQ(server.requests().size(), 1) << c.name;
        EXPECT_EQ(server.requests()[0].method, QByteArray("POST")) << c.name;
        EXPECT_EQ(server.requests()[0].body, QByteArray("{}")) << c.name;
        // The header was set as X-Asked and is looked up in lower case.
        EXPECT_EQ(server.requests()[0].headers.value("x-asked"), QByteArray("1")) << c.name;
    }
}

// A request that asks for it follows a redirect to an address as safe as
// its own and hears the last address's answer; one that does not hears the
// redirect itself.
TEST(QtHttpTransport, ARedirectIsFollowedOnlyWhenAsked)
{
    // One target serves both cases; each case gets its own first server, which answers 302 and
    // points at the target.
    LoopbackHttpServer target;
    ASSERT_TRUE(target.listening());
    target.setAnswer(LoopbackHttpServer::answer(200, "moved here"));
    const QUrl moved = target.url(QStringLiteral("/new"));
    struct Case {
        const char* name;
        bool follows;
        QByteArray location;
        int status;
        QByteArray body;
        bool answeredThere;
    };
    const Case cases[] = {
        {"asked", true, moved.toString().toUtf8(), 200, "moved here", true},
        {"not asked", false, moved.toString().toUtf8(), 302, "", false},
    };
    for (const Case& c : cases) {
        LoopbackHttpServer first;
        ASSERT_TRUE(first.listening());
        first.setAnswer(LoopbackHttpServer::answer(302, "", "Location: " + c.location + "\r\n"));
        QtHttpTransport transport;
        Heard heard;
        HttpRequest request = HttpRequest::get(first.url(QStringLiteral("/old")));
        request.followsSaferRedirects = c.follows;
        const std::unique_ptr<HttpExchange> exchange = transport.start(request, recordInto(heard));
        ASSERT_TRUE(waitFor([&] { return heard.outcome.has_value(); })) << c.name;
        ASSERT_TRUE(heard.head) << c.name;
        EXPECT_EQ(heard.head->status, c.status) << c.name;
        EXPECT_EQ(heard.body, c.body) << c.name;
        // The head's address tells which server's answer was heard: the target's /new when
        // following, the original /old when not.
        EXPECT_EQ(heard.head->url, c.answeredThere ? moved : request.url) << c.name;
        EXPECT_EQ(heard.outcome->failure, HttpFailure::none) << c.name;
    }
}

TEST(QtHttpTransport, ACookieSetByAServerIsNeverSentBack)
{
    LoopbackHttpServer server;
    server.setAnswer(LoopbackHttpServer::answer(200, "a", "Set-Cookie: session=secret; Path=/\r\n"));
    // One transport serves both rounds. A new one for each round would start without stored
    // cookies, and the test would pass without showing anything.
    QtHttpTransport transport;
    for (int i = 0; i < 2; ++i) {
        Heard heard;
        const std::unique_ptr<HttpExchange> exchange =
            transport.start(HttpRequest::get(server.url(QStringLiteral("/c"))), recordInto(heard));
        ASSERT_TRUE(waitFor([&] { return heard.outcome.has_value(); }));
    }
    // Stops the test unless both requests arrived, since the next line reads the second one.
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_FALSE(server.requests()[1].headers.contains("cookie"));
}

TEST(QtHttpTransport, FailuresWithoutAnAnswer)
{
    // A port nobody listens on: the connection is refused.
    QTcpServer closed;
    // Port 0 lets the system pick a free port. Closing the listener afterwards leaves a port
    // number that was valid a moment ago and now has no listener.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 refusedPort = closed.serverPort();
    closed.close();
    LoopbackHttpServer silent; // takes the request, never answers
    silent.setAnswer(QByteArray());

    struct Case {
        const char* name;
        QUrl url;
        int idleMs;
        HttpFailure failure;
    };
    const Case cases[] = {
        {"refused", QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(refusedPort)), 0, HttpFailure::transport},
        {"silent", silent.url(QStringLiteral("/s")), 200, HttpFailure::timedOut},
    };
    for (const Case& c : cases) {
        QtHttpTransport transport;
        Heard heard;
        HttpRequest request;
        request.url = c.url;
        // For the silent server this limit of 200 ms ends the exchange, well before waitFor gives
        // up after 10 seconds.
        request.idleTimeoutMs = c.idleMs;
        const std::unique_ptr<HttpExchange> exchange = transport.start(request, recordInto(heard));
        ASSERT_TRUE(waitFor([&] { return heard.outcome.has_value(); })) << c.name;
        // With no answer there is neither a head nor a status; the failure kind and the error text
        // are all the caller gets.
        EXPECT_FALSE(heard.head) << c.name;
        EXPECT_EQ(heard.outcome->failure, c.failure) << c.name;
        EXPECT_FALSE(heard.outcome->errorString.isEmpty()) << c.name;
        EXPECT_FALSE(heard.outcome->status) << c.name;
    }
}

TEST(QtHttpTransport, AnAbortedExchangeHearsNothingMore)
{
    LoopbackHttpServer server;
    server.setAnswer(QByteArray()); // holds the request
    QtHttpTransport transport;
    Heard heard;
    const std::unique_ptr<HttpExchange> exchange =
        transport.start(HttpRequest::get(server.url(QStringLiteral("/a"))), recordInto(heard));
    // Waits until the server holds the request, so that the abort hits an exchange under way and
    // not one that has yet to be sent.
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 1; }));
    exchange->abort();
    // The condition is never true, so this turns the event loop for the full 300 ms and gives a
    // late handler the chance to show itself. The result carries no meaning.
    waitFor([] { return false; }, 300);
    EXPECT_FALSE(heard.outcome);
    EXPECT_FALSE(heard.head);
}
