#include "agents/TokenUsageLogParser.h"

#include "agents/TokenUsageTimestamp.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <limits>

namespace pierlane {

namespace od = simdjson::ondemand;

namespace {

constexpr qint64 maximumFieldValue = 1'000'000'000'000;
constexpr qsizetype maximumHourlyPoints = 48;
constexpr qint64 hourLength = 3600;
// The line buffer keeps this much room between polls; one huge line does not
// keep a megabyte per log alive.
constexpr size_t keptLineCapacity = 64 * 1024;

static_assert(TokenUsageLogParser::readablePadding >= simdjson::SIMDJSON_PADDING);

} // namespace

// The records of one log line, as far as token usage reads them.
namespace tokenLogRecords {

// The usage keys, in one table so that the range check covers all eight.
enum Field : int {
    inputTokens,
    outputTokens,
    totalTokens,
    cachedInputTokens,
    cacheWriteInputTokens,
    reasoningOutputTokens,
    cacheReadInputTokens,
    cacheCreationInputTokens,
    fieldCount
};
constexpr std::array<std::string_view, fieldCount> fieldKeys{
    "input_tokens",          "output_tokens",           "total_tokens",           "cached_input_tokens",
    "cache_write_input_tokens", "reasoning_output_tokens", "cache_read_input_tokens", "cache_creation_input_tokens",
};

using Fields = std::array<std::optional<qint64>, fieldCount>;

struct Payload {
    std::optional<std::string> type, id, sessionID;
    bool hasInfo = false;
    std::optional<Fields> totalTokenUsage;
};

struct Message {
    std::optional<std::string> id, role;
    std::optional<Fields> usage;
};

struct Event {
    std::optional<std::string> type, timestamp, sessionId;
    std::optional<Payload> payload;
    std::optional<Message> message;
    std::optional<bool> isSidechain;
};


struct Bill {
    std::optional<std::string> sessionID;
    std::optional<TokenUsageDecimal> totalCostUSD;
};

// Strict decoding: a known key that is present with a value of the wrong JSON
// type fails the whole record; JSON null counts as absent; other keys are
// passed over.
bool isNull(od::value& value, bool& null)
{
    od::json_type type;
    if (value.type().get(type))
        return false;
    null = type == od::json_type::null;
    if (null) {
        bool isNullValue = false;
        // Consumes the atom and checks that it really is "null".
        if (value.is_null().get(isNullValue) || !isNullValue)
            return false;
    }
    return true;
}

bool decodeString(od::value& value, std::optional<std::string>& out)
{
    bool null = false;
    if (!isNull(value, null))
        return false;
    if (null) {
        out.reset();
        return true;
    }
    std::string_view text;
    if (value.get_string().get(text))
        return false;
    out = std::string(text);
    return true;
}

bool decodeBool(od::value& value, std::optional<bool>& out)
{
    bool null = false;
    if (!isNull(value, null))
        return false;
    if (null) {
        out.reset();
        return true;
    }
    bool flag = false;
    if (value.get_bool().get(flag))
        return false;
    out = flag;
    return true;
}

// Hands every member of `object` to `member`, which returns false for a
// wrong type; false at the first member that fails.
template <typename Member> bool visitMembers(od::object& object, Member member)
{
    for (auto field : object) {
        std::string_view key;
        if (field.unescaped_key().get(key))
            return false;
        od::value inner;
        if (field.value().get(inner))
            return false;
        if (!member(key, inner))
            return false;
    }
    return true;
}

// Visits every member of an object value (or reports that it is absent);
// `member` returns false for a wrong type.
template <typename Member> bool forEachMember(od::value& value, bool& present, Member member)
{
    bool null = false;
    if (!isNull(value, null))
        return false;
    present = !null;
    if (null)
        return true;
    od::object object;
    if (value.get_object().get(object))
        return false;
    return visitMembers(object, member);
}

// Decodes an object value member by member into a `T` (`member` fills it),
// setting `out` to it, or to nothing when the value is null.
template <typename T, typename Member> bool decodeObject(od::value& value, std::optional<T>& out, Member member)
{
    T decoded{};
    bool present = false;
    if (!forEachMember(value, present, [&](std::string_view key, od::value& inner) { return member(decoded, key, inner); }))
        return false;
    if (present)
        out = std::move(decoded);
    else
        out.reset();
    return true;
}

bool decodeFields(od::value& value, std::optional<Fields>& out)
{
    return decodeObject(value, out, [](Fields& fields, std::string_view key, od::value& inner) {
        const auto found = std::find(fieldKeys.begin(), fieldKeys.end(), key);
        if (found == fieldKeys.end())
            return true;
        std::optional<qint64>& slot = fields[size_t(found - fieldKeys.begin())];
        bool null = false;
        if (!isNull(inner, null))
            return false;
        if (null) {
            slot.reset();
            return true;
        }
        od::json_type type;
        if (inner.type().get(type) || type != od::json_type::number)
            return false;
        int64_t number = 0;
        // Only an integer that fits 64 bits: "1.0", "1e3" and larger numbers fail.
        if (inner.get_int64().get(number))
            return false;
        slot = number;
        return true;
    });
}

bool decodePayload(od::value& value, std::optional<Payload>& out)
{
    return decodeObject(value, out, [](Payload& payload, std::string_view key, od::value& inner) {
        if (key == "type")
            return decodeString(inner, payload.type);
        if (key == "id")
            return decodeString(inner, payload.id);
        if (key == "session_id")
            return decodeString(inner, payload.sessionID);
        if (key == "info") {
            payload.totalTokenUsage.reset();
            return forEachMember(inner, payload.hasInfo, [&](std::string_view infoKey, od::value& infoValue) {
                if (infoKey == "total_token_usage")
                    return decodeFields(infoValue, payload.totalTokenUsage);
                return true;
            });
        }
        return true;
    });
}

bool decodeMessage(od::value& value, std::optional<Message>& out)
{
    return decodeObject(value, out, [](Message& message, std::string_view key, od::value& inner) {
        if (key == "id")
            return decodeString(inner, message.id);
        if (key == "role")
            return decodeString(inner, message.role);
        if (key == "usage")
            return decodeFields(inner, message.usage);
        return true;
    });
}

// The members of the line's top-level object; false when the line is not one
// JSON object or a member fails.
template <typename Member> bool forEachTopMember(od::document& document, Member member)
{
    od::object object;
    if (document.get_object().get(object) || !visitMembers(object, member))
        return false;
    // Nothing may follow the object: at the end the document has no location.
    const char* rest = nullptr;
    return document.current_location().get(rest) == simdjson::OUT_OF_BOUNDS;
}

std::optional<TokenUsageCounts> countsOf(const Fields& fields, TokenUsageProvider provider)
{
    for (const std::optional<qint64>& value : fields) {
        if (value && (*value < 0 || *value > maximumFieldValue))
            return std::nullopt;
    }
    TokenUsageCounts counts;
    switch (provider) {
    case TokenUsageProvider::codex:
        if (!fields[inputTokens] || !fields[outputTokens] || !fields[totalTokens])
            return std::nullopt;
        counts.input = *fields[inputTokens];
        counts.output = *fields[outputTokens];
        counts.cachedInput = fields[cachedInputTokens];
        counts.cacheWrite = fields[cacheWriteInputTokens];
        counts.reasoningOutput = fields[reasoningOutputTokens];
        counts.total = *fields[totalTokens];
        break;
    case TokenUsageProvider::claude:
        if (!fields[inputTokens] || !fields[outputTokens])
            return std::nullopt;
        // Each value is at most 10^12, so these sums stay far inside 64 bits.
        counts.input = *fields[inputTokens] + fields[cacheReadInputTokens].value_or(0)
                       + fields[cacheCreationInputTokens].value_or(0);
        counts.output = *fields[outputTokens];
        counts.cachedInput = fields[cacheReadInputTokens];
        counts.cacheWrite = fields[cacheCreationInputTokens];
        counts.total = counts.input + counts.output;
        break;
    }
    return counts;
}

std::optional<QDateTime> timeOf(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    return TokenUsageTimestamp::parse(*text);
}

bool isIdentifier(const std::optional<std::string>& id)
{
    return id && !id->empty() && qsizetype(id->size()) <= TokenUsageLogParser::maximumIdentifierBytes;
}

} // namespace tokenLogRecords

struct TokenUsageLogParser::JsonLines {
    od::parser parser;
    od::document document;
};

TokenUsageLogParser::TokenUsageLogParser(TokenUsageProvider provider, qint64 maximumLineBytes, qint64 maximumMessages)
    : m_provider(provider)
    , m_maximumLineBytes(std::max<qint64>(maximumLineBytes, 1))
    , m_maximumMessages(std::max<qint64>(maximumMessages, 1))
{
}

TokenUsageLogParser::~TokenUsageLogParser() = default;
TokenUsageLogParser::TokenUsageLogParser(TokenUsageLogParser&&) noexcept = default;
TokenUsageLogParser& TokenUsageLogParser::operator=(TokenUsageLogParser&&) noexcept = default;

void TokenUsageLogParser::append(std::string_view data)
{
    appendBytes(data, false);
}

void TokenUsageLogParser::appendPadded(std::string_view data)
{
    appendBytes(data, true);
}

void TokenUsageLogParser::releaseBuffers()
{
    m_json.reset();
    if (m_pending.capacity() > keptLineCapacity)
        m_pending.shrink_to_fit();
}

void TokenUsageLogParser::appendBytes(std::string_view data, bool padded)
{
    size_t at = 0;
    while (at < data.size()) {
        const size_t feed = data.find('\n', at);
        const size_t end = feed == std::string_view::npos ? data.size() : feed;
        const std::string_view segment = data.substr(at, end - at);
        bool taken = false;
        if (!m_discarding) {
            if (qint64(m_pending.size()) + qint64(segment.size()) <= m_maximumLineBytes) {
                // A whole line inside a padded chunk is decoded in place.
                if (padded && feed != std::string_view::npos && m_pending.empty()) {
                    if (!segment.empty())
                        consume(segment, true);
                    at = feed + 1;
                    continue;
                }
                m_pending.append(segment);
                taken = true;
            } else {
                m_pending.clear();
                m_pending.shrink_to_fit();
                m_discarding = true;
                ++m_snapshot.skippedLines;
            }
        }
        if (feed == std::string_view::npos)
            break;
        if (taken && !m_pending.empty())
            consume(m_pending, false);
        m_pending.clear();
        m_discarding = false;
        at = feed + 1;
    }
    m_snapshot.partialLine = !m_pending.empty() || m_discarding;
}

void TokenUsageLogParser::consume(std::string_view line, bool padded)
{
    using namespace tokenLogRecords;
    const size_t length = line.size();
    const char* bytes = line.data();
    size_t capacity = length + readablePadding;
    if (!padded) {
        // simdjson reads a little past the end of its input: the line is
        // decoded from a copy with blank padding behind it.
        if (line.data() != m_pending.data())
            m_pending.assign(line);
        m_pending.append(simdjson::SIMDJSON_PADDING, ' ');
        bytes = m_pending.data();
        capacity = m_pending.size();
    }
    if (!m_json)
        m_json = std::make_unique<JsonLines>();
    struct Restore {
        std::string* pending;
        size_t length;
        ~Restore()
        {
            if (pending)
                pending->resize(length);
        }
    } restore{padded ? nullptr : &m_pending, length};

    od::document& document = m_json->document;
    const simdjson::padded_string_view view(bytes, length, capacity);
    if (m_json->parser.iterate(view).get(document)) {
        ++m_snapshot.skippedLines;
        return;
    }

    // Only the type of every line.
    std::optional<std::string> type;
    const bool header = forEachTopMember(document, [&](std::string_view key, od::value& value) {
        if (key == "type")
            return decodeString(value, type);
        return true;
    });
    if (!header) {
        ++m_snapshot.skippedLines;
        return;
    }
    if (!type)
        return;

    const bool claude = m_provider == TokenUsageProvider::claude;
    if (claude && *type == "result") {
        // The whole record only for the lines that carry cost or usage.
        document.rewind();
        Bill bill;
        const bool decoded = forEachTopMember(document, [&](std::string_view key, od::value& value) {
            if (key == "session_id")
                return decodeString(value, bill.sessionID);
            if (key == "total_cost_usd") {
                bool null = false;
                if (!isNull(value, null))
                    return false;
                if (null) {
                    bill.totalCostUSD.reset();
                    return true;
                }
                od::json_type valueType;
                if (value.type().get(valueType) || valueType != od::json_type::number)
                    return false;
                std::string_view raw = value.raw_json_token();
                while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\t' || raw.back() == '\r'
                                        || raw.back() == '\n'))
                    raw.remove_suffix(1);
                bill.totalCostUSD = TokenUsageDecimal::fromJsonNumber(raw);
                return bill.totalCostUSD.has_value();
            }
            return true;
        });
        // A result line that does not decode is not counted as skipped.
        if (!decoded || !bill.totalCostUSD)
            return;
        const TokenUsageDecimal limit = TokenUsageDecimal::fromInteger(1'000'000'000);
        if (*bill.totalCostUSD < TokenUsageDecimal() || *bill.totalCostUSD > limit)
            return;
        identify(bill.sessionID);
        m_snapshot.recordedCostUSD = bill.totalCostUSD;
        return;
    }
    const bool wanted = claude ? *type == "assistant" : (*type == "session_meta" || *type == "event_msg");
    if (!wanted)
        return;
    document.rewind();
    Event event;
    const bool decoded = forEachTopMember(document, [&](std::string_view key, od::value& value) {
        if (key == "type")
            return decodeString(value, event.type);
        if (key == "timestamp")
            return decodeString(value, event.timestamp);
        if (key == "payload")
            return decodePayload(value, event.payload);
        if (key == "message")
            return decodeMessage(value, event.message);
        if (key == "sessionId")
            return decodeString(value, event.sessionId);
        if (key == "isSidechain")
            return decodeBool(value, event.isSidechain);
        return true;
    });
    if (!decoded) {
        ++m_snapshot.skippedLines;
        return;
    }
    if (claude)
        consumeClaudeMessage(event);
    else if (*type == "session_meta")
        consumeCodexSession(event);
    else
        consumeCodexTokens(event);
}

void TokenUsageLogParser::consumeCodexSession(const tokenLogRecords::Event& event)
{
    using namespace tokenLogRecords;
    if (!event.payload)
        return;
    identify(event.payload->id ? event.payload->id : event.payload->sessionID);
}

void TokenUsageLogParser::consumeCodexTokens(const tokenLogRecords::Event& event)
{
    using namespace tokenLogRecords;
    if (!event.payload || event.payload->type != std::optional<std::string>("token_count") || !event.payload->hasInfo
        || !event.payload->totalTokenUsage)
        return;
    const std::optional<TokenUsageCounts> counts = countsOf(*event.payload->totalTokenUsage, m_provider);
    if (!counts) {
        ++m_snapshot.skippedLines;
        return;
    }
    const std::optional<QDateTime> time = timeOf(event.timestamp);
    if (m_snapshot.counts) {
        const TokenUsageCounts previous = *m_snapshot.counts;
        if (counts->total < previous.total || counts->input < previous.input || counts->output < previous.output)
            ++m_snapshot.counterResets;
        if (counts->total >= previous.total)
            record(counts->total - previous.total, time);
        m_snapshot.counts = counts;
        if (*counts == previous)
            return;
    } else {
        // The first totals of a session are its baseline, not new usage.
        m_snapshot.counts = counts;
    }
    m_snapshot.usageUpdatedAt = time;
}

void TokenUsageLogParser::consumeClaudeMessage(const tokenLogRecords::Event& event)
{
    using namespace tokenLogRecords;
    if (event.isSidechain == std::optional<bool>(true) || !event.message
        || event.message->role != std::optional<std::string>("assistant") || !isIdentifier(event.message->id)
        || !event.message->usage)
        return;
    const std::optional<TokenUsageCounts> counts = countsOf(*event.message->usage, m_provider);
    if (!counts) {
        ++m_snapshot.skippedLines;
        return;
    }
    identify(event.sessionId);

    const std::string& id = *event.message->id;
    const auto found = m_messages.find(id);
    const bool known = found != m_messages.end();
    TokenUsageCounts merged;
    TokenUsageCounts previous;
    if (known) {
        previous = found->second;
        merged = previous.merged(*counts);
    } else {
        if (qint64(m_messages.size()) >= m_maximumMessages) {
            m_snapshot.limited = true;
            return;
        }
        merged = *counts;
    }
    m_messages[id] = merged;
    if (!m_claudeTotal.replaceContribution(previous, merged))
        m_snapshot.limited = true;
    m_missingCache += merged.cachedInput ? 0 : 1;
    m_missingWrites += merged.cacheWrite ? 0 : 1;
    if (known) {
        m_missingCache -= previous.cachedInput ? 0 : 1;
        m_missingWrites -= previous.cacheWrite ? 0 : 1;
    }
    // A cache figure shows only when every counted message reported it.
    TokenUsageCounts shown = m_claudeTotal;
    if (m_missingCache > 0)
        shown.cachedInput.reset();
    if (m_missingWrites > 0)
        shown.cacheWrite.reset();
    m_snapshot.counts = shown;

    const std::optional<QDateTime> time = timeOf(event.timestamp);
    record(merged.total - previous.total, time);
    if (known && merged == previous)
        return;
    m_snapshot.usageUpdatedAt = time;
}

void TokenUsageLogParser::identify(const std::optional<std::string>& sessionID)
{
    using namespace tokenLogRecords;
    if (!isIdentifier(sessionID))
        return;
    if (m_sessionID && *m_sessionID != *sessionID) {
        // A new session in the same file: its figures start over, while the
        // counts of skipped lines and of limits carry on.
        m_snapshot.counts.reset();
        m_snapshot.usageUpdatedAt.reset();
        ++m_snapshot.counterResets;
        m_snapshot.hourly.clear();
        m_snapshot.recordedCostUSD.reset();
        m_messages.clear();
        m_claudeTotal = TokenUsageCounts{};
        m_missingCache = 0;
        m_missingWrites = 0;
    }
    m_sessionID = sessionID;
    m_snapshot.sessionID = QString::fromStdString(*sessionID);
}

void TokenUsageLogParser::record(qint64 delta, const std::optional<QDateTime>& time)
{
    if (delta <= 0 || !time)
        return;
    const qint64 seconds = time->toSecsSinceEpoch();
    qint64 hour = seconds / hourLength;
    if (seconds % hourLength < 0)
        --hour;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(hour * hourLength, Qt::UTC);
    std::vector<TokenUsageTrendPoint>& hourly = m_snapshot.hourly;
    for (TokenUsageTrendPoint& point : hourly) {
        if (point.date == start) {
            qint64 sum = 0;
            if (__builtin_add_overflow(point.tokens, delta, &sum))
                m_snapshot.limited = true;
            else
                point.tokens = sum;
            return;
        }
    }
    hourly.push_back({start, delta});
    std::stable_sort(hourly.begin(), hourly.end(), [](const TokenUsageTrendPoint& a, const TokenUsageTrendPoint& b) {
        return a.date < b.date;
    });
    if (qsizetype(hourly.size()) > maximumHourlyPoints)
        hourly.erase(hourly.begin(), hourly.end() - maximumHourlyPoints);
}

} // namespace pierlane
