#pragma once

// Turns the recent session logs of both coding agents into one snapshot per
// poll: one row per recent log, newest activity first. The logs are found by
// token usage's discovery, run at most once per discovery interval; each log
// keeps one tail reader across polls, so a poll reads only what was appended,
// and its last good row, so a log that cannot be read this time still shows
// its last known state, marked unavailable.

#include "agents/AgentActivityLogReader.h"
#include "agents/AgentActivityReading.h"
#include "agents/TokenUsageFiles.h"
#include "agents/TokenUsageSnapshot.h"
#include "agents/TokenUsageSource.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <variant>

namespace pierlane {

class SerialWorker;

class AgentActivityReader {
public:
    static constexpr qint64 standardMaximumSessions = 16;
    static constexpr double standardDiscoveryInterval = 15.0;
    // Only the first discovered logs are looked at.
    static constexpr qsizetype consideredSources = 32;
    static constexpr qint64 tailByteBudget = 131'072;
    static constexpr qint64 tailInitialBytes = 262'144;
    // The default discovery's limits.
    static constexpr qint64 discoveryFilesPerProvider = 8;
    static constexpr qint64 discoveryEntries = 8192;

    using DiscoveryResult = std::variant<TokenUsageDiscoveryResult, AgentActivityPollFailure>;
    // Finds the recent logs, blocking; may fail (the default one only when
    // cancelled).
    using Discover = std::function<DiscoveryResult(const std::atomic<bool>* cancelled)>;

    // The clock of the snapshot and of the tail readers, and their local
    // volume check. Tests give their own.
    struct Environment {
        std::function<QDateTime()> now;
        TokenUsageLocalVolumeCheck isLocalVolume;
    };

    // Without `discover`, the default discovery over the user's home folder
    // and the process environment.
    AgentActivityReader(qint64 maximumSessions, double discoveryInterval, Discover discover = {},
                        Environment environment = {});
    ~AgentActivityReader();

    // A fresh token usage discovery on every call, with at most 8 logs per
    // agent and 8,192 folder entries.
    static Discover standardDiscovery(const QString& home, const QHash<QString, QString>& environment,
                                      TokenUsageLocalVolumeCheck isLocalVolume = {});

    // One poll, blocking. Fails only with the discovery's failure or when
    // cancelled; a log that cannot be read never makes it fail.
    AgentActivitySnapshotResult poll(const std::atomic<bool>* cancelled = nullptr);

    qint64 maximumSessions() const { return m_maximumSessions; }
    double discoveryInterval() const { return m_discoveryInterval; }
    // The tail reader kept for a log, or null.
    const AgentActivityLogReader* tailReader(const TokenUsageSource& source) const;

    // The placeholder row of a log that failed before any good read.
    static AgentActivitySession placeholder(const TokenUsageSource& source);

private:
    struct SourceHash {
        size_t operator()(const TokenUsageSource& source) const noexcept { return qHash(source); }
    };

    Discover m_discover;
    qint64 m_maximumSessions;
    double m_discoveryInterval;
    Environment m_environment;
    TokenUsageDiscoveryResult m_discovery;
    std::optional<QDateTime> m_lastDiscovery; // absent: never, the distant past
    std::unordered_map<TokenUsageSource, std::unique_ptr<AgentActivityLogReader>, SourceHash> m_readers;
    std::unordered_map<TokenUsageSource, AgentActivitySession, SourceHash> m_previous;
};

// The reader as the service polls it: its polls run one at a time on a
// worker thread of its own, the tail readers' reads one after the other on
// that same thread, and the answer comes on the thread that made it.
class AgentActivityReaderWorker final : public AgentActivityReading {
public:
    AgentActivityReaderWorker(qint64 maximumSessions, double discoveryInterval,
                              AgentActivityReader::Discover discover = {},
                              AgentActivityReader::Environment environment = {});
    ~AgentActivityReaderWorker() override;

    void poll(TokenUsageCancelFlag cancel, std::function<void(AgentActivitySnapshotResult)> done) override;
    bool pollsHere() const override { return true; }
    AgentActivitySnapshotResult pollHere(const std::atomic<bool>* cancelled) override;

private:
    std::shared_ptr<AgentActivityReader> m_reader;
    // Its thread starts with the first poll(): a reader only polled here
    // never starts one.
    std::unique_ptr<SerialWorker> m_worker; // after the reader: stopped first
};

} // namespace pierlane
