#include "tools/pdf/views/PDFWorkbenchPanels.h"

#include <QFileDialog>
#include <QPointer>

namespace pierlane {

namespace {

// The answer comes from the event loop after the dialog closed, so its owner
// may drop this handle from the answer.
class DialogPanel : public PDFWorkbenchPanel {
public:
    DialogPanel(QFileDialog* dialog, PDFWorkbenchPanels::Chosen chosen)
        : m_dialog(dialog)
    {
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, chosen = std::move(chosen)](int result) {
            std::optional<QList<QUrl>> urls;
            if (result == QDialog::Accepted)
                urls = dialog->selectedUrls();
            QMetaObject::invokeMethod(dialog, [chosen, urls] { chosen(urls); }, Qt::QueuedConnection);
        });
        dialog->open();
    }
    ~DialogPanel() override
    {
        if (m_dialog)
            m_dialog->deleteLater();
    }
    void cancel() override
    {
        if (m_dialog)
            m_dialog->reject();
    }

private:
    QPointer<QFileDialog> m_dialog;
};

QFileDialog* dialogFor(QWidget* window, const PDFWorkbenchPanels::Request& request)
{
    auto* dialog = new QFileDialog(window, request.message);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setNameFilter(QStringLiteral("PDF documents (*.pdf)"));
    dialog->setMimeTypeFilters({QStringLiteral("application/pdf")});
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
    return std::make_unique<DialogPanel>(dialog, std::move(chosen));
}

std::unique_ptr<PDFWorkbenchPanel> PDFWorkbenchFileDialogPanels::savePDF(QWidget* window, const Request& request,
                                                                         Chosen chosen)
{
    QFileDialog* dialog = dialogFor(window, request);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->selectFile(request.proposedName);
    return std::make_unique<DialogPanel>(dialog, std::move(chosen));
}

} // namespace pierlane
