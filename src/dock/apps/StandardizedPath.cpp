#include "dock/apps/StandardizedPath.h"

#include <QDir>
#include <QFileInfo>

namespace pierlane {

QString standardizedPath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace pierlane
