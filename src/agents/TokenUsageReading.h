#pragma once

// How the token usage service polls one source: an incremental reader that
// reads on a worker of its own and answers on the caller's thread with a
// snapshot or a failure.

#include "agents/TokenUsageSnapshot.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace pierlane {

// The reader's own failures, each with the sentence it reports.
enum class TokenUsageReadError { localOnly, unavailable, noLogs, folderLimit, invalidFile };

QString message(TokenUsageReadError error);

// Why a poll returned no snapshot.
struct TokenUsagePollFailure {
    bool cancelled = false;
    // The reader's failure; absent for any other failure (a reader that is not
    // a log reader), which the service reports as "Local log unavailable.".
    std::optional<TokenUsageReadError> error{};

    static TokenUsagePollFailure cancellation() { return {true, std::nullopt}; }
    static TokenUsagePollFailure read(TokenUsageReadError error) { return {false, error}; }

    friend bool operator==(const TokenUsagePollFailure&, const TokenUsagePollFailure&) = default;
};

// The sentence stored for a failed poll: the reader's own failure, or
// "Local log unavailable." for any other.
QString message(const TokenUsagePollFailure& failure);

using TokenUsagePollResult = std::variant<TokenUsageSnapshot, TokenUsagePollFailure>;

// Raised by the caller to stop a poll early; shared between the caller and
// the reader's worker.
using TokenUsageCancelFlag = std::shared_ptr<std::atomic<bool>>;

inline TokenUsageCancelFlag makeTokenUsageCancelFlag()
{
    return std::make_shared<std::atomic<bool>>(false);
}

class TokenUsageReading {
public:
    virtual ~TokenUsageReading() = default;
    // One poll, run one at a time on the reader's worker. `done` is called on
    // the thread that owns the reader; once `cancel` is raised it may instead
    // never be called. A reader destroyed with polls pending calls none of them.
    virtual void poll(TokenUsageCancelFlag cancel, std::function<void(TokenUsagePollResult)> done) = 0;
};

} // namespace pierlane
