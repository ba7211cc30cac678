#include "agents/T3ReplyWebSocket.h"

#include "agents/T3ReplyCredential.h"
#include "agents/T3ReplyEndpoint.h"
#include "agents/T3ReplyProtocol.h"
#include "agents/TokenUsageTestClock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QProcess>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace pierlane;
using Failure = T3ReplyDispatchOutcome::Failure;

namespace {

// The agent host's WebSocket, played by python3-websockets on loopback. It
// serves one connection: takes the command, answers as its scenario says,
// waits for the client to close, and prints one JSON line of what it saw.
constexpr const char* hostScript = R"PY(
import asyncio, json, sys
import websockets

scenario = sys.argv[1]
report = {"received": [], "close_code": None}

def exit_for(request, tag="Success"):
    body = {"_tag": tag, "value": {"sequence": 7}} if tag == "Success" else {"_tag": tag}
    return json.dumps({"_tag": "Exit", "requestId": request, "exit": body})

chunk = json.dumps({"_tag": "Chunk", "requestId": "1", "values": []})
def padded_chunk(size):
    base = '{"_tag":"Chunk","requestId":"1","pad":""}'
    return '{"_tag":"Chunk","requestId":"1","pad":"' + "x" * (size - len(base)) + '"}'

answers = {
    "accept": [exit_for("1")],
    "accept as binary": [exit_for("1").encode()],
    "refuse": [exit_for("1", "Failure")],
    "defect": [json.dumps({"_tag": "Defect"})],
    "not json": ["Exit"],
    "31 others first": [chunk] * 31 + [exit_for("1")],
    "32 others first": [chunk] * 32 + [exit_for("1")],
    "other requests first": [exit_for("2"), exit_for("3", "Failure"), exit_for("1")],
    "largest message": [padded_chunk(65536), exit_for("1")],
    "oversized message": [padded_chunk(65537), exit_for("1")],
    "stall": [],
    "close early": [],
}

async def process_request(path, headers):
    report["path"] = path
    report["headers"] = {k.lower(): v for k, v in headers.raw_items()}
    if scenario == "unauthorized":
        done.set()
        return (401, [], b"")
    return None

async def handler(ws, path=None):
    try:
        message = await asyncio.wait_for(ws.recv(), 20)
        report["received"].append(message if isinstance(message, str) else "binary")
        print("received", flush=True)
        for answer in answers[scenario]:
            await ws.send(answer)
        if scenario == "close early":
            await ws.close(1000)
        await asyncio.wait_for(ws.wait_closed(), 20)
    except Exception as error:
        report["error"] = type(error).__name__
    report["close_code"] = ws.close_code
    done.set()

async def main():
    global done
    done = asyncio.Event()
    server = await websockets.serve(handler, "127.0.0.1", 0, process_request=process_request, max_size=None)
    print(server.sockets[0].getsockname()[1], flush=True)
    await asyncio.wait_for(done.wait(), 30)
    await asyncio.sleep(0.1)
    server.close()
    print(json.dumps(report), flush=True)

asyncio.run(main())
)PY";

class WebSocketHost {
public:
    explicit WebSocketHost(const QString& scenario)
    {
        // The distribution's python, for which its websockets module is installed.
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-c"), QString::fromUtf8(hostScript), scenario});
        const QByteArray line = readLine();
        bool ok = false;
        m_port = line.trimmed().toInt(&ok);
        if (!ok)
            m_port = 0;
    }
    ~WebSocketHost()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    int port() const { return m_port; }

    // Waits (running the event loop, so the client can finish its close)
    // for the line that says the command arrived.
    bool waitForCommand()
    {
        return readLine().trimmed() == "received";
    }

    // What the host saw, once it is done with the connection.
    QJsonObject report()
    {
        for (;;) {
            const QByteArray line = readLine();
            if (line.isEmpty())
                return {};
            if (line.startsWith('{'))
                return QJsonDocument::fromJson(line).object();
        }
    }

private:
    QByteArray readLine()
    {
        if (!QTest::qWaitFor([this] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; },
                             40000))
            return {};
        return m_process.readLine();
    }

    QProcess m_process;
    int m_port = 0;
};

T3ReplyCredential credentialFor(int port, const QString& token = QStringLiteral("tok-Ab3.9_x"))
{
    T3ReplyCredential credential{T3ReplyEndpoint(QStringLiteral("http://127.0.0.1:%1").arg(port)),
                                 QStringLiteral("env-1"), token, QDateTime::currentDateTimeUtc().addDays(1)};
    return credential;
}

QByteArray command()
{
    return T3ReplyProtocol::dispatch(QStringLiteral("Run the tests again, please"), QStringLiteral("thread-7"),
                                     QStringLiteral("1"), QStringLiteral("B1F6B1C4-59A5-4B8E-9D74-0E4B2AB3F001"),
                                     QStringLiteral("5D0C3A52-7E6B-4C1A-8F0E-A7C3D9E2B002"));
}

// Every connection of the application is offered a proxy that leads
// nowhere, loopback ones too: the dispatch must go straight to the host.
class DeadEndProxies final : public QNetworkProxyFactory {
public:
    explicit DeadEndProxies(quint16 port)
        : m_port(port)
    {
    }
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery&) override
    {
        return {QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), m_port)};
    }

private:
    quint16 m_port;
};

class T3ReplyWebSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 deadPort = closed.serverPort();
        closed.close();
        // Owned by Qt from here on; an empty factory puts the default back.
        QNetworkProxyFactory::setApplicationProxyFactory(new DeadEndProxies(deadPort));
    }
    void TearDown() override { QNetworkProxyFactory::setApplicationProxyFactory(nullptr); }
};

bool ourListener(const T3ReplyEndpoint&)
{
    return true;
}

struct Outcome {
    std::optional<T3ReplyDispatchOutcome> value;
    int calls = 0;
};

T3ReplyDispatching::Done recordInto(Outcome& outcome)
{
    return [&outcome](const T3ReplyDispatchOutcome& value) {
        outcome.value = value;
        ++outcome.calls;
    };
}

struct ExchangeCase {
    const char* scenario;
    Failure failure;
    std::optional<T3ReplyError> error;
    int closeCode; // as the host saw it
};

TEST_F(T3ReplyWebSocketTest, TheVerdictOfEachExchangeAndHowTheConnectionEnds)
{
    const std::vector<ExchangeCase> cases{
        {"accept", Failure::none, std::nullopt, 1000},
        {"accept as binary", Failure::none, std::nullopt, 1000},
        {"refuse", Failure::reply, T3ReplyError::rejected, 1000},
        {"defect", Failure::reply, T3ReplyError::unconfirmed, 1000},
        {"not json", Failure::decode, std::nullopt, 1000},
        {"31 others first", Failure::none, std::nullopt, 1000},
        {"32 others first", Failure::reply, T3ReplyError::unconfirmed, 1000},
        {"other requests first", Failure::none, std::nullopt, 1000},
        {"largest message", Failure::none, std::nullopt, 1000},
        // The socket refuses the message itself and closes as "too big".
        {"oversized message", Failure::transport, std::nullopt, 1009},
        {"close early", Failure::transport, std::nullopt, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        auto clock = std::make_shared<tokenUsageTest::ManualClock>();
        T3ReplyWebSocket dispatcher(clock, ourListener);
        WebSocketHost host(QString::fromUtf8(c.scenario));
        ASSERT_NE(host.port(), 0);

        Outcome outcome;
        dispatcher.dispatch(command(), QStringLiteral("1"), credentialFor(host.port()), recordInto(outcome));
        EXPECT_EQ(outcome.calls, 0) << "the outcome comes on a later turn of the event loop";
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.calls > 0; }, 30000));
        const QJsonObject seen = host.report();

        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.value->failure, c.failure) << outcome.value->detail.toStdString();
        EXPECT_EQ(outcome.value->error, c.error);
        EXPECT_EQ(seen.value(QStringLiteral("close_code")).toInt(), c.closeCode);
        EXPECT_EQ(seen.value(QStringLiteral("received")).toArray().size(), 1);
        EXPECT_EQ(seen.value(QStringLiteral("received")).toArray().at(0).toString().toUtf8(), command());
        EXPECT_EQ(clock->pendingSleeps(), 0U) << "the watchdog ends with the dispatch";
    }
}

TEST_F(T3ReplyWebSocketTest, TheHandshakeCarriesTheBearerTokenToTheProtocolPathAlone)
{
    auto clock = std::make_shared<tokenUsageTest::ManualClock>();
    T3ReplyWebSocket dispatcher(clock, ourListener);
    WebSocketHost host(QStringLiteral("accept"));
    ASSERT_NE(host.port(), 0);

    Outcome outcome;
    dispatcher.dispatch(command(), QStringLiteral("1"), credentialFor(host.port(), QStringLiteral("s3cr3t-T0ken")),
                        recordInto(outcome));
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.calls > 0; }, 30000));
    const QJsonObject seen = host.report();
    const QJsonObject headers = seen.value(QStringLiteral("headers")).toObject();

    EXPECT_EQ(seen.value(QStringLiteral("path")).toString(), QStringLiteral("/ws?orchestrationProtocol=2"));
    EXPECT_EQ(headers.value(QStringLiteral("authorization")).toString(), QStringLiteral("Bearer s3cr3t-T0ken"));
    EXPECT_EQ(headers.value(QStringLiteral("host")).toString(), QStringLiteral("127.0.0.1:%1").arg(host.port()));
    for (const char* absent : {"origin", "cookie", "proxy-authorization"})
        EXPECT_FALSE(headers.contains(QString::fromUtf8(absent))) << absent;
}

TEST_F(T3ReplyWebSocketTest, ARefusedHandshakeFailsTheTransportWithoutSending)
{
    auto clock = std::make_shared<tokenUsageTest::ManualClock>();
    T3ReplyWebSocket dispatcher(clock, ourListener);
    WebSocketHost host(QStringLiteral("unauthorized"));
    ASSERT_NE(host.port(), 0);

    Outcome outcome;
    dispatcher.dispatch(command(), QStringLiteral("1"), credentialFor(host.port()), recordInto(outcome));
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.calls > 0; }, 30000));
    const QJsonObject seen = host.report();

    EXPECT_EQ(outcome.value->failure, Failure::transport);
    EXPECT_TRUE(seen.value(QStringLiteral("received")).toArray().isEmpty());
}

TEST_F(T3ReplyWebSocketTest, AHostThatNeverAnswersIsClosedAsGoingAwayAfterFifteenSeconds)
{
    auto clock = std::make_shared<tokenUsageTest::ManualClock>();
    T3ReplyWebSocket dispatcher(clock, ourListener);
    WebSocketHost host(QStringLiteral("stall"));
    ASSERT_NE(host.port(), 0);

    Outcome outcome;
    dispatcher.dispatch(command(), QStringLiteral("1"), credentialFor(host.port()), recordInto(outcome));
    ASSERT_TRUE(host.waitForCommand());

    clock->advance(14.9);
    QTest::qWait(50);
    EXPECT_EQ(outcome.calls, 0);

    clock->advance(0.1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.calls > 0; }, 30000));
    const QJsonObject seen = host.report();

    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.value->failure, Failure::transport);
    EXPECT_EQ(seen.value(QStringLiteral("close_code")).toInt(), 1001);
}

TEST_F(T3ReplyWebSocketTest, CancellingWhileWaitingClosesAsGoingAwayAtOnce)
{
    auto clock = std::make_shared<tokenUsageTest::ManualClock>();
    T3ReplyWebSocket dispatcher(clock, ourListener);
    WebSocketHost host(QStringLiteral("stall"));
    ASSERT_NE(host.port(), 0);

    Outcome outcome;
    const auto cancel =
        dispatcher.dispatch(command(), QStringLiteral("1"), credentialFor(host.port()), recordInto(outcome));
    ASSERT_TRUE(host.waitForCommand());

    cancel();
    EXPECT_EQ(outcome.calls, 0) << "never called from inside cancel";
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.calls > 0; }, 30000));
    const QJsonObject seen = host.report();
    cancel();
    QTest::qWait(20);

    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.value->failure, Failure::cancelled);
    EXPECT_EQ(seen.value(QStringLiteral("close_code")).toInt(), 1001);
    EXPECT_EQ(clock->pendingSleeps(), 0U);
}

TEST_F(T3ReplyWebSocketTest, NoHostListeningFailsTheTransport)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const int port = closed.serverPort();
    closed.close();

    auto clock = std::make_shared<tokenUsageTest::ManualClock>();
    T3ReplyWebSocket dispatcher(clock, ourListener);
    Outcome outcome;
    dispatcher.dispatch(command(), QStringLiteral("1"), credentialFor(port), recordInto(outcome));
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.calls > 0; }, 30000));

    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.value->failure, Failure::transport);
}

TEST_F(T3ReplyWebSocketTest, AListenerOfAnotherUserIsNeverSentTheToken)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    std::vector<QString> asked;
    auto clock = std::make_shared<tokenUsageTest::ManualClock>();
    T3ReplyWebSocket dispatcher(clock, [&asked](const T3ReplyEndpoint& endpoint) {
        asked.push_back(endpoint.absoluteString());
        return false;
    });

    Outcome outcome;
    dispatcher.dispatch(command(), QStringLiteral("1"), credentialFor(listener.serverPort()), recordInto(outcome));
    EXPECT_EQ(outcome.calls, 0) << "the outcome comes on a later turn of the event loop";
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.calls > 0; }, 30000));
    QTest::qWait(100);

    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("http://127.0.0.1:%1").arg(listener.serverPort())});
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.value->failure, Failure::reply);
    EXPECT_EQ(outcome.value->error, T3ReplyError::incompatibleHost);
    EXPECT_FALSE(listener.hasPendingConnections());
    EXPECT_EQ(clock->pendingSleeps(), 0U);
}

TEST(T3ReplyWebSocketUrl, TheEndpointBecomesTheProtocolSocket)
{
    struct Case {
        const char* endpoint;
        const char* url;
    };
    const std::vector<Case> cases{
        {"http://127.0.0.1:3773", "ws://127.0.0.1:3773/ws?orchestrationProtocol=2"},
        {"http://127.0.0.1:1", "ws://127.0.0.1:1/ws?orchestrationProtocol=2"},
        {"http://[::1]:65535", "ws://[::1]:65535/ws?orchestrationProtocol=2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endpoint);
        EXPECT_EQ(T3ReplyWebSocket::url(T3ReplyEndpoint(QString::fromUtf8(c.endpoint))).toString(QUrl::FullyEncoded),
                  QString::fromUtf8(c.url));
    }
}

TEST(T3ReplyWebSocketLimits, OneDispatchIsBoundAsTheHostProtocolAsks)
{
    const T3ReplyWebSocket dispatcher(std::make_shared<tokenUsageTest::ManualClock>(), ourListener);
    EXPECT_EQ(dispatcher.limits().watchdogSeconds, 15.0);
    EXPECT_EQ(dispatcher.limits().messages, 32);
    EXPECT_EQ(dispatcher.limits().messageBytes, 65536);
    EXPECT_EQ(dispatcher.limits().requestTimeoutMilliseconds, 60000);
}

} // namespace
