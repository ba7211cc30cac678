#pragma once

// Reads one token usage source incrementally: one session log, or the newest
// log directly inside a chosen folder. Each poll reads at most a byte budget
// of new bytes in chunks of 64 KiB and hands them to the log's parser, so a
// large log is worked through over several polls and an unchanged one costs a
// few small reads.
//
// The file is opened once per poll without following a final symbolic link
// and without blocking (a FIFO swapped in for a log must never hold the
// worker), and every check and read after that runs on the descriptor: what
// was checked is what is read. The bytes already read still belong to the
// same file while its identity (device and inode), its length and two anchors
// (its first bytes and the bytes before the offset) hold; otherwise the file
// is read again from its start with a fresh parser.

#include "agents/TokenUsageLogParser.h"
#include "agents/TokenUsageReading.h"
#include "agents/TokenUsageSource.h"
#include "agents/TokenUsageFiles.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace pierlane {

class SerialWorker;

class TokenUsageLogReader {
public:
    static constexpr qint64 maximumByteBudget = 2 * 1024 * 1024;
    static constexpr qint64 maximumMessageLimit = 50'000;
    static constexpr qint64 chunkBytes = 65'536;
    static constexpr qint64 anchorBytes = 256;
    static constexpr int maximumFolderEntries = 512;

    // What the system hands a reader: the clock of `checkedAt` and the local
    // volume check. Tests give their own.
    struct Environment {
        std::function<QDateTime()> now;
        TokenUsageLocalVolumeCheck isLocalVolume;
    };

    // `byteBudget` is clamped to 1...2 MiB and `maximumMessages` to 1...50,000.
    TokenUsageLogReader(TokenUsageSource source, qint64 byteBudget, qint64 maximumMessages,
                        Environment environment = {});
    ~TokenUsageLogReader();

    // One poll, blocking. `cancelled` is checked before the start, for every
    // folder entry, before every chunk and once after reading.
    TokenUsagePollResult poll(const std::atomic<bool>* cancelled = nullptr);

    const TokenUsageSource& source() const { return m_source; }
    qint64 byteBudget() const { return m_byteBudget; }
    qint64 maximumMessages() const { return m_maximumMessages; }
    quint64 offset() const { return m_offset; }

private:
    struct Chosen;

    Chosen selectFile(const std::atomic<bool>* cancelled);
    bool matchesAnchors(int fd) const;
    void startOver(const QString& path, const QString& identity);

    TokenUsageSource m_source;
    qint64 m_byteBudget;
    qint64 m_maximumMessages;
    Environment m_environment;
    TokenUsageLogParser m_parser;
    std::optional<QString> m_filePath;
    std::optional<QString> m_identity;
    quint64 m_offset = 0;
    QByteArray m_prefix;
    QByteArray m_anchor;
};

// The reader as the service polls it: its polls run one at a time on a worker
// thread of its own and answer on the thread that made it.
class TokenUsageLogReaderWorker final : public TokenUsageReading {
public:
    TokenUsageLogReaderWorker(TokenUsageSource source, qint64 byteBudget, qint64 maximumMessages,
                              TokenUsageLogReader::Environment environment = {});
    ~TokenUsageLogReaderWorker() override;

    void poll(TokenUsageCancelFlag cancel, std::function<void(TokenUsagePollResult)> done) override;

private:
    std::shared_ptr<TokenUsageLogReader> m_reader;
    std::unique_ptr<SerialWorker> m_worker; // after the reader: stopped first
};

} // namespace pierlane
