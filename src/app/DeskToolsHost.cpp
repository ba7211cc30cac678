#include "app/DeskToolsHost.h"

#include "clipboard/views/ClipboardManagerWindowController.h"
#include "recorder/RecorderWindowController.h"
#include "tools/views/FileShelfWindowController.h"
#include "tools/views/LocalUtilityWindowController.h"
#include "tools/OCRWindowController.h"
#include "tools/PDFWorkbenchWindowController.h"
#include "tools/PresentationPDFWindowController.h"
#include "tools/TeleprompterWindowController.h"

#include <QMessageBox>

namespace pierlane {

DeskToolsHost::DeskToolsHost(
    RecorderWindowController::Services recorder, SystemAppearance* appearance, Pasteboard* pasteboard)
    : m_recorder(std::make_unique<RecorderWindowController>(std::move(recorder)))
    , m_textRecognition(std::make_unique<OCRWindowController>())
    , m_localUtilities(std::make_unique<LocalUtilityWindowController>(appearance, pasteboard))
    , m_pdfWorkbench(std::make_unique<PDFWorkbenchWindowController>())
    , m_teleprompter(std::make_unique<TeleprompterWindowController>())
    , m_presentationPDF(std::make_unique<PresentationPDFWindowController>())
    , m_fileShelf(std::make_unique<FileShelfWindowController>())
{
}

// The controllers go in the reverse order of their making: the File shelf's
// window first, the recorder last.
DeskToolsHost::~DeskToolsHost() = default;

void DeskToolsHost::showRecorder()
{
    if (m_recorder)
        m_recorder->show();
}

void DeskToolsHost::releaseRecorder()
{
    m_recorder.reset();
}

void DeskToolsHost::sayNotAvailable(const QString& tool)
{
    // One note, reused, not modal: the tool's window is not built yet, and
    // asking for it must not look like nothing happened.
    if (!m_notAvailable) {
        m_notAvailable = std::make_unique<QMessageBox>(QMessageBox::Information, QStringLiteral("PierLane"), QString(),
                                                       QMessageBox::Ok);
        m_notAvailable->setWindowModality(Qt::NonModal);
    }
    m_notAvailable->setText(tool + QStringLiteral(" is not available yet."));
    m_notAvailable->show();
    m_notAvailable->raise();
}

void DeskToolsHost::showTextRecognition()
{
    m_textRecognition->show();
    sayNotAvailable(QStringLiteral("Text recognition"));
}

void DeskToolsHost::captureFullScreenText()
{
    m_textRecognition->captureFullScreen();
    sayNotAvailable(QStringLiteral("Text recognition"));
}

void DeskToolsHost::captureSelectedAreaText()
{
    m_textRecognition->captureSelectedArea();
    sayNotAvailable(QStringLiteral("Text recognition"));
}

void DeskToolsHost::showLocalUtilities()
{
    m_localUtilities->show();
}

void DeskToolsHost::showPDFWorkbench()
{
    m_pdfWorkbench->show();
    sayNotAvailable(QStringLiteral("The PDF workbench"));
}

void DeskToolsHost::showTeleprompter(bool models)
{
    m_teleprompter->show(models);
    sayNotAvailable(QStringLiteral("The script reader"));
}

void DeskToolsHost::showClipboardHistory()
{
    if (m_clipboardHistory)
        m_clipboardHistory->show();
}

void DeskToolsHost::setClipboardHistory(std::unique_ptr<ClipboardManagerWindowController> controller)
{
    m_clipboardHistory = std::move(controller);
}

void DeskToolsHost::showFileShelf(DockStore* store)
{
    m_fileShelf->show(store);
}

void DeskToolsHost::showPresentationPDF(const QList<QUrl>& urls)
{
    m_presentationPDF->show(urls);
    sayNotAvailable(QStringLiteral("Presentation export"));
}

} // namespace pierlane
