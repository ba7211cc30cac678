#pragma once

// Turns the bytes of one coding agent's session log (JSON Lines, appended to
// while the agent works) into token figures. Codex logs repeat the session's
// cumulative totals; Claude Code transcripts report each model response, often
// on several lines, so their messages are de-duplicated by id and summed here.
//
// The parser is fed the file's bytes in order, in chunks of any size, across
// many reads, and keeps half a line between them; a long line is kept with
// its long strings (text the figures never read) shortened, so that neither
// the line nor its decoding holds as much as the line's length. It never fails: unusable
// lines are counted in `skippedLines` or ignored.

#include "agents/TokenUsageProvider.h"
#include "agents/TokenUsageSnapshot.h"

#include <QByteArray>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pierlane {

namespace tokenLogRecords {
struct Event;
}

class TokenUsageLogParser {
public:
    // The longest line a reader accepts, not counting its line feed.
    static constexpr qint64 standardMaximumLineBytes = 1024 * 1024;
    // The longest message or session id kept, in UTF-8 bytes.
    static constexpr qsizetype maximumIdentifierBytes = 512;

    TokenUsageLogParser(TokenUsageProvider provider, qint64 maximumLineBytes, qint64 maximumMessages);
    ~TokenUsageLogParser();
    TokenUsageLogParser(TokenUsageLogParser&&) noexcept;
    TokenUsageLogParser& operator=(TokenUsageLogParser&&) noexcept;

    // The next bytes of the log, directly after those of the previous call.
    void append(std::string_view data);
    void append(const QByteArray& data) { append(std::string_view(data.constData(), size_t(data.size()))); }
    // The same for a chunk behind whose end `readablePadding` more bytes can
    // be read (what they hold does not matter): the complete lines inside it
    // are decoded where they lie instead of being copied out first.
    static constexpr size_t readablePadding = 64;
    void appendPadded(std::string_view data);
    // Lets go of the line decoder's buffers, which grow to the longest line
    // decoded since; the next line makes them anew. A reader calls it after
    // each poll, so that between polls a parser holds its counts and at most
    // an unfinished line, however many logs are followed.
    void releaseBuffers();
    // The longest line the decoder has room for now (0 once let go); its
    // buffers take several times as many bytes.
    qint64 decoderCapacity() const;

    const TokenUsageSnapshot& snapshot() const { return m_snapshot; }
    TokenUsageProvider provider() const { return m_provider; }

private:
    struct JsonLines;
    class LongStringShortener;

    void appendBytes(std::string_view data, bool padded);
    // Adds the next bytes of an unfinished line to `m_pending`, a long line
    // with its long strings shortened.
    void hold(std::string_view segment);
    // `line` is followed by readable padding when `padded`; otherwise it is
    // decoded from `m_pending`, padded there.
    void consume(std::string_view line, bool padded);
    void consumeCodexSession(const tokenLogRecords::Event& event);
    void consumeCodexTokens(const tokenLogRecords::Event& event);
    void consumeClaudeMessage(const tokenLogRecords::Event& event);
    void identify(const std::optional<std::string>& sessionID);
    void record(qint64 delta, const std::optional<QDateTime>& time);

    TokenUsageProvider m_provider;
    qint64 m_maximumLineBytes;
    qint64 m_maximumMessages;
    std::string m_pending;
    // The bytes of the unfinished line as read, however it is held.
    qint64 m_pendingBytes = 0;
    std::unique_ptr<LongStringShortener> m_shortener; // while a long line is held
    bool m_discarding = false;
    std::unordered_map<std::string, TokenUsageCounts> m_messages;
    TokenUsageCounts m_claudeTotal;
    qint64 m_missingCache = 0;
    qint64 m_missingWrites = 0;
    std::optional<std::string> m_sessionID;
    TokenUsageSnapshot m_snapshot;
    std::unique_ptr<JsonLines> m_json; // made on the first complete line, kept until releaseBuffers()
};

} // namespace pierlane
