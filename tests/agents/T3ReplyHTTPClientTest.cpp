/*
 * Exercises T3ReplyHTTPClient over real loopback HTTP against a small Python server, and calls
 * credentialFromExchange() and checkSession() directly for cases that need no network.
 * HttpHost::setRoutes() writes the answers to a file the server reads anew for each request, and
 * the server logs what it received to a second file that requests() and paths() read back. The
 * client answers through callbacks, so waitFor() runs the event loop until a result lands in an
 * optional. fixedNow() serves as the client's clock, which lets expiries be compared exactly.
 */
#include "agents/T3ReplyHTTPClient.h"
#include "platform/linux/QtHttpTransport.h"
#include "foundation/Json.h"
#include "platform/linux/ProcListeningPorts.h"

#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace pierlane;

namespace {

// A loopback host of the test's own: routes read from routes.json (path ->
// status, headers, body, stall seconds, trickle), every request appended to
// requests.jsonl as it arrives. Prints its port on the first line.
const char* serverScript = R"PY(
import json, sys, time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
folder = sys.argv[1]
class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *args):
        pass
    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        with open(folder + "/requests.jsonl", "a") as log:
            log.write(json.dumps({"method": self.command, "path": self.path,
                                  "headers": {k.lower(): v for k, v in self.headers.items()},
                                  "body": body.decode("utf-8", "replace")}) + "\n")
        with open(folder + "/routes.json") as f:
            routes = json.load(f)
        route = routes.get(self.path.split("?")[0], {"status": 404, "body": ""})
        time.sleep(route.get("stall", 0))
        payload = route.get("body", "").encode("utf-8")
        self.send_response(route.get("status", 200))
        for k, v in route.get("headers", {}).items():
            self.send_header(k, v)
        if route.get("trickle"):
            self.send_header("Content-Length", "100000")
            self.end_headers()
            for _ in range(1000):
                self.wfile.write(b" ")
                self.wfile.flush()
                time.sleep(0.05)
            return
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)
    do_GET = handle_any
    do_POST = handle_any
server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

// Cases fill this by position, as in {path, 200, body, headers, stall, trickle}, so moving a field
// changes what existing rows mean.
struct Route {
    QString path;
    int status = 200;
    QByteArray body;
    QJsonObject headers{};
    // Seconds the server waits before it sends even the status line. The request is logged before
    // the wait, so it shows in requests() all the same.
    double stall = 0;
    // The server ignores body, announces 100,000 bytes and sends one space every 0.05 s. Its 1,000
    // rounds take about 50 s and still fall short of the announced length.
    bool trickle = false;
};

// Owns the server process and the folder through which the test and the server exchange routes and
// requests. Each instance has its own port and log, so two can run side by side, as the proxy test
// needs.
class HttpHost {
public:
    // Blocks until the server has printed its port. The server is bound by then, so requests may
    // follow at once.
    HttpHost()
    {
        QFile script(m_folder.filePath(QStringLiteral("host.py")));
        script.open(QIODevice::WriteOnly);
        script.write(serverScript);
        // Closing flushes the script to disk before python3 opens it.
        script.close();
        // The handler opens routes.json on each request, so the file has to exist before the first
        // one. An empty table answers 404 to every path.
        setRoutes({});
        // Python's errors go straight to the test's own output, which keeps standard output free
        // for the port line.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("python3"), {script.fileName(), m_folder.path()});
        m_process.waitForStarted();
        // A read may deliver only part of the line, so this goes on until a full line is there, or
        // until a wait of 10 seconds brings nothing or the process ends.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10'000)) {
        }
        m_port = m_process.readLine().trimmed().toInt();
    }
    ~HttpHost()
    {
        // The script serves for ever and has no way to stop by itself, so it is killed. Waiting
        // afterwards means it no longer uses the folder when the folder is removed.
        m_process.kill();
        m_process.waitForFinished();
    }

    int port() const { return m_port; }
    T3ReplyEndpoint endpoint() const { return T3ReplyEndpoint(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }

    // Replaces the whole table; a path left out answers 404 from then on. No restart is needed
    // because the server rereads the file, but change routes between requests and not during one.
    // Bodies pass through a QString, so they must be UTF-8.
    void setRoutes(const std::vector<Route>& routes)
    {
        QJsonObject all;
        for (const Route& r : routes) {
            QJsonObject o{{"status", r.status}, {"body", QString::fromUtf8(r.body)}, {"headers", r.headers},
                          {"stall", r.stall}, {"trickle", r.trickle}};
            // Keyed by path: if two routes name the same one, the later replaces the earlier.
            all.insert(r.path, o);
        }
        QFile file(m_folder.filePath(QStringLiteral("routes.json")));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // The data is flushed when file goes out of scope, so the server sees the full table once
        // setRoutes() has returned.
        file.write(QJsonDocument(all).toJson());
    }

    // Lists everything received since this host started, in the order it was logged. setRoutes()
    // does not clear the log, so a test that counts requests needs a host of its own or has to
    // count across its rows.
    std::vector<QJsonObject> requests() const
    {
        std::vector<QJsonObject> all;
        QFile file(m_folder.filePath(QStringLiteral("requests.jsonl")));
        // The server creates the log with the first request. Before that the open fails, and the
        // list is rightly empty.
        if (!file.open(QIODevice::ReadOnly))
            return all;
        // Each entry ends in a newline, so the split leaves an empty last piece that must be
        // skipped.
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                all.push_back(QJsonDocument::fromJson(line).object());
        return all;
    }
    // Paths as they were logged, including any query, whereas the server cuts the query off before
    // it looks up the route.
    QStringList paths() const
    {
        QStringList all;
        for (const QJsonObject& r : requests())
            all << r.value(QStringLiteral("path")).toString();
        return all;
    }

private:
    // Declared before m_process and so destroyed after it; the folder outlasts the process that
    // works in it.
    QTemporaryDir m_folder;
    QProcess m_process;
    int m_port = 0;
};

// Meets what validate() asks of a host: protocol version 2 and the capability switched on. Other
// descriptors in these tests depart from it in one respect at a time.
const QByteArray goodDescriptor = R"({"environmentId":"env-1","orchestrationProtocolVersion":2,)"
                                  R"("capabilities":{"serverResolvedCommandContext":true}})";
// Passes checkSession() as long as the credential itself has enough time left.
const QByteArray goodSession = R"({"authenticated":true,"scopes":["orchestration:read","orchestration:operate"],)"
                               R"("sessionMethod":"bearer-access-token"})";

// Stands in for the current time in the client. With it an expires_in of 3600 gives exactly 13:00,
// whenever the test runs.
QDateTime fixedNow()
{
    return QDateTime(QDate(2026, 12, 19), QTime(12, 0), Qt::UTC);
}

// Turns an asynchronous answer into a plain value: it runs the event loop until the callback has
// filled slot or ms milliseconds have passed. Running out of time is recorded as a test failure.
template <typename T> T waitFor(std::optional<T>& slot, int ms = 20'000)
{
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(ms);
    // WaitForMoreEvents sleeps until something happens. The guard timer makes sure that something
    // does: its timeout wakes the loop and makes isActive() false, so a lost answer cannot block
    // the run for ever.
    while (!slot && guard.isActive())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_TRUE(slot.has_value()) << "no answer in time";
    return *slot;
}

// The refusal a result carries, or nothing for an answer or another failure.
template <typename T> std::optional<T3ReplyError> refusalOf(const T3ReplyAnswer<T>& result)
{
    if (auto* f = std::get_if<T3ReplyFailure>(&result))
        return f->error;
    return std::nullopt;
}

// Used by the discovery tests to get a descriptor in one call; it runs the event loop until the
// answer is there.
T3ReplyAnswer<T3ReplyHostDescriptor> describe(T3ReplyHTTPClient& client, const T3ReplyEndpoint& endpoint)
{
    std::optional<T3ReplyAnswer<T3ReplyHostDescriptor>> answer;
    client.descriptor(endpoint, [&](T3ReplyAnswer<T3ReplyHostDescriptor> r) { answer = std::move(r); });
    return waitFor(answer);
}

// Spaces after a JSON document are legal, so the body grows to an exact size and still decodes to
// the same value. That way the cap alone decides the outcome. size must not be below the length of
// json.
QByteArray paddedTo(const QByteArray& json, qsizetype size)
{
    return json + QByteArray(size - json.size(), ' ');
}

// Leaves an hour before expiry, so a refusal in the tests that use this credential cannot come
// from its age. The environment id can be varied to mismatch the descriptor.
T3ReplyCredential credentialFor(const HttpHost& host, const QString& environmentID = QStringLiteral("env-1"))
{
    return T3ReplyCredential{host.endpoint(), environmentID, QStringLiteral("tok-1"), fixedNow().addSecs(3600)};
}

} // namespace

TEST(T3ReplyHTTPClientTest, DiscoveryAnswersFollowTheStatusTheBodyCapAndTheDecoder)
{
    struct Case {
        const char* what;
        Route route;
        bool decoded;
        // Stays empty for a body that cannot be decoded, since that failure carries no
        // T3ReplyError; kind is what identifies it.
        std::optional<T3ReplyError> refusal;
        // Compared when the result is a failure, so rows that decode leave it at its default.
        T3ReplyFailure::Kind kind;
    };
    const QString path = QStringLiteral("/.well-known/t3/environment");
    // Most of the refused statuses come with a good descriptor, so the status must be what refuses
    // them. The cap is inclusive: 65,536 bytes pass and 65,537 do not. Going over it is reported
    // as incompatibleHost, unlike a short body that is not valid, which is a decoding failure.
    const std::vector<Case> cases{
        {"200 with a descriptor", {path, 200, goodDescriptor}, true, std::nullopt, {}},
        {"201 is not 200", {path, 201, goodDescriptor}, false, T3ReplyError::authorizationFailed,
         T3ReplyFailure::Kind::reply},
        {"204 is not 200", {path, 204, {}}, false, T3ReplyError::authorizationFailed, T3ReplyFailure::Kind::reply},
        {"404", {path, 404, goodDescriptor}, false, T3ReplyError::authorizationFailed, T3ReplyFailure::Kind::reply},
        {"500", {path, 500, goodDescriptor}, false, T3ReplyError::authorizationFailed, T3ReplyFailure::Kind::reply},
        {"a challenge is left unanswered", {path, 401, goodDescriptor, {{"WWW-Authenticate", "Basic realm=\"t3\""}}},
         false, T3ReplyError::authorizationFailed, T3ReplyFailure::Kind::reply},
        {"a body of exactly 65,536 bytes", {path, 200, paddedTo(goodDescriptor, 65'536)}, true, std::nullopt, {}},
        {"a body of 65,537 bytes", {path, 200, paddedTo(goodDescriptor, 65'537)}, false,
         T3ReplyError::incompatibleHost, T3ReplyFailure::Kind::reply},
        {"a body far over the cap", {path, 200, paddedTo(goodDescriptor, 1'000'000)}, false,
         T3ReplyError::incompatibleHost, T3ReplyFailure::Kind::reply},
        {"no JSON", {path, 200, "<html>"}, false, std::nullopt, T3ReplyFailure::Kind::decoding},
        {"no capabilities", {path, 200, R"({"environmentId":"e"})"}, false, std::nullopt,
         T3ReplyFailure::Kind::decoding},
    };
    HttpHost host;
    ProcListeningPorts ports;
    // One client serves all the rows, so a refused or oversized answer must not disturb the
    // request that follows it.
    T3ReplyHTTPClient client(ports, std::make_shared<QtHttpTransport>(), fixedNow);
    for (const Case& c : cases) {
        host.setRoutes({c.route});
        const auto result = describe(client, host.endpoint());
        EXPECT_EQ(std::holds_alternative<T3ReplyHostDescriptor>(result), c.decoded) << c.what;
        if (auto* failure = std::get_if<T3ReplyFailure>(&result)) {
            EXPECT_EQ(failure->error, c.refusal) << c.what;
            EXPECT_EQ(failure->kind, c.kind) << c.what;
        }
    }
}

TEST(T3ReplyHTTPClientTest, ARedirectIsRefusedAndNeverFollowed)
{
    HttpHost host;
    // Covers the redirects that turn a request into GET as well as those that keep the method,
    // since a client may treat the two groups differently.
    for (int status : {301, 302, 303, 307, 308}) {
        // The target would answer with a good descriptor. Following the redirect would therefore
        // give a decoded answer as well as an entry in the log.
        host.setRoutes({{QStringLiteral("/.well-known/t3/environment"), status, {},
                         {{"Location", QStringLiteral("http://127.0.0.1:%1/elsewhere").arg(host.port())}}},
                        {QStringLiteral("/elsewhere"), 200, goodDescriptor}});
        ProcListeningPorts ports;
        T3ReplyHTTPClient client(ports, std::make_shared<QtHttpTransport>(), fixedNow);
        EXPECT_EQ(refusalOf(describe(client, host.endpoint())), T3ReplyError::authorizationFailed) << status;
    }
    // Looks at the log after the loop, so it covers the requests of all five statuses at once.
    EXPECT_FALSE(host.paths().contains(QStringLiteral("/elsewhere")));
}

TEST(T3ReplyHTTPClientTest, CookiesTheHostSetsAreNeitherKeptNorSent)
{
    HttpHost host;
    host.setRoutes({{QStringLiteral("/.well-known/t3/environment"), 200, goodDescriptor,
                     {{"Set-Cookie", "session=abc; Path=/"}}}});
    ProcListeningPorts ports;
    T3ReplyHTTPClient client(ports, std::make_shared<QtHttpTransport>(), fixedNow);
    describe(client, host.endpoint());
    // The first answer sets the cookie, so this second request is the earliest one that could send
    // it back.
    describe(client, host.endpoint());
    const auto requests = host.requests();
    // Without both requests in the log, the loop below could pass without having looked at the one
    // that matters.
    ASSERT_EQ(requests.size(), 2u);
    for (const QJsonObject& r : requests)
        EXPECT_FALSE(r.value(QStringLiteral("headers")).toObject().contains(QStringLiteral("cookie")));
}

TEST(T3ReplyHTTPClientTest, ProxyVariablesOfTheEnvironmentAreNotUsed)
{
    HttpHost host;
    // Plays the proxy. Anything the client sent through it would end up in this host's log, which
    // must stay empty.
    HttpHost proxy;
    host.setRoutes({{QStringLiteral("/.well-known/t3/environment"), 200, goodDescriptor}});
    const QByteArray proxyUrl = QStringLiteral("http://127.0.0.1:%1").arg(proxy.port()).toUtf8();
    const QByteArray names[] = {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"};
    for (const QByteArray& name : names)
        qputenv(name.constData(), proxyUrl);
    // These variables could exempt loopback addresses. With them set, the request would go direct
    // for that reason and the test would prove nothing.
    qunsetenv("no_proxy");
    qunsetenv("NO_PROXY");
    // Even where the rest of the application takes the system's proxy
    // settings, which read those variables.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"),
                                                     quint16(proxy.port())));
    ProcListeningPorts ports;
    T3ReplyHTTPClient client(ports, std::make_shared<QtHttpTransport>(), fixedNow);
    const auto result = describe(client, host.endpoint());
    // The proxy settings and variables belong to the whole process, so they are undone before the
    // results are checked and do not reach the tests that follow.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
    for (const QByteArray& name : names)
        qunsetenv(name.constData());
    EXPECT_TRUE(std::holds_alternative<T3ReplyHostDescriptor>(result));
    // Together with the empty proxy log this shows that the request went straight to the host,
    // once.
    EXPECT_EQ(host.paths(), QStringList{QStringLiteral("/.well-known/t3/environment")});
    EXPECT_TRUE(proxy.requests().empty());
}

TEST(T3ReplyHTTPClientTest, AStalledOrTricklingAnswerEndsAtTheDeadline)
{
    struct Case {
        const char* what;
        Route route;
    };
    const QString path = QStringLiteral("/.well-known/t3/environment");
    // The first row sends nothing for 30 s. The second keeps sending, one byte every 50 ms, so a
    // limit on silence alone would never end it; the request as a whole needs a deadline.
    const std::vector<Case> cases{
        {"no answer at all", {path, 200, goodDescriptor, {}, 30}},
        {"a body that trickles without end", {path, 200, {}, {}, 0, true}},
    };
    HttpHost host;
    ProcListeningPorts ports;
    // Both limits are far below the 30 s stall and the roughly 50 s of trickling, so a failure
    // within the wait comes from the client and not from the server finishing.
    T3ReplyHTTPClient client(ports, std::make_shared<QtHttpTransport>(), fixedNow, {std::chrono::milliseconds(400), std::chrono::milliseconds(1'500)});
    for (const Case& c : cases) {
        host.setRoutes({c.route});
        const auto result = describe(client, host.endpoint());
        const auto* failure = std::get_if<T3ReplyFailure>(&result);
        ASSERT_NE(failure, nullptr) << c.what;
        // Running out of time counts as a network failure, not as a reply the host gave.
        EXPECT_EQ(failure->kind, T3ReplyFailure::Kind::network) << c.what;
    }
}

TEST(T3ReplyHTTPClientTest, TheExchangePostsTheSortedFormAndYieldsTheCredential)
{
    HttpHost host;
    host.setRoutes({{QStringLiteral("/oauth/token"), 200,
                     R"({"access_token":"acc-1","token_type":"Bearer",)"
                     R"("issued_token_type":"urn:ietf:params:oauth:token-type:access_token",)"
                     R"("scope":"orchestration:read orchestration:operate","expires_in":3600})"}});
    ProcListeningPorts ports;
    T3ReplyHTTPClient client(ports, std::make_shared<QtHttpTransport>(), fixedNow);
    std::optional<T3ReplyAnswer<T3ReplyCredential>> answer;
    // The space and the slash in the pairing token are there to show the encoding: they must
    // arrive as %20 and %2F, not as a plus sign and a bare slash.
    client.exchange(QStringLiteral("pair tok/1"), host.endpoint(), QStringLiteral("env-1"),
                    [&](T3ReplyAnswer<T3ReplyCredential> r) { answer = std::move(r); });
    const auto result = waitFor(answer);
    ASSERT_TRUE(std::holds_alternative<T3ReplyCredential>(result));
    const auto& credential = std::get<T3ReplyCredential>(result);
    EXPECT_EQ(credential.token, QStringLiteral("acc-1"));
    EXPECT_EQ(credential.environmentID, QStringLiteral("env-1"));
    EXPECT_EQ(credential.endpoint, host.endpoint());
    // fixedNow() is 12:00 and expires_in is 3600 s, which makes 13:00.
    EXPECT_EQ(credential.expiresAt, QDateTime(QDate(2026, 12, 19), QTime(13, 0), Qt::UTC));

    const auto requests = host.requests();
    // The exchange is a single request; it does not fetch the descriptor again by itself.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].value(QStringLiteral("method")).toString(), QStringLiteral("POST"));
    EXPECT_EQ(requests[0].value(QStringLiteral("path")).toString(), QStringLiteral("/oauth/token"));
    const QJsonObject headers = requests[0].value(QStringLiteral("headers")).toObject();
    EXPECT_EQ(headers.value(QStringLiteral("content-type")).toString(),
              QStringLiteral("application/x-www-form-urlencoded"));
    // At this stage there is no access token yet. The pairing token travels in the form as
    // subject_token, not in a header.
    EXPECT_FALSE(headers.contains(QStringLiteral("authorization")));
    // The body is compared as one string, which fixes the order of the fields, sorted by name,
    // along with the encoding of every value.
    EXPECT_EQ(requests[0].value(QStringLiteral("body")).toString(),
              QStringLiteral("client_device_type=desktop&client_label=PierLane%20replies&client_os=macOS"
                             "&grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Atoken-exchange"
                             "&requested_token_type=urn%3Aietf%3Aparams%3Aoauth%3Atoken-type%3Aaccess_token"
                             "&scope=orchestration%3Aread%20orchestration%3Aoperate"
                             "&subject_token=pair%20tok%2F1"
                             "&subject_token_type=urn%3At3%3Aparams%3Aoauth%3Atoken-type%3Aenvironment-bootstrap"));
}

TEST(T3ReplyHTTPClientTest, TokenAnswersAreCheckedBeforeTheyBecomeACredential)
{
    struct Case {
        const char* what;
        QByteArray tokenType;
        QByteArray accessToken;
        QByteArray expiresIn;
        QByteArray scope;
        std::optional<QDateTime> expiresAt; // nothing: refused with authorizationFailed
    };
    const QByteArray scopes = "orchestration:read orchestration:operate";
    const QDateTime inAnHour(QDate(2026, 12, 19), QTime(13, 0), Qt::UTC);
    // Limits are tested on both sides: a token of 16,384 bytes passes and one of 16,385 does not;
    // 30 s is refused and 30.5 s accepted, with the half second kept in the expiry. 254000000000 s
    // is about 8,049 years, which from 2026 goes beyond 9999. Scopes count as a set: order, extra
    // spaces and repeats are fine, while an added or absent scope is refused.
    const std::vector<Case> cases{
        {"a good answer", "Bearer", "acc", "3600", scopes, inAnHour},
        {"bearer in lower case", "bearer", "acc", "3600", scopes, std::nullopt},
        {"an empty token", "Bearer", "", "3600", scopes, std::nullopt},
        {"a token of 16,384 bytes", "Bearer", QByteArray(16'384, 'a'), "3600", scopes, inAnHour},
        {"a token of 16,385 bytes", "Bearer", QByteArray(16'385, 'a'), "3600", scopes, std::nullopt},
        {"expires_in of exactly 30", "Bearer", "acc", "30", scopes, std::nullopt},
        {"expires_in just over 30", "Bearer", "acc", "30.5", scopes,
         QDateTime(QDate(2026, 12, 19), QTime(12, 0, 30, 500), Qt::UTC)},
        {"expires_in negative", "Bearer", "acc", "-100", scopes, std::nullopt},
        {"expires_in beyond the clock's range", "Bearer", "acc", "1e300", scopes, std::nullopt},
        {"expires_in past year 9999", "Bearer", "acc", "254000000000", scopes, std::nullopt},
        {"a third scope", "Bearer", "acc", "3600", scopes + " admin", std::nullopt},
        {"one scope only", "Bearer", "acc", "3600", "orchestration:read", std::nullopt},
        {"the scopes in the other order", "Bearer", "acc", "3600", "orchestration:operate orchestration:read",
         inAnHour},
        {"two spaces between the scopes", "Bearer", "acc", "3600", "orchestration:read  orchestration:operate",
         inAnHour},
        {"a scope repeated", "Bearer", "acc", "3600", scopes + " orchestration:read", inAnHour},
    };
    const T3ReplyEndpoint endpoint(QStringLiteral("http://127.0.0.1:3773"));
    for (const Case& c : cases) {
        // Joined as text so that expiresIn enters the body as a bare number exactly as written,
        // 1e300 included.
        const QByteArray body = "{\"access_token\":\"" + c.accessToken + "\",\"token_type\":\"" + c.tokenType
            + "\",\"issued_token_type\":\"urn:ietf:params:oauth:token-type:access_token\",\"scope\":\"" + c.scope
            + "\",\"expires_in\":" + c.expiresIn + "}";
        std::optional<QDateTime> expiresAt;
        std::optional<T3ReplyError> refusal;
        // The two exception types keep refusals and malformed bodies apart. These bodies are all
        // well formed, so a JsonDecodeError is a failure even in rows that expect a refusal.
        try {
            expiresAt = T3ReplyHTTPClient::credentialFromExchange(body, endpoint, QStringLiteral("e"), fixedNow())
                            .expiresAt;
        } catch (const T3ReplyException& e) {
            refusal = e.error();
        } catch (const JsonDecodeError&) {
            ADD_FAILURE() << c.what << ": not decoded";
        }
        EXPECT_EQ(expiresAt, c.expiresAt) << c.what;
        // An empty expiresAt shows merely that nothing was accepted; this confirms that the reason
        // was the expected refusal.
        if (!c.expiresAt) {
            EXPECT_EQ(refusal, T3ReplyError::authorizationFailed) << c.what;
        }
    }
}

TEST(T3ReplyHTTPClientTest, TokenAnswersOfTheWrongShapeFailToDecode)
{
    // Has no comma at either end, so each body below adds its own where it joins the pieces.
    const QByteArray rest = R"("token_type":"Bearer",)"
                            R"("issued_token_type":"urn:ietf:params:oauth:token-type:access_token",)"
                            R"("scope":"orchestration:read orchestration:operate")";
    // In order: no access_token, no expires_in, expires_in as a string, and a number too large for
    // a double. 1e400 fails while decoding, whereas 1e300 in the test above still fits a double
    // and is refused later for its range.
    const QByteArray bodies[] = {
        "{" + rest + R"(,"expires_in":3600})",
        R"({"access_token":"a",)" + rest + "}",
        R"({"access_token":"a",)" + rest + R"(,"expires_in":"3600"})",
        // A number no double holds is no JSON number the decoder takes.
        R"({"access_token":"a",)" + rest + R"(,"expires_in":1e400})",
    };
    const T3ReplyEndpoint endpoint(QStringLiteral("http://127.0.0.1:3773"));
    for (const QByteArray& body : bodies)
        EXPECT_THROW(T3ReplyHTTPClient::credentialFromExchange(body, endpoint, QStringLiteral("e"), fixedNow()),
                     JsonDecodeError)
            << body.constData();
}

TEST(T3ReplyHTTPClientTest, SessionAnswersAndExpiriesDecideTheCheck)
{
    struct Case {
        const char* what;
        QByteArray body;
        int secondsLeft;
        bool accepted;
    };
    // An absent session method or scope list is a refusal here, not a decoding failure as an
    // absent field is in the token answer. The margin is strict: with exactly 30 s left the
    // session is refused although the host accepts it, and with 31 s it passes. Scopes again count
    // as a set.
    const std::vector<Case> cases{
        {"a good session", goodSession, 3600, true},
        {"not authenticated",
         R"({"authenticated":false,"scopes":["orchestration:read","orchestration:operate"],"sessionMethod":"bearer-access-token"})",
         3600, false},
        {"no session method", R"({"authenticated":true,"scopes":["orchestration:read","orchestration:operate"]})",
         3600, false},
        {"another session method",
         R"({"authenticated":true,"scopes":["orchestration:read","orchestration:operate"],"sessionMethod":"cookie"})",
         3600, false},
        {"no scopes", R"({"authenticated":true,"sessionMethod":"bearer-access-token"})", 3600, false},
        {"a missing scope", R"({"authenticated":true,"scopes":["orchestration:read"],"sessionMethod":"bearer-access-token"})",
         3600, false},
        {"scopes in another order, repeated",
         R"({"authenticated":true,"scopes":["orchestration:operate","orchestration:read","orchestration:read"],"sessionMethod":"bearer-access-token"})",
         3600, true},
        {"expiring in exactly 30 s", goodSession, 30, false},
        {"expiring in 31 s", goodSession, 31, true},
        {"already expired", goodSession, -5, false},
    };
    for (const Case& c : cases) {
        const T3ReplyCredential credential{T3ReplyEndpoint(QStringLiteral("http://127.0.0.1:3773")),
                                           QStringLiteral("env-1"), QStringLiteral("tok"),
                                           fixedNow().addSecs(c.secondsLeft)};
        std::optional<T3ReplyError> refusal;
        // Only the refusal is caught. A JsonDecodeError would leave the test body and fail the
        // test, so it cannot pass for an expected refusal.
        try {
            T3ReplyHTTPClient::checkSession(c.body, credential, fixedNow());
        } catch (const T3ReplyException& e) {
            refusal = e.error();
        }
        // An accepted session shows as no exception at all, which leaves refusal empty.
        EXPECT_EQ(refusal, c.accepted ? std::nullopt : std::optional(T3ReplyError::authorizationFailed)) << c.what;
    }
}

TEST(T3ReplyHTTPClientTest, ValidationAsksTheDescriptorThenTheSessionWithTheBearerToken)
{
    struct Case {
        const char* what;
        QByteArray descriptor;
        QString environmentID;
        std::optional<T3ReplyError> refusal;
        // The complete list of requests in order. A descriptor that does not fit must end the
        // validation there, so such rows hold one path and the bearer token is never sent.
        QStringList paths;
    };
    const QString environment = QStringLiteral("/.well-known/t3/environment");
    const QString session = QStringLiteral("/api/auth/session");
    const std::vector<Case> cases{
        {"a good host", goodDescriptor, QStringLiteral("env-1"), std::nullopt, {environment, session}},
        {"another environment answers", goodDescriptor, QStringLiteral("env-2"), T3ReplyError::incompatibleHost,
         {environment}},
        {"protocol version 3",
         R"({"environmentId":"env-1","orchestrationProtocolVersion":3,"capabilities":{"serverResolvedCommandContext":true}})",
         QStringLiteral("env-1"), T3ReplyError::incompatibleHost, {environment}},
        {"no protocol version", R"({"environmentId":"env-1","capabilities":{"serverResolvedCommandContext":true}})",
         QStringLiteral("env-1"), T3ReplyError::incompatibleHost, {environment}},
        {"the capability off",
         R"({"environmentId":"env-1","orchestrationProtocolVersion":2,"capabilities":{"serverResolvedCommandContext":false}})",
         QStringLiteral("env-1"), T3ReplyError::incompatibleHost, {environment}},
        {"no capability", R"({"environmentId":"env-1","orchestrationProtocolVersion":2,"capabilities":{}})",
         QStringLiteral("env-1"), T3ReplyError::incompatibleHost, {environment}},
    };
    for (const Case& c : cases) {
        // A new host for each row, because the log keeps growing and the paths are compared in
        // full.
        HttpHost host;
        host.setRoutes({{environment, 200, c.descriptor}, {session, 200, goodSession}});
        ProcListeningPorts ports;
        T3ReplyHTTPClient client(ports, std::make_shared<QtHttpTransport>(), fixedNow);
        // The outer optional tells whether the callback has run, the inner one whether it brought
        // a failure. A single optional could not tell an accepted credential from an answer still
        // on its way.
        std::optional<std::optional<T3ReplyFailure>> answer;
        client.validate(credentialFor(host, c.environmentID),
                        [&](std::optional<T3ReplyFailure> f) { answer = std::move(f); });
        const std::optional<T3ReplyFailure> failure = waitFor(answer);
        EXPECT_EQ(failure ? failure->error : std::nullopt, c.refusal) << c.what;
        // Needed beside the line above: a failure without a T3ReplyError would look like success
        // there.
        EXPECT_EQ(failure.has_value(), c.refusal.has_value()) << c.what;
        EXPECT_EQ(host.paths(), c.paths) << c.what;
        // The token may go to the session request alone. The descriptor request comes before the
        // host has been recognised, so it must carry no authorization header.
        for (const QJsonObject& r : host.requests()) {
            const QJsonObject headers = r.value(QStringLiteral("headers")).toObject();
            if (r.value(QStringLiteral("path")).toString() == session)
                EXPECT_EQ(headers.value(QStringLiteral("authorization")).toString(), QStringLiteral("Bearer tok-1"));
            else
                EXPECT_FALSE(headers.contains(QStringLiteral("authorization"))) << c.what;
        }
    }
}

TEST(T3ReplyHTTPClientTest, NoTokenGoesToAPortThatAnotherUserListensOn)
{
    HttpHost host;
    const QString environment = QStringLiteral("/.well-known/t3/environment");
    // All the routes exist and would answer, so a token sent by mistake would be logged and show
    // in the paths at the end.
    host.setRoutes({{environment, 200, goodDescriptor},
                    {QStringLiteral("/api/auth/session"), 200, goodSession},
                    {QStringLiteral("/oauth/token"), 200, "{}"}});
    // The socket tables say another user (uid 4242) holds the host's port.
    QTemporaryDir proc;
    ASSERT_TRUE(proc.isValid());
    ASSERT_TRUE(QDir(proc.path()).mkpath(QStringLiteral("net")));
    QFile tcp(proc.filePath(QStringLiteral("net/tcp")));
    ASSERT_TRUE(tcp.open(QIODevice::WriteOnly));
    // One listening row in the layout of /proc/net/tcp, with the port as four upper-case hex
    // digits: 3773 would be written 0EBD. The padding matters for ports below 4096, which have
    // fewer digits. The uid column holds 4242.
    tcp.write("  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
              "   0: 0100007F:" + QByteArray::number(host.port(), 16).toUpper().rightJustified(4, '0')
              + " 00000000:0000 0A 00000000:00000000 00:00000000 00000000  4242        0 1 1 0 100 0 0 10 0\n");
    // Closed before ports is created, so that the whole table is on disk when it is read.
    tcp.close();
    // Reads the made-up table in place of the system's own. The 1000 passed here differs from the
    // row's 4242, which makes the listener someone else's.
    ProcListeningPorts ports(proc.path(), 1000);
    T3ReplyHTTPClient client(ports, std::make_shared<QtHttpTransport>(), fixedNow);

    std::optional<T3ReplyAnswer<T3ReplyCredential>> exchanged;
    client.exchange(QStringLiteral("pairing-secret"), host.endpoint(), QStringLiteral("env-1"),
                    [&](T3ReplyAnswer<T3ReplyCredential> r) { exchanged = std::move(r); });
    // The refusal, too, comes from the event loop, never inside the call.
    EXPECT_FALSE(exchanged.has_value());
    EXPECT_EQ(refusalOf(waitFor(exchanged)), T3ReplyError::incompatibleHost);

    std::optional<std::optional<T3ReplyFailure>> validated;
    // The descriptor matches the credential, so validation gets past that check and the refusal
    // comes from the owner of the port, before the session request with the token is made.
    client.validate(credentialFor(host), [&](std::optional<T3ReplyFailure> f) { validated = std::move(f); });
    const std::optional<T3ReplyFailure> failure = waitFor(validated);
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->error, T3ReplyError::incompatibleHost);

    // Only the token-free discovery reached the port.
    EXPECT_EQ(host.paths(), QStringList{environment});
}

TEST(T3ReplyHTTPClientTest, AClientDestroyedWithARequestPendingAnswersNothing)
{
    HttpHost host;
    // The one second stall keeps the request open while the client is destroyed.
    host.setRoutes({{QStringLiteral("/.well-known/t3/environment"), 200, goodDescriptor, {}, 1.0}});
    ProcListeningPorts ports;
    // Declared outside the client's block because the callback writes to it by reference, and it
    // is read after the client is gone.
    bool answered = false;
    {
        T3ReplyHTTPClient client(ports, std::make_shared<QtHttpTransport>(), fixedNow);
        client.descriptor(host.endpoint(), [&](T3ReplyAnswer<T3ReplyHostDescriptor>) { answered = true; });
        EXPECT_FALSE(answered);
        QEventLoop loop;
        // Long enough for the request to be under way, yet well short of the one second stall, so
        // the client is destroyed with the answer still due.
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QEventLoop loop;
    // Together with the 200 ms above this makes 1.7 s, past the moment the host answers. A
    // callback that outlived its client would have run by then.
    QTimer::singleShot(1'500, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(answered);
}
