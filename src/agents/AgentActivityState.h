#pragma once

// The state of one agent session as its log's events build it: the listed
// row plus what decides how the next event changes it (turns started and
// completed, requests waiting for the user, the active turn). Fed from the
// middle of a log, it tolerates duplicate, late and foreign events and stays
// bounded however long the log grows.

#include "agents/AgentActivityModel.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>

namespace pierlane {

struct AgentActivityState {
    static constexpr qint64 standardMaximumEvents = 4096;
    static constexpr qsizetype maximumPending = 64;

    AgentActivitySession session;
    qint64 maximumEvents = standardMaximumEvents; // capacity of `starts` and of `completions` each
    QSet<QString> starts;      // keys of the turn starts already seen
    QSet<QString> completions; // turn identifiers of the completions already counted
    QSet<QString> pending;     // requests that wait for the user
    std::optional<QString> activeTurn{};
    bool turnOpen = false;
    bool completedCurrentTurn = false;

    // A new state over the first row of a log: `historyIsPartial` when the
    // reading starts inside the log. `maximumEvents` is held within 1...4096.
    static AgentActivityState fresh(const QString& id, TokenUsageProvider provider,
                                    const std::optional<QString>& agentID, bool historyIsPartial,
                                    qint64 maximumEvents = standardMaximumEvents);

    // Folds one event in; `now` is when it is applied, against which a
    // far-future last event time is distrusted.
    void apply(const AgentActivityEvent& event, const QDateTime& now);

    // What an unusable line or a full request table leaves: no status, no
    // last event, no waiting time, and a history known to be incomplete.
    void markHistoryBroken();

    friend bool operator==(const AgentActivityState&, const AgentActivityState&) = default;
};

} // namespace pierlane
