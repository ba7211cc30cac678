#pragma once

// Cuts the bytes of one agent log into lines, chunk by chunk in file order,
// decodes each complete line with its provider's decoder and folds the events
// into the session state. An over-long line is dropped as it streams, never
// buffered whole; a line cut by a chunk boundary is completed by the next
// chunk.

#include "agents/AgentActivityEventDecoder.h"
#include "agents/AgentActivityState.h"

#include <QByteArrayView>
#include <QDateTime>

#include <string>

namespace pierlane {

class AgentActivityLogParser {
public:
    static constexpr qint64 standardMaximumLineBytes = 262'144;

    explicit AgentActivityLogParser(AgentActivityState state, qint64 maximumLineBytes = standardMaximumLineBytes);
    ~AgentActivityLogParser();
    AgentActivityLogParser(const AgentActivityLogParser& other);
    AgentActivityLogParser& operator=(const AgentActivityLogParser& other);
    AgentActivityLogParser(AgentActivityLogParser&&) noexcept;
    AgentActivityLogParser& operator=(AgentActivityLogParser&&) noexcept;

    // The next bytes of the log, directly after those of the previous call;
    // `now` is when their events are applied.
    void append(QByteArrayView data, const QDateTime& now);
    // The first bytes of a Codex log: its session identity from the rollout
    // header. Nothing for Claude Code.
    void readHeaderMetadata(QByteArrayView data, const QDateTime& now);

    const AgentActivityState& state() const { return m_state; }
    const AgentActivitySession& session() const { return m_state.session; }
    qint64 maximumLineBytes() const { return m_maximumLineBytes; }
    // The bytes of a line not yet ended by a line feed.
    qsizetype partialBytes() const { return qsizetype(m_partial.size()); }
    // The current line is being dropped up to its line feed.
    bool discarding() const { return m_discarding; }
    // A reading that begins inside a line drops it up to its line feed,
    // without counting it.
    void setDiscarding(bool discarding) { m_discarding = discarding; }
    qint64 skippedLines() const { return m_skippedLines; }

private:

    void consumeLine(const QDateTime& now);
    void skipLine();

    AgentActivityState m_state;
    qint64 m_maximumLineBytes;
    std::string m_partial;
    bool m_discarding = false;
    qint64 m_skippedLines = 0;
    AgentActivityLineDecoder m_decoder;
};

} // namespace pierlane
