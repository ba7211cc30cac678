#pragma once

// How one line of an agent's session log becomes at most one event: Claude
// Code transcript lines and hook records, Codex rollout lines and their
// response items. The decoders are pure: a member of an unexpected shape
// makes only that field absent, or, for the lines the agents write for other
// purposes, gives no event at all.
//
// The line splitter parses each line once and hands over the object; the
// field readers take the member's value (or nothing when it is missing).

#include "agents/AgentActivityModel.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>

namespace simdjson::dom {
class element;
class object;
} // namespace simdjson::dom

namespace pierlane {

namespace AgentActivityEventDecoder {

// Stands in for the identifier of a request that waits for the user without
// one of its own, so that the request still counts as open.
inline constexpr std::string_view unidentifiedRequest = "unidentified-request";

inline constexpr qsizetype maximumIdentifierBytes = 160;
inline constexpr qsizetype maximumDateBytes = 64;
inline constexpr qsizetype maximumProjectPathBytes = 4096;
inline constexpr qsizetype maximumProjectScalars = 60;
inline constexpr double maximumCostUSD = 1'000'000.0;

// The field readers over text. `identifier`: 1 to 160 bytes of letters,
// marks and digits in the Unicode sense, "-", "_", "." and ":". `date`: an
// internet date-time of at most 64 bytes, with or without a fraction.
// `project`: the last component of an absolute path of at most 4096 bytes,
// without control and format characters, cut to 60 scalars.
std::optional<QString> identifier(std::string_view text);
std::optional<QDateTime> date(std::string_view text);
std::optional<QString> project(std::string_view text);
// A finite number from 0 to 1,000,000.
std::optional<double> cost(double value);

// The same readers over a member's JSON value, nothing when it is missing or
// not of the kind they take (a number is never a date).
std::optional<QString> identifier(const simdjson::dom::element* value);
std::optional<QDateTime> date(const simdjson::dom::element* value);
std::optional<QString> project(const simdjson::dom::element* value);
std::optional<double> cost(const simdjson::dom::element* value);

// A Claude Code transcript line; `dedicatedAgent`: the log is a sub-agent's
// own transcript, whose lines are all side-chain lines.
std::optional<AgentActivityEvent> claude(const simdjson::dom::object& line, bool dedicatedAgent);
// A hook record, named by `event`, over the base event `claude` built.
std::optional<AgentActivityEvent> claudeHook(const simdjson::dom::object& object, std::string_view event,
                                             AgentActivityEvent base);
// A Codex rollout line.
std::optional<AgentActivityEvent> codex(const simdjson::dom::object& line);
// The payload of a Codex "response_item" line, dated with its line's time.
std::optional<AgentActivityEvent> codexItem(const simdjson::dom::object& payload,
                                            const std::optional<QDateTime>& time);

} // namespace AgentActivityEventDecoder

// What one log line gave: whether it was a JSON object at all, and its event.
struct AgentActivityLineDecoding {
    bool isObject = false;
    std::optional<AgentActivityEvent> event{};
};

// Parses whole lines and decodes them with the decoder of their log's
// provider, keeping its parser's buffers from one line to the next.
class AgentActivityLineDecoder {
public:
    AgentActivityLineDecoder();
    ~AgentActivityLineDecoder();
    AgentActivityLineDecoder(AgentActivityLineDecoder&&) noexcept;
    AgentActivityLineDecoder& operator=(AgentActivityLineDecoder&&) noexcept;

    // One line without its line feed. `dedicatedAgent` only counts for
    // Claude Code.
    AgentActivityLineDecoding decode(std::string_view line, TokenUsageProvider provider, bool dedicatedAgent);

    // Buffers grown past this by one long line are let go after it, so that
    // one such line does not keep a quarter megabyte per log alive.
    static constexpr size_t keptBufferBytes = 64 * 1024;

private:
    struct Buffers;
    std::unique_ptr<Buffers> m_buffers;
};

namespace AgentActivityHeader {

inline constexpr qsizetype maximumHeaderBytes = 16384;

// The session identity of a Codex rollout from its first bytes (at most
// 16384), found without parsing the whole first line, which can be far
// longer: nothing when the bytes do not begin a "session_meta" record.
std::optional<AgentActivityEvent> decode(QByteArrayView bytes);

} // namespace AgentActivityHeader

} // namespace pierlane
