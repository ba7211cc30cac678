/*
 * Keeps token usage current by running passes: an optional search for logs on the discovery
 * worker, then one poll of each source in turn, then a publish of the combined figures. A pass
 * moves along through callbacks, from refresh through discovered, pollFrom and polled to
 * finishPass, and each step first asks passHolds whether it still counts. Changes of source or
 * activity go through cancel, which outdates whatever is still in flight. Readers live in
 * m_entries and keep their position between passes, while m_sources gives the order in which logs
 * are polled and combined.
 */
#include "agents/TokenUsageService.h"

#include "agents/TokenUsageAnalytics.h"
#include "agents/TokenUsageDiscovery.h"
#include "agents/TokenUsageLogReader.h"
#include "foundation/SerialWorker.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace pierlane {

namespace {

TokenUsageAppSummary placeholder(TokenUsageProvider provider)
{
    TokenUsageAppSummary summary;
    summary.provider = provider;
    return summary;
}

} // namespace

// Builds the discovery inside the returned function, so the home folder and the environment are
// read afresh for each search.
TokenUsageService::DiscoverAll TokenUsageService::homeDiscovery()
{
    return [](const std::atomic<bool>* cancelled) {
        const TokenUsageDiscovery discovery(QDir::homePath(), TokenUsageDiscovery::processEnvironment(),
                                            TokenUsageDiscovery::maximumFileLimit,
                                            TokenUsageDiscovery::maximumEntryLimit);
        return discovery.scan(cancelled);
    };
}

TokenUsageService::TokenUsageService(Environment environment, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_discoveryWorker(std::make_unique<SerialWorker>())
    , m_appMetrics{placeholder(TokenUsageProvider::codex), placeholder(TokenUsageProvider::claude)}
{
    if (!m_environment.readerFactory) {
        m_environment.readerFactory = [](const TokenUsageSource& source) -> std::unique_ptr<TokenUsageReading> {
            return std::make_unique<TokenUsageLogReaderWorker>(source, defaultByteBudget, defaultMaximumMessages);
        };
    }
    // When both are given, `discover` replaces `discoverAll`.
    if (m_environment.discover) {
        // A single-source discovery stands in for the search of both agents.
        DiscoverOne one = m_environment.discover;
        m_environment.discoverAll =
            [one](const std::atomic<bool>* cancelled) -> std::optional<TokenUsageDiscoveryResult> {
            // Two layers of optional: an absent outer value means the search itself gave no result
            // and is passed on as such, while an absent inner value is a finished search that
            // found nothing and becomes an empty result.
            const auto found = one(cancelled);
            if (!found)
                return std::nullopt;
            TokenUsageDiscoveryResult result;
            if (*found)
                result.sources.push_back(**found);
            return result;
        };
    }
    // Without a search function, an automatic pass sees a successful search with no sources, not a
    // failed one.
    if (!m_environment.discoverAll)
        m_environment.discoverAll = [](const std::atomic<bool>*) { return TokenUsageDiscoveryResult{}; };
    if (!m_environment.clock)
        m_environment.clock = std::make_shared<BootTokenUsageClock>();
    // The search of the disk waits behind what the user is doing.
    m_discoveryWorker->setThreadPriority(QThread::LowPriority);
    // Automatic discovery comes every 30 s or a little later, at the first
    // pass past that: a thread kept only 30 s would end just before each one
    // and a new one start for it.
    m_discoveryWorker->setThreadExpiry(int(3 * discoveryInterval * 1000));
    m_discoveryWorker->begin();
}

TokenUsageService::~TokenUsageService()
{
    // Raises the running pass's flag before the readers and the discovery worker are torn down, so
    // work in progress is told to stop first.
    cancel();
    // The readers stop before the service's state goes: none answers later.
    m_entries.clear();
    m_discoveryWorker.reset();
}

// Returns a copy, so the caller's summary stays intact when m_appMetrics is replaced.
TokenUsageAppSummary TokenUsageService::selectedApp() const
{
    for (const TokenUsageAppSummary& app : m_appMetrics) {
        if (app.provider == m_selectedProvider)
            return app;
    }
    return placeholder(m_selectedProvider);
}

void TokenUsageService::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit isActiveChanged();
    if (active)
        begin();
    else
        cancel();
}

// The running pass is cancelled before anything is replaced, so an answer still on its way for the
// old source fails passHolds. The new source is published and announced through onSourceChange
// before its first read begins.
void TokenUsageService::configure(const TokenUsageSource& source)
{
    cancel();
    setAutomatic(false);
    setSelectedProvider(source.provider);
    emptyDiscovery();
    // Every reader goes, also one for this same source: the chosen log is read
    // from its start.
    m_entries.clear();
    m_sources.clear();
    install({source});
    publish();
    if (onSourceChange)
        onSourceChange(source);
    if (m_active)
        begin();
}

void TokenUsageService::useAutomaticSource()
{
    cancel();
    setAutomatic(true);
    emptyDiscovery();
    install({});
    publish();
    // Forgetting the last search makes the next pass search at once, even if one ran a few seconds
    // ago.
    m_lastDiscovery.reset();
    if (onSourceChange)
        onSourceChange(std::nullopt);
    if (m_active)
        begin();
}

// With automatic off and no sources, begin and refresh return early, so nothing is polled even
// while active, until a source is configured or automatic mode returns.
void TokenUsageService::disconnect()
{
    cancel();
    setAutomatic(false);
    emptyDiscovery();
    install({});
    publish();
    if (onSourceChange)
        onSourceChange(std::nullopt);
}

void TokenUsageService::chooseSource(TokenUsageProvider provider, TokenUsageSource::Kind kind)
{
    if (!showOpenPanel)
        return;
    TokenUsagePanelRequest request;
    request.kind = kind;
    request.title = kind == TokenUsageSource::Kind::file ? QStringLiteral("Choose a session JSONL log")
                                                         : QStringLiteral("Choose a session log folder");
    request.message = QStringLiteral("Overrides automatic discovery. Folders use their newest immediate JSONL file.");
    request.directory = m_environment.homeFolder.isEmpty() ? QDir::homePath() : m_environment.homeFolder;
    // With a chosen source the panel opens where that source is: a folder source opens itself, a
    // file source such as /a/b/s.jsonl opens /a/b.
    if (!m_automatic && m_source && m_source->url.isLocalFile()) {
        const QString path = m_source->url.toLocalFile();
        request.directory = m_source->kind == TokenUsageSource::Kind::folder ? path : QFileInfo(path).path();
    }
    QPointer<TokenUsageService> weak(this);
    showOpenPanel(request, [weak, provider, kind](std::optional<QUrl> chosen) {
        if (!chosen || !chosen->isValid())
            return;
        // Configured later on the main thread, never from inside the panel's
        // own completion.
        QMetaObject::invokeMethod(
            weak.data(),
            [weak, url = *chosen, provider, kind] {
                if (weak)
                    weak->configure(TokenUsageSource{url, kind, provider});
            },
            Qt::QueuedConnection);
    });
}

void TokenUsageService::selectProvider(TokenUsageProvider provider)
{
    if (provider == m_selectedProvider)
        return;
    // In manual mode only the agent of the chosen source can be selected. With a Claude source
    // configured, a request for Codex is ignored.
    if (!m_automatic && (!m_source || m_source->provider != provider))
        return;
    setSelectedProvider(provider);
    // The summaries of both agents already exist, so switching reads no log.
    publishSelection();
}

// Makes m_entries match the list. A source that stays keeps its reader and last result, so its log
// goes on from the offset reached; a source that is gone loses both. Duplicates are dropped first,
// keeping the first occurrence, so that no log is polled or counted twice.
void TokenUsageService::install(const std::vector<TokenUsageSource>& list)
{
    std::vector<TokenUsageSource> unique;
    for (const TokenUsageSource& source : list) {
        if (std::find(unique.begin(), unique.end(), source) == unique.end())
            unique.push_back(source);
    }
    m_sources = std::move(unique);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (std::find(m_sources.begin(), m_sources.end(), it.key()) == m_sources.end())
            it = m_entries.erase(it);
        else
            ++it;
    }
    for (const TokenUsageSource& source : m_sources) {
        if (m_entries.contains(source))
            continue;
        auto entry = std::make_shared<Entry>();
        entry->reader = m_environment.readerFactory(source);
        entry->result.source = source;
        m_entries.insert(source, std::move(entry));
    }
    // Moves the selection only when the selected agent has no source at all. If Codex is selected
    // and the search finds just Claude logs, Claude becomes selected; an empty list leaves the
    // selection alone.
    if (m_automatic && !m_sources.empty()) {
        const bool selectedHasSource = std::any_of(m_sources.begin(), m_sources.end(), [this](const auto& source) {
            return source.provider == m_selectedProvider;
        });
        if (!selectedHasSource)
            setSelectedProvider(m_sources.front().provider);
    }
}

// Follows the order of m_sources rather than of m_entries, since combining logs keeps a session's
// first log and so depends on order.
std::vector<TokenUsageLogResult> TokenUsageService::logResults() const
{
    std::vector<TokenUsageLogResult> logs;
    for (const TokenUsageSource& source : m_sources) {
        if (const auto entry = m_entries.value(source))
            logs.push_back(entry->result);
    }
    return logs;
}

void TokenUsageService::publish()
{
    const std::vector<TokenUsageLogResult> logs = logResults();
    std::vector<TokenUsageAppSummary> summaries;
    // The order of allCases is also the order of the constructor's placeholders, so comparing with
    // m_appMetrics finds real changes only.
    for (TokenUsageProvider provider : allCases<TokenUsageProvider>()) {
        summaries.push_back(TokenUsageAnalytics::summarize(provider, logs, m_automatic,
                                                           m_discovery.limitedProviders.contains(provider),
                                                           m_discovery.unavailableProviders.contains(provider)));
    }
    if (summaries != m_appMetrics) {
        m_appMetrics = std::move(summaries);
        emit appMetricsChanged();
    }
    // Runs even when the summaries are equal, because freshness can change with time alone.
    publishSelection();
}

// Copies the selected agent's summary into the single-value properties and signals each one only
// when it differs.
void TokenUsageService::publishSelection()
{
    const TokenUsageAppSummary app = selectedApp();
    if (app.source != m_source) {
        m_source = app.source;
        emit sourceChanged();
    }
    if (!(app.snapshot == m_snapshot)) {
        m_snapshot = app.snapshot;
        emit snapshotChanged();
    }
    const TokenUsageSnapshot::Freshness freshness = app.snapshot.freshness(m_environment.clock->now(), staleAfter);
    if (freshness != m_freshness) {
        m_freshness = freshness;
        emit freshnessChanged();
    }
    std::optional<QString> error;
    // A failed search takes precedence over unreadable logs, so one message shows when both apply.
    if (app.discoveryFailed)
        error = QStringLiteral("Some local log folders could not be checked.");
    else if (app.unreadableFiles >= 1)
        error = QStringLiteral("Some local logs could not be read; totals may be incomplete.");
    if (error != m_errorMessage) {
        m_errorMessage = error;
        emit errorMessageChanged();
    }
}

// True only while the pass with this id is the current one, belongs to the current generation, and
// is neither cancelled nor left behind by an inactive service. Callbacks arrive late, so each step
// asks this before it touches any state.
bool TokenUsageService::passHolds(quint64 id) const
{
    return m_work && m_work->id == id && m_work->generation == m_generation && m_active
           && !m_work->cancel->load();
}

// Starts one pass. A call made while another pass runs is ignored, not queued, and that includes a
// forced search.
void TokenUsageService::refresh(bool forceDiscovery)
{
    if (!m_active || (!m_automatic && m_sources.empty()) || m_work)
        return;
    setLoading(true);
    const quint64 id = m_nextPassId++;
    m_work = Pass{id, m_generation, makeTokenUsageCancelFlag()};

    const QDateTime now = m_environment.clock->now();
    // With the interval at 30 s, a pass 12 s after the last search only polls the known sources,
    // and one 31 s after it searches again.
    const bool discover =
        m_automatic && (forceDiscovery || !m_lastDiscovery || m_lastDiscovery->msecsTo(now) >= discoveryInterval * 1000);
    if (!discover) {
        pollFrom(id, m_sources, 0);
        return;
    }
    m_lastDiscovery = now;
    const TokenUsageCancelFlag cancel = m_work->cancel;
    DiscoverAll discoverAll = m_environment.discoverAll;
    QPointer<TokenUsageService> weak(this);
    // The search captures copies of the function and the flag and nothing of the service, so it
    // does not touch the service's state from the worker.
    m_discoveryWorker->submit([discoverAll, cancel] { return discoverAll(cancel.get()); },
                              [weak, id](std::optional<TokenUsageDiscoveryResult> result) {
                                  if (weak)
                                      weak->discovered(id, std::move(result));
                              });
}

void TokenUsageService::discovered(quint64 id, std::optional<TokenUsageDiscoveryResult> result)
{
    if (!passHolds(id))
        return;
    // Stamped again at the end of the search, so the interval counts from its completion and a
    // slow search is not followed at once by another.
    m_lastDiscovery = m_environment.clock->now();
    if (result) {
        m_discovery = std::move(*result);
        install(m_discovery.sources);
    } else {
        // The previous sources and readers stay in use; both agents' folders
        // count as unchecked until a search succeeds.
        m_discovery.unavailableProviders = {TokenUsageProvider::codex, TokenUsageProvider::claude};
    }
    // The new set of sources shows before any log is read.
    publish();
    pollFrom(id, m_sources, 0);
}

// Polls the sources one after another; `order` is the pass's own copy, so the index keeps its
// meaning if m_sources changes. With three sources, indexes 0, 1 and 2 are polled and index 3
// finishes the pass. Each source gets one poll per pass, so a log larger than the byte budget
// catches up over several passes.
void TokenUsageService::pollFrom(quint64 id, std::vector<TokenUsageSource> order, size_t index)
{
    if (!passHolds(id))
        return;
    if (index >= order.size()) {
        finishPass(id);
        return;
    }
    // This shared pointer keeps the entry and its reader alive for the duration of the call to
    // poll.
    const std::shared_ptr<Entry> entry = m_entries.value(order[index]);
    // A source without an entry is passed over, and the pass goes on.
    if (!entry) {
        pollFrom(id, std::move(order), index + 1);
        return;
    }
    QPointer<TokenUsageService> weak(this);
    entry->reader->poll(m_work->cancel, [weak, id, order, index](TokenUsagePollResult result) mutable {
        if (!weak)
            return;
        // Handled on a later turn of the event loop, outside the reader's own
        // delivery, so that whatever the published change sets off may drop
        // that reader.
        QMetaObject::invokeMethod(
            weak.data(),
            [weak, id, order = std::move(order), index, result = std::move(result)]() mutable {
                if (weak)
                    weak->polled(id, std::move(order), index, std::move(result));
            },
            Qt::QueuedConnection);
    });
}

void TokenUsageService::polled(quint64 id, std::vector<TokenUsageSource> order, size_t index,
                               TokenUsagePollResult result)
{
    if (!passHolds(id))
        return;
    if (const auto entry = m_entries.value(order[index])) {
        if (auto* snapshot = std::get_if<TokenUsageSnapshot>(&result)) {
            entry->result.snapshot = std::move(*snapshot);
            entry->result.error.reset();
        } else {
            // Only the error is set: the snapshot of the last good poll stays, so a failed read
            // does not wipe the figures already known.
            entry->result.error = message(std::get<TokenUsagePollFailure>(result));
        }
    }
    // Reached after a failure as well, so one unreadable log does not keep the later ones from
    // being polled.
    pollFrom(id, std::move(order), index + 1);
}

void TokenUsageService::finishPass(quint64 id)
{
    if (!passHolds(id))
        return;
    // Published once after the last source, so the new figures of all logs appear together. The
    // pass still counts as running here, so a refresh set off by these signals is ignored.
    publish();
    m_work.reset();
    setLoading(false);
}

// An existing timer means polling is already under way, so a second call changes nothing.
void TokenUsageService::begin()
{
    if ((!m_automatic && m_sources.empty()) || m_polling)
        return;
    // The first pass starts right away instead of one poll interval later.
    refresh(false);
    m_polling = repeatEvery(m_environment.clock, pollInterval, this, [this] { tick(); });
}

void TokenUsageService::tick()
{
    if (!m_active) {
        m_polling.reset();
        return;
    }
    // Does nothing while the previous pass is still running, so slow reads skip ticks and do not
    // pile up.
    refresh(false);
}

// Outdates the running pass without waiting for it. The new generation and the cleared m_work make
// its late callbacks fail passHolds, and the raised flag lets the worker stop early. The flag is
// shared, so it outlives the Pass dropped here. It can also be called when nothing runs.
void TokenUsageService::cancel()
{
    ++m_cancelCount;
    m_generation = QUuid::createUuid();
    m_polling.reset();
    if (m_work) {
        m_work->cancel->store(true);
        m_work.reset();
    }
    setLoading(false);
}

void TokenUsageService::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void TokenUsageService::setAutomatic(bool automatic)
{
    if (automatic == m_automatic)
        return;
    m_automatic = automatic;
    emit automaticChanged();
}

void TokenUsageService::setSelectedProvider(TokenUsageProvider provider)
{
    if (provider == m_selectedProvider)
        return;
    m_selectedProvider = provider;
    emit selectedProviderChanged();
}

// Also clears the limited and unavailable marks, so those of an earlier search do not show up in
// the summaries of a newly chosen source.
void TokenUsageService::emptyDiscovery()
{
    m_discovery = TokenUsageDiscoveryResult{};
}

} // namespace pierlane
