/*
 * Shows one parentless folder dialog and remembers it through a weak pointer. The dialog deletes
 * itself on closing, which empties the pointer, so the next call to choose builds a new one.
 */
#include "widgets/DownloadsFolderChooser.h"

#include "widgets/kit/FileDialogFolders.h"
#include "widgets/utility/DownloadsService.h"

#include <QFileDialog>

namespace pierlane {

QFileDialog* DownloadsFolderChooser::dialog() const
{
    return m_dialog;
}

DownloadsFolderChooser::~DownloadsFolderChooser()
{
    // With no parent to delete it, an open dialog would otherwise outlive the chooser.
    if (m_dialog)
        m_dialog->deleteLater();
}

void DownloadsFolderChooser::choose(const QString& startFolder, std::function<void(const QString&)> chosen)
{
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    auto* dialog = new QFileDialog(nullptr, DownloadsService::chooserTitle);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The folder in use now is the one the setting keeps; one that is gone
    // leaves the dialog at home.
    FileDialogFolders::start(dialog, {}, startFolder);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, DownloadsService::chooserPrompt);
    dialog->setObjectName(QStringLiteral("downloads-folder-chooser"));
    // The callback is stored in a connection owned by the dialog, so it goes when the dialog does.
    // While a dialog is open, a second call's callback is dropped and the first one stays in
    // force.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen = std::move(chosen)](const QString& path) {
        if (!path.isEmpty())
            chosen(path);
    });
    m_dialog = dialog;
    dialog->open();
}

} // namespace pierlane
