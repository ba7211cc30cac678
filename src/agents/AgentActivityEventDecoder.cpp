/*
 * Turns one JSON line of an agent's session log or hook into an activity event: a status, turn
 * marks, the ids of requests that wait or are settled, session, project and cost.
 * AgentActivityLineDecoder::decode parses the line and hands the object to claude or codex by
 * provider; claude passes hook lines on to claudeHook, and codex splits by the outer type into
 * codexItem and codexEventMessage. Ids, dates, paths and costs go through shared bounded checks,
 * and a refused value counts as absent. AgentActivityHeader::decode reads just the head of a log
 * and falls back on HeaderScanner. Elements and string views point into the parser's document, so
 * an event keeps its own Qt copies.
 */
#include "agents/AgentActivityEventDecoder.h"

#include "agents/TokenUsageTimestamp.h"

#include <simdjson.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cmath>
#include <initializer_list>
#include <string>

namespace pierlane {

namespace dom = simdjson::dom;

namespace {

std::optional<dom::element> member(const dom::object& object, std::string_view key)
{
    dom::element value;
    // simdjson's get returns an error code, so a true condition here means there is no such
    // member.
    if (object.at_key(key).get(value))
        return std::nullopt;
    return value;
}

// A member whose value is null counts as present, which matters where the presence of one key
// decides whether another is looked at.
bool has(const dom::object& object, std::string_view key)
{
    return member(object, key).has_value();
}

// The view points into the parser's document and dies with the next parse; copy the text to keep
// it.
std::optional<std::string_view> text(const std::optional<dom::element>& value)
{
    std::string_view out;
    if (!value || value->get_string().get(out))
        return std::nullopt;
    return out;
}

std::optional<std::string_view> textOf(const dom::object& object, std::string_view key)
{
    return text(member(object, key));
}

bool textIs(const dom::object& object, std::string_view key, std::string_view expected)
{
    const std::optional<std::string_view> value = textOf(object, key);
    return value && *value == expected;
}

bool textIsOneOf(const std::optional<std::string_view>& value, std::initializer_list<std::string_view> expected)
{
    if (!value)
        return false;
    for (std::string_view candidate : expected) {
        if (*value == candidate)
            return true;
    }
    return false;
}

// Only the JSON literal true.
bool isTrue(const dom::object& object, std::string_view key)
{
    const std::optional<dom::element> value = member(object, key);
    bool flag = false;
    return value && value->type() == dom::element_type::BOOL && !value->get_bool().get(flag) && flag;
}

std::optional<dom::object> objectOf(const dom::object& object, std::string_view key)
{
    const std::optional<dom::element> value = member(object, key);
    dom::object out;
    if (!value || value->get_object().get(out))
        return std::nullopt;
    return out;
}

// A JSON array whose elements are all objects; anything else is an empty list.
std::vector<dom::object> objectsOf(const dom::object& object, std::string_view key)
{
    std::vector<dom::object> objects;
    const std::optional<dom::element> value = member(object, key);
    dom::array array;
    if (!value || value->get_array().get(array))
        return objects;
    for (dom::element child : array) {
        dom::object item;
        if (child.get_object().get(item))
            return {};
        objects.push_back(item);
    }
    return objects;
}

// The result points into the optional passed in. Calls such as date(pointer(member(...))) work
// because that temporary lives to the end of the full expression; storing the pointer from such a
// call would leave it dangling.
const dom::element* pointer(const std::optional<dom::element>& value)
{
    return value ? &*value : nullptr;
}

std::optional<QString> identifierOf(const dom::object& object, std::string_view key)
{
    const std::optional<dom::element> value = member(object, key);
    return AgentActivityEventDecoder::identifier(pointer(value));
}

// Stands in for the id of a waiting request that has none usable, so that a waiting event still
// carries a pendingID.
QString unidentified()
{
    return QString::fromLatin1(AgentActivityEventDecoder::unidentifiedRequest.data(),
                               qsizetype(AgentActivityEventDecoder::unidentifiedRequest.size()));
}

QString nameOf(std::string_view name)
{
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// Sets the name and status alone and keeps the rest of the event, so callers add turn marks and
// clearsPending afterwards.
AgentActivityEvent statusEvent(AgentActivityEvent event, std::string_view name, AgentActivityStatus status)
{
    event.name = nameOf(name);
    event.status = status;
    return event;
}

// Sorts an "event_msg" payload by its type. Ends and starts of turns clear the pending requests,
// questions and approvals add one, and calls that begin or end settle the one with their id. An
// unlisted type gives no event at all.
std::optional<AgentActivityEvent> codexEventMessage(const dom::object& payload, std::string_view type,
                                                    const std::optional<QDateTime>& date)
{
    using S = AgentActivityStatus;
    AgentActivityEvent event;
    event.name = nameOf(type);
    event.date = date;
    event.turnID = identifierOf(payload, "turn_id");
    // A present "call_id" decides even when its value is refused; "id" is read only when "call_id"
    // is absent.
    const std::optional<QString> callID = has(payload, "call_id") ? identifierOf(payload, "call_id")
                                                                  : identifierOf(payload, "id");
    const std::optional<std::string_view> kind = type;
    if (textIsOneOf(kind, {"task_started", "turn_started"})) {
        event.status = S::running;
        event.startsTurn = true;
        event.clearsPending = true;
    } else if (textIsOneOf(kind, {"task_complete", "turn_complete"})) {
        event.status = S::finished;
        event.completesTurn = true;
        event.clearsPending = true;
    } else if (type == "turn_aborted") {
        event.status = S::interrupted;
        event.clearsPending = true;
    } else if (type == "error") {
        event.status = S::error;
        event.clearsPending = true;
    } else if (textIsOneOf(kind, {"request_user_input", "exec_approval_request", "apply_patch_approval_request",
                                  "request_permissions", "elicitation_request"})) {
        event.status = S::waiting;
        event.pendingID = callID.value_or(unidentified());
    } else if (textIsOneOf(kind, {"exec_command_begin", "patch_apply_begin", "exec_command_end", "patch_apply_end",
                                  "mcp_tool_call_end"})) {
        // A command that begins or ends no longer waits for approval, so its id is reported as
        // resolved. Without a usable id the event still says running but settles nothing.
        event.status = S::running;
        if (callID)
            event.resolvedIDs.append(*callID);
    } else if (textIsOneOf(kind, {"agent_message", "agent_reasoning", "agent_reasoning_section_break",
                                  "exec_command_output_delta", "mcp_tool_call_begin", "web_search_begin",
                                  "web_search_end", "token_count", "stream_error"})) {
        // "stream_error" belongs here and not with "error": the turn goes on and pending requests
        // stay.
        event.status = S::running;
    } else if (textIsOneOf(kind, {"shutdown_complete", "thread_rolled_back"})) {
        event.status = S::unknown;
        event.clearsPending = true;
    } else {
        return std::nullopt;
    }
    return event;
}

} // namespace

namespace AgentActivityEventDecoder {

// Accepts letters, marks and numbers of any script plus "-", "_", "." and ":". For example
// "call_01:a" passes, while "a b" and "a/b" are refused for the blank and the slash. One bad
// character refuses the whole id; nothing is trimmed or replaced.
std::optional<QString> identifier(std::string_view value)
{
    if (value.empty() || qsizetype(value.size()) > maximumIdentifierBytes)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const uint8_t*>(value.data());
    const int32_t length = int32_t(value.size());
    int32_t at = 0;
    while (at < length) {
        UChar32 c = 0;
        // U8_NEXT moves the position past the character it reads and gives a negative value for
        // malformed UTF-8.
        U8_NEXT(bytes, at, length, c);
        if (c < 0)
            return std::nullopt;
        if (c == '-' || c == '_' || c == '.' || c == ':')
            continue;
        if ((U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) == 0)
            return std::nullopt;
    }
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

std::optional<QDateTime> date(std::string_view value)
{
    if (qsizetype(value.size()) > maximumDateBytes)
        return std::nullopt;
    return TokenUsageTimestamp::parse(value);
}

// Gives the last folder of an absolute path: "/home/me/app//" loses its trailing slashes, the last
// "/" left is at index 8, and "app" remains. Relative and overlong paths are refused.
std::optional<QString> project(std::string_view value)
{
    if (value.empty() || value.front() != '/' || qsizetype(value.size()) > maximumProjectPathBytes)
        return std::nullopt;
    while (!value.empty() && value.back() == '/')
        value.remove_suffix(1);
    if (value.empty())
        return std::nullopt; // the root folder names no project
    // The value still begins with "/" here, so rfind finds one and the component is not empty.
    const std::string_view component = value.substr(value.rfind('/') + 1);
    const auto* bytes = reinterpret_cast<const uint8_t*>(component.data());
    const int32_t length = int32_t(component.size());
    std::u32string kept;
    int32_t at = 0;
    // Dropped control and format characters do not count towards the limit, since only kept ones
    // add to the size. Reading stops at the limit, so a long name is cut between code points and
    // not refused.
    while (at < length && qsizetype(kept.size()) < maximumProjectScalars) {
        UChar32 c = 0;
        U8_NEXT(bytes, at, length, c);
        if (c < 0)
            return std::nullopt;
        const int8_t type = u_charType(c);
        if (type == U_CONTROL_CHAR || type == U_FORMAT_CHAR)
            continue;
        kept.push_back(char32_t(c));
    }
    return QString::fromUcs4(kept.data(), qsizetype(kept.size()));
}

// Both bounds are inclusive: 0 is a valid cost, distinct from no cost. Infinity and NaN are
// refused.
std::optional<double> cost(double value)
{
    if (!std::isfinite(value) || value < 0 || value > maximumCostUSD)
        return std::nullopt;
    return value;
}

// This and the other element overloads take a null pointer for an absent member and treat it like
// a value of the wrong type: no result.
std::optional<QString> identifier(const dom::element* value)
{
    std::string_view out;
    if (!value || value->get_string().get(out))
        return std::nullopt;
    return identifier(out);
}

std::optional<QDateTime> date(const dom::element* value)
{
    std::string_view out;
    if (!value || value->get_string().get(out))
        return std::nullopt;
    return date(out);
}

std::optional<QString> project(const dom::element* value)
{
    std::string_view out;
    if (!value || value->get_string().get(out))
        return std::nullopt;
    return project(out);
}

std::optional<double> cost(const dom::element* value)
{
    if (!value)
        return std::nullopt;
    const dom::element_type type = value->type();
    // simdjson types whole numbers as integers, so a cost written as 2 arrives as INT64 and one
    // written as 0.25 as DOUBLE; get_double converts either.
    if (type != dom::element_type::INT64 && type != dom::element_type::UINT64 && type != dom::element_type::DOUBLE)
        return std::nullopt;
    double number = 0;
    if (value->get_double().get(number))
        return std::nullopt;
    return cost(number);
}

// The order of the tests matters: sidechain lines go first, then hooks, then the line types, and
// each branch starts from the shared base fields. A line that matches no branch still returns the
// base when it names a session or project.
std::optional<AgentActivityEvent> claude(const dom::object& line, bool dedicatedAgent)
{
    using S = AgentActivityStatus;
    // Sidechain lines count only when the caller reads a dedicated agent's log; otherwise they
    // give no event, not even their metadata.
    if (!dedicatedAgent && isTrue(line, "isSidechain"))
        return std::nullopt;

    AgentActivityEvent base;
    base.name = QStringLiteral("metadata");
    base.date = date(pointer(member(line, "timestamp")));
    // A present "sessionId" decides, even with a value that is refused.
    base.sessionID = has(line, "sessionId") ? identifierOf(line, "sessionId") : identifierOf(line, "session_id");
    base.projectName = project(pointer(member(line, "cwd")));
    base.eventID = identifierOf(line, "uuid");

    if (const std::optional<std::string_view> hook = textOf(line, "hook_event_name"))
        return claudeHook(line, *hook, std::move(base));

    const std::optional<std::string_view> type = textOf(line, "type");
    const std::optional<dom::object> message = objectOf(line, "message");
    // Comparing an empty optional with a text is false, so a line without a type fails these tests
    // and reaches the end.
    if (type == "user" && message) {
        AgentActivityEvent event = base;
        // Content that is plain text yields an empty list, so the loop finds no tool result and
        // the line is treated as a prompt below.
        for (const dom::object& item : objectsOf(*message, "content")) {
            if (!textIs(item, "type", "tool_result"))
                continue;
            // The status doubles as the mark that a tool result was found. It is set even when the
            // id is refused, so that such a line is not mistaken for a new prompt that starts a
            // turn.
            event.status = S::running;
            if (const std::optional<QString> id = identifierOf(item, "tool_use_id"))
                event.resolvedIDs.append(*id);
        }
        if (event.status) {
            event.name = QStringLiteral("tool_result");
            return event;
        }
        // A meta line keeps its session, project and date but has no status: it starts no turn and
        // clears no pending request.
        if (isTrue(line, "isMeta"))
            return base;
        event = statusEvent(std::move(event), "user", S::running);
        event.startsTurn = true;
        event.clearsPending = true;
        return event;
    }
    if (type == "assistant" && message) {
        AgentActivityEvent event = base;
        // The message's own id replaces the line's "uuid", so lines that carry the same message id
        // give the same event id.
        if (const std::optional<QString> id = identifierOf(*message, "id"))
            event.eventID = id;
        if (isTrue(line, "isApiErrorMessage")) {
            event = statusEvent(std::move(event), "api_error", S::error);
            event.clearsPending = true;
            return event;
        }
        // The question is looked for before the stop reason, because an agent that has asked is
        // waiting whatever reason the message carries. The first question found ends the search.
        for (const dom::object& item : objectsOf(*message, "content")) {
            if (textIs(item, "type", "tool_use") && textIs(item, "name", "AskUserQuestion")) {
                event = statusEvent(std::move(event), "AskUserQuestion", S::waiting);
                event.pendingID = identifierOf(item, "id").value_or(unidentified());
                return event;
            }
        }
        const std::optional<std::string_view> stop = textOf(*message, "stop_reason");
        if (stop == "end_turn") {
            event = statusEvent(std::move(event), "end_turn", S::finished);
            event.completesTurn = true;
            event.clearsPending = true;
            return event;
        }
        // These reasons end the wait for open requests without a completed turn, hence unknown
        // instead of finished.
        if (textIsOneOf(stop, {"max_tokens", "stop_sequence", "refusal"})) {
            event = statusEvent(std::move(event), "assistant", S::unknown);
            event.clearsPending = true;
            return event;
        }
        // Any other stop reason, or none, means the agent is still at work; pending requests are
        // left alone.
        return statusEvent(std::move(event), "assistant", S::running);
    }
    if (type == "system" && textIs(line, "subtype", "turn_duration")) {
        AgentActivityEvent event = statusEvent(base, "turn_duration", S::finished);
        event.completesTurn = true;
        event.clearsPending = true;
        return event;
    }
    if (type == "result") {
        AgentActivityEvent event = base;
        event.name = QStringLiteral("result");
        event.clearsPending = true;
        event.costUSD = cost(pointer(member(line, "total_cost_usd")));
        // The error flag outweighs the subtype: "success" with is_error true gives error, and
        // another subtype without the flag gives unknown. Only "success" without the flag
        // completes the turn.
        const bool isError = isTrue(line, "is_error");
        if (textIs(line, "subtype", "success") && !isError) {
            event.status = S::finished;
            event.completesTurn = true;
        } else {
            event.status = isError ? S::error : S::unknown;
        }
        return event;
    }
    if (base.sessionID || base.projectName)
        return base;
    return std::nullopt;
}

// Works on the base that claude has filled in, so a hook event carries the same session, project,
// date and id as a log line. An unlisted hook gives no event, and its base is dropped with it.
std::optional<AgentActivityEvent> claudeHook(const dom::object& object, std::string_view event,
                                             AgentActivityEvent base)
{
    using S = AgentActivityStatus;
    base.name = nameOf(event);
    const std::optional<QString> tool = identifierOf(object, "tool_use_id");
    const std::optional<std::string_view> name = event;
    if (event == "UserPromptSubmit") {
        base.status = S::running;
        base.startsTurn = true;
        base.clearsPending = true;
    } else if (event == "PermissionRequest"
               || (event == "Notification"
                   && textIsOneOf(textOf(object, "notification_type"), {"permission_prompt", "idle_prompt"}))) {
        base.status = S::waiting;
        base.pendingID = tool.value_or(unidentified());
    } else if (event == "Stop") {
        // With this flag set the stop is no end of the turn: no event results, and nothing is
        // cleared or completed.
        if (isTrue(object, "stop_hook_active"))
            return std::nullopt;
        base.status = S::finished;
        base.completesTurn = true;
        base.clearsPending = true;
    } else if (event == "StopFailure") {
        base.status = S::error;
        base.clearsPending = true;
    } else if (textIsOneOf(name, {"SessionStart", "SessionEnd"})) {
        base.status = S::unknown;
        base.clearsPending = true;
    } else if (textIsOneOf(name, {"PreToolUse", "PostToolUse", "PostToolUseFailure", "PermissionDenied"})) {
        base.status = S::running;
        // These hooks show that the tool call has moved on, so a request waiting under the same id
        // is settled. An id that is missing or refused settles nothing.
        if (tool)
            base.resolvedIDs.append(*tool);
    } else if (textIsOneOf(name, {"PreCompact", "PostCompact", "SubagentStart", "SubagentStop"})) {
        base.status = S::running;
    } else {
        return std::nullopt; // "Notification" of another kind included
    }
    return base;
}

// Both the outer type and an object as payload are required. Only the "session_meta" line names
// session and project; events from the other lines carry neither, so the caller has to remember
// them.
std::optional<AgentActivityEvent> codex(const dom::object& line)
{
    const std::optional<std::string_view> type = textOf(line, "type");
    const std::optional<dom::object> payload = objectOf(line, "payload");
    if (!type || !payload)
        return std::nullopt;
    const std::optional<QDateTime> when = date(pointer(member(line, "timestamp")));
    if (*type == "session_meta") {
        AgentActivityEvent event;
        event.name = QStringLiteral("session_meta");
        event.date = when;
        event.sessionID = identifierOf(*payload, "id");
        event.projectName = project(pointer(member(*payload, "cwd")));
        return event;
    }
    if (*type == "response_item")
        return codexItem(*payload, when);
    if (*type == "event_msg") {
        const std::optional<std::string_view> kind = textOf(*payload, "type");
        if (!kind)
            return std::nullopt;
        return codexEventMessage(*payload, *kind, when);
    }
    return std::nullopt;
}

std::optional<AgentActivityEvent> codexItem(const dom::object& payload, const std::optional<QDateTime>& time)
{
    const std::optional<std::string_view> type = textOf(payload, "type");
    const std::optional<QString> callID = identifierOf(payload, "call_id");
    AgentActivityEvent event;
    event.date = time;
    if (type == "function_call"
        && textIsOneOf(textOf(payload, "name"), {"request_user_input", "functions.request_user_input"})) {
        event.name = QStringLiteral("request_user_input");
        event.status = AgentActivityStatus::waiting;
        event.pendingID = callID.value_or(unidentified());
        return event;
    }
    // An output without a usable "call_id" gives no event, as there is no request it could settle.
    if (type == "function_call_output" && callID) {
        event.name = QStringLiteral("function_call_output");
        event.status = AgentActivityStatus::running;
        event.resolvedIDs.append(*callID);
        return event;
    }
    return std::nullopt;
}

} // namespace AgentActivityEventDecoder

namespace {

// The scan of a rollout header: tokens of the top object and of its payload,
// read in place without parsing the members that follow.
class HeaderScanner {
public:
    explicit HeaderScanner(std::string_view bytes)
        : m_bytes(bytes)
    {
    }

    // Walks the members in order and stops at the first thing it cannot read, keeping what it has.
    // With {"type":"session_meta","payload":{"id":"a1","cwd":"/w/app","x":"cut the scan ends after
    // "cwd" and gives session "a1" and project "app"; the cut text is never reached.
    std::optional<AgentActivityEvent> run()
    {
        skipSpace();
        if (!take('{'))
            return result();
        for (;;) {
            std::string key;
            if (!stringToken(key) || !separator())
                return result();
            if (key == "type") {
                std::string type;
                const bool valid = stringToken(type);
                m_sessionMeta = valid && type == "session_meta";
                if (!valid)
                    return result();
            } else if (key == "payload") {
                skipSpace();
                if (peek('{')) {
                    ++m_at;
                    // The scan never comes back from the payload to the top object, so "type" must
                    // stand before "payload" to be seen.
                    return payload();
                }
                if (!skipScalar())
                    return result();
            } else if (!skipScalar()) {
                return result();
            }
            skipSpace();
            if (!take(','))
                return result();
        }
    }

private:
    std::optional<AgentActivityEvent> payload()
    {
        for (;;) {
            std::string key;
            if (!stringToken(key) || !separator())
                return result();
            if (key == "id" || key == "cwd") {
                std::string value;
                if (!stringToken(value))
                    return result();
                (key == "id" ? m_id : m_cwd) = std::move(value);
            } else if (!skipScalar()) {
                return result();
            }
            // Stops as soon as everything wanted is known, so the members that follow, however
            // long or cut short, do not matter.
            if (m_sessionMeta && m_id && m_cwd)
                return result();
            skipSpace();
            if (!take(','))
                return result();
        }
    }

    // Each failure path ends here too, so a partial header can still give an event with just a
    // session or just a project. It has no date, because the scan skips the time stamp.
    std::optional<AgentActivityEvent> result() const
    {
        if (!m_sessionMeta)
            return std::nullopt;
        AgentActivityEvent event;
        event.name = QStringLiteral("session_meta");
        if (m_id)
            event.sessionID = AgentActivityEventDecoder::identifier(*m_id);
        if (m_cwd)
            event.projectName = AgentActivityEventDecoder::project(*m_cwd);
        return event;
    }

    static bool isSpace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

    void skipSpace()
    {
        while (m_at < m_bytes.size() && isSpace(m_bytes[m_at]))
            ++m_at;
    }

    bool peek(char c) const { return m_at < m_bytes.size() && m_bytes[m_at] == c; }

    bool take(char c)
    {
        if (!peek(c))
            return false;
        ++m_at;
        return true;
    }

    bool separator()
    {
        skipSpace();
        return take(':');
    }

    // A string token from the cursor (after blanks), parsed as JSON for its text.
    bool stringToken(std::string& out)
    {
        skipSpace();
        if (!peek('"'))
            return false;
        size_t end = m_at + 1;
        for (;;) {
            if (end >= m_bytes.size())
                return false;
            // Unsigned, because bytes of non-ASCII text could be negative as plain char and then
            // look like control characters.
            const auto c = static_cast<unsigned char>(m_bytes[end]);
            if (c < 0x20)
                return false;
            if (c == '\\') {
                // Steps over the backslash and the byte behind it, so an escaped quote does not
                // end the token. If that passes the end of the bytes, the size test above refuses
                // the token.
                end += 2;
                continue;
            }
            if (c == '"')
                break;
            ++end;
        }
        const std::string_view token = m_bytes.substr(m_at, end + 1 - m_at);
        std::string_view parsed;
        if (!parseFragment(token, [&](dom::element value) { return !value.get_string().get(parsed); }))
            return false;
        // The parsed text lives in m_parser's buffers and the next fragment overwrites it, so it
        // is copied out now.
        out.assign(parsed);
        m_at = end + 1;
        return true;
    }

    // A string, number or literal: skipped when it is well formed; a nested
    // value cannot be skipped without parsing it.
    bool skipScalar()
    {
        skipSpace();
        if (peek('"')) {
            std::string ignored;
            return stringToken(ignored);
        }
        if (peek('[') || peek('{'))
            return false;
        // A number or literal must be followed by "," or "}". Without one the bytes may have been
        // cut inside it, as 12 from 1234, so it is not taken for complete.
        const size_t end = m_bytes.find_first_of(",}", m_at);
        if (end == std::string_view::npos)
            return false;
        const std::string_view token = m_bytes.substr(m_at, end - m_at);
        if (!parseFragment(token, [](dom::element value) {
                return value.type() != dom::element_type::ARRAY && value.type() != dom::element_type::OBJECT;
            }))
            return false;
        m_at = end;
        return true;
    }

    // Parses a padded copy of the token, since simdjson reads past the end of its input. The check
    // runs while the value is current; anything it hands out is valid only until the next call.
    template <typename Check> bool parseFragment(std::string_view token, Check check)
    {
        const simdjson::padded_string padded(token);
        dom::element value;
        if (m_parser.parse(padded).get(value))
            return false;
        return check(value);
    }

    std::string_view m_bytes;
    // The read position. It only moves forward, and past a token only once that token has been
    // parsed.
    size_t m_at = 0;
    bool m_sessionMeta = false;
    // An empty optional means not read yet, which differs from a member that was read as an empty
    // text.
    std::optional<std::string> m_id;
    std::optional<std::string> m_cwd;
    dom::parser m_parser;
};

} // namespace

// Kept between lines so that decoding a log does not allocate a parser and a copy for each one.
struct AgentActivityLineDecoder::Buffers {
    dom::parser parser;
    std::string line;
};

// These members are defaulted here because Buffers must be a complete type where it is destroyed.
AgentActivityLineDecoder::AgentActivityLineDecoder() = default;
AgentActivityLineDecoder::~AgentActivityLineDecoder() = default;
AgentActivityLineDecoder::AgentActivityLineDecoder(AgentActivityLineDecoder&&) noexcept = default;
AgentActivityLineDecoder& AgentActivityLineDecoder::operator=(AgentActivityLineDecoder&&) noexcept = default;

AgentActivityLineDecoding AgentActivityLineDecoder::decode(std::string_view line, TokenUsageProvider provider,
                                                           bool dedicatedAgent)
{
    // Created on first use, and again after the release at the end of this method.
    if (!m_buffers)
        m_buffers = std::make_unique<Buffers>();
    // simdjson reads a little past the end of its input: the line is parsed
    // from a copy with blank padding behind it.
    std::string& copy = m_buffers->line;
    copy.assign(line);
    copy.append(simdjson::SIMDJSON_PADDING, ' ');
    AgentActivityLineDecoding result;
    dom::object object;
    // The length passed is that of the line without its padding, and false tells simdjson that the
    // padding is already there, so it makes no copy of its own. Invalid JSON and JSON that is no
    // object both leave isObject false.
    if (!m_buffers->parser.parse(copy.data(), line.size(), false).get(object)) {
        result.isObject = true;
        result.event = provider == TokenUsageProvider::claude ? AgentActivityEventDecoder::claude(object, dedicatedAgent)
                                                              : AgentActivityEventDecoder::codex(object);
    }
    // One huge line would otherwise hold its memory for the decoder's lifetime. Releasing here is
    // possible because the result no longer refers to the document.
    if (m_buffers->parser.capacity() > keptBufferBytes || copy.capacity() > keptBufferBytes)
        m_buffers.reset();
    return result;
}

namespace AgentActivityHeader {

// Prefers a full parse of the first line, which also yields the date. When there is no line feed,
// or that line is not a "session_meta" object, the scanner reads what it can from the same bytes.
// Input above the limit is refused outright, not cut.
std::optional<AgentActivityEvent> decode(QByteArrayView bytes)
{
    if (bytes.size() > maximumHeaderBytes)
        return std::nullopt;
    const std::string_view view(bytes.data(), size_t(bytes.size()));
    const size_t feed = view.find('\n');
    if (feed != std::string_view::npos) {
        const simdjson::padded_string line(view.substr(0, feed));
        dom::parser parser;
        dom::object object;
        if (!parser.parse(line).get(object) && textIs(object, "type", "session_meta"))
            return AgentActivityEventDecoder::codex(object);
    }
    return HeaderScanner(view).run();
}

} // namespace AgentActivityHeader

} // namespace pierlane
