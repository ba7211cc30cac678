#pragma once

// The desk tools' and the recorder's window controllers, owned by the shell
// for the life of the application and opened through the DeskTools interface
// by the views below it. The shell reaches the controllers themselves (the
// status menu's items, the text-recognition hot keys, the quit) through the
// accessors.

#include "dock/model/DeskTools.h"
#include "recorder/RecorderWindowController.h"

#include <QList>
#include <QUrl>

#include <memory>

class QMessageBox;

namespace pierlane {

class ClipboardManagerWindowController;
class FileShelfWindowController;
class LocalUtilityWindowController;
class OCRWindowController;
class Pasteboard;
class PDFWorkbenchWindowController;
class PresentationPDFWindowController;
class SystemAppearance;
class TeleprompterWindowController;

class DeskToolsHost final : public DeskTools {
public:
    // `recorder`: what the recorder window and its editor work with. The
    // tools draw with `appearance` and copy to `pasteboard` (the session's
    // CLIPBOARD); both outlive the host, and without them each tool keeps an
    // in-memory one.
    explicit DeskToolsHost(RecorderWindowController::Services recorder, SystemAppearance* appearance = nullptr,
        Pasteboard* pasteboard = nullptr);
    ~DeskToolsHost() override;

    DeskToolsHost(const DeskToolsHost&) = delete;
    DeskToolsHost& operator=(const DeskToolsHost&) = delete;

    void showRecorder() override;
    void showTextRecognition() override;
    void captureFullScreenText() override;
    void captureSelectedAreaText() override;
    void showLocalUtilities() override;
    void showPDFWorkbench() override;
    void showTeleprompter(bool models) override;
    void showClipboardHistory() override;
    void showFileShelf(DockStore* store) override;
    void showPresentationPDF(const QList<QUrl>& urls) override;

    RecorderWindowController& recorder() const { return *m_recorder; }
    // Closes the recorder window and its controller ahead of the services it
    // observes (the session, the camera); showRecorder() then does nothing.
    void releaseRecorder();
    OCRWindowController& textRecognition() const { return *m_textRecognition; }
    LocalUtilityWindowController& localUtilities() const { return *m_localUtilities; }
    PDFWorkbenchWindowController& pdfWorkbench() const { return *m_pdfWorkbench; }
    TeleprompterWindowController& teleprompter() const { return *m_teleprompter; }
    PresentationPDFWindowController& presentationPDF() const { return *m_presentationPDF; }
    // The clipboard history window's controller; none until the shell hands
    // it over (it needs the clipboard history, made after the host).
    ClipboardManagerWindowController* clipboardHistory() const { return m_clipboardHistory.get(); }
    void setClipboardHistory(std::unique_ptr<ClipboardManagerWindowController> controller);
    FileShelfWindowController& fileShelf() const { return *m_fileShelf; }

private:
    // The tools whose windows are not built yet say so in a note.
    void sayNotAvailable(const QString& tool);

    std::unique_ptr<RecorderWindowController> m_recorder;
    std::unique_ptr<OCRWindowController> m_textRecognition;
    std::unique_ptr<LocalUtilityWindowController> m_localUtilities;
    std::unique_ptr<PDFWorkbenchWindowController> m_pdfWorkbench;
    std::unique_ptr<TeleprompterWindowController> m_teleprompter;
    std::unique_ptr<PresentationPDFWindowController> m_presentationPDF;
    std::unique_ptr<ClipboardManagerWindowController> m_clipboardHistory;
    std::unique_ptr<FileShelfWindowController> m_fileShelf;
    std::unique_ptr<QMessageBox> m_notAvailable;
};

} // namespace pierlane
