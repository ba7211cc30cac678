#pragma once

// Reads a set of token usage sources each to its end, several at a time: the
// logs are independent of each other, so a first read of a large tree of
// session logs is spread over a bounded number of threads. Every source gets a
// reader of its own that is polled until it no longer catches up and is then
// dropped, so at most `threads` readers (each bounded by its byte budget and
// its message table) live at once. The results come back in the order of the
// sources, exactly as reading them one after another would give them, so the
// combination across logs (which keeps a session's first log) is unchanged.
//
// Blocking: the caller runs it off the main thread.

#include "agents/TokenUsageAppSummary.h"
#include "agents/TokenUsageLogReader.h"
#include "agents/TokenUsageSource.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace pierlane {

struct TokenUsagePooledRead {
    // Past four threads a read of a large tree gains little time while every
    // thread holds another reader.
    static constexpr int maximumThreads = 4;

    qint64 byteBudget = TokenUsageLogReader::maximumByteBudget;
    qint64 maximumMessages = TokenUsageLogReader::maximumMessageLimit;
    // At most this many sources are read at once; 0 takes the cores the
    // process may run on, at most `maximumThreads`.
    int threads = 0;
    TokenUsageLogReader::Environment environment{};

    // One result per source, in the order of `sources`; absent once
    // `cancelled` is raised (checked before every poll and inside each).
    std::optional<std::vector<TokenUsageLogResult>> run(const std::vector<TokenUsageSource>& sources,
                                                        const std::atomic<bool>* cancelled = nullptr) const;

    // The same read on the calling thread alone, as the logs were read before
    // the pool: one reader per source, all alive at once and polled in turn
    // until none is catching up. `run` gives the same results.
    std::vector<TokenUsageLogResult> runInTurn(const std::vector<TokenUsageSource>& sources) const;

    // The number of threads `run` uses for `count` sources.
    int threadsFor(size_t count) const;

    // The cores the calling thread may run on, as the system allows it.
    static int allowedCores();
};

} // namespace pierlane
