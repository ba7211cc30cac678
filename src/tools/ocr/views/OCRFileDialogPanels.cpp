/*
 * Shows a Qt file dialog for choosing an image or a place to save text, and reports the answer
 * through a callback. Each choose function sets its dialog up completely, then wraps it in a
 * DialogPanel, whose constructor opens it without waiting for the answer. The returned handle owns
 * the parentless dialog and disposes of it when dropped.
 */
#include "tools/ocr/views/OCRFileDialogPanels.h"

#include <QFileDialog>
#include <QImageReader>
#include <QPointer>

namespace pierlane {

namespace {

// One dialog while it is shown; the answer comes from the event loop after
// the dialog closed, so its owner may drop this handle from the answer.
class DialogPanel : public OCRFilePanel {
public:
    DialogPanel(QFileDialog* dialog, OCRFilePanels::Chosen chosen)
        : m_dialog(dialog)
    {
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, chosen = std::move(chosen)](int result) {
            std::optional<QUrl> url;
            if (result == QDialog::Accepted && !dialog->selectedUrls().isEmpty())
                url = dialog->selectedUrls().front();
            // Queued, so that chosen can drop the handle after the dialog has finished emitting
            // its signal. The call carries its own copies of chosen and url.
            QMetaObject::invokeMethod(dialog, [chosen, url] { chosen(url); }, Qt::QueuedConnection);
        });
        dialog->open();
    }
    ~DialogPanel() override
    {
        // Deleted later, as this may run inside the dialog's own queued call; the pointer is null
        // if the dialog went first.
        if (m_dialog)
            m_dialog->deleteLater();
    }
    void close() override
    {
        // On an open dialog this ends in finished with a rejected result, so chosen still gets an
        // answer, without a URL.
        if (m_dialog)
            m_dialog->reject();
    }

private:
    QPointer<QFileDialog> m_dialog;
};

QString imageFilter()
{
    // Gives, for instance, Images (*.png *.jpg), following the formats Qt's image plugins report.
    QStringList patterns;
    for (const QByteArray& suffix : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(suffix));
    return QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}

} // namespace

std::unique_ptr<OCRFilePanel> OCRFileDialogPanels::chooseImage(const QString& title, Chosen chosen)
{
    auto* dialog = new QFileDialog(nullptr, title);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(imageFilter());
    m_folders.open(dialog, QStringLiteral("image"));
    return std::make_unique<DialogPanel>(dialog, std::move(chosen));
}

std::unique_ptr<OCRFilePanel> OCRFileDialogPanels::chooseSaveDestination(const QString& title,
                                                                        const QString& proposedName, Chosen chosen)
{
    auto* dialog = new QFileDialog(nullptr, title);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilter(QStringLiteral("Plain text (*.txt)"));
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    dialog->selectFile(proposedName);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    m_folders.open(dialog, QStringLiteral("text"));
    return std::make_unique<DialogPanel>(dialog, std::move(chosen));
}

} // namespace pierlane
