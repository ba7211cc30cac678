#include "tools/views/FileConversionFileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include <memory>
#include <utility>

namespace pierlane {

FileConversionFileDialogs::~FileConversionFileDialogs()
{
    dismiss();
}

void FileConversionFileDialogs::presentOpen(const FileConversionOpenPanelRequest& request, Completion completion)
{
    dismiss();
    auto* dialog = new QFileDialog(nullptr, QStringLiteral("Choose source"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setMimeTypeFilters(request.mimeTypes);
    show(dialog, std::move(completion));
}

void FileConversionFileDialogs::presentSave(const FileConversionSavePanelRequest& request, Completion completion)
{
    dismiss();
    auto* dialog = new QFileDialog(nullptr, request.title);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ReadOnly, !request.canCreateDirectories);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // A copy never replaces a file (a taken name gets the next number), so
    // the dialog must not offer to replace one.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setLabelText(QFileDialog::Accept, request.prompt);
    dialog->setMimeTypeFilters({request.mimeType});
    dialog->setDefaultSuffix(request.fileExtension);
    if (request.directory.isLocalFile())
        dialog->setDirectory(request.directory.toLocalFile());
    dialog->selectFile(request.proposedName);
    if (!request.message.isEmpty()) {
        auto* message = new QLabel(request.message, dialog);
        message->setObjectName(QStringLiteral("conversionSavePanelMessage"));
        message->setWordWrap(true);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
            grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
    show(dialog, std::move(completion));
}

void FileConversionFileDialogs::show(QFileDialog* dialog, Completion completion)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::NonModal);
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, answered = std::make_shared<bool>(false),
                      completion = std::move(completion)](int result) {
                         // A dialog rejected again before it is deleted
                         // answers once only.
                         if (std::exchange(*answered, true))
                             return;
                         std::optional<QUrl> chosen;
                         const QStringList files = dialog->selectedFiles();
                         if (result == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty())
                             chosen = QUrl::fromLocalFile(QDir::cleanPath(files.first()));
                         completion(chosen);
                     });
    m_dialog = dialog;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void FileConversionFileDialogs::cancel()
{
    // The dialog answers nothing through its own rejection; it is deleted
    // later, so it is let go of now.
    if (QFileDialog* dialog = std::exchange(m_dialog, nullptr))
        dialog->reject();
}

void FileConversionFileDialogs::dismiss()
{
    if (!m_dialog)
        return;
    QFileDialog* dialog = m_dialog;
    m_dialog = nullptr;
    QObject::disconnect(dialog, &QFileDialog::finished, nullptr, nullptr);
    dialog->close();
}

} // namespace pierlane
