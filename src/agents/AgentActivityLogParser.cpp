/*
 * Bytes handed to append gather in m_partial until a line feed arrives; consumeLine then decodes
 * the gathered line and applies its event to m_state. Decoding takes the provider and the agent
 * identifier from that same state, so the state given to the constructor decides how lines are
 * read. A line that is too long or is no JSON object goes through skipLine instead, which counts
 * it and marks the history broken.
 */
#include "agents/AgentActivityLogParser.h"


#include <algorithm>

namespace pierlane {

AgentActivityLogParser::AgentActivityLogParser(AgentActivityState state, qint64 maximumLineBytes)
    : m_state(std::move(state))
    , m_maximumLineBytes(std::max<qint64>(maximumLineBytes, 1))
{
}

AgentActivityLogParser::~AgentActivityLogParser() = default;

// A copy carries the line and the state; its decoding buffers are its own,
// made when needed.
AgentActivityLogParser::AgentActivityLogParser(const AgentActivityLogParser& other)
    : m_state(other.m_state)
    , m_maximumLineBytes(other.m_maximumLineBytes)
    , m_partial(other.m_partial)
    , m_discarding(other.m_discarding)
    , m_skippedLines(other.m_skippedLines)
{
}

AgentActivityLogParser& AgentActivityLogParser::operator=(const AgentActivityLogParser& other)
{
    if (this != &other) {
        m_state = other.m_state;
        m_maximumLineBytes = other.m_maximumLineBytes;
        m_partial = other.m_partial;
        m_discarding = other.m_discarding;
        m_skippedLines = other.m_skippedLines;
    }
    return *this;
}

AgentActivityLogParser::AgentActivityLogParser(AgentActivityLogParser&&) noexcept = default;
AgentActivityLogParser& AgentActivityLogParser::operator=(AgentActivityLogParser&&) noexcept = default;

void AgentActivityLogParser::skipLine()
{
    ++m_skippedLines;
    m_state.markHistoryBroken();
}

void AgentActivityLogParser::append(QByteArrayView bytes, const QDateTime& now)
{
    const std::string_view data(bytes.data(), size_t(bytes.size()));
    size_t at = 0;
    while (at < data.size()) {
        const size_t feed = data.find('\n', at);
        const size_t end = feed == std::string_view::npos ? data.size() : feed;
        const std::string_view segment = data.substr(at, end - at);
        bool taken = false;
        if (!m_discarding) {
            // The limit is inclusive and leaves out the line feed: with a limit of 10, a chunk of
            // 6 bytes and one of 4 are kept together, and an eleventh byte drops the line.
            // Checking before appending keeps m_partial from growing past the limit.
            if (qint64(m_partial.size()) + qint64(segment.size()) <= m_maximumLineBytes) {
                m_partial.append(segment);
                taken = true;
            } else {
                m_partial.clear();
                m_partial.shrink_to_fit();
                m_discarding = true;
                skipLine();
            }
        }
        if (feed == std::string_view::npos)
            break;
        // A line that was being dropped ends here undecoded: it was counted when it grew too long,
        // or was not to be counted after setDiscarding.
        if (taken)
            consumeLine(now);
        m_partial.clear();
        if (m_partial.capacity() > AgentActivityLineDecoder::keptBufferBytes)
            m_partial.shrink_to_fit();
        m_discarding = false;
        at = feed + 1;
    }
}

void AgentActivityLogParser::consumeLine(const QDateTime& now)
{
    // Blank lines return before decoding, so they neither count as skipped nor mark the history
    // broken.
    if (m_partial.empty())
        return;
    const AgentActivityLineDecoding line =
        m_decoder.decode(m_partial, m_state.session.provider, m_state.session.agentID.has_value());
    if (!line.isObject)
        skipLine();
    else if (line.event)
        m_state.apply(*line.event, now);
}

void AgentActivityLogParser::readHeaderMetadata(QByteArrayView data, const QDateTime& now)
{
    if (m_state.session.provider != TokenUsageProvider::codex)
        return;
    if (const std::optional<AgentActivityEvent> event = AgentActivityHeader::decode(data))
        m_state.apply(*event, now);
}

} // namespace pierlane
