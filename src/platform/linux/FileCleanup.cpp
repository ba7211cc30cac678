#include "platform/FileCleanup.h"

#include "foundation/FileDescriptor.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QDateTime>
#include <QFileInfo>
#include <QStorageInfo>
#include <QUrl>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pierlane {

namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

int folderRank(CleanupOutcome::Folder folder)
{
    switch (folder) {
    case CleanupOutcome::Folder::missing:
        return 0;
    case CleanupOutcome::Folder::ok:
        return 1;
    case CleanupOutcome::Folder::refused:
        return 2;
    case CleanupOutcome::Folder::unreadable:
        return 3;
    }
    return 0;
}

// The names in the open directory, without "." and "..". Reads through a
// descriptor of its own so the caller's stays usable for *at() calls.
std::vector<std::string> entryNames(int dirFd, bool* listed)
{
    std::vector<std::string> names;
    *listed = false;
    const int own = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0)
        return names;
    DIR* dir = ::fdopendir(own);
    if (!dir) {
        ::close(own);
        return names;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
        errno = 0;
    }
    *listed = errno == 0;
    ::closedir(dir);
    return names;
}

// Removes `name` in the directory `parentFd` and, for a directory, everything
// below it. A symbolic link is unlinked itself; a directory on another device
// (a mount point) is left alone and counts as a failure.
bool removeEntry(int parentFd, const char* name, dev_t device)
{
    struct stat status {};
    if (::fstatat(parentFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(status.st_mode))
        return ::unlinkat(parentFd, name, 0) == 0 || errno == ENOENT;
    if (status.st_dev != device)
        return false;

    OwnedDescriptor dir(::openat(parentFd, name, kDirectoryFlags));
    if (!dir.isOpen())
        return false;
    // The entry may have been swapped between the look and the open.
    struct stat opened {};
    if (::fstat(dir.get(), &opened) != 0 || opened.st_dev != status.st_dev || opened.st_ino != status.st_ino)
        return false;

    bool listed = false;
    const std::vector<std::string> names = entryNames(dir.get(), &listed);
    bool complete = listed;
    for (const std::string& child : names)
        complete = removeEntry(dir.get(), child.c_str(), device) && complete;
    dir.reset();
    if (!complete)
        return false;
    return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT;
}

// Opens `path` as a real directory owned by the current user; on failure sets
// `folder` and returns an invalid descriptor.
OwnedDescriptor openOwnFolder(const QString& path, struct stat* status, CleanupOutcome::Folder* folder)
{
    OwnedDescriptor fd;
    if (path.isEmpty() || !QDir::isAbsolutePath(path)) {
        *folder = CleanupOutcome::Folder::refused;
        return fd;
    }
    const QByteArray native = QFile::encodeName(path);
    fd.reset(::open(native.constData(), kDirectoryFlags));
    if (!fd.isOpen()) {
        if (errno == ENOENT)
            *folder = CleanupOutcome::Folder::missing;
        else if (errno == ELOOP || errno == ENOTDIR)
            *folder = CleanupOutcome::Folder::refused;
        else
            *folder = CleanupOutcome::Folder::unreadable;
        return fd;
    }
    if (::fstat(fd.get(), status) != 0) {
        *folder = CleanupOutcome::Folder::unreadable;
        fd.reset();
        return fd;
    }
    if (status->st_uid != ::geteuid()) {
        *folder = CleanupOutcome::Folder::refused;
        fd.reset();
        return fd;
    }
    *folder = CleanupOutcome::Folder::ok;
    return fd;
}

bool sameFile(const struct stat& a, const QString& path)
{
    struct stat other {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &other) != 0)
        return false;
    return a.st_dev == other.st_dev && a.st_ino == other.st_ino;
}

bool isRealDirectory(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Opens a folder whose entries may be cleared: a real directory owned by the
// current user that is neither the home folder, nor the root folder, nor a
// folder holding the home folder.
OwnedDescriptor openClearableFolder(const QString& path, const QString& home, struct stat* status,
                               CleanupOutcome::Folder* folder)
{
    OwnedDescriptor fd = openOwnFolder(path, status, folder);
    if (!fd.isOpen())
        return fd;
    const QString cleanPath = QDir::cleanPath(path);
    const QString cleanHome = QDir::cleanPath(home);
    const QString prefix = cleanPath.endsWith(QLatin1Char('/')) ? cleanPath : cleanPath + QLatin1Char('/');
    const bool holdsHome = !home.isEmpty() && (cleanHome == cleanPath || cleanHome.startsWith(prefix));
    if (holdsHome || sameFile(*status, home) || sameFile(*status, QStringLiteral("/"))) {
        *folder = CleanupOutcome::Folder::refused;
        fd.reset();
    }
    return fd;
}

// Makes `name` a real directory in `parentFd` (mode 0700 when new) and opens it.
OwnedDescriptor openOrMakeFolderAt(int parentFd, const char* name)
{
    if (::mkdirat(parentFd, name, 0700) != 0 && errno != EEXIST)
        return OwnedDescriptor();
    return OwnedDescriptor(::openat(parentFd, name, kDirectoryFlags));
}

// "Path=" of a .trashinfo record: the absolute path, percent-encoded except "/".
QByteArray trashInfoRecord(const QString& originalPath)
{
    QByteArray record("[Trash Info]\nPath=");
    record += QUrl::toPercentEncoding(originalPath, "/");
    record += "\nDeletionDate=";
    record += QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1();
    record += '\n';
    return record;
}

// Renames without replacing anything at the target: renameat2 where the file
// system supports it, else a check followed by a plain rename.
bool renameNoReplace(int fromFd, const char* from, int toFd, const char* to)
{
    if (::renameat2(fromFd, from, toFd, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat existing {};
    if (::fstatat(toFd, to, &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(fromFd, from, toFd, to) == 0;
}

// Moves `name` of `folderFd` into the Trash's files/ under a name not yet
// used there, after writing its record into info/. False when it stays.
bool moveEntryToTrash(int folderFd, const std::string& name, const QString& folderPath, int filesFd, int infoFd)
{
    const QString original = folderPath + QLatin1Char('/') + QFile::decodeName(QByteArray::fromStdString(name));
    const QByteArray record = trashInfoRecord(original);
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const std::string candidate = attempt == 1 ? name : name + "." + std::to_string(attempt);
        const std::string infoName = candidate + ".trashinfo";
        const int infoFile = ::openat(infoFd, infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (infoFile < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        const bool written = ::write(infoFile, record.constData(), size_t(record.size())) == record.size();
        ::close(infoFile);
        if (written && renameNoReplace(folderFd, name.c_str(), filesFd, candidate.c_str()))
            return true;
        const int renameError = errno;
        ::unlinkat(infoFd, infoName.c_str(), 0);
        if (!written || renameError != EEXIST)
            return false;
    }
    return false;
}

} // namespace

void CleanupOutcome::merge(const CleanupOutcome& other)
{
    removed += other.removed;
    failed += other.failed;
    if (folderRank(other.folder) > folderRank(folder))
        folder = other.folder;
}

namespace fileCleanup {

CleanupOutcome emptyCacheFolder(const QString& cacheFolder, const QString& home)
{
    return emptyCacheFolder(cacheFolder, home, {});
}

CleanupOutcome emptyCacheFolder(const QString& cacheFolder, const QString& home, const QStringList& keepNames)
{
    CleanupOutcome outcome;
    struct stat status {};
    const OwnedDescriptor folder = openClearableFolder(cacheFolder, home, &status, &outcome.folder);
    if (!folder.isOpen())
        return outcome;

    bool listed = false;
    const std::vector<std::string> names = entryNames(folder.get(), &listed);
    if (!listed) {
        outcome.folder = CleanupOutcome::Folder::unreadable;
        return outcome;
    }
    for (const std::string& name : names) {
        if (name.front() == '.' || keepNames.contains(QFile::decodeName(QByteArray::fromStdString(name))))
            continue;
        if (removeEntry(folder.get(), name.c_str(), status.st_dev))
            ++outcome.removed;
        else
            ++outcome.failed;
    }
    return outcome;
}

bool isPartialDownload(const QString& name)
{
    static const QStringList suffixes {QStringLiteral(".part"), QStringLiteral(".crdownload"), QStringLiteral(".download")};
    return std::any_of(suffixes.begin(), suffixes.end(),
                       [&name](const QString& suffix) { return name.endsWith(suffix, Qt::CaseInsensitive); });
}

CleanupOutcome trashFolderEntries(const QString& folder, const QString& home, const QString& homeTrash)
{
    CleanupOutcome outcome;
    struct stat status {};
    const OwnedDescriptor source = openClearableFolder(folder, home, &status, &outcome.folder);
    if (!source.isOpen())
        return outcome;

    bool listed = false;
    std::vector<std::string> names = entryNames(source.get(), &listed);
    if (!listed) {
        outcome.folder = CleanupOutcome::Folder::unreadable;
        return outcome;
    }
    std::erase_if(names, [](const std::string& name) {
        return name.front() == '.' || isPartialDownload(QFile::decodeName(QByteArray::fromStdString(name)));
    });
    if (names.empty())
        return outcome;

    // The Trash and its two folders, made when missing, each a real
    // directory owned by the user.
    const bool trashPlace = QDir::isAbsolutePath(homeTrash) && QDir().mkpath(QFileInfo(homeTrash).absolutePath());
    const OwnedDescriptor trash = trashPlace ? openOrMakeFolderAt(AT_FDCWD, QFile::encodeName(homeTrash).constData()) : OwnedDescriptor();
    struct stat trashStatus {};
    if (!trash.isOpen() || ::fstat(trash.get(), &trashStatus) != 0 || trashStatus.st_uid != ::geteuid()) {
        outcome.failed = int(names.size());
        return outcome;
    }
    const OwnedDescriptor files = openOrMakeFolderAt(trash.get(), "files");
    const OwnedDescriptor info = openOrMakeFolderAt(trash.get(), "info");
    struct stat filesStatus {};
    if (!files.isOpen() || !info.isOpen() || ::fstat(files.get(), &filesStatus) != 0) {
        outcome.failed = int(names.size());
        return outcome;
    }

    const QString cleanFolder = QDir::cleanPath(folder);
    for (const std::string& name : names) {
        struct stat entry {};
        // A rename cannot cross file systems; copying instead is not what
        // "move to the Trash" promises, so such an entry stays.
        const bool movable = ::fstatat(source.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0
            && entry.st_dev == filesStatus.st_dev;
        if (movable && moveEntryToTrash(source.get(), name, cleanFolder, files.get(), info.get()))
            ++outcome.removed;
        else
            ++outcome.failed;
    }
    return outcome;
}

CleanupOutcome emptyTrashFolder(const QString& trashFolder)
{
    static const std::string infoSuffix = ".trashinfo";

    CleanupOutcome outcome;
    struct stat status {};
    const OwnedDescriptor trash = openOwnFolder(trashFolder, &status, &outcome.folder);
    if (!trash.isOpen())
        return outcome;

    OwnedDescriptor files(::openat(trash.get(), "files", kDirectoryFlags));
    const bool noFiles = !files.isOpen() && errno == ENOENT;
    if (!files.isOpen() && !noFiles) {
        outcome.folder = errno == ELOOP || errno == ENOTDIR ? CleanupOutcome::Folder::refused
                                                             : CleanupOutcome::Folder::unreadable;
        return outcome;
    }
    OwnedDescriptor info(::openat(trash.get(), "info", kDirectoryFlags));

    if (files.isOpen()) {
        bool listed = false;
        const std::vector<std::string> names = entryNames(files.get(), &listed);
        if (!listed) {
            outcome.folder = CleanupOutcome::Folder::unreadable;
            return outcome;
        }
        for (const std::string& name : names) {
            if (removeEntry(files.get(), name.c_str(), status.st_dev)) {
                ++outcome.removed;
                if (info.isOpen())
                    ::unlinkat(info.get(), (name + infoSuffix).c_str(), 0);
            } else {
                ++outcome.failed;
            }
        }
    }

    // Descriptions whose item is gone describe nothing.
    if (info.isOpen()) {
        bool listed = false;
        for (const std::string& name : entryNames(info.get(), &listed)) {
            if (name.size() <= infoSuffix.size() || name.compare(name.size() - infoSuffix.size(), infoSuffix.size(), infoSuffix) != 0)
                continue;
            const std::string item = name.substr(0, name.size() - infoSuffix.size());
            struct stat itemStatus {};
            if (noFiles || (::fstatat(files.get(), item.c_str(), &itemStatus, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT))
                ::unlinkat(info.get(), name.c_str(), 0);
        }
    }
    ::unlinkat(trash.get(), "directorysizes", 0);
    return outcome;
}

QStringList trashFolders(const QString& homeTrash)
{
    VolumeTops volumes;
    return trashFolders(homeTrash, volumes);
}

QStringList trashFolders(const QString& homeTrash, VolumeTops& volumes)
{
    QStringList folders;
    if (isRealDirectory(homeTrash))
        folders.append(QDir::cleanPath(homeTrash));

    const QString uid = QString::number(::geteuid());
    for (const QString& top : volumes.tops()) {
        const QString shared = QDir::cleanPath(top + QStringLiteral("/.Trash"));
        const QStringList candidates {
            shared + QLatin1Char('/') + uid,
            QDir::cleanPath(top + QStringLiteral("/.Trash-") + uid),
        };
        for (const QString& candidate : candidates) {
            // A shared .Trash that is a link is not a trash at all.
            if (candidate.startsWith(shared + QLatin1Char('/')) && !isRealDirectory(shared))
                continue;
            if (isRealDirectory(candidate) && !folders.contains(candidate))
                folders.append(candidate);
        }
    }
    return folders;
}

// MARK: volume tops

struct VolumeTops::State {
    Reader reader;
    ChangeTest changed;
    // The mount table, held open: polling it reports a change since the
    // last poll of this descriptor.
    OwnedDescriptor mountTable;
    QMutex mutex;
    std::optional<QStringList> tops;
    int readings = 0;
};

VolumeTops::VolumeTops(Reader reader, ChangeTest changed)
    : m_state(std::make_unique<State>())
{
    m_state->reader = reader ? std::move(reader) : Reader(&VolumeTops::readMountedTops);
    if (changed) {
        m_state->changed = std::move(changed);
        return;
    }
    m_state->mountTable.reset(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
    State* state = m_state.get();
    m_state->changed = [state] {
        // Without the table to watch, every look lists the volumes.
        if (!state->mountTable.isOpen())
            return true;
        pollfd watch { state->mountTable.get(), POLLPRI, 0 };
        return ::poll(&watch, 1, 0) > 0 && (watch.revents & (POLLPRI | POLLERR)) != 0;
    };
}

VolumeTops::~VolumeTops() = default;

QStringList VolumeTops::tops()
{
    QMutexLocker lock(&m_state->mutex);
    // The change test runs on every look, so that a change reported now is
    // not reported again later.
    const bool changed = m_state->changed();
    if (!m_state->tops || changed) {
        m_state->tops = m_state->reader();
        ++m_state->readings;
    }
    return *m_state->tops;
}

int VolumeTops::readings() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->readings;
}

QStringList VolumeTops::readMountedTops()
{
    QStringList tops;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady())
            tops.append(volume.rootPath());
    }
    return tops;
}

} // namespace fileCleanup

} // namespace pierlane
