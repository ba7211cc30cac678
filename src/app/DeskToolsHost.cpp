#include "app/DeskToolsHost.h"

#include "app/AppDelegate.h"
#include "dock/model/DockStore.h"
#include "dock/model/PermissionMonitor.h"
#include "recorder/capture/RecordingSession.h"
#include "recorder/views/VideoEditFileDialogPanels.h"

#include "clipboard/views/ClipboardManagerWindowController.h"
#include "recorder/window/RecorderWindowController.h"
#include "tools/views/FileShelfWindowController.h"
#include "tools/views/LocalUtilityWindowController.h"
#include "tools/presentations/PresentationPDFService.h"
#include "tools/presentations/views/PresentationPDFWindowController.h"
#include "tools/TeleprompterWindowController.h"
#include "tools/views/TeleprompterEditorWindow.h"
#include "tools/voice/ScriptModelStore.h"
#include "dock/model/NotchPreferences.h"
#include "tools/script/TeleprompterModel.h"
#include "notch/NotchActions.h"

#include "platform/AppNotifications.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/ScreenCapturePermission.h"
#include "platform/SystemAppearance.h"
#include "platform/memory/MemoryPasteboard.h"
#include "tools/ocr/OCRModel.h"
#include "tools/ocr/OCRScreenCapture.h"
#include "platform/WindowCompositing.h"
#include "tools/ocr/views/OCRFileDialogPanels.h"
#include "tools/ocr/views/OCRRegionSelector.h"
#include "tools/ocr/views/OCRView.h"
#include "tools/ocr/views/OCRWindowController.h"
#include "platform/memory/MemoryPdfDocumentEngine.h"
#include "platform/memory/MemoryPdfPageRenderer.h"
#include "tools/pdf/PDFWorkbenchModel.h"
#include "tools/presentations/PresentationPDFModel.h"
#include "tools/pdf/views/PDFWorkbenchPanels.h"
#include "tools/pdf/views/PDFWorkbenchWindowController.h"
#include "widgets/OverlayPrivacyController.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace pierlane {

// Gathers the editor's services from the environment without checking them. Panels may stay null
// here: forShell then supplies a factory that makes dialogs for the recorder window.
VideoEditModel::Services DeskToolsHost::editorServices(const AppDelegateEnvironment& environment)
{
    VideoEditModel::Services editor;
    editor.reader = environment.mediaReader;
    editor.timeStretch = environment.audioTimeStretch;
    editor.audioOutput = environment.audioOutput;
    editor.encoder = environment.mediaEncoder;
    editor.captions = environment.captionService;
    editor.textAnalysis = environment.textAnalysis;
    editor.panels = environment.editorPanels;
    editor.reveal = environment.fileReveal;
    return editor;
}

// Translates the environment into one service bundle per tool, constructs the host from them, and
// then does the work that needs a finished host: the shelf's session, the recovery sweep and the
// script reader. The bundles carry plain pointers into the store and the recording services, so
// both must outlive the host.
std::unique_ptr<DeskToolsHost> DeskToolsHost::forShell(const AppDelegateEnvironment& environment, DockStore& store,
                                                       RecorderServices& recording)
{
    // The media reader and the time stretch are the two services demanded here; most others may be
    // null and are handled where they are used.
    Q_ASSERT(environment.mediaReader && environment.audioTimeStretch);
    RecorderWindowController::Services recorder;
    recorder.session = &recording.session();
    recorder.options = &recording.options();
    recorder.camera = &recording.webcam();
    if (PermissionMonitor* permissions = store.permissions())
        recorder.permission = permissions->screenCapture();
    // The lists are asked for at each call instead of being read once, so a device plugged in
    // later can appear. The lambdas hold the plain pointer, which must stay valid as long as the
    // recorder's services.
    if (CaptureDevices* devices = environment.captureDevices) {
        recorder.microphones = [devices] { return devices->microphones(); };
        recorder.cameras = [devices] { return devices->cameras(); };
    }
    recorder.appearance = environment.appearance;
    recorder.editor = editorServices(environment);
    // The editor's panels and questions are dialogs of the recorder
    // window; the floating panel gets its window role and stays out of
    // captures.
    if (!recorder.editor.panels)
        recorder.makePanels = [](QWidget* window) -> std::unique_ptr<VideoEditPanels> {
            // Runs when a window asks for its panels, since the dialogs need that window as their
            // parent.
            return std::make_unique<VideoEditFileDialogPanels>(window);
        };
    recorder.floatingPanel.windowRole = environment.floatingPanelRole;
    recorder.floatingPanel.privacy = environment.overlayPrivacy;
    // The environment keeps its ownership; the recorder gets a plain pointer, and the same one
    // goes to the host below.
    recorder.activation = environment.windowActivation.get();
    TextRecognitionServices textRecognition;
    textRecognition.service = environment.ocrService;
    textRecognition.screen = environment.screenCapture;
    textRecognition.notifications = environment.notifications;
    textRecognition.handoff = environment.permissionHandoff;
    textRecognition.session = environment.loginSession;
    textRecognition.privacy = environment.overlayPrivacy;
    textRecognition.keyboardFocus = environment.keyboardFocus;
    textRecognition.compositing = environment.compositing;
    // Lets the text recognition window ask later, through a callback, whether the notch is
    // enabled.
    textRecognition.notchPreferences = &store.notchPreferences();
    PDFWorkbenchServices pdfWorkbench;
    pdfWorkbench.engine = environment.pdfEngine;
    pdfWorkbench.renderer = environment.pdfRenderer;
    pdfWorkbench.reveal = environment.fileReveal;
    pdfWorkbench.presentations = environment.presentationPDF;
    pdfWorkbench.notifications = environment.notifications;
    // The recorder bundle is moved away here. Code after this line must read the host's own
    // m_recorderServices, as the recovery sweep does, and not the local variable.
    auto host = std::make_unique<DeskToolsHost>(std::move(recorder), environment.appearance,
        environment.pasteboard, std::move(textRecognition), std::move(pdfWorkbench), environment.digests,
        environment.windowActivation.get());
    // The shelf window follows the store's appearance and reveals in its
    // file manager, as the notch's shelf does.
    host->fileShelf().session = {&store.appearance(), &store.fileReveal()};
    // The launch clears what recovery writes killed midway left behind.
    VideoEditModel::sweepRecoveryFolder(host->m_recorderServices.editor);
    // Without a script model no reader is built, and pasteScript and showTeleprompter show the
    // "not available yet" note instead.
    if (environment.teleprompter)
        host->buildTeleprompter(environment, *environment.teleprompter, store);
    return host;
}

// Makes the controllers in dependency order. The recorder services are stored and no recorder
// window is made yet; following the session comes last, because its first check may create that
// window at once.
DeskToolsHost::DeskToolsHost(RecorderWindowController::Services recorder, SystemAppearance* appearance,
    Pasteboard* pasteboard, TextRecognitionServices textRecognition, PDFWorkbenchServices pdfWorkbench,
    MessageDigests* digests, WindowActivation* activation)
    : m_windowActivation(activation)
    , m_recorderServices(std::move(recorder))
    , m_localUtilities(std::make_unique<LocalUtilityWindowController>(appearance, pasteboard, digests, activation))
    , m_fileShelf(std::make_unique<FileShelfWindowController>())
{
    m_fileShelf->activation = activation;
    // An appearance set in the bundle wins over the constructor's argument, which only fills a
    // gap. If both are null, buildTextRecognition makes one in memory.
    if (!textRecognition.appearance)
        textRecognition.appearance = appearance;
    // Read before the bundle is moved into buildTextRecognition, because the PDF workbench needs
    // the same pointer afterwards.
    OverlayPrivacyController* privacy = textRecognition.privacy;
    if (privacy)
        m_fileShelf->registerWindow = [privacy](QWidget* window) { privacy->registerWindow(window); };
    buildTextRecognition(std::move(textRecognition), pasteboard);
    // Text recognition made an appearance of its own when none was given.
    buildPDFWorkbench(pdfWorkbench, appearance ? appearance : m_ownAppearance.get(), privacy);
    followRecordingSession();
}

// Waits for a reason to make the recorder window without making it in advance. The check runs on
// two signals and once immediately, so a take already in progress when the host is built is not
// overlooked.
void DeskToolsHost::followRecordingSession()
{
    RecordingSession* session = m_recorderServices.session;
    Q_ASSERT(session);
    // A bare object that serves as the connections' context: destroying it cuts both connections
    // at once, which is how recorder() and releaseRecorder() end the watch.
    m_recordingWatch = std::make_unique<QObject>();
    // A take started elsewhere (the notch, the script reader) and a saved
    // recording are the window's to follow; a quit with neither leaves it
    // unmade.
    const auto check = [this, session] {
        // For example, an idle session without a saved recording does nothing, while an idle
        // session with an original URL does create the window's controller. It is created here but
        // not shown.
        if (session->phase() != RecordingPhase::idle || session->originalURL())
            recorder();
    };
    QObject::connect(session, &RecordingSession::phaseChanged, m_recordingWatch.get(), check);
    QObject::connect(session, &RecordingSession::changed, m_recordingWatch.get(), check);
    check();
}

// Makes the controller on the first call and returns the same one afterwards. It must not be
// called once releaseRecorder has run, since there is then no controller to refer to; showRecorder
// checks the flag first for that reason.
RecorderWindowController& DeskToolsHost::recorder()
{
    if (!m_recorder && !m_recorderReleased) {
        // From here on the controller follows the session itself.
        m_recordingWatch.reset();
        m_recorder = std::make_unique<RecorderWindowController>(m_recorderServices);
    }
    Q_ASSERT(m_recorder);
    return *m_recorder;
}

// Fills the gaps in its own copy of the services, then builds the workbench and, on top of it, the
// presentation tool. The appearance must not be null, because the presentation window takes it by
// reference.
void DeskToolsHost::buildPDFWorkbench(PDFWorkbenchServices services, SystemAppearance* appearance,
                                      OverlayPrivacyController* privacy)
{
    // The engine and renderer are settled before the model is made, as it is constructed from
    // references to them. Fallbacks live in members, so they outlast this function's local bundle.
    if (!services.engine) {
        m_ownPdfEngine = std::make_unique<MemoryPdfDocumentEngine>();
        services.engine = m_ownPdfEngine.get();
    }
    if (!services.renderer) {
        m_ownPdfRenderer = std::make_unique<MemoryPdfPageRenderer>();
        services.renderer = m_ownPdfRenderer.get();
    }
    if (!services.panels) {
        m_ownPdfPanels = std::make_unique<PDFWorkbenchFileDialogPanels>();
        services.panels = m_ownPdfPanels.get();
    }
    m_pdfModel = std::make_unique<PDFWorkbenchModel>(*services.engine, *services.renderer);
    PDFWorkbenchWindowController::Environment environment;
    environment.appearance = appearance;
    environment.panels = services.panels;
    environment.reveal = services.reveal;
    environment.activation = m_windowActivation;
    if (privacy)
        environment.presentationMode = [privacy] { return privacy->presentationMode(); };
    m_pdfWorkbench = std::make_unique<PDFWorkbenchWindowController>(*m_pdfModel, std::move(environment));
    if (!services.presentations) {
        // An environment with nothing but the PDF engine set. It is the same engine the workbench
        // uses, whether given or the in-memory one.
        PresentationPDFService::Environment none;
        none.pdfEngine = services.engine;
        m_ownPresentationService = std::make_unique<PresentationPDFService>(std::move(none));
        services.presentations = m_ownPresentationService.get();
    }
    // The presentation model reaches the workbench through these three callbacks alone. They
    // capture plain pointers to the model and the window made above, so both must exist before
    // this point and must outlive the presentation model.
    PresentationPDFWorkbench workbench;
    workbench.isBusy = [model = m_pdfModel.get()] { return model->isBusy(); };
    workbench.show = [window = m_pdfWorkbench.get()] { window->show(); };
    workbench.importFiles = [model = m_pdfModel.get()](const QList<QUrl>& urls) { model->importFiles(urls); };
    m_presentationModel =
        std::make_unique<PresentationPDFModel>(*services.presentations, std::move(workbench), services.notifications);
    m_presentationPanels = std::make_unique<PresentationPDFFileDialogPanels>();
    m_presentationPDF = std::make_unique<PresentationPDFWindowController>(*m_presentationModel, *appearance,
                                                                          *m_presentationPanels, m_windowActivation);
}

// Fills missing services, settles the capture permission, and then enables the recognizers step by
// step: files need the recognition service, full-screen capture also needs a screen, and selecting
// an area needs keyboard focus on top of both. A recognizer whose needs are not met stays unset in
// the operations.
void DeskToolsHost::buildTextRecognition(TextRecognitionServices services, Pasteboard* pasteboard)
{
    if (!services.notifications) {
        m_ownNotifications = std::make_unique<AppNotifications>();
        services.notifications = m_ownNotifications.get();
    }
    if (!services.handoff) {
        m_ownHandoff = std::make_unique<PermissionSettingsHandoff>();
        services.handoff = m_ownHandoff.get();
    }
    // The in-memory pasteboard replaces the local pointer, so the model and the window below share
    // the same one.
    if (!pasteboard) {
        m_ownPasteboard = std::make_unique<MemoryPasteboard>();
        pasteboard = m_ownPasteboard.get();
    }
    // This member is also what the constructor passes to the PDF workbench when it was given no
    // appearance, so this step must come before buildPDFWorkbench.
    if (!services.appearance) {
        m_ownAppearance = std::make_unique<MemorySystemAppearance>();
        services.appearance = m_ownAppearance.get();
    }
    // The capture source is made in this branch only, and its presence is what later code tests to
    // learn whether there is a screen to capture.
    if (services.screen) {
        m_ocrPermission =
            std::make_unique<ScreenCapturePermission>(*services.handoff, *services.notifications, services.screen);
        m_ocrCaptureSource = std::make_unique<ScreenOCRCaptureSource>(*services.screen);
    } else {
        // No display: nothing can be captured, and the window says so.
        m_ocrPermission = std::make_unique<ScreenCapturePermission>(
            *services.handoff, *services.notifications, [](std::function<void(bool)> answer) { answer(false); },
            [](std::function<void(std::optional<ScreenCaptureError>)> done) {
                // Attempting a capture reports the no-display error, while the access question
                // above is answered with false.
                done(ScreenCaptureError{ScreenCaptureError::platformDomain, ScreenCaptureError::noDisplayCode});
            });
    }

    OCRModel::Operations operations;
    // Without a recognition service the window and its model are still built, but with no
    // recognizer and no preparation step.
    if (services.service) {
        operations.recognizer = OCRModel::serviceRecognizer(*services.service);
        operations.prepare = OCRModel::servicePreparation(*services.service);
        if (m_ocrCaptureSource) {
            // The dock, the notch and the other registered floating windows
            // stay on screen during a capture; their labels are not the
            // screen's text.
            std::function<QList<quint32>()> ownWindows;
            // The list of windows is fetched when it is needed, so windows registered after this
            // point are included. Without a privacy controller the function stays empty.
            if (OverlayPrivacyController* privacy = services.privacy)
                ownWindows = [privacy] { return privacy->registeredNativeWindows(); };
            m_ocrScreenCapture =
                std::make_unique<OCRScreenCapture>(*m_ocrCaptureSource, *services.service, std::move(ownWindows));
            operations.displayRecognizer = OCRModel::screenRecognizer(*m_ocrScreenCapture);
            if (services.keyboardFocus) {
                m_ocrKeyboardFocus = services.keyboardFocus;
                WindowCompositing* compositing = services.compositing;
                // The compositor is queried at the time of use, since it can start or stop while
                // the program runs. A null compositing service counts as no compositor.
                m_ocrSelector = std::make_unique<OCRRegionSelector>(*m_ocrCaptureSource, *m_ocrKeyboardFocus,
                    [compositing] { return compositing && compositing->compositorRunning(); });
                OCRRegionSelector* selector = m_ocrSelector.get();
                operations.regionRecognizer = OCRModel::regionRecognizer(*m_ocrScreenCapture,
                    [selector](OCRModel::Cancellation cancellation,
                        std::function<void(OCROutcome<OCRScreenSelection>)> chosen) {
                        selector->select(std::move(cancellation), std::move(chosen));
                    });
            }
        }
    }
    // Set with or without a recognition service, because m_ocrPermission exists in both branches
    // above.
    operations.screenAccess = OCRModel::permissionAccess(*m_ocrPermission);
    operations.writeText = OCRModel::newFileWriter();
    OverlayPrivacyController* privacy = services.privacy;
    if (privacy)
        operations.presentationMode = [privacy] { return privacy->presentationMode(); };
    m_ocrPanels = std::make_unique<OCRFileDialogPanels>();
    // The permission, pasteboard and panels are passed by reference, so they are created before
    // the model.
    m_ocrModel = std::make_unique<OCRModel>(*m_ocrPermission, *pasteboard, *m_ocrPanels, std::move(operations));

    OCRWindowController::Environment environment;
    environment.pasteboard = pasteboard;
    environment.notifications = services.notifications;
    environment.session = services.session;
    environment.activation = m_windowActivation;
    if (privacy) {
        environment.presentationMode = [privacy] { return privacy->presentationMode(); };
        environment.registerWindow = [privacy](QWidget* window) { privacy->registerWindow(window); };
    }
    if (NotchPreferences* notch = services.notchPreferences)
        environment.notchShowsFeedback = [notch] { return notch->enabled(); };
    // Without a capture source the callback stays unset, as there are no displays to choose from.
    if (OCRCaptureSource* source = m_ocrCaptureSource.get()) {
        environment.displayUnderPointer = [source]() -> std::optional<OCRDisplayTarget> {
            const QList<OCRDisplayTarget> displays = source->currentDisplays();
            // Finds the capture source's ID for Qt's primary screen by matching names. With
            // displays 7 "HDMI-1" and 9 "DP-1" and a primary screen named "DP-1", mainID becomes
            // 9. If no name matches, or there is no primary screen, it stays empty, and select
            // receives it that way.
            std::optional<quint32> mainID;
            if (const QScreen* primary = QGuiApplication::primaryScreen()) {
                for (const OCRDisplayTarget& display : displays) {
                    if (display.name == primary->name())
                        mainID = display.id;
                }
            }
            return OCRDisplayTarget::select(displays, QCursor::pos(), mainID);
        };
    }
    SystemAppearance* appearance = services.appearance;
    ScreenCapturePermission* permission = m_ocrPermission.get();
    // The view is made when the controller asks for it. The captured appearance and permission
    // therefore have to outlive the controller, unlike the local services bundle.
    environment.makeContent = [appearance, permission](OCRModel& model, std::function<void()> capture) {
        return new OCRView(model, *permission, std::move(capture), *appearance, true);
    };
    // The window controller refers to the model, so it is made after it. The connection below uses
    // the controller as receiver and ends when the controller is destroyed.
    m_textRecognition = std::make_unique<OCRWindowController>(*m_ocrModel, std::move(environment));
    if (privacy)
        QObject::connect(privacy, &OverlayPrivacyController::presentationModeChanged, m_textRecognition.get(),
                         &OCRWindowController::presentationModeChanged);
}

// The controllers go in the reverse order of their making: the File shelf's
// window first, the recorder last.
DeskToolsHost::~DeskToolsHost() = default;

// After the release this does nothing, so a late request during shutdown does not bring the window
// back.
void DeskToolsHost::showRecorder()
{
    if (!m_recorderReleased)
        recorder().show();
}

// Destroys the recorder window for good. The flag is set and the watch cut before the controller
// goes, so a session signal sent during its destruction cannot lead back into recorder() and ask
// for a new one.
void DeskToolsHost::releaseRecorder()
{
    m_recorderReleased = true;
    m_recordingWatch.reset();
    m_recorder.reset();
}

// The answer may arrive before this returns: with no recorder made there is nothing to ask about,
// and it is called at once with true. Otherwise the recorder's controller takes over the callback.
void DeskToolsHost::confirmRecorderQuit(std::function<void(bool)> answer)
{
    if (!m_recorder) {
        answer(true);
        return;
    }
    m_recorder->confirmQuit(std::move(answer));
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
    // The tool's name starts the sentence, so callers pass it capitalised: "The script reader"
    // gives "The script reader is not available yet."
    m_notAvailable->setText(tool + QStringLiteral(" is not available yet."));
    m_notAvailable->show();
    // The box may already be open behind other windows, where showing it again would not bring it
    // forward.
    m_notAvailable->raise();
}

// No null check is needed here or in the two capture methods: the constructor makes this
// controller unconditionally.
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

// Called by forShell once the host exists, and only with a script model. The window itself is made
// later, through the makeWindow callback.
void DeskToolsHost::buildTeleprompter(const AppDelegateEnvironment& environment, TeleprompterModel& scriptReader,
                                      DockStore& store)
{
    ScriptModelStore* models = environment.voiceModels;
    if (!models) {
        // This fallback needs the environment's defaults, which must not be null when no model
        // store is given.
        m_ownScriptModels = std::make_unique<ScriptModelStore>(*environment.defaults);
        models = m_ownScriptModels.get();
    }
    SystemAppearance* appearance = environment.appearance;
    if (!appearance) {
        // An appearance made for text recognition is reused, not replaced. The windows built in
        // the constructor still refer to it, and a new object in this member would destroy the one
        // they use.
        if (!m_ownAppearance)
            m_ownAppearance = std::make_unique<MemorySystemAppearance>();
        appearance = m_ownAppearance.get();
    }
    OverlayPrivacyController* privacy = environment.overlayPrivacy;
    TeleprompterModel* model = &scriptReader;
    NotchPreferences* notch = &store.notchPreferences();
    // Taken from the store, so the reader's notices and the notch action below go through the same
    // notifications.
    AppNotifications* notifications = &store.notifications();
    TeleprompterWindowController::Environment reader;
    reader.model = model;
    reader.notifications = notifications;
    reader.pasteboard = environment.pasteboard;
    reader.pdf = environment.pdfRenderer;
    // Set even without a privacy controller, in which case it answers false. The text recognition
    // and PDF windows instead leave their callback unset.
    reader.presentationMode = [privacy] { return privacy && privacy->presentationMode(); };
    reader.openReader = [notch, notifications] { NotchActions::open(NotchActivity::script, *notch, *notifications); };
    WindowActivation* activation = environment.windowActivation.get();
    // Runs when the controller wants its editor window, possibly long after this function has
    // returned. It captures pointers by value and none of the local variables by reference.
    reader.makeWindow = [this, model, models, appearance, privacy, activation](std::function<void()> read,
                                                                              std::function<void()> closed) {
        TeleprompterEditorWindow::Parts parts;
        parts.model = model;
        parts.models = models;
        parts.appearance = appearance;
        parts.read = std::move(read);
        parts.closed = std::move(closed);
        // Goes through the member at the time of the call, because m_teleprompter is assigned only
        // after this lambda has been created. The captured host must still exist then.
        parts.importScript = [this] { m_teleprompter->importScript(); };
        parts.activation = activation;
        if (privacy)
            parts.registerWindow = [privacy](QWidget* window) { privacy->registerWindow(window); };
        return std::unique_ptr<ScriptEditorWindow>(std::make_unique<TeleprompterEditorWindow>(std::move(parts)));
    };
    m_teleprompter = std::make_unique<TeleprompterWindowController>(std::move(reader));
}

void DeskToolsHost::pasteScript()
{
    if (m_teleprompter)
        m_teleprompter->pasteAndRead();
    else
        sayNotAvailable(QStringLiteral("The script reader"));
}

void DeskToolsHost::showTeleprompter(bool models)
{
    if (m_teleprompter)
        m_teleprompter->show(models);
    else
        sayNotAvailable(QStringLiteral("The script reader"));
}

// Does nothing until setClipboardHistory has supplied a controller; unlike the script reader, it
// shows no note.
void DeskToolsHost::showClipboardHistory()
{
    if (m_clipboardHistory)
        m_clipboardHistory->show();
}

// Takes ownership and destroys any controller set earlier. Passing null turns showClipboardHistory
// back into a call without effect.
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

// This and the similar busy and accept methods let callers use a tool's model without opening its
// window.
bool DeskToolsHost::presentationPDFBusy() const
{
    return m_presentationPDF->model().isBusy();
}

bool DeskToolsHost::presentationPDFAccept(const QList<QUrl>& urls)
{
    return m_presentationPDF->model().accept(urls);
}

bool DeskToolsHost::textRecognitionBusy() const
{
    return m_textRecognition->model().isBusy();
}

bool DeskToolsHost::textRecognitionAccept(const QList<QUrl>& urls)
{
    return m_textRecognition->model().accept(urls);
}

bool DeskToolsHost::pdfWorkbenchBusy() const
{
    return m_pdfWorkbench->model().isBusy();
}

// Hands the files to the model without showing the workbench; a caller that wants the window
// visible calls showPDFWorkbench as well.
void DeskToolsHost::pdfWorkbenchImport(const QList<QUrl>& urls)
{
    m_pdfWorkbench->model().importFiles(urls);
}

} // namespace pierlane
