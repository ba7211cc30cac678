#include "recorder/project/RecorderProjectFiles.h"

#include "foundation/FileDescriptor.h"
#include "foundation/SafeFileRead.h"
#include "recorder/project/RecorderProjectError.h"
#include "recorder/project/RecorderProjectPaths.h"

#include <QFile>
#include <QUuid>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

namespace pierlane::RecorderProjectFiles {

namespace {

constexpr const char* stagedName = "project";

RecorderProjectError mapped(int errorNumber)
{
    if (errorNumber == ELOOP || errorNumber == ENOTDIR)
        return RecorderProjectError::unsafeURL();
    return RecorderProjectError::io(errorNumber);
}

[[noreturn]] void throwMapped(int errorNumber)
{
    throw mapped(errorNumber);
}

QByteArray encodedName(const QString& component)
{
    return QFile::encodeName(component);
}

constexpr const char* stagingPrefix = ".pierlane-project-";
constexpr const char* removalPrefix = ".pierlane-recovery-";
// A staging or removal folder left in place because what it holds is not
// provably ours loses its write permission: a sweep takes only folders of
// the mode they were made with.
constexpr mode_t madeMode = 0700;
constexpr mode_t keptMode = 0500;

QByteArray folderName(const char* prefix)
{
    return QByteArray(prefix) + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
}

// A UUID exactly as folderName() writes it: 36 characters, upper-case
// hexadecimal digits in groups of 8, 4, 4, 4 and 12 joined by "-".
bool isUpperUuid(QByteArrayView text)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

// A name stagingName() or removalName() could have made.
bool isFolderName(QByteArrayView name)
{
    for (const QByteArrayView prefix : {QByteArrayView(stagingPrefix), QByteArrayView(removalPrefix)}) {
        if (name.startsWith(prefix) && isUpperUuid(name.sliced(prefix.size())))
            return true;
    }
    return false;
}

// The status of `name` in `directory` without following a link.
std::optional<struct stat> statAt(int directory, const char* name, int& error)
{
    struct stat info {};
    if (::fstatat(directory, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        error = errno;
        return std::nullopt;
    }
    return info;
}

// Opens the regular file `name` in `directory` for reading, proving that the
// file opened is the one examined by name.
OwnedDescriptor openRegular(int directory, const QByteArray& name, struct stat* opened = nullptr)
{
    int error = 0;
    const std::optional<struct stat> byName = statAt(directory, name.constData(), error);
    if (!byName)
        throwMapped(error);
    if (!S_ISREG(byName->st_mode))
        throw RecorderProjectError::unsafeURL();
    OwnedDescriptor fd(::openat(directory, name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isOpen())
        throwMapped(errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw RecorderProjectError::io(errno);
    if (!S_ISREG(info.st_mode))
        throw RecorderProjectError::unsafeURL();
    if (info.st_dev != byName->st_dev || info.st_ino != byName->st_ino)
        throw RecorderProjectError::io(EBUSY);
    if (opened)
        *opened = info;
    return fd;
}

QByteArray readDescriptor(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw RecorderProjectError::io(errno);
    if (info.st_size > maximumDocumentBytes)
        throw RecorderProjectError::limit(QStringLiteral("file size"));
    QByteArray bytes;
    int error = 0;
    switch (SafeFileRead::readToEnd(fd, maximumDocumentBytes, info.st_size, bytes, error)) {
    case SafeFileRead::DescriptorRead::read:
        return bytes;
    case SafeFileRead::DescriptorRead::tooLarge:
        throw RecorderProjectError::limit(QStringLiteral("file size"));
    case SafeFileRead::DescriptorRead::failed:
        break;
    }
    throw RecorderProjectError::io(error);
}

void writeDescriptor(const QByteArray& data, int fd)
{
    int error = 0;
    if (!FileDescriptor::writeAll(fd, data, &error))
        throw RecorderProjectError::io(error);
    if (::fsync(fd) != 0)
        throw RecorderProjectError::io(errno);
}

// The file a save to `name` would replace, opened and proven to be the file
// examined by name; nothing when the name is free. Refused: a link or
// non-file (unsafeURL), a hard-linked file (sourceOverwrite).
struct OpenedFile {
    OwnedDescriptor fd;
    struct stat info;
};

std::optional<OpenedFile> openSingleLinkFile(int directory, const QByteArray& name)
{
    int error = 0;
    const std::optional<struct stat> byName = statAt(directory, name.constData(), error);
    if (!byName) {
        if (error == ENOENT)
            return std::nullopt;
        throwMapped(error);
    }
    if (!S_ISREG(byName->st_mode))
        throw RecorderProjectError::unsafeURL();
    if (byName->st_nlink != 1)
        throw RecorderProjectError::sourceOverwrite();
    OpenedFile file;
    file.fd = openRegular(directory, name, &file.info);
    if (!sameFile(file.info, *byName))
        throw RecorderProjectError::io(EBUSY);
    return file;
}

// Whether the open file is a project `isProject` accepts; a file that cannot
// be read whole is none.
bool holdsProject(const OpenedFile& file, const QUrl& url, const ProjectCheck& isProject)
{
    try {
        isProject(readDescriptor(file.fd.get()), url);
        return true;
    } catch (...) {
        return false;
    }
}

// The status of the project a save to `url` would replace, or nothing when
// the name is free. Anything else there is refused: a link or non-file
// (unsafeURL), a hard-linked file or one that is not a valid project
// (sourceOverwrite), which is never replaced.
std::optional<struct stat> existingProject(int directory, const QUrl& url, const ProjectCheck& isProject)
{
    const std::optional<OpenedFile> file
        = openSingleLinkFile(directory, encodedName(RecorderProjectPaths::lastComponent(url)));
    if (!file)
        return std::nullopt;
    if (!holdsProject(*file, url, isProject))
        throw RecorderProjectError::sourceOverwrite();
    return file->info;
}

// A fresh private folder named `name` in `directory`, opened; removed again
// when it cannot be opened.
void keepAside(int folder)
{
    ::fchmod(folder, keptMode);
}

OwnedDescriptor makePrivateFolder(int directory, const QByteArray& name)
{
    if (::mkdirat(directory, name.constData(), madeMode) != 0)
        throwMapped(errno);
    OwnedDescriptor fd(::openat(directory, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isOpen()) {
        const int error = errno;
        ::unlinkat(directory, name.constData(), AT_REMOVEDIR);
        throwMapped(error);
    }
    return fd;
}

int renameExclusive(int fromDirectory, const char* from, int toDirectory, const char* to)
{
    return ::renameat2(fromDirectory, from, toDirectory, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
}

int exchange(int fromDirectory, const char* from, int toDirectory, const char* to)
{
    // A file system that cannot exchange refuses with EINVAL; that is the
    // save's failure, never a reason to fall back to a replacing rename.
    return ::renameat2(fromDirectory, from, toDirectory, to, RENAME_EXCHANGE) == 0 ? 0 : errno;
}

// The final rename of a staged document. Without an earlier project the
// staged file takes the free name exclusively; over one, the two exchange
// places, and the file swapped out must be the one inspected. `safeToClean`
// tells the caller whether what lies in the staging folder is provably ours
// (the staged file or the old project) and may be deleted.
void commit(int staging, int directory, const QByteArray& name, const std::optional<struct stat>& expected,
            int stagedFile, bool& safeToClean)
{
    if (!expected) {
        if (const int error = renameExclusive(staging, stagedName, directory, name.constData()))
            throwMapped(error);
        return;
    }
    int error = 0;
    const std::optional<struct stat> before = statAt(directory, name.constData(), error);
    if (!before || !sameFile(*before, *expected))
        throw RecorderProjectError::io(EBUSY);
    if (const int failure = exchange(staging, stagedName, directory, name.constData()))
        throwMapped(failure);
    safeToClean = false;
    const std::optional<struct stat> swappedOut = statAt(staging, stagedName, error);
    if (!swappedOut)
        throw RecorderProjectError::io(error);
    if (sameFile(*swappedOut, *expected)) {
        safeToClean = true;
        return;
    }
    // Someone replaced the destination between the check and the exchange:
    // give them their file back when ours is provably where theirs was.
    struct stat staged {};
    if (::fstat(stagedFile, &staged) == 0) {
        const std::optional<struct stat> atName = statAt(directory, name.constData(), error);
        if (atName && sameFile(*atName, staged) && exchange(staging, stagedName, directory, name.constData()) == 0) {
            const std::optional<struct stat> back = statAt(staging, stagedName, error);
            safeToClean = back && sameFile(*back, staged);
        }
    }
    throw RecorderProjectError::io(EBUSY);
}

// The names in the folder open at `fd` but "." and ".."; nothing when it
// cannot be listed.
std::optional<QList<QByteArray>> entriesOf(int fd)
{
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return std::nullopt;
    DIR* listing = ::fdopendir(copy);
    if (!listing) {
        ::close(copy);
        return std::nullopt;
    }
    ::rewinddir(listing);
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(listing);
    return names;
}

// Owned by this user and unchanged for `seconds` before `now`.
bool oursAndUntouched(const struct stat& info, qint64 seconds, const struct timespec& now)
{
    return info.st_uid == ::geteuid() && info.st_mtim.tv_sec <= now.tv_sec - seconds;
}

// Removes the folder `name` in `directory` when it is an abandoned staging or
// removal folder (see sweepAbandoned); whether it went.
bool sweepFolder(int directory, const QByteArray& name, const QString& folderPath, const ProjectCheck& isProject,
                 qint64 seconds, const struct timespec& now)
{
    int error = 0;
    const std::optional<struct stat> byName = statAt(directory, name.constData(), error);
    if (!byName || !S_ISDIR(byName->st_mode) || (byName->st_mode & 07777) != madeMode
        || !oursAndUntouched(*byName, seconds, now))
        return false;
    OwnedDescriptor staging(::openat(directory, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened {};
    if (!staging.isOpen() || ::fstat(staging.get(), &opened) != 0 || opened.st_dev != byName->st_dev
        || opened.st_ino != byName->st_ino)
        return false;
    const std::optional<QList<QByteArray>> entries = entriesOf(staging.get());
    if (!entries || entries->size() > 1 || (entries->size() == 1 && entries->front() != stagedName))
        return false;
    if (!entries->isEmpty()) {
        const std::optional<struct stat> file = statAt(staging.get(), stagedName, error);
        if (!file || !S_ISREG(file->st_mode) || file->st_nlink != 1 || !oursAndUntouched(*file, seconds, now))
            return false;
        if (file->st_size > 0) {
            // The staged document's relative references are relative to the
            // folder it was to be published in.
            const QUrl document = QUrl::fromLocalFile(folderPath + QFile::decodeName(name));
            try {
                struct stat read {};
                const OwnedDescriptor fd = openRegular(staging.get(), stagedName, &read);
                if (!sameFile(read, *file))
                    return false;
                isProject(readDescriptor(fd.get()), document);
            } catch (...) {
                return false;
            }
        }
        const std::optional<struct stat> current = statAt(staging.get(), stagedName, error);
        if (!current || !sameFile(*current, *file) || ::unlinkat(staging.get(), stagedName, 0) != 0)
            return false;
    }
    staging.reset();
    return ::unlinkat(directory, name.constData(), AT_REMOVEDIR) == 0;
}

// `folderPath`: the path of the folder open at `directory`, ending in "/".
int sweepAbandonedIn(int directory, const QString& folderPath, const ProjectCheck& isProject, qint64 seconds)
{
    const std::optional<QList<QByteArray>> entries = entriesOf(directory);
    if (!entries)
        return 0;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    int removed = 0;
    for (const QByteArray& name : *entries) {
        if (isFolderName(name) && sweepFolder(directory, name, folderPath, isProject, seconds, now))
            ++removed;
    }
    return removed;
}

// Where the walk of withDirectory ended: the open folder, or the errno of
// the step that failed and whether that step was opening a component (whose
// failure is mapped, a link or a file in the way being an unsafe place) or
// the root or a folder it made (plain input/output failures).
struct DirectoryWalk {
    OwnedDescriptor directory;
    int errorNumber = 0;
    bool openFailed = false;
};

// The walk of withDirectory, which says a failure instead of throwing it: the
// sweep at every start meets a folder that is not there yet on most starts,
// and a throw there would keep the unwinder's tables and code resident in an
// idle dock for nothing.
DirectoryWalk walkToDirectory(const QUrl& folder, bool create)
{
    DirectoryWalk walk;
    OwnedDescriptor current(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.isOpen()) {
        walk.errorNumber = errno;
        return walk;
    }
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    for (const QString& component : RecorderProjectPaths::pathComponents(normalized(folder))) {
        const QByteArray name = encodedName(component);
        int next = ::openat(current.get(), name.constData(), flags);
        if (next < 0 && errno == ENOENT && create) {
            if (::mkdirat(current.get(), name.constData(), 0700) != 0 && errno != EEXIST) {
                walk.errorNumber = errno;
                return walk;
            }
            next = ::openat(current.get(), name.constData(), flags);
        }
        if (next < 0) {
            walk.errorNumber = errno;
            walk.openFailed = true;
            return walk;
        }
        current.reset(next);
    }
    walk.directory = std::move(current);
    return walk;
}

} // namespace

int sweepAbandoned(const QUrl& folder, const ProjectCheck& isProject, qint64 minimumAgeSeconds)
{
    QString path = folder.toLocalFile();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    int removed = 0;
    try {
        RecorderProjectPaths::validateLocal(folder);
        const DirectoryWalk walk = walkToDirectory(folder, false);
        if (walk.directory.isOpen())
            removed = sweepAbandonedIn(walk.directory.get(), path, isProject, minimumAgeSeconds);
    } catch (...) {
    }
    return removed;
}

QUrl normalized(const QUrl& url)
{
    return url;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_mode == b.st_mode && a.st_nlink == b.st_nlink
        && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

QByteArray stagingName()
{
    return folderName(".pierlane-project-");
}

QByteArray removalName()
{
    return folderName(".pierlane-recovery-");
}

void withDirectory(const QUrl& folder, bool create, const std::function<void(int directory)>& body)
{
    RecorderProjectPaths::validateLocal(folder);
    const DirectoryWalk walk = walkToDirectory(folder, create);
    if (!walk.directory.isOpen()) {
        if (walk.openFailed)
            throwMapped(walk.errorNumber);
        throw RecorderProjectError::io(walk.errorNumber);
    }
    body(walk.directory.get());
}

QByteArray read(const QUrl& url)
{
    RecorderProjectPaths::validateLocal(url);
    QByteArray bytes;
    withDirectory(RecorderProjectPaths::folderOf(url), false, [&](int directory) {
        const OwnedDescriptor fd = openRegular(directory, encodedName(RecorderProjectPaths::lastComponent(url)));
        bytes = readDescriptor(fd.get());
    });
    return bytes;
}

struct stat inspect(const QUrl& url)
{
    RecorderProjectPaths::validateLocal(url);
    struct stat info {};
    withDirectory(RecorderProjectPaths::folderOf(url), false, [&](int directory) {
        const OwnedDescriptor fd = openRegular(directory, encodedName(RecorderProjectPaths::lastComponent(url)));
        if (::fstat(fd.get(), &info) != 0)
            throw RecorderProjectError::io(errno);
    });
    return info;
}

void publish(const QByteArray& data, const QUrl& url, const QList<QUrl>& sources, const ProjectCheck& isProject,
             std::stop_token stop, const std::function<void()>& beforeCommit)
{
    RecorderProjectPaths::validateLocal(url);
    const QUrl destination = RecorderProjectPaths::standardized(normalized(url));
    for (const QUrl& source : sources) {
        if (RecorderProjectPaths::standardized(normalized(source)) == destination)
            throw RecorderProjectError::sourceOverwrite();
    }
    withDirectory(RecorderProjectPaths::folderOf(url), false, [&](int directory) {
        sweepAbandonedIn(directory, RecorderProjectPaths::folderOf(url).toLocalFile(), isProject,
                         abandonedFolderSeconds);
        const std::optional<struct stat> expected = existingProject(directory, url, isProject);
        const QByteArray folder = stagingName();
        OwnedDescriptor staging = makePrivateFolder(directory, folder);
        OwnedDescriptor file;
        const auto cleanUp = [&] {
            file.reset();
            ::unlinkat(staging.get(), stagedName, 0);
            staging.reset();
            ::unlinkat(directory, folder.constData(), AT_REMOVEDIR);
        };
        file.reset(::openat(staging.get(), stagedName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.isOpen()) {
            const int error = errno;
            cleanUp();
            throwMapped(error);
        }
        try {
            writeDescriptor(data, file.get());
        } catch (...) {
            cleanUp();
            throw;
        }
        if (stop.stop_requested()) {
            cleanUp();
            throw RecorderProjectCancelled();
        }
        bool safeToClean = true;
        std::exception_ptr failure;
        try {
            if (beforeCommit)
                beforeCommit();
            commit(staging.get(), directory, encodedName(RecorderProjectPaths::lastComponent(url)), expected,
                   file.get(), safeToClean);
            ::fsync(directory);
        } catch (...) {
            failure = std::current_exception();
        }
        file.reset();
        if (safeToClean) {
            ::unlinkat(staging.get(), stagedName, 0);
            staging.reset();
            ::unlinkat(directory, folder.constData(), AT_REMOVEDIR);
        } else {
            // What lies in the staging folder is not provably ours: it stays,
            // marked so that no sweep takes it for a killed save's.
            keepAside(staging.get());
            staging.reset();
        }
        if (failure)
            std::rethrow_exception(failure);
    });
}

void removeProject(const QUrl& url, const ProjectCheck& isProject)
{
    RecorderProjectPaths::validateLocal(url);
    withDirectory(RecorderProjectPaths::folderOf(url), false, [&](int directory) {
        const std::optional<struct stat> expected = existingProject(directory, url, isProject);
        if (!expected)
            return;
        const QByteArray name = encodedName(RecorderProjectPaths::lastComponent(url));
        const QByteArray folder = removalName();
        OwnedDescriptor removal = makePrivateFolder(directory, folder);
        if (const int error = renameExclusive(directory, name.constData(), removal.get(), stagedName)) {
            // Nothing of ours is in the folder; a folder that is not empty
            // is left as it is.
            removal.reset();
            ::unlinkat(directory, folder.constData(), AT_REMOVEDIR);
            throwMapped(error);
        }
        int error = 0;
        const std::optional<struct stat> moved = statAt(removal.get(), stagedName, error);
        if (moved && sameFile(*moved, *expected)) {
            ::unlinkat(removal.get(), stagedName, 0);
            removal.reset();
            ::unlinkat(directory, folder.constData(), AT_REMOVEDIR);
            return;
        }
        // Another file took the name between the check and the move: put it
        // back, or leave it with its folder when that fails.
        const bool movedBack = renameExclusive(removal.get(), stagedName, directory, name.constData()) == 0;
        if (!movedBack)
            keepAside(removal.get());
        removal.reset();
        if (movedBack)
            ::unlinkat(directory, folder.constData(), AT_REMOVEDIR);
        throw RecorderProjectError::io(EBUSY);
    });
}

std::optional<QString> moveAsideUnreadable(const QUrl& url, const QString& suffix, const ProjectCheck& isProject)
{
    RecorderProjectPaths::validateLocal(url);
    std::optional<QString> movedTo;
    withDirectory(RecorderProjectPaths::folderOf(url), false, [&](int directory) {
        const QString fileName = RecorderProjectPaths::lastComponent(url);
        const QByteArray name = encodedName(fileName);
        const std::optional<OpenedFile> file = openSingleLinkFile(directory, name);
        if (!file || holdsProject(*file, url, isProject))
            return; // nothing there, or a project: nothing to take aside
        const struct stat& opened = file->info;
        int error = 0;
        if (::fchmod(file->fd.get(), 0600) != 0)
            throw RecorderProjectError::io(errno);
        for (int attempt = 1; attempt <= 100; ++attempt) {
            const QString candidate
                = fileName + suffix + (attempt == 1 ? QString() : QStringLiteral("-%1").arg(attempt));
            const int failure = renameExclusive(directory, name.constData(), directory, encodedName(candidate).constData());
            if (failure == EEXIST)
                continue;
            if (failure)
                throwMapped(failure);
            const std::optional<struct stat> moved = statAt(directory, encodedName(candidate).constData(), error);
            // Another file took the name between the check and the rename: it
            // keeps its content under the new name, and the save is refused.
            if (!moved || moved->st_dev != opened.st_dev || moved->st_ino != opened.st_ino)
                throw RecorderProjectError::io(EBUSY);
            movedTo = candidate;
            return;
        }
        throw RecorderProjectError::io(EEXIST);
    });
    return movedTo;
}

} // namespace pierlane::RecorderProjectFiles
