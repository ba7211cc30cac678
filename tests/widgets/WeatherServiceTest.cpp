/*
 * Exercises the weather service end to end: its static helpers for codes, addresses and JSON are
 * checked from tables, while its refresh cycle runs against a real HTTP exchange on the loopback
 * interface. A harness joins an in-memory location, a settable clock and a small server, so a
 * refresh goes from connect(), start() or timerTick() to a coordinate, then to a forecast request,
 * then to the published reading and the refresh budget. Tests choose the server's answer before
 * triggering a refresh and wait on the event loop for its outcome. Pacing is tested by moving the
 * clock, not by sleeping; only network answers and the request timeout take real time.
 */
#include "widgets/live/WeatherService.h"
#include "platform/linux/QtHttpTransport.h"
#include "platform/PermissionSettingsHandoff.h"

#include "platform/AppNotifications.h"
#include "platform/PermissionFocusSession.h"
#include "platform/memory/MemoryLocationProvider.h"
#include "support/TestEnvironment.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace pierlane;
using pierlane::testsupport::waitUntil;
using Authorization = LocationProvider::Authorization;

namespace {

// The harness clock starts here and stands still until a test advances it, so budget times can be
// compared exactly, for example lastSuccess with this value or retryAfter with this value plus 120
// seconds.
const QDateTime kWeatherTestStart(QDate(2026, 9, 26), QTime(10, 0), QTimeZone::utc());

// What the loopback forecast server answers.
struct ForecastAnswer {
    int status = 200;
    QByteArray body;
    QByteArray extraHeaders; // whole header lines, each ending in \r\n
    // The request is still recorded and its socket kept, so a test can let it time out, drop it
    // with stop(), or answer it late.
    bool hold = false;       // read the request and never answer
};

// Both arguments are pasted in as raw JSON text, not converted numbers, so a test can pass
// spellings such as "3.0", "1e300" or "1e20" and see how the decoder treats them. The result ends
// in "}}", which the oversized case relies on when it cuts off the last brace to append a member.
QByteArray forecastBody(const char* temperature, const char* code)
{
    return QByteArray(R"({"latitude":52.52,"current_units":{"temperature_2m":"°C"},"current":{"time":"2026-09-26T12:00",)")
           + R"("temperature_2m":)" + temperature + R"(,"weather_code":)" + code + "}}";
}

// A plain HTTP/1.1 server on 127.0.0.1 that answers every request with the
// answer set at that moment and records each request line.
class LoopbackForecastServer : public QObject {
public:
    LoopbackForecastServer()
    {
        // Port 0 lets the system pick a free port, so tests running side by side don't collide;
        // endpoint() has the real number once this call has succeeded. EXPECT is used because
        // ASSERT returns from the function, which a constructor doesn't allow.
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting clients, hence the loop until
            // no pending connection is left.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++connections;
                // Shared by the handler's captures, so the partly read request of this connection
                // lives as long as its readyRead connection does.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    // TCP may deliver the header in pieces. Nothing is answered until the blank
                    // line that ends it has arrived, which suffices for GET requests without a
                    // body.
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    // Keeps just the first line, such as "GET /v1/forecast?... HTTP/1.1", without
                    // its line ending.
                    requests.push_back(QString::fromLatin1(buffer->left(buffer->indexOf("\r\n"))));
                    buffer->clear();
                    if (answer.hold) {
                        held.push_back(socket);
                        return;
                    }
                    // The answer is read when the request is complete, not when the client
                    // connects, so a test can change it between two refreshes.
                    reply(socket, answer);
                });
            }
        });
    }

    // Static and independent of the server's current answer, so a test can also use it on a held
    // socket long after the request came in.
    static void reply(QTcpSocket* socket, const ForecastAnswer& answer)
    {
        // The length is computed from the body, so even malformed JSON arrives as a complete HTTP
        // message and the failure lies in the content, not in the transfer. The extra headers go
        // before the final blank line and must each bring their own line ending.
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\n"
                          + "Content-Type: application/json\r\nContent-Length: "
                          + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n"
                          + answer.extraHeaders + "\r\n";
        socket->write(head + answer.body);
        // Closes only after the pending bytes are written, matching the "Connection: close"
        // header; each answered connection therefore serves one request.
        socket->disconnectFromHost();
    }

    QUrl endpoint() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

    ForecastAnswer answer;
    QStringList requests;
    // Counts accepted connections even if no request line ever arrives, which makes zero a
    // stronger proof of silence than an empty request list.
    int connections = 0;
    // The sockets belong to the server object, not to this list. A QPointer turns null when its
    // socket is deleted, so check it before use.
    std::vector<QPointer<QTcpSocket>> held;

private:
    QTcpServer m_server;
};

// A service over an in-memory location with a clock the test moves, talking
// to a loopback server.
struct WeatherHarness {
    explicit WeatherHarness(Authorization authorization = Authorization::granted, int timeoutMilliseconds = 5000)
        : location(std::make_shared<MemoryLocationProvider>(authorization))
    {
        // Four decimals on purpose: the request line expected later shows 52.52 and -0.13, so the
        // rounding is visible on the wire.
        location->setAutomaticCoordinate(LocationCoordinate{52.5166, -0.1278});
        server.answer.body = forecastBody("21.4", "61");
        WeatherServiceOptions options;
        options.endpoint = server.endpoint();
        options.timeoutMilliseconds = timeoutMilliseconds;
        // Reads the harness's own time through this, so a later advance() reaches the service at
        // once; the harness has to stay where it was built.
        options.clock = [this] { return now; };
        options.transport = std::make_shared<QtHttpTransport>();
        // Built last, because the endpoint exists only once the server is listening and the other
        // arguments must already be set up.
        service = std::make_unique<WeatherService>(handoff, notifications, location, options);
    }

    // Waits until the refresh that is under way has ended.
    bool settled()
    {
        // Both conditions are needed, since a refresh first waits for a coordinate and then for
        // the forecast. It is also true when no refresh was started, so it doesn't prove by itself
        // that one took place.
        return waitUntil([this] { return !service->isLocationRequested() && !service->isRequestInFlight(); });
    }

    // Moves only the service's clock; no timer fires because of it. Tests call timerTick()
    // themselves after advancing.
    void advance(double seconds) { now = now.addMSecs(static_cast<qint64>(seconds * 1000)); }

    QDateTime now = kWeatherTestStart;
    AppNotifications notifications;
    PermissionSettingsHandoff handoff;
    std::shared_ptr<MemoryLocationProvider> location;
    LoopbackForecastServer server;
    // Declared last so that it is destroyed first, while the location, server, handoff,
    // notifications and clock value it was given still exist.
    std::unique_ptr<WeatherService> service;
};

} // namespace

TEST(WeatherServiceTest, WeatherCodesMapToConditionAndSymbol)
{
    struct Case {
        int code;
        const char* condition;
        const char* symbol;
    };
    // Takes both ends of the ranges and the codes just outside them: 51 and 67 are rain while 50
    // and 68 fall back to "Cloudy", as do negative codes and those above 99.
    const std::vector<Case> cases{
        {0, "Clear", "sun.max.fill"},          {1, "Partly cloudy", "cloud.sun.fill"},
        {2, "Partly cloudy", "cloud.sun.fill"}, {3, "Partly cloudy", "cloud.sun.fill"},
        {45, "Fog", "cloud.fog.fill"},          {48, "Fog", "cloud.fog.fill"},
        {51, "Rain", "cloud.rain.fill"},        {67, "Rain", "cloud.rain.fill"},
        {80, "Rain", "cloud.rain.fill"},        {82, "Rain", "cloud.rain.fill"},
        {71, "Snow", "cloud.snow.fill"},        {77, "Snow", "cloud.snow.fill"},
        {85, "Snow", "cloud.snow.fill"},        {86, "Snow", "cloud.snow.fill"},
        {95, "Thunderstorms", "cloud.bolt.rain.fill"}, {99, "Thunderstorms", "cloud.bolt.rain.fill"},
        {4, "Cloudy", "cloud.fill"},            {50, "Cloudy", "cloud.fill"},
        {68, "Cloudy", "cloud.fill"},           {79, "Cloudy", "cloud.fill"},
        {83, "Cloudy", "cloud.fill"},           {90, "Cloudy", "cloud.fill"},
        {100, "Cloudy", "cloud.fill"},          {-1, "Cloudy", "cloud.fill"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const WeatherDescription description = WeatherService::describe(c.code);
        EXPECT_EQ(description.condition, QString::fromUtf8(c.condition));
        EXPECT_EQ(description.symbol, QString::fromUtf8(c.symbol));
    }
}

TEST(WeatherServiceTest, TheRequestAddressRoundsToTwoDecimals)
{
    struct Case {
        const char* endpoint;
        double latitude;
        double longitude;
        const char* expected;
    };
    // Covers rounding of negative values (-33.8688 becomes -33.87), zeros kept as "0.00", a
    // trailing slash that must not be doubled, and a base path that must be kept in front of the
    // forecast path.
    const std::vector<Case> cases{
        {"https://api.open-meteo.com", 52.5166, -0.1278,
         "https://api.open-meteo.com/v1/forecast?latitude=52.52&longitude=-0.13"
         "&current=temperature_2m,weather_code&timezone=auto"},
        {"http://127.0.0.1:8080/", -33.8688, 151.2093,
         "http://127.0.0.1:8080/v1/forecast?latitude=-33.87&longitude=151.21"
         "&current=temperature_2m,weather_code&timezone=auto"},
        {"https://example.test/base", 0, 180, "https://example.test/base/v1/forecast?latitude=0.00&longitude=180.00"
                                              "&current=temperature_2m,weather_code&timezone=auto"},
    };
    for (const Case& c : cases) {
        const QUrl url = WeatherService::forecastUrl(QUrl(QString::fromLatin1(c.endpoint)), c.latitude, c.longitude);
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromLatin1(c.expected));
    }
}

TEST(WeatherServiceTest, AForecastDecodesOnlyWithEveryMemberInBounds)
{
    struct Case {
        const char* name;
        QByteArray body;
        std::optional<WeatherReading> expected;
    };
    // A whole number written as 3.0 is accepted as code 3, but 2.5 and 1e20 are refused because
    // they don't fit an integer. 1e300 is a valid JSON number, so only the bounds check turns it
    // away. Numbers given as text are not converted.
    const std::vector<Case> cases{
        {"complete", forecastBody("21.4", "61"), WeatherReading{21.4, 61}},
        {"an integral temperature and a code written as a whole number", forecastBody("-3", "3.0"),
         WeatherReading{-3, 3}},
        {"other members ignored", R"({"current":{"temperature_2m":5,"weather_code":0,"wind":1},"x":[]})",
         WeatherReading{5, 0}},
        {"not JSON", "<html>Bad gateway</html>", std::nullopt},
        {"empty", "", std::nullopt},
        {"an array", "[1,2]", std::nullopt},
        {"no current", R"({"temperature_2m":5,"weather_code":0})", std::nullopt},
        {"current not an object", R"({"current":"sunny"})", std::nullopt},
        {"temperature missing", R"({"current":{"weather_code":0}})", std::nullopt},
        {"temperature null", R"({"current":{"temperature_2m":null,"weather_code":0}})", std::nullopt},
        {"temperature as text", R"({"current":{"temperature_2m":"5","weather_code":0}})", std::nullopt},
        {"temperature out of bounds", forecastBody("1e300", "0"), std::nullopt},
        {"code missing", R"({"current":{"temperature_2m":5}})", std::nullopt},
        {"code fractional", forecastBody("5", "2.5"), std::nullopt},
        {"code beyond an integer", forecastBody("5", "1e20"), std::nullopt},
        {"code as text", R"({"current":{"temperature_2m":5,"weather_code":"0"}})", std::nullopt},
        {"truncated", R"({"current":{"temperature_2m":5,"weather_code":)", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WeatherService::decodeForecast(c.body), c.expected);
    }
}

TEST(WeatherServiceTest, ANewServiceShowsTheConnectStateAndRunsNothing)
{
    WeatherHarness harness;
    EXPECT_FALSE(harness.service->temperature());
    EXPECT_EQ(harness.service->condition(), QStringLiteral("Connect Weather"));
    EXPECT_EQ(harness.service->symbol(), QStringLiteral("cloud.sun.fill"));
    EXPECT_FALSE(harness.service->isEnabled());
    EXPECT_FALSE(harness.service->isTimerArmed());
    // Constructing the service must not even ask for a location; that waits for start() or
    // connect().
    EXPECT_EQ(harness.location->locationRequests(), 0);
}

TEST(WeatherServiceTest, ASuccessfulForecastPublishesTheReadingAndArmsTheTimer)
{
    WeatherHarness harness;
    harness.service->connect();
    ASSERT_TRUE(waitUntil([&] { return harness.service->temperature().has_value(); }));
    EXPECT_EQ(*harness.service->temperature(), 21.4);
    EXPECT_EQ(harness.service->condition(), QStringLiteral("Rain"));
    EXPECT_EQ(harness.service->symbol(), QStringLiteral("cloud.rain.fill"));
    ASSERT_EQ(harness.server.requests.size(), 1);
    EXPECT_EQ(harness.server.requests.at(0),
              QStringLiteral("GET /v1/forecast?latitude=52.52&longitude=-0.13&current=temperature_2m,weather_code"
                             "&timezone=auto HTTP/1.1"));
    // The reading is awaited first, then the end of the refresh, so that the timer and budget are
    // checked in their final state.
    ASSERT_TRUE(harness.settled());
    EXPECT_TRUE(harness.service->isTimerArmed());
    EXPECT_EQ(harness.service->budget().lastSuccess, kWeatherTestStart);
    EXPECT_EQ(harness.service->budget().failures, 0);
}

TEST(WeatherServiceTest, FailedForecastsShowAStatusAndKeepTheLastGoodValue)
{
    struct Case {
        const char* name;
        ForecastAnswer answer;
        bool shortTimeout = false;
    };
    // 100 KiB of spaces, placed inside a JSON string to make a body that is too large yet still
    // well formed.
    const QByteArray padding(100 * 1024, ' ');
    // Several cases carry a valid forecast of 9 degrees, so that only the status, the size or the
    // delay can cause the failure. In the oversized case, chopped(1) drops the outer brace, the
    // "pad" member is added and the brace is put back. The slow case shortens the timeout to 300
    // ms to keep the wait brief.
    std::vector<Case> cases{
        {"HTTP error", ForecastAnswer{500, R"({"error":true})", {}, false}},
        {"not found", ForecastAnswer{404, forecastBody("9", "0"), {}, false}},
        {"malformed JSON", ForecastAnswer{200, R"({"current":{"temperature_2m":)", {}, false}},
        {"a member missing", ForecastAnswer{200, R"({"current":{"weather_code":0}})", {}, false}},
        {"oversized body", ForecastAnswer{200, forecastBody("9", "0").chopped(1) + ",\"pad\":\"" + padding + "\"}",
                                          {}, false}},
        {"slow answer", ForecastAnswer{200, forecastBody("9", "0"), {}, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Nothing shown yet.
            WeatherHarness harness(Authorization::granted, c.shortTimeout ? 300 : 5000);
            harness.server.answer = c.answer;
            harness.service->connect();
            ASSERT_TRUE(waitUntil([&] { return harness.service->condition() == QStringLiteral("Weather unavailable"); }));
            EXPECT_FALSE(harness.service->temperature());
            EXPECT_EQ(harness.service->symbol(), QStringLiteral("cloud.sun.fill"));
            EXPECT_EQ(harness.service->budget().failures, 1);
            // The first failure sets a back-off of 120 seconds, counted from the service's clock
            // rather than from real time.
            EXPECT_EQ(harness.service->budget().retryAfter, kWeatherTestStart.addSecs(120));
            EXPECT_FALSE(harness.service->isRequestInFlight());
            EXPECT_TRUE(harness.service->isTimerArmed());
        }
        {
            // 21.4 degrees shown from an earlier success.
            WeatherHarness harness(Authorization::granted, c.shortTimeout ? 300 : 5000);
            harness.service->connect();
            ASSERT_TRUE(waitUntil([&] { return harness.service->temperature().has_value(); }));
            ASSERT_TRUE(harness.settled());
            // Set only after the first refresh has settled, otherwise the failing answer could
            // replace the good one. The ten seconds then take the forced refresh past the
            // five-second floor.
            harness.server.answer = c.answer;
            harness.advance(10);
            harness.service->connect();
            ASSERT_TRUE(waitUntil([&] { return harness.service->condition() == QStringLiteral("Weather \u00B7 offline"); }));
            EXPECT_EQ(harness.service->temperature(), 21.4);
            EXPECT_EQ(harness.service->symbol(), QStringLiteral("cloud.rain.fill"));
            EXPECT_EQ(harness.service->budget().failures, 1);
            // A failure raises the failure count but leaves the time of the last success
            // untouched.
            EXPECT_EQ(harness.service->budget().lastSuccess, kWeatherTestStart);
        }
    }
}

TEST(WeatherServiceTest, ARedirectIsRefusedAndItsTargetNeverAsked)
{
    // Only this harness's server is used, as the place the redirects point to; its service is
    // never connected.
    WeatherHarness target;
    WeatherHarness harness;
    for (int status : {301, 302, 307, 308}) {
        SCOPED_TRACE(status);
        harness.server.answer.status = status;
        // A readable forecast is sent along with the redirect status, so a service that ignored
        // the status would show 9 degrees.
        harness.server.answer.body = forecastBody("9", "0");
        harness.server.answer.extraHeaders =
            "Location: " + target.server.endpoint().toEncoded() + "/v1/forecast?latitude=1&longitude=1\r\n";
        // Each round needs to clear the five-second floor between forced refreshes; without this
        // step the later statuses would not be requested.
        harness.advance(10);
        harness.service->connect();
        ASSERT_TRUE(harness.settled());
        ASSERT_TRUE(waitUntil([&] { return harness.service->budget().failures > 0; }));
        EXPECT_EQ(harness.service->condition(), QStringLiteral("Weather unavailable"));
        EXPECT_FALSE(harness.service->temperature());
    }
    // Four requests for four statuses show that every round really reached the server, so the
    // target's zero connections aren't due to skipped refreshes.
    EXPECT_EQ(harness.server.requests.size(), 4);
    EXPECT_EQ(target.server.connections, 0);
}

TEST(WeatherServiceTest, ResultsThatArriveAfterStopChangeNothing)
{
    // Stopped while the forecast is in flight.
    {
        WeatherHarness harness;
        harness.server.answer.hold = true;
        harness.service->connect();
        // Waits until the server has read the request, so that stop() interrupts a forecast truly
        // on its way and not one still being set up.
        ASSERT_TRUE(waitUntil([&] { return !harness.server.held.empty(); }));
        harness.service->stop();
        EXPECT_FALSE(harness.service->isRequestInFlight());
        for (const QPointer<QTcpSocket>& socket : harness.server.held) {
            // Stopping may already have closed the connection and the socket may be gone, so the
            // late answer is sent only where one remains.
            if (socket)
                LoopbackForecastServer::reply(socket, ForecastAnswer{200, forecastBody("30", "0"), {}, false});
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(harness.service->temperature());
        EXPECT_EQ(harness.service->condition(), QStringLiteral("Connect Weather"));
        // A stopped request is neither a success nor a failure, so it must leave no trace in the
        // budget.
        EXPECT_EQ(harness.service->budget().failures, 0);
        EXPECT_FALSE(harness.service->budget().lastSuccess);
        EXPECT_FALSE(harness.service->isTimerArmed());
    }
    // Stopped while the location is asked for: its late answer asks no forecast.
    {
        WeatherHarness harness;
        // With no automatic coordinate the request stays pending until the test answers or fails
        // it by hand.
        harness.location->setAutomaticCoordinate(std::nullopt);
        harness.service->connect();
        ASSERT_TRUE(harness.location->hasPendingRequest());
        harness.service->stop();
        EXPECT_GE(harness.location->stopRequests(), 1);
        harness.location->answerLocation(LocationCoordinate{1, 1});
        EXPECT_FALSE(harness.service->isRequestInFlight());
        EXPECT_EQ(harness.server.connections, 0);
    }
}

TEST(WeatherServiceTest, ALocationFailureCountsAsAFailedRefresh)
{
    WeatherHarness harness;
    harness.location->setAutomaticCoordinate(std::nullopt);
    harness.service->connect();
    harness.location->failLocation();
    EXPECT_EQ(harness.service->condition(), QStringLiteral("Location unavailable"));
    EXPECT_EQ(harness.service->budget().failures, 1);
    EXPECT_FALSE(harness.service->isLocationRequested());
    // The back-off holds an unforced refresh, a forced one passes after the floor.
    harness.advance(60);
    // Sixty seconds after the failure is still inside the 120-second back-off, so the tick is
    // refused and the count stays at 1. connect() then passes at the same moment, as it needs only
    // the five-second floor.
    harness.service->timerTick();
    EXPECT_EQ(harness.location->locationRequests(), 1);
    harness.service->connect();
    EXPECT_EQ(harness.location->locationRequests(), 2);
}

TEST(WeatherServiceTest, UndeterminedAccessAsksOnceAndAGrantRefreshesAtOnce)
{
    WeatherHarness harness(Authorization::undetermined);
    harness.service->start();
    EXPECT_EQ(harness.service->condition(), QStringLiteral("Connect Weather"));
    EXPECT_FALSE(harness.service->isTimerArmed());
    // start() must not prompt for access by itself; only connect(), an explicit step, does so.
    EXPECT_EQ(harness.location->locationRequests(), 0);

    // Compared as a difference, so the test checks that exactly one request is opened and later
    // closed again, whatever the count was before.
    const int openBefore = harness.handoff.openPermissionRequests();
    harness.service->connect();
    harness.service->connect();
    EXPECT_EQ(harness.location->authorizationRequests(), 1);
    EXPECT_TRUE(harness.service->hasPermissionFocus());
    EXPECT_EQ(harness.handoff.openPermissionRequests(), openBefore + 1);

    // No further connect() follows: the change of access alone has to start the refresh and
    // release the permission focus.
    harness.location->setAuthorization(Authorization::granted);
    ASSERT_TRUE(waitUntil([&] { return harness.service->temperature().has_value(); }));
    EXPECT_FALSE(harness.service->hasPermissionFocus());
    EXPECT_EQ(harness.handoff.openPermissionRequests(), openBefore);
    EXPECT_TRUE(harness.service->isTimerArmed());
}

TEST(WeatherServiceTest, WithoutALocationTheStatusSaysWhereToSetOne)
{
    struct Case {
        const char* name;
        bool viaConnect;
    };
    // Denied access must end in the same state by either path, without a location request and
    // without prompting again.
    for (const Case& c : {Case{"start", false}, Case{"connect", true}}) {
        SCOPED_TRACE(c.name);
        WeatherHarness harness(Authorization::denied);
        if (c.viaConnect)
            harness.service->connect();
        else
            harness.service->start();
        EXPECT_EQ(harness.service->condition(),
                  QStringLiteral("Set a location in PierLane Settings"));
        EXPECT_FALSE(harness.service->temperature());
        EXPECT_FALSE(harness.service->isTimerArmed());
        EXPECT_EQ(harness.location->locationRequests(), 0);
        EXPECT_EQ(harness.location->authorizationRequests(), 0);
    }
    // A service without any location provider behaves the same.
    AppNotifications notifications;
    PermissionSettingsHandoff handoff;
    // Built with neither a location nor options, so start() has to cope with both being absent.
    WeatherService bare(handoff, notifications);
    bare.start();
    EXPECT_EQ(bare.condition(), WeatherService::locationMissingCondition);
}

TEST(WeatherServiceTest, AccessRevokedWhileRunningClearsTheWeatherAndTheBudget)
{
    WeatherHarness harness;
    harness.service->start();
    ASSERT_TRUE(waitUntil([&] { return harness.service->temperature().has_value(); }));
    ASSERT_TRUE(harness.settled());
    harness.location->setAuthorization(Authorization::denied);
    ASSERT_TRUE(waitUntil([&] { return !harness.service->temperature().has_value(); }));
    EXPECT_EQ(harness.service->condition(), WeatherService::locationMissingCondition);
    EXPECT_EQ(harness.service->symbol(), QStringLiteral("cloud.rain.fill")) << "the symbol stays";
    EXPECT_FALSE(harness.service->isTimerArmed());
    // The whole budget goes back to its initial value, not just the failure count.
    EXPECT_EQ(harness.service->budget(), RefreshBudget::weather());

    // Granted again: the first refresh is not held back by the old success.
    harness.advance(1);
    harness.location->setAuthorization(Authorization::granted);
    ASSERT_TRUE(waitUntil([&] { return harness.service->temperature().has_value(); }));
    EXPECT_EQ(harness.server.requests.size(), 2);
}

TEST(WeatherServiceTest, TheBudgetPacesStartsAndTimerTicks)
{
    WeatherHarness harness;
    harness.service->start();
    ASSERT_TRUE(waitUntil([&] { return harness.service->temperature().has_value(); }));
    ASSERT_TRUE(harness.settled());
    harness.service->stop();
    EXPECT_TRUE(harness.service->temperature()) << "stop keeps the values";

    // Back within 30 minutes: armed, but no refresh.
    harness.advance(100);
    harness.service->start();
    EXPECT_TRUE(harness.service->isTimerArmed());
    // Still the one request from the first start(): arming the timer and refreshing are decided
    // separately.
    EXPECT_EQ(harness.location->locationRequests(), 1);
    // A tick before the success is 30 minutes old is refused; the next one refreshes.
    harness.advance(1600);
    harness.service->timerTick();
    EXPECT_EQ(harness.location->locationRequests(), 1);
    harness.advance(100);
    harness.service->timerTick();
    EXPECT_EQ(harness.location->locationRequests(), 2);
    ASSERT_TRUE(waitUntil([&] { return harness.server.requests.size() == 2; }));
    ASSERT_TRUE(harness.settled());
    // The clock hasn't moved since the tick, so the new success carries exactly the current
    // harness time.
    EXPECT_EQ(harness.service->budget().lastSuccess, harness.now);

    // connect() forces a refresh while fresh, but not within 5 seconds.
    harness.advance(4);
    harness.service->connect();
    EXPECT_EQ(harness.location->locationRequests(), 2);
    harness.advance(1);
    harness.service->connect();
    EXPECT_EQ(harness.location->locationRequests(), 3);
}

TEST(WeatherServiceTest, ANewerRequestSupersedesTheOneInFlight)
{
    WeatherHarness harness;
    harness.server.answer.hold = true;
    harness.service->connect();
    ASSERT_TRUE(waitUntil([&] { return harness.server.held.size() == 1; }));
    ASSERT_TRUE(harness.service->isRequestInFlight());
    // While a forecast is in flight no second refresh starts.
    harness.advance(10);
    harness.service->connect();
    EXPECT_EQ(harness.location->locationRequests(), 1);
    // The new request can start only because stop() gives up the held one. That one is never
    // answered, and giving it up must not count as a failure, as the last check confirms.
    harness.service->stop();
    harness.server.answer.hold = false;
    harness.advance(10);
    harness.service->connect();
    ASSERT_TRUE(waitUntil([&] { return harness.service->temperature().has_value(); }));
    EXPECT_EQ(harness.service->budget().failures, 0);
}
