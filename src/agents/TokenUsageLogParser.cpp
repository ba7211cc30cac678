#include "agents/TokenUsageLogParser.h"

#include "agents/TokenUsageTimestamp.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace pierlane {

namespace od = simdjson::ondemand;

namespace {

constexpr qint64 maximumFieldValue = 1'000'000'000'000;
constexpr qsizetype maximumHourlyPoints = 48;
constexpr qint64 hourLength = 3600;
// The line buffer keeps this much room between polls; one huge line does not
// keep a megabyte per log alive.
constexpr size_t keptLineCapacity = 16 * 1024;

static_assert(TokenUsageLogParser::readablePadding >= simdjson::SIMDJSON_PADDING);

// A line longer than this has its long strings shortened before it is
// decoded, also one that lies whole in a read's chunk: the line buffer and
// the decoder's buffers (several times the length of the longest line
// decoded) would otherwise grow to the longest line, in every reader that
// runs at once, and the bulk of a long line is the text of a message, a
// tool's output or an image, which token usage never reads.
constexpr size_t shortenedLineBytes = 16 * 1024;
// A string value with more bytes than this between its quotes is shortened.
constexpr size_t longStringBytes = 4096;
// The members whose string values a record reads (see the decoders below),
// at whatever depth: a value of one of them is never shortened, nor one
// whose member name is written with escapes.
constexpr std::array<std::string_view, 6> readStringMembers{"type", "timestamp", "sessionId", "id", "role",
                                                            "session_id"};

} // namespace

// Shortens the long string values of one line as its bytes arrive, so that
// the line is held shortened: a value no record reads loses its content, and
// keeps only what would make the line fail to decode (a byte that is no
// UTF-8 when the content was not UTF-8, a raw control character when it had
// one). Member names, array items and everything outside strings are kept
// byte for byte, so the line decodes to the same record, or fails as it
// would have.
class TokenUsageLogParser::LongStringShortener {
public:
    // Appends the line's next bytes to `out`, shortened.
    void feed(std::string& out, std::string_view in)
    {
        size_t at = 0;
        while (at < in.size()) {
            if (!m_inString) {
                const size_t quote = in.find('"', at);
                const size_t upTo = quote == std::string_view::npos ? in.size() : quote + 1;
                out.append(in.substr(at, upTo - at));
                at = upTo;
                if (quote != std::string_view::npos)
                    open(out);
                continue;
            }
            if (m_eliding) {
                at = elide(out, in, at);
                continue;
            }
            // Kept so far: copied up to the string's end, or for a value
            // that may be shortened up to the length that decides it.
            const size_t limit = m_shortenable ? std::min(in.size(), at + (longStringBytes + 1 - m_contentBytes))
                                               : in.size();
            size_t scan = at;
            bool ended = false;
            while (scan < limit) {
                if (!m_escaped) {
                    scan = nextSpecial(in, scan, limit);
                    if (scan >= limit)
                        break;
                }
                const char c = in[scan++];
                if (m_escaped)
                    m_escaped = false;
                else if (c == '\\')
                    m_escaped = true;
                else if (c == '"') {
                    ended = true;
                    break;
                }
            }
            out.append(in.substr(at, scan - at));
            m_contentBytes += scan - at - (ended ? 1 : 0);
            at = scan;
            if (ended) {
                close(out);
                continue;
            }
            if (m_shortenable && m_contentBytes > longStringBytes) {
                // Long: what is held of it is checked, then dropped.
                check(std::string_view(out.data() + m_contentStart, out.size() - m_contentStart), true);
                out.resize(m_contentStart);
                m_eliding = true;
            }
        }
    }

private:
    void open(const std::string& out)
    {
        m_inString = true;
        m_escaped = false;
        m_eliding = false;
        m_contentStart = out.size();
        m_contentBytes = 0;
        m_badText = false;
        m_control = false;
        m_utf8Left = 0;
        // A value follows its member's name and a colon.
        size_t before = out.size() - 1;
        while (before > 0 && std::string_view(" \t\r\n").find(out[before - 1]) != std::string_view::npos)
            --before;
        const bool value = before > 0 && out[before - 1] == ':';
        m_shortenable = value && !m_nameRead;
        m_nameRead = false;
    }

    // A string kept whole ends (its closing quote is in `out`): if it names
    // a member, whether that member's value is read.
    void close(const std::string& out)
    {
        m_inString = false;
        const std::string_view content(out.data() + m_contentStart, out.size() - 1 - m_contentStart);
        m_nameRead = content.find('\\') != std::string_view::npos
                     || std::find(readStringMembers.begin(), readStringMembers.end(), content)
                            != readStringMembers.end();
    }

    // The offset of the first quote or backslash in [from, to) of `in`; `to`
    // when there is none.
    static size_t nextSpecial(std::string_view in, size_t from, size_t to)
    {
        const char* start = in.data() + from;
        const auto* quote = static_cast<const char*>(std::memchr(start, '"', to - from));
        const size_t bound = quote ? size_t(quote - in.data()) : to;
        const auto* backslash = static_cast<const char*>(std::memchr(start, '\\', bound - from));
        return backslash ? size_t(backslash - in.data()) : bound;
    }

    // Drops the content of the open string up to its closing quote,
    // checking it; the offset after what it took.
    size_t elide(std::string& out, std::string_view in, size_t at)
    {
        const size_t start = at;
        if (m_escaped) {
            // The first byte is escaped, whatever it is.
            m_escaped = false;
            ++at;
        }
        for (;;) {
            const auto* found = static_cast<const char*>(std::memchr(in.data() + at, '"', in.size() - at));
            if (!found) {
                // The string goes on: whether its last byte escapes the next.
                size_t backslashes = 0;
                while (in.size() - backslashes > at && in[in.size() - backslashes - 1] == '\\')
                    ++backslashes;
                m_escaped = backslashes % 2 == 1;
                check(in.substr(start), true);
                return in.size();
            }
            const auto quote = size_t(found - in.data());
            size_t backslashes = 0;
            while (quote - backslashes > at && in[quote - backslashes - 1] == '\\')
                ++backslashes;
            if (backslashes % 2 == 1) {
                at = quote + 1; // an escaped quote: the text goes on
                continue;
            }
            check(in.substr(start, quote - start), false);
            if (m_utf8Left > 0)
                m_badText = true;
            if (m_badText)
                out.push_back('\xff');
            if (m_control)
                out.push_back('\x01');
            out.push_back('"');
            m_inString = false;
            m_eliding = false;
            m_nameRead = false;
            return quote + 1;
        }
    }

    // Checks content bytes (no closing quote among them): UTF-8 and raw
    // control characters. `cut`: more of the string follows, so the last
    // character may be unfinished.
    void check(std::string_view run, bool cut)
    {
        if (!m_control && hasControl(run))
            m_control = true;
        if (m_badText)
            return;
        size_t at = 0;
        // The rest of a character begun before.
        while (m_utf8Left > 0 && at < run.size())
            utf8Byte(static_cast<unsigned char>(run[at++]));
        size_t whole = run.size();
        if (cut) {
            for (size_t back = 1; back <= std::min<size_t>(3, run.size() - at); ++back) {
                const auto byte = static_cast<unsigned char>(run[run.size() - back]);
                if ((byte & 0xc0) == 0x80)
                    continue;
                const size_t length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc0 ? 2 : 1;
                if (length > back)
                    whole = run.size() - back;
                break;
            }
        }
        if (!simdjson::validate_utf8(run.data() + at, whole - at))
            m_badText = true;
        for (size_t i = whole; i < run.size(); ++i)
            utf8Byte(static_cast<unsigned char>(run[i]));
    }

    // Whether a byte below 0x20 is among `run`, eight bytes at a time: a
    // byte below n sets its top bit in (x - n per byte) & ~x, for n up to
    // 0x80.
    static bool hasControl(std::string_view run)
    {
        constexpr std::uint64_t ones = 0x0101010101010101ULL;
        constexpr std::uint64_t tops = 0x8080808080808080ULL;
        size_t at = 0;
        for (; at + 8 <= run.size(); at += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, run.data() + at, 8);
            if (((word - ones * 0x20) & ~word & tops) != 0)
                return true;
        }
        for (; at < run.size(); ++at) {
            if (static_cast<unsigned char>(run[at]) < 0x20)
                return true;
        }
        return false;
    }

    // One byte of UTF-8 read on its own, at the start or the end of a run.
    void utf8Byte(unsigned char byte)
    {
        if (m_badText)
            return;
        if (m_utf8Left > 0) {
            if (byte < m_utf8Low || byte > m_utf8High)
                m_badText = true;
            --m_utf8Left;
            m_utf8Low = 0x80;
            m_utf8High = 0xbf;
            return;
        }
        if (byte < 0x80)
            return;
        m_utf8Low = 0x80;
        m_utf8High = 0xbf;
        if (byte >= 0xc2 && byte <= 0xdf) {
            m_utf8Left = 1;
        } else if (byte >= 0xe0 && byte <= 0xef) {
            m_utf8Left = 2;
            if (byte == 0xe0)
                m_utf8Low = 0xa0;
            if (byte == 0xed)
                m_utf8High = 0x9f;
        } else if (byte >= 0xf0 && byte <= 0xf4) {
            m_utf8Left = 3;
            if (byte == 0xf0)
                m_utf8Low = 0x90;
            if (byte == 0xf4)
                m_utf8High = 0x8f;
        } else {
            m_badText = true;
        }
    }

    bool m_inString = false;
    bool m_escaped = false;     // the byte before was an escaping backslash
    bool m_shortenable = false; // the open string is a value no record reads
    bool m_eliding = false;     // the open string's content is being dropped
    bool m_nameRead = false;    // the last string kept names a member whose value is read
    size_t m_contentStart = 0;
    size_t m_contentBytes = 0;
    bool m_badText = false; // not UTF-8
    bool m_control = false;
    int m_utf8Left = 0;
    unsigned char m_utf8Low = 0x80;
    unsigned char m_utf8High = 0xbf;
};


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

qint64 TokenUsageLogParser::decoderCapacity() const
{
    return m_json ? qint64(m_json->parser.capacity()) : 0;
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
            if (m_pendingBytes + qint64(segment.size()) <= m_maximumLineBytes) {
                // A whole line inside a padded chunk is decoded in place,
                // unless it is long enough to be shortened first.
                if (padded && feed != std::string_view::npos && m_pending.empty()
                    && segment.size() <= shortenedLineBytes) {
                    if (!segment.empty())
                        consume(segment, true);
                    at = feed + 1;
                    continue;
                }
                hold(segment);
                taken = true;
            } else {
                m_pending.clear();
                m_pending.shrink_to_fit();
                m_pendingBytes = 0;
                m_shortener.reset();
                m_discarding = true;
                ++m_snapshot.skippedLines;
            }
        }
        if (feed == std::string_view::npos)
            break;
        if (taken && !m_pending.empty())
            consume(m_pending, false);
        m_pending.clear();
        m_pendingBytes = 0;
        m_shortener.reset();
        m_discarding = false;
        at = feed + 1;
    }
    m_snapshot.partialLine = !m_pending.empty() || m_discarding;
}

void TokenUsageLogParser::hold(std::string_view segment)
{
    m_pendingBytes += qint64(segment.size());
    if (!m_shortener && m_pending.size() + segment.size() > shortenedLineBytes) {
        // Long enough to be shortened: what is held so far, then the rest as
        // it comes, never the whole line first.
        m_shortener = std::make_unique<LongStringShortener>();
        if (!m_pending.empty()) {
            const std::string held = std::move(m_pending);
            m_pending = std::string();
            m_pending.reserve(shortenedLineBytes);
            m_shortener->feed(m_pending, held);
        }
    }
    if (m_shortener)
        m_shortener->feed(m_pending, segment);
    else
        m_pending.append(segment);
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
