#pragma once

// The desk tools' and the recorder's window controllers, owned by the shell
// for the life of the application and opened through the DeskTools interface
// by the views below it. The shell reaches the controllers themselves (the
// status menu's items, the text-recognition hot keys, the quit) through the
// accessors.

#include "dock/model/DeskTools.h"
#include "recorder/window/RecorderWindowController.h"

#include <QList>
#include <QUrl>

#include <memory>

class QMessageBox;

namespace pierlane {

struct AppDelegateEnvironment;
class AppNotifications;
class ClipboardManagerWindowController;
class FileShelfWindowController;
class LocalUtilityWindowController;
class MessageDigests;
class NotchPreferences;
class OCRCaptureSource;
class OCRFilePanels;
class OCRModel;
class OCRRegionSelector;
class OCRScreenCapture;
class OCRService;
class OCRWindowController;
class OverlayPrivacyController;
class Pasteboard;
class PermissionSettingsHandoff;
class ScreenCapture;
class ScreenCapturePermission;
class SessionState;
class WindowCompositing;
class WindowKeyboardFocus;
class FileReveal;
class PdfDocumentEngine;
class PdfPageRenderer;
class PDFWorkbenchModel;
class PDFWorkbenchPanels;
class PDFWorkbenchWindowController;
class PresentationPDFConverter;
class PresentationPDFModel;
class PresentationPDFPanels;
class PresentationPDFService;
class PresentationPDFWindowController;
class RecorderServices;
class SystemAppearance;
class TeleprompterModel;
class TeleprompterWindowController;
class WindowActivation;
class ScriptModelStore;

// What text recognition works with, all outliving the host. Each absent
// one leaves its part out: no service reads no image, no screen captures
// nothing, no session cancels no capture on a lock, no registry keeps no
// window out of captures; without notifications or a settings hand-off the
// host keeps its own.
struct TextRecognitionServices {
    OCRService* service = nullptr;
    std::shared_ptr<ScreenCapture> screen;
    AppNotifications* notifications = nullptr;
    PermissionSettingsHandoff* handoff = nullptr;
    SessionState* session = nullptr;
    OverlayPrivacyController* privacy = nullptr;
    SystemAppearance* appearance = nullptr;
    // What the area selector hands the keyboard back through and whether a
    // compositor draws (its panels then dim the live screen); without the
    // first no area can be dragged.
    std::shared_ptr<WindowKeyboardFocus> keyboardFocus;
    WindowCompositing* compositing = nullptr;
    // Whose "enabled" tells whether the notch is there to flash a capture's
    // feedback; absent: it is.
    NotchPreferences* notchPreferences = nullptr;
};

// What the PDF workbench works with, all outliving the host. Without an
// engine or renderer the host keeps in-memory ones that read no real PDF;
// without `reveal` "Show in Folder" shows nothing; without `panels` the
// desktop's file dialogs.
struct PDFWorkbenchServices {
    PdfDocumentEngine* engine = nullptr;
    PdfPageRenderer* renderer = nullptr;
    FileReveal* reveal = nullptr;
    PDFWorkbenchPanels* panels = nullptr;
    // The presentation export service. The export queue over it hands its
    // PDFs to this workbench, so it is built beside it; absent: one that
    // finds no office program.
    PresentationPDFConverter* presentations = nullptr;
    AppNotifications* notifications = nullptr;
};

class DeskToolsHost final : public DeskTools {
public:
    // The host as the shell builds it: the recorder window over
    // `recording`'s session, options and webcam and `store`'s screen
    // permission (check that on the session's display first), and every tool
    // over the backends and services of `environment`, whose media reader
    // and time stretch are required. All outlive the host.
    static std::unique_ptr<DeskToolsHost> forShell(const AppDelegateEnvironment& environment, DockStore& store,
                                                   RecorderServices& recording);
    // What the recorder's editors are made over from `environment`.
    static VideoEditModel::Services editorServices(const AppDelegateEnvironment& environment);

    // `recorder`: what the recorder window and its editor work with. The
    // tools draw with `appearance` and copy to `pasteboard` (the session's
    // CLIPBOARD); both outlive the host, and without them each tool keeps an
    // in-memory one. The Local utilities hash with `digests` (outliving the
    // host; without it, Qt's own). Every tool's window is brought back to the
    // user through `activation` when it is opened again (outliving the host;
    // without it, Qt's own requests only).
    explicit DeskToolsHost(RecorderWindowController::Services recorder, SystemAppearance* appearance = nullptr,
        Pasteboard* pasteboard = nullptr, TextRecognitionServices textRecognition = {},
        PDFWorkbenchServices pdfWorkbench = {}, MessageDigests* digests = nullptr,
        WindowActivation* activation = nullptr);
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
    void pasteScript() override;
    void showClipboardHistory() override;
    void showFileShelf(DockStore* store) override;
    void showPresentationPDF(const QList<QUrl>& urls) override;
    bool presentationPDFBusy() const override;
    bool presentationPDFAccept(const QList<QUrl>& urls) override;
    bool textRecognitionBusy() const override;
    bool textRecognitionAccept(const QList<QUrl>& urls) override;
    bool pdfWorkbenchBusy() const override;
    void pdfWorkbenchImport(const QList<QUrl>& urls) override;

    // The recorder window's controller, made the first time it is needed:
    // the recorder is shown or asked for, or its session has a take under
    // way or a recording to open (the window follows it from then on).
    RecorderWindowController& recorder();
    bool recorderMade() const { return m_recorder != nullptr; }
    // Closes the recorder window and its controller ahead of the services it
    // observes (the session, the camera); showRecorder() then does nothing.
    void releaseRecorder();
    // Whether quitting may go on as far as the recorder's editor goes (it
    // asks about unsaved edits as closing its window does); true at once
    // when the recorder is released.
    void confirmRecorderQuit(std::function<void(bool quit)> answer);
    OCRWindowController& textRecognition() const { return *m_textRecognition; }
    LocalUtilityWindowController& localUtilities() const { return *m_localUtilities; }
    PDFWorkbenchWindowController& pdfWorkbench() const { return *m_pdfWorkbench; }
    // The script reader's window; none for a host built without the store.
    TeleprompterWindowController* teleprompter() const { return m_teleprompter.get(); }
    PresentationPDFWindowController& presentationPDF() const { return *m_presentationPDF; }
    PresentationPDFModel& presentationPDFModel() const { return *m_presentationModel; }
    // The clipboard history window's controller; none until the shell hands
    // it over (it needs the clipboard history, made after the host).
    ClipboardManagerWindowController* clipboardHistory() const { return m_clipboardHistory.get(); }
    void setClipboardHistory(std::unique_ptr<ClipboardManagerWindowController> controller);
    FileShelfWindowController& fileShelf() const { return *m_fileShelf; }

private:
    // The tools whose windows are not built yet say so in a note.
    void sayNotAvailable(const QString& tool);

    void buildTextRecognition(TextRecognitionServices services, Pasteboard* pasteboard);
    // The script reader's window over the application's reader model.
    void buildTeleprompter(const AppDelegateEnvironment& environment, TeleprompterModel& scriptReader,
                           DockStore& store);
    void buildPDFWorkbench(PDFWorkbenchServices services, SystemAppearance* appearance,
                           OverlayPrivacyController* privacy);
    // Makes the recorder's controller once its session needs the window.
    void followRecordingSession();

    WindowActivation* m_windowActivation = nullptr;
    // The recorder's window and its editor are made on first use: a dock at
    // rest carries neither.
    RecorderWindowController::Services m_recorderServices;
    bool m_recorderReleased = false;
    std::unique_ptr<QObject> m_recordingWatch;
    std::unique_ptr<RecorderWindowController> m_recorder;
    // Text recognition, in the order it is built.
    std::unique_ptr<AppNotifications> m_ownNotifications;
    std::unique_ptr<PermissionSettingsHandoff> m_ownHandoff;
    std::unique_ptr<Pasteboard> m_ownPasteboard;
    std::unique_ptr<SystemAppearance> m_ownAppearance;
    std::unique_ptr<ScreenCapturePermission> m_ocrPermission;
    std::unique_ptr<OCRCaptureSource> m_ocrCaptureSource;
    std::unique_ptr<OCRScreenCapture> m_ocrScreenCapture;
    std::shared_ptr<WindowKeyboardFocus> m_ocrKeyboardFocus;
    std::unique_ptr<OCRRegionSelector> m_ocrSelector;
    std::unique_ptr<OCRFilePanels> m_ocrPanels;
    std::unique_ptr<OCRModel> m_ocrModel;
    std::unique_ptr<OCRWindowController> m_textRecognition;
    std::unique_ptr<LocalUtilityWindowController> m_localUtilities;
    // The PDF workbench, in the order it is built.
    std::unique_ptr<PdfDocumentEngine> m_ownPdfEngine;
    std::unique_ptr<PdfPageRenderer> m_ownPdfRenderer;
    std::unique_ptr<PDFWorkbenchPanels> m_ownPdfPanels;
    std::unique_ptr<PDFWorkbenchModel> m_pdfModel;
    std::unique_ptr<PDFWorkbenchWindowController> m_pdfWorkbench;
    std::unique_ptr<ScriptModelStore> m_ownScriptModels;
    std::unique_ptr<TeleprompterWindowController> m_teleprompter;
    // The export queue outlives its window; without a service given, one
    // that finds no office program (every export unavailable).
    std::unique_ptr<PresentationPDFService> m_ownPresentationService;
    std::unique_ptr<PresentationPDFPanels> m_presentationPanels;
    std::unique_ptr<PresentationPDFModel> m_presentationModel;
    std::unique_ptr<PresentationPDFWindowController> m_presentationPDF;
    std::unique_ptr<ClipboardManagerWindowController> m_clipboardHistory;
    std::unique_ptr<FileShelfWindowController> m_fileShelf;
    std::unique_ptr<QMessageBox> m_notAvailable;
};

} // namespace pierlane
