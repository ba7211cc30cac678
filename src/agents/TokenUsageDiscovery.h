#pragma once

// Finds the most recently changed session logs of Codex and Claude Code in
// their folders under the home folder, without opening any log. The walk goes
// depth first, newest sub-folder first, so that its fixed budget of directory
// entries is spent on the newest logs; it says per agent when a limit left
// something out and when a folder could not be read.

#include "agents/TokenUsageFiles.h"
#include "agents/TokenUsageSnapshot.h"
#include "agents/TokenUsageSource.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <optional>
#include <vector>

namespace pierlane {

class TokenUsageDiscovery {
public:
    static constexpr qint64 maximumFileLimit = 16;
    static constexpr qint64 maximumEntryLimit = 8192;
    // Folders of depth 0 (the root) to 4 are listed.
    static constexpr int deepestListedParent = 3;

    // `home` is the home folder's path, `environment` the process environment
    // (only "CODEX_HOME" and "CLAUDE_CONFIG_DIR" are read). The limits are
    // clamped to 1...16 files and 1...8,192 entries per agent.
    TokenUsageDiscovery(const QString& home, const QHash<QString, QString>& environment,
                        qint64 maximumFilesPerProvider, qint64 maximumEntries,
                        TokenUsageLocalVolumeCheck isLocalVolume = {});

    // The two folders searched, the Codex one first, each of kind `folder`,
    // with links in the folders above them resolved.
    const std::vector<TokenUsageSource>& roots() const { return m_roots; }
    qint64 maximumFilesPerProvider() const { return m_maximumFiles; }
    qint64 maximumEntries() const { return m_maximumEntries; }

    // The search, blocking; nothing when `cancelled` was raised. Problems of
    // the file system show in the result's provider sets, never as a failure.
    std::optional<TokenUsageDiscoveryResult> scan(const std::atomic<bool>* cancelled = nullptr) const;

    // The process environment as the discovery reads it.
    static QHash<QString, QString> processEnvironment();

private:
    std::vector<TokenUsageSource> m_roots;
    qint64 m_maximumFiles;
    qint64 m_maximumEntries;
    TokenUsageLocalVolumeCheck m_isLocalVolume;
};

} // namespace pierlane
