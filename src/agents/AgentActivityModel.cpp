/*
 * Maps three enums to and from fixed words and judges how far a session's last event can be relied
 * on at a given moment. Each enum has a rawValue switch and an allCases list, and fromRawValue
 * searches that list through matchRawValue, so the two must be extended together. displayStatus
 * and freshness are pure functions of the session, the caller's clock and a threshold in seconds.
 */
#include "agents/AgentActivityModel.h"

namespace pierlane {

namespace {

// Seconds from `then` to `now`, to the millisecond the dates carry;
// negative when `then` lies ahead.
double secondsBetween(const QDateTime& then, const QDateTime& now)
{
    // Dividing as a double keeps the fraction: 300,001 ms gives 300.001, which already exceeds a
    // limit of 300.
    return static_cast<double>(then.msecsTo(now)) / 1000.0;
}

// Reverses rawValue by comparing `raw` with the word of each listed case. A value left out of
// allCases can be written but never read back.
template <typename E> std::optional<E> matchRawValue(const QString& raw)
{
    for (E value : allCases<E>()) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}

} // namespace

QString rawValue(AgentActivityStatus status)
{
    // There is no default branch, so compilers that warn about unhandled enumerators point here
    // when a status is added.
    switch (status) {
    case AgentActivityStatus::running: return QStringLiteral("running");
    case AgentActivityStatus::finished: return QStringLiteral("finished");
    case AgentActivityStatus::waiting: return QStringLiteral("waiting");
    case AgentActivityStatus::error: return QStringLiteral("error");
    case AgentActivityStatus::interrupted: return QStringLiteral("interrupted");
    case AgentActivityStatus::unknown: return QStringLiteral("unknown");
    case AgentActivityStatus::stale: return QStringLiteral("stale");
    }
    return {};
}

template <> std::optional<AgentActivityStatus> fromRawValue<AgentActivityStatus>(const QString& raw)
{
    return matchRawValue<AgentActivityStatus>(raw);
}

template <> const std::vector<AgentActivityStatus>& allCases<AgentActivityStatus>()
{
    // Built once on the first call and kept for the rest of the run, so callers may hold on to the
    // returned reference.
    static const std::vector<AgentActivityStatus> cases{
        AgentActivityStatus::running, AgentActivityStatus::finished,    AgentActivityStatus::waiting,
        AgentActivityStatus::error,   AgentActivityStatus::interrupted, AgentActivityStatus::unknown,
        AgentActivityStatus::stale,
    };
    return cases;
}

AgentActivityStatus AgentActivitySession::displayStatus(const QDateTime& now, double staleAfter) const
{
    if (status == AgentActivityStatus::unknown)
        return AgentActivityStatus::unknown;
    // Any one of these flags hides the recorded status, even finished or error.
    if (sourceUnavailable || catchingUp || partialLine)
        return AgentActivityStatus::unknown;
    // The optional may hold an invalid date, so both tests must pass before an age is computed.
    if (!lastEventAt || !lastEventAt->isValid())
        return AgentActivityStatus::unknown;
    const double age = secondsBetween(*lastEventAt, now);
    // An event 61 s ahead has age -61 and gives unknown; one exactly 60 s ahead is still accepted.
    if (-age > trustedFutureSeconds)
        return AgentActivityStatus::unknown;
    // Only running ages. With a limit of 300, a running session turns stale at 300.001 s, while
    // one waiting for an hour stays waiting.
    if (status == AgentActivityStatus::running && age > staleAfter)
        return AgentActivityStatus::stale;
    return status;
}

// Applies the same doubts as displayStatus but ignores the status: a finished session silent for
// 301 s is stale here with a limit of 300, yet still displays as finished. Keep the shared checks
// of both methods in step.
AgentActivitySession::Freshness AgentActivitySession::freshness(const QDateTime& now, double staleAfter) const
{
    if (sourceUnavailable || catchingUp || partialLine)
        return Freshness::unknown;
    if (!lastEventAt || !lastEventAt->isValid())
        return Freshness::unknown;
    const double age = secondsBetween(*lastEventAt, now);
    if (-age > trustedFutureSeconds)
        return Freshness::unknown;
    if (age > staleAfter)
        return Freshness::stale;
    return Freshness::current;
}

QString rawValue(AgentActivitySession::Freshness freshness)
{
    switch (freshness) {
    case AgentActivitySession::Freshness::current: return QStringLiteral("current");
    case AgentActivitySession::Freshness::stale: return QStringLiteral("stale");
    case AgentActivitySession::Freshness::unknown: return QStringLiteral("unknown");
    }
    return {};
}

template <>
std::optional<AgentActivitySession::Freshness> fromRawValue<AgentActivitySession::Freshness>(const QString& raw)
{
    return matchRawValue<AgentActivitySession::Freshness>(raw);
}

template <> const std::vector<AgentActivitySession::Freshness>& allCases<AgentActivitySession::Freshness>()
{
    static const std::vector<AgentActivitySession::Freshness> cases{
        AgentActivitySession::Freshness::current, AgentActivitySession::Freshness::stale,
        AgentActivitySession::Freshness::unknown};
    return cases;
}

// Gives the stable word that fromRawValue accepts; message() gives the text for people, which
// cannot be parsed back.
QString rawValue(AgentActivityReadError error)
{
    switch (error) {
    case AgentActivityReadError::unavailable: return QStringLiteral("unavailable");
    case AgentActivityReadError::invalidSource: return QStringLiteral("invalidSource");
    }
    return {};
}

template <> std::optional<AgentActivityReadError> fromRawValue<AgentActivityReadError>(const QString& raw)
{
    return matchRawValue<AgentActivityReadError>(raw);
}

template <> const std::vector<AgentActivityReadError>& allCases<AgentActivityReadError>()
{
    static const std::vector<AgentActivityReadError> cases{AgentActivityReadError::unavailable,
                                                           AgentActivityReadError::invalidSource};
    return cases;
}

QString message(AgentActivityReadError error)
{
    switch (error) {
    case AgentActivityReadError::unavailable: return QStringLiteral("Agent logs unavailable. Check local file access.");
    case AgentActivityReadError::invalidSource:
        return QStringLiteral("Agent activity requires a regular local JSONL session log.");
    }
    return {};
}

} // namespace pierlane
