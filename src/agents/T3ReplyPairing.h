#pragma once

// How the reply connector obtains a pairing token from the local agent host:
// the connector's seam, implemented over the host's command-line tool by
// T3ReplyCLIPairing and by fakes in tests.

#include "agents/T3ReplyEndpoint.h"
#include "agents/T3ReplyError.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

// How one pairing ended: a token, a connector failure, a launch the system
// refused, or a cancel.
struct T3ReplyPairingOutcome {
    // The pairing token; held in memory only, never written, logged or shown.
    QString token;
    // pairingFailed or invalidEndpoint.
    std::optional<T3ReplyError> error;
    // The system's reason when it refused to start the tool, unchanged.
    QString launchError;
    bool cancelled = false;

    bool succeeded() const { return !token.isEmpty() && !error && launchError.isEmpty() && !cancelled; }
};

// One pairing under way.
class T3ReplyPairingRequest {
public:
    virtual ~T3ReplyPairingRequest() = default;
    // The result is dropped and the request answers `cancelled` once the tool
    // has ended; the tool itself is left to end (at the latest by its
    // deadline).
    virtual void cancel() = 0;
};

class T3ReplyPairing {
public:
    using Handler = std::function<void(T3ReplyPairingOutcome)>;

    virtual ~T3ReplyPairing() = default;

    // Asks for a pairing token for `endpoint`, the address the user chose.
    // Returns at once; `done` runs exactly once, on the main thread's event
    // loop, unless the pairing object is destroyed first.
    virtual std::shared_ptr<T3ReplyPairingRequest> credential(const T3ReplyEndpoint& endpoint, Handler done) = 0;
};

} // namespace pierlane
