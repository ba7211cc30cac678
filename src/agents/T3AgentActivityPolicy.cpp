/*
 * Combines host threads with log sessions, and fills an incomplete host read from an earlier one.
 * Both functions keep no state and work on copies, so the caller holds the last complete read and
 * must call keepLastThreads() before merge() for kept threads to suppress their log duplicates.
 */
#include "agents/T3AgentActivityPolicy.h"

#include "agents/T3AgentActivityReader.h"

#include <QSet>

namespace pierlane {

namespace {

QString hostKey(const AgentActivitySession& session)
{
    // The session identifier must be set. The provider prefix keeps equal identifiers of two
    // providers apart.
    return rawValue(session.provider) + QLatin1Char(':') + *session.sessionID;
}

} // namespace

AgentActivitySnapshot T3AgentActivityPolicy::merge(const AgentActivitySnapshot& logs, const AgentActivitySnapshot& t3)
{
    QSet<QString> hosted;
    for (const AgentActivitySession& thread : t3.sessions) {
        if (thread.sessionID)
            hosted.insert(hostKey(thread));
    }
    AgentActivitySnapshot merged = logs;
    merged.sessions = t3.sessions;
    for (const AgentActivitySession& session : logs.sessions) {
        // A sub-agent's transcript is never a host thread of its own.
        const bool duplicate = !session.agentID && session.sessionID && hosted.contains(hostKey(session));
        if (!duplicate)
            merged.sessions.push_back(session);
    }
    // Host rows come first, so the cut takes log rows from the end: 12 threads and 25 log rows
    // with 3 duplicates make 34, and the last two go.
    const bool cut = merged.sessions.size() > maximumSessions;
    if (cut)
        merged.sessions.resize(maximumSessions);
    merged.discoveryLimited = logs.discoveryLimited || t3.discoveryLimited || cut;
    merged.unavailableSources = logs.unavailableSources + t3.unavailableSources;
    return merged;
}

AgentActivitySnapshot T3AgentActivityPolicy::keepLastThreads(AgentActivitySnapshot incomplete,
                                                             const AgentActivitySnapshot& last, const QDateTime& now)
{
    // No check time means nothing to keep. Exactly 300 s still counts as recent.
    if (!last.checkedAt || last.checkedAt->msecsTo(now) > qint64(keptThreadsSeconds * 1000))
        return incomplete;
    QSet<QString> read;
    for (const AgentActivitySession& thread : incomplete.sessions)
        read.insert(thread.id);
    for (const AgentActivitySession& thread : last.sessions) {
        // Rows just read take their places first; older ones only fill what is left.
        if (qsizetype(incomplete.sessions.size()) == T3AgentActivityReader::maximumSessions)
            break;
        // The fresh row wins over its older copy.
        if (read.contains(thread.id))
            continue;
        AgentActivitySession kept = thread;
        kept.checkedAt = now;
        incomplete.sessions.push_back(std::move(kept));
    }
    incomplete.discoveryLimited = incomplete.discoveryLimited || last.discoveryLimited;
    return incomplete;
}

} // namespace pierlane
