/*
 * Shows a save dialog as a sheet and turns its outcome into one optional path: begin() sets the
 * dialog up and hands it to the sheet, whose callback answers done, and cancel() reaches a sheet
 * still held.
 */
#include "support/views/FeedbackFileDialogSavePanel.h"

#include "widgets/kit/FileDialogSheet.h"

#include <QFileDialog>

namespace pierlane {

FeedbackFileDialogSavePanel::FeedbackFileDialogSavePanel(QWidget* window)
    : m_window(window)
{
}

// Defined here because unique_ptr needs FileDialogSheet complete to delete it, and the header only
// forward-declares it.
FeedbackFileDialogSavePanel::~FeedbackFileDialogSavePanel() = default;

void FeedbackFileDialogSavePanel::begin(const QString& title, const QString& name, Done done)
{
    auto* dialog = new QFileDialog(m_window, title);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontResolveSymlinks);
    dialog->setNameFilter(QStringLiteral("Plain text (*.txt)"));
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    m_folders.open(dialog, QStringLiteral("report"));
    dialog->selectFile(name);
    m_sheet = std::make_unique<FileDialogSheet>(dialog, [this, done = std::move(done)](std::optional<QList<QUrl>> urls) {
        m_sheet.reset();
        // No list, an empty list and a non-local URL all give done no path.
        if (!urls || urls->isEmpty() || !urls->first().isLocalFile()) {
            done(std::nullopt);
            return;
        }
        done(urls->first().toLocalFile());
    });
}

void FeedbackFileDialogSavePanel::cancel()
{
    if (m_sheet)
        m_sheet->cancel();
}

} // namespace pierlane
