#include "platform/LaunchFolder.h"

#include <QDir>
#include <QFileInfo>

namespace pierlane {

QString launchFolder(const QString& entryFolder)
{
    // A relative Path would be read against this process's own folder: it
    // names nothing the entry's author could have meant.
    if (!entryFolder.isEmpty()) {
        const QFileInfo folder(entryFolder);
        if (folder.isAbsolute() && folder.isDir())
            return QDir::cleanPath(folder.absoluteFilePath());
    }
    return QDir::homePath();
}

} // namespace pierlane
