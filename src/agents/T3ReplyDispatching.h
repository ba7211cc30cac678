#pragma once

// What carries one encoded reply command to the local agent host and brings
// back the host's verdict on it. The connector sends each reply through it;
// the WebSocket client implements it, and the connector's tests put a fake in
// its place.

#include "agents/T3ReplyCredential.h"
#include "agents/T3ReplyError.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace pierlane {

// How one dispatch ended: accepted, or the first thing that went wrong.
struct T3ReplyDispatchOutcome {
    enum class Failure {
        none,      // the host accepted the command
        reply,     // the host's answer was a refusal or a defect, or no verdict came: `error` says which
        transport, // the connection could not be opened, failed, was closed early or timed out
        decode,    // a message from the host was no JSON object or array
        cancelled, // the caller cancelled the dispatch
    };

    Failure failure = Failure::none;
    // With Failure::reply: T3ReplyError::rejected or T3ReplyError::unconfirmed.
    std::optional<T3ReplyError> error;
    // What the socket or the JSON parser said, for the log; empty otherwise.
    QString detail;

    bool accepted() const { return failure == Failure::none; }

    static T3ReplyDispatchOutcome acceptance() { return {}; }
    static T3ReplyDispatchOutcome replyFailure(T3ReplyError error) { return {Failure::reply, error, {}}; }
    static T3ReplyDispatchOutcome failed(Failure failure, QString detail) { return {failure, {}, std::move(detail)}; }

    friend bool operator==(const T3ReplyDispatchOutcome&, const T3ReplyDispatchOutcome&) = default;
};

class T3ReplyDispatching {
public:
    using Done = std::function<void(const T3ReplyDispatchOutcome&)>;
    using Cancel = std::function<void()>;

    virtual ~T3ReplyDispatching() = default;

    // Sends `command` (T3ReplyProtocol::dispatch's bytes, whose "id" is
    // `requestID`) to the host of `credential` with its token, and waits for
    // the host's verdict on that request. `done` is called exactly once, on
    // the calling (main) thread, on a later turn of its event loop: never
    // from inside dispatch() or the returned cancel. The returned cancel ends
    // the dispatch with Failure::cancelled; after the outcome it does nothing.
    // A dispatch still pending when its dispatcher is destroyed is abandoned
    // without calling `done`.
    virtual Cancel dispatch(const QByteArray& command, const QString& requestID, const T3ReplyCredential& credential,
                            Done done) = 0;
};

} // namespace pierlane
