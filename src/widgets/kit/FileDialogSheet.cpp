/*
 * Opens a given file dialog, turns its finished signal into one queued call of the owner's
 * callback, and disposes of the dialog along with the handle.
 */
#include "widgets/kit/FileDialogSheet.h"

#include <QFileDialog>

namespace pierlane {

FileDialogSheet::FileDialogSheet(QFileDialog* dialog, Chosen chosen)
    : m_dialog(dialog)
{
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, chosen = std::move(chosen)](int result) {
        std::optional<QList<QUrl>> urls;
        if (result == QDialog::Accepted)
            urls = dialog->selectedUrls();
        // With the dialog as context, deleting it first drops the pending answer.
        QMetaObject::invokeMethod(dialog, [chosen, urls] { chosen(urls); }, Qt::QueuedConnection);
    });
    dialog->open();
}

FileDialogSheet::~FileDialogSheet()
{
    if (m_dialog)
        m_dialog->deleteLater();
}

void FileDialogSheet::cancel()
{
    if (m_dialog)
        m_dialog->reject();
}

} // namespace pierlane
