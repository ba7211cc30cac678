/*
 * Each agent gets one root folder, fixed at construction, and the search walks each root in turn
 * with an explicit stack of pending folders. Names, types and dates come from directory listings
 * and file status alone; the dated paths gathered under a root are cut to the newest few, then
 * merged with the other agent's into one list. The entry count and the two flags for limits and
 * read failures start afresh for each root, so trouble with one agent leaves the other's result
 * intact. Cancellation is the one thing that ends the whole search early.
 */
#include "agents/TokenUsageDiscovery.h"

#include "foundation/FileDescriptor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace pierlane {

namespace {

// A log or folder with its modification time as the file system reports it, kept to the nanosecond
// so that files written within the same second still order.
struct Dated {
    QString path;
    struct timespec modified;
};

// Newest first; equal dates in ascending path order.
bool newerThan(const Dated& a, const Dated& b)
{
    if (a.modified.tv_sec != b.modified.tv_sec)
        return a.modified.tv_sec > b.modified.tv_sec;
    if (a.modified.tv_nsec != b.modified.tv_nsec)
        return a.modified.tv_nsec > b.modified.tv_nsec;
    return a.path < b.path;
}

// Thrown to leave the nested loops of the scan at once. The destructors on the way close the open
// descriptors and listings, and scan() catches it, so it never reaches a caller.
struct Cancelled {};

// A null flag means the search cannot be cancelled. Relaxed order is enough because no other data
// is read on the strength of the flag.
void stopIfCancelled(const std::atomic<bool>* cancelled)
{
    if (cancelled && cancelled->load(std::memory_order_relaxed))
        throw Cancelled{};
}

// Opens a folder for listing, or gives -1. O_NOFOLLOW refuses a link only at the last name of the
// path; links higher up would still be followed, which is why rootPath() resolves those
// beforehand.
int openFolder(int at, const char* name)
{
    int fd = -1;
    do {
        fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

QString rootPath(const QString& home, const QHash<QString, QString>& environment, const char* variable,
                 const char* defaultFolder, const char* subfolder)
{
    // A variable that is unset, empty or only blanks selects the default folder under the home.
    const QString value = environment.value(QString::fromLatin1(variable)).trimmed();
    QString base;
    if (!value.isEmpty()) {
        base = value;
        // With home "/home/u", "~" becomes "/home/u" and "~/x" becomes "/home/u/x". A form such as
        // "~name" is not expanded and counts as a relative path.
        if (base == QLatin1String("~") || base.startsWith(QLatin1String("~/")))
            base = home + base.mid(1);
        // A relative path counts from the process's current folder.
        base = QDir::current().absoluteFilePath(base);
    } else {
        base = home + QLatin1Char('/') + QLatin1String(defaultFolder);
    }
    const QString root = QDir::cleanPath(base + QLatin1Char('/') + QLatin1String(subfolder));
    // The agents' folders, or the home itself, are often links (into a
    // dotfiles checkout, another disk): the folder above the root is resolved
    // once here, so that every reader is handed paths with no link above the
    // root and may refuse any link it meets. The root itself keeps its name:
    // a root that is a link is refused like a link below it.
    const QFileInfo named(root);
    const QString above = QFileInfo(named.path()).canonicalFilePath();
    if (above.isEmpty())
        return root; // missing: nothing is found there either way
    return QDir::cleanPath(above + QLatin1Char('/') + named.fileName());
}

} // namespace

// The roots are worked out once here, so later changes to the environment, the current folder or
// the links above a root are not seen. An empty volume check falls back to the real one.
TokenUsageDiscovery::TokenUsageDiscovery(const QString& home, const QHash<QString, QString>& environment,
                                         qint64 maximumFilesPerProvider, qint64 maximumEntries,
                                         TokenUsageLocalVolumeCheck isLocalVolume)
    : m_maximumFiles(std::clamp<qint64>(maximumFilesPerProvider, 1, maximumFileLimit))
    , m_maximumEntries(std::clamp<qint64>(maximumEntries, 1, maximumEntryLimit))
    , m_isLocalVolume(isLocalVolume ? std::move(isLocalVolume) : TokenUsageLocalVolumeCheck(&tokenUsageVolumes::isLocal))
{
    m_roots.push_back({QUrl::fromLocalFile(rootPath(home, environment, "CODEX_HOME", ".codex", "sessions")),
                       TokenUsageSource::Kind::folder, TokenUsageProvider::codex});
    m_roots.push_back({QUrl::fromLocalFile(rootPath(home, environment, "CLAUDE_CONFIG_DIR", ".claude", "projects")),
                       TokenUsageSource::Kind::folder, TokenUsageProvider::claude});
}

QHash<QString, QString> TokenUsageDiscovery::processEnvironment()
{
    // A variable that is not set is left out rather than stored empty; rootPath() treats both
    // alike.
    QHash<QString, QString> variables;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"CODEX_HOME", "CLAUDE_CONFIG_DIR"}) {
        const QString key = QString::fromLatin1(name);
        if (environment.contains(key))
            variables.insert(key, environment.value(key));
    }
    return variables;
}

std::optional<TokenUsageDiscoveryResult> TokenUsageDiscovery::scan(const std::atomic<bool>* cancelled) const
{
    using Descriptor = OwnedDescriptor;
    TokenUsageDiscoveryResult result;
    std::vector<std::pair<Dated, TokenUsageProvider>> kept;
    try {
        for (const TokenUsageSource& root : m_roots) {
            stopIfCancelled(cancelled);
            const TokenUsageProvider provider = root.provider;
            bool limited = false;
            bool unavailable = false;
            const QString rootFolder = root.url.toLocalFile();
            const QByteArray rootName = QFile::encodeName(rootFolder);

            // The status is that of the name itself, not of a link's target, so a root that is a
            // link fails the folder test below and is reported as unavailable.
            struct ::stat rootStatus {};
            if (::fstatat(AT_FDCWD, rootName.constData(), &rootStatus, AT_SYMLINK_NOFOLLOW) != 0) {
                // A missing root (or a file where a folder of its path should
                // be) means the agent is not installed: nothing to report.
                if (errno != ENOENT && errno != ENOTDIR)
                    result.unavailableProviders.insert(provider);
                continue;
            }
            if (!S_ISDIR(rootStatus.st_mode)) {
                result.unavailableProviders.insert(provider);
                continue;
            }
            {
                // The root's volume is checked whatever its device. The walk relies on this: it
                // asks again only where an entry's device differs from its folder's.
                const Descriptor rootFd(openFolder(AT_FDCWD, rootName.constData()));
                if (!rootFd.isOpen() || !m_isLocalVolume(rootFd.get())) {
                    result.unavailableProviders.insert(provider);
                    continue;
                }
            }

            struct Pending {
                QString path;
                int depth;
            };
            std::vector<Pending> stack{{rootFolder, 0}};
            std::vector<Dated> candidates;
            qint64 count = 0;
            while (!stack.empty()) {
                // Reached only while folders are still waiting, so a walk that uses up its budget
                // exactly and has nothing left to list is not reported as limited.
                if (count >= m_maximumEntries) {
                    limited = true;
                    break;
                }
                const Pending folder = stack.back();
                stack.pop_back();
                stopIfCancelled(cancelled);

                Descriptor fd(openFolder(AT_FDCWD, QFile::encodeName(folder.path).constData()));
                DIR* directory = nullptr;
                struct ::stat folderStatus {};
                if (fd.isOpen() && ::fstat(fd.get(), &folderStatus) == 0) {
                    // closedir() closes the descriptor the listing was made from, so the listing
                    // gets a duplicate, and `fd` stays valid for looking up entries relative to
                    // this folder. If fdopendir() fails it has not taken the duplicate, which must
                    // then be closed by hand.
                    const int listed = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0);
                    directory = listed >= 0 ? ::fdopendir(listed) : nullptr;
                    if (!directory && listed >= 0)
                        ::close(listed);
                }
                // One unreadable folder marks the agent but does not end the walk; the folders
                // still on the stack are listed.
                if (!directory) {
                    unavailable = true;
                    continue;
                }
                // Closes the listing however this round ends, also when a cancellation is thrown
                // from the entry loop.
                struct Closer {
                    DIR* directory;
                    ~Closer() { ::closedir(directory); }
                } closer{directory};

                std::vector<Dated> subfolders;
                bool listingFailed = false;
                for (;;) {
                    // readdir() returns null both at the end and on an error, and only errno tells
                    // them apart, so it has to be cleared before each call.
                    errno = 0;
                    const struct dirent* entry = ::readdir(directory);
                    if (!entry) {
                        listingFailed = errno != 0;
                        break;
                    }
                    if (entry->d_name[0] == '.')
                        continue; // hidden, and "." and ".."
                    stopIfCancelled(cancelled);
                    // Hidden names are free, but links and files of other kinds count. With a
                    // budget of 100, the 101st visible entry sets the flag and is not examined.
                    // The sub-folders already gathered are still pushed, but the check at the top
                    // of the walk then stops it.
                    if (++count > m_maximumEntries) {
                        limited = true;
                        break;
                    }
                    struct ::stat status {};
                    if (::fstatat(fd.get(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                        unavailable = true;
                        continue;
                    }
                    if (S_ISLNK(status.st_mode))
                        continue;
                    const QString name = QFile::decodeName(entry->d_name);
                    const QString childPath = folder.path + QLatin1Char('/') + name;
                    if (status.st_dev != folderStatus.st_dev) {
                        // Another file system is mounted here: its volume decides.
                        const Descriptor child(::openat(fd.get(), entry->d_name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
                        if (!child.isOpen() || !m_isLocalVolume(child.get()))
                            continue;
                    }
                    if (S_ISDIR(status.st_mode)) {
                        // Sub-folders of a depth 3 folder are still pushed, at depth 4. One found
                        // inside a depth 4 folder is dropped and marks the agent as limited, even
                        // if it holds no logs.
                        if (folder.depth > deepestListedParent) {
                            limited = true;
                            continue;
                        }
                        subfolders.push_back({childPath, status.st_mtim});
                    } else if (S_ISREG(status.st_mode) && tokenUsageFiles::hasLogExtension(name)) {
                        candidates.push_back({childPath, status.st_mtim});
                    }
                }
                // Entries read before the error are kept.
                if (listingFailed)
                    unavailable = true;
                // Sorted newest first, then pushed in reverse: the stack hands back the last one
                // pushed, so the newest sub-folder is listed next, before any older sibling.
                std::stable_sort(subfolders.begin(), subfolders.end(), newerThan);
                for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it)
                    stack.push_back({it->path, folder.depth + 1});
            }

            if (qint64(candidates.size()) > m_maximumFiles)
                limited = true;
            // The cut has to follow the sort, or it would drop logs by the order they were found
            // in. With a maximum of 16 and 20 logs found, the 4 oldest go and the agent is marked
            // as limited.
            std::stable_sort(candidates.begin(), candidates.end(), newerThan);
            if (qint64(candidates.size()) > m_maximumFiles)
                candidates.resize(size_t(m_maximumFiles));
            for (Dated& candidate : candidates)
                kept.push_back({std::move(candidate), provider});
            if (limited)
                result.limitedProviders.insert(provider);
            if (unavailable)
                result.unavailableProviders.insert(provider);
        }
    } catch (const Cancelled&) {
        return std::nullopt;
    }
    // Each agent's logs are already in order; this interleaves the two lists by date. The maximum
    // applies per agent, so the result can hold up to twice that number.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& a, const auto& b) { return newerThan(a.first, b.first); });
    for (const auto& [dated, provider] : kept)
        result.sources.push_back({QUrl::fromLocalFile(dated.path), TokenUsageSource::Kind::file, provider});
    return result;
}

} // namespace pierlane
