/*
 * Records a folder's path with its device and inode, and later tells whether the path still leads
 * there. One stat-based routine both makes a bookmark and takes the fresh reading that resolving
 * compares with the stored one. The JSON form is checked field by field when read back, without
 * touching the file system.
 */
#include "platform/FolderBookmark.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

namespace pierlane {

namespace {

std::optional<QString> folderBookmarkText(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// Accepts only decimal text that fits 64 bits: "42" gives 42, while a JSON number 42 or the text
// "42x" gives none.
std::optional<quint64> folderBookmarkNumber(const QJsonObject& object, const char* key)
{
    const std::optional<QString> text = folderBookmarkText(object, key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const quint64 number = text->toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

} // namespace

QByteArray FolderBookmark::toData() const
{
    QJsonObject object;
    object.insert(QStringLiteral("path"), path);
    // As text: a device or inode number may not fit a JSON number exactly.
    object.insert(QStringLiteral("device"), QString::number(device));
    object.insert(QStringLiteral("inode"), QString::number(inode));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<FolderBookmark> FolderBookmark::fromData(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const std::optional<QString> path = folderBookmarkText(object, "path");
    const std::optional<quint64> device = folderBookmarkNumber(object, "device");
    const std::optional<quint64> inode = folderBookmarkNumber(object, "inode");
    // A relative path would resolve against whatever working directory the process has later.
    if (!path || !device || !inode || !QDir::isAbsolutePath(*path))
        return std::nullopt;
    return FolderBookmark{*path, *device, *inode};
}

std::optional<FolderBookmark> FolderBookmark::make(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    // The cleaning is purely textual: "/a/b/../c" becomes "/a/c" even where b is a symbolic link.
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    struct stat status;
    // stat follows symbolic links, so a link to a folder passes and yields its target's device and
    // inode.
    if (::stat(QFile::encodeName(absolute).constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return std::nullopt;
    return FolderBookmark{absolute, quint64(status.st_dev), quint64(status.st_ino)};
}

// Any failed stat counts as gone, even one refused for lack of permission. With inode 7 stored and
// 9 found now, the answer is stale.
FolderBookmark::Resolution FolderBookmark::resolve() const
{
    const std::optional<FolderBookmark> now = make(path);
    if (!now)
        return Resolution::gone;
    return now->device == device && now->inode == inode ? Resolution::current : Resolution::stale;
}

} // namespace pierlane
