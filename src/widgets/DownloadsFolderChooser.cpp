#include "widgets/DownloadsFolderChooser.h"

#include "widgets/utility/DownloadsService.h"

#include <QFileDialog>

namespace pierlane {

QFileDialog* DownloadsFolderChooser::dialog() const
{
    return m_dialog;
}

DownloadsFolderChooser::~DownloadsFolderChooser()
{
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
    auto* dialog = new QFileDialog(nullptr, DownloadsService::chooserTitle, startFolder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setLabelText(QFileDialog::Accept, DownloadsService::chooserPrompt);
    dialog->setObjectName(QStringLiteral("downloads-folder-chooser"));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen = std::move(chosen)](const QString& path) {
        if (!path.isEmpty())
            chosen(path);
    });
    m_dialog = dialog;
    dialog->open();
}

} // namespace pierlane
