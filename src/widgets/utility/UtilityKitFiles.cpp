// The utility kit's file-system side: the trash, removable disks and the
// clean-up actions.

#include "widgets/utility/UtilityKit.h"
#include "widgets/utility/UtilityKitSystemSupport.h"

#include "platform/ChildProcess.h"
#include "platform/FileReveal.h"
#include "widgets/utility/UtilityBackgroundSnapshot.h"
#include "widgets/utility/UtilityProcessWorker.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>


namespace pierlane {

using namespace utilitysystem;
// --- Files, disks and readouts -----------------------------------------------------

QString UtilityTrashSnapshot::help() const
{
    switch (kind) {
    case Kind::full:
        return complete ? QStringLiteral("Trash \u00b7 %1 items").arg(count)
                        : QStringLiteral("Trash \u00b7 at least %1 items; some locations unavailable").arg(count);
    case Kind::empty:
        return QStringLiteral("Trash empty");
    case Kind::unavailable:
        break;
    }
    return QStringLiteral("Trash status unavailable");
}

UtilityTrashSnapshot UtilityTrashSnapshot::read(const QStringList& locations, bool locationsComplete,
                                                const std::function<Listing(const QString& location)>& contents)
{
    bool complete = locationsComplete && !locations.isEmpty();
    int total = 0;
    QSet<QString> seen;
    for (const QString& location : locations) {
        const QString clean = QDir::cleanPath(location);
        if (seen.contains(clean))
            continue;
        seen.insert(clean);
        const Listing listing = contents(clean);
        switch (listing.result) {
        case Listing::Result::listed:
            total += int(listing.names.size());
            break;
        case Listing::Result::missing:
            break;
        case Listing::Result::failed:
            complete = false;
            break;
        }
    }
    if (total > 0)
        return full(total, complete);
    return complete ? empty() : unavailable();
}

UtilityTrashSnapshot::Listing UtilityTrashSnapshot::trashItems(const QString& trashFolder)
{
    Listing listing;
    const QFileInfo trash(trashFolder);
    if (trash.isSymLink() || (trash.exists() && !trash.isDir()))
        return listing;
    if (!trash.exists()) {
        listing.result = Listing::Result::missing;
        return listing;
    }
    const QFileInfo files(trashFolder + QStringLiteral("/files"));
    if (files.isSymLink())
        return listing;
    if (!files.exists()) {
        // A Trash that never held anything may have no "files" folder yet.
        listing.result = Listing::Result::listed;
        return listing;
    }
    if (!files.isDir() || !files.isReadable() || !files.isExecutable())
        return listing;
    listing.names = QDir(files.filePath())
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    listing.result = Listing::Result::listed;
    return listing;
}

void UtilityKit::setTrashSurfaceVisible(bool visible, const QUuid& id)
{
    if (visible)
        m_trashSurfaces.insert(id);
    else
        m_trashSurfaces.remove(id);
    applyTrashGate();
}

void UtilityKit::applyTrashGate()
{
    const bool on = !m_preview && m_active && m_surfaceVisible && !m_trashSurfaces.isEmpty();
    if (on == m_trashPolling)
        return;
    m_trashPolling = on;
    ++m_trashGeneration;
    if (on) {
        refreshTrash();
        m_trashTimer->start();
    } else {
        m_trashTimer->stop();
        unwatchTrash();
    }
    emit trashPollingChanged();
}

QStringList UtilityKit::trashWatchedFolders() const
{
    return m_trashWatch ? m_trashWatch->directories() : QStringList();
}

int UtilityKit::trashPollInterval() const
{
    return m_trashTimer->interval();
}

void UtilityKit::watchTrash(const QStringList& locations)
{
    if (!m_trashWatch) {
        m_trashWatch = new QFileSystemWatcher(this);
        connect(m_trashWatch, &QFileSystemWatcher::directoryChanged, this, [this] {
            if (m_trashPolling)
                m_trashChange->start();
        });
    }
    QStringList wanted;
    bool complete = true;
    for (const QString& location : locations) {
        const QFileInfo info(location);
        if (info.isSymLink()) {
            complete = false; // never read through a link, so never watched
            continue;
        }
        if (!info.isDir()) {
            // A Trash not made yet: the folder it will appear in shows it.
            const QFileInfo parent(info.absolutePath());
            if (parent.isDir() && !parent.isSymLink())
                wanted.append(parent.absoluteFilePath());
            else
                complete = false;
            continue;
        }
        wanted.append(info.absoluteFilePath());
        // Trashed items land in "files"; without one yet, the location's own
        // watch sees it made.
        const QFileInfo files(location + QStringLiteral("/files"));
        if (files.isSymLink())
            complete = false;
        else if (files.isDir())
            wanted.append(files.absoluteFilePath());
    }
    wanted.removeDuplicates();
    const QStringList current = m_trashWatch->directories();
    QStringList gone;
    for (const QString& folder : current) {
        if (!wanted.contains(folder))
            gone.append(folder);
    }
    if (!gone.isEmpty())
        m_trashWatch->removePaths(gone);
    QStringList added;
    for (const QString& folder : std::as_const(wanted)) {
        if (!current.contains(folder))
            added.append(folder);
    }
    if (!added.isEmpty() && !m_trashWatch->addPaths(added).isEmpty())
        complete = false;
    const int interval = complete ? trashWatchedPollIntervalMs : trashPollIntervalMs;
    if (interval != m_trashTimer->interval()) {
        m_trashTimer->setInterval(interval);
        m_trashTimer->setTimerType(complete ? Qt::VeryCoarseTimer : Qt::PreciseTimer);
        if (m_trashTimer->isActive())
            m_trashTimer->start();
    }
}

void UtilityKit::unwatchTrash()
{
    m_trashChange->stop();
    if (m_trashWatch && !m_trashWatch->directories().isEmpty())
        m_trashWatch->removePaths(m_trashWatch->directories());
    // The next start polls until its first reading shows what can be watched.
    m_trashTimer->setInterval(trashPollIntervalMs);
    m_trashTimer->setTimerType(Qt::PreciseTimer);
}

void UtilityKit::receiveTrashSnapshot(const UtilityTrashSnapshot& snapshot)
{
    bool changed = false;
    // An unavailable reading says nothing about the count: it stays.
    const std::optional<int> count = snapshot.kind == UtilityTrashSnapshot::Kind::full ? std::optional<int>(snapshot.count)
        : snapshot.kind == UtilityTrashSnapshot::Kind::empty                          ? std::optional<int>(0)
                                                                                       : std::nullopt;
    if (count && *count != m_trashCount) {
        m_trashCount = *count;
        changed = true;
    }
    if (snapshot != m_trashSnapshot) {
        m_trashSnapshot = snapshot;
        changed = true;
    }
    // Nothing left in the Trash: a failed emptying no longer describes it.
    if (snapshot.kind == UtilityTrashSnapshot::Kind::empty && m_trashEmptyFailed) {
        m_trashEmptyFailed = false;
        changed = true;
    }
    if (changed)
        emit textsChanged();
}

void UtilityKit::refreshTrash()
{
    if (m_preview || !m_trashPolling)
        return;
    const QString homeTrash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    const quint64 generation = m_trashGeneration;
    QPointer<UtilityKit> self(this);
    // A reading still running when the next poll comes makes that poll wait
    // for the one after (the key is refused while busy).
    m_commands->request(
        QStringLiteral("trash"),
        [homeTrash, reader = trashFoldersReader](UtilityProcessCancellation&) {
            // The home Trash is always a location: missing, it is simply empty.
            QStringList locations {homeTrash};
            locations += reader(homeTrash);
            return std::pair(UtilityTrashSnapshot::read(locations, true, &UtilityTrashSnapshot::trashItems), locations);
        },
        [self, generation](std::pair<UtilityTrashSnapshot, QStringList> reading) {
            if (!self || !self->m_trashPolling || self->m_trashGeneration != generation)
                return;
            self->receiveTrashSnapshot(reading.first);
            self->watchTrash(reading.second);
        });
}

QString UtilityKit::trashFilesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files");
}

void UtilityKit::openTrash()
{
    // The file manager's own Trash view shows every Trash, the volumes' too;
    // without gio, or where no file manager handles trash:///, the home
    // Trash's folder is the nearest thing.
    if (!programs.gio.isEmpty())
        startTrashOpener(programs.gio, {QStringLiteral("open"), QStringLiteral("trash:///")}, false);
    else
        openTrashFolder();
    refreshTrash();
}

void UtilityKit::openTrashFolder()
{
    const QString folder = trashFilesFolder();
    // A Trash that was never used has no folder yet; it is made (with the
    // data folder above it, when that is missing too) as the freedesktop
    // folders ask, open to their owner only.
    QStringList missing;
    for (QString at = folder; !QFileInfo::exists(at) && !QFileInfo(at).isSymLink(); at = QFileInfo(at).path())
        missing.prepend(at);
    bool made = true;
    for (const QString& at : std::as_const(missing))
        made = made && QDir().mkdir(at, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!made || !QFileInfo(folder).isDir()) {
        failTrashOpen(QStringLiteral("Could not open the Trash: its folder %1 could not be made.").arg(folder));
        return;
    }
    if (programs.opener.isEmpty()) {
        failTrashOpen(QStringLiteral("Could not open the Trash: xdg-open, which opens folders in the file manager, "
                                     "is not installed."));
        return;
    }
    // The folder's path is absolute, so it can never read as an option.
    startTrashOpener(programs.opener, {folder}, true);
}

void UtilityKit::startTrashOpener(const QString& program, const QStringList& arguments, bool last)
{
    forgetEndedPrograms();
    const quint64 opener = ++m_trashOpeners;
    m_trashOpener = opener;
    m_trashOpenerProcess = nullptr;
    // Launched, not run bounded: the program an opener starts may stay in
    // its process group, and it must outlive the opener.
    ChildProcess::Options options;
    options.discardOutput = true;
    QString error;
    std::unique_ptr<ChildProcess> child = ChildProcess::start(program, arguments, options, &error);
    if (!child) {
        trashOpenerEnded(opener, last, std::nullopt, error.isEmpty() ? QStringLiteral("it could not start") : error);
        return;
    }
    ChildProcess* started = child.get();
    m_trashOpenerProcess = started;
    m_launched.push_back(std::move(child));
    // The handler runs on the child's follower thread, which the handle's
    // end joins: it never outlives the kit.
    started->setTerminationHandler([this, opener, last, started] {
        const std::optional<int> status = started->exitStatus();
        QMetaObject::invokeMethod(
            this, [this, opener, last, status] { trashOpenerEnded(opener, last, status, {}); }, Qt::QueuedConnection);
    });
    QTimer::singleShot(trashOpenerDeadlineMs, this, [this, opener] {
        // Still running: it stays with what it showed.
        if (m_trashOpener == opener) {
            m_trashOpener = 0;
            m_trashOpenerProcess = nullptr;
            setActionStatus(Action::openTrash, {});
        }
    });
}

void UtilityKit::trashOpenerEnded(quint64 opener, bool last, std::optional<int> status, const QString& startError)
{
    if (m_trashOpener != opener)
        return;
    m_trashOpener = 0;
    m_trashOpenerProcess = nullptr;
    if (status == 0) {
        setActionStatus(Action::openTrash, {});
        return;
    }
    if (!last) {
        openTrashFolder();
        return;
    }
    if (!status) {
        failTrashOpen(QStringLiteral("Could not open the Trash: xdg-open could not be started (%1).").arg(startError));
        return;
    }
    // xdg-open's status 3: no program it knows of opens folders here.
    failTrashOpen(*status == 3
                      ? QStringLiteral("Could not open the Trash: no file manager is set up to open folders.")
                      : QStringLiteral("Could not open the Trash: the file manager did not open %1.")
                            .arg(trashFilesFolder()));
}

void UtilityKit::forgetEndedPrograms()
{
    // The opener whose end is awaited stays: its handle's end would stop the
    // follower that reports that end.
    std::erase_if(m_launched, [this](const std::unique_ptr<ChildProcess>& child) {
        return child.get() != m_trashOpenerProcess && !child->isRunning();
    });
}

void UtilityKit::failTrashOpen(const QString& message)
{
    setActionStatus(Action::openTrash, message);
    emit trashOpenFailed(message);
}

void UtilityKit::refreshDisks()
{
    if (m_preview || !readoutSources.disks)
        return;
    QPointer<UtilityKit> self(this);
    m_snapshots->request(UtilitySnapshotWorker::Key::disks, 1.0, readoutSources.disks,
                         [self](const QList<utilityFileSnapshot::Disk>& disks) {
                             if (!self)
                                 return;
                             QStringList names;
                             for (const utilityFileSnapshot::Disk& disk : disks)
                                 names.append(disk.name);
                             if (names != self->m_mountedDisks) {
                                 self->m_mountedDisks = names;
                                 emit self->textsChanged();
                             }
                             self->setText(self->m_ejectStatus, utilityFileSnapshot::diskCountText(names.size()));
                         });
}

void UtilityKit::ejectAllDisks()
{
    // A preview kit shows pictures; it ejects nothing.
    if (m_preview || !readoutSources.disks)
        return;
    refreshDisks();
    const QString program = ejectProgram ? *ejectProgram : QStandardPaths::findExecutable(QStringLiteral("udisksctl"));
    struct EjectOutcome {
        int ejected = 0;
        int failed = 0;
        bool unavailable = false;
    };
    QPointer<UtilityKit> self(this);
    // One eject at a time: the worker refuses the key while one waits or runs.
    m_commands->request(
        QStringLiteral("eject"),
        [program, reader = readoutSources.disks](UtilityProcessCancellation& token) {
            EjectOutcome outcome;
            const QList<utilityFileSnapshot::Disk> disks = reader();
            if (disks.isEmpty())
                return outcome;
            if (program.isEmpty()) {
                outcome.unavailable = true;
                return outcome;
            }
            for (const utilityFileSnapshot::Disk& disk : disks) {
                // UDisks2 unmounts the file system (writing what is cached),
                // then powers the drive off so that it can be pulled out; a
                // drive that cannot be powered off is still safely unmounted.
                const UtilityProcessResult unmount = runCommand(
                    program, {QStringLiteral("unmount"), QStringLiteral("--block-device"), disk.device,
                              QStringLiteral("--no-user-interaction")},
                    15, token);
                if (!unmount.succeeded()) {
                    ++outcome.failed;
                    continue;
                }
                ++outcome.ejected;
                runCommand(program, {QStringLiteral("power-off"), QStringLiteral("--block-device"), disk.device,
                                     QStringLiteral("--no-user-interaction")},
                           5, token);
            }
            return outcome;
        },
        [self](const EjectOutcome& outcome) {
            if (!self)
                return;
            self->m_ejectStatus = outcome.unavailable ? kNotAvailable
                                                      : utilityFileSnapshot::ejectStatusText(outcome.ejected, outcome.failed);
            emit self->textsChanged();
            self->refreshDisks();
        });
}

void UtilityKit::emptyDownloads()
{
    // A preview kit moves nothing.
    if (m_preview)
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString home = QDir::homePath();
    const QString homeTrash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    setText(m_downloadsStatus, downloadsStatusText(fileCleanup::trashFolderEntries(folder, home, homeTrash)));
}

QString UtilityKit::downloadsStatusText(const CleanupOutcome& outcome)
{
    switch (outcome.folder) {
    case CleanupOutcome::Folder::missing:
    case CleanupOutcome::Folder::refused:
        return QStringLiteral("No Downloads");
    case CleanupOutcome::Folder::unreadable:
        return QStringLiteral("Could not read Downloads");
    case CleanupOutcome::Folder::ok:
        break;
    }
    if (outcome.failed > 0 && outcome.removed == 0)
        return QStringLiteral("Could not move %1").arg(outcome.failed);
    if (outcome.failed > 0)
        return QStringLiteral("Trashed %1 \u00b7 %2 failed").arg(outcome.removed).arg(outcome.failed);
    if (outcome.removed == 0)
        return QStringLiteral("Already empty");
    return QStringLiteral("Trashed %1").arg(outcome.removed);
}

QStringList UtilityKit::keptCacheEntries(const QString& cacheFolder, const QString& ownCacheFolder)
{
    if (cacheFolder.isEmpty() || ownCacheFolder.isEmpty())
        return {};
    const QString relative = QDir(QDir::cleanPath(cacheFolder)).relativeFilePath(QDir::cleanPath(ownCacheFolder));
    if (relative.isEmpty() || relative == QLatin1String(".") || relative.startsWith(QStringLiteral("..")) || QDir::isAbsolutePath(relative))
        return {};
    return {relative.section(QLatin1Char('/'), 0, 0)};
}

} // namespace pierlane
