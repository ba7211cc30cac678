#pragma once

// The seams of the agent host connector played in memory: a host that answers
// as the test says, a pairing that may be held back, a store, a routing and a
// dispatcher, each recording what it was asked.

#include "agents/T3ReplyConnector.h"
#include "agents/TokenUsageTestClock.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <ostream>
#include <memory>
#include <optional>
#include <vector>

namespace pierlane::t3ReplyTest {

inline T3ReplyHostDescriptor compatibleDescriptor()
{
    return {QStringLiteral("env-1"), 2, {true}};
}

class Host final : public T3ReplyHostClient {
public:
    void descriptor(const T3ReplyEndpoint& endpoint,
                    std::function<void(T3ReplyAnswer<T3ReplyHostDescriptor>)> done) override
    {
        descriptorCalls.push_back(endpoint.absoluteString());
        done(descriptorAnswer);
    }
    void exchange(const QString& token, const T3ReplyEndpoint& endpoint, const QString& environmentID,
                  std::function<void(T3ReplyAnswer<T3ReplyCredential>)> done) override
    {
        exchangeCalls.push_back(token + QLatin1Char('@') + endpoint.absoluteString() + QLatin1Char('/') + environmentID);
        done(exchangeAnswer);
    }
    void validate(const T3ReplyCredential& credential, std::function<void(std::optional<T3ReplyFailure>)> done) override
    {
        validateCalls.push_back(credential.token);
        if (holdValidation) {
            heldValidation = std::move(done);
            return;
        }
        done(validateAnswer);
    }
    size_t calls() const { return descriptorCalls.size() + exchangeCalls.size() + validateCalls.size(); }

    T3ReplyAnswer<T3ReplyHostDescriptor> descriptorAnswer = compatibleDescriptor();
    T3ReplyAnswer<T3ReplyCredential> exchangeAnswer = T3ReplyFailure{};
    std::optional<T3ReplyFailure> validateAnswer;
    bool holdValidation = false;
    std::function<void(std::optional<T3ReplyFailure>)> heldValidation;
    std::vector<QString> descriptorCalls, exchangeCalls, validateCalls;
};

class Pairing final : public T3ReplyPairing {
public:
    struct Request final : T3ReplyPairingRequest {
        void cancel() override { cancelled = true; }
        bool cancelled = false;
    };
    std::shared_ptr<T3ReplyPairingRequest> credential(const T3ReplyEndpoint& endpoint, Handler done) override
    {
        calls.push_back(endpoint.absoluteString());
        lastRequest = std::make_shared<Request>();
        if (hold)
            held = std::move(done);
        else
            done(outcome);
        return lastRequest;
    }
    T3ReplyPairingOutcome outcome{QStringLiteral("pairing-token"), std::nullopt, {}, false};
    bool hold = false;
    Handler held;
    std::shared_ptr<Request> lastRequest;
    std::vector<QString> calls;
};

class Store final : public T3ReplyCredentialStoring {
public:
    std::optional<T3ReplyCredential> load() override
    {
        ++loads;
        if (loadError)
            throw T3ReplyException(*loadError);
        return stored;
    }
    void save(const T3ReplyCredential& credential) override
    {
        if (saveError)
            throw T3ReplyException(*saveError);
        stored = credential;
        ++saves;
    }
    void remove() override
    {
        if (removeError)
            throw T3ReplyException(*removeError);
        stored.reset();
        ++removes;
    }
    bool persistent() const override { return keeps; }
    bool locked() const override { return lockedKeyring; }

    std::optional<T3ReplyCredential> stored;
    std::optional<T3ReplyError> loadError, saveError, removeError;
    bool keeps = true;
    bool lockedKeyring = false;
    int loads = 0, saves = 0, removes = 0;
};

class Routing final : public T3ReplyRouting {
public:
    void verify(const AgentReplyDestination& destination, TokenUsageCancelFlag,
                std::function<void(T3ReplyRoutingResult)> done) override
    {
        calls.push_back(destination.activityID);
        done(answer);
    }
    T3ReplyRoutingResult answer = QStringLiteral("thread-1");
    std::vector<QString> calls;
};

class Dispatch final : public T3ReplyDispatching {
public:
    Cancel dispatch(const QByteArray& command, const QString& requestID, const T3ReplyCredential& credential,
                    Done done) override
    {
        commands.push_back(command);
        requestIDs.push_back(requestID);
        tokens.push_back(credential.token);
        done(outcome);
        return [] {};
    }
    T3ReplyDispatchOutcome outcome = T3ReplyDispatchOutcome::acceptance();
    std::vector<QByteArray> commands;
    std::vector<QString> requestIDs, tokens;
};

// A connector over all five fakes and a clock the test moves.
struct Rig {
    std::shared_ptr<Host> host = std::make_shared<Host>();
    std::shared_ptr<Pairing> pairing = std::make_shared<Pairing>();
    std::shared_ptr<Store> store = std::make_shared<Store>();
    std::shared_ptr<Routing> routing = std::make_shared<Routing>();
    std::shared_ptr<Dispatch> dispatch = std::make_shared<Dispatch>();
    std::shared_ptr<tokenUsageTest::ManualClock> clock = std::make_shared<tokenUsageTest::ManualClock>();
    std::shared_ptr<T3ReplyConnector> connector =
        std::make_shared<T3ReplyConnector>(host, pairing, store, routing, dispatch, clock);

    // A credential for the loopback host that expires `seconds` from the clock's now.
    T3ReplyCredential credential(qint64 seconds, const QString& token = QStringLiteral("access-token")) const
    {
        return {T3ReplyEndpoint(QStringLiteral("http://127.0.0.1:3773")), QStringLiteral("env-1"), token,
                clock->now().addSecs(seconds)};
    }
    // Pairs the connector with a credential good for `seconds`.
    void pair(qint64 seconds)
    {
        host->exchangeAnswer = credential(seconds);
        connector->connect(QStringLiteral("http://127.0.0.1:3773"));
    }
};

} // namespace pierlane::t3ReplyTest

namespace pierlane {

inline void PrintTo(const T3ReplyConnector::State& state, std::ostream* out)
{
    static const char* const phases[] = {"failed", "disconnected", "connecting", "connected"};
    *out << phases[int(state.phase)];
    if (!state.message.isEmpty())
        *out << "(" << state.message.toStdString() << ")";
}

} // namespace pierlane
