/*
 * Drives a T3ReplyConnector through pairing, restoring, sending, expiring and disconnecting, with
 * a Rig supplying the host, pairing, store, routing, dispatch and clock it works against. A test
 * arranges the answers those parts give, calls the connector, runs settle() so that queued
 * callbacks arrive, then reads the connector's state and the calls the parts recorded. Where a
 * late answer matters, a hold flag parks the callback and the test fires it by hand after a
 * disconnect. Table-driven tests build a new Rig for each row, so recorded calls and counters
 * never carry over from one row to the next.
 */
#include "agents/T3ReplyConnector.h"
#include "agents/T3ReplyError.h"
#include "agents/T3ReplyTestConnector.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <variant>
#include <vector>

using namespace pierlane;
using namespace pierlane::t3ReplyTest;
using Phase = T3ReplyConnector::Phase;

namespace {

// The recorded discovery and pairing calls are compared with this exact text, so the connector has
// to pass the address on in the same spelling.
const QString kAddress = QStringLiteral("http://127.0.0.1:3773");
// The sentence expected when a failure carries no T3ReplyError of its own: a network failure, a
// pairing tool that could not start, or a cancelled pairing.
const QString kGeneric = QStringLiteral("Could not connect to T3 Code. Try again.");

// Delivers queued events in several passes, because a callback run in one pass may post another
// event. processEvents() returns once nothing is pending, so this does not wait for real time to
// go by; timed work moves through rig.clock instead.
void settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// The defaults make a destination that transport() accepts. TransportOnlyForHostThreads changes
// the id's prefix or drops the session to get one that it turns down.
AgentReplyDestination threadDestination(const QString& id = QStringLiteral("t3:thread-1"),
                             std::optional<QString> session = QStringLiteral("s-1"))
{
    return AgentReplyDestination{id, TokenUsageProvider::codex, std::move(session), std::nullopt};
}

// What one send() answered, or nothing while it is pending.
struct Sent {
    std::optional<T3ReplyAnswer<bool>> answer;
    // Empty in three situations: the send is still pending, it succeeded, or it failed without a
    // T3ReplyError. A test that has to tell these apart must look at answer first.
    std::optional<T3ReplyError> error() const
    {
        if (!answer || !std::holds_alternative<T3ReplyFailure>(*answer))
            return std::nullopt;
        return std::get<T3ReplyFailure>(*answer).error;
    }
};

// Returns a copy taken after settle(), so an answer that arrives later does not show in it. A test
// that must act between the call and the answer calls send() itself.
Sent sendThrough(T3ReplyConnector& connector, const QString& text, const AgentReplyDestination& destination)
{
    // Shared with the callback, which may still be held by the connector after this function has
    // returned; a captured reference to a local would dangle then.
    auto sent = std::make_shared<Sent>();
    connector.send(text, destination, [sent](T3ReplyAnswer<bool> answer) { sent->answer = answer; });
    settle();
    return *sent;
}

// The expected sleep is the time left minus thirty seconds, held between 0 and one hour. An hour
// left gives 3,600 - 30 = 3,570 s, thus 3'570'000 ms; a day left is cut to 3'600'000 ms.
TEST(T3ReplyConnectorExpiry, SleepsUntilThirtySecondsBeforeTheExpiryInStepsOfAtMostAnHour)
{
    // Fixed and in UTC, so that neither the date of the run nor the machine's time zone shifts the
    // differences.
    const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    struct Case {
        const char* name;
        QDateTime expiresAt;
        qint64 sleep;
    };
    // The rows around the margin pin it to the millisecond: 30,000 ms left gives 0, and 30,001 ms
    // gives 1. Ten seconds left would come to -20 s and must be raised to 0. An invalid QDateTime
    // also gives 0, so a credential without a usable expiry counts as expired rather than as
    // endless.
    const std::vector<Case> cases = {
        {"long past", now.addSecs(-86'400), 0},
        {"just now", now, 0},
        {"in ten seconds", now.addSecs(10), 0},
        {"in thirty seconds", now.addSecs(30), 0},
        {"in thirty-one seconds", now.addSecs(31), 1'000},
        {"in thirty seconds and a millisecond", now.addMSecs(30'001), 1},
        {"in an hour", now.addSecs(3'600), 3'570'000},
        {"in an hour and thirty seconds", now.addSecs(3'630), 3'600'000},
        {"in a day", now.addDays(1), 3'600'000},
        // 25 days hold more milliseconds than an int: a sleep of the full
        // time left would wrap a QTimer's interval.
        {"in twenty-five days", now.addDays(25), 3'600'000},
        {"in a thousand years", now.addYears(1000), 3'600'000},
        {"at the last moment a credential may name", QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
         3'600'000},
        {"at the first moment a credential may name", QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC), 0},
        {"no moment at all", QDateTime(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(T3ReplyConnector::expirySleepMSecs(now, c.expiresAt), c.sleep) << c.name;
}

// NaN compares false with every number, so a range check phrased as "refuse if too large" would
// let it through. It has its own row beside the two infinities.
TEST(T3ReplyConnectorExpiry, RefusesExpiriesThatNameNoMomentInRange)
{
    const QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    struct Case {
        const char* name;
        double seconds;
        bool accepted;
    };
    // The last row lies just past a 32-bit timer: 2'147'484 s is 2'147'484'000 ms, 353 more than
    // the largest int. It must still be accepted, since expirySleepMSecs() splits long waits into
    // steps.
    const std::vector<Case> cases = {
        {"an hour", 3'600, true},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), false},
        {"infinite", std::numeric_limits<double>::infinity(), false},
        {"minus infinite", -std::numeric_limits<double>::infinity(), false},
        {"beyond the year 9999", 1e300, false},
        {"past the int milliseconds of a timer", 2'147'484.0, true},
    };
    // expiry() is given the current time as well and moment() the number alone, yet both must draw
    // the same line between usable and unusable numbers.
    for (const auto& c : cases) {
        EXPECT_EQ(T3ReplyCredential::expiry(now, c.seconds).has_value(), c.accepted) << c.name;
        EXPECT_EQ(T3ReplyCredential::moment(c.seconds).has_value(), c.accepted) << c.name;
    }
}

// No sleep may be pending here: the expiry timer belongs to a connection, and there is none yet.
TEST(T3ReplyConnector, StartsDisconnectedWithoutCredential)
{
    Rig rig;
    EXPECT_EQ(rig.connector->state().phase, Phase::disconnected);
    EXPECT_FALSE(rig.connector->credential());
    EXPECT_FALSE(rig.connector->isConnected());
    EXPECT_EQ(rig.clock->pendingSleeps(), 0u);
}

TEST(T3ReplyConnector, PairsValidatesSavesAndConnects)
{
    Rig rig;
    int changes = 0;
    // Hooked up before pair(), otherwise the change to connecting would be missed and the count
    // below would be 1.
    QObject::connect(rig.connector.get(), &AgentReplyConnector::stateChanged, [&] { ++changes; });
    rig.pair(3'600);
    EXPECT_EQ(rig.connector->state().phase, Phase::connected);
    EXPECT_TRUE(rig.connector->isConnected());
    EXPECT_EQ(rig.host->descriptorCalls, std::vector<QString>{kAddress});
    EXPECT_EQ(rig.pairing->calls, std::vector<QString>{kAddress});
    // The recorded text joins the pairing token, the address and the environment id, so this one
    // comparison checks that all three reached the exchange.
    EXPECT_EQ(rig.host->exchangeCalls, std::vector<QString>{QStringLiteral("pairing-token@http://127.0.0.1:3773/env-1")});
    EXPECT_EQ(rig.host->validateCalls, std::vector<QString>{QStringLiteral("access-token")});
    ASSERT_TRUE(rig.store->stored);
    EXPECT_EQ(rig.store->stored->token, QStringLiteral("access-token"));
    EXPECT_EQ(rig.store->saves, 1);
    EXPECT_EQ(changes, 2); // connecting, connected
}

// The descriptor has to be judged before the pairing tool runs, so a host that cannot be used
// costs no pairing token and leaves the store untouched.
TEST(T3ReplyConnector, RefusesIncompatibleHostsBeforePairing)
{
    struct Case {
        const char* name;
        std::optional<qint64> version;
        std::optional<bool> resolvesContext;
    };
    // Versions on both sides of 2 are refused, so the check is for equality and not for a minimum.
    // A capability flag that is absent counts the same as one that is off.
    const std::vector<Case> cases = {
        {"no protocol version", std::nullopt, true},
        {"version 1", 1, true},
        {"version 3", 3, true},
        {"no capability flag", 2, std::nullopt},
        {"capability off", 2, false},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.host->descriptorAnswer = T3ReplyHostDescriptor{QStringLiteral("env-1"), c.version, {c.resolvesContext}};
        rig.pair(3'600);
        EXPECT_EQ(rig.connector->state(), T3ReplyConnector::State::failed(message(T3ReplyError::incompatibleHost)))
            << c.name;
        EXPECT_TRUE(rig.pairing->calls.empty()) << c.name;
        EXPECT_EQ(rig.store->saves, 0) << c.name;
    }
}

// The rows follow the order of the steps: address, descriptor, pairing, exchange, validation,
// save. Each one lets the steps before it succeed, so the sentence shown must come from the step
// that failed.
TEST(T3ReplyConnector, FailsEachStepWithItsOwnSentence)
{
    struct Case {
        const char* name;
        std::function<void(Rig&)> arrange;
        QString endpoint;
        QString message;
    };
    const std::vector<Case> cases = {
        {"not a loopback address", [](Rig&) {}, QStringLiteral("http://example.com:3773"),
         message(T3ReplyError::invalidEndpoint)},
        {"host unreachable", [](Rig& rig) { rig.host->descriptorAnswer = T3ReplyFailure::network("refused"); },
         kAddress, kGeneric},
        {"pairing tool gave no token",
         [](Rig& rig) { rig.pairing->outcome = {{}, T3ReplyError::pairingFailed, {}, false}; }, kAddress,
         message(T3ReplyError::pairingFailed)},
        {"pairing tool could not start",
         [](Rig& rig) { rig.pairing->outcome = {{}, std::nullopt, QStringLiteral("No such file"), false}; }, kAddress,
         kGeneric},
        {"pairing cancelled", [](Rig& rig) { rig.pairing->outcome = {{}, std::nullopt, {}, true}; }, kAddress,
         kGeneric},
        {"exchange refused",
         [](Rig& rig) { rig.host->exchangeAnswer = T3ReplyFailure::refused(T3ReplyError::authorizationFailed); }, kAddress,
         message(T3ReplyError::authorizationFailed)},
        {"new credential refused",
         [](Rig& rig) {
             // The loop below calls connect() and not pair(), so the row supplies the credential
             // itself; without it the flow might not get as far as the validation it wants to
             // fail.
             rig.host->exchangeAnswer = rig.credential(3'600);
             rig.host->validateAnswer = T3ReplyFailure::refused(T3ReplyError::authorizationFailed);
         },
         kAddress, message(T3ReplyError::authorizationFailed)},
        {"keychain unwritable",
         [](Rig& rig) {
             // Exchange and validation succeed here, which leaves the save as the step that fails.
             rig.host->exchangeAnswer = rig.credential(3'600);
             rig.store->saveError = T3ReplyError::credentialUnavailable;
         },
         kAddress, message(T3ReplyError::credentialUnavailable)},
    };
    for (const auto& c : cases) {
        Rig rig;
        c.arrange(rig);
        rig.connector->connect(c.endpoint);
        settle();
        EXPECT_EQ(rig.connector->state(), T3ReplyConnector::State::failed(c.message)) << c.name;
        // Holds for the unwritable keychain too: a credential the host has accepted is not kept in
        // memory when it could not be stored.
        EXPECT_FALSE(rig.connector->credential()) << c.name;
        EXPECT_FALSE(rig.connector->isConnected()) << c.name;
        EXPECT_EQ(rig.clock->pendingSleeps(), 0u) << c.name;
    }
}

TEST(T3ReplyConnector, DisconnectWhilePairingWinsOverTheLateToken)
{
    Rig rig;
    // Parks the pairing callback in rig.pairing->held, so the attempt stays open until the test
    // fires it.
    rig.pairing->hold = true;
    // With a usable credential waiting, an attempt that wrongly went on after the disconnect would
    // reach connected and save, and so be noticed.
    rig.host->exchangeAnswer = rig.credential(3'600);
    rig.connector->connect(kAddress);
    // Read without settle(): connect() has to enter connecting before it returns.
    EXPECT_EQ(rig.connector->state().phase, Phase::connecting);
    rig.connector->disconnect();
    EXPECT_EQ(rig.connector->state().phase, Phase::disconnected);
    EXPECT_TRUE(rig.pairing->lastRequest->cancelled);
    // Delivers the token although the request was cancelled, like an answer that was already on
    // its way. Cancelling alone is therefore not enough; the connector must also drop the answer
    // of an attempt that has ended.
    rig.pairing->held(rig.pairing->outcome);
    settle();
    EXPECT_EQ(rig.connector->state().phase, Phase::disconnected);
    EXPECT_TRUE(rig.host->exchangeCalls.empty());
    EXPECT_EQ(rig.store->saves, 0);
}

TEST(T3ReplyConnector, ConnectWhileConnectingIsIgnored)
{
    Rig rig;
    rig.pairing->hold = true;
    rig.connector->connect(kAddress);
    // Another port than kAddress, so a second attempt would leave a different address in the
    // recorded calls.
    rig.connector->connect(QStringLiteral("http://127.0.0.1:4000"));
    EXPECT_EQ(rig.host->descriptorCalls, std::vector<QString>{kAddress});
    EXPECT_EQ(rig.pairing->calls.size(), 1u);
}

TEST(T3ReplyConnector, ExpiryTimerGivesUpTheConnectionThirtySecondsBeforeTheTokenExpires)
{
    struct Case {
        const char* name;
        qint64 lifetime;
        double advanceUntilStillConnected; // 0: already failed at once
        double advanceUntilFailed;
    };
    // The two advances together reach the moment thirty seconds before expiry. For two hours that
    // is 7,200 - 30 = 7,170 s = 3,600 + 3,570; for thirty-one seconds it is 1 s = 0.5 + 0.5. The
    // twenty-five day row moves 24 days, then one more day that runs past the margin.
    const std::vector<Case> cases = {
        {"ten seconds", 10, 0, 0},
        {"thirty-one seconds", 31, 0.5, 0.5},
        {"two hours", 7'200, 3'600, 3'570},
        {"twenty-five days", 25 * 86'400, 24 * 86'400.0, 86'400},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.pair(c.lifetime);
        settle();
        // A ten second lifetime is already inside the margin, so the connection is given up as
        // soon as queued work has run and no clock movement is needed.
        if (c.advanceUntilStillConnected == 0) {
            EXPECT_EQ(rig.connector->state(), T3ReplyConnector::State::failed(message(T3ReplyError::authorizationFailed)))
                << c.name;
            EXPECT_FALSE(rig.connector->credential()) << c.name;
            continue;
        }
        EXPECT_TRUE(rig.connector->isConnected()) << c.name;
        // Move the clock in hour-sized steps, as the timer sleeps.
        for (double left = c.advanceUntilStillConnected; left > 0; left -= 3'600) {
            rig.clock->advance(std::min(left, 3'600.0));
            // Runs after each step so that the timer that woke can start its next sleep before the
            // clock moves again.
            settle();
        }
        EXPECT_EQ(rig.connector->state().phase, Phase::connected) << c.name;
        // Exactly one: after many wakes the timer must have renewed its sleep, without leaving
        // older ones behind.
        EXPECT_EQ(rig.clock->pendingSleeps(), 1u) << c.name;
        for (double left = c.advanceUntilFailed; left > 0; left -= 3'600) {
            rig.clock->advance(std::min(left, 3'600.0));
            settle();
        }
        EXPECT_EQ(rig.connector->state(), T3ReplyConnector::State::failed(message(T3ReplyError::authorizationFailed)))
            << c.name;
        EXPECT_FALSE(rig.connector->isConnected()) << c.name;
        EXPECT_EQ(rig.clock->pendingSleeps(), 0u) << c.name;
    }
}

TEST(T3ReplyConnector, FarFutureExpiryKeepsTheConnectionAndSleepsAnHourAtATime)
{
    Rig rig;
    // Built by hand because the case needs the latest expiry a credential may have, not a lifetime
    // counted from now.
    rig.host->exchangeAnswer = T3ReplyCredential{T3ReplyEndpoint(kAddress), QStringLiteral("env-1"),
                                                 QStringLiteral("access-token"), T3ReplyCredential::latestExpiry()};
    rig.connector->connect(kAddress);
    settle();
    EXPECT_EQ(rig.connector->state().phase, Phase::connected);
    for (int hour = 0; hour < 3; ++hour) {
        // Stops one second short of the hourly wake, then crosses it. The connection must hold on
        // both sides, and the wake must leave a new sleep behind.
        rig.clock->advance(3'599);
        settle();
        EXPECT_EQ(rig.connector->state().phase, Phase::connected) << hour;
        rig.clock->advance(1);
        settle();
        EXPECT_EQ(rig.connector->state().phase, Phase::connected) << hour;
        EXPECT_EQ(rig.clock->pendingSleeps(), 1u) << hour;
    }
}

TEST(T3ReplyConnector, ClockSetForwardIsNoticedWithinTheHour)
{
    Rig rig;
    rig.pair(30 * 86'400);
    settle();
    // The wall clock jumps past the expiry while the timer sleeps.
    rig.clock->m_now = rig.clock->m_now.addDays(31);
    // No timer has fired yet, so isConnected() has to compare the expiry with the clock on each
    // call and cannot rely on the phase alone.
    EXPECT_FALSE(rig.connector->isConnected());
    // One step of an hour suffices because the timer never sleeps longer. A single sleep for the
    // 30 days would leave the state at connected long after the token had expired.
    rig.clock->advance(3'600);
    settle();
    EXPECT_EQ(rig.connector->state(), T3ReplyConnector::State::failed(message(T3ReplyError::authorizationFailed)));
}

TEST(T3ReplyConnector, RestoreValidatesTheStoredCredentialOnlyFromDisconnected)
{
    struct Case {
        const char* name;
        std::function<void(Rig&)> arrange;
        T3ReplyConnector::State state;
        // How often the host was asked. It separates a failure found in the store, with 0 calls,
        // from a refusal by the host, with 1.
        size_t validations;
    };
    const std::vector<Case> cases = {
        {"nothing stored", [](Rig&) {}, {Phase::disconnected, {}}, 0},
        {"accepted", [](Rig& rig) { rig.store->stored = rig.credential(3'600); }, {Phase::connected, {}}, 1},
        {"refused",
         [](Rig& rig) {
             rig.store->stored = rig.credential(3'600);
             rig.host->validateAnswer = T3ReplyFailure::refused(T3ReplyError::authorizationFailed);
         },
         T3ReplyConnector::State::failed(message(T3ReplyError::authorizationFailed)), 1},
        {"keychain unreadable", [](Rig& rig) { rig.store->loadError = T3ReplyError::credentialUnavailable; },
         T3ReplyConnector::State::failed(message(T3ReplyError::credentialUnavailable)), 0},
    };
    for (const auto& c : cases) {
        Rig rig;
        c.arrange(rig);
        rig.connector->restore();
        settle();
        EXPECT_EQ(rig.connector->state(), c.state) << c.name;
        EXPECT_EQ(rig.host->validateCalls.size(), c.validations) << c.name;
        EXPECT_TRUE(rig.pairing->calls.empty()) << c.name;
        // A refused restore keeps the stored entry for the next launch.
        EXPECT_EQ(rig.store->removes, 0) << c.name;
    }
}

TEST(T3ReplyConnector, RestoreWhileFailedOrConnectedDoesNothing)
{
    Rig rig;
    // An unusable address fails inside connect() itself, so the phase is already failed when
    // restore() is called, without a settle().
    rig.connector->connect(QStringLiteral("not an address"));
    rig.store->stored = rig.credential(3'600);
    rig.connector->restore();
    // A good credential lies in the store, so zero loads shows that restore() turned back at the
    // phase check before touching the store.
    EXPECT_EQ(rig.store->loads, 0);
    EXPECT_EQ(rig.connector->state().phase, Phase::failed);
}

TEST(T3ReplyConnector, DisconnectDuringRestoreDropsTheLateVerdict)
{
    Rig rig;
    rig.store->stored = rig.credential(3'600);
    // Keeps the host's verdict back. restore() gets as far as asking for it before it returns, so
    // no settle() is needed ahead of the disconnect.
    rig.host->holdValidation = true;
    rig.connector->restore();
    EXPECT_EQ(rig.connector->state().phase, Phase::connecting);
    rig.connector->disconnect();
    // An empty failure means the credential was accepted. Even this favourable verdict must not
    // bring back a connection the user has ended.
    rig.host->heldValidation(std::nullopt);
    settle();
    EXPECT_EQ(rig.connector->state().phase, Phase::disconnected);
    EXPECT_FALSE(rig.connector->credential());
}

TEST(T3ReplyConnector, DisconnectForgetsThePairingOrFailsWithTheStoresError)
{
    struct Case {
        const char* name;
        std::optional<T3ReplyError> removeError;
        T3ReplyConnector::State state;
    };
    const std::vector<Case> cases = {
        {"removed", std::nullopt, {Phase::disconnected, {}}},
        {"keychain unwritable", T3ReplyError::credentialUnavailable,
         T3ReplyConnector::State::failed(message(T3ReplyError::credentialUnavailable))},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.pair(3'600);
        // Set after pair(), so the error concerns the removal during disconnect() and not the
        // pairing.
        rig.store->removeError = c.removeError;
        rig.connector->disconnect();
        EXPECT_EQ(rig.connector->state(), c.state) << c.name;
        // Applies to both rows: the credential in memory is dropped even when the stored entry
        // could not be removed.
        EXPECT_FALSE(rig.connector->credential()) << c.name;
        EXPECT_EQ(rig.clock->pendingSleeps(), 0u) << c.name;
    }
}

TEST(T3ReplyConnector, SendValidatesRoutesAndDispatchesTheCommand)
{
    Rig rig;
    rig.pair(3'600);
    // The leading space and the trailing newline must reach the host untouched, which the check
    // for the JSON-escaped text below confirms.
    const Sent first = sendThrough(*rig.connector, QStringLiteral(" hello\n"), threadDestination());
    ASSERT_TRUE(first.answer);
    EXPECT_EQ(std::get<bool>(*first.answer), true);
    const Sent second = sendThrough(*rig.connector, QStringLiteral("again"), threadDestination());
    ASSERT_TRUE(second.answer);
    // The pairing's validation, then one before each send's routing.
    EXPECT_EQ(rig.host->validateCalls.size(), 3u);
    // The same thread is looked up for each send, so the connector does not reuse the first route;
    // the thread may have changed in between.
    EXPECT_EQ(rig.routing->calls, (std::vector<QString>{QStringLiteral("t3:thread-1"), QStringLiteral("t3:thread-1")}));
    ASSERT_EQ(rig.dispatch->commands.size(), 2u);
    EXPECT_EQ(rig.dispatch->requestIDs, (std::vector<QString>{QStringLiteral("1"), QStringLiteral("1")}));
    EXPECT_EQ(rig.dispatch->tokens.front(), QStringLiteral("access-token"));
    // fromJson() yields an empty object for anything it cannot parse, so the isEmpty() check at
    // the end proves that the command is a JSON object.
    const QJsonObject request = QJsonDocument::fromJson(rig.dispatch->commands.front()).object();
    const QByteArray compact = rig.dispatch->commands.front();
    EXPECT_TRUE(compact.contains("\" hello\\n\"")) << compact.constData();
    // The quotes are part of the search: "t3:thread-1" would not match, so the prefix must have
    // been taken off the id.
    EXPECT_TRUE(compact.contains("\"thread-1\"")) << compact.constData();
    EXPECT_TRUE(compact.contains("command:pierlane:")) << compact.constData();
    EXPECT_TRUE(compact.contains("message:pierlane:")) << compact.constData();
    EXPECT_NE(rig.dispatch->commands[0], rig.dispatch->commands[1]);
    EXPECT_FALSE(request.isEmpty());
}

// A refused credential ends the connection. The other failures concern one message or one thread
// and leave the connector connected, ready for the next send.
TEST(T3ReplyConnector, SendFailuresAndWhatTheyDoToTheState)
{
    struct Case {
        const char* name;
        std::function<void(Rig&)> arrange;
        std::optional<T3ReplyError> error;
        Phase phase;
        // 0 means the send stopped before the command went out, 1 that it went out and the trouble
        // came afterwards.
        size_t dispatches;
    };
    const std::vector<Case> cases = {
        {"credential refused",
         [](Rig& rig) { rig.host->validateAnswer = T3ReplyFailure::refused(T3ReplyError::authorizationFailed); },
         T3ReplyError::authorizationFailed, Phase::failed, 0},
        {"thread gone", [](Rig& rig) { rig.routing->answer = T3ReplyError::targetChanged; },
         T3ReplyError::targetChanged, Phase::connected, 0},
        {"host database unreadable",
         [](Rig& rig) { rig.routing->answer = AgentActivityPollFailure::read(AgentActivityReadError::unavailable); },
         std::nullopt, Phase::connected, 0},
        {"host refused the command",
         [](Rig& rig) { rig.dispatch->outcome = T3ReplyDispatchOutcome::replyFailure(T3ReplyError::rejected); },
         T3ReplyError::rejected, Phase::connected, 1},
        {"verdict lost",
         [](Rig& rig) { rig.dispatch->outcome = T3ReplyDispatchOutcome::replyFailure(T3ReplyError::unconfirmed); },
         T3ReplyError::unconfirmed, Phase::connected, 1},
        {"connection dropped",
         [](Rig& rig) {
             rig.dispatch->outcome =
                 T3ReplyDispatchOutcome::failed(T3ReplyDispatchOutcome::Failure::transport, QStringLiteral("closed"));
         },
         std::nullopt, Phase::connected, 1},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.pair(3'600);
        // Arranged after pair(), otherwise a refusing host would already make the pairing fail and
        // the send would never get to validation.
        c.arrange(rig);
        const Sent sent = sendThrough(*rig.connector, QStringLiteral("hello"), threadDestination());
        // Checked before error() is compared, because error() is empty for a pending send too and
        // would match the rows that expect no T3ReplyError.
        ASSERT_TRUE(sent.answer) << c.name;
        ASSERT_TRUE(std::holds_alternative<T3ReplyFailure>(*sent.answer)) << c.name;
        EXPECT_EQ(sent.error(), c.error) << c.name;
        EXPECT_EQ(rig.connector->state().phase, c.phase) << c.name;
        EXPECT_EQ(rig.dispatch->commands.size(), c.dispatches) << c.name;
    }
}

TEST(T3ReplyConnector, SendWithoutAUsableConnectionMakesNoHostCall)
{
    struct Case {
        const char* name;
        std::function<void(Rig&)> arrange;
    };
    const std::vector<Case> cases = {
        {"disconnected", [](Rig&) {}},
        {"connecting",
         [](Rig& rig) {
             rig.pairing->hold = true;
             rig.connector->connect(kAddress);
         }},
        {"within thirty seconds of expiry", [](Rig& rig) { rig.pair(29); }},
    };
    for (const auto& c : cases) {
        Rig rig;
        c.arrange(rig);
        // Arranging a row may already call the host, as pairing does, so the count is compared
        // with this baseline and not with zero.
        const size_t before = rig.host->calls();
        const Sent sent = sendThrough(*rig.connector, QStringLiteral("hello"), threadDestination());
        EXPECT_EQ(sent.error(), T3ReplyError::authorizationFailed) << c.name;
        EXPECT_EQ(rig.host->calls(), before) << c.name;
        EXPECT_TRUE(rig.routing->calls.empty()) << c.name;
    }
}

TEST(T3ReplyConnector, DisconnectDuringSendStopsBeforeDispatch)
{
    Rig rig;
    rig.pair(3'600);
    rig.host->holdValidation = true;
    auto sent = std::make_shared<Sent>();
    // Called directly and not through sendThrough(), since the disconnect has to fall between the
    // call and the host's answer.
    rig.connector->send(QStringLiteral("hello"), threadDestination(), [sent](T3ReplyAnswer<bool> answer) { sent->answer = answer; });
    rig.connector->disconnect();
    rig.host->heldValidation(std::nullopt);
    settle();
    // The caller still gets an answer after the disconnect. Dropping the callback would leave the
    // send pending for good.
    EXPECT_EQ(sent->error(), T3ReplyError::authorizationFailed);
    EXPECT_TRUE(rig.dispatch->commands.empty());
    EXPECT_EQ(rig.connector->state().phase, Phase::disconnected);
}

TEST(T3ReplyConnector, TransportOnlyForHostThreads)
{
    Rig rig;
    // The connector is not connected here, so the transport depends on the destination alone: an
    // id with the t3: prefix and a session.
    EXPECT_NE(rig.connector->transport(threadDestination()), nullptr);
    EXPECT_EQ(rig.connector->transport(threadDestination(QStringLiteral("codex:abc"))), nullptr);
    EXPECT_EQ(rig.connector->transport(threadDestination(QStringLiteral("t3:thread-1"), std::nullopt)), nullptr);
}

} // namespace
