// The agents' session logs as agent activity reads them: whatever bytes a
// line holds, the Claude Code and Codex decoders never crash and keep every
// field within its rules (identifiers of 1 to 160 bytes, project names of at
// most 60 scalars, costs from 0 to 1,000,000). Through the line splitter and
// the session state the log ends in the same state however its bytes are
// split into reads, and the row keeps its rules (never stored as stale, a
// waiting time only while waiting, bounded tables). The same bytes as a
// rollout header give at most a "session_meta" event without a status.

#include "FuzzSupport.h"

#include "agents/AgentActivityEventDecoder.h"
#include "agents/AgentActivityLogParser.h"

#include <QDateTime>

#include <algorithm>

#include <optional>
#include <string_view>

using namespace pierlane;

namespace {

void checkIdentifier(const std::optional<QString>& id)
{
    if (id)
        PIERLANE_FUZZ_CHECK(!id->isEmpty() && id->toUtf8().size() <= AgentActivityEventDecoder::maximumIdentifierBytes);
}

void checkEvent(const std::optional<AgentActivityEvent>& event)
{
    if (!event)
        return;
    PIERLANE_FUZZ_CHECK(!event->name.isEmpty());
    PIERLANE_FUZZ_CHECK(event->status != AgentActivityStatus::stale);
    checkIdentifier(event->sessionID);
    checkIdentifier(event->turnID);
    checkIdentifier(event->eventID);
    checkIdentifier(event->pendingID);
    for (const QString& id : event->resolvedIDs)
        checkIdentifier(id);
    if (event->projectName)
        PIERLANE_FUZZ_CHECK(event->projectName->toUcs4().size() <= AgentActivityEventDecoder::maximumProjectScalars);
    if (event->costUSD)
        PIERLANE_FUZZ_CHECK(*event->costUSD >= 0 && *event->costUSD <= AgentActivityEventDecoder::maximumCostUSD);
    if (event->date)
        PIERLANE_FUZZ_CHECK(event->date->isValid());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte picks the format, a sub-agent's transcript and the
    // limits, the second the size of the reads; the rest is the log.
    const bool dedicatedAgent = data[0] & 2;
    const std::string_view log(reinterpret_cast<const char*>(data + 2), size - 2);
    AgentActivityLineDecoder decoder;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        if (end == std::string_view::npos)
            end = log.size();
        const std::string_view line = log.substr(at, end - at);
        const AgentActivityLineDecoding claude = decoder.decode(line, TokenUsageProvider::claude, dedicatedAgent);
        const AgentActivityLineDecoding codex = decoder.decode(line, TokenUsageProvider::codex, dedicatedAgent);
        PIERLANE_FUZZ_CHECK(claude.isObject == codex.isObject);
        PIERLANE_FUZZ_CHECK(claude.isObject || (!claude.event && !codex.event));
        checkEvent(claude.event);
        checkEvent(codex.event);
        at = end + 1;
    }
    // The same bytes through the line splitter and the session state.
    const TokenUsageProvider provider = (data[0] & 1) ? TokenUsageProvider::claude : TokenUsageProvider::codex;
    const std::optional<QString> agentID =
        dedicatedAgent ? std::optional<QString>(QStringLiteral("5f2")) : std::nullopt;
    const qint64 maximumLineBytes = (data[0] & 4) ? 256 : AgentActivityLogParser::standardMaximumLineBytes;
    const qint64 maximumEvents = (data[0] & 8) ? 2 : AgentActivityState::standardMaximumEvents;
    const size_t chunk = size_t(data[1]) + 1;
    const QByteArray bytes = fuzz::inputBytes(data + 2, size - 2);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'772'355'600'000, Qt::UTC);

    const AgentActivityState first =
        AgentActivityState::fresh(QStringLiteral("row"), provider, agentID, false, maximumEvents);
    AgentActivityLogParser whole(first, maximumLineBytes);
    whole.readHeaderMetadata(bytes.left(AgentActivityHeader::maximumHeaderBytes), now);
    whole.append(bytes, now);
    AgentActivityLogParser pieces(first, maximumLineBytes);
    pieces.readHeaderMetadata(bytes.left(AgentActivityHeader::maximumHeaderBytes), now);
    for (qsizetype from = 0; from < bytes.size(); from += qsizetype(chunk))
        pieces.append(QByteArrayView(bytes).sliced(from, std::min(qsizetype(chunk), bytes.size() - from)), now);
    PIERLANE_FUZZ_CHECK(pieces.state() == whole.state());
    PIERLANE_FUZZ_CHECK(pieces.skippedLines() == whole.skippedLines());
    PIERLANE_FUZZ_CHECK(pieces.partialBytes() == whole.partialBytes());
    PIERLANE_FUZZ_CHECK(pieces.discarding() == whole.discarding());

    const AgentActivityState& state = whole.state();
    const AgentActivitySession& row = state.session;
    PIERLANE_FUZZ_CHECK(row.id == QStringLiteral("row") && row.provider == provider && row.agentID == agentID);
    PIERLANE_FUZZ_CHECK(row.status != AgentActivityStatus::stale);
    if (row.status != AgentActivityStatus::waiting)
        PIERLANE_FUZZ_CHECK(!row.waitingSince);
    PIERLANE_FUZZ_CHECK(row.startedTurns >= 0 && row.completedTurns >= 0);
    PIERLANE_FUZZ_CHECK(row.startedTurns <= maximumEvents && row.completedTurns <= qint64(bytes.size()));
    PIERLANE_FUZZ_CHECK(qint64(state.starts.size()) <= maximumEvents && qint64(state.completions.size()) <= maximumEvents);
    PIERLANE_FUZZ_CHECK(state.pending.size() <= AgentActivityState::maximumPending);
    PIERLANE_FUZZ_CHECK(whole.skippedLines() >= 0 && whole.partialBytes() <= maximumLineBytes);
    checkIdentifier(row.sessionID);
    if (row.projectName)
        PIERLANE_FUZZ_CHECK(row.projectName->toUcs4().size() <= AgentActivityEventDecoder::maximumProjectScalars);
    if (row.recordedCostUSD)
        PIERLANE_FUZZ_CHECK(*row.recordedCostUSD >= 0 && *row.recordedCostUSD <= AgentActivityEventDecoder::maximumCostUSD);
    PIERLANE_FUZZ_CHECK(!row.checkedAt && !row.catchingUp && !row.partialLine && !row.sourceUnavailable);

    if (const std::optional<AgentActivityEvent> header = AgentActivityHeader::decode(bytes)) {
        PIERLANE_FUZZ_CHECK(header->name == QStringLiteral("session_meta") && !header->status);
        checkIdentifier(header->sessionID);
    }
    return 0;
}
