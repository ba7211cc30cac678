#pragma once

// Turns the outcomes of one agent's sources into one summary for that agent.
// With a manual source the summary is that source's reading; in automatic
// mode every distinct session is counted once, one file per session is kept
// by a fixed preference, and the summary says what was left out.

#include "agents/TokenUsageAppSummary.h"

#include <vector>

namespace pierlane::TokenUsageAnalytics {

// `logs` holds the outcomes of every provider in the service's source order;
// `limited` and `discoveryFailed` are what the last discovery said about
// `provider`. Pure: the same arguments give the same summary.
TokenUsageAppSummary summarize(TokenUsageProvider provider, const std::vector<TokenUsageLogResult>& logs,
                               bool automatic, bool limited, bool discoveryFailed);

} // namespace pierlane::TokenUsageAnalytics
