/*
 * Builds an access entry from a name, a program's absolute path and the SHA-256 of its file
 * contents, giving nullopt if the file cannot be read. The hash is taken at call time, so a later
 * change to the file is not reflected.
 */
#include "app/KeychainItemAccess.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace pierlane::KeychainItemAccess {

std::optional<KeychainAccess> trusted(const QString& name)
{
    return trusted(name, QCoreApplication::applicationFilePath());
}

std::optional<KeychainAccess> trusted(const QString& name, const QString& applicationPath)
{
    if (applicationPath.isEmpty())
        return std::nullopt;
    const QFileInfo info(applicationPath);
    if (!info.isFile())
        return std::nullopt;
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads the file through to its end; false means a read failed, so no partial hash is
    // returned.
    if (!hash.addData(&file))
        return std::nullopt;
    return KeychainAccess{name, info.absoluteFilePath(), QString::fromLatin1(hash.result().toHex())};
}

} // namespace pierlane::KeychainItemAccess
