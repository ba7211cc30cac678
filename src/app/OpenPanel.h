#pragma once

// The open panel the shell hands the store (DockStore::runOpenPanel): Qt's
// own file dialog (never a platform dialog, so that it behaves the same on
// every desktop and under test) for files and folders, and the application
// chooser for applications. The call waits for the user's answer while the
// event loop goes on; the panel is modal to no window, so the dock keeps
// working meanwhile, and one panel of this object is open at a time (the
// shell keeps one for the session).

#include "dock/model/DockStore.h"
#include "widgets/kit/FileDialogFolders.h"

#include <QList>
#include <QPointer>
#include <QUrl>

#include <optional>

class QDialog;

namespace pierlane {

class OpenPanel {
public:
    static inline const QString fileDialogObjectName = QStringLiteral("open-panel-files");

    // The file panels start where `folders` last saw files (or pictures)
    // chosen.
    explicit OpenPanel(FileDialogFolders folders = FileDialogFolders());

    // Shows the panel `request` asks for and answers the chosen URLs in panel
    // order, or nothing when the user cancelled. While another panel of this
    // object is open that one comes to the front and this call answers
    // nothing.
    //
    // applicationsOnly: the application chooser over the XDG applications
    // folders. Otherwise files, and with canChooseDirectories folders as
    // well; allowsMultipleSelection lets several be chosen. The panel starts
    // in the folder the folders memory last saw files (or pictures) chosen
    // in, else in `directory`, else at home.
    std::optional<QList<QUrl>> run(const OpenPanelRequest& request);

    // The panel open right now, if any.
    QDialog* current() const;

private:
    FileDialogFolders m_folders;
    QPointer<QDialog> m_open;
};

} // namespace pierlane
