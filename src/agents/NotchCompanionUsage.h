#pragma once

// How far the token figures of one coding-agent application can be trusted,
// in words: a short status, one explanatory sentence and whether the status
// needs the user's attention, plus the list of the figures' limits. The
// notch's usage tab and the token-usage views show the same texts, so they
// are worded once, here. Pure functions on the main thread.

#include "agents/TokenUsageAppSummary.h"

#include <QDateTime>
#include <QString>

namespace pierlane::NotchCompanionUsage {

struct State {
    QString title;
    QString detail;
    bool attention = false; // the figures are incomplete, uncertain or old
    friend bool operator==(const State&, const State&) = default;
};

// Seconds after which usage counts as old.
inline constexpr double staleAfterSeconds = 300;

// "Codex" or "Claude Code".
QString providerName(TokenUsageProvider provider);

// `automatic`, `active` and `loading` are the token-usage service's flags:
// sources found automatically, reading while usage is on screen, a discovery
// or read under way.
State state(const TokenUsageAppSummary& app, bool automatic, bool active, bool loading, const QDateTime& now);

// The limits of the figures, one sentence each, starting with the one that
// always applies.
QString coverage(const TokenUsageAppSummary& app);

} // namespace pierlane::NotchCompanionUsage
