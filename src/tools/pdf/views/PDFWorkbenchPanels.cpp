/*
 * Builds the open and the save dialog and returns each wrapped in a panel object. Both start from
 * the same setup of window, filter and button text, then get their own mode and folder, and
 * finally go to a FileDialogSheet together with the callback. The choice arrives through that
 * callback, not through the return value.
 */
#include "tools/pdf/views/PDFWorkbenchPanels.h"

#include "widgets/kit/FileDialogSheet.h"

#include <QFileDialog>

namespace pierlane {

namespace {

class DialogPanel : public PDFWorkbenchPanel {
public:
    DialogPanel(QFileDialog* dialog, PDFWorkbenchPanels::Chosen chosen)
        : m_sheet(dialog, std::move(chosen))
    {
    }
    void cancel() override { m_sheet.cancel(); }

private:
    // Held by value, so the sheet goes when the caller drops the panel; the returned pointer has
    // to be kept while the dialog is in use.
    FileDialogSheet m_sheet;
};

QFileDialog* dialogFor(QWidget* window, const PDFWorkbenchPanels::Request& request)
{
    auto* dialog = new QFileDialog(window, request.message);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setNameFilter(QStringLiteral("PDF documents (*.pdf)"));
    dialog->setMimeTypeFilters({QStringLiteral("application/pdf")});
    // A chosen link comes back as the link itself and not as its target, so it can still be
    // recognised as one.
    dialog->setOption(QFileDialog::DontResolveSymlinks);
    dialog->setLabelText(QFileDialog::Accept, request.prompt);
    return dialog;
}

} // namespace

std::unique_ptr<PDFWorkbenchPanel> PDFWorkbenchFileDialogPanels::openPDFs(QWidget* window, const Request& request,
                                                                          Chosen chosen)
{
    QFileDialog* dialog = dialogFor(window, request);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    m_folders.open(dialog, QStringLiteral("open"));
    return std::make_unique<DialogPanel>(dialog, std::move(chosen));
}

std::unique_ptr<PDFWorkbenchPanel> PDFWorkbenchFileDialogPanels::savePDF(QWidget* window, const Request& request,
                                                                         Chosen chosen)
{
    QFileDialog* dialog = dialogFor(window, request);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets one: "report" becomes "report.pdf".
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    m_folders.open(dialog, QStringLiteral("save"));
    dialog->selectFile(request.proposedName);
    return std::make_unique<DialogPanel>(dialog, std::move(chosen));
}

} // namespace pierlane
