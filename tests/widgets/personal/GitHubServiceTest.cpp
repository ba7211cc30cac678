/*
 * Runs GitHubService against a loopback GraphQL server, a fake gh program, in-memory defaults and
 * keychain, and a clock that moves when a test moves it. A typical test prepares stored state and
 * the next answer, makes a service, calls connect, connectCLI or refresh, settles, and then looks
 * at the status, the calendar and what was stored. Services made in one test share the fixture's
 * stores, so a second one sees what the first has saved. The cache file is written in the
 * background, so storage()->waitForDone() has to come before a look at it.
 */
#include "widgets/personal/GitHubService.h"
#include "platform/linux/QtHttpTransport.h"

#include "platform/memory/MemoryKeychain.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "support/TestEnvironment.h"
#include "widgets/personal/GitHubReplies.h"
#include "widgets/personal/LoopbackHttpServer.h"
#include "widgets/utility/FakeProgram.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Whole seconds in UTC, so that ages, waits and the stored time compare exactly in whichever time
// zone the tests run.
const QDateTime gitHubTestStart(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// One service with private parts: defaults, keychain, cache file, clock,
// a loopback GraphQL server and a folder for a fake gh.
class GitHubServiceFixture : public testing::Test {
protected:
    // The PierLane folder is named here but not created. writeCache makes it when a test wants a
    // saved file; otherwise that is left to the service.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(ghDir.isValid());
        ASSERT_TRUE(server.listening());
        cacheFile = dir.path() + QStringLiteral("/PierLane/github-activity.json");
    }

    // Defaults and keychain go in as plain pointers to fixture members, and now reads clock
    // through this, so a test can move the time of a service that already exists. The services are
    // locals of the test bodies and so die before the fixture. The search path names ghDir alone,
    // so that an installed gh is not picked up.
    GitHubService::Environment environment()
    {
        GitHubService::Environment env;
        env.defaults = &defaults;
        env.keychain = &keychain;
        env.access = [] { return std::optional<KeychainAccess>(); };
        env.cacheFile = cacheFile;
        env.now = [this] { return clock; };
        env.client.endpoint = server.url();
        env.client.transport = std::make_shared<QtHttpTransport>();
        env.cli.searchPath = {ghDir.path()};
        return env;
    }

    std::unique_ptr<GitHubService> makeService(bool preview = false)
    {
        return std::make_unique<GitHubService>(preview, environment());
    }

    // Day i counts i, but the total is fixed at 99: four days add up to 6, so a 99 shows that the
    // total was read from this file and not summed. The data is flushed when the QFile leaves
    // scope.
    void writeCache(const QString& user, int days, const QDateTime& updated)
    {
        QList<ContributionDay> list;
        for (int i = 0; i < days; ++i)
            list.append(ContributionDay{QStringLiteral("d%1").arg(i), i});
        QDir().mkpath(dir.path() + QStringLiteral("/PierLane"));
        QFile file(cacheFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GitHubService::encodeSnapshot(user, list, 99, updated));
    }

    // Service and account name have to match the pair under which GitHubService looks up its
    // token.
    void storeToken(const QByteArray& token)
    {
        keychain.addGenericPassword(KeychainItem{QStringLiteral("local.pierlane.connectors"), QStringLiteral("github"),
                                                 QStringLiteral("PierLane GitHub"), token, std::nullopt});
    }

    void answerCalendar(int days, qint64 total = 42)
    {
        server.setAnswer(LoopbackHttpServer::answer(200, gitHubUserReply(gitHubCalendarJson(days, total))));
    }

    // The reply goes into a file that the script prints before it exits with exitStatus. With a
    // status other than 0 the printed reply is still valid, so a failure then comes from the
    // status alone.
    void fakeGh(const QByteArray& login, int days, int exitStatus = 0)
    {
        const QString reply = ghDir.path() + QStringLiteral("/reply.json");
        QFile file(reply);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(gitHubViewerReply(login, gitHubCalendarJson(days, 7)));
        file.close();
        writeFakeProgram(ghDir.path(), QStringLiteral("gh"), QStringLiteral("cat '%1'\nexit %2").arg(reply).arg(exitStatus));
    }

    // Waits for the end of a task, not for its success. When no fetch was started, the condition
    // holds from the outset.
    static bool settle(GitHubService& service) { return waitUntil([&] { return !service.loading(); }, 10000); }

    QTemporaryDir dir;
    QTemporaryDir ghDir;
    QString cacheFile;
    MemoryUserDefaults defaults;
    MemoryKeychain keychain;
    LoopbackHttpServer server;
    QDateTime clock = gitHubTestStart;
};

TEST_F(GitHubServiceFixture, cacheOfAnotherLoginIsIgnored)
{
    defaults.setValue(QStringLiteral("githubUsername"), QStringLiteral("octo"));
    // Just 100 seconds old, so the login and not the age is what rules this cache out.
    writeCache(QStringLiteral("someone"), 5, clock.addSecs(-100));
    auto service = makeService();
    EXPECT_EQ(service->status(), QStringLiteral("Connect GitHub in Settings"));
    EXPECT_TRUE(service->days().isEmpty());
    EXPECT_EQ(service->username(), QStringLiteral("octo"));
}

TEST_F(GitHubServiceFixture, unusableCacheFilesAreIgnored)
{
    defaults.setValue(QStringLiteral("githubUsername"), QStringLiteral("octo"));
    // The last three name the right login and fail on their content: one lacks updated, one has a
    // day without contributionCount, one gives total as a string.
    const QByteArray bodies[] = {
        "not json",
        R"({"username":"octo","days":[],"total":1})",
        R"({"username":"octo","days":[{"date":"d"}],"total":1,"updated":5})",
        R"({"username":"octo","days":[],"total":"1","updated":5})",
    };
    for (const QByteArray& body : bodies) {
        QDir().mkpath(dir.path() + QStringLiteral("/PierLane"));
        QFile file(cacheFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(body);
        file.close();
        // A new service for each body, as the cache is read during construction.
        auto service = makeService();
        EXPECT_EQ(service->status(), QStringLiteral("Connect GitHub in Settings")) << body.constData();
        EXPECT_TRUE(service->days().isEmpty());
    }
}

TEST_F(GitHubServiceFixture, restoredCacheCountsAsFreshOnlyWhenItsTimeHasPassed)
{
    // The age is the clock less the stamp. For a stamp one hour ahead it is -3600, which a bare
    // check for an age below the limit would take as fresh, holding refreshes back until the clock
    // caught up. A negative age therefore has to count as stale.
    const struct {
        const char* name;
        qint64 ageSeconds; // negative: stamped in the future
        bool fetches;
    } cases[] = {
        {"hundredSecondsOld", 100, false},
        {"olderThanFreshness", 1000, true},
        {"anHourAhead", -3600, true},
        {"aYearAhead", -365 * 86400, true},
    };
    for (const auto& c : cases) {
        defaults.setValue(QStringLiteral("githubUsername"), QStringLiteral("octo"));
        storeToken("tok");
        writeCache(QStringLiteral("octo"), 4, clock.addSecs(-c.ageSeconds));
        answerCalendar(6);
        // The server is shared by the cases, so requests are counted as a difference.
        const qsizetype before = server.requests().size();
        auto service = makeService();
        EXPECT_EQ(service->status(), QStringLiteral("Saved activity")) << c.name;
        EXPECT_EQ(service->days().size(), 4) << c.name;
        EXPECT_EQ(service->total(), 99) << c.name;
        service->setActive(true);
        // Read with no wait in between, so setActive itself has to start the fetch when the cache
        // is stale.
        EXPECT_EQ(service->loading(), c.fetches) << c.name;
        ASSERT_TRUE(settle(*service));
        EXPECT_EQ(server.requests().size() - before, c.fetches ? 1 : 0) << c.name;
        EXPECT_EQ(service->status(), c.fetches ? QStringLiteral("Up to date") : QStringLiteral("Saved activity"))
            << c.name;
        EXPECT_EQ(service->days().size(), c.fetches ? 6 : 4) << c.name;
        service->stop();
        keychain.deleteGenericPassword(QStringLiteral("local.pierlane.connectors"), QStringLiteral("github"));
    }
}

TEST_F(GitHubServiceFixture, connectTrimsFetchesThenStoresTheTokenAndCache)
{
    answerCalendar(9, 321);
    auto service = makeService();
    service->connect(QStringLiteral("  octo-cat\n"), QStringLiteral("\t tok-abc \n"));
    EXPECT_TRUE(service->loading());
    ASSERT_TRUE(settle(*service));
    EXPECT_EQ(service->status(), QStringLiteral("Connected"));
    EXPECT_EQ(service->username(), QStringLiteral("octo-cat"));
    EXPECT_FALSE(service->usesCLI());
    EXPECT_EQ(service->days().size(), 9);
    EXPECT_EQ(service->total(), 321);
    EXPECT_EQ(service->updated(), clock);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().front().headers.value("authorization"), "Bearer tok-abc");
    EXPECT_EQ(defaults.stringValue(QStringLiteral("githubUsername")), QStringLiteral("octo-cat"));
    EXPECT_EQ(defaults.boolValue(QStringLiteral("githubUseCLI")), false);
    ASSERT_EQ(keychain.items().size(), 1);
    EXPECT_EQ(keychain.items().front().secret, QByteArray("tok-abc"));

    service->storage()->waitForDone();
    QFile file(cacheFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray cache = file.readAll();
    // Compares raw bytes because key order counts here: QJsonObject keeps its keys sorted and
    // would put days before username.
    EXPECT_TRUE(cache.startsWith("{\"username\":\"octo-cat\",\"days\":[{\"date\":\"day-0\",\"contributionCount\":0}"));
    EXPECT_FALSE(cache.contains("tok-abc"));
    const QJsonObject object = QJsonDocument::fromJson(cache).object();
    EXPECT_EQ(object.value(QStringLiteral("total")).toInteger(), 321);
    // The time is stored as seconds since the start of 2001 in UTC. For the fixture's start that
    // is 9190 days and 12 hours, or 794,059,200.
    EXPECT_DOUBLE_EQ(object.value(QStringLiteral("updated")).toDouble(),
                     double(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).secsTo(clock)));

    // A new instance shows the saved calendar at once.
    auto again = makeService();
    EXPECT_EQ(again->status(), QStringLiteral("Saved activity"));
    EXPECT_EQ(again->days(), service->days());
    EXPECT_EQ(again->updated(), clock);
}

TEST_F(GitHubServiceFixture, refusedInputOnlyChangesTheStatus)
{
    // Surrounding whitespace is trimmed first, so blank input counts as empty. A refusal sets its
    // status before connect returns, which is why no settle is needed.
    const struct {
        QString username;
        QString token;
        const char* status;
    } cases[] = {
        {QStringLiteral("bad name"), QStringLiteral("tok"), "Enter a GitHub username containing letters, numbers or hyphens."},
        {QStringLiteral("   "), QStringLiteral("tok"), "Enter a GitHub username containing letters, numbers or hyphens."},
        {QStringLiteral("octo"), QStringLiteral(" \n "), "Enter a GitHub personal access token."},
        {QStringLiteral("octo"), QString(), "Enter a GitHub personal access token."},
    };
    for (const auto& c : cases) {
        auto service = makeService();
        service->connect(c.username, c.token);
        EXPECT_FALSE(service->loading());
        EXPECT_EQ(service->status(), QString::fromUtf8(c.status));
    }
    spinFor(50);
    EXPECT_EQ(server.connections(), 0);
    EXPECT_TRUE(keychain.items().isEmpty());
}

TEST_F(GitHubServiceFixture, rejectedTokenIsNotStoredAndTheCalendarStays)
{
    answerCalendar(3);
    auto service = makeService();
    service->connect(QStringLiteral("octo"), QStringLiteral("good"));
    ASSERT_TRUE(settle(*service));
    server.setAnswer(LoopbackHttpServer::answer(401, "{}"));
    // Fails after an earlier connect has succeeded, so username, calendar and token all have to
    // remain those of the first. The new token may reach the keychain only once GitHub has
    // accepted it.
    service->connect(QStringLiteral("other"), QStringLiteral("bad"));
    ASSERT_TRUE(settle(*service));
    EXPECT_EQ(service->status(), QStringLiteral("GitHub rejected this token. Check its access and expiration."));
    EXPECT_EQ(service->username(), QStringLiteral("octo"));
    EXPECT_EQ(service->days().size(), 3);
    ASSERT_EQ(keychain.items().size(), 1);
    EXPECT_EQ(keychain.items().front().secret, QByteArray("good"));
    // A connect failure does not count in the budget.
    EXPECT_EQ(service->budget().failures, 0);
}

TEST_F(GitHubServiceFixture, refreshFollowsTheBudget)
{
    answerCalendar(2);
    auto service = makeService();
    service->connect(QStringLiteral("octo"), QStringLiteral("tok"));
    ASSERT_TRUE(settle(*service));
    const qsizetype afterConnect = server.requests().size();

    // The steps share one service and one clock, so moving one changes those after it. The forced
    // fetch at 10 s succeeds; a second later even force is refused. At 911 s the data is 901 s old
    // and is fetched again, which fails and sets a wait of 60 s: 30 s is too early, 61 s is not.
    // The second failure doubles the wait to 120 s, so 100 s is too early for a plain refresh but
    // not for a forced one. The third makes it 240 s, and the success after 241 s clears the
    // count.
    const struct {
        const char* name;
        qint64 advanceSeconds;
        bool force;
        int answerStatus;
        bool fetches;
        int failuresAfter;
    } steps[] = {
        {"freshAfterConnect", 10, false, 200, false, 0},
        {"forcedWhileFresh", 0, true, 200, true, 0},
        {"forcedRightAgain", 1, true, 200, false, 0},
        {"tickAfterFreshness", 900, false, 500, true, 1},
        {"withinFirstBackOff", 30, false, 200, false, 1},
        {"afterFirstBackOff", 31, false, 500, true, 2},
        {"withinSecondBackOff", 100, false, 200, false, 2},
        {"forcedIgnoresBackOff", 0, true, 500, true, 3},
        {"afterThirdBackOff", 241, false, 200, true, 0},
    };
    for (const auto& step : steps) {
        clock = clock.addSecs(step.advanceSeconds);
        server.setAnswer(LoopbackHttpServer::answer(step.answerStatus, gitHubUserReply(gitHubCalendarJson(2))));
        const qsizetype before = server.requests().size();
        service->refresh(step.force);
        EXPECT_EQ(service->loading(), step.fetches) << step.name;
        ASSERT_TRUE(settle(*service));
        EXPECT_EQ(server.requests().size() - before, step.fetches ? 1 : 0) << step.name;
        EXPECT_EQ(service->budget().failures, step.failuresAfter) << step.name;
        if (step.fetches && step.answerStatus == 500) {
            EXPECT_EQ(service->status(),
                      QStringLiteral("GitHub is unavailable. Your last successful activity remains visible."));
            EXPECT_EQ(service->days().size(), 2); // the last calendar stays
        }
    }
    EXPECT_GT(server.requests().size(), afterConnect);
    EXPECT_EQ(service->status(), QStringLiteral("Up to date"));
}

TEST_F(GitHubServiceFixture, backOffGrowsToItsCap)
{
    defaults.setValue(QStringLiteral("githubUsername"), QStringLiteral("octo"));
    auto service = makeService(); // no token stored: every refresh fails
    // The wait doubles from 60 s with each failure; the fifth would be 960 s and is cut to 900,
    // where it stays.
    const qint64 expected[] = {60, 120, 240, 480, 900, 900};
    for (const qint64 wait : expected) {
        service->refresh(true);
        ASSERT_TRUE(settle(*service));
        EXPECT_EQ(service->status(), QStringLiteral("GitHub rejected this token. Check its access and expiration."));
        ASSERT_TRUE(service->budget().retryAfter.has_value());
        EXPECT_EQ(clock.secsTo(*service->budget().retryAfter), wait);
        // Moves to the end of the wait. Without this the next forced refresh could be refused as
        // too close to the last one, and the failure count would not grow.
        clock = clock.addSecs(wait);
    }
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(GitHubServiceFixture, disconnectDuringAFetchDropsTheLateResult)
{
    answerCalendar(3);
    auto service = makeService();
    service->connect(QStringLiteral("octo"), QStringLiteral("tok"));
    ASSERT_TRUE(settle(*service));
    service->storage()->waitForDone();
    ASSERT_TRUE(QFile::exists(cacheFile));

    server.setAnswer(QByteArray()); // hold the next request
    // A minute's distance from the connect lets the forced refresh through.
    clock = clock.addSecs(60);
    service->refresh(true);
    ASSERT_TRUE(service->loading());
    // The connect sent the first request, so the second is the refresh: disconnect now meets a
    // fetch in flight.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 2; }));
    service->disconnect();
    EXPECT_FALSE(service->loading());
    EXPECT_EQ(service->status(), QStringLiteral("Connect GitHub in Settings"));
    EXPECT_TRUE(service->username().isEmpty());
    EXPECT_TRUE(service->days().isEmpty());
    // Leaves time for a late result, then the calendar is checked again because it must not come
    // back.
    spinFor(100);
    EXPECT_TRUE(service->days().isEmpty());
    service->storage()->waitForDone();
    EXPECT_FALSE(QFile::exists(cacheFile));
    EXPECT_TRUE(keychain.items().isEmpty());
    EXPECT_FALSE(defaults.contains(QStringLiteral("githubUsername")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("githubUseCLI")));
}

TEST_F(GitHubServiceFixture, connectThroughGhAndRefreshChecksTheLogin)
{
    fakeGh("octo-cat", 12);
    auto service = makeService();
    std::optional<bool> finished;
    QObject::connect(service.get(), &GitHubService::cliConnectFinished, [&](bool ok) { finished = ok; });
    service->connectCLI();
    EXPECT_TRUE(service->loading());
    service->connectCLI(); // ignored while loading
    ASSERT_TRUE(settle(*service));
    EXPECT_EQ(finished, true);
    EXPECT_EQ(service->status(), QStringLiteral("Connected with GitHub CLI"));
    EXPECT_EQ(service->username(), QStringLiteral("octo-cat"));
    EXPECT_TRUE(service->usesCLI());
    EXPECT_EQ(service->days().size(), 12);
    EXPECT_EQ(defaults.boolValue(QStringLiteral("githubUseCLI")), true);

    // After 1000 s the calendar is stale, so a plain refresh runs gh again.
    clock = clock.addSecs(1000);
    service->refresh(false);
    ASSERT_TRUE(settle(*service));
    EXPECT_EQ(service->status(), QStringLiteral("Up to date \u00B7 GitHub CLI"));

    // gh now answers for another account. The refresh compares that login with the saved username
    // and keeps the old calendar instead of showing someone else's days. Unlike a failed connect,
    // this counts in the budget.
    fakeGh("someone-else", 5);
    clock = clock.addSecs(1000);
    service->refresh(false);
    ASSERT_TRUE(settle(*service));
    EXPECT_EQ(service->status(), QStringLiteral("GitHub rejected this token. Check its access and expiration."));
    EXPECT_EQ(service->days().size(), 12);
    EXPECT_EQ(service->budget().failures, 1);

    // The login is right again and the reply valid, but gh exits with 1. The clock has not moved
    // since the failed refresh, so this also shows that connectCLI does not wait for the back-off.
    fakeGh("octo-cat", 5, 1);
    service->connectCLI();
    ASSERT_TRUE(settle(*service));
    EXPECT_EQ(finished, false);
    EXPECT_EQ(service->status(), QStringLiteral("GitHub CLI could not load activity. Check gh auth status or try again "
                                                "after the request limit resets."));
    EXPECT_TRUE(service->usesCLI());
    EXPECT_EQ(service->days().size(), 12);
}

TEST_F(GitHubServiceFixture, newConnectEndsTheRunningOne)
{
    server.setAnswer(QByteArray()); // the first connect hangs
    auto service = makeService();
    service->connect(QStringLiteral("first"), QStringLiteral("t1"));
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    answerCalendar(4);
    // The first request is still open and has to be ended here; otherwise a late answer to it
    // could replace the account of the second.
    service->connect(QStringLiteral("second"), QStringLiteral("t2"));
    ASSERT_TRUE(settle(*service));
    EXPECT_EQ(service->username(), QStringLiteral("second"));
    EXPECT_EQ(service->status(), QStringLiteral("Connected"));
    // Refresh and a gh connect do nothing while a task runs.
    server.setAnswer(QByteArray());
    const qsizetype beforeThird = server.requests().size();
    service->connect(QStringLiteral("third"), QStringLiteral("t3"));
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == beforeThird + 1; }));
    // Sixty seconds rule out the spacing of forced refreshes as the reason why nothing happens,
    // which leaves the running connect.
    clock = clock.addSecs(60);
    service->refresh(true);
    service->connectCLI();
    spinFor(50);
    EXPECT_EQ(server.requests().size(), beforeThird + 1);
    EXPECT_TRUE(service->loading());
    // A connect in progress leaves the last good status and username in place. Since stop ends it
    // before an answer comes, the account is still the second one afterwards.
    EXPECT_EQ(service->status(), QStringLiteral("Connected"));
    service->stop();
    EXPECT_FALSE(service->loading());
    EXPECT_EQ(service->username(), QStringLiteral("second"));
}

TEST_F(GitHubServiceFixture, previewTouchesNothing)
{
    // Everything a normal service would pick up is in place: a saved login, a recent cache and a
    // working gh. A preview has to ignore all of it, and its disconnect must leave the file and
    // the defaults as they were.
    defaults.setValue(QStringLiteral("githubUsername"), QStringLiteral("octo"));
    defaults.setValue(QStringLiteral("githubUseCLI"), true);
    writeCache(QStringLiteral("octo"), 4, clock.addSecs(-100));
    fakeGh("octo", 3);
    auto service = makeService(true);
    EXPECT_TRUE(service->username().isEmpty());
    EXPECT_FALSE(service->usesCLI());
    EXPECT_TRUE(service->days().isEmpty());
    service->connect(QStringLiteral("octo"), QStringLiteral("tok"));
    service->connectCLI();
    service->refresh(true);
    service->setActive(true);
    EXPECT_FALSE(service->loading());
    EXPECT_FALSE(service->isActive());
    service->disconnect();
    spinFor(50);
    EXPECT_EQ(server.connections(), 0);
    EXPECT_TRUE(QFile::exists(cacheFile));
    EXPECT_TRUE(defaults.contains(QStringLiteral("githubUsername")));
}

TEST_F(GitHubServiceFixture, activeTimerStartsOnceAndStops)
{
    auto service = makeService();
    service->setActive(true);
    EXPECT_TRUE(service->isActive());
    service->setActive(true);
    EXPECT_TRUE(service->isActive());
    service->setActive(false);
    EXPECT_FALSE(service->isActive());
    service->setActive(true);
    service->stop();
    EXPECT_FALSE(service->isActive());
    // The earlier setActive(false) also ended the timer but is not part of this count.
    EXPECT_EQ(service->stopCount(), 1);
}

} // namespace
