#include "clipboard/ClipboardManagerService.h"

#include "clipboard/ClipboardManagerCache.h"
#include "clipboard/ClipboardManagerCaptureHelper.h"
#include "clipboard/ClipboardManagerCaptureSession.h"
#include "clipboard/ClipboardManagerImage.h"
#include "clipboard/ClipboardManagerPasteboardPolicy.h"
#include "clipboard/ClipboardManagerProcess.h"
#include "clipboard/ClipboardManagerTransfer.h"
#include "clipboard/ClipboardManagerURLPolicy.h"
#include "foundation/SerialWorker.h"
#include "platform/Pasteboard.h"
#include "platform/UserDefaults.h"
#include "platform/UtilityProcess.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace pierlane {

namespace {

namespace Policy = ClipboardManagerPasteboardPolicy;
using CacheResult = ClipboardManagerCacheResult;
using LoadState = ClipboardManagerCacheLoad::State;

const QString copiedText = QStringLiteral("Copied");
const QString copyFailedText = QStringLiteral("Could not copy this item");
const QString removedText = QStringLiteral("Clip removed");
const QString clearedText = QStringLiteral("History cleared");
const QString clearFailedText = QStringLiteral("Saved history could not be cleared. Try again.");
const QString turnedOffText = QStringLiteral("History is off and saved clips were cleared.");
const QString turnedOnText = QStringLiteral("History is on. Copy something to keep it here.");
const QString pausedText = QStringLiteral("History paused");
const QString resumedText = QStringLiteral("History resumed");
const QString saveFailedText = QStringLiteral("History is available until quit; local saving failed.");
const QString syntheticText = QStringLiteral("Synthetic preview \u00B7 networking disabled");
const QString imageSavedText = QStringLiteral("Page image saved locally.");
const QString noImageText = QStringLiteral("No page image available. The original link is saved.");
const QString readFailedText =
    QStringLiteral("Saved history could not be read; it is kept and read again shortly.");
const QString damagedText = QStringLiteral("Saved history was damaged; it is kept aside and a new one begins.");
const QString newerText =
    QStringLiteral("Saved history is from a newer version of PierLane; it is kept as it is and new clips last until quit.");

bool allowedCap(qint64 cap) { return cap == 25 || cap == 50 || cap == 100; }

// The history saves the whole list at once, and the store refuses a list
// that holds one item it would not write. So a clip enters the list only when
// the store would keep it, and a page preview only with what it would keep.
std::optional<ClipboardManagerItem> storable(std::optional<ClipboardManagerItem> item)
{
    if (item && !ClipboardManagerCache::valid(*item))
        return std::nullopt;
    return item;
}

ClipboardManagerPreviewResult storablePreview(const ClipboardManagerItem& item,
                                              const ClipboardManagerPreviewResult& result)
{
    const auto kept = [&item](const ClipboardManagerPreviewResult& trial) {
        ClipboardManagerHistory history;
        history.cap = 1;
        history.items = {item};
        history.enrich(item.id, trial.title, trial.image);
        return !history.items.isEmpty() && ClipboardManagerCache::valid(history.items.first());
    };
    // The title and the image are tried together, then each on its own.
    for (const ClipboardManagerPreviewResult& trial :
         {result, ClipboardManagerPreviewResult{std::nullopt, result.image},
          ClipboardManagerPreviewResult{result.title, std::nullopt}}) {
        if (kept(trial))
            return trial;
    }
    return {};
}

} // namespace

ClipboardManagerService::ClipboardManagerService(QObject* parent)
    : ClipboardManagerService(ClipboardManagerServiceEnvironment{}, parent)
{
}

ClipboardManagerService::ClipboardManagerService(ClipboardManagerServiceEnvironment environment, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
    , m_captureQueue(std::make_unique<SerialWorker>())
    , m_previewQueue(std::make_unique<SerialWorker>())
    , m_storeQueue(std::make_unique<SerialWorker>())
{
    m_captureQueue->begin();
    m_previewQueue->begin();
    m_storeQueue->begin();
    m_saveTimer = new QTimer(this);
    m_saveTimer->setSingleShot(true);
    m_saveTimer->setTimerType(Qt::PreciseTimer);
    connect(m_saveTimer, &QTimer::timeout, this, &ClipboardManagerService::runSave);

    if (UserDefaults* defaults = m_environment.defaults) {
        m_enabled = defaults->boolValue(enabledKey).value_or(false);
        m_paused = defaults->boolValue(pausedKey).value_or(false);
        m_previewsEnabled = defaults->boolValue(previewsKey).value_or(false);
        const std::optional<qint64> cap = defaults->integerValue(capKey);
        m_historyCap = cap && allowedCap(*cap) ? int(*cap) : 50;
        m_purgePending = defaults->boolValue(purgeKey).value_or(false);
    }
    m_history.cap = m_historyCap;
    // A clear that did not finish before the last quit is tried again now.
    if (m_purgePending && m_environment.cache) {
        ++m_revision;
        purge(std::nullopt);
    }
    if (Pasteboard* pasteboard = m_environment.pasteboard; pasteboard && pasteboard->announcesChanges()) {
        m_watching = true;
        connect(pasteboard, &Pasteboard::changed, this, &ClipboardManagerService::lookSoon);
        // The first look makes the session guard, starts the load and takes
        // what is on the pasteboard now as seen.
        lookSoon();
    }
}

ClipboardManagerService::ClipboardManagerService(const QList<ClipboardManagerItem>& previewItems, QObject* parent)
    : ClipboardManagerService(ClipboardManagerServiceEnvironment{}, parent)
{
    m_preview = true;
    m_enabled = true;
    m_history.restore(previewItems);
    m_items = m_history.items;
    m_loaded = true;
}

ClipboardManagerService::~ClipboardManagerService()
{
    // First: no snapshot of the watching child arrives once it is gone.
    m_session.reset();
    if (m_captureToken)
        m_captureToken->cancel();
    if (m_previewToken)
        m_previewToken->cancel();
    // The last change reaches the disk before the program goes: saves already
    // queued finish first (the queue drops what has not started when it goes),
    // then a save still waiting for its debounce is written here.
    m_storeQueue->waitForDone();
    if (m_saveTimer->isActive() && m_environment.cache) {
        m_saveTimer->stop();
        m_environment.cache->save(m_saveItems, m_saveRevision);
    }
}

qint64 ClipboardManagerService::now() const
{
    if (m_environment.clock)
        return m_environment.clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool ClipboardManagerService::shouldCapture() const
{
    return !m_preview && m_enabled && !m_paused && !m_loading && !m_sessionHidden;
}

bool ClipboardManagerService::captureAllowedNow() const
{
    return shouldCapture() && !(m_environment.presentationMode && m_environment.presentationMode());
}

const ClipboardManagerItem* ClipboardManagerService::findItem(const QUuid& id) const
{
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
                                    [&](const ClipboardManagerItem& item) { return item.id == id; });
    return found == m_items.cend() ? nullptr : &*found;
}

qint64 ClipboardManagerService::pasteboardBaseline() const
{
    if (m_preview || !m_environment.pasteboard)
        return 0;
    return m_environment.pasteboard->changeCount();
}

void ClipboardManagerService::setStatus(const std::optional<QString>& status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void ClipboardManagerService::setNotKeptText(const std::optional<QString>& text)
{
    if (text == m_notKeptText)
        return;
    m_notKeptText = text;
    emit keptOnDiskChanged();
}

void ClipboardManagerService::setItems(const QList<ClipboardManagerItem>& items)
{
    if (items == m_items)
        return;
    m_items = items;
    emit itemsChanged();
}

void ClipboardManagerService::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void ClipboardManagerService::setFetchingID(const std::optional<QUuid>& id)
{
    if (id == m_fetchingID)
        return;
    m_fetchingID = id;
    emit fetchingIDChanged();
}

void ClipboardManagerService::setEnabledValue(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
}

void ClipboardManagerService::setPausedValue(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    emit pausedChanged();
}

void ClipboardManagerService::store(const QString& key, const QVariant& value)
{
    if (m_environment.defaults)
        m_environment.defaults->setValue(key, value);
}

void ClipboardManagerService::publishSwitch()
{
    // The snapshot child is another process and reads the switch from the
    // defaults' file itself: a copy made right after the switch is turned on
    // must not find it still off there (nor one made after it is turned off
    // find it on).
    if (m_environment.defaults)
        m_environment.defaults->synchronize();
}

void ClipboardManagerService::setPurgePending(bool pending)
{
    m_purgePending = pending;
    if (!m_environment.defaults)
        return;
    if (pending)
        m_environment.defaults->setValue(purgeKey, true);
    else
        m_environment.defaults->remove(purgeKey);
}

void ClipboardManagerService::setEnabled(bool enabled)
{
    if (enabled)
        enableHistory(pasteboardBaseline());
    else
        disableHistory(pasteboardBaseline());
}

void ClipboardManagerService::setPaused(bool paused) { setPaused(paused, pasteboardBaseline()); }

// MARK: publishing and saving

void ClipboardManagerService::publish()
{
    setItems(m_history.items);
    if (m_selectedID && !findItem(*m_selectedID))
        select(std::nullopt);
    ++m_revision;
    m_saveItems = m_items;
    m_saveRevision = m_revision;
    m_saveTimer->stop();
    if (!m_environment.cache)
        return;
    // A saved history that has not been read, or that a newer version wrote,
    // is never replaced: the list stays in memory.
    if (m_readFailed || m_newerKept)
        return;
    scheduleSave();
}

void ClipboardManagerService::scheduleSave() { m_saveTimer->start(std::max(0, m_environment.saveDelayMs)); }

void ClipboardManagerService::runSave()
{
    const std::shared_ptr<ClipboardManagerCache> cache = m_environment.cache;
    if (!cache)
        return;
    const QList<ClipboardManagerItem> items = m_saveItems;
    const quint64 revision = m_saveRevision;
    QPointer<ClipboardManagerService> self(this);
    m_storeQueue->submit([cache, items, revision] { return cache->save(items, revision); },
                         [self, revision](CacheResult result) {
                             if (!self)
                                 return;
                             if (result == CacheResult::done) {
                                 self->setPurgePending(false); // the old content is replaced
                                 self->setNotKeptText(std::nullopt);
                             }
                             if (succeeded(result) || self->m_revision != revision)
                                 return;
                             if (result == CacheResult::keptNewer)
                                 self->m_newerKept = true;
                             const QString& sentence = result == CacheResult::keptNewer ? newerText : saveFailedText;
                             self->setNotKeptText(sentence);
                             self->setStatus(sentence);
                         });
}

// MARK: loading

void ClipboardManagerService::open()
{
    if (!m_enabled || m_loaded || m_loading || !m_environment.cache)
        return;
    // The saved clips were asked to go: they are never read back.
    if (m_purgePending) {
        m_loaded = true;
        return;
    }
    if (m_readFailed && now() < m_readRetryAt)
        return;
    setLoading(true);
    const quint64 generation = m_loadGeneration;
    const std::shared_ptr<ClipboardManagerCache> cache = m_environment.cache;
    QPointer<ClipboardManagerService> self(this);
    m_storeQueue->submit([cache] { return cache->load(); },
                         [self, generation](const ClipboardManagerCacheLoad& load) {
                             if (self)
                                 self->landLoad(generation, load);
                         });
}

void ClipboardManagerService::landLoad(quint64 generation, const ClipboardManagerCacheLoad& load)
{
    if (generation != m_loadGeneration || !m_enabled)
        return;
    // Nothing was captured while the load ran: the pasteboard of now is
    // taken as seen.
    if (m_watching)
        lookSoon();
    if (load.state == LoadState::unreadable) {
        // Tried again on a later poll; captures meanwhile stay in memory.
        m_readFailed = true;
        m_readRetryAt = now() + std::max(0, m_environment.readRetryMs);
        // A watched history has no tick to try again on.
        if (m_watching)
            QTimer::singleShot(std::max(0, m_environment.readRetryMs), this, &ClipboardManagerService::lookSoon);
        setLoading(false);
        setNotKeptText(readFailedText);
        setStatus(readFailedText);
        return;
    }
    m_readFailed = false;
    if (load.state == LoadState::newer) {
        m_newerKept = true;
        setNotKeptText(newerText);
        setStatus(newerText);
    } else {
        setNotKeptText(std::nullopt);
        if (load.state == LoadState::damaged)
            setStatus(damagedText);
    }
    // Clips captured while the file could not be read go on top of it.
    const QList<ClipboardManagerItem> captured = m_history.items;
    m_history.restore(load.items);
    for (auto it = captured.crbegin(); it != captured.crend(); ++it)
        m_history.insert(*it);
    setItems(m_history.items);
    m_loaded = true;
    setLoading(false);
    if (m_history.items.size() != load.items.size() || !captured.isEmpty())
        publish();
}

// MARK: polling and capture

void ClipboardManagerService::pollFromExistingTimer()
{
    if (m_preview || !m_enabled)
        return;
    if (!m_sessionGuard && m_environment.sessionGuard) {
        QPointer<ClipboardManagerService> self(this);
        m_sessionGuard = m_environment.sessionGuard([self](bool hidden) {
            if (!self || hidden == self->m_sessionHidden)
                return;
            self->m_sessionHidden = hidden;
            self->suspend();
        });
    }
    open();
    if (!captureAllowedNow()) {
        m_observedCount.reset();
        stopSession();
        return;
    }
    Pasteboard* pasteboard = m_environment.pasteboard;
    if (!pasteboard)
        return;
    const qint64 count = pasteboard->changeCount();
    if (m_environment.watchInChild) {
        // The child reads every copy itself, the moment it is announced.
        // Copies made after the baseline, before it has started, are those it
        // finds on the pasteboard as it starts.
        if (!m_session)
            m_sessionBaseline = m_observedCount.value_or(count);
        m_observedCount = count;
        startSession();
        return;
    }
    if (!m_observedCount) {
        m_observedCount = count;
        return;
    }
    if (count == *m_observedCount || m_captureToken)
        return;
    m_observedCount = count;
    // The owner's type list is read with the capture, off the main thread: an
    // owner may answer slowly or offer an endless list.
    const std::optional<QString> owner = pasteboard->ownerIdentifier();
    if (!Policy::allowsSource(owner))
        return;
    startCapture(count, pasteboard->typesReader(), owner);
}

void ClipboardManagerService::startCapture(qint64 count, const std::function<QStringList()>& readTypes,
                                           const std::optional<QString>& owner)
{
    const QString executable =
        m_environment.executable.isEmpty() ? QCoreApplication::applicationFilePath() : m_environment.executable;
    if (executable.isEmpty())
        return;
    const Token token = std::make_shared<UtilityProcessCancellation>();
    m_captureToken = token;
    const quint64 generation = m_generation;
    auto reader = m_environment.readSnapshot;
    if (!reader)
        reader = &ClipboardManagerProcess::read;
    QPointer<ClipboardManagerService> self(this);
    m_captureQueue->submit(
        [reader, executable, count, token, readTypes, owner]() -> std::optional<ClipboardManagerItem> {
            if (!Policy::allows(readTypes(), owner))
                return std::nullopt;
            const std::optional<QByteArray> output =
                reader(executable, {ClipboardManagerCaptureHelper::snapshotFlag, QString::number(count)},
                       ClipboardManagerCaptureHelper::encodedLimit, ClipboardManagerCaptureHelper::captureTimeout,
                       *token);
            if (!output)
                return std::nullopt;
            // Only a snapshot of the change this capture was started for.
            const auto snapshot = ClipboardManagerCaptureHelper::decode(*output, count);
            if (!snapshot)
                return std::nullopt;
            return storable(ClipboardManagerImage::prepare(*snapshot));
        },
        [self, token, generation, count](const std::optional<ClipboardManagerItem>& item) {
            if (self)
                self->landCapture(token, generation, count, item);
        });
}

void ClipboardManagerService::landCapture(const Token& token, quint64 generation, qint64 count,
                                          const std::optional<ClipboardManagerItem>& item)
{
    if (m_captureToken == token)
        m_captureToken.reset();
    // The changes announced while this capture ran are looked at now.
    if (m_watching && !m_captureToken)
        lookSoon();
    if (token->isCancelled() || generation != m_generation)
        return;
    if (!captureAllowedNow())
        return;
    // A newer copy supersedes this one; the next poll captures it.
    if (!m_environment.pasteboard || m_environment.pasteboard->changeCount() != count)
        return;
    if (!item)
        return;
    m_history.insert(*item);
    publish();
}

void ClipboardManagerService::lookSoon()
{
    if (m_lookPending)
        return;
    m_lookPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_lookPending = false;
            pollFromExistingTimer();
        },
        Qt::QueuedConnection);
}

bool ClipboardManagerService::watchingInChild() const { return m_session && m_session->ready(); }

int ClipboardManagerService::watchingChildCaughtUp() const { return m_session ? m_session->caughtUp() : 0; }

qint64 ClipboardManagerService::watchingChildPid() const { return m_session ? m_session->pid() : 0; }

void ClipboardManagerService::startSession()
{
    if (m_session || now() < m_sessionRetryAt)
        return;
    const QString executable =
        m_environment.executable.isEmpty() ? QCoreApplication::applicationFilePath() : m_environment.executable;
    // Each child's snapshots are its own: one of an ended child never lands
    // in a later child's time.
    const quint64 generation = ++m_sessionSerial;
    // Both run on the session's reader thread; the session is ended (and its
    // thread joined) before this object goes, so `this` outlives them.
    m_session = ClipboardManagerCaptureSession::start(
        executable,
        [this, generation](const ClipboardManagerSnapshot& snapshot, bool initial) {
            const std::optional<ClipboardManagerItem> item = storable(ClipboardManagerImage::prepare(snapshot));
            QMetaObject::invokeMethod(
                this, [this, generation, item, initial] { landSession(generation, item, initial); },
                Qt::QueuedConnection);
        },
        [this, generation] {
            QMetaObject::invokeMethod(this, [this, generation] { sessionEnded(generation); }, Qt::QueuedConnection);
        });
    if (!m_session)
        sessionEnded(generation);
}

void ClipboardManagerService::stopSession()
{
    m_session.reset();
}

void ClipboardManagerService::landSession(quint64 generation, const std::optional<ClipboardManagerItem>& item,
                                          bool initial)
{
    if (generation != m_sessionSerial || !m_session || !captureAllowedNow() || !item)
        return;
    // What the child found as it started is a copy only when the pasteboard
    // has changed since the baseline it was started from.
    if (initial && (!m_environment.pasteboard || m_environment.pasteboard->changeCount() == m_sessionBaseline))
        return;
    m_history.insert(*item);
    publish();
}

void ClipboardManagerService::sessionEnded(quint64 generation)
{
    if (generation != m_sessionSerial)
        return;
    m_session.reset();
    constexpr int retryMs = 1000;
    m_sessionRetryAt = now() + retryMs;
    if (m_watching)
        QTimer::singleShot(retryMs, this, &ClipboardManagerService::lookSoon);
}

void ClipboardManagerService::cancelCapture()
{
    // A change of generation ends the watching child; a watched history
    // starts the next one at once where capture may run, so that the first
    // copy after a clear, a resume or a suspend is read too.
    stopSession();
    if (m_environment.watchInChild && m_watching)
        lookSoon();
    // The token stays until its own job's completion clears it, so no second
    // child starts while a killed one is still being reaped.
    if (m_captureToken)
        m_captureToken->cancel();
}

void ClipboardManagerService::suspend()
{
    ++m_generation;
    cancelCapture();
    cancelPreview();
    takeBaseline(std::nullopt);
}

void ClipboardManagerService::takeBaseline(std::optional<qint64> baseline)
{
    m_observedCount = baseline;
    // A watched history has no next tick: it takes the pasteboard of now as
    // seen at once (or forgets it again while it may not capture), so that
    // the next change is captured.
    if (!baseline && m_watching)
        lookSoon();
}

// MARK: clearing, switching

void ClipboardManagerService::purge(const std::optional<QString>& success)
{
    const quint64 revision = m_revision;
    const std::shared_ptr<ClipboardManagerCache> cache = m_environment.cache;
    if (!cache) {
        if (success)
            setStatus(*success);
        return;
    }
    // Marked before the attempt, so that a quit in between still retries.
    setPurgePending(true);
    QPointer<ClipboardManagerService> self(this);
    m_storeQueue->submit([cache, revision] { return cache->clear(revision); },
                         [self, revision, success](CacheResult result) {
                             if (!self)
                                 return;
                             if (result == CacheResult::done) {
                                 self->setPurgePending(false);
                                 self->m_readFailed = false;
                                 self->m_newerKept = false;
                                 self->setNotKeptText(std::nullopt);
                             }
                             if (self->m_revision != revision)
                                 return;
                             if (succeeded(result)) {
                                 if (success)
                                     self->setStatus(*success);
                             } else {
                                 self->setStatus(clearFailedText);
                             }
                         });
}

void ClipboardManagerService::clear(std::optional<qint64> baseline) { clearHistory(baseline, clearedText); }

void ClipboardManagerService::clearHistory(std::optional<qint64> baseline, const QString& success)
{
    ++m_generation;
    ++m_loadGeneration; // a load running now reads what is being deleted
    takeBaseline(baseline);
    cancelCapture();
    cancelPreview();
    m_saveTimer->stop();
    m_history.items.clear();
    setItems({});
    m_selectedID.reset();
    m_loaded = true;
    setLoading(false);
    ++m_revision;
    // Nothing is published: the store's clear replaces the save. The status
    // says the history is cleared only once the saved one is gone.
    purge(success);
}

void ClipboardManagerService::disableHistory(std::optional<qint64> baseline)
{
    setEnabledValue(false);
    store(enabledKey, false);
    publishSwitch();
    clearHistory(baseline, turnedOffText);
}

void ClipboardManagerService::enableHistory(std::optional<qint64> baseline)
{
    if (m_enabled)
        return;
    cancelCapture();
    cancelPreview();
    ++m_generation;
    ++m_loadGeneration;
    takeBaseline(baseline);
    setEnabledValue(true);
    setPausedValue(false);
    m_loaded = true;
    setLoading(false);
    store(enabledKey, true);
    store(pausedKey, false);
    publishSwitch();
    setStatus(turnedOnText);
    // Clips whose deletion failed earlier are deleted now.
    if (m_purgePending) {
        ++m_revision;
        purge(std::nullopt);
    }
}

void ClipboardManagerService::setPaused(bool paused, std::optional<qint64> baseline)
{
    ++m_generation;
    takeBaseline(baseline);
    cancelCapture();
    cancelPreview();
    setPausedValue(paused);
    store(pausedKey, paused);
    setStatus(paused ? pausedText : resumedText);
}

void ClipboardManagerService::setHistoryCap(int cap)
{
    if (!allowedCap(cap))
        return;
    if (cap != m_historyCap) {
        m_historyCap = cap;
        emit historyCapChanged();
    }
    m_history.cap = cap;
    m_history.trim();
    store(capKey, cap);
    if (m_loaded)
        publish();
    else
        setItems(m_history.items);
}

void ClipboardManagerService::setPreviewsEnabled(bool enabled)
{
    if (enabled != m_previewsEnabled) {
        m_previewsEnabled = enabled;
        emit previewsEnabledChanged();
    }
    store(previewsKey, enabled);
    if (!enabled)
        cancelPreview();
}

void ClipboardManagerService::select(const std::optional<QUuid>& id)
{
    if (id != m_selectedID)
        cancelPreview();
    m_selectedID = id;
}

void ClipboardManagerService::remove(const QUuid& id)
{
    if (m_fetchingID == id)
        cancelPreview();
    m_history.remove(id);
    publish();
    setStatus(removedText);
}

bool ClipboardManagerService::copy(const QUuid& id, Pasteboard* target)
{
    const ClipboardManagerItem* found = findItem(id);
    if (!found)
        return false;
    if (m_preview) {
        setStatus(copiedText);
        return true;
    }
    const QList<PasteboardItem> items = ClipboardManagerTransfer::copyItems(*found);
    Pasteboard* general = m_environment.pasteboard;
    Pasteboard* pasteboard = target ? target : general;
    if (items.isEmpty() || !pasteboard) {
        setStatus(copyFailedText);
        return false;
    }
    const bool written = pasteboard->write(items);
    // The copy back is not a new clip.
    if (general && pasteboard->name() == general->name())
        m_observedCount = pasteboard->changeCount();
    setStatus(written ? copiedText : copyFailedText);
    return written;
}

// MARK: link previews

void ClipboardManagerService::requestPreview(const QUuid& id)
{
    if (m_preview) {
        setStatus(syntheticText);
        return;
    }
    // Fetching follows the same switches as capture.
    if (!captureAllowedNow() || !m_previewsEnabled || m_selectedID != id || m_previewToken)
        return;
    const ClipboardManagerItem* found = findItem(id);
    if (!found || !found->originalURL)
        return;
    if (!ClipboardManagerURLPolicy::publicHTTPS(*found->originalURL))
        return;
    const Token token = std::make_shared<UtilityProcessCancellation>();
    m_previewToken = token;
    setFetchingID(id);
    setStatus(std::nullopt);
    auto fetch = m_environment.fetchPreview;
    if (!fetch)
        fetch = [](const QString& link, UtilityProcessCancellation& cancellation) {
            return ClipboardManagerPreviewFetcher::fetch(link, cancellation).result;
        };
    const QString link = *found->originalURL;
    QPointer<ClipboardManagerService> self(this);
    m_previewQueue->submit(
        [fetch, link, token, item = *found]() -> std::optional<ClipboardManagerPreviewResult> {
            const std::optional<ClipboardManagerPreviewResult> result = fetch(link, *token);
            if (!result)
                return std::nullopt;
            return storablePreview(item, *result);
        },
        [self, token, id](const std::optional<ClipboardManagerPreviewResult>& result) {
            if (self)
                self->landPreview(token, id, result);
        });
}

void ClipboardManagerService::landPreview(const Token& token, const QUuid& id,
                                          const std::optional<ClipboardManagerPreviewResult>& result)
{
    if (m_previewToken != token)
        return;
    m_previewToken.reset();
    setFetchingID(std::nullopt);
    if (token->isCancelled() || !m_enabled || !m_previewsEnabled || m_selectedID != id)
        return;
    if (!findItem(id))
        return;
    if (!result) {
        setStatus(noImageText);
        return;
    }
    m_history.enrich(id, result->title, result->image);
    publish();
    setStatus(result->image ? imageSavedText : noImageText);
}

void ClipboardManagerService::cancelPreview()
{
    if (m_previewToken)
        m_previewToken->cancel();
    m_previewToken.reset();
    setFetchingID(std::nullopt);
}

} // namespace pierlane
