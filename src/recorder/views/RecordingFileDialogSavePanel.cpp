/*
 * Shows one free-standing save dialog at a time and turns its result into a single optional URL.
 * present() closes an earlier dialog, builds a new one from the request and connects its finished
 * signal to the caller's completion. The pointer in m_dialog is what close() and dialog() work on.
 * An accepted name passes through withSuffix(), while a cancelled dialog hands over an empty
 * optional. close() ends the dialog with no call to the completion.
 */
#include "recorder/views/RecordingFileDialogSavePanel.h"

#include "widgets/kit/FileDialogFolders.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

#include <utility>

namespace pierlane {

RecordingFileDialogSavePanel::~RecordingFileDialogSavePanel()
{
    // A dialog has no parent here, so without this it would outlive the panel and could still call
    // the completion.
    close();
}

QString RecordingFileDialogSavePanel::withSuffix(const QString& path, const QString& suffix)
{
    // With "mp4", "take.MP4" comes back unchanged because case is ignored, while "take.v2" becomes
    // "take.v2.mp4".
    if (suffix.isEmpty() || QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) == 0)
        return path;
    return path + QLatin1Char('.') + suffix;
}

void RecordingFileDialogSavePanel::present(const RecordingSavePanelRequest& request,
                                           std::function<void(std::optional<QUrl> chosen)> completion)
{
    close();
    auto* dialog = new QFileDialog(nullptr, request.title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::NonModal);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ReadOnly, !request.canCreateDirectories);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // A take never replaces a file (a taken name gets the next number), so
    // the dialog must not ask whether to replace one.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setLabelText(QFileDialog::Accept, request.prompt);
    if (!request.fileSuffix.isEmpty()) {
        dialog->setNameFilter(request.contentTypeName + QStringLiteral(" (*.") + request.fileSuffix
                              + QLatin1Char(')'));
        // Qt adds this to a name that has no suffix at all; withSuffix() also covers a name such
        // as "take.v2".
        dialog->setDefaultSuffix(request.fileSuffix);
    }
    // The folder the last take went to is kept in the settings and asked
    // for here; without one, home.
    FileDialogFolders::start(dialog, request.directory && request.directory->isLocalFile()
                                         ? request.directory->toLocalFile()
                                         : QString());
    dialog->selectFile(request.proposedName);
    if (!request.message.isEmpty())
        addMessage(dialog, request.message, QStringLiteral("recordingSavePanelMessage"));
    const QString suffix = request.fileSuffix;
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, suffix, completion = std::move(completion)](int result) {
                         std::optional<QUrl> chosen;
                         const QStringList files = dialog->selectedFiles();
                         // Cancelling, or accepting without a usable name, leaves `chosen` empty,
                         // and the completion still runs.
                         if (result == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty())
                             chosen = QUrl::fromLocalFile(withSuffix(QDir::cleanPath(files.first()), suffix));
                         completion(chosen);
                     });
    m_dialog = dialog;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void RecordingFileDialogSavePanel::addMessage(QFileDialog* dialog, const QString& text, const QString& objectName)
{
    auto* message = new QLabel(text, dialog);
    message->setObjectName(objectName);
    message->setWordWrap(true);
    // Row rowCount() is the first one past the dialog's own rows. With another kind of layout the
    // label stays a child but is not placed.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
}

QFileDialog* RecordingFileDialogSavePanel::dialog() const
{
    return m_dialog;
}

void RecordingFileDialogSavePanel::close()
{
    if (!m_dialog)
        return;
    QFileDialog* dialog = m_dialog;
    // Cleared by hand because WA_DeleteOnClose deletes the dialog later, and the QPointer would
    // name the closed dialog until then.
    m_dialog = nullptr;
    // Gone without answering: the completion is cut off before the close.
    QObject::disconnect(dialog, &QFileDialog::finished, nullptr, nullptr);
    dialog->close();
}

} // namespace pierlane
