/*
 * The manifest is parsed once into entries per tier, and assets() hands out a tier only when its
 * whole list passes the rules for count, names, addresses, sizes and digests. Disk checks build on
 * that: folders are opened level by level without following links, and files are examined through
 * their open descriptors. isPresent() looks at metadata only, while verify() and verifyInstalled()
 * read every byte. Functions returning an optional failure report success by an empty one;
 * assets() is the reverse, where empty means the tier is unusable.
 */
#include "tools/voice/ScriptModelSecurity.h"

#include "foundation/FileDescriptor.h"
#include "foundation/TaskCancellation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <cerrno>
#include <cmath>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef PIERLANE_SPEECH_MODEL_HOST
#define PIERLANE_SPEECH_MODEL_HOST ""
#endif

namespace pierlane {

const QString ScriptModelSecurity::shippedModelHost = QStringLiteral(PIERLANE_SPEECH_MODEL_HOST);

namespace {

// A tier must have exactly this many entries; one more or fewer makes assets() refuse it.
constexpr int assetsPerTier = 8;
constexpr std::int64_t largestFile = 200'000'000;
constexpr qsizetype hashBlock = 65'536;

// Looks at the group and other write bits: 0775 is writable by others, 0755 and 0700 are not.
bool writableByOthers(mode_t mode)
{
    return (mode & (S_IWGRP | S_IWOTH)) != 0;
}

// Compares ASCII ranges, because QChar's own digit test also accepts the digits of other scripts.
bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

} // namespace

QJsonObject ScriptModelAsset::toJson() const
{
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("url"), writtenUrl.isEmpty() ? url.toString(QUrl::FullyEncoded) : writtenUrl},
                       {QStringLiteral("size"), qint64(size)},
                       {QStringLiteral("sha256"), sha256}};
}

std::optional<ScriptModelAsset> ScriptModelAsset::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue url = object.value(QStringLiteral("url"));
    const QJsonValue size = object.value(QStringLiteral("size"));
    const QJsonValue sha256 = object.value(QStringLiteral("sha256"));
    // All four fields are required with their right type; there are no defaults.
    if (!name.isString() || !url.isString() || !size.isDouble() || !sha256.isString())
        return std::nullopt;
    // A size is a whole number within the signed 64-bit range.
    const double number = size.toDouble();
    // JSON numbers arrive as doubles. The floor test refuses 1.5, and the bound lies just below
    // 2^63 (about 9.22e18), so the conversion to an integer cannot overflow.
    if (number != std::floor(number) || number < -9.2e18 || number > 9.2e18)
        return std::nullopt;
    const QUrl address(url.toString(), QUrl::StrictMode);
    if (!address.isValid() || address.isRelative())
        return std::nullopt;
    // The raw address is kept beside the parsed one because validAsset() has to see how the scheme
    // was written.
    return ScriptModelAsset{name.toString(), address, size.toInteger(), sha256.toString(), url.toString()};
}

QString message(ScriptModelSecurityError error)
{
    switch (error) {
    case ScriptModelSecurityError::invalidManifest:
        return QStringLiteral("The voice model manifest is invalid. Reinstall PierLane.");
    case ScriptModelSecurityError::unsafeFile:
        return QStringLiteral(
            "The voice model folder contains an unsafe file or link. Choose a clean local folder.");
    case ScriptModelSecurityError::integrity:
        return QStringLiteral("The voice model is incomplete or has changed. Download it again to repair it.");
    case ScriptModelSecurityError::response:
        return QStringLiteral("The model server returned an unexpected response. Try the download again.");
    }
    // Reached only by a value outside the enumeration; the switch has no default, so compilers can
    // warn when a new error lacks its text.
    return {};
}

ScriptModelFailure ScriptModelFailure::of(ScriptModelSecurityError error)
{
    // Of the three makers, this one sets the error, cancellation() sets only the flag, and other()
    // sets neither and carries just its text.
    return ScriptModelFailure{error, false, message(error)};
}

ScriptModelFailure ScriptModelFailure::cancellation()
{
    return ScriptModelFailure{std::nullopt, true, QStringLiteral("The operation was cancelled.")};
}

ScriptModelFailure ScriptModelFailure::other(const QString& description)
{
    return ScriptModelFailure{std::nullopt, false, description};
}

QByteArray ScriptModelSecurity::shippedManifest()
{
    QFile file(QStringLiteral(":/pierlane/voice/SpeechModels.json"));
    // A resource that cannot be opened gives empty bytes, which parseManifest() turns into a
    // manifest without tiers.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // With no host configured, unsetModelHost goes into the addresses. validAsset() expects that
    // same name when its own host is empty, so the entries stay valid and can be met from local
    // copies.
    const QString host = shippedModelHost.isEmpty() ? unsetModelHost : shippedModelHost;
    return file.readAll().replace("{host}", host.toUtf8());
}

ScriptModelSecurity::ScriptModelSecurity(const QByteArray& manifestJson, QString modelHost)
    : m_manifest(parseManifest(manifestJson)), m_modelHost(std::move(modelHost))
{
}

// All or nothing: a syntax error, a value that is not an array or a single malformed entry empties
// the whole manifest. Only the shape is judged here; the rules on content wait for assets().
ScriptModelSecurity::Manifest ScriptModelSecurity::parseManifest(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    Manifest manifest;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isArray())
            return {};
        QList<ScriptModelAsset> entries;
        for (const QJsonValue& value : it.value().toArray()) {
            std::optional<ScriptModelAsset> asset = ScriptModelAsset::fromJson(value);
            if (!asset)
                return {};
            entries.append(std::move(*asset));
        }
        manifest.insert(it.key(), entries);
    }
    return manifest;
}

std::optional<QList<ScriptModelAsset>> ScriptModelSecurity::assets(ScriptModelTier tier) const
{
    const auto found = m_manifest.constFind(ScriptModelTiers::rawValue(tier));
    if (found == m_manifest.constEnd() || found->size() != assetsPerTier)
        return std::nullopt;
    QSet<QString> names;
    for (const ScriptModelAsset& asset : *found)
        names.insert(asset.name);
    // Two entries with one name would claim the same file. Eight entries with one name repeated
    // give a set of seven and are refused.
    if (names.size() != assetsPerTier)
        return std::nullopt;
    // One bad entry withdraws the whole tier, so callers never work on a partial list.
    for (const ScriptModelAsset& asset : *found) {
        if (!validAsset(asset))
            return std::nullopt;
    }
    return *found;
}

QList<ScriptModelTier> ScriptModelSecurity::offeredTiers() const
{
    QList<ScriptModelTier> tiers;
    for (ScriptModelTier tier : ScriptModelTiers::allCases) {
        if (assets(tier))
            tiers.append(tier);
    }
    return tiers;
}

bool ScriptModelSecurity::validAsset(const ScriptModelAsset& asset) const
{
    const QString& name = asset.name;
    // The name is appended to folder paths and passed to openat and unlinkat, so it must be a
    // single plain path component.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    const QUrl& url = asset.url;
    // QUrl lowers the scheme's letters; the manifest's own text must
    // have it in lower case already.
    const QString written = asset.writtenUrl.isEmpty() ? url.toString(QUrl::FullyEncoded) : asset.writtenUrl;
    if (url.scheme() != QLatin1String("https") || !written.startsWith(QLatin1String("https:")))
        return false;
    if (url.host(QUrl::FullyEncoded) != (m_modelHost.isEmpty() ? unsetModelHost : m_modelHost))
        return false;
    // QUrl gives -1 when no port is written, so even an explicit 443 is refused.
    if (url.port() != -1 || !url.userName().isEmpty() || !url.password().isEmpty() || url.hasQuery()
        || url.hasFragment())
        return false;
    // The last part of the address, after percent-decoding, has to be the name the file gets on
    // disk.
    if (url.fileName(QUrl::FullyDecoded) != name)
        return false;
    // The lower bound also keeps the byte total in ScriptModelDownload::ensure() above zero.
    if (asset.size < 1 || asset.size > largestFile)
        return false;
    // A SHA-256 digest has 32 bytes, which is 64 hexadecimal digits.
    if (asset.sha256.size() != 64)
        return false;
    return std::all_of(asset.sha256.cbegin(), asset.sha256.cend(), isHexDigit);
}

std::optional<ScriptModelFailure> ScriptModelSecurity::safeDirectory(const QString& path, bool create)
{
    // The descriptor is closed again on return, so the answer holds for this moment only. Callers
    // that go on to work in the folder use openSafeDirectory() and keep it open.
    OwnedDescriptor folder;
    return openSafeDirectory(path, create, folder);
}

std::optional<ScriptModelFailure> ScriptModelSecurity::openSafeDirectory(const QString& path, bool create,
                                                                         OwnedDescriptor& folder)
{
    const ScriptModelFailure unsafe = ScriptModelFailure::of(ScriptModelSecurityError::unsafeFile);
    if (!QDir::isAbsolutePath(path))
        return unsafe;
    // The walk starts at the root and opens each component relative to the one before. Because
    // O_NOFOLLOW covers just the last component of a path, opening one at a time is what refuses a
    // link at every level.
    OwnedDescriptor current(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.isOpen())
        return unsafe;
    // Linux has no system links like the ones some systems put above /var
    // and /tmp, so every level of the path must be a real folder.
    const QStringList components = QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& component : components) {
        const QByteArray name = QFile::encodeName(component);
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int child = ::openat(current.get(), name.constData(), flags);
        if (child < 0) {
            // Only a missing level is created, and only on request. A link or a plain file in the
            // way gives another error and ends the walk.
            if (errno != ENOENT || !create)
                return unsafe;
            // EEXIST means somebody else created the name in between. The second open uses the
            // same flags, so it still has to be a real folder.
            if (::mkdirat(current.get(), name.constData(), 0700) != 0 && errno != EEXIST)
                return unsafe;
            child = ::openat(current.get(), name.constData(), flags);
            if (child < 0)
                return unsafe;
        }
        // Closes the parent, which is no longer needed once the child is open.
        current.reset(child);
    }
    struct stat status {};
    // Owner and mode are checked for the last folder alone; the levels above, such as the root,
    // normally belong to another user.
    if (::fstat(current.get(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()
        || writableByOthers(status.st_mode))
        return unsafe;
    // Assigned only on success; on every refusal the caller's descriptor is left as it was.
    folder = std::move(current);
    return std::nullopt;
}

std::optional<ScriptModelFailure> ScriptModelSecurity::verify(const ScriptModelAsset& asset, const QString& path,
                                                              const TaskCancellation* cancel) const
{
    if (!validAsset(asset))
        return ScriptModelFailure::of(ScriptModelSecurityError::invalidManifest);
    // A missing file and a link both end here as unsafeFile, while a file that opens but does not
    // match is an integrity failure.
    const OwnedDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!file.isOpen())
        return ScriptModelFailure::of(ScriptModelSecurityError::unsafeFile);
    const ScriptModelFailure damaged = ScriptModelFailure::of(ScriptModelSecurityError::integrity);
    struct stat status {};
    // A link count above one means the same file is reachable under another name and could be
    // changed through it. The size test spares hashing a file that cannot match.
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()
        || writableByOthers(status.st_mode) || status.st_nlink != 1 || status.st_size != asset.size)
        return damaged;

    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block(hashBlock, Qt::Uninitialized);
    std::int64_t total = 0;
    for (;;) {
        // Asked before each block, so a cancellation waits for at most one read and hash of 65,536
        // bytes.
        if (cancel && cancel->isCancelled())
            return ScriptModelFailure::cancellation();
        const ssize_t got = ::read(file.get(), block.data(), size_t(block.size()));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return damaged;
        }
        if (got == 0)
            break;
        total += got;
        // The size was taken before reading. A file that grows meanwhile is stopped here, and one
        // that shrinks fails the comparison after the loop.
        if (total > asset.size)
            return damaged;
        hash.addData(QByteArrayView(block.constData(), got));
    }
    if (total != asset.size)
        return damaged;
    if (QString::fromLatin1(hash.result().toHex()) != asset.sha256)
        return damaged;
    return std::nullopt;
}

// Quick test without reading contents: a file with the right size but changed bytes still counts
// as present. verifyInstalled() is the one that compares digests.
bool ScriptModelSecurity::isPresent(ScriptModelTier tier) const
{
    const std::optional<QList<ScriptModelAsset>> entries = assets(tier);
    const std::optional<QString> folderPath = ScriptModelTiers::directory(tier);
    if (!entries || !folderPath)
        return false;
    OwnedDescriptor folder;
    if (openSafeDirectory(*folderPath, false, folder))
        return false;
    for (const ScriptModelAsset& asset : *entries) {
        // Opened relative to the checked folder, so all entries are looked up in that same
        // directory even if its path changes meanwhile.
        const OwnedDescriptor file(
            ::openat(folder.get(), QFile::encodeName(asset.name).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        struct stat status {};
        if (!file.isOpen() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)
            || status.st_uid != ::geteuid() || status.st_size != asset.size || writableByOthers(status.st_mode))
            return false;
    }
    return true;
}

std::optional<ScriptModelFailure> ScriptModelSecurity::verifyInstalled(ScriptModelTier tier,
                                                                       const TaskCancellation* cancel) const
{
    const std::optional<QString> folder = ScriptModelTiers::directory(tier);
    if (!folder)
        return ScriptModelFailure::of(ScriptModelSecurityError::unsafeFile);
    // The folder is not created, so a tier that was never installed is reported as unsafeFile.
    if (std::optional<ScriptModelFailure> unsafe = safeDirectory(*folder, false))
        return unsafe;
    const std::optional<QList<ScriptModelAsset>> entries = assets(tier);
    if (!entries)
        return ScriptModelFailure::of(ScriptModelSecurityError::invalidManifest);
    // Stops at the first entry that fails, and a cancellation comes back the same way.
    for (const ScriptModelAsset& asset : *entries) {
        if (std::optional<ScriptModelFailure> failure = verify(asset, *folder + QLatin1Char('/') + asset.name, cancel))
            return failure;
    }
    return std::nullopt;
}

std::optional<ScriptModelFailure> ScriptModelSecurity::removeTier(ScriptModelTier tier) const
{
    const ScriptModelFailure unsafe = ScriptModelFailure::of(ScriptModelSecurityError::unsafeFile);
    const std::optional<QString> path = ScriptModelTiers::directory(tier);
    if (!path)
        return unsafe;
    // Removing a folder needs its parent, so the path is split and both levels are held open by
    // descriptor.
    const QFileInfo info(*path);
    const QByteArray leaf = QFile::encodeName(info.fileName());
    OwnedDescriptor parent;
    if (openSafeDirectory(info.path(), false, parent)) {
        struct stat status {};
        // openSafeDirectory() gives the same failure for a missing folder and a refused one. A
        // missing parent means there is nothing to remove, which counts as success.
        if (::lstat(QFile::encodeName(info.path()).constData(), &status) != 0 && errno == ENOENT)
            return std::nullopt;
        return unsafe;
    }
    OwnedDescriptor folder(::openat(parent.get(), leaf.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen()) {
        struct stat status {};
        // The same distinction for the tier's own folder. Links are not followed, so a dangling
        // link is an existing entry and is refused.
        if (::fstatat(parent.get(), leaf.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            return std::nullopt;
        return unsafe;
    }
    struct stat status {};
    // The folder was opened directly here, so the owner and mode test of openSafeDirectory() is
    // repeated for it.
    if (::fstat(folder.get(), &status) != 0 || status.st_uid != ::geteuid() || writableByOthers(status.st_mode))
        return unsafe;

    // The names to unlink: the tier's files as the manifest has them (even
    // when the tier's entries are no longer valid as a whole) and staging
    // files; nothing else.
    QSet<QByteArray> names;
    for (const ScriptModelAsset& asset : m_manifest.value(ScriptModelTiers::rawValue(tier))) {
        if (!asset.name.isEmpty() && asset.name != QLatin1String(".") && asset.name != QLatin1String("..")
            && !asset.name.contains(QLatin1Char('/')))
            names.insert(QFile::encodeName(asset.name));
    }
    // fdopendir() takes over the descriptor it is given and closedir() closes it. The duplicate is
    // spent that way, and the original stays open for the unlinkat calls.
    const int listed = ::dup(folder.get());
    if (listed < 0)
        return unsafe;
    DIR* entries = ::fdopendir(listed);
    if (!entries) {
        ::close(listed);
        return unsafe;
    }
    while (const dirent* entry = ::readdir(entries)) {
        // Copies the name, since the next readdir() may overwrite the entry. Unlinking waits until
        // the listing is done, so the folder does not change under it.
        const QByteArray name(entry->d_name);
        if (name.startsWith(".download-"))
            names.insert(name);
    }
    ::closedir(entries);
    for (const QByteArray& name : std::as_const(names)) {
        // unlinkat removes a link itself, never what it points to; a
        // folder under one of the names is not removed.
        if (::unlinkat(folder.get(), name.constData(), 0) != 0 && errno != ENOENT)
            return unsafe;
    }
    folder.reset();
    // Succeeds only on an empty folder. If it holds a file that is not the tier's, the call fails
    // and the folder stays with that file, though the tier's own files are already gone.
    if (::unlinkat(parent.get(), leaf.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        return unsafe;
    return std::nullopt;
}

} // namespace pierlane
