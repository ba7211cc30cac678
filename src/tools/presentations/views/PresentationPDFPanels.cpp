#include "tools/presentations/views/PresentationPDFPanels.h"

#include "widgets/kit/FileDialogSheet.h"

#include <QDir>
#include <QFileDialog>

namespace pierlane {

namespace {

class DialogPanel : public PresentationPDFPanel {
public:
    DialogPanel(QFileDialog* dialog, PresentationPDFPanels::Chosen chosen)
        : m_sheet(dialog, std::move(chosen))
    {
    }
    void cancel() override { m_sheet.cancel(); }

private:
    FileDialogSheet m_sheet;
};

QFileDialog* dialogFor(QWidget* window, const PresentationPDFPanels::Request& request)
{
    auto* dialog = new QFileDialog(window, request.message);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setOption(QFileDialog::DontResolveSymlinks);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, request.prompt);
    return dialog;
}

} // namespace

std::unique_ptr<PresentationPDFPanel> PresentationPDFFileDialogPanels::choosePresentations(QWidget* window,
                                                                                           const Request& request,
                                                                                           Chosen chosen)
{
    QFileDialog* dialog = dialogFor(window, request);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(QStringLiteral("Presentations (*.ppt *.pptx)"));
    // What is no regular file (a FIFO, a socket) is listed and handed over
    // too, for the queue to refuse with its reason: the dialog's list left it
    // out, and a name of it typed with others was dropped without a word.
    dialog->setFilter(dialog->filter() | QDir::System);
    m_folders.open(dialog, QStringLiteral("presentations"));
    return std::make_unique<DialogPanel>(dialog, std::move(chosen));
}

std::unique_ptr<PresentationPDFPanel> PresentationPDFFileDialogPanels::chooseFolder(QWidget* window,
                                                                                    const Request& request,
                                                                                    Chosen chosen)
{
    QFileDialog* dialog = dialogFor(window, request);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    m_folders.open(dialog, QStringLiteral("output folder"));
    return std::make_unique<DialogPanel>(dialog, std::move(chosen));
}

} // namespace pierlane
