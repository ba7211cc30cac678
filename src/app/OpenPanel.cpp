#include "app/OpenPanel.h"

#include "app/ApplicationChooser.h"
#include "platform/DesktopEntryIndex.h"

#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <memory>

namespace pierlane {

namespace {

// Qt's file dialog takes either files or folders. Where folders may be
// chosen besides files, a selection made only of folders is taken as the
// answer instead of being opened.
class OpenPanelFileDialog : public QFileDialog {
public:
    explicit OpenPanelFileDialog(bool foldersToo)
        : m_foldersToo(foldersToo)
    {
    }

    void accept() override
    {
        if (m_foldersToo) {
            const QStringList chosen = selectedFiles();
            const bool onlyFolders =
                !chosen.isEmpty()
                && std::all_of(chosen.cbegin(), chosen.cend(), [](const QString& path) { return QFileInfo(path).isDir(); });
            if (onlyFolders) {
                QDialog::accept();
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    bool m_foldersToo = false;
};

std::unique_ptr<QFileDialog> makeOpenPanelFileDialog(const OpenPanelRequest& request, const FileDialogFolders& folders)
{
    auto dialog = std::make_unique<OpenPanelFileDialog>(request.canChooseDirectories);
    dialog->setObjectName(OpenPanel::fileDialogObjectName);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // The request names a folder to start in, taken only while it is there.
    folders.open(dialog.get(), request.imagesOnly ? QStringLiteral("pictures") : QStringLiteral("files"),
                 QFileInfo(request.directory).isDir() ? request.directory : QString());
    if (!request.title.isEmpty())
        dialog->setWindowTitle(request.title);
    if (!request.prompt.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, request.prompt);
    if (request.imagesOnly) {
        // Every picture format the image readers here know, in one filter.
        QStringList patterns;
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            patterns.append(QStringLiteral("*.") + QString::fromLatin1(format).toLower());
        dialog->setNameFilter(QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' '))));
    }
    return dialog;
}

} // namespace

OpenPanel::OpenPanel(FileDialogFolders folders)
    : m_folders(std::move(folders))
{
}

QDialog* OpenPanel::current() const
{
    return m_open.data();
}

std::optional<QList<QUrl>> OpenPanel::run(const OpenPanelRequest& request)
{
    if (QDialog* open = m_open.data()) {
        open->raise();
        open->activateWindow();
        return std::nullopt;
    }

    std::unique_ptr<QDialog> dialog;
    QFileDialog* files = nullptr;
    ApplicationChooser* applications = nullptr;
    if (request.applicationsOnly) {
        auto chooser = std::make_unique<ApplicationChooser>(DesktopEntryIndex::applicationFolders(),
                                                            request.allowsMultipleSelection);
        applications = chooser.get();
        dialog = std::move(chooser);
    } else {
        std::unique_ptr<QFileDialog> fileDialog = makeOpenPanelFileDialog(request, m_folders);
        files = fileDialog.get();
        dialog = std::move(fileDialog);
    }
    // Above the dock and its panels, which stay above ordinary windows.
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);

    m_open = dialog.get();
    QEventLoop loop;
    QObject::connect(dialog.get(), &QDialog::finished, &loop, &QEventLoop::quit);
    dialog->open();
    dialog->raise();
    dialog->activateWindow();
    // Leaving the application ends this loop as well; the panel then counts
    // as cancelled.
    if (dialog->isVisible())
        loop.exec(QEventLoop::DialogExec);
    m_open = nullptr;

    if (dialog->result() != QDialog::Accepted)
        return std::nullopt;
    QList<QUrl> chosen;
    if (applications) {
        chosen = applications->chosenUrls();
    } else {
        for (const QString& path : files->selectedFiles())
            chosen.append(QUrl::fromLocalFile(path));
    }
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

} // namespace pierlane
