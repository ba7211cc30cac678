#include "tools/views/FileConversionFileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QWindow>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMimeDatabase>

#include <memory>
#include <utility>

namespace pierlane {

namespace {

// The open panel's filters: every readable type at once first, the one
// chosen when the panel opens, then each type on its own. One filter per
// type alone showed only the files of the first type, PNG.
QStringList sourceFilters(const QStringList& mimeTypes)
{
    const QMimeDatabase database;
    QStringList filters;
    QStringList patterns;
    for (const QString& name : mimeTypes) {
        const QMimeType type = database.mimeTypeForName(name);
        if (!type.isValid() || type.globPatterns().isEmpty())
            continue;
        filters.append(type.filterString());
        patterns += type.globPatterns();
    }
    patterns.removeDuplicates();
    if (filters.size() > 1)
        filters.prepend(QStringLiteral("Supported files (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    return filters;
}

} // namespace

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
    dialog->setNameFilters(sourceFilters(request.mimeTypes));
    m_folders.open(dialog, QStringLiteral("source"));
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
    m_folders.open(dialog, QStringLiteral("copy"),
                   request.directory.isLocalFile() ? request.directory.toLocalFile() : QString());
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
    // Kept above the window it was asked from (the dock's converter
    // popover stays on top of other windows while it is up), without that
    // window owning it.
    if (QWidget* asking = QApplication::activeWindow(); asking && asking != dialog) {
        dialog->winId();
        if (dialog->windowHandle() && asking->windowHandle())
            dialog->windowHandle()->setTransientParent(asking->windowHandle());
    }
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
