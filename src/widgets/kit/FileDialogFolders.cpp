/*
 * Picks the folder a file dialog opens in and remembers one folder per purpose. open() sets the
 * start folder and waits for the dialog to finish; an accepted result goes through remember() into
 * the table. Copies of this object share that table through a shared pointer.
 */
#include "widgets/kit/FileDialogFolders.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace pierlane {

namespace {

// `path` as an absolute, clean folder path when it names an existing folder.
QString existingFolder(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo folder(path);
    // A relative path is refused, since it would depend on the process's working directory.
    if (!folder.isAbsolute() || !folder.isDir())
        return {};
    return QDir::cleanPath(folder.absoluteFilePath());
}

} // namespace

FileDialogFolders::FileDialogFolders()
    : m_lastUsed(std::make_shared<QHash<QString, QString>>())
{
}

QString FileDialogFolders::startFolder(const QString& lastUsed, const QString& currentFile, const QString& home)
{
    if (const QString folder = existingFolder(lastUsed); !folder.isEmpty())
        return folder;
    if (const QString folder = existingFolder(currentFile); !folder.isEmpty())
        return folder;
    // "/home/u/a.txt" is no folder itself, so its parent "/home/u" is tried; the file need not
    // exist.
    if (!currentFile.isEmpty() && QFileInfo(currentFile).isAbsolute()) {
        if (const QString folder = existingFolder(QFileInfo(currentFile).absolutePath()); !folder.isEmpty())
            return folder;
    }
    // Returned unchecked, as the last resort.
    return home;
}

QString FileDialogFolders::startFolder(const QString& lastUsed, const QString& currentFile)
{
    return startFolder(lastUsed, currentFile, QDir::homePath());
}

QString FileDialogFolders::lastUsed(const QString& purpose) const
{
    return m_lastUsed->value(purpose);
}

void FileDialogFolders::remember(const QString& purpose, const QString& folder)
{
    // A folder that is gone leaves the earlier entry in place.
    if (const QString existing = existingFolder(folder); !existing.isEmpty())
        m_lastUsed->insert(purpose, existing);
}

void FileDialogFolders::open(QFileDialog* dialog, const QString& purpose, const QString& currentFile) const
{
    start(dialog, lastUsed(purpose), currentFile);
    // The captured copy keeps the shared table alive until the dialog finishes, even if this
    // object goes first.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, purpose, memory = *this](int result) mutable {
        if (result != QDialog::Accepted)
            return;
        // A file's own folder (the user may have typed a path into another
        // one); for a folder chooser, the folder that was being looked in.
        const QStringList chosen = dialog->selectedFiles();
        if (dialog->fileMode() != QFileDialog::Directory && !chosen.isEmpty() && QFileInfo(chosen.first()).isAbsolute())
            memory.remember(purpose, QFileInfo(chosen.first()).absolutePath());
        else
            memory.remember(purpose, dialog->directory().absolutePath());
    });
}

void FileDialogFolders::start(QFileDialog* dialog, const QString& lastUsed, const QString& currentFile)
{
    dialog->setDirectory(startFolder(lastUsed, currentFile));
}

} // namespace pierlane
