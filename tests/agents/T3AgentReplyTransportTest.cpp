#include "agents/T3AgentReplyTransport.h"
#include "agents/T3ReplyError.h"
#include "agents/T3ReplyTestConnector.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace pierlane;
using namespace pierlane::t3ReplyTest;

namespace {

AgentReplyDestination thread(const QString& id = QStringLiteral("t3:thread-1"),
                             std::optional<QString> session = QStringLiteral("s-1"),
                             std::optional<QString> agent = std::nullopt)
{
    return AgentReplyDestination{id, TokenUsageProvider::codex, std::move(session), std::move(agent)};
}

std::optional<T3ReplyAnswer<bool>> deliver(T3AgentReplyTransport& transport, const QString& text,
                                           const AgentReplyDestination& destination)
{
    auto answer = std::make_shared<std::optional<T3ReplyAnswer<bool>>>();
    transport.deliver(text, destination, [answer](T3ReplyAnswer<bool> a) { *answer = a; });
    QCoreApplication::processEvents();
    return *answer;
}

std::optional<T3ReplyError> errorOf(const std::optional<T3ReplyAnswer<bool>>& answer)
{
    if (!answer || !std::holds_alternative<T3ReplyFailure>(*answer))
        return std::nullopt;
    return std::get<T3ReplyFailure>(*answer).error;
}

TEST(T3AgentReplyTransport, RefusesWithTargetChangedBeforeTheConnectorIsCalled)
{
    const QString twoBytes = QString::fromUtf8("\xC3\xA9"); // é: two UTF-8 bytes
    struct Case {
        const char* name;
        AgentReplyDestination destination;
        QString text;
    };
    const std::vector<Case> cases = {
        {"another session of the same thread", thread(QStringLiteral("t3:thread-1"), QStringLiteral("s-2")),
         QStringLiteral("hello")},
        {"another thread", thread(QStringLiteral("t3:thread-2")), QStringLiteral("hello")},
        {"spaces and newlines only", thread(), QStringLiteral("  \n\t \r\n")},
        {"empty", thread(), QString()},
        {"16,385 bytes", thread(), QString(16'385, QLatin1Char('a'))},
        {"8,193 two-byte characters", thread(), twoBytes.repeated(8'193)},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.pair(3'600);
        const size_t validations = rig.host->validateCalls.size();
        T3AgentReplyTransport transport(thread(), rig.connector.get());
        EXPECT_EQ(errorOf(deliver(transport, c.text, c.destination)), T3ReplyError::targetChanged) << c.name;
        EXPECT_EQ(rig.host->validateCalls.size(), validations) << c.name;
        EXPECT_TRUE(rig.dispatch->commands.empty()) << c.name;
    }
}

TEST(T3AgentReplyTransport, DestinationsThatAreNoHostThreadCanNeverBeSent)
{
    struct Case {
        const char* name;
        AgentReplyDestination destination;
    };
    const std::vector<Case> cases = {
        {"a log session", thread(QStringLiteral("codex:abc"))},
        {"a sub-agent", thread(QStringLiteral("t3:thread-1"), QStringLiteral("s-1"), QStringLiteral("agent-1"))},
        {"no provider session", thread(QStringLiteral("t3:thread-1"), std::nullopt)},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.pair(3'600);
        T3AgentReplyTransport transport(c.destination, rig.connector.get());
        EXPECT_FALSE(transport.canSend(c.destination)) << c.name;
        EXPECT_EQ(errorOf(deliver(transport, QStringLiteral("hello"), c.destination)), T3ReplyError::targetChanged)
            << c.name;
        EXPECT_TRUE(rig.routing->calls.empty()) << c.name;
    }
}

TEST(T3AgentReplyTransport, PassesTheTextAsGivenUpToTheByteLimit)
{
    const QString twoBytes = QString::fromUtf8("\xC3\xA9");
    struct Case {
        const char* name;
        QString text;
    };
    const std::vector<Case> cases = {
        {"leading blank kept", QStringLiteral(" hello")},
        {"exactly 16,384 bytes", QString(16'384, QLatin1Char('a'))},
        {"8,192 two-byte characters", twoBytes.repeated(8'192)},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.pair(3'600);
        T3AgentReplyTransport transport(thread(), rig.connector.get());
        EXPECT_TRUE(transport.canSend(thread())) << c.name;
        const auto answer = deliver(transport, c.text, thread());
        ASSERT_TRUE(answer) << c.name;
        EXPECT_EQ(std::get<bool>(*answer), true) << c.name;
        ASSERT_EQ(rig.dispatch->commands.size(), 1u) << c.name;
        EXPECT_TRUE(rig.dispatch->commands.front().contains(c.text.toUtf8())) << c.name;
    }
}

TEST(T3AgentReplyTransport, ConnectorGoneOrDownRefusesWithoutAHostCall)
{
    {
        Rig rig;
        rig.pair(3'600);
        T3AgentReplyTransport transport(thread(), rig.connector.get());
        rig.connector->disconnect();
        const size_t calls = rig.host->calls();
        EXPECT_FALSE(transport.canSend(thread()));
        EXPECT_EQ(errorOf(deliver(transport, QStringLiteral("hello"), thread())), T3ReplyError::targetChanged);
        EXPECT_EQ(rig.host->calls(), calls);
    }
    {
        Rig rig;
        rig.pair(3'600);
        T3AgentReplyTransport transport(thread(), rig.connector.get());
        rig.connector.reset();
        EXPECT_FALSE(transport.canSend(thread()));
        EXPECT_EQ(errorOf(deliver(transport, QStringLiteral("hello"), thread())), T3ReplyError::targetChanged);
    }
}

TEST(T3AgentReplyTransport, ConnectorErrorsPassUnchanged)
{
    struct Case {
        const char* name;
        T3ReplyDispatchOutcome dispatched;
        std::optional<T3ReplyError> error;
    };
    using Failure = T3ReplyDispatchOutcome::Failure;
    const std::vector<Case> cases = {
        {"accepted", T3ReplyDispatchOutcome::acceptance(), std::nullopt},
        {"refused", T3ReplyDispatchOutcome::replyFailure(T3ReplyError::rejected), T3ReplyError::rejected},
        {"verdict lost", T3ReplyDispatchOutcome::replyFailure(T3ReplyError::unconfirmed), T3ReplyError::unconfirmed},
        {"connection dropped", T3ReplyDispatchOutcome::failed(Failure::transport, QStringLiteral("closed")),
         std::nullopt},
        {"answer not JSON", T3ReplyDispatchOutcome::failed(Failure::decode, QStringLiteral("bad")), std::nullopt},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.pair(3'600);
        rig.dispatch->outcome = c.dispatched;
        T3AgentReplyTransport transport(thread(), rig.connector.get());
        EXPECT_EQ(errorOf(deliver(transport, QStringLiteral("hello"), thread())), c.error) << c.name;
        EXPECT_EQ(rig.connector->state().phase, T3ReplyConnector::Phase::connected) << c.name;
    }
}

const char* deliveryName(std::optional<AgentReplyDelivery> delivery)
{
    if (!delivery)
        return "none";
    switch (*delivery) {
    case AgentReplyDelivery::accepted: return "accepted";
    case AgentReplyDelivery::refused: return "refused";
    case AgentReplyDelivery::failed: return "failed";
    }
    return "?";
}

// The reply service shows "failed" as "Delivery could not be confirmed" and
// "refused" as "Session did not accept this message.": only the host's "no"
// to a delivered reply may read as the session's refusal.
TEST(T3AgentReplyTransport, OnlyTheHostsNoToADeliveredReplyIsARefusal)
{
    struct Case {
        const char* name;
        T3ReplyAnswer<bool> answer;
        const char* delivery;
    };
    std::vector<Case> cases = {
        {"the host took the reply", true, "accepted"},
        {"the host answered no", false, "refused"},
        {"the connection dropped", T3ReplyFailure::network(QStringLiteral("closed")), "failed"},
        {"the answer was no JSON", T3ReplyFailure::decoding(QStringLiteral("bad")), "failed"},
        {"the connector went away", T3ReplyFailure{std::nullopt, QStringLiteral("released")}, "failed"},
    };
    // Every error of the host's connector, whether the reply left or not.
    for (T3ReplyError error : allCases<T3ReplyError>())
        cases.push_back({"an error of the connector", T3ReplyFailure::refused(error), "failed"});
    for (const Case& c : cases) {
        const QString error = std::holds_alternative<T3ReplyFailure>(c.answer)
                                  && std::get<T3ReplyFailure>(c.answer).error
                                  ? rawValue(*std::get<T3ReplyFailure>(c.answer).error)
                                  : QString();
        EXPECT_STREQ(deliveryName(T3AgentReplyTransport::delivery(c.answer)), c.delivery)
            << c.name << " " << error.toStdString();
    }
}

TEST(T3AgentReplyTransport, RepliesThatNeverLeftOrWereNotConfirmedReachTheServiceAsFailed)
{
    using Failure = T3ReplyDispatchOutcome::Failure;
    struct Case {
        const char* name;
        bool paired;
        AgentReplyDestination destination;
        T3ReplyDispatchOutcome dispatched;
        const char* delivery;
    };
    const std::vector<Case> cases = {
        {"accepted", true, thread(), T3ReplyDispatchOutcome::acceptance(), "accepted"},
        {"another destination", true, thread(QStringLiteral("t3:other")), T3ReplyDispatchOutcome::acceptance(),
         "failed"},
        {"no connection", false, thread(), T3ReplyDispatchOutcome::acceptance(), "failed"},
        {"the host's rejection", true, thread(), T3ReplyDispatchOutcome::replyFailure(T3ReplyError::rejected),
         "failed"},
        {"a verdict that never came", true, thread(),
         T3ReplyDispatchOutcome::replyFailure(T3ReplyError::unconfirmed), "failed"},
        {"a dropped connection", true, thread(),
         T3ReplyDispatchOutcome::failed(Failure::transport, QStringLiteral("closed")), "failed"},
    };
    for (const Case& c : cases) {
        Rig rig;
        if (c.paired)
            rig.pair(3'600);
        rig.dispatch->outcome = c.dispatched;
        T3AgentReplyTransport transport(thread(), rig.connector.get());
        std::optional<AgentReplyDelivery> delivered;
        transport.send(QStringLiteral("hello"), c.destination, [&](AgentReplyDelivery d) { delivered = d; });
        QCoreApplication::processEvents();
        EXPECT_STREQ(deliveryName(delivered), c.delivery) << c.name;
    }
}

} // namespace
