/*
 * Stages a video in a fresh private folder inside the destination folder and later publishes it or
 * leaves it for the user. The constructor derives both names and makes the folder, publish() hands
 * them to NoReplacePublish, and the destructor removes the folder unless keepStagedTake() has set
 * m_kept. The disk-space helpers stand apart and hold no state.
 */
#include "recorder/capture/RecordingOutputFile.h"

#include "recorder/capture/RecordingError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cstdlib>
#include <sys/stat.h>

namespace pierlane {

RecordingOutputFile::RecordingOutputFile(const QUrl& chosen, NoReplacePublish::Linker linker)
    : m_linker(std::move(linker))
{
    if (!chosen.isLocalFile() || chosen.toLocalFile().isEmpty())
        throw RecordingException(RecordingError::save());
    // Cleaning drops a trailing slash, so "/a/clip/" still yields the name "clip"; the root alone
    // has no name and is refused below.
    const QString chosenPath = QDir::cleanPath(chosen.toLocalFile());
    const QFileInfo chosenInfo(chosenPath);
    if (chosenInfo.fileName().isEmpty())
        throw RecordingException(RecordingError::save());
    const QString scope = chosenInfo.absolutePath();
    m_preferred = QUrl::fromLocalFile(NoReplacePublish::withoutPathExtension(chosenInfo.absoluteFilePath())
                                      + QStringLiteral(".mp4"));
    m_scope = QUrl::fromLocalFile(scope);

    // mkdtemp makes the folder with mode 0700; its leading dot hides it.
    QByteArray folder = QFile::encodeName(scope + QLatin1Char('/') + stagingFolderPrefix + QStringLiteral("XXXXXX"));
    // mkdtemp overwrites the six X characters in this buffer, so the real folder name is read back
    // from it afterwards.
    if (!::mkdtemp(folder.data()))
        throw RecordingException(RecordingError::save());
    const QString directory = QFile::decodeName(folder);
    m_directory = QUrl::fromLocalFile(directory);
    m_temporary = QUrl::fromLocalFile(directory + QLatin1Char('/') + stagedFileName);
}

RecordingOutputFile::~RecordingOutputFile()
{
    if (m_kept)
        return;
    // The folder is the one mkdtemp made for this object, private to us; a
    // symbolic link inside is removed, never followed.
    QDir(m_directory.toLocalFile()).removeRecursively();
}

QUrl RecordingOutputFile::publish(const NoReplacePublish::Cancelled& cancelled)
{
    return QUrl::fromLocalFile(
        NoReplacePublish::publish(temporaryPath(), m_preferred.toLocalFile(), m_linker, cancelled));
}

std::optional<QUrl> RecordingOutputFile::keepStagedTake()
{
    struct stat info {};
    // An empty file counts as unusable, so m_kept stays false and the destructor still removes the
    // folder.
    if (::stat(QFile::encodeName(temporaryPath()).constData(), &info) != 0 || !S_ISREG(info.st_mode)
        || info.st_size <= 0)
        return std::nullopt;
    m_kept = true;
    return m_temporary;
}

namespace RecordingDiskSpace {

std::optional<qint64> availableBytes(const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    QStorageInfo volume(path);
    if (!volume.isValid())
        return std::nullopt;
    const qint64 available = volume.bytesAvailable();
    if (available < 0)
        return std::nullopt;
    return available;
}

std::optional<RecordingError> check(std::optional<qint64> available)
{
    // Exactly 600,000,000 bytes passes and 599,999,999 is refused; an unknown amount passes too.
    if (!available || *available >= neededBytes)
        return std::nullopt;
    return RecordingError::lowDiskSpace(*available < 1 ? 0 : *available, neededBytes);
}

} // namespace RecordingDiskSpace

} // namespace pierlane
