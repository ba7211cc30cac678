#pragma once

// The connector's seam for delivering one encoded command to the agent host
// and awaiting the host's verdict on it. Implemented over a WebSocket by the
// host's dispatcher and by fakes in tests.

#include "agents/T3ReplyCredential.h"
#include "agents/T3ReplyFailure.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace pierlane {

class T3ReplyDispatching {
public:
    virtual ~T3ReplyDispatching() = default;

    // Sends `command` (the compact JSON of one request numbered `requestID`)
    // with `credential`, and answers whether the host acknowledged it: true
    // when it accepted it, false when no verdict decided it; a refusal or a
    // lost verdict is a failure (rejected, unconfirmed). Called on the main
    // thread; returns at once; `done` runs exactly once, on the main thread's
    // event loop, unless the dispatcher is destroyed first.
    virtual void dispatch(const QByteArray& command, const QString& requestID, const T3ReplyCredential& credential,
                          std::function<void(T3ReplyAnswer<bool>)> done) = 0;
};

} // namespace pierlane
