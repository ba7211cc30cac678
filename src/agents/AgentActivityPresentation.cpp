/*
 * Decides how a polled snapshot appears in a list: which sessions, in what order, with what name
 * and waiting time. Reconciling comes before labelling, because waitingLabel gives nothing for a
 * wait without a start, and reconcile supplies one. No state is kept here, so the caller passes in
 * the previous snapshot. Filtering, ranking and labelling go by displayStatus with one shared
 * threshold rather than by the stored status.
 */
#include "agents/AgentActivityPresentation.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace pierlane {

namespace {

constexpr double staleAfter = AgentActivitySession::standardStaleAfter;
// The longest wait a label shows: a year.
constexpr qint64 labelCapSeconds = 31'536'000;
// How many characters of an identifier a name shows.
constexpr int nameSuffixLength = 6;

// Lower ranks are listed first. It expects the displayed status, so a running session gone silent
// falls from 1 to 4.
int rank(AgentActivityStatus status)
{
    switch (status) {
    case AgentActivityStatus::waiting: return 0;
    case AgentActivityStatus::running: return 1;
    case AgentActivityStatus::error: return 2;
    case AgentActivityStatus::finished: return 3;
    case AgentActivityStatus::interrupted:
    case AgentActivityStatus::unknown:
    case AgentActivityStatus::stale: return 4;
    }
    return 4;
}

bool isActive(AgentActivityStatus status)
{
    return status == AgentActivityStatus::running || status == AgentActivityStatus::waiting;
}

// The first `count` user-perceived characters of `text`.
QString leadingCharacters(const QString& text, int count)
{
    // Cutting at grapheme boundaries keeps surrogate pairs and combining marks whole, which a
    // plain left(count) could split.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int end = 0;
    for (int taken = 0; taken < count; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        // The finder returns -1 past the end; `end` then stays at the last boundary, so a shorter
        // text comes back whole.
        if (next < 0)
            break;
        end = int(next);
    }
    return text.left(end);
}

} // namespace

std::vector<AgentActivitySession> AgentActivityPresentation::sessions(const AgentActivitySnapshot& snapshot,
                                                                      std::optional<TokenUsageProvider> provider,
                                                                      bool activeOnly)
{
    // One moment serves every row, so two sessions are never judged against different clocks.
    const QDateTime now = snapshot.checkedAt.value_or(QDateTime::currentDateTimeUtc());
    struct Row {
        // Points into `snapshot`, which stays unchanged until the rows are copied out below.
        const AgentActivitySession* session;
        int rank;
    };
    std::vector<Row> rows;
    rows.reserve(snapshot.sessions.size());
    for (const AgentActivitySession& session : snapshot.sessions) {
        if (provider && session.provider != *provider)
            continue;
        const AgentActivityStatus shown = session.displayStatus(now, staleAfter);
        if (activeOnly && !isActive(shown))
            continue;
        // The rank is stored so that sorting need not work out the displayed status at each
        // comparison.
        rows.push_back({&session, rank(shown)});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        const auto& aTime = a.session->lastEventAt;
        const auto& bTime = b.session->lastEventAt;
        // Two missing times count as equal, so the id decides between them; without this the
        // comparison would claim each comes before the other or leave their order to the input.
        const bool sameTime = (!aTime && !bTime) || (aTime && bTime && *aTime == *bTime);
        if (!sameTime) {
            // A missing time counts as the distant past.
            if (!aTime || !bTime)
                return bool(aTime);
            return *aTime > *bTime;
        }
        return a.session->id < b.session->id;
    });
    std::vector<AgentActivitySession> listed;
    listed.reserve(rows.size());
    // The copies keep their stored status, so a silent session ranked as stale still says running
    // in that field.
    for (const Row& row : rows)
        listed.push_back(*row.session);
    return listed;
}

// Works as a chain: pass the previous reconciled result, not the raw snapshot, or an observed
// start is lost. If polls at 10:00:00 and 10:00:15 both see an undated wait, the second keeps
// 10:00:00.
AgentActivitySnapshot AgentActivityPresentation::reconcile(const AgentActivitySnapshot& snapshot,
                                                           const AgentActivitySnapshot& previous)
{
    AgentActivitySnapshot result = snapshot;
    for (AgentActivitySession& session : result.sessions) {
        if (session.status != AgentActivityStatus::waiting || session.waitingSince)
            continue;
        const auto earlier = std::find_if(previous.sessions.begin(), previous.sessions.end(),
                                          [&session](const AgentActivitySession& old) {
                                              // The id alone is not enough: a different session or
                                              // sub-agent under the same id must not inherit the
                                              // old wait. Two absent identifiers compare equal.
                                              return old.id == session.id && old.provider == session.provider
                                                     && old.sessionID == session.sessionID
                                                     && old.agentID == session.agentID;
                                          });
        if (earlier != previous.sessions.end() && earlier->status == AgentActivityStatus::waiting
            && earlier->waitingSince) {
            session.waitingSince = earlier->waitingSince;
            // The flag travels with the date, so a start that was logged earlier is not turned
            // into an observed one.
            session.waitingTimeIsObserved = earlier->waitingTimeIsObserved;
        } else {
            // The log gave no start: the wait began no later than this poll.
            session.waitingSince = snapshot.checkedAt;
            session.waitingTimeIsObserved = true;
        }
    }
    return result;
}

std::optional<QString> AgentActivityPresentation::waitingLabel(const AgentActivitySession& session,
                                                               const QDateTime& now)
{
    if (session.displayStatus(now, staleAfter) != AgentActivityStatus::waiting || session.sourceUnavailable
        || !session.waitingSince || !session.waitingSince->isValid())
        return std::nullopt;
    const qint64 elapsedMs = session.waitingSince->msecsTo(now);
    // A start even slightly ahead of `now` gives no label, unlike the event time, which may lie up
    // to 60 s ahead.
    if (elapsedMs < 0)
        return std::nullopt;
    // Whole seconds, rounded down. The cap reads "8760h 0m".
    const qint64 elapsed = std::min(elapsedMs / 1000, labelCapSeconds);
    QString text;
    // 42 gives "42s", 303 gives "5m 3s", and 7265 gives "2h 1m", since 7265 % 3600 is 65 and 65 /
    // 60 is 1.
    if (elapsed < 60)
        text = QString::number(elapsed) + QLatin1Char('s');
    else if (elapsed < 3600)
        text = QString::number(elapsed / 60) + QStringLiteral("m ") + QString::number(elapsed % 60) + QLatin1Char('s');
    else
        text = QString::number(elapsed / 3600) + QStringLiteral("h ") + QString::number(elapsed % 3600 / 60)
               + QLatin1Char('m');
    // Prefixes "≥", because an observed start is only the latest the wait can have begun.
    if (session.waitingTimeIsObserved)
        text.prepend(QChar(0x2265));
    return text;
}

QString AgentActivityPresentation::name(const AgentActivitySession& session)
{
    const QString base = session.projectName.value_or(QStringLiteral("Agent"));
    // Binds to the session's own field without a copy. The sub-agent comes first, so that several
    // agents of one session get different names.
    const std::optional<QString>& suffix = session.agentID ? session.agentID : session.sessionID;
    if (!suffix)
        return base;
    // Project "demo" with agent "a1b2c3d4" gives "demo · a1b2c3".
    return base + QStringLiteral(" \u00b7 ") + leadingCharacters(*suffix, nameSuffixLength);
}

} // namespace pierlane
