#include "app/DeskToolsHost.h"

#include "clipboard/views/ClipboardManagerWindowController.h"
#include "recorder/RecorderWindowController.h"
#include "tools/views/FileShelfWindowController.h"
#include "tools/views/LocalUtilityWindowController.h"
#include "tools/OCRWindowController.h"
#include "tools/PDFWorkbenchWindowController.h"
#include "tools/PresentationPDFWindowController.h"
#include "tools/TeleprompterWindowController.h"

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

void DeskToolsHost::showTextRecognition()
{
    m_textRecognition->show();
}

void DeskToolsHost::captureFullScreenText()
{
    m_textRecognition->captureFullScreen();
}

void DeskToolsHost::captureSelectedAreaText()
{
    m_textRecognition->captureSelectedArea();
}

void DeskToolsHost::showLocalUtilities()
{
    m_localUtilities->show();
}

void DeskToolsHost::showPDFWorkbench()
{
    m_pdfWorkbench->show();
}

void DeskToolsHost::showTeleprompter(bool models)
{
    m_teleprompter->show(models);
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
}

} // namespace pierlane
