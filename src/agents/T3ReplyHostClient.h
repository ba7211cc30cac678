#pragma once

// The connector's seam for the agent host's HTTP operations: what the host
// says of itself, trading a pairing token for a credential, and asking
// whether a credential is still accepted. Implemented over the network by
// the host's HTTP client and by fakes in tests.

#include "agents/T3ReplyCredential.h"
#include "agents/T3ReplyEndpoint.h"
#include "agents/T3ReplyFailure.h"
#include "agents/T3ReplyHostDescriptor.h"

#include <QString>

#include <functional>
#include <optional>

namespace pierlane {

class T3ReplyHostClient {
public:
    virtual ~T3ReplyHostClient() = default;

    // Each operation is called on the main thread and returns at once; `done`
    // runs exactly once, on the main thread's event loop, unless the client
    // is destroyed first.

    // The host's descriptor at `endpoint`.
    virtual void descriptor(const T3ReplyEndpoint& endpoint,
                            std::function<void(T3ReplyAnswer<T3ReplyHostDescriptor>)> done) = 0;
    // Trades the pairing `token` at `endpoint`, for the environment
    // `environmentID` the descriptor named, for a credential.
    virtual void exchange(const QString& token, const T3ReplyEndpoint& endpoint, const QString& environmentID,
                          std::function<void(T3ReplyAnswer<T3ReplyCredential>)> done) = 0;
    // Nothing when the host accepts `credential`, else why not.
    virtual void validate(const T3ReplyCredential& credential,
                          std::function<void(std::optional<T3ReplyFailure>)> done) = 0;
};

} // namespace pierlane
