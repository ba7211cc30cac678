#pragma once

// The values agent activity describes local coding-agent sessions with: the
// status of one session, one listed session, the sessions of one poll, what
// one log line says, and why one log could not be read.

#include "agents/TokenUsageProvider.h"
#include "foundation/RawValue.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace pierlane {

enum class AgentActivityStatus { running, finished, waiting, error, interrupted, unknown, stale };

// Exact, case-sensitive raw values only: "Running" gives no status.
QString rawValue(AgentActivityStatus status);
template <> std::optional<AgentActivityStatus> fromRawValue<AgentActivityStatus>(const QString& raw);
template <> const std::vector<AgentActivityStatus>& allCases<AgentActivityStatus>();

inline size_t qHash(AgentActivityStatus status, size_t seed = 0) noexcept
{
    return ::qHash(rawValue(status), seed);
}

// One listed agent session: one row of a list, identified across polls by `id`.
struct AgentActivitySession {
    enum class Freshness { current, stale, unknown };

    // Every caller evaluates with this stale interval.
    static constexpr double standardStaleAfter = 300.0;
    // A time further than this ahead of now is not trusted.
    static constexpr double trustedFutureSeconds = 60.0;

    QString id;
    TokenUsageProvider provider = TokenUsageProvider::codex;
    std::optional<QString> sessionID{};
    std::optional<QString> agentID{};
    std::optional<QString> projectName{};
    std::optional<QString> appName{};
    AgentActivityStatus status = AgentActivityStatus::unknown; // never stale
    std::optional<QString> lastEvent{};
    std::optional<QDateTime> lastEventAt{};
    std::optional<QDateTime> waitingSince{}; // only while waiting
    bool waitingTimeIsObserved = false;
    std::optional<QDateTime> checkedAt{};
    qint64 startedTurns = 0;
    qint64 completedTurns = 0;
    std::optional<double> recordedCostUSD{};
    bool historyIsPartial = false;
    bool catchingUp = false;
    bool partialLine = false;
    qint64 skippedLines = 0;
    bool limited = false;
    bool sourceUnavailable = false;

    // The status to show at `now`: unknown while the row's reading is in
    // doubt or its time is missing or too far ahead; a running session
    // silent for more than `staleAfter` seconds is stale.
    AgentActivityStatus displayStatus(const QDateTime& now, double staleAfter) const;
    // How current the last event is, whatever the status.
    Freshness freshness(const QDateTime& now, double staleAfter) const;

    friend bool operator==(const AgentActivitySession&, const AgentActivitySession&) = default;
};

QString rawValue(AgentActivitySession::Freshness freshness);
template <>
std::optional<AgentActivitySession::Freshness> fromRawValue<AgentActivitySession::Freshness>(const QString& raw);
template <> const std::vector<AgentActivitySession::Freshness>& allCases<AgentActivitySession::Freshness>();

// The sessions of one poll, in the order their reader produced them.
struct AgentActivitySnapshot {
    std::vector<AgentActivitySession> sessions{};
    std::optional<QDateTime> checkedAt{}; // absent before any poll
    bool discoveryLimited = false;
    qint64 unavailableSources = 0;

    friend bool operator==(const AgentActivitySnapshot&, const AgentActivitySnapshot&) = default;
};

// What one log line says about its session.
struct AgentActivityEvent {
    QString name;
    std::optional<QDateTime> date{};
    std::optional<AgentActivityStatus> status{}; // absent for a line of session facts only
    std::optional<QString> sessionID{};
    std::optional<QString> projectName{};
    std::optional<QString> turnID{};  // Codex
    std::optional<QString> eventID{}; // Claude Code
    bool startsTurn = false;
    bool completesTurn = false;
    std::optional<QString> pendingID{};
    QStringList resolvedIDs{};
    bool clearsPending = false;
    std::optional<double> costUSD{};

    friend bool operator==(const AgentActivityEvent&, const AgentActivityEvent&) = default;
};

enum class AgentActivityReadError { unavailable, invalidSource };

QString rawValue(AgentActivityReadError error);
template <> std::optional<AgentActivityReadError> fromRawValue<AgentActivityReadError>(const QString& raw);
template <> const std::vector<AgentActivityReadError>& allCases<AgentActivityReadError>();
// The user-facing sentence of each failure.
QString message(AgentActivityReadError error);

inline size_t qHash(AgentActivityReadError error, size_t seed = 0) noexcept
{
    return ::qHash(rawValue(error), seed);
}

} // namespace pierlane
