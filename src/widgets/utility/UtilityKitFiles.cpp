// The utility kit's file-system side: the trash, removable disks and the
// clean-up actions.

#include "widgets/utility/UtilityKit.h"
#include "widgets/utility/UtilityKitSystemSupport.h"

#include "platform/ChildProcess.h"
#include "platform/FileReveal.h"
#include "widgets/utility/UtilityProcessWorker.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>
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
    }
    emit trashPollingChanged();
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
            return UtilityTrashSnapshot::read(locations, true, &UtilityTrashSnapshot::trashItems);
        },
        [self, generation](UtilityTrashSnapshot snapshot) {
            if (!self || !self->m_trashPolling || self->m_trashGeneration != generation)
                return;
            self->receiveTrashSnapshot(snapshot);
        });
}

void UtilityKit::openTrash()
{
    if (urlOpener)
        urlOpener(QUrl(QStringLiteral("trash:///")));
    refreshTrash();
}

void UtilityKit::ejectAllDisks()
{
    setText(m_ejectStatus, kNotAvailable);
}

void UtilityKit::emptyDownloads()
{
    if (m_preview)
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir() || info.isSymLink() || QDir(folder) == QDir::home() || QDir(folder).isRoot()) {
        setText(m_downloadsStatus, QStringLiteral("No Downloads"));
        return;
    }
    int moved = 0;
    const QDir downloads(folder);
    for (const QString& name :
         downloads.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        if (name.startsWith(QLatin1Char('.')))
            continue;
        // Moving renames the entry itself; a link is moved as a link.
        if (QFile::moveToTrash(downloads.filePath(name)))
            ++moved;
    }
    setText(m_downloadsStatus, moved > 0 ? QStringLiteral("Trashed %1").arg(moved) : QStringLiteral("Already empty"));
}

void UtilityKit::refreshDiskFree()
{
    if (m_preview)
        return;
    if (m_diskFreeDeliveredMs >= 0 && monotonicMs() - m_diskFreeDeliveredMs < kDiskFreeIntervalMs)
        return;
    QPointer<UtilityKit> self(this);
    m_commands->request(
        QStringLiteral("diskFree"),
        [](UtilityProcessCancellation&) {
            const QStorageInfo root(QDir::rootPath());
            if (!root.isValid() || root.bytesAvailable() < 0)
                return QStringLiteral("Unavailable");
            return byteLabel(quint64(root.bytesAvailable())) + QStringLiteral(" free");
        },
        [self](const QString& text) {
            if (!self)
                return;
            self->m_diskFreeDeliveredMs = monotonicMs();
            self->setText(self->m_diskFree, text);
        });
}

} // namespace pierlane
