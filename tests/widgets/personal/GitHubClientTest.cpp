/*
 * Checks the GitHub client, from its pure functions up to whole fetches over a loopback HTTP
 * server. The first tests call the username rule, the decoder and the request builder directly.
 * The later ones set an answer on the server, run a fetch and compare its GitHubResult, which
 * holds either a calendar or a failure with a text and an optional typed error. Results arrive
 * through a callback during waitUntil, so whatever the callback captures has to outlive that wait.
 */
#include "widgets/personal/GitHubClient.h"
#include "platform/linux/QtHttpTransport.h"

#include "support/TestEnvironment.h"
#include "widgets/personal/GitHubReplies.h"
#include "widgets/personal/LoopbackHttpServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

struct UsernameCase {
    const char* name;
    QString username;
    bool valid;
};

// The names of 39 and 40 letters sit on either side of the length limit. The accented name shows
// that a letter outside ASCII is refused, and hyphens pass singly and between other characters.
TEST(GitHubClientTest, usernameRule)
{
    const UsernameCase cases[] = {
        {"oneLetter", QStringLiteral("a"), true},
        {"innerHyphen", QStringLiteral("octo-cat42"), true},
        {"thirtyNineLetters", QString(39, QLatin1Char('a')), true},
        {"empty", QString(), false},
        {"fortyLetters", QString(40, QLatin1Char('a')), false},
        {"leadingHyphen", QStringLiteral("-octo"), false},
        {"trailingHyphen", QStringLiteral("octo-"), false},
        {"doubleHyphen", QStringLiteral("oc--to"), false},
        {"underscore", QStringLiteral("octo_cat"), false},
        {"dot", QStringLiteral("octo.cat"), false},
        {"space", QStringLiteral("octo cat"), false},
        {"accented", QStringLiteral("oct\u00F6"), false},
        {"slash", QStringLiteral("octo/../x"), false},
    };
    for (const UsernameCase& c : cases)
        EXPECT_EQ(GitHubClient::validUsername(c.username), c.valid) << c.name;
}

struct ReplyDecodeCase {
    const char* name;
    QByteArray body;
    bool decodes;
};

TEST(GitHubClientTest, replyDecodingAndLimits)
{
    const QByteArray sevenDays = gitHubCalendarJson(7);
    QByteArray exactCap = gitHubUserReply(sevenDays);
    // Trailing spaces are legal JSON whitespace, so the padded body still decodes and its length
    // alone is on trial.
    exactCap += QByteArray(1'000'000 - exactCap.size(), ' '); // replies may hold 1,000,000 bytes
    // An errors array does not spoil a reply that still holds a user: mid(1) drops the opening
    // brace of a full reply so that the array can go in front of its data member. The limit of 371
    // days is 53 weeks of seven. A count may be zero but not negative, and a date text such as "d"
    // is accepted as it is.
    const ReplyDecodeCase cases[] = {
        {"userCalendar", gitHubUserReply(sevenDays), true},
        {"userNull", R"({"data":{"user":null}})", false},
        {"dataNull", R"({"data":null})", false},
        {"onlyErrors", R"({"errors":[{"message":"Could not resolve"}]})", false},
        {"errorsBesideUser", "{\"errors\":[{\"message\":\"partial\"}]," + gitHubUserReply(sevenDays).mid(1), true},
        {"negativeCount", gitHubUserReply(R"({"totalContributions":1,"weeks":[{"contributionDays":[{"date":"d","contributionCount":-1}]}]})"), false},
        {"zeroCount", gitHubUserReply(R"({"totalContributions":0,"weeks":[{"contributionDays":[{"date":"d","contributionCount":0}]}]})"), true},
        {"days371", gitHubUserReply(gitHubCalendarJson(371)), true},
        {"days372", gitHubUserReply(gitHubCalendarJson(372)), false},
        {"noCollection", R"({"data":{"user":{}}})", false},
        {"noCalendar", R"({"data":{"user":{"contributionsCollection":{}}}})", false},
        {"notJson", "<html>502</html>", false},
        {"topArray", "[]", false},
        {"empty", "", false},
        {"exactlyTheCap", exactCap, true},
        {"oneByteOverTheCap", exactCap + ' ', false},
    };
    for (const ReplyDecodeCase& c : cases) {
        const std::optional<ContributionCalendar> calendar = GitHubClient::decode(c.body);
        EXPECT_EQ(calendar.has_value(), c.decodes) << c.name;
    }
    // The total is read from the reply, not summed: 371 days counting i % 5 make 74 full rounds of
    // 10, or 740, while the reply declares 1234.
    const auto big = GitHubClient::decode(gitHubUserReply(gitHubCalendarJson(371, 1234)));
    ASSERT_TRUE(big);
    EXPECT_EQ(big->days().size(), 371);
    EXPECT_EQ(big->totalContributions, 1234);
}

TEST(GitHubClientTest, requestBodyCarriesTheQueryAndLogin)
{
    // Pins the length of the query, so an edit that changes it fails here.
    EXPECT_EQ(GitHubClient::query().size(), 156);
    // Parsing the body back makes key order and spacing irrelevant, while an extra variable would
    // still fail the comparison.
    const QJsonObject body = QJsonDocument::fromJson(GitHubClient::requestBody(QStringLiteral("octo"))).object();
    EXPECT_EQ(body.value(QStringLiteral("query")).toString(), GitHubClient::query());
    EXPECT_EQ(body.value(QStringLiteral("variables")).toObject(),
              (QJsonObject{{QStringLiteral("login"), QStringLiteral("octo")}}));
}

// Runs one fetch against `server` and waits for its result.
GitHubResult<ContributionCalendar> fetchFrom(LoopbackHttpServer& server, const QString& username = QStringLiteral("octo"),
                                              GitHubClient::Options options = {})
{
    // Endpoint and transport are overwritten, so a caller's options count for the other settings,
    // such as the timeouts.
    options.endpoint = server.url();
    options.transport = std::make_shared<QtHttpTransport>();
    QObject context;
    std::optional<GitHubResult<ContributionCalendar>> outcome;
    GitHubClient::fetch(username, QStringLiteral("tok-123"), &context,
                        [&](GitHubResult<ContributionCalendar> result) { outcome = std::move(result); }, options);
    // EXPECT and not ASSERT, because a failing ASSERT returns void and this function returns a
    // value. After ten seconds without a result the fallback below is returned, a failure with no
    // typed error.
    EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }, 10000));
    return outcome.value_or(GitHubResult<ContributionCalendar>{std::nullopt, GitHubFailure::withMessage(QStringLiteral("no result"))});
}

TEST(GitHubClientTest, errorsByStatus)
{
    // The body is the same valid calendar for each status, so the status alone decides: a 500
    // fails although its body would decode. 404 shares its error with 500 and 502.
    const struct {
        int status;
        std::optional<GitHubError> error;
    } cases[] = {
        {200, std::nullopt},
        {401, GitHubError::authentication()},
        {403, GitHubError::rateLimited()},
        {429, GitHubError::rateLimited()},
        {404, GitHubError::unavailable()},
        {500, GitHubError::unavailable()},
        {502, GitHubError::unavailable()},
    };
    for (const auto& c : cases) {
        LoopbackHttpServer server;
        ASSERT_TRUE(server.listening());
        server.setAnswer(LoopbackHttpServer::answer(c.status, gitHubUserReply(gitHubCalendarJson(3))));
        const GitHubResult<ContributionCalendar> result = fetchFrom(server);
        if (c.error) {
            EXPECT_FALSE(result.succeeded()) << c.status;
            EXPECT_EQ(result.failure.error, c.error) << c.status;
        } else {
            ASSERT_TRUE(result.succeeded()) << result.failure.description().toStdString();
            EXPECT_EQ(result.value->days().size(), 3);
        }
    }
}

TEST(GitHubClientTest, sendsOnePostWithTheHeadersAndBody)
{
    LoopbackHttpServer server;
    server.setAnswer(LoopbackHttpServer::answer(200, gitHubUserReply(gitHubCalendarJson(1)),
                                                "Set-Cookie: session=abc; Path=/\r\n"));
    ASSERT_TRUE(fetchFrom(server).succeeded());
    ASSERT_TRUE(fetchFrom(server).succeeded());
    // Two fetches make exactly two requests, so a hidden retry would show here.
    ASSERT_EQ(server.requests().size(), 2);
    for (const LoopbackHttpRequest& request : server.requests()) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/graphql");
        EXPECT_EQ(request.headers.value("authorization"), "Bearer tok-123");
        EXPECT_EQ(request.headers.value("content-type"), "application/json");
        EXPECT_EQ(request.headers.value("user-agent"), "PierLane-local");
        // The second request never carries the first answer's cookie.
        EXPECT_FALSE(request.headers.contains("cookie"));
        EXPECT_EQ(request.body, GitHubClient::requestBody(QStringLiteral("octo")));
    }
}

TEST(GitHubClientTest, redirectIsNotFollowed)
{
    LoopbackHttpServer server;
    server.setAnswer(LoopbackHttpServer::answer(302, QByteArray(),
                                                "Location: " + server.url(QStringLiteral("/elsewhere")).toEncoded() + "\r\n"));
    const GitHubResult<ContributionCalendar> result = fetchFrom(server);
    EXPECT_EQ(result.failure.error, GitHubError::unavailable());
    // Gives a followed redirect time to reach the server; without it the count below could pass
    // too early.
    spinFor(50);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().front().path, "/graphql");
}

TEST(GitHubClientTest, declaredLengthOverTheCapIsRefusedBeforeReading)
{
    LoopbackHttpServer server;
    // The header announces one byte more than the cap while eight bytes follow. The body never
    // completes, so invalidResponse has to come from the declared length and not from decoding.
    server.setAnswer("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 1000001\r\n\r\n{\"data\":");
    EXPECT_EQ(fetchFrom(server).failure.error, GitHubError::invalidResponse());
}

TEST(GitHubClientTest, streamedBodyIsCappedWhileReading)
{
    // No declared length: the body ends when the connection closes.
    const QByteArray reply = gitHubUserReply(gitHubCalendarJson(7));
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n";
    // Both bodies are the same JSON filled up with spaces and differ in length alone. With no
    // length in the header, the excess can be found only by counting bytes as they arrive.
    const struct {
        qsizetype size;
        bool succeeds;
    } cases[] = {{1'000'000, true}, {1'000'001, false}};
    for (const auto& c : cases) {
        LoopbackHttpServer server;
        server.setAnswer(head + reply + QByteArray(c.size - reply.size(), ' '));
        const GitHubResult<ContributionCalendar> result = fetchFrom(server);
        EXPECT_EQ(result.succeeded(), c.succeeds) << c.size;
        if (!c.succeeds) {
            EXPECT_EQ(result.failure.error, GitHubError::invalidResponse());
        }
    }
}

TEST(GitHubClientTest, invalidUserSendsNothing)
{
    LoopbackHttpServer server;
    server.setAnswer(LoopbackHttpServer::answer(200, gitHubUserReply(gitHubCalendarJson(1))));
    const GitHubResult<ContributionCalendar> result = fetchFrom(server, QStringLiteral("bad name"));
    EXPECT_EQ(result.failure.error, GitHubError::invalidUser());
    spinFor(50);
    // Counts connections and not requests: the name is refused before a socket is opened.
    EXPECT_EQ(server.connections(), 0);
}

TEST(GitHubClientTest, silentServerEndsAtEitherTimeOut)
{
    // In each case one limit is 200 ms and the other lies beyond the ten seconds that fetchFrom
    // waits. If the short limit did not work, the text would be "no result", so the long one
    // cannot hide its failure.
    const struct {
        const char* name;
        int requestTimeoutMs;
        int resourceTimeoutMs;
    } cases[] = {{"noProgress", 200, 30000}, {"wholeRequest", 20000, 200}};
    for (const auto& c : cases) {
        LoopbackHttpServer server; // answers nothing
        GitHubClient::Options options;
        options.requestTimeoutMs = c.requestTimeoutMs;
        options.resourceTimeoutMs = c.resourceTimeoutMs;
        const GitHubResult<ContributionCalendar> result = fetchFrom(server, QStringLiteral("octo"), options);
        EXPECT_FALSE(result.succeeded()) << c.name;
        EXPECT_FALSE(result.failure.error.has_value()) << c.name;
        EXPECT_EQ(result.failure.description(), QStringLiteral("The request timed out.")) << c.name;
    }
}

TEST(GitHubClientTest, unreachableServerGivesTheTransportText)
{
    QUrl closed;
    {
        // The address is copied before the server goes out of scope, which leaves a loopback port
        // with no listener behind it.
        LoopbackHttpServer gone;
        closed = gone.url();
    }
    GitHubClient::Options options;
    options.endpoint = closed;
    options.transport = std::make_shared<QtHttpTransport>();
    QObject context;
    std::optional<GitHubResult<ContributionCalendar>> outcome;
    GitHubClient::fetch(QStringLiteral("octo"), QStringLiteral("t"), &context,
                        [&](GitHubResult<ContributionCalendar> result) { outcome = std::move(result); }, options);
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(outcome->succeeded());
    EXPECT_FALSE(outcome->failure.error.has_value());
    // Asks for some text without fixing the wording, which comes from the transport.
    EXPECT_FALSE(outcome->failure.message.isEmpty());
}

TEST(GitHubClientTest, cancelledFetchDeliversNothing)
{
    LoopbackHttpServer server; // holds the request
    GitHubClient::Options options;
    options.endpoint = server.url();
    options.transport = std::make_shared<QtHttpTransport>();
    QObject context;
    bool delivered = false;
    auto task = GitHubClient::fetch(QStringLiteral("octo"), QStringLiteral("t"), &context,
                                    [&](GitHubResult<ContributionCalendar>) { delivered = true; }, options);
    // Waits until the request has arrived, so that the cancel hits a fetch in flight.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    task->cancel();
    // The answer is set after the cancel, so a callback that runs from here on would be one that
    // outlived it.
    server.setAnswer(LoopbackHttpServer::answer(200, gitHubUserReply(gitHubCalendarJson(1))));
    spinFor(100);
    EXPECT_FALSE(delivered);
}

} // namespace
