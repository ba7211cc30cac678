#include "clipboard/ClipboardManagerCache.h"

#include "clipboard/ClipboardManagerPasteboardPolicy.h"
#include "clipboard/ClipboardManagerSnapshot.h"
#include "clipboard/ClipboardManagerThumbnailDecoder.h"
#include "foundation/AtomicFile.h"
#include "foundation/SafeFileRead.h"
#include "platform/DataFolder.h"
#include "platform/PropertyList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QSet>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pierlane {

namespace {

using State = ClipboardManagerCacheLoad::State;
using Result = ClipboardManagerCacheResult;

QByteArray local(const QString& path) { return QFile::encodeName(path); }

// Sets the mode of a regular file or folder at `path` without following a
// symbolic link there (a link keeps its own mode, which means nothing).
bool setModeNoFollow(const QString& path, mode_t mode, bool folder)
{
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (folder ? O_DIRECTORY : 0);
    const int fd = ::open(local(path).constData(), flags);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && (folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode))
              && ::fchmod(fd, mode) == 0;
    ::close(fd);
    return ok;
}

bool isInteger(const QVariant& value)
{
    const int type = value.metaType().id();
    return type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::ULongLong
           || type == QMetaType::UInt;
}

} // namespace

ClipboardManagerCache::ClipboardManagerCache(QString directory)
    : m_directory(QDir::cleanPath(directory))
{
}

std::optional<QString> ClipboardManagerCache::standardDirectory()
{
    const std::optional<QString> data = DataFolder::applicationSupport();
    if (!data)
        return std::nullopt;
    return *data + QLatin1Char('/') + folderName;
}

QString ClipboardManagerCache::filePath() const { return m_directory + QLatin1Char('/') + fileName; }

quint64 ClipboardManagerCache::revision() const
{
    QMutexLocker lock(&m_mutex);
    return m_revision;
}

bool ClipboardManagerCache::safeDirectory() const
{
    struct stat info {};
    return ::lstat(local(m_directory).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

ClipboardManagerCacheLoad ClipboardManagerCache::load()
{
    QMutexLocker lock(&m_mutex);
    ClipboardManagerCacheLoad result;
    const auto settle = [this](ClipboardManagerCacheLoad found) {
        m_unread = found.state == State::unreadable;
        m_damaged = found.state == State::damaged;
        m_newer = found.state == State::newer;
        return found;
    };

    struct stat folder {};
    if (::lstat(local(m_directory).constData(), &folder) != 0) {
        // No folder is a fresh history; any other error says nothing about the file.
        result.state = errno == ENOENT ? State::missing : State::unreadable;
        return settle(result);
    }
    // A folder that is a link or no folder is never worked through.
    if (!S_ISDIR(folder.st_mode)) {
        result.state = State::unreadable;
        return settle(result);
    }
    struct stat file {};
    if (::lstat(local(filePath()).constData(), &file) != 0) {
        result.state = errno == ENOENT ? State::missing : State::unreadable;
        return settle(result);
    }
    // A link is not followed; it is set aside like any other unusable file.
    if (S_ISLNK(file.st_mode)) {
        result.state = State::damaged;
        return settle(result);
    }
    // A folder, a pipe or a device cannot be moved aside safely or replaced.
    if (!S_ISREG(file.st_mode)) {
        result.state = State::unreadable;
        return settle(result);
    }
    if (file.st_size < 1 || file.st_size > diskLimit) {
        result.state = State::damaged;
        return settle(result);
    }
    // Nothing back (an error, or it grew past the limit) or nothing in it: it
    // changed while being read, someone is writing it now.
    const std::optional<QByteArray> bytes = SafeFileRead::readRegularFile(filePath(), diskLimit);
    if (!bytes || bytes->isEmpty()) {
        result.state = State::unreadable;
        return settle(result);
    }
    return settle(decode(*bytes));
}

ClipboardManagerCacheLoad ClipboardManagerCache::decode(const QByteArray& bytes)
{
    ClipboardManagerCacheLoad result;
    result.state = State::damaged;
    if (bytes.isEmpty() || bytes.size() > diskLimit)
        return result;
    const std::optional<QVariant> root = PropertyList::parse(bytes);
    if (!root || root->metaType().id() != QMetaType::QVariantMap)
        return result;
    const QVariantMap archive = root->toMap();
    const QVariant version = archive.value(QStringLiteral("version"));
    if (!isInteger(version))
        return result;
    // A later format may encode its items differently: it is recognised by
    // its version alone, before anything else is read.
    if (version.toLongLong() > formatVersion && version.metaType().id() != QMetaType::ULongLong) {
        result.state = State::newer;
        return result;
    }
    if (version.metaType().id() == QMetaType::ULongLong || version.toLongLong() != formatVersion)
        return result;
    const QVariant records = archive.value(QStringLiteral("items"));
    if (records.metaType().id() != QMetaType::QVariantList)
        return result;
    const QVariantList list = records.toList();
    if (list.size() > largestItemCount)
        return result;

    QList<ClipboardManagerItem> items;
    items.reserve(list.size());
    QSet<QUuid> ids;
    qint64 cost = 0;
    for (const QVariant& record : list) {
        std::optional<ClipboardManagerItem> item = ClipboardManagerItem::fromPropertyList(record);
        if (!item)
            return result;
        cost += item->byteCost();
        if (cost > contentBudget || ids.contains(item->id))
            return result;
        ids.insert(item->id);
        items.append(std::move(*item));
    }
    result.state = State::loaded;
    for (ClipboardManagerItem& item : items) {
        if (valid(item))
            result.items.append(std::move(item));
        else
            ++result.dropped;
    }
    return result;
}

std::optional<QByteArray> ClipboardManagerCache::encode(const QList<ClipboardManagerItem>& items)
{
    QVariantList records;
    records.reserve(items.size());
    for (const ClipboardManagerItem& item : items)
        records.append(item.toPropertyList());
    QVariantMap archive;
    archive.insert(QStringLiteral("version"), qlonglong(formatVersion));
    archive.insert(QStringLiteral("items"), records);
    return PropertyList::toBinary(archive);
}

bool ClipboardManagerCache::valid(const ClipboardManagerItem& item)
{
    ClipboardManagerSnapshot snapshot;
    snapshot.changeCount = 0;
    snapshot.advertisedTypes = item.representations.keys();
    snapshot.representations = item.representations;
    snapshot.originalFileURLs = item.originalFileURLs;
    const std::optional<ClipboardManagerItem> derived = ClipboardManagerPasteboardPolicy::item(snapshot);
    if (!derived)
        return false;
    if (derived->kind != item.kind || derived->originalText != item.originalText
        || derived->originalURL != item.originalURL || derived->originalFileURLs != item.originalFileURLs
        || derived->fingerprint != item.fingerprint)
        return false;
    // The file's strings cannot hold U+0000 (the other text fields came
    // through the policy, which keeps none).
    if (item.pageTitle && (item.pageTitle->toUtf8().size() > pageTitleBytes || item.pageTitle->contains(QChar(0))))
        return false;
    // The same rule as the views' decoder: a thumbnail it would refuse is not kept.
    if (item.thumbnailPNG
        && !ClipboardManagerThumbnailDecoder::decode(*item.thumbnailPNG,
                                                     ClipboardManagerThumbnailDecoder::largestSide))
        return false;
    return true;
}

bool ClipboardManagerCache::moveDamagedAside()
{
    struct stat info {};
    if (::lstat(local(filePath()).constData(), &info) != 0)
        return errno == ENOENT; // already gone: nothing to keep
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString name = damagedPrefix + stamp
                             + (attempt == 1 ? QString() : QLatin1Char('-') + QString::number(attempt))
                             + QStringLiteral(".plist");
        const QString aside = m_directory + QLatin1Char('/') + name;
        const FileStatus moved = AtomicFile::moveAsideNoReplace(filePath(), aside);
        if (moved.alreadyExists)
            continue;
        if (!moved)
            return false;
        // The copy may hold clips: only the owner reads it. A link stays a link.
        if (S_ISREG(info.st_mode) && !setModeNoFollow(aside, 0600, false))
            return false;
        return true;
    }
    return false;
}

ClipboardManagerCacheResult ClipboardManagerCache::save(const QList<ClipboardManagerItem>& items, quint64 revision)
{
    QMutexLocker lock(&m_mutex);
    if (revision < m_revision)
        return Result::stale;
    m_revision = revision;
    // An empty history on disk is no file; a file this run could not read, or
    // one of a later version, stays until an explicit clear.
    if (items.isEmpty() && (m_newer || m_unread))
        return m_newer ? Result::keptNewer : Result::keptUnread;
    if (items.isEmpty())
        return clearLocked(revision);
    if (items.size() > largestItemCount)
        return Result::failed;
    qint64 cost = 0;
    for (const ClipboardManagerItem& item : items)
        cost += item.byteCost();
    if (cost > contentBudget)
        return Result::failed;
    for (const ClipboardManagerItem& item : items) {
        if (!valid(item))
            return Result::failed;
    }
    if (m_newer)
        return Result::keptNewer;
    if (m_unread)
        return Result::keptUnread;

    const QFileInfo folderInfo(m_directory);
    if (!QDir().mkpath(folderInfo.absolutePath()))
        return Result::failed;
    if (::mkdir(local(m_directory).constData(), 0700) != 0 && errno != EEXIST)
        return Result::failed;
    if (!safeDirectory() || !setModeNoFollow(m_directory, 0700, true))
        return Result::failed;
    // Backup tools that follow the cache-directory convention leave the folder out.
    const QString tag = m_directory + QStringLiteral("/CACHEDIR.TAG");
    if (!QFileInfo::exists(tag))
        AtomicFile::write(tag, QByteArrayLiteral("Signature: 8a477f597d28d172789f06886806bc55\n"
                                                 "# PierLane's clipboard history: not for backups.\n"));

    if (m_damaged) {
        if (!moveDamagedAside())
            return Result::failed;
        m_damaged = false;
    }
    const std::optional<QByteArray> bytes = encode(items);
    if (!bytes || bytes->size() > diskLimit)
        return Result::failed;
    // The new file is created 0600 and takes the old one's place.
    return AtomicFile::write(filePath(), *bytes) ? Result::done : Result::failed;
}

ClipboardManagerCacheResult ClipboardManagerCache::clear(quint64 revision)
{
    QMutexLocker lock(&m_mutex);
    if (revision < m_revision)
        return Result::stale;
    m_revision = revision;
    return clearLocked(revision);
}

ClipboardManagerCacheResult ClipboardManagerCache::clearLocked(quint64)
{
    struct stat folder {};
    if (::lstat(local(m_directory).constData(), &folder) != 0) {
        if (errno != ENOENT)
            return Result::failed;
        m_unread = m_damaged = m_newer = false;
        return Result::done;
    }
    if (!S_ISDIR(folder.st_mode))
        return Result::failed;

    bool ok = true;
    if (::unlink(local(filePath()).constData()) != 0 && errno != ENOENT)
        ok = false;
    // Clips also live in the copies of damaged files set aside and in what an
    // interrupted write left behind: a cleared history takes them too.
    AtomicFile::removeStaleTemporaries(m_directory);
    if (DIR* listing = ::opendir(local(m_directory).constData())) {
        while (const dirent* entry = ::readdir(listing)) {
            const QString name = QFile::decodeName(entry->d_name);
            if (!name.startsWith(damagedPrefix) || !name.endsWith(QStringLiteral(".plist")))
                continue;
            if (::unlinkat(::dirfd(listing), entry->d_name, 0) != 0 && errno != ENOENT)
                ok = false;
        }
        ::closedir(listing);
    } else {
        ok = false;
    }
    if (!ok)
        return Result::failed;
    m_unread = m_damaged = m_newer = false;
    return Result::done;
}

} // namespace pierlane
