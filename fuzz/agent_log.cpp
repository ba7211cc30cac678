// The agents' session logs as agent activity decodes them: whatever bytes a
// line holds, the Claude Code and Codex decoders never crash and keep every
// field within its rules (identifiers of 1 to 160 bytes, project names of at
// most 60 scalars, costs from 0 to 1,000,000, a status only with a name). The
// same bytes as a rollout header give at most a "session_meta" event without
// a status.

#include "FuzzSupport.h"

#include "agents/AgentActivityEventDecoder.h"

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
    // The first byte picks a sub-agent's transcript, the rest is the log.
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
    if (const std::optional<AgentActivityEvent> header = AgentActivityHeader::decode(fuzz::inputBytes(data + 2, size - 2))) {
        PIERLANE_FUZZ_CHECK(header->name == QStringLiteral("session_meta") && !header->status);
        checkIdentifier(header->sessionID);
    }
    return 0;
}
