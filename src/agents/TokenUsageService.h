#pragma once

#include "agents/TokenUsageAppSummary.h"
#include "agents/TokenUsageClock.h"
#include "agents/TokenUsageReading.h"
#include "agents/TokenUsageSnapshot.h"
#include "agents/TokenUsageSource.h"

#include <QHash>
#include <QObject>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pierlane {

class SerialWorker;

// What the open panel of a source choice is asked to show.
struct TokenUsagePanelRequest {
    TokenUsageSource::Kind kind = TokenUsageSource::Kind::file; // files only, or folders only
    QString title;
    QString message;
    // Where the panel opens: the folder of the manual source in use (a log's
    // folder, or the chosen folder itself), else the home folder. Never the
    // process's working folder, which for a dock started by the session is
    // some unrelated place.
    QString directory;
};

// Reads how many tokens the local coding agents used, from discovered recent
// logs or from a source the user picked, while a consumer is on screen. Lives
// on the main thread; readers poll on workers of their own and the discovery
// on a low-priority one. Passes run every 5 seconds while active, never
// overlap, and a pass that outlives a change of mode or activity publishes
// nothing.
class TokenUsageService : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<TokenUsageSource> source READ source NOTIFY sourceChanged)
    Q_PROPERTY(bool isActive READ isActive WRITE setActive NOTIFY isActiveChanged)
    Q_PROPERTY(bool automatic READ automatic NOTIFY automaticChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    static constexpr double pollInterval = 5;       // seconds between passes
    static constexpr double discoveryInterval = 30; // seconds between automatic discoveries
    static constexpr double staleAfter = 300;
    static constexpr qint64 defaultByteBudget = 131072;
    static constexpr qint64 defaultMaximumMessages = 4096;

    // One discovery of recent logs, run off the main thread; nothing when it
    // failed or was cancelled.
    using DiscoverAll = std::function<std::optional<TokenUsageDiscoveryResult>(const std::atomic<bool>* cancelled)>;
    // A discovery of at most one source; its result has both provider sets empty.
    using DiscoverOne = std::function<std::optional<std::optional<TokenUsageSource>>(const std::atomic<bool>*)>;
    using ReaderFactory = std::function<std::unique_ptr<TokenUsageReading>(const TokenUsageSource&)>;

    struct Environment {
        // Absent: log readers with a budget of 131,072 bytes and 4,096 messages.
        ReaderFactory readerFactory;
        // When given, replaces `discoverAll`.
        DiscoverOne discover;
        // Absent: nothing is ever found (the composition root hands in
        // homeDiscovery(), so that no test reads a real home folder).
        DiscoverAll discoverAll;
        // Absent: the system's clocks.
        std::shared_ptr<TokenUsageClock> clock;
        // The folder an open panel starts in when no manual source gives
        // one. Empty: the user's home folder.
        QString homeFolder;
    };

    // The search of the current user's home folder and environment, read anew
    // at every call, with 16 logs per agent and 8,192 entries.
    static DiscoverAll homeDiscovery();

    explicit TokenUsageService(Environment environment = {}, QObject* parent = nullptr);
    ~TokenUsageService() override;

    const std::optional<TokenUsageSource>& source() const { return m_source; }
    const TokenUsageSnapshot& snapshot() const { return m_snapshot; }
    const std::vector<TokenUsageAppSummary>& appMetrics() const { return m_appMetrics; }
    TokenUsageProvider selectedProvider() const { return m_selectedProvider; }
    bool isActive() const { return m_active; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    TokenUsageSnapshot::Freshness freshness() const { return m_freshness; }
    bool automatic() const { return m_automatic; }
    // The summary of the selected agent, or a placeholder without a source.
    TokenUsageAppSummary selectedApp() const;
    // The latest outcome of each source, in reading order.
    std::vector<TokenUsageLogResult> logResults() const;

    // Does nothing when unchanged; otherwise begins or cancels the loop.
    void setActive(bool active);
    // Manual mode with this one source, read from its start.
    void configure(const TokenUsageSource& source);
    // Back to automatic discovery; the next pass discovers at once.
    void useAutomaticSource();
    // Manual mode without a source: nothing is read.
    void disconnect();
    // Shows the open panel (without blocking) and configures what is picked.
    void chooseSource(TokenUsageProvider provider, TokenUsageSource::Kind kind);
    void selectProvider(TokenUsageProvider provider);
    // One pass while active, when there is something to read and no pass is
    // running; dropped, never queued, otherwise.
    void refresh(bool forceDiscovery = false);
    // Cancels the loop and the running pass; readers and results are kept.
    void cancel();

    int cancelCount() const { return m_cancelCount; }

    // Told the manual source whenever the user changes it; set by the owner.
    std::function<void(std::optional<TokenUsageSource>)> onSourceChange;
    // Shows a non-modal open panel and later hands over the chosen item (or
    // nothing); installed by the shell. Absent: chooseSource does nothing.
    std::function<void(const TokenUsagePanelRequest&, std::function<void(std::optional<QUrl>)>)> showOpenPanel;

signals:
    void sourceChanged();
    void snapshotChanged();
    void appMetricsChanged();
    void selectedProviderChanged();
    void isActiveChanged();
    void loadingChanged();
    void errorMessageChanged();
    void freshnessChanged();
    void automaticChanged();

private:
    struct Entry {
        std::unique_ptr<TokenUsageReading> reader;
        TokenUsageLogResult result;
    };
    struct Pass {
        quint64 id = 0;
        QUuid generation;
        TokenUsageCancelFlag cancel;
    };

    void begin();
    void install(const std::vector<TokenUsageSource>& list);
    void publish();
    void publishSelection();
    bool passHolds(quint64 id) const;
    void discovered(quint64 id, std::optional<TokenUsageDiscoveryResult> result);
    void pollFrom(quint64 id, std::vector<TokenUsageSource> order, size_t index);
    void polled(quint64 id, std::vector<TokenUsageSource> order, size_t index, TokenUsagePollResult result);
    void finishPass(quint64 id);
    void tick();
    void setLoading(bool loading);
    void setAutomatic(bool automatic);
    void setSelectedProvider(TokenUsageProvider provider);
    void emptyDiscovery();

    Environment m_environment;
    std::unique_ptr<SerialWorker> m_discoveryWorker;

    std::optional<TokenUsageSource> m_source;
    TokenUsageSnapshot m_snapshot;
    std::vector<TokenUsageAppSummary> m_appMetrics;
    TokenUsageProvider m_selectedProvider = TokenUsageProvider::codex;
    bool m_active = false;
    bool m_loading = false;
    std::optional<QString> m_errorMessage;
    TokenUsageSnapshot::Freshness m_freshness = TokenUsageSnapshot::Freshness::unavailable;
    bool m_automatic = true;

    QHash<TokenUsageSource, std::shared_ptr<Entry>> m_entries;
    std::vector<TokenUsageSource> m_sources;
    TokenUsageDiscoveryResult m_discovery;
    std::optional<Pass> m_work;
    quint64 m_nextPassId = 1;
    QUuid m_generation = QUuid::createUuid();
    std::optional<QDateTime> m_lastDiscovery; // absent: the distant past
    std::unique_ptr<TokenUsageTimer> m_polling;
    int m_cancelCount = 0;
};

} // namespace pierlane
