#pragma once

// What token usage found for one coding-agent application: the source read,
// its figures and how complete the search and the reading were.

#include "agents/TokenUsageProvider.h"
#include "agents/TokenUsageSnapshot.h"
#include "agents/TokenUsageSource.h"

#include <QString>

#include <optional>

namespace pierlane {

// The latest outcome of one source's reader.
struct TokenUsageLogResult {
    TokenUsageSource source;
    // The last snapshot read; the empty snapshot until the first good read,
    // and kept when a later read fails.
    TokenUsageSnapshot snapshot{};
    std::optional<QString> error{}; // the sentence of the last failed read

    friend bool operator==(const TokenUsageLogResult&, const TokenUsageLogResult&) = default;
};

struct TokenUsageAppSummary {
    TokenUsageProvider provider = TokenUsageProvider::codex;
    std::optional<TokenUsageSource> source{}; // absent when none was chosen or found
    TokenUsageSnapshot snapshot{};
    qint64 fileCount = 0;
    qint64 unreadableFiles = 0;
    qint64 unverifiedFiles = 0; // logs without a session identifier
    qint64 duplicateFiles = 0;
    bool discoveryLimited = false; // discovery stopped at its log limit
    bool discoveryFailed = false;

    // Some logs were left out, unreadable, unverified or repeated, or the
    // reading is incomplete.
    bool isPartial() const
    {
        return discoveryLimited || discoveryFailed || unreadableFiles > 0 || unverifiedFiles > 0
               || duplicateFiles > 0 || snapshot.catchingUp || snapshot.limited || snapshot.skippedLines > 0;
    }

    friend bool operator==(const TokenUsageAppSummary&, const TokenUsageAppSummary&) = default;
};

} // namespace pierlane
