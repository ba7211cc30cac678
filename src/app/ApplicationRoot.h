#pragma once

// The application's composition root: built once by the shell's start-up, it
// owns the platform backends the session uses and the process-wide services,
// and hands each to what needs it through constructors. Nothing else in the
// program keeps a process-wide instance of a service or a backend. Tests
// build the same object over in-memory backends.
//
// It outlives everything it hands out: the delegate it builds is the first
// thing it destroys, so the delegate's ordered shutdown still runs while
// every service is alive.

#include "app/AppDelegate.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>
#include <optional>

namespace pierlane {

class LaunchPreparation;
class DesktopEntryScan;
class AgentBotAvatarCache;
class AudioOutput;
class PdfDocumentEngine;
class PdfPageRenderer;
class MediaAssetReader;
class MediaAudioTimeStretch;
class RecorderCaptionService;
class RecorderTextAnalysis;
class CameraCapture;
class CaptureDevices;
class PointerSampler;
class RecordingSavePanel;
class MediaFileEncoder;
class ScreenFrameStreams;
class SoundInput;
class ScriptModelSecurity;
class ScriptModelStore;
class ScriptVoiceService;
class SpeechRecognizer;
class StreamingSpeechRecognizer;
class OCRService;
class TextRecognizer;
class FileConversionService;
class PresentationWordService;
class NotchFileThumbnailDecoder;
class PresentationPDFService;
class FileConversionPanels;
class ImageCodec;
class ImageCodecs;
class PdfPageRenderer;
class AppNotifications;
class AppWindowAccess;
class DefaultApplications;
class DockMotionTrace;
class DockWindowRole;
class FeedbackDiagnostics;
class FeedbackLogBuffer;
class DesktopUrlOpener;
class X11EwmhAtoms;
class FileReveal;
class FloatingPanelRole;
class Keychain;
class ListeningPorts;
class ReadOnlyDatabases;
class WebSocketClients;
class MessageDigests;
class SignatureVerifier;
class UncompositedWindows;
class WindowCompositing;
class Workspace;
class ClipboardManagerService;
class ClipboardManagerThumbnailDecoder;
class NotchPreferences;
class OverlayPrivacyController;
class PermissionSettingsHandoff;
struct SettingsPrograms;
class Pasteboard;
class QuickNoteStore;
class SessionState;
class SystemAppearance;
class SystemDockManager;
class SystemDockOperations;
class TeleprompterModel;
class UpdateService;
class UserDefaults;

class ApplicationRoot {
public:
    // What the root is built over.
    struct Backends {
        // Made and destroyed where the owned types are complete.
        Backends();
        ~Backends();
        Backends(Backends&&) noexcept;
        Backends& operator=(Backends&&) noexcept;

        // The user's preferences for the session (the INI file in the
        // configuration folder); absent: held in memory. Everything the root
        // builds reads and writes these, the delegate's `defaults` included.
        std::unique_ptr<UserDefaults> defaults;
        // The backends the delegate takes; the services below are filled in
        // by the root.
        AppDelegateEnvironment delegate;
        // The login session: the clipboard history pauses with it and the
        // workspace passes on its notices around a sleep; it outlives both.
        // Absent: none, and the workspace given here hears of no sleep.
        std::unique_ptr<SessionState> loginSession;
        // The installed desktop entries the permission guides look their
        // settings programs up in; absent: none is installed.
        std::shared_ptr<const DesktopEntryScan> installedApplications;
        // The window system the shell, the dock, the notch and the views work
        // through: the session's workspace, the file manager, the compositor,
        // the dock panel's and the floating player's window-manager roles and
        // the access to other applications' windows. Each absent one is an
        // in-memory stand-in: an empty workspace, a reveal that records, a
        // compositing that reports a compositor, a dock role with no window
        // manager to tell, a floating role that records, an empty window
        // access that trusts.
        std::unique_ptr<Workspace> workspace;
        std::unique_ptr<FileReveal> fileReveal;
        // Opens the addresses every part of the shell hands QDesktopServices
        // through the desktop's opener, in the user's home; absent: Qt's own
        // opener, in this process's working folder.
        std::unique_ptr<DesktopUrlOpener> urlOpener;
        std::unique_ptr<WindowCompositing> compositing;
        std::unique_ptr<DockWindowRole> dockWindowRole;
        std::unique_ptr<FloatingPanelRole> floatingPanelRole;
        std::shared_ptr<AppWindowAccess> windowAccess;
        // Where connectors keep their tokens (the session's keyring, outliving
        // the delegate); absent: no token is kept.
        std::unique_ptr<Keychain> keychain;
        // The registry of floating windows for capture privacy, with the
        // presentation mode the clipboard history pauses with; absent: one
        // over the delegate's user defaults.
        std::unique_ptr<OverlayPrivacyController> overlayPrivacy;
        // The script reader presentation mode pauses; absent: one over the
        // root's user defaults.
        std::unique_ptr<TeleprompterModel> teleprompter;
        // Dark or light and the accessibility settings; absent: an in-memory
        // source with every setting off.
        std::unique_ptr<SystemAppearance> appearance;
        // The desktop's file manager, browser, editor, terminal and calendar
        // (its association files); absent: the GNOME desktop's entries.
        std::unique_ptr<DefaultApplications> defaultApplications;
        // What hides and restores the system Dock. Required.
        std::unique_ptr<SystemDockOperations> systemDockOperations;
        // The clipboard history with the pasteboard it watches (outliving
        // it); absent: an inert history (off, nothing saved, no pasteboard to
        // watch).
        std::unique_ptr<Pasteboard> clipboardPasteboard;
        std::unique_ptr<ClipboardManagerService> clipboard;
        // What the recorder's takes capture through: the display's frame
        // streams, the sound server's live streams, the MP4 encoder of the
        // takes and the webcam files, the camera and the device lists. Each
        // absent one is the recorder's in-memory stand-in.
        std::unique_ptr<ScreenFrameStreams> screenFrames;
        std::unique_ptr<SoundInput> soundInput;
        std::unique_ptr<MediaFileEncoder> mediaEncoder;
        std::unique_ptr<CameraCapture> camera;
        std::unique_ptr<CaptureDevices> captureDevices;
        // What reads the text on screen in a recording's frames; absent:
        // none is read.
        std::unique_ptr<TextRecognizer> textRecognizer;
        // A fresh reader of the pointer for each take that follows or
        // records it; absent: takes record no pointer motion.
        std::function<std::unique_ptr<PointerSampler>()> makePointerSampler;
        // What the editor's generated captions hear speech through; absent:
        // an in-memory recogniser that knows no language.
        std::unique_ptr<SpeechRecognizer> speechRecognizer;
        // What voice following hears speech through; absent: a scripted
        // recogniser that hears nothing.
        std::unique_ptr<StreamingSpeechRecognizer> streamingRecognizer;
        // What the PDF workbench reads, assembles and draws PDFs with; each
        // absent one is the in-memory stand-in that reads no real PDF.
        std::unique_ptr<PdfDocumentEngine> pdfEngine;
        std::unique_ptr<PdfPageRenderer> pdfRenderer;
        // Asks where a take started from the recorder window is saved;
        // absent: such a start ends as cancelled.
        std::unique_ptr<RecordingSavePanel> recordingSavePanel;
        // The converter's open and save panels; absent: none is shown.
        std::unique_ptr<FileConversionPanels> conversionPanels;
        // The shelf's Word outline export's save panel, apart from the
        // converter's; absent: no outline export starts.
        std::unique_ptr<FileConversionPanels> documentExportPanels;
        // What the recorder's editor opens and plays recordings through: the
        // media reader, the sound's time stretch and the sound output. Each
        // absent one is the delegate's in-memory stand-in (none for the
        // output: a silent preview).
        std::unique_ptr<MediaAssetReader> mediaReader;
        std::unique_ptr<MediaAudioTimeStretch> audioTimeStretch;
        std::unique_ptr<AudioOutput> audioOutput;
        // The image codecs beyond Qt's plugins (HEIC, JPEG 2000, GIF
        // writing) that the one image front asks first, and what draws PDF
        // pages for the converter and the workbench. Absent: Qt's plugins
        // alone, and a renderer that knows no PDF (each one malformed).
        std::vector<std::unique_ptr<ImageCodec>> imageCodecs;
        std::unique_ptr<PdfPageRenderer> pdfPages;
        // What the Local utilities' checksum hashes with; absent: Qt's own
        // digests.
        std::unique_ptr<MessageDigests> digests;
        // The update settings (the build's for the application; absent:
        // updates are not configured) and what checks the feed's signature.
        QVariantMap updateSettings;
        std::unique_ptr<SignatureVerifier> signatureVerifier;
        // The office suite presentations are exported to PDF with (an
        // absolute path); empty: none, and every export fails as unavailable.
        QString presentationOffice;
    };

    // What the local agent host (T3 Code) of a home folder is reached
    // through.
    struct AgentHost {
        // The home folder the agents' logs and the host's database lie under,
        // and the environment that names other places for the logs.
        QString home;
        QHash<QString, QString> environment;
        // The host's database, read afresh by every poll and by each reply's
        // check of its thread.
        std::shared_ptr<ReadOnlyDatabases> databases;
        // What each reply is sent over, one connection a reply.
        std::shared_ptr<WebSocketClients> sockets;
        // Who holds each loopback port: a token goes only to a listener of
        // this user.
        std::shared_ptr<ListeningPorts> ports;
        // Where the pairing's credential is kept; it outlives the delegate.
        // Required.
        Keychain* keychain = nullptr;
    };

    // The session's real backends and services, for the normal launch. Call
    // with the application object made. What `preparation` has begun reading
    // (the default applications, the installed applications) goes to the
    // backends that need it; without one, each reads its own.
    static Backends sessionBackends(LaunchPreparation* preparation = nullptr);
    // Only what the desk tools' and the recorder's windows work with of the
    // session, for a process that opens them without the dock: no clipboard
    // history, no keyring, no agent host, no workspace or login session.
    // Call with the application object made.
    static Backends toolBackends();
    // Fills in the recorder's backends of the session: the frame streams of
    // the X display `display` (empty: $DISPLAY; none: no screen to record)
    // and the sound, encoder, camera and device backends through the modules
    // in `moduleFolders` (empty: the executable's folder), and the take's
    // save panel (a Qt file dialog).
    static void addRecordingBackends(Backends& backends, const std::optional<QString>& display,
                                     const QStringList& moduleFolders = {});
    // The delegate's share of the session's backends, over `defaults` (which
    // the caller owns): sessionBackends() starts from it.
    // `atoms`: the EWMH atoms the session's root connections share (none:
    // each reads its own).
    static AppDelegateEnvironment sessionDelegateBackends(UserDefaults& defaults,
                                                          std::shared_ptr<X11EwmhAtoms> atoms = {});
    // Only what the desk tools' windows work with of the session (the
    // screen, the permission answers, the keyboard's hand-back), for a
    // process that opens them without the dock: toolBackends() and
    // sessionDelegateBackends() start from it.
    static AppDelegateEnvironment toolDelegateBackends(UserDefaults& defaults);
    // Preferences kept in the file at `path` (created when first written),
    // the same backend as the user's own defaults: a suite of its own for a
    // developer mode.
    static std::unique_ptr<UserDefaults> defaultsFile(const QString& path);
    // Hands the delegate of `backends` the agents' activity (their logs and
    // the host's threads) and the replies to the host's threads, through
    // `host` and the delegate's HTTP exchanges.
    static void addAgentHost(Backends& backends, AgentHost host);
    // Hands `environment` the focus timer's end notices through the
    // desktop's notification service on the session bus, scheduled only by
    // a copy that reaches that bus.
    static void addFocusNotices(AppDelegateEnvironment& environment);

    explicit ApplicationRoot(Backends backends);
    ~ApplicationRoot();
    ApplicationRoot(const ApplicationRoot&) = delete;
    ApplicationRoot& operator=(const ApplicationRoot&) = delete;

    AppNotifications& notifications() const { return *m_notifications; }
    // The diagnostic log a feedback report attaches, and the dock's motion
    // trace that writes into it (and into the file "--trace-dock" names
    // among the delegate's arguments).
    FeedbackLogBuffer& feedbackLog() const { return *m_feedbackLog; }
    // The reports the Feedback page builds from that log.
    FeedbackDiagnostics& feedbackDiagnostics() const { return *m_feedbackDiagnostics; }
    DockMotionTrace& motionTrace() const { return *m_motionTrace; }
    Workspace& workspace() const { return *m_workspace; }
    FileReveal& fileReveal() const { return *m_fileReveal; }
    WindowCompositing& compositing() const { return *m_compositing; }
    DockWindowRole& dockWindowRole() const { return *m_dockWindowRole; }
    FloatingPanelRole& floatingPanelRole() const { return *m_floatingPanelRole; }
    const std::shared_ptr<AppWindowAccess>& windowAccess() const { return m_windowAccess; }
    UserDefaults& defaults() const { return *m_defaults; }
    OverlayPrivacyController& overlayPrivacy() const { return *m_overlayPrivacy; }
    PermissionSettingsHandoff& permissionHandoff() const { return *m_permissionHandoff; }
    SystemAppearance& appearance() const { return *m_appearance; }
    SystemDockManager& systemDock() const { return *m_systemDock; }
    ClipboardManagerService& clipboard() const { return *m_clipboard; }
    ClipboardManagerThumbnailDecoder& thumbnailDecoder() const { return *m_thumbnailDecoder; }
    AgentBotAvatarCache& agentAvatars() const { return *m_agentAvatars; }
    UpdateService& updates() const { return *m_updates; }
    NotchPreferences& notchPreferences() const { return *m_notchPreferences; }
    QuickNoteStore& quickNotes() const { return *m_quickNotes; }
    SpeechRecognizer& speechRecognizer() const { return *m_speechRecognizer; }
    TeleprompterModel& teleprompter() const { return *m_teleprompter; }
    // Voice following: the model files' checker, the voice model store and
    // the voice source the script reader listens through.
    ScriptModelStore& voiceModels() const { return *m_voiceModels; }
    ScriptVoiceService& voice() const { return *m_voice; }
    // The one image front (decoding for the converter and text recognition,
    // encoding for the converter), the PDF pages, and the one conversion
    // service every surface and workflow queues its copies on.
    const ImageCodecs& imageCodecs() const { return *m_imageCodecs; }
    PdfPageRenderer& pdfPages() const { return *m_pdfPages; }
    FileConversionService& conversion() const { return *m_conversion; }
    // The one queue that turns a presentation's slide text into a Word
    // outline, for the notch shelf's export.
    PresentationWordService& presentationWord() const { return *m_presentationWord; }
    // The one presentation export service, over the PDF engine.
    PresentationPDFService& presentationPDF() const { return *m_presentationPDF; }

    // The backends and services the delegate is built over.
    AppDelegateEnvironment& delegateEnvironment() { return m_environment; }

    // Builds the delegate over the root's backends and services (once).
    AppDelegate& buildDelegate(QObject* parent = nullptr);
    AppDelegate* delegate() const { return m_delegate.get(); }
    // Destroys the delegate ahead of the root (tests that build it again).
    void destroyDelegate();

private:
    // Fills in what both sets above share, over `backends.defaults`.
    static void addToolBackends(Backends& backends);
    // How the permission guides' targets open: settings programs from
    // `installed` through the workspace, folders in the file manager, rows
    // in our settings window.
    SettingsPrograms settingsPrograms(std::shared_ptr<const DesktopEntryScan> installed);

    // Declared in the order they are built; destroyed in reverse, the
    // delegate first.
    std::unique_ptr<AppNotifications> m_notifications;
    std::unique_ptr<FeedbackLogBuffer> m_feedbackLog;
    std::unique_ptr<FeedbackDiagnostics> m_feedbackDiagnostics;
    std::unique_ptr<DockMotionTrace> m_motionTrace;
    std::unique_ptr<SessionState> m_loginSession;
    std::unique_ptr<Workspace> m_workspace;
    std::unique_ptr<FileReveal> m_fileReveal;
    std::unique_ptr<DesktopUrlOpener> m_urlOpener;
    std::unique_ptr<WindowCompositing> m_compositing;
    // Cuts our translucent windows to what they draw while no compositor runs.
    std::unique_ptr<UncompositedWindows> m_uncompositedWindows;
    std::unique_ptr<DockWindowRole> m_dockWindowRole;
    std::unique_ptr<FloatingPanelRole> m_floatingPanelRole;
    std::shared_ptr<AppWindowAccess> m_windowAccess;
    std::unique_ptr<Keychain> m_keychain;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<TeleprompterModel> m_teleprompter;
    std::unique_ptr<OverlayPrivacyController> m_overlayPrivacy;
    std::unique_ptr<PermissionSettingsHandoff> m_permissionHandoff;
    std::unique_ptr<SystemAppearance> m_appearance;
    std::unique_ptr<DefaultApplications> m_defaultApplications;
    std::unique_ptr<SystemDockManager> m_systemDock;
    std::unique_ptr<Pasteboard> m_clipboardPasteboard;
    std::unique_ptr<ClipboardManagerService> m_clipboard;
    std::unique_ptr<ClipboardManagerThumbnailDecoder> m_thumbnailDecoder;
    std::unique_ptr<AgentBotAvatarCache> m_agentAvatars;
    // The update check verifies its feed through it.
    std::unique_ptr<SignatureVerifier> m_signatureVerifier;
    std::unique_ptr<UpdateService> m_updates;
    std::unique_ptr<NotchPreferences> m_notchPreferences;
    std::unique_ptr<QuickNoteStore> m_quickNotes;
    std::unique_ptr<ScreenFrameStreams> m_screenFrames;
    std::unique_ptr<SoundInput> m_soundInput;
    std::unique_ptr<MediaFileEncoder> m_mediaEncoder;
    std::unique_ptr<CameraCapture> m_camera;
    std::unique_ptr<CaptureDevices> m_captureDevices;
    // The image front and the PDF pages outlive the services that decode
    // through them (the conversion service, text recognition's).
    std::vector<std::unique_ptr<ImageCodec>> m_imageCodecList;
    std::unique_ptr<PdfPageRenderer> m_pdfPages;
    std::unique_ptr<ImageCodecs> m_imageCodecs;
    std::unique_ptr<FileConversionService> m_conversion;
    std::unique_ptr<PresentationWordService> m_presentationWord;
    std::unique_ptr<TextRecognizer> m_textRecognizer;
    std::unique_ptr<OCRService> m_ocrService;
    std::unique_ptr<MessageDigests> m_digests;
    std::function<std::unique_ptr<PointerSampler>()> m_makePointerSampler;
    std::unique_ptr<SpeechRecognizer> m_speechRecognizer;
    std::unique_ptr<StreamingSpeechRecognizer> m_streamingRecognizer;
    std::shared_ptr<const ScriptModelSecurity> m_modelSecurity;
    std::unique_ptr<ScriptModelStore> m_voiceModels;
    std::unique_ptr<ScriptVoiceService> m_voice;
    std::unique_ptr<PdfDocumentEngine> m_pdfEngine;
    std::unique_ptr<PdfPageRenderer> m_pdfRenderer;
    std::unique_ptr<PresentationPDFService> m_presentationPDF;
    std::unique_ptr<RecordingSavePanel> m_recordingSavePanel;
    std::unique_ptr<FileConversionPanels> m_conversionPanels;
    std::unique_ptr<FileConversionPanels> m_documentExportPanels;
    // Draws through the PDF pages above, so it goes first.
    std::unique_ptr<NotchFileThumbnailDecoder> m_fileThumbnails;
    std::unique_ptr<MediaAssetReader> m_mediaReader;
    std::unique_ptr<MediaAudioTimeStretch> m_audioTimeStretch;
    std::unique_ptr<AudioOutput> m_audioOutput;
    // The editor's captions over the reader and the speech recogniser, and
    // its text scan over the reader and the text recogniser (none without
    // one, or without a reader).
    std::unique_ptr<RecorderCaptionService> m_captionService;
    std::unique_ptr<RecorderTextAnalysis> m_textAnalysis;
    AppDelegateEnvironment m_environment;
    std::unique_ptr<AppDelegate> m_delegate;
};

} // namespace pierlane
