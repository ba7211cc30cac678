/*
 * Keeps the selected, offered and installed tiers, and runs downloads and digest checks on worker
 * threads. Workers post their answers to the store's own thread, each carrying the id that was
 * current when its work began. Starting or cancelling a download replaces m_generation, and a
 * refresh or a new download replaces m_verification, so a late answer finds another id and is
 * dropped. A successful download passes through finishJob() into refresh(), which lists tiers by
 * size first and then narrows them by digest.
 */
#include "tools/voice/ScriptModelStore.h"

#include "tools/voice/ScriptModelSecurity.h"

#include "foundation/TaskCancellation.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <QThread>

namespace pierlane {

namespace {

const QString selectionKey = QStringLiteral("scriptVoiceModel");

} // namespace

// One download: its thread and its cancellation.
struct ScriptModelStore::Job {
    // The running thread reaches this through a plain pointer to the Job, so the Job must outlive
    // the thread; being on the heap, it stays put when m_jobs grows.
    TaskCancellation cancel;
    std::unique_ptr<QThread> thread;
};

ScriptModelStore::ScriptModelStore(UserDefaults& defaults, std::optional<QSet<ScriptModelTier>> previewInstalled,
                                   QObject* parent)
    : ScriptModelStore(defaults,
                       std::make_shared<const ScriptModelSecurity>(ScriptModelSecurity::shippedManifest(),
                                                                   ScriptModelSecurity::shippedModelHost),
                       ScriptModelDownload::standardSettings(), std::move(previewInstalled), parent)
{
}

ScriptModelStore::ScriptModelStore(UserDefaults& defaults, std::shared_ptr<const ScriptModelSecurity> security,
                                   ScriptModelDownload::Settings download,
                                   std::optional<QSet<ScriptModelTier>> previewInstalled, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_security(std::move(security)), m_download(std::move(download)),
      m_generation(QUuid::createUuid())
{
    m_offered = m_security->offeredTiers();
    const ScriptModelTier stored =
        ScriptModelTiers::fromRawValue(m_defaults.value(selectionKey).toString()).value_or(ScriptModelTier::better);
    // A missing or unknown stored text has already become better here. With good and best offered
    // and better stored, good is selected, and the stored text stays until select() runs.
    if (m_offered.isEmpty() || m_offered.contains(stored))
        m_selected = stored;
    else
        m_selected = m_offered.contains(ScriptModelTier::better) ? ScriptModelTier::better : m_offered.first();
    // A manifest without a usable tier offers nothing: the picker says why.
    if (m_offered.isEmpty())
        m_error = message(ScriptModelSecurityError::invalidManifest);
    // Nothing can be connected to the signals yet, so a new owner reads the getters first; the
    // digest answer arrives later through the event loop.
    if (previewInstalled)
        m_installed = *previewInstalled;
    else
        refresh();
}

ScriptModelStore::~ScriptModelStore()
{
    // All jobs are told to stop before the first wait, so they wind down side by side. The digest
    // checks take no cancellation, so their wait lasts until they end. Destroying a QThread that
    // still runs would abort the program.
    for (const std::unique_ptr<Job>& job : m_jobs)
        job->cancel.cancel();
    for (const std::unique_ptr<Job>& job : m_jobs)
        job->thread->wait();
    for (const std::unique_ptr<QThread>& thread : m_verifications)
        thread->wait();
}

void ScriptModelStore::setReaderPause(std::function<void()> pause)
{
    m_pauseReader = std::move(pause);
}

void ScriptModelStore::select(ScriptModelTier tier)
{
    if (m_pauseReader)
        m_pauseReader();
    const bool changed = m_selected != tier;
    m_selected = tier;
    // Written even when the tier is unchanged: the constructor may have put good in place of a
    // stored better, and choosing good must then still be saved.
    m_defaults.setValue(selectionKey, ScriptModelTiers::rawValue(tier));
    if (changed)
        emit selectedChanged();
}

void ScriptModelStore::download(ScriptModelTier tier)
{
    if (m_downloading)
        return;
    m_generation = QUuid::createUuid();
    const QUuid generation = m_generation;
    // A digest check still running answers for files the download replaces.
    m_verification = QUuid::createUuid();
    setDownloading(tier);
    setError(std::nullopt);
    setProgress(0, QStringLiteral("Starting download…"));

    std::erase_if(m_jobs, [](const std::unique_ptr<Job>& job) { return job->thread->isFinished(); });
    m_jobs.push_back(std::make_unique<Job>());
    Job* job = m_jobs.back().get();
    QPointer<ScriptModelStore> store(this);
    const std::shared_ptr<const ScriptModelSecurity> security = m_security;
    const ScriptModelDownload::Settings settings = m_download;
    job->thread.reset(QThread::create([store, job, security, settings, tier, generation] {
        const std::optional<ScriptModelFailure> failure = ScriptModelDownload::ensure(
            *security, tier, settings,
            [store, generation](double fraction, const QString& text) {
                QMetaObject::invokeMethod(
                    store,
                    [store, generation, fraction, text] {
                        // Runs on the store's thread, so the id is compared without a lock.
                        if (store && store->m_generation == generation)
                            store->setProgress(fraction, text);
                    },
                    Qt::QueuedConnection);
            },
            job->cancel);
        QMetaObject::invokeMethod(
            store,
            [store, generation, tier, failure] {
                if (store)
                    store->finishJob(generation, tier, failure);
            },
            Qt::QueuedConnection);
    }));
    job->thread->start();
}

void ScriptModelStore::finishJob(const QUuid& generation, ScriptModelTier tier,
                                 std::optional<ScriptModelFailure> failure)
{
    // Whatever a cancelled download returns ends here, so cancelling shows no error.
    if (m_generation != generation)
        return;
    if (!failure) {
        // The installed set is re-read before the selection changes, so a selectedChanged handler
        // sees the new state. m_downloading is cleared last; until then download() and remove()
        // called from a handler return at once.
        refresh();
        select(tier);
    } else {
        setError(QStringLiteral("Download paused: ") + failure->description
                 + QStringLiteral(". Try again; verified files are kept."));
    }
    setDownloading(std::nullopt);
}

void ScriptModelStore::cancel()
{
    m_generation = QUuid::createUuid();
    // The newest job is the current download. Its thread is not waited for: it stays in m_jobs
    // until a later download() finds it finished or the destructor waits for it.
    if (!m_jobs.empty())
        m_jobs.back()->cancel.cancel();
    setDownloading(std::nullopt);
}

void ScriptModelStore::remove(ScriptModelTier tier)
{
    if (m_downloading)
        return;
    if (m_pauseReader)
        m_pauseReader();
    if (const std::optional<ScriptModelFailure> failure = m_security->removeTier(tier)) {
        setError(QStringLiteral("Couldn’t remove this model: ") + failure->description);
        return;
    }
    refresh();
}

void ScriptModelStore::refresh()
{
    // By size at once, as the picker answers now; a damaged file of the right
    // length would pass that, so the digests are read too, off the main
    // thread (the shipped model is some 10 MB, read at every launch), and a
    // damaged tier is then taken back and offered for repair.
    QSet<ScriptModelTier> present;
    for (ScriptModelTier tier : ScriptModelTiers::allCases) {
        if (m_security->isPresent(tier))
            present.insert(tier);
    }
    setInstalled(present);
    // Replaced even when nothing is present: otherwise, after the last tier is removed, an older
    // check still reading could put it back in the installed set.
    m_verification = QUuid::createUuid();
    if (present.isEmpty())
        return;
    std::erase_if(m_verifications, [](const std::unique_ptr<QThread>& thread) { return thread->isFinished(); });
    QPointer<ScriptModelStore> store(this);
    const std::shared_ptr<const ScriptModelSecurity> security = m_security;
    m_verifications.emplace_back(QThread::create([store, security, present, generation = m_verification] {
        QSet<ScriptModelTier> sound;
        std::optional<QString> damage;
        for (ScriptModelTier tier : present) {
            // With good and better present and only better damaged, sound holds good alone and
            // better leaves the installed set. If several tiers fail, the description of the one
            // checked last is kept.
            if (const std::optional<ScriptModelFailure> failure = security->verifyInstalled(tier))
                damage = failure->description;
            else
                sound.insert(tier);
        }
        QMetaObject::invokeMethod(
            store,
            [store, generation, sound, damage] {
                if (!store || store->m_verification != generation)
                    return;
                store->setInstalled(sound);
                // Without damage the current error is left alone, so an earlier message is not
                // wiped.
                if (damage)
                    store->setError(damage);
            },
            Qt::QueuedConnection);
    }));
    m_verifications.back()->start();
}

bool ScriptModelStore::hasSource(ScriptModelTier tier) const
{
    return ScriptModelDownload::hasSource(*m_security, tier, m_download);
}

void ScriptModelStore::setPreviewState(std::optional<ScriptModelTier> downloading, double progress,
                                       const QString& status, std::optional<QString> error)
{
    // No job is started, yet download() and remove() do nothing while a tier is set here, as they
    // look only at m_downloading.
    setDownloading(downloading);
    setProgress(progress, status);
    setError(std::move(error));
}

void ScriptModelStore::setInstalled(const QSet<ScriptModelTier>& installed)
{
    if (m_installed == installed)
        return;
    m_installed = installed;
    emit installedChanged();
}

void ScriptModelStore::setDownloading(std::optional<ScriptModelTier> tier)
{
    if (m_downloading == tier)
        return;
    m_downloading = tier;
    emit downloadingChanged();
}

void ScriptModelStore::setProgress(double progress, const QString& status)
{
    // Progress goes first, so a progressChanged handler still reads the old status text.
    if (m_progress != progress) {
        m_progress = progress;
        emit progressChanged();
    }
    if (m_status != status) {
        m_status = status;
        emit statusChanged();
    }
}

void ScriptModelStore::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    emit errorChanged();
}

} // namespace pierlane
