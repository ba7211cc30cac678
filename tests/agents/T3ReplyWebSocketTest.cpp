/*
 * Sends one reply command per dispatch through T3ReplyWebSocket to a host under the test's
 * control, then checks both the outcome given to the callback and what the host saw. Two hosts use
 * real loopback sockets, a Python websockets process and a hand-written frame server, while a
 * third lives in memory and covers the verdicts, the timing and the failures before a connection.
 * The callback from recordInto() counts into an Outcome, and the tests wait on that count by
 * running the Qt event loop. The watchdog runs on a ManualClock, so it fires only in the test that
 * advances that clock. Tests over real sockets share a fixture that installs a dead proxy for the
 * whole application, and it must be removed again afterwards.
 */
#include "agents/T3ReplyWebSocket.h"

#include "agents/T3ReplyCredential.h"
#include "agents/T3ReplyEndpoint.h"
#include "agents/T3ReplyProtocol.h"
#include "agents/TokenUsageTestClock.h"
#include "platform/linux/QtWebSocketClients.h"
#include "platform/memory/MemoryWebSocketClients.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QProcess>
#include <QCryptographicHash>
#include <QTcpServer>
#include <QTcpSocket>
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

// Runs hostScript as a child process and reads its standard output line by line. The order of
// lines is fixed by the script: the port, then "received" if a command came, then the JSON report.
// Each line can be read once, so the port is taken in the constructor and report() has to come
// last.
class WebSocketHost {
public:
    explicit WebSocketHost(const QString& scenario)
    {
        // The distribution's python, for which its websockets module is installed.
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-c"), QString::fromUtf8(hostScript), scenario});
        // The script binds port 0 and prints the port the system chose, so this read also waits
        // until the server is listening.
        const QByteArray line = readLine();
        bool ok = false;
        m_port = line.trimmed().toInt(&ok);
        // Zero marks a script that did not start or printed something else; the tests assert on it
        // before dispatching.
        if (!ok)
            m_port = 0;
    }
    ~WebSocketHost()
    {
        // A test that ends early can leave the script waiting on one of its own timeouts, so it is
        // killed and given up to five seconds to go.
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
        // Skips lines that are not JSON, such as "received". An empty line means a timeout or an
        // ended process, and gives an empty object, whose missing fields then fail the
        // expectations on close code and command.
        for (;;) {
            const QByteArray line = readLine();
            if (line.isEmpty())
                return {};
            if (line.startsWith('{'))
                return QJsonDocument::fromJson(line).object();
        }
    }

private:
    // Waits for a whole line while running the event loop. The client lives in this same process,
    // so a blocking read would stop it from answering or closing, and the script would never get
    // to its report. The 40 seconds outlast the 30 the script allows itself. The check on the
    // process state ends the wait early if the script dies, and output it left behind is still
    // read.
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

// Credential for a host on loopback at this port, with a time one day ahead of the real clock, not
// of the ManualClock the dispatcher is given.
T3ReplyCredential credentialFor(int port, const QString& token = QStringLiteral("tok-Ab3.9_x"))
{
    T3ReplyCredential credential{T3ReplyEndpoint(QStringLiteral("http://127.0.0.1:%1").arg(port)),
                                 QStringLiteral("env-1"), token, QDateTime::currentDateTimeUtc().addDays(1)};
    return credential;
}

// The arguments are constants because the tests call this twice, once to send and once to compare
// with what the host received; the two results must be the same bytes. The "1" is also the request
// id the tests pass to dispatch() and the one the hosts put in the deciding Exit message.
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
    // The list holds the dead proxy alone, with no direct connection to fall back on. A socket
    // that consulted the application's proxies would therefore fail instead of quietly reaching
    // the host.
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery&) override
    {
        return {QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), m_port)};
    }

private:
    quint16 m_port;
};

// For tests that open real sockets. The proxy factory is global to the application, so it is set
// before each test and taken away after it; the in-memory tests use plain TEST and do without.
class T3ReplyWebSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Listening on port 0 lets the system pick a free port; closing again leaves a port number
        // on which this test has nothing listening.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 deadPort = closed.serverPort();
        closed.close();
        // Owned by Qt from here on; an empty factory puts the default back.
        QNetworkProxyFactory::setApplicationProxyFactory(new DeadEndProxies(deadPort));
    }
    void TearDown() override { QNetworkProxyFactory::setApplicationProxyFactory(nullptr); }
};

// The check the dispatcher runs on an endpoint before connecting. Answering true lets the dispatch
// go on; the test about another user's listener passes its own check that answers false.
bool ourListener(const T3ReplyEndpoint&)
{
    return true;
}

// The connections the application's WebSocket module makes.
std::shared_ptr<WebSocketClients> hostSockets()
{
    return std::make_shared<QtWebSocketClients>();
}

// What the callback delivered. The count is kept apart from the value so that a second call shows
// up, which overwriting the value would hide. The value is absent until the first call, so tests
// read it only after waiting for calls to exceed zero.
struct Outcome {
    std::optional<T3ReplyDispatchOutcome> value;
    int calls = 0;
};

// The callback holds a reference, not a copy, so the Outcome must live for as long as the dispatch
// may still call back.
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
    // Set only where the failure is Failure::reply; transport and decode failures carry none.
    std::optional<T3ReplyError> error;
    int closeCode; // as the host saw it
};

// Each case gets its own clock, dispatcher and host process, because the script serves one
// connection and then ends.
TEST_F(T3ReplyWebSocketTest, TheSocketCarriesEachExchangeToItsVerdict)
{
    // What the socket itself carries: text and binary frames, the largest
    // message, a message it refuses, the host's close. The verdicts on what
    // the host says are the in-memory host's table below.
    const std::vector<ExchangeCase> cases{
        {"accept", Failure::none, std::nullopt, 1000},
        {"accept as binary", Failure::none, std::nullopt, 1000},
        {"largest message", Failure::none, std::nullopt, 1000},
        // The socket refuses the message itself and closes as "too big".
        {"oversized message", Failure::transport, std::nullopt, 1009},
        {"close early", Failure::transport, std::nullopt, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        // Nothing in this test advances the clock, so the watchdog cannot fire and a transport
        // failure here comes from the exchange itself.
        auto clock = std::make_shared<tokenUsageTest::ManualClock>();
        T3ReplyWebSocket dispatcher(hostSockets(), clock, ourListener);
        WebSocketHost host(QString::fromUtf8(c.scenario));
        ASSERT_NE(host.port(), 0);

        Outcome outcome;
        dispatcher.dispatch(command(), QStringLiteral("1"), credentialFor(host.port()), recordInto(outcome));
        EXPECT_EQ(outcome.calls, 0) << "the outcome comes on a later turn of the event loop";
        // This limit is in real time, unlike the dispatcher's watchdog, and leaves room for a real
        // handshake.
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.calls > 0; }, 30000));
        // The script prints its report only after the connection has closed, so reading it here
        // also lets the closing handshake run to its end.
        const QJsonObject seen = host.report();

        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.value->failure, c.failure) << outcome.value->detail.toStdString();
        EXPECT_EQ(outcome.value->error, c.error);
        // If the host saw no close code the report holds null, which toInt() turns into 0, so the
        // comparison fails as it should.
        EXPECT_EQ(seen.value(QStringLiteral("close_code")).toInt(), c.closeCode);
        EXPECT_EQ(seen.value(QStringLiteral("received")).toArray().size(), 1);
        // The script records a binary message as the word "binary", so this also proves that the
        // command went out as a text frame.
        EXPECT_EQ(seen.value(QStringLiteral("received")).toArray().at(0).toString().toUtf8(), command());
        EXPECT_EQ(clock->pendingSleeps(), 0U) << "the watchdog ends with the dispatch";
    }
}

// The credential must show up in the authorization header and nowhere in the path, and the
// handshake must bring no header that a browser or a proxy would add.
TEST_F(T3ReplyWebSocketTest, TheHandshakeCarriesTheBearerTokenToTheProtocolPathAlone)
{
    auto clock = std::make_shared<tokenUsageTest::ManualClock>();
    T3ReplyWebSocket dispatcher(hostSockets(), clock, ourListener);
    WebSocketHost host(QStringLiteral("accept"));
    ASSERT_NE(host.port(), 0);

    Outcome outcome;
    dispatcher.dispatch(command(), QStringLiteral("1"), credentialFor(host.port(), QStringLiteral("s3cr3t-T0ken")),
                        recordInto(outcome));
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.calls > 0; }, 30000));
    const QJsonObject seen = host.report();
    const QJsonObject headers = seen.value(QStringLiteral("headers")).toObject();

    // Compared as a whole, query included, so an extra parameter would fail the test.
    EXPECT_EQ(seen.value(QStringLiteral("path")).toString(), QStringLiteral("/ws?orchestrationProtocol=2"));
    EXPECT_EQ(headers.value(QStringLiteral("authorization")).toString(), QStringLiteral("Bearer s3cr3t-T0ken"));
    EXPECT_EQ(headers.value(QStringLiteral("host")).toString(), QStringLiteral("127.0.0.1:%1").arg(host.port()));
    // The script lowers the header names before reporting them, so lowercase names are enough to
    // find them.
    for (const char* absent : {"origin", "cookie", "proxy-authorization"})
        EXPECT_FALSE(headers.contains(QString::fromUtf8(absent))) << absent;
}

// The script answers the handshake with 401, so its message handler never runs and the report is
// released from the handshake step instead.
TEST_F(T3ReplyWebSocketTest, ARefusedHandshakeFailsTheTransportWithoutSending)
{
    auto clock = std::make_shared<tokenUsageTest::ManualClock>();
    T3ReplyWebSocket dispatcher(hostSockets(), clock, ourListener);
    WebSocketHost host(QStringLiteral("unauthorized"));
    ASSERT_NE(host.port(), 0);

    Outcome outcome;
    dispatcher.dispatch(command(), QStringLiteral("1"), credentialFor(host.port()), recordInto(outcome));
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.calls > 0; }, 30000));
    const QJsonObject seen = host.report();

    EXPECT_EQ(outcome.value->failure, Failure::transport);
    EXPECT_TRUE(seen.value(QStringLiteral("received")).toArray().isEmpty());
}

// The port was free a moment ago and is closed again, so the connection attempt itself fails; no
// host process is needed.
TEST_F(T3ReplyWebSocketTest, NoHostListeningFailsTheTransport)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const int port = closed.serverPort();
    closed.close();

    auto clock = std::make_shared<tokenUsageTest::ManualClock>();
    T3ReplyWebSocket dispatcher(hostSockets(), clock, ourListener);
    Outcome outcome;
    dispatcher.dispatch(command(), QStringLiteral("1"), credentialFor(port), recordInto(outcome));
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.calls > 0; }, 30000));

    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.value->failure, Failure::transport);
}

// A host that speaks the protocol's framing by hand on a loopback port: it
// answers the handshake, takes the client's frames and, once the command has
// come, writes the header of one text frame announcing `announced` bytes and
// the first `sent` bytes of it; the rest never comes. It notes the client's
// close frame.
class FrameAnnouncingHost {
public:
    // The lambdas keep the address of this object, so it has to stay in place while the server
    // lives. In the test it is declared before the dispatcher and so is destroyed after it.
    FrameAnnouncingHost(quint64 announced, qint64 sent)
        : m_announced(announced)
        , m_sent(sent)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            m_socket = m_server.nextPendingConnection();
            QObject::connect(m_socket, &QTcpSocket::readyRead, [this] { read(); });
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    // The close code of the client's close frame; absent until one came.
    std::optional<int> closeCode() const { return m_closeCode; }
    bool commandArrived() const { return m_command; }

private:
    // Called for whatever bytes have arrived, which may be half a header or several frames at
    // once. Bytes gather in m_input, and each early return leaves them there until the next call
    // brings more.
    void read()
    {
        m_input += m_socket->readAll();
        if (!m_handshaken) {
            const qsizetype end = m_input.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            QByteArray key;
            for (const QByteArray& line : m_input.left(end).split('\n')) {
                // Header names ignore case, hence the lowered copy for the comparison; the value
                // is cut from the line as it came, since the key is case-sensitive. The prefix is
                // 18 characters long, and trimming drops the carriage return left by splitting at
                // newlines.
                if (line.toLower().startsWith("sec-websocket-key:"))
                    key = line.mid(18).trimmed();
            }
            // Only the header block goes. Bytes behind it already belong to frames and are handled
            // by the loop below in this same call.
            m_input.remove(0, end + 4);
            // The protocol's proof that the server understood the handshake: the key joined to the
            // protocol's fixed GUID, hashed with SHA-1 and written in base64. The client drops the
            // connection if it does not match.
            const QByteArray accept =
                QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
                    .toBase64();
            m_socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                            "Sec-WebSocket-Accept: " + accept + "\r\n\r\n");
            m_handshaken = true;
        }
        // The client's frames, masked as the protocol wants.
        while (m_input.size() >= 2) {
            // The low four bits hold the opcode and the low seven of the next byte the length; the
            // final-fragment and mask bits are cut off.
            const int opcode = m_input[0] & 0x0F;
            quint64 length = quint8(m_input[1]) & 0x7F;
            qsizetype at = 2;
            // Lengths up to 125 stand in the byte itself; 126 means the next two bytes hold it,
            // high byte first. The bytes 0x01 0x2C give 300, and the mask then starts at offset 4.
            if (length == 126) {
                if (m_input.size() < 4)
                    return;
                length = (quint64(quint8(m_input[2])) << 8) | quint8(m_input[3]);
                at = 4;
            } else if (length == 127) {
                // The eight-byte length needs ten header bytes before it can be read.
                if (m_input.size() < 10)
                    return;
                length = 0;
                for (int i = 0; i < 8; ++i)
                    length = (length << 8) | quint8(m_input[2 + i]);
                at = 10;
            }
            // Waits for the whole frame: header, four mask bytes and payload. A 300-byte payload
            // needs 4 + 4 + 300 = 308 bytes.
            if (m_input.size() < at + 4 + qsizetype(length))
                return;
            const QByteArray mask = m_input.mid(at, 4);
            QByteArray payload = m_input.mid(at + 4, qsizetype(length));
            // Undoes the client's masking: each byte is combined by XOR with the mask byte at its
            // position modulo four.
            for (qsizetype i = 0; i < payload.size(); ++i)
                payload[i] = char(payload[i] ^ mask[i % 4]);
            // Taken off before the frame is acted on, so the next round starts at the following
            // frame.
            m_input.remove(0, at + 4 + qsizetype(length));
            // Only the first text frame counts as the command, so the oversized frame is announced
            // once.
            if (opcode == 0x1 && !m_command) {
                m_command = true;
                announce();
            } else if (opcode == 0x8) {
                // The code is the first two payload bytes, high byte first: 0x03 0xF1 gives 1009.
                // 1005 is the protocol's number for a close frame that carries no code.
                m_closeCode = payload.size() >= 2 ? (quint8(payload[0]) << 8) | quint8(payload[1]) : 1005;
                // The close answered, as the protocol wants.
                m_socket->write(QByteArray("\x88\x02", 2) + payload.left(2));
                // Qt sends what is still waiting to be written before it disconnects, so the close
                // answer gets out.
                m_socket->disconnectFromHost();
            }
        }
    }

    // Writes a final text frame, unmasked as a server's frames are, with the length in eight
    // bytes, high byte first. For 65,537 those are six steps of zero bytes broken by a one: 00 00
    // 00 00 00 01 00 01. Both tested lengths exceed 65,535, the most the two-byte form can say.
    void announce()
    {
        QByteArray header("\x81\x7F", 2);
        for (int shift = 56; shift >= 0; shift -= 8)
            header.append(char((m_announced >> shift) & 0xFF));
        m_socket->write(header + QByteArray(m_sent, 'x'));
    }

    QTcpServer m_server;
    // Owned by m_server, as sockets from nextPendingConnection() are, so it is not deleted here.
    QTcpSocket* m_socket = nullptr;
    quint64 m_announced;
    qint64 m_sent;
    QByteArray m_input;
    bool m_handshaken = false;
    bool m_command = false;
    std::optional<int> m_closeCode;
};

// Since the rest of the frame never comes, a client that waited for the whole message would send
// no close code, and the wait below would run out.
TEST_F(T3ReplyWebSocketTest, AFrameLongerThanAMessageMayBeIsRefusedFromItsHeaderAsTooBig)
{
    struct Case {
        const char* name;
        quint64 announced;
    };
    // One length far beyond the limit and one a single byte beyond the 65,536 allowed, so the
    // exact boundary is tested too.
    const Case cases[] = {
        {"a frame of 1 GiB", quint64(1) << 30},
        {"a frame of 65,537 bytes", 65'537},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Of the announced frame only its first 16 KiB ever come.
        FrameAnnouncingHost host(c.announced, 16'384);
        ASSERT_NE(host.port(), 0);
        auto clock = std::make_shared<tokenUsageTest::ManualClock>();
        T3ReplyWebSocket dispatcher(hostSockets(), clock, ourListener);
        Outcome outcome;
        dispatcher.dispatch(command(), QStringLiteral("1"), credentialFor(host.port()), recordInto(outcome));

        // The client closes as "message too big" on the header, without
        // waiting for the frame to come in.
        ASSERT_TRUE(QTest::qWaitFor([&] { return host.closeCode().has_value(); }, 5000));
        EXPECT_TRUE(host.commandArrived());
        EXPECT_EQ(*host.closeCode(), 1009);
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.calls > 0; }, 5000));
        EXPECT_EQ(outcome.calls, 1);
        // The frame never reached the verdict: no message was looked at.
        EXPECT_EQ(outcome.value->failure, Failure::transport) << outcome.value->detail.toStdString();
        EXPECT_EQ(outcome.value->error, std::nullopt);
    }
}

// The agent host played in memory: it accepts the handshake (or refuses it
// for "unauthorized"), answers the command as its scenario says, and closes
// early for "close early"; "stall" never answers.
std::shared_ptr<MemoryWebSocketClients> memoryHost(const QString& scenario)
{
    // The %1 takes the request id, so one template serves the deciding answer as well as answers
    // to requests 2 and 3.
    const QString success = QStringLiteral(R"({"_tag":"Exit","requestId":"%1","exit":{"_tag":"Success","value":{"sequence":7}}})");
    const QString failure = QStringLiteral(R"({"_tag":"Exit","requestId":"%1","exit":{"_tag":"Failure"}})");
    const QString chunk = QStringLiteral(R"({"_tag":"Chunk","requestId":"1","values":[]})");
    // Fills the pad so that the whole message has exactly the asked size. The empty message has 41
    // characters, so 65536 takes 65,495 fillers; all are ASCII, so characters and UTF-8 bytes
    // count the same.
    const auto padded = [](int size) {
        const QString base = QStringLiteral(R"({"_tag":"Chunk","requestId":"1","pad":""})");
        return QStringLiteral(R"({"_tag":"Chunk","requestId":"1","pad":")") + QString(size - base.size(), u'x')
            + QStringLiteral(R"("})");
    };
    // Stays empty for "stall", "close early" and "unauthorized", which match no branch below.
    QStringList answers;
    if (scenario == QLatin1String("accept") || scenario == QLatin1String("accept as binary"))
        answers = {success.arg(1)};
    else if (scenario == QLatin1String("refuse"))
        answers = {failure.arg(1)};
    else if (scenario == QLatin1String("defect"))
        answers = {QStringLiteral(R"({"_tag":"Defect"})")};
    else if (scenario == QLatin1String("not json"))
        answers = {QStringLiteral("Exit")};
    else if (scenario == QLatin1String("31 others first"))
        answers = QStringList(31, chunk) << success.arg(1);
    else if (scenario == QLatin1String("32 others first"))
        answers = QStringList(32, chunk) << success.arg(1);
    else if (scenario == QLatin1String("other requests first"))
        answers = {success.arg(2), failure.arg(3), success.arg(1)};
    else if (scenario == QLatin1String("largest message"))
        answers = {padded(65536), success.arg(1)};
    else if (scenario == QLatin1String("oversized message"))
        answers = {padded(65537), success.arg(1)};
    MemoryWebSocketClients::Host host;
    // The scenario is captured by value here, and the answers too in the next handler, because
    // both run after this function has returned.
    host.opened = [scenario](MemoryWebSocketClients::Peer& peer) {
        if (scenario == QLatin1String("unauthorized"))
            peer.refuse(QStringLiteral("Unauthorized (401)"));
        else
            peer.accept();
    };
    // Sends its answers in one go, without waiting for the client to react, so the client must
    // itself ignore whatever comes after the deciding message.
    host.received = [scenario, answers](MemoryWebSocketClients::Peer& peer, const QString&) {
        for (const QString& answer : answers) {
            if (scenario == QLatin1String("accept as binary"))
                peer.sendBinary(answer.toUtf8());
            else
                peer.sendText(answer);
        }
        if (scenario == QLatin1String("close early"))
            peer.close(1000);
    };
    return std::make_shared<MemoryWebSocketClients>(std::move(host));
}

// As ExchangeCase, with an optional close code, since the in-memory host can tell a dropped
// connection from a closed one.
struct MemoryExchangeCase {
    const char* scenario;
    Failure failure;
    std::optional<T3ReplyError> error;
    // The close code as the host saw it; absent: the connection was dropped.
    std::optional<int> closeCode;
    // How many messages the host received: 0 when the handshake was refused, otherwise the command
    // alone.
    int received;
};

TEST(T3ReplyWebSocketVerdict, TheVerdictOfEachExchangeAndHowTheConnectionEnds)
{
    // The pair with 31 and 32 others marks the message limit. After 31 chunks the Exit is message
    // 32 and still counts; after 32 chunks the limit is used up before the Exit, so the result
    // stays unconfirmed though the host sent a success. Answers to requests 2 and 3 are passed
    // over, even the failure.
    const std::vector<MemoryExchangeCase> cases{
        {"accept", Failure::none, std::nullopt, 1000, 1},
        {"accept as binary", Failure::none, std::nullopt, 1000, 1},
        {"refuse", Failure::reply, T3ReplyError::rejected, 1000, 1},
        {"defect", Failure::reply, T3ReplyError::unconfirmed, 1000, 1},
        {"not json", Failure::decode, std::nullopt, 1000, 1},
        {"31 others first", Failure::none, std::nullopt, 1000, 1},
        {"32 others first", Failure::reply, T3ReplyError::unconfirmed, 1000, 1},
        {"other requests first", Failure::none, std::nullopt, 1000, 1},
        {"largest message", Failure::none, std::nullopt, 1000, 1},
        {"oversized message", Failure::transport, std::nullopt, 1009, 1},
        {"close early", Failure::transport, std::nullopt, 1000, 1},
        {"unauthorized", Failure::transport, std::nullopt, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        auto clock = std::make_shared<tokenUsageTest::ManualClock>();
        const auto sockets = memoryHost(QString::fromUtf8(c.scenario));
        T3ReplyWebSocket dispatcher(sockets, clock, ourListener);

        Outcome outcome;
        // Nothing has to listen on this port, as the in-memory clients open no real socket.
        dispatcher.dispatch(command(), QStringLiteral("1"), credentialFor(3773), recordInto(outcome));
        EXPECT_EQ(outcome.calls, 0) << "the outcome comes on a later turn of the event loop";
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.calls > 0; }, 5000));
        // Gives a wrongly queued second callback the chance to arrive before the calls are
        // counted.
        QCoreApplication::processEvents();

        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.value->failure, c.failure) << outcome.value->detail.toStdString();
        EXPECT_EQ(outcome.value->error, c.error);
        ASSERT_EQ(sockets->peers().size(), 1);
        const MemoryWebSocketClients::Peer& host = *sockets->peers()[0];
        EXPECT_EQ(host.closeCode(), c.closeCode);
        ASSERT_EQ(host.received().size(), c.received);
        // A refused handshake leaves the list empty, so there is no first message to look at.
        if (c.received > 0) {
            EXPECT_EQ(host.received()[0].toUtf8(), command());
        }
        EXPECT_EQ(clock->pendingSleeps(), 0U) << "the watchdog ends with the dispatch";
    }
}

// Checks the request as handed to the socket layer, where the limits can be seen, which a host on
// the wire cannot observe.
TEST(T3ReplyWebSocketVerdict, TheConnectionIsOpenedWithTheTokenAndTheProtocolsBounds)
{
    const auto sockets = memoryHost(QStringLiteral("accept"));
    T3ReplyWebSocket dispatcher(sockets, std::make_shared<tokenUsageTest::ManualClock>(), ourListener);
    Outcome outcome;
    dispatcher.dispatch(command(), QStringLiteral("1"), credentialFor(3773, QStringLiteral("s3cr3t-T0ken")),
                        recordInto(outcome));
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.calls > 0; }, 5000));

    ASSERT_EQ(sockets->peers().size(), 1);
    const WebSocketRequest& request = sockets->peers()[0]->request();
    EXPECT_EQ(request.url.toString(QUrl::FullyEncoded), QStringLiteral("ws://127.0.0.1:3773/ws?orchestrationProtocol=2"));
    ASSERT_EQ(request.headers.size(), 1);
    EXPECT_EQ(request.headers[0].first, QByteArray("Authorization"));
    EXPECT_EQ(request.headers[0].second, QByteArray("Bearer s3cr3t-T0ken"));
    // The frame limit lets the socket refuse an oversized frame from its header; the message limit
    // also covers a message split into several smaller frames.
    EXPECT_EQ(request.maximumFrameBytes, 65536U);
    EXPECT_EQ(request.maximumMessageBytes, 65536U);
    // Longer than the 15-second watchdog, so with a silent host the watchdog acts first.
    EXPECT_EQ(request.transferTimeoutMilliseconds, 60000);
}

TEST(T3ReplyWebSocketVerdict, AHostThatNeverAnswersIsClosedAsGoingAwayAfterFifteenSeconds)
{
    auto clock = std::make_shared<tokenUsageTest::ManualClock>();
    const auto sockets = memoryHost(QStringLiteral("stall"));
    T3ReplyWebSocket dispatcher(sockets, clock, ourListener);

    Outcome outcome;
    dispatcher.dispatch(command(), QStringLiteral("1"), credentialFor(3773), recordInto(outcome));
    // The clock is moved only once the command has reached the host, so that the time tested is
    // spent waiting for an answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sockets->peers().size() == 1 && sockets->peers()[0]->received().size() == 1; }, 5000));

    // Stops just short of the 15 seconds, then runs the event loop for a moment so that a watchdog
    // firing too soon would be noticed; the last 0.1 completes the time.
    clock->advance(14.9);
    QTest::qWait(50);
    EXPECT_EQ(outcome.calls, 0);

    clock->advance(0.1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.calls > 0; }, 5000));

    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.value->failure, Failure::transport);
    // 1001 is the protocol's "going away", unlike the 1000 sent after an answer was received.
    EXPECT_EQ(sockets->peers()[0]->closeCode(), 1001);
}

// Cancelling has two effects at different times: the connection is closed inside the call, while
// the callback comes on a later turn of the event loop. The caller can thus cancel without being
// called back in the middle of its own work.
TEST(T3ReplyWebSocketVerdict, CancellingWhileWaitingClosesAsGoingAwayAtOnce)
{
    auto clock = std::make_shared<tokenUsageTest::ManualClock>();
    const auto sockets = memoryHost(QStringLiteral("stall"));
    T3ReplyWebSocket dispatcher(sockets, clock, ourListener);

    Outcome outcome;
    const auto cancel = dispatcher.dispatch(command(), QStringLiteral("1"), credentialFor(3773), recordInto(outcome));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sockets->peers().size() == 1 && sockets->peers()[0]->received().size() == 1; }, 5000));

    cancel();
    EXPECT_EQ(outcome.calls, 0) << "never called from inside cancel";
    EXPECT_EQ(sockets->peers()[0]->closeCode(), 1001);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.calls > 0; }, 5000));
    // A second cancel after the outcome must do nothing; the short wait would let a second
    // callback show itself.
    cancel();
    QTest::qWait(20);

    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.value->failure, Failure::cancelled);
    EXPECT_EQ(clock->pendingSleeps(), 0U);
}

// The listener check comes before the connection, so a refusal leaves the host without a handshake
// and thus without the bearer token.
TEST(T3ReplyWebSocketVerdict, AListenerOfAnotherUserIsNeverSentTheToken)
{
    const auto sockets = memoryHost(QStringLiteral("accept"));
    std::vector<QString> asked;
    auto clock = std::make_shared<tokenUsageTest::ManualClock>();
    T3ReplyWebSocket dispatcher(sockets, clock, [&asked](const T3ReplyEndpoint& endpoint) {
        asked.push_back(endpoint.absoluteString());
        return false;
    });

    Outcome outcome;
    dispatcher.dispatch(command(), QStringLiteral("1"), credentialFor(3773), recordInto(outcome));
    EXPECT_EQ(outcome.calls, 0) << "the outcome comes on a later turn of the event loop";
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.calls > 0; }, 5000));
    // Leaves time for a late connection or a second callback, either of which the counts below
    // would show.
    QTest::qWait(100);

    // Asked exactly once, with the plain http endpoint and not the WebSocket address made from it.
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("http://127.0.0.1:3773")});
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.value->failure, Failure::reply);
    EXPECT_EQ(outcome.value->error, T3ReplyError::incompatibleHost);
    EXPECT_EQ(sockets->asked(), 0) << "no connection is even made";
    EXPECT_EQ(clock->pendingSleeps(), 0U);
}

// Where the WebSocket module cannot be loaded no connection is made: the
// dispatch fails as a transport failure saying why, and sends nothing.
TEST(T3ReplyWebSocketVerdict, WithoutAConnectionTheDispatchFailsSayingWhy)
{
    const auto sockets = memoryHost(QStringLiteral("accept"));
    sockets->setUnavailable(QStringLiteral("pierlane_web_sockets.so was not found."));
    auto clock = std::make_shared<tokenUsageTest::ManualClock>();
    T3ReplyWebSocket dispatcher(sockets, clock, ourListener);

    Outcome outcome;
    dispatcher.dispatch(command(), QStringLiteral("1"), credentialFor(3773), recordInto(outcome));
    EXPECT_EQ(outcome.calls, 0) << "the outcome comes on a later turn of the event loop";
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.calls > 0; }, 5000));
    QTest::qWait(100);

    // The dispatcher did ask for a connection, unlike after a refused listener, but none came of
    // it, so there is no peer.
    EXPECT_EQ(sockets->asked(), 1);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.value->failure, Failure::transport);
    // The reason given by the socket layer is kept word for word behind a fixed opening.
    EXPECT_EQ(outcome.value->detail,
              QStringLiteral("No WebSocket connection can be made: pierlane_web_sockets.so was not found."));
    EXPECT_TRUE(sockets->peers().isEmpty());
    EXPECT_EQ(clock->pendingSleeps(), 0U);
}

// The scheme turns from http to ws and the path and query are added, while host and port stay. The
// cases cover the lowest and highest port and an IPv6 address, whose brackets must survive.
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

// Pins the default limits the other tests lean on: the 15 seconds of the silent host, the 32
// messages of the chunk cases and the 65,536 bytes of the largest message. A change here means
// changing those scenarios as well.
TEST(T3ReplyWebSocketLimits, OneDispatchIsBoundAsTheHostProtocolAsks)
{
    const T3ReplyWebSocket dispatcher(std::make_shared<MemoryWebSocketClients>(),
                                      std::make_shared<tokenUsageTest::ManualClock>(), ourListener);
    EXPECT_EQ(dispatcher.limits().watchdogSeconds, 15.0);
    EXPECT_EQ(dispatcher.limits().messages, 32);
    EXPECT_EQ(dispatcher.limits().messageBytes, 65536);
    EXPECT_EQ(dispatcher.limits().requestTimeoutMilliseconds, 60000);
}

} // namespace
