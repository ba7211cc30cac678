/*
 * Turns a chosen picture into a size-limited PNG copy named by a fresh UUID, decodes such copies
 * again and deletes them. An import checks the cheap things first: file type and byte size, then
 * the dimensions in the header, then the decode itself. The folder is touched only once the PNG is
 * complete in memory. Removal works through a descriptor of the folder and considers only names of
 * the form fileName produces, so other files there stay.
 */
#include "dock/model/PhotoAssets.h"

#include "foundation/Json.h"
#include "platform/DataFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pierlane {

namespace {

const QString photoCopySuffix = QStringLiteral(".png");

QString photoSystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

PhotoImportFailure photoFailure(PhotoAssetError error)
{
    return PhotoImportFailure{error, {}};
}

PhotoImportFailure photoSystemFailure(const QString& description)
{
    return PhotoImportFailure{std::nullopt, description};
}

// The size the copy is decoded at: the longer side brought down to the
// limit, the shape kept; a smaller picture keeps its size.
QSize photoCopySize(const QSize& source)
{
    // With a limit of 1000, for example, 4000 x 3000 gives a scale of 0.25 and a copy of 1000 x
    // 750. A 5000 x 1 strip would round to a height of 0, which is raised to 1 so that the size
    // never becomes empty.
    const int longer = std::max(source.width(), source.height());
    if (longer <= PhotoAssets::maximumPixelSize)
        return source;
    const double scale = double(PhotoAssets::maximumPixelSize) / longer;
    return QSize(std::max(1, int(std::lround(source.width() * scale))),
                 std::max(1, int(std::lround(source.height() * scale))));
}

bool photoSizeWithinBounds(const QSize& size)
{
    // The sides are widened to 64 bits before multiplying, because the product of two int sides
    // can overflow an int.
    return size.width() <= PhotoAssets::maximumSourceSide && size.height() <= PhotoAssets::maximumSourceSide
        && qint64(size.width()) * qint64(size.height()) <= PhotoAssets::maximumSourcePixels;
}

// The photo folder opened as a folder, never through a symbolic link at its
// own name, and only when it belongs to this user; -1 otherwise.
int openPhotoFolder(const QString& directory)
{
    if (directory.isEmpty() || !QDir::isAbsolutePath(directory))
        return -1;
    // Cleaning the path also drops a trailing slash, with which the system would follow a link at
    // the last component despite O_NOFOLLOW. Links higher up in the path are still followed.
    const QByteArray path = QFile::encodeName(QDir::cleanPath(directory));
    const int folder = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return -1;
    struct stat status {};
    if (::fstat(folder, &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
        ::close(folder);
        return -1;
    }
    return folder;
}

// Removes `name` inside the open folder when it is a regular file.
bool removePhotoCopyAt(int folder, const QByteArray& name)
{
    struct stat status {};
    // Without following links, a symbolic link reports its own type, fails the regular-file test
    // and is left in place.
    if (::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
        return false;
    return ::unlinkat(folder, name.constData(), 0) == 0;
}

} // namespace

QString message(PhotoAssetError error)
{
    switch (error) {
    case PhotoAssetError::invalidImage:
        return QStringLiteral("This file could not be opened as an image.");
    case PhotoAssetError::tooLarge:
        return QStringLiteral("Choose an image smaller than 100 MB.");
    }
    return {};
}

QString PhotoImportFailure::description() const
{
    // A known error takes precedence; the system's text is used only when there is none.
    return error ? message(*error) : systemError;
}

std::optional<QString> PhotoAssets::defaultDirectory()
{
    const std::optional<QString> folder = DataFolder::applicationSupport();
    if (!folder)
        return std::nullopt;
    return *folder + QStringLiteral("/Photos");
}

QString PhotoAssets::fileName(const QUuid& id)
{
    return json::uuidText(id) + photoCopySuffix;
}

std::optional<QUuid> PhotoAssets::idFromFileName(const QString& name)
{
    // The stem must be 36 characters, the length of a UUID written with hyphens and no braces, so
    // with ".png" a valid name has 40.
    if (name.size() != 36 + photoCopySuffix.size() || !name.endsWith(photoCopySuffix))
        return std::nullopt;
    const QString stem = name.left(36);
    const QUuid id = QUuid::fromString(stem);
    // The parsed id must write back to the very same text. A spelling that parses but differs,
    // such as one in the other letter case, is refused, so each id has exactly one file name.
    if (id.isNull() || json::uuidText(id) != stem)
        return std::nullopt;
    return id;
}

QString PhotoAssets::path(const QUuid& id) const
{
    return directory + QLatin1Char('/') + fileName(id);
}

PhotoImportResult PhotoAssets::importImage(const QString& source) const
{
    // Opening never waits on a FIFO or device; only a regular file is read.
    const QByteArray sourcePath = QFile::encodeName(source);
    const int descriptor = ::open(sourcePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0)
        return photoSystemFailure(photoSystemError(errno));
    struct stat status {};
    // Type and size are asked of the open descriptor, not the path, so they describe the file that
    // is read even if the path is replaced meanwhile.
    if (::fstat(descriptor, &status) != 0) {
        // Kept before closing, since close may overwrite errno.
        const int error = errno;
        ::close(descriptor);
        return photoSystemFailure(photoSystemError(error));
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return photoFailure(PhotoAssetError::invalidImage);
    }
    if (qint64(status.st_size) > maximumFileBytes) {
        ::close(descriptor);
        return photoFailure(PhotoAssetError::tooLarge);
    }

    QFile file;
    // Once this succeeds the QFile owns the descriptor, so the returns below close nothing
    // themselves.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return photoSystemFailure(file.errorString());
    }

    QImage image;
    {
        QImageReader reader(&file);
        reader.setAutoTransform(true);
        if (!reader.canRead())
            return photoFailure(PhotoAssetError::invalidImage);
        // The header's size decides whether the picture is decoded at all.
        const QSize size = reader.size();
        if (!size.isValid() || size.isEmpty())
            return photoFailure(PhotoAssetError::invalidImage);
        if (!photoSizeWithinBounds(size))
            return photoFailure(PhotoAssetError::tooLarge);
        // Decoders that can (JPEG) decode straight at the small size; the
        // orientation is applied after scaling, which keeps the longer side.
        reader.setScaledSize(photoCopySize(size));
        image = reader.read();
    }
    if (image.isNull())
        return photoFailure(PhotoAssetError::invalidImage);

    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.canWrite() || !writer.write(image))
            return photoFailure(PhotoAssetError::invalidImage);
    }

    PhotoAsset asset;
    // The copy is named by a new id and the source's file name is only kept in the asset, so
    // importing the same picture twice gives two separate copies.
    asset.id = QUuid::createUuid();
    asset.name = QFileInfo(source).fileName();
    asset.data = png;

    if (!QDir().mkpath(directory))
        return photoSystemFailure(QStringLiteral("The folder “%1” could not be created.").arg(directory));
    // QSaveFile writes to a temporary file and renames it on commit, so a failure before that
    // leaves no partial picture under the final name.
    QSaveFile copy(path(asset.id));
    if (!copy.open(QIODevice::WriteOnly))
        return photoSystemFailure(copy.errorString());
    if (copy.write(png) != png.size()) {
        const QString error = copy.errorString();
        copy.cancelWriting();
        return photoSystemFailure(error);
    }
    if (!copy.commit())
        return photoSystemFailure(copy.errorString());
    return asset;
}

std::optional<QImage> PhotoAssets::decodeCopy(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The size is read from the header before decoding, so bytes announcing an oversized picture
    // are turned down without allocating its pixels.
    if (!size.isValid() || size.isEmpty() || size.width() > maximumCopySide || size.height() > maximumCopySide)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

bool PhotoAssets::removeCopy(const QUuid& id) const
{
    if (id.isNull())
        return false;
    const int folder = openPhotoFolder(directory);
    if (folder < 0)
        return false;
    const bool removed = removePhotoCopyAt(folder, QFile::encodeName(fileName(id)));
    ::close(folder);
    return removed;
}

int PhotoAssets::removeUnusedCopies(const QSet<QUuid>& inUse) const
{
    const int folder = openPhotoFolder(directory);
    if (folder < 0)
        return 0;
    // The listing gets its own descriptor; `folder` stays for the removals.
    const int listed = ::dup(folder);
    // On success the directory stream owns the duplicate and closedir closes it; only when
    // fdopendir fails must it be closed by hand.
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        ::close(folder);
        return 0;
    }
    // Names are gathered first and deleted after the listing ends, because readdir does not
    // specify how entries removed during the walk show up.
    QList<QByteArray> unused;
    while (const dirent* entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        const std::optional<QUuid> id = idFromFileName(QFile::decodeName(name));
        // Names that do not parse as a copy are passed over. An empty set therefore selects every
        // recognised copy, but nothing else in the folder.
        if (id && !inUse.contains(*id))
            unused.append(name);
    }
    ::closedir(entries);
    int removed = 0;
    for (const QByteArray& name : std::as_const(unused)) {
        // Only actual deletions count: with three unused names, one of them a directory, the
        // result is at most 2.
        if (removePhotoCopyAt(folder, name))
            ++removed;
    }
    ::close(folder);
    return removed;
}

} // namespace pierlane
