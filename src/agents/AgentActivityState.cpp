#include "agents/AgentActivityState.h"

#include <QLocale>

#include <algorithm>

namespace pierlane {

namespace {

// The seconds since 1970 of a date in the shortest form that reads back as
// the same double.
QString secondsKey(const QDateTime& date)
{
    return QString::number(double(date.toMSecsSinceEpoch()) / 1000.0, 'g', QLocale::FloatingPointShortest);
}

} // namespace

AgentActivityState AgentActivityState::fresh(const QString& id, TokenUsageProvider provider,
                                             const std::optional<QString>& agentID, bool historyIsPartial,
                                             qint64 maximumEvents)
{
    AgentActivityState state;
    state.session.id = id;
    state.session.provider = provider;
    state.session.agentID = agentID;
    state.session.status = AgentActivityStatus::unknown;
    state.session.historyIsPartial = historyIsPartial;
    state.maximumEvents = std::clamp<qint64>(maximumEvents, 1, standardMaximumEvents);
    return state;
}

void AgentActivityState::markHistoryBroken()
{
    session.status = AgentActivityStatus::unknown;
    session.waitingSince.reset();
    session.lastEvent.reset();
    session.lastEventAt.reset();
    session.historyIsPartial = true;
}

void AgentActivityState::apply(const AgentActivityEvent& event, const QDateTime& now)
{
    using S = AgentActivityStatus;

    // 1-3: the session's facts.
    if (event.sessionID) {
        if (session.sessionID && *session.sessionID != *event.sessionID) {
            // The log now speaks of another session: nothing known so far
            // holds for it.
            *this = fresh(session.id, session.provider, session.agentID, true, maximumEvents);
        }
        session.sessionID = event.sessionID;
    }
    if (event.projectName)
        session.projectName = event.projectName;
    if (event.costUSD)
        session.recordedCostUSD = event.costUSD;
    if (!event.status)
        return;

    // 5: an event older than the last one is out of date, unless the last
    // one's time lies too far ahead to be trusted.
    if (event.date && session.lastEventAt
        && session.lastEventAt->msecsTo(now) >= -qint64(AgentActivitySession::trustedFutureSeconds * 1000)
        && *event.date < *session.lastEventAt)
        return;

    // 6: turn start.
    if (event.startsTurn) {
        std::optional<QString> key = event.turnID ? event.turnID : event.eventID;
        if (!key && event.date)
            key = secondsKey(*event.date);
        if (!key) {
            session.historyIsPartial = true;
        } else {
            if (starts.contains(*key))
                return;
            if (qint64(starts.size()) < maximumEvents) {
                starts.insert(*key);
                // For Claude Code a further prompt inside an open turn is part of it.
                if (!(session.provider == TokenUsageProvider::claude && turnOpen))
                    ++session.startedTurns;
            } else {
                session.limited = true;
            }
        }
        activeTurn = event.turnID;
        turnOpen = true;
        completedCurrentTurn = false;
    }

    // 7: turn identity and completion.
    if (event.turnID && activeTurn && *activeTurn != *event.turnID && !event.startsTurn)
        return;
    if (event.completesTurn) {
        if (event.turnID) {
            if (completions.contains(*event.turnID))
                return;
            if (qint64(completions.size()) < maximumEvents) {
                completions.insert(*event.turnID);
                ++session.completedTurns;
            } else {
                session.limited = true;
            }
        } else if (!completedCurrentTurn) {
            ++session.completedTurns;
        }
        if (!turnOpen && !completedCurrentTurn)
            session.historyIsPartial = true; // an end seen without its start
        completedCurrentTurn = true;
        turnOpen = false;
    }

    // 8: open requests.
    if (event.clearsPending)
        pending.clear();
    for (const QString& id : event.resolvedIDs)
        pending.remove(id);
    if (event.pendingID) {
        if (pending.size() >= maximumPending) {
            session.limited = true;
            markHistoryBroken();
            return;
        }
        pending.insert(*event.pendingID);
    }

    // 9: status.
    const S previous = session.status;
    switch (*event.status) {
    case S::running:
        if (!event.startsTurn && (previous == S::finished || previous == S::interrupted || previous == S::error))
            return; // late activity does not reopen an ended turn
        if (!pending.isEmpty()) {
            if (previous != S::waiting)
                session.waitingSince = event.date;
            session.status = S::waiting;
        } else {
            session.status = S::running;
            session.waitingSince.reset();
        }
        break;
    case S::waiting:
        if (previous != S::waiting)
            session.waitingSince = event.date;
        session.status = S::waiting;
        break;
    case S::finished:
        session.status = S::finished;
        session.waitingSince.reset();
        break;
    case S::error:
    case S::interrupted:
    case S::unknown:
        session.status = *event.status;
        session.waitingSince.reset();
        turnOpen = false;
        break;
    case S::stale:
        // Never asserted by an event; nothing to fold in.
        return;
    }
    session.lastEvent = event.name;
    session.lastEventAt = event.date;
}

} // namespace pierlane
