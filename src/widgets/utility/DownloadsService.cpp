/*
 * Keeps a short list of a folder's newest files up to date. A watcher event leads to refresh(),
 * which waits out a quiet period; then startRead() has the folder read, by default on a pool
 * thread, and applyRead() takes the result over on the service's own thread. Every refresh and
 * every stop raises m_revision and cancels the current ScanTask, so a result that comes late can
 * be told from the newest one. select() stops all this before it changes the folder, then begins
 * again.
 */
#include "widgets/utility/DownloadsService.h"

#include "platform/UserDefaults.h"
#include "platform/memory/MemoryUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pierlane {

namespace {

// Whole milliseconds, the rest cut off: 1 s and 500000000 ns give 1500. The cast comes before the
// multiplication so that a 32-bit time value cannot overflow.
qint64 downloadsModificationMilliseconds(const struct stat& status)
{
    return qint64(status.st_mtim.tv_sec) * 1000 + qint64(status.st_mtim.tv_nsec) / 1000000;
}

} // namespace

// ---- RecentDownload ----

QDateTime RecentDownload::distantPast() { return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC); }

QString RecentDownload::fileName() const { return url.fileName(); }

// ---- DownloadsService ----

// One refresh: its revision, whether a later refresh or a stop cancelled it,
// and the object whose destruction cancels its quiet period.
struct DownloadsService::ScanTask {
    qint64 revision = 0;
    // The timer and read callbacks share ownership of the task, so they can still see this flag
    // after m_scan has let the task go.
    bool cancelled = false;
    std::unique_ptr<QObject> waitContext;
};

DownloadsService::DownloadsService(bool preview, QObject* parent)
    : DownloadsService(preview, DownloadsEnvironment{}, parent)
{
}

DownloadsService::DownloadsService(bool preview, DownloadsEnvironment environment, QObject* parent)
    : QObject(parent)
    , m_preview(preview)
    , m_environment(std::move(environment))
{
    // defaults() dereferences this pointer without a check, so a store has to be in place before
    // the bookmark is read or written.
    if (!m_environment.defaults)
        m_environment.defaults = new MemoryUserDefaults(this);
    if (m_preview)
        return;
    const std::optional<QByteArray> stored = defaults().dataValue(bookmarkKey);
    if (!stored)
        return;
    // A stored value that leads nowhere stays stored and is ignored.
    const std::optional<DownloadsFolderBookmark> bookmark = DownloadsFolderBookmark::fromData(*stored);
    if (!bookmark)
        return;
    // The members are set directly, without signals, as nobody can be connected during
    // construction. Nothing is read from the folder yet; that waits for startWatching() or
    // refresh().
    switch (bookmark->resolve()) {
    case DownloadsFolderBookmark::Resolution::gone:
        return;
    case DownloadsFolderBookmark::Resolution::current:
        m_folder = bookmark->path;
        return;
    case DownloadsFolderBookmark::Resolution::stale:
        m_folder = bookmark->path;
        m_status = staleStatus;
        return;
    }
}

DownloadsService::~DownloadsService()
{
    // A read still running finishes before the service goes; its result,
    // posted to this object, is discarded with it.
    if (m_readPool)
        m_readPool->waitForDone();
}

UserDefaults& DownloadsService::defaults() const
{
    return *m_environment.defaults;
}

void DownloadsService::setItems(const QList<RecentDownload>& items)
{
    if (items == m_items)
        return;
    m_items = items;
    emit itemsChanged();
}

void DownloadsService::setStatus(const QString& status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void DownloadsService::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void DownloadsService::setActive(bool active)
{
    if (m_preview || active == m_active)
        return;
    m_active = active;
    emit activeChanged();
    if (active)
        startWatching();
    else
        stopWatching();
}

// Unlike setActive(false), this reaches stopWatching() even when the service is inactive, because
// select() and refresh() can start a read without it being active.
void DownloadsService::stop()
{
    if (m_active) {
        m_active = false;
        emit activeChanged();
    }
    stopWatching();
}

void DownloadsService::startWatching()
{
    if (m_watching)
        return;
    m_watching = true;
    ++m_startCount;
    // Without a folder the service still counts as watching. When it is active, select() stops and
    // starts it again, which picks the new folder up.
    if (m_preview || !m_folder)
        return;
    if (m_environment.makeWatcher) {
        std::unique_ptr<DirectoryWatcher> watcher = m_environment.makeWatcher();
        if (watcher && watcher->watch(*m_folder)) {
            // Each event asks for a refresh from the event loop, never from
            // inside the watcher's own delivery.
            for (auto signal : {&DirectoryWatcher::entriesChanged, &DirectoryWatcher::folderMoved,
                                &DirectoryWatcher::folderDeleted})
                connect(watcher.get(), signal, this, &DownloadsService::refresh, Qt::QueuedConnection);
            m_watcher = std::move(watcher);
        }
    }
    // Runs even when no watcher could be had, so the list is filled at least once. Watching begins
    // before this read, so a change made during the read brings another refresh.
    refresh();
}

void DownloadsService::stopWatching()
{
    // This part runs even when nothing is watched, since a refresh may be pending on its own; only
    // the stop count below is tied to a matching start.
    ++m_revision;
    cancelScan();
    setLoading(false);
    if (m_watcher) {
        m_watcher->cancel();
        m_watcher.reset();
    }
    if (m_watching) {
        m_watching = false;
        ++m_stopCount;
    }
}

void DownloadsService::cancelScan()
{
    if (!m_scan)
        return;
    // Needed besides ending the wait: a read already running cannot be called back, and its result
    // is dropped by this flag.
    m_scan->cancelled = true;
    m_scan->waitContext.reset(); // a quiet period still running never ends
    m_scan.reset();
}

void DownloadsService::refresh()
{
    if (m_preview || !m_folder)
        return;
    // Each call restarts the wait, so a burst leads to one read: with events at 0, 100 and 150 ms,
    // the first two waits are cancelled and the read starts at about 330 ms.
    cancelScan();
    auto task = std::make_shared<ScanTask>();
    task->revision = ++m_revision;
    task->waitContext = std::make_unique<QObject>();
    m_scan = task;
    setLoading(true);

    QPointer<DownloadsService> self(this);
    auto fire = [self, task] {
        if (self && !task->cancelled)
            self->startRead(task);
    };
    if (m_environment.after)
        m_environment.after(quietPeriodMilliseconds, task->waitContext.get(), std::move(fire));
    else
        QTimer::singleShot(quietPeriodMilliseconds, Qt::PreciseTimer, task->waitContext.get(), std::move(fire));
}

void DownloadsService::startRead(const std::shared_ptr<ScanTask>& task)
{
    if (!m_folder)
        return;
    // The worker gets its own copy of the path, so it never touches m_folder, which select() may
    // change meanwhile.
    const QString path = *m_folder;
    QPointer<DownloadsService> self(this);
    auto done = [self, task](const ReadResult& result) {
        if (self)
            self->applyRead(task, result);
    };
    if (m_environment.runRead) {
        m_environment.runRead([path] { return read(path); }, std::move(done));
        return;
    }
    if (!m_readPool) {
        m_readPool = std::make_unique<QThreadPool>();
        // With two threads, a newer read can start while an overtaken one is still busy in a slow
        // folder; a third has to queue.
        m_readPool->setMaxThreadCount(2);
    }
    // The read is never interrupted: a newer refresh drops its result instead.
    m_readPool->start([this, path, done = std::move(done)] {
        ReadResult result = read(path);
        // Posting to the service brings done() back to its thread. The raw `this` is still valid
        // here because the destructor waits for the pool.
        QMetaObject::invokeMethod(
            this, [done, result = std::move(result)] { done(result); }, Qt::QueuedConnection);
    });
}

void DownloadsService::applyRead(const std::shared_ptr<ScanTask>& task, const ReadResult& result)
{
    if (result) {
        if (task->cancelled || task->revision != m_revision)
            return; // a newer refresh or a stop took over; touch nothing
        setItems(*result);
        setStatus(countStatus(result->size()));
    } else if (!task->cancelled) {
        setStatus(unavailableStatus); // the last list stays
    }
    // Only the newest refresh may end the loading state. For an overtaken read the flag belongs to
    // the refresh that replaced it, or was already cleared by the stop.
    if (task->revision == m_revision) {
        setLoading(false);
        if (m_scan == task)
            m_scan.reset();
    }
}

QString DownloadsService::countStatus(qsizetype count)
{
    if (count == 0)
        return emptyStatus;
    return QString::number(count) + QStringLiteral(" recent files");
}

void DownloadsService::chooseFolder()
{
    ++m_chooseFolderCount;
    if (m_preview)
        return;
    const QString start = QStandardPaths::standardLocations(QStandardPaths::DownloadLocation).value(0);
    // The chooser may answer long after this returns; the guarded pointer drops the answer if the
    // service is gone by then.
    QPointer<DownloadsService> self(this);
    auto chosen = [self](const QString& path) {
        if (self)
            self->select(path);
    };
    if (m_environment.chooseFolder)
        m_environment.chooseFolder(start, std::move(chosen));
}

void DownloadsService::select(const QString& path)
{
    if (m_preview)
        return;
    const std::optional<DownloadsFolderBookmark> bookmark = DownloadsFolderBookmark::make(path);
    if (!bookmark) {
        // The previous folder, watcher and list stay as they were.
        setStatus(retainFailedStatus);
        return;
    }
    // Comes before the folder changes, so that a read of the old folder still under way cannot be
    // shown as the content of the new one.
    stopWatching();
    if (m_folder != bookmark->path) {
        m_folder = bookmark->path;
        emit folderChanged();
    }
    // Stored even when the same path is chosen again: that replaces a stale bookmark with one made
    // from the folder as it is now.
    defaults().setValue(bookmarkKey, bookmark->toData());
    if (m_active)
        startWatching();
    else
        refresh();
}

bool DownloadsService::isListedName(const QString& fileName)
{
    if (fileName.isEmpty() || fileName.startsWith(QLatin1Char('.')))
        return false;
    // Only the last extension counts: "report.tmp.pdf" is a finished pdf.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Names with a leading dot were refused above, so this is a name without any extension, such
    // as "README".
    if (dot <= 0)
        return true;
    // Lower case first, so "film.PART" is refused like "film.part".
    const QString extension = fileName.mid(dot + 1).toLower();
    static const QStringList unfinished = {QStringLiteral("download"), QStringLiteral("crdownload"),
                                           QStringLiteral("part"), QStringLiteral("tmp")};
    return !unfinished.contains(extension);
}

// read() orders and cuts its own light records by the same rule, so a change to one has to be made
// in the other.
QList<RecentDownload> DownloadsService::newestFirst(QList<RecentDownload> entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const RecentDownload& a, const RecentDownload& b) { return a.modified > b.modified; });
    if (entries.size() > maximumItems)
        entries.resize(maximumItems);
    return entries;
}

DownloadsService::ReadResult DownloadsService::read(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    // O_DIRECTORY makes the call fail on anything but a folder, and O_CLOEXEC keeps the descriptor
    // from programs started meanwhile.
    const int folderDescriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor < 0)
        return std::nullopt;
    // On success the stream owns the descriptor; on failure it is still ours to close.
    DIR* folder = ::fdopendir(folderDescriptor);
    if (!folder) {
        ::close(folderDescriptor);
        return std::nullopt;
    }
    // Names and dates first; URLs and dates as values only for the few kept.
    struct Listed {
        QString name;
        qint64 modified;
    };
    std::vector<Listed> kept;
    bool failed = false;
    for (;;) {
        // readdir() returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared on every turn because the calls further down may have set it.
        errno = 0;
        const struct dirent* entry = ::readdir(folder);
        if (!entry) {
            failed = errno != 0;
            break;
        }
        if (entry->d_name[0] == '.')
            continue; // hidden, and the folder's own "." and ".."
        const QString name = QFile::decodeName(entry->d_name);
        if (!isListedName(name))
            continue;
        // The entry itself, never what a link points at: only regular files
        // are listed.
        struct stat status;
        // Looked up relative to the open folder, so the answer holds even if the folder is renamed
        // meanwhile. A file that vanished since it was listed is skipped, not treated as a
        // failure.
        if (::fstatat(folderDescriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISREG(status.st_mode))
            continue;
        kept.push_back({name, downloadsModificationMilliseconds(status)});
    }
    ::closedir(folder); // closes the descriptor too
    // A listing that broke off half-way is discarded, so applyRead() keeps the last list instead
    // of showing a partial one.
    if (failed)
        return std::nullopt;
    // Every candidate has to be collected before the cut, as readdir() gives names in no useful
    // order. Files with equal times stay in the order they were found.
    std::stable_sort(kept.begin(), kept.end(), [](const Listed& a, const Listed& b) { return a.modified > b.modified; });
    const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    QList<RecentDownload> result;
    for (size_t i = 0; i < kept.size() && result.size() < maximumItems; ++i)
        result.append(RecentDownload{QUrl::fromLocalFile(prefix + kept[i].name),
                                     QDateTime::fromMSecsSinceEpoch(kept[i].modified, Qt::UTC)});
    return result;
}

} // namespace pierlane
