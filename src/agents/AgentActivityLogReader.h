#pragma once

// Follows one agent session log and answers every poll with the log's
// current session row. The first poll starts near the end of the file; later
// polls continue where the last one stopped and read at most a byte budget,
// so a poll stays cheap however large the log grows. The file's identity
// (device and file number) and two anchors of at most 256 bytes (its first
// bytes and the bytes before the offset) tell a replaced, truncated or
// rewritten log, which is then read afresh from its tail.
//
// Only regular files on local volumes are read, and never through a symbolic
// link: the path is opened one folder at a time from the root of the file
// system, each without following a link, and every check after that runs on
// the open descriptor. The logs come from a discovery whose roots are
// resolved once, so a linked home or agent folder above them is no link here.

#include "agents/AgentActivityLogParser.h"
#include "agents/AgentActivityReading.h"
#include "agents/TokenUsageFiles.h"
#include "agents/TokenUsageSource.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

namespace pierlane {

class AgentActivityLogReader {
public:
    static constexpr qint64 maximumByteBudget = 131'072;
    static constexpr qint64 maximumInitialTailBytes = 262'144;
    static constexpr qint64 chunkBytes = 32'768;
    static constexpr qint64 anchorBytes = 256;

    // What the system hands a reader: the clock of `checkedAt` and of the
    // events' application, and the local volume check. Tests give their own.
    struct Environment {
        std::function<QDateTime()> now;
        TokenUsageLocalVolumeCheck isLocalVolume;
    };

    // `byteBudget` is held within 1...131,072 and `initialTailBytes` within
    // 1...262,144.
    AgentActivityLogReader(TokenUsageSource source, qint64 byteBudget, qint64 initialTailBytes,
                           Environment environment = {});

    // One poll, blocking. `cancelled` is checked at the start, before every
    // chunk and after the reading, never while a chunk is being handed over.
    AgentActivitySessionResult poll(const std::atomic<bool>* cancelled = nullptr);

    // The row identity of a source: the SHA-256 of its provider's word, ":"
    // and its path with dot segments resolved (links are not), as 64
    // lowercase hexadecimal digits.
    static QString id(const TokenUsageSource& source);

    const TokenUsageSource& source() const { return m_source; }
    const QString& sourceID() const { return m_sourceID; }
    const std::optional<QString>& agentID() const { return m_agentID; }
    qint64 byteBudget() const { return m_byteBudget; }
    qint64 initialTailBytes() const { return m_initialTailBytes; }
    quint64 offset() const { return m_offset; }

private:
    AgentActivityLogParser freshParser(bool historyIsPartial) const;
    bool matchesAnchors(int fd) const;

    TokenUsageSource m_source;
    qint64 m_byteBudget;
    qint64 m_initialTailBytes;
    Environment m_environment;
    QString m_sourceID;
    std::optional<QString> m_agentID;
    AgentActivityLogParser m_parser;
    std::optional<QString> m_identity;
    quint64 m_offset = 0;
    QByteArray m_prefix;
    QByteArray m_anchor;
};

} // namespace pierlane
