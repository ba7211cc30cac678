#pragma once

// Where a file dialog opens. Qt's dialog given no folder opens in this
// process's working folder, which is wherever PierLane happened to be started
// and means nothing to the user. Every file dialog here opens instead in the
// folder last used for the same purpose, else in the folder of the file the
// dialog is about (a folder given as that file is taken itself), else in the
// user's home.
//
// A FileDialogFolders remembers the last folder per purpose for as long as
// any copy of it lives: copies share one memory, so a dialog's answer can
// update it after the owner's call has returned. Main thread only.

#include <QHash>
#include <QString>

#include <memory>

class QFileDialog;

namespace pierlane {

class FileDialogFolders {
public:
    FileDialogFolders();

    // The folder to open in: `lastUsed` when it names an existing folder,
    // else `currentFile`'s folder (or `currentFile` itself when it is a
    // folder) when that exists, else `home`. A relative path is passed over:
    // it would be read against the process's working folder. Never empty.
    static QString startFolder(const QString& lastUsed, const QString& currentFile, const QString& home);
    // The same with the user's home.
    static QString startFolder(const QString& lastUsed, const QString& currentFile = {});

    // The folder last used for `purpose`; empty when none was yet.
    QString lastUsed(const QString& purpose) const;
    void remember(const QString& purpose, const QString& folder);

    // Points `dialog` at startFolder(lastUsed(purpose), currentFile) and
    // remembers, for `purpose`, the folder of what the user accepts there
    // (for a folder chooser, the folder the chosen one was picked in).
    void open(QFileDialog* dialog, const QString& purpose, const QString& currentFile = {}) const;

    // Points `dialog` at startFolder(lastUsed, currentFile), for a dialog
    // whose last folder is kept elsewhere (or nowhere).
    static void start(QFileDialog* dialog, const QString& lastUsed, const QString& currentFile = {});

private:
    std::shared_ptr<QHash<QString, QString>> m_lastUsed;
};

} // namespace pierlane
