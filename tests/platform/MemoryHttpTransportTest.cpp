/*
 * Runs the in-memory HTTP transport, the header lookup of HttpHead and the in-memory network
 * monitor through their contracts. The transport is given a function that turns a request into an
 * answer; start() returns an exchange first, and the handlers for head, chunks and outcome are
 * called once the Qt event loop runs. A test therefore has to process events before it looks at
 * what was heard. The network monitor needs no event loop: its watches are called by the time
 * setPath() returns.
 */
#include "platform/memory/MemoryHttpTransport.h"
#include "platform/memory/MemoryNetworkPathMonitor.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace pierlane;

TEST(MemoryHttpTransport, AnswersFromTheEventLoopInOrderAndKeepsTheRequests)
{
    MemoryHttpTransport transport([](const HttpRequest& request) {
        MemoryHttpTransport::Answer answer = MemoryHttpTransport::answer(201, QByteArray(), {{"X-A", "b"}});
        // Replaces the empty body by two chunks. The first echoes the request body, so hearing
        // "hi" shows that the request reached this function whole.
        answer.chunks = {request.body, "!"};
        return answer;
    });
    QStringList heard;
    HttpRequest request;
    request.method = "PUT";
    request.url = QUrl(QStringLiteral("https://example.test/p"));
    request.body = "hi";
    // The head handler asks for "x-a" although the answer carries "X-A", and the head also brings
    // the URL of the request.
    const std::unique_ptr<HttpExchange> exchange = transport.start(
        request, HttpHandlers{[&](const HttpHead& head) {
                                  heard << QStringLiteral("head %1 %2 %3")
                                               .arg(head.status)
                                               .arg(QString::fromLatin1(head.header("x-a")), head.url.toString());
                              },
                              [&](const QByteArray& chunk) { heard << QString::fromLatin1(chunk); },
                              [&](const HttpOutcome& outcome) {
                                  // An outcome without a status would show up as -1 in the list.
                                  heard << QStringLiteral("end %1").arg(outcome.status.value_or(-1));
                              }});
    // No handler runs inside start(), so a caller can store the exchange before the first call
    // comes.
    EXPECT_TRUE(heard.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, (QStringList{QStringLiteral("head 201 b https://example.test/p"), QStringLiteral("hi"),
                                  QStringLiteral("!"), QStringLiteral("end 201")}));
    ASSERT_EQ(transport.requests().size(), 1);
    EXPECT_EQ(transport.requests()[0].method, QByteArray("PUT"));
}

TEST(MemoryHttpTransport, AnAbortFromAHandlerEndsTheExchange)
{
    MemoryHttpTransport transport([](const HttpRequest&) {
        MemoryHttpTransport::Answer answer = MemoryHttpTransport::answer(200, "one");
        // Added behind the chunk made from the body, so something is left to hold back when the
        // handler aborts on "one".
        answer.chunks << "two";
        return answer;
    });
    // Declared ahead of start() because the chunk handler captures it by reference. It is filled
    // by the time the handler runs from the event loop.
    std::unique_ptr<HttpExchange> exchange;
    QList<QByteArray> chunks;
    bool ended = false;
    exchange = transport.start(HttpRequest::get(QUrl(QStringLiteral("http://x.test/"))),
                               HttpHandlers{{},
                                            [&](const QByteArray& chunk) {
                                                chunks << chunk;
                                                exchange->abort();
                                            },
                                            [&](const HttpOutcome&) { ended = true; }});
    QCoreApplication::processEvents();
    // A second pass gives anything still queued a chance to arrive and fail the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(chunks, (QList<QByteArray>{"one"}));
    // An aborted exchange reports no outcome, so code that aborts must do its own tidying up.
    EXPECT_FALSE(ended);
}

TEST(HttpHead, HeadersAreFoundInAnyCaseAndTheLengthIsRead)
{
    struct Case {
        HttpHeaders headers;
        QByteArray type;
        // -1 stands for a length that is missing or not a number; blanks around the digits are
        // accepted, as in " 7 ".
        qint64 length;
    };
    const Case cases[] = {
        {{{"Content-Type", "text/plain"}, {"content-length", "12"}}, "text/plain", 12},
        {{{"CONTENT-LENGTH", " 7 "}}, "", 7},
        {{{"Content-Length", "many"}}, "", -1},
        {{}, "", -1},
    };
    for (const Case& c : cases) {
        HttpHead head;
        head.headers = c.headers;
        EXPECT_EQ(head.header("content-type"), c.type);
        EXPECT_EQ(head.contentLength(), c.length);
    }
}

TEST(MemoryNetworkPathMonitor, WatchesHearEachChangeUntilTheyGo)
{
    MemoryNetworkPathMonitor monitor;
    int changes = 0;
    std::unique_ptr<NetworkPathWatch> watch = monitor.watch([&] { ++changes; });
    ASSERT_TRUE(watch);
    monitor.setPath({NetworkReachability::online, NetworkMedium::wifi});
    // Setting the same path again is no change, so the count stays at 1.
    monitor.setPath({NetworkReachability::online, NetworkMedium::wifi});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(watch->current(), (NetworkPath{NetworkReachability::online, NetworkMedium::wifi}));
    // Destroying the watch ends its calls; the change to disconnected below is no longer counted.
    watch.reset();
    monitor.setPath({NetworkReachability::disconnected, NetworkMedium::unknown});
    EXPECT_EQ(changes, 1);
    monitor.setAvailable(false);
    // An unavailable monitor gives no watch, so callers have to check for null.
    EXPECT_EQ(monitor.watch([] {}), nullptr);
}
