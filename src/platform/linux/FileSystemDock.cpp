/*
 * Looks up, sets and removes single dock preferences in one file on disk. Lookups pass from
 * preference() through readLayout() to readDocument(), which reads and parses the file afresh on
 * each call, so no contents are kept between calls. Both kinds of change end in write(), where an
 * invalid QVariant stands for removal. That method reads the whole document, alters one key and
 * replaces the file only when there is something new to store.
 */
#include "platform/linux/FileSystemDock.h"

#include "foundation/SafeFileRead.h"
#include "platform/DataFolder.h"
#include "platform/linux/SystemDockFile.h"

#include <QDir>
#include <QFileInfo>

namespace pierlane {

namespace {

// The two failing states are kept apart for write(): it may start a new file over `missing`, but
// must stop at `unusable`. readLayout() treats both as no layout.
enum class ReadState { document, missing, unusable };

// `document` is filled only in the `document` state, and `error` is meant for `unusable`; in the
// `missing` state both stay empty.
struct ReadResult {
    ReadState state;
    SystemDockFile::Document document;
    QString error;
};

ReadResult readDocument(const QString& path)
{
    QString error;
    const std::optional<QByteArray> bytes = SafeFileRead::readRegularFile(path, SafeFileRead::oneMebibyte, &error);
    if (!bytes) {
        // Only a name that is really free counts as missing; a dangling link
        // or anything else in the way is unusable.
        QFileInfo info(path);
        // exists() follows links, so for a link whose target is gone it answers false; isSymLink()
        // is what keeps such a name from counting as free.
        if (!info.exists() && !info.isSymLink())
            return {ReadState::missing, {}, {}};
        return {ReadState::unusable, {}, error};
    }
    std::optional<SystemDockFile::Document> document = SystemDockFile::parse(*bytes, &error);
    if (!document)
        return {ReadState::unusable, {}, QStringLiteral("%1 is malformed: %2").arg(path, error)};
    return {ReadState::document, std::move(*document), {}};
}

} // namespace

FileSystemDock::FileSystemDock(std::optional<QString> filePath)
    : m_filePath(std::move(filePath))
{
}

std::optional<QString> FileSystemDock::preferencesFilePath() const
{
    if (m_filePath)
        return m_filePath;
    const std::optional<QString> folder = DataFolder::applicationSupport();
    if (!folder)
        return std::nullopt;
    return *folder + QLatin1Char('/') + QLatin1String(fileName);
}

QVariant FileSystemDock::preference(const QString& key) const
{
    const std::optional<QVariantMap> layout = readLayout();
    // A file without a layout and a layout without the key look the same to the caller: both give
    // an invalid QVariant.
    if (!layout)
        return {};
    return layout->value(key);
}

FileStatus FileSystemDock::setPreference(const QString& key, const QVariant& value)
{
    if (!SystemDockFile::isPreferenceKey(key))
        return FileStatus::failure(QStringLiteral("\"%1\" cannot name a system dock preference").arg(key));
    if (!SystemDockFile::isStorable(value))
        return FileStatus::failure(QStringLiteral("The value for \"%1\" cannot be stored").arg(key));
    return write(key, value);
}

FileStatus FileSystemDock::removePreference(const QString& key)
{
    if (!SystemDockFile::isPreferenceKey(key))
        return FileStatus::failure(QStringLiteral("\"%1\" cannot name a system dock preference").arg(key));
    return write(key, QVariant());
}

std::optional<QVariantMap> FileSystemDock::readLayout() const
{
    const std::optional<QString> path = preferencesFilePath();
    if (!path)
        return std::nullopt;
    ReadResult read = readDocument(*path);
    if (read.state != ReadState::document)
        return std::nullopt;
    return SystemDockFile::domain(read.document);
}

FileStatus FileSystemDock::write(const QString& key, const QVariant& value)
{
    const std::optional<QString> path = preferencesFilePath();
    if (!path)
        return FileStatus::failure(QStringLiteral("There is no data folder for the system dock preferences"));
    ReadResult read = readDocument(*path);
    // Never overwrite a file we cannot understand: it may hold the user's values.
    if (read.state == ReadState::unusable)
        return FileStatus::failure(read.error);
    // For a missing file this is a default-constructed document, so the first preference set
    // starts from nothing.
    SystemDockFile::Document document = std::move(read.document);
    const SystemDockFile::Document before = document;
    SystemDockFile::setPreference(document, key, value);
    // An unchanged document is not written again, so setting a value the file already holds leaves
    // the file untouched.
    if (read.state == ReadState::document && document == before)
        return FileStatus::success();
    // Removing a key from a file that does not exist succeeds without creating the folder or the
    // file.
    if (!value.isValid() && read.state == ReadState::missing)
        return FileStatus::success();

    // A first write may come before the folder exists; mkpath() also succeeds when it is already
    // there.
    const QString folder = QFileInfo(*path).absolutePath();
    if (!QDir().mkpath(folder))
        return FileStatus::failure(QStringLiteral("Could not create the folder %1").arg(folder));
    return AtomicFile::write(*path, SystemDockFile::serialise(document));
}

} // namespace pierlane
