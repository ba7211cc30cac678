#pragma once

// The application's delegate: owns the store and every long-lived controller
// of the shell, builds the shell once the event loop runs, keeps the dock
// panel laid out, answers the status menu, and quits in two stages (a
// deferred decision that lets a recording finish and gives the screen edge
// back to the system Dock, then an ordered shutdown with a final save).
// Everything here runs on the main thread.

#include "agents/TokenUsageSnapshot.h"
#include "app/FloatingDockPanel.h"
#include "dock/model/DeskTools.h"
#include "dock/model/DockContentTarget.h"
#include "dock/services/DockUtilityServices.h"
#include "dock/services/DockAgentServices.h"
#include "dock/services/DockMusicServices.h"
#include "dock/view/DockHostingView.h"
#include "dock/view/DockSurfaceView.h"
#include "music/LyricsService.h"
#include "music/NotchHardware.h"
#include "platform/DirectoryWatcher.h"
#include "platform/Keychain.h"
#include "recorder/capture/RecorderServices.h"
#include "widgets/kit/SettingsPage.h"
#include "widgets/WidgetServices.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QTimer;
class QWidget;
class QWindow;

namespace pierlane {

class FileConversionPanels;
class OpenPanel;
class HttpTransport;
class NetworkPathMonitor;
class ScriptModelStore;
class ScriptVoiceProviding;
class FileConversionService;
class ImageCodecs;

class AgentActivityReading;
class AudioCapture;
class CameraCapture;
class PdfDocumentEngine;
class PresentationPDFConverter;
class PdfPageRenderer;
class MessageDigests;
class CaptureDevices;
class PointerSampler;
class RecordingSavePanel;
class MediaFileEncoder;
class ScreenFrameStreams;
class SoundInput;
class OCRService;
class TextRecognizer;
class AgentReplyConnector;
class AgentBotAvatarCache;
class AppNotifications;
class AppWindowAccess;
class ClientWindowTitles;
class DefaultApplications;
class DockWindowRole;
class FileReveal;
class FloatingPanelRole;
class WindowCompositing;
class SessionState;
class Workspace;
class ClipboardManagerService;
class ClipboardManagerThumbnailDecoder;
class NotchFileThumbnailDecoder;
class PresentationWordService;
class DeskToolsHost;
class DesktopState;
class DesktopWindowPresentation;
class DockMenuTracker;
class DockMotionTrace;
class DockStore;
struct DockStoreEnvironment;
class DockLiveServices;
struct DockLiveServicesEnvironment;
class AudioOutput;
class MediaAssetReader;
class MediaAudioTimeStretch;
class RecorderCaptionService;
class RecorderTextAnalysis;
class VideoEditPanels;
class DockVisibilityController;
class GlobalHotKeys;
class HostStatistics;
class PowerSources;
class ThermalSensors;
class KeyboardMonitor;
class LocationProvider;
class LiveAppExercise;
class LoginItem;
class NativeDockMirror;
class NativeDockPeek;
class NotchPanelController;
class NotchPreferences;
class OverlayPrivacyController;
class PermissionSettingsHandoff;
class QuickNoteStore;
class OCRHotKey;
class OnboardingStageWindow;
class CalendarStore;
class PermissionProvider;
class ScreenCapture;
class PointerMonitor;
class TextFieldKeyboardHandoff;
class DockMessageLine;
class WindowKeyboardFocus;
class WindowActivation;
class WindowStacking;
class WindowOcclusion;
class ProfileSwitcherPanel;
class SettingsNavigation;
class SettingsPageRegistry;
class FeedbackDiagnostics;
class FeedbackLogBuffer;
class Spaces;
class StatusMenu;
class Pasteboard;
class SystemAppearance;
class SystemDock;
class StatusWindowRole;
class SystemDockManager;
class SystemControls;
class SystemTrayWatch;
class TeleprompterModel;
class UpdateService;
class WindowEvents;
class UserDefaults;
class UserNotifications;

// What the delegate takes from the system. The application root chooses the
// session's real backends and owns them; the delegate fills a backend left
// absent with an in-memory stand-in, so tests run without a desktop.
struct AppDelegateEnvironment {
    // The process arguments that carry the launch flags.
    QStringList arguments;
    // The application root's user defaults; absent: the delegate keeps its
    // own in memory.
    UserDefaults* defaults = nullptr;
    SystemDockManager* systemDock = nullptr;          // the application root's; required
    // The application root's clipboard history: the store's utility tick
    // polls it, and the notch's clipboard tab, the clipboard face and the
    // history window show it; absent: the delegate keeps an inert one of its
    // own (off, nothing saved, no pasteboard to watch).
    ClipboardManagerService* clipboard = nullptr;
    // The one decoder of clip thumbnails; absent: the history window keeps its own.
    ClipboardManagerThumbnailDecoder* thumbnailDecoder = nullptr;
    // The application root's agent avatar cache, which the store follows;
    // absent: the store keeps its own.
    AgentBotAvatarCache* agentAvatars = nullptr;
    // The search for the agents' recent session logs, handed to the store's
    // token usage; absent: nothing is found.
    std::function<std::optional<TokenUsageDiscoveryResult>(const std::atomic<bool>* cancelled)> tokenUsageDiscovery =
        nullptr;
    // Where the store's agent activity reads its sessions; absent: no session
    // is found.
    std::shared_ptr<AgentActivityReading> agentActivityReader = nullptr;
    // The local agent host's connector the store's replies go through;
    // absent: no session takes a reply.
    std::shared_ptr<AgentReplyConnector> agentReplyConnector = nullptr;
    // The application root's update service, behind the update items of the
    // menus; absent: the delegate keeps its own.
    UpdateService* updates = nullptr;
    // The application root's feedback reports, which the Feedback page
    // builds; absent: the delegate keeps its own over a log of its own.
    FeedbackDiagnostics* feedbackDiagnostics = nullptr;
    // The application root's notch preferences; absent: the store keeps its
    // own over the user defaults.
    NotchPreferences* notchPreferences = nullptr;
    // The application root's quick note; absent: the delegate keeps its own
    // over the user defaults.
    QuickNoteStore* quickNotes = nullptr;
    // The application root's notification centre, which the store, the
    // views and the controllers post on and listen to; required.
    AppNotifications* notifications = nullptr;
    // The application root's window-system backends; required: the session's
    // workspace (running applications, launches, sleep and wake), the file
    // manager that shows files, the compositor the dock's and the notch's
    // windows are shaped for, the window-manager roles of the dock panel and
    // of the floating player, and the access to other applications' windows.
    Workspace* workspace = nullptr;
    // The application root's login session, which holds off a sleep while
    // a take is saved; absent: sleep is not held off.
    SessionState* loginSession = nullptr;
    FileReveal* fileReveal = nullptr;
    WindowCompositing* compositing = nullptr;
    DockWindowRole* dockWindowRole = nullptr;
    FloatingPanelRole* floatingPanelRole = nullptr;
    std::shared_ptr<AppWindowAccess> windowAccess;
    // The window titles the browser music checks read (the X display's, on
    // an xcb session); absent: browser sources stay unconfirmed.
    std::shared_ptr<ClientWindowTitles> browserWindowTitles;
    // The application root's keychain the GitHub connector keeps its token
    // in, and the access a new item gets; absent: no token is kept.
    Keychain* keychain = nullptr;
    std::function<std::optional<KeychainAccess>()> gitHubKeychainAccess;
    // The application root's script reader, which the notch's script tab,
    // the editor window and presentation mode use; absent: no script reader.
    TeleprompterModel* teleprompter = nullptr;
    // Voice following (the application root's): the voice model store, the
    // voice source the script reader listens through, and a maker of fresh
    // voice sources over the same backends (the voice recovery probe's own).
    // Absent: no voice following.
    ScriptModelStore* voiceModels = nullptr;
    ScriptVoiceProviding* voice = nullptr;
    std::function<std::unique_ptr<ScriptVoiceProviding>()> makeVoiceSource;
    // The application root's registry of floating windows for capture
    // privacy and its presentation mode; absent: the delegate keeps its own
    // over the user defaults.
    OverlayPrivacyController* overlayPrivacy = nullptr;
    // The application root's trip to the desktop's settings, which the
    // delegate points at the session's permission provider; absent: the
    // delegate keeps its own.
    PermissionSettingsHandoff* permissionHandoff = nullptr;
    // The application root's source of dark or light and the accessibility
    // settings; absent: the store keeps an in-memory one.
    SystemAppearance* appearance = nullptr;
    // The session's CLIPBOARD the desk tools copy their results to;
    // absent: each tool copies into a clipboard of this process only.
    Pasteboard* pasteboard = nullptr;
    std::shared_ptr<GlobalHotKeys> hotKeys;           // the X11 hot keys, or none available
    std::shared_ptr<LoginItem> loginItem;             // the XDG autostart entry
    // The system Dock's preferences domain the Default profile mirrors (the
    // domain file in the data folder); absent: an empty in-memory domain.
    std::shared_ptr<SystemDock> systemDockDomain;
    // The desktop's file manager, browser, editor, terminal and calendar
    // (the root's); absent: the GNOME desktop's entries.
    const DefaultApplications* defaultApplications = nullptr;
    // Watches the desktop's keyboard for the Shift peek (X11, when the
    // session runs on an X display); absent: the peek sees only what Qt
    // reports.
    std::shared_ptr<KeyboardMonitor> keyboardMonitor;
    // What the session says about the privacy permissions; absent: an
    // in-memory provider that reports nothing granted.
    std::shared_ptr<PermissionProvider> permissions;
    // The display the screen-capture permission is checked on and the
    // colour sampler takes its still of; absent: no display to capture.
    std::shared_ptr<ScreenCapture> screenCapture;
    // The display the utility kit's screen captures grab (the X display, on
    // an xcb session); absent: none is captured.
    std::shared_ptr<ScreenCapture> utilityScreenCapture;
    // The focus timer's end notices (the desktop's notification service),
    // and whether the timer schedules any: a copy that reaches no session
    // bus leaves them alone and says nothing. Absent: none is posted.
    std::shared_ptr<UserNotifications> focusNotifications;
    bool focusNotificationsInstalled = false;
    // Asked again once the session's connections are made, when the
    // notices' bus is known to answer or not; absent: the flag above holds.
    std::function<bool()> focusNotificationsReachBus;
    // The connections the dock's first frame does without (the hot keys'
    // display, the notices' buses): made on the turn after the dock is first
    // on screen, with the status menu, or when that menu is first asked for.
    std::vector<std::function<void()>> connectOnceDockShows;
    // The water reminder's notices, through a connection of their own to
    // the same service; absent: none is posted.
    std::shared_ptr<UserNotifications> reminderNotifications;
    // What voice memos record (the sound server's default source); absent:
    // no memo is recorded.
    std::shared_ptr<AudioCapture> voiceMemoCapture;
    // What the recorder's takes capture through (the application root's,
    // outliving the delegate): the display's frame streams, the sound
    // server's live streams, the MP4 encoder, the camera and the device
    // lists; each absent one: the recorder's in-memory stand-in.
    ScreenFrameStreams* screenFrames = nullptr;
    SoundInput* soundInput = nullptr;
    MediaFileEncoder* mediaEncoder = nullptr;
    CameraCapture* camera = nullptr;
    CaptureDevices* captureDevices = nullptr;
    // What reads the text on screen in a recording's frames (the
    // application root's); absent: none is read.
    TextRecognizer* textRecognizer = nullptr;
    // The one recognition service text recognition reads files and screen
    // captures with (the application root's, over that recogniser);
    // absent: the text-recognition window reads nothing.
    OCRService* ocrService = nullptr;
    // What the PDF workbench reads and draws PDFs with (the application
    // root's); absent: the workbench keeps in-memory ones that read no PDF.
    PdfDocumentEngine* pdfEngine = nullptr;
    PdfPageRenderer* pdfRenderer = nullptr;
    // What the Local utilities' checksum hashes with (the application
    // root's); absent: Qt's own digests.
    MessageDigests* digests = nullptr;
    // A fresh reader of the pointer for each take; absent: takes record no
    // pointer motion.
    std::function<std::unique_ptr<PointerSampler>()> makePointerSampler;
    // Where a take started from the recorder window is saved (the root's
    // file dialog, outliving the delegate); absent: such a start ends as
    // cancelled.
    RecordingSavePanel* recordingSavePanel = nullptr;
    // The converter's service, image front and file panels (the root's);
    // absent: conversions fail as unavailable and no panel is shown.
    FileConversionService* conversionService = nullptr;
    const ImageCodecs* imageCodecs = nullptr;
    FileConversionPanels* conversionPanels = nullptr;
    // The shelf's Word outline export's converter and save panel, and the
    // decoder of file previews (the root's); absent: no outline export
    // starts and shelf files show their symbol.
    PresentationWordService* presentationWord = nullptr;
    FileConversionPanels* documentExportPanels = nullptr;
    NotchFileThumbnailDecoder* fileThumbnails = nullptr;
    // The one presentation export service (the root's); absent: the
    // presentation export queue is not built.
    PresentationPDFConverter* presentationPDF = nullptr;
    // What the recorder window's editor reads, plays, stretches, captions,
    // scans and asks through (the application root's, outliving the
    // delegate). Without a reader or a time stretch the delegate makes
    // in-memory ones; every other absent one leaves its feature unavailable
    // (no panels: file panels and questions end as cancelled).
    MediaAssetReader* mediaReader = nullptr;
    MediaAudioTimeStretch* audioTimeStretch = nullptr;
    AudioOutput* audioOutput = nullptr;
    RecorderCaptionService* captionService = nullptr;
    const RecorderTextAnalysis* textAnalysis = nullptr;
    VideoEditPanels* editorPanels = nullptr;
    // The program started in its media helper mode to follow the players
    // (this program itself); absent: no helper runs and nothing is playing.
    // A test program started in that mode would run its own tests instead.
    std::function<QString()> mediaHelper;
    // The calendar store the calendar service reads (the .ics files of the
    // data folder); absent: the service reads nothing.
    std::shared_ptr<CalendarStore> calendarStore;
    // Where the user is, for the weather (the location set in the user
    // defaults); absent: no location is available.
    std::shared_ptr<LocationProvider> locationProvider;
    // Processor, memory and volume figures (/proc and statvfs) and the
    // power supplies (sysfs with udev notices) of the system metrics;
    // absent: nothing is read.
    std::shared_ptr<HostStatistics> hostStatistics;
    std::shared_ptr<PowerSources> powerSources;
    // The thermal zones (sysfs) that still the agent chips when hot; absent:
    // nominal.
    std::shared_ptr<ThermalSensors> thermalSensors;
    // Whether other windows cover a window of ours (VisibilityNotify on the X
    // display), which the usage panes ask before they read; absent: a shown,
    // exposed window counts as seen.
    std::shared_ptr<WindowOcclusion> windowOcclusion;
    // The network session of the lyrics lookups; absent: lookups fail
    // without a request.
    LyricsTransport lyricsTransport;
    // What every feature fetches from servers through (the network module,
    // loaded on the first exchange); absent: every exchange fails as one that
    // reached no host, so tests never go online.
    std::shared_ptr<HttpTransport> http;
    // The network path the Local utilities show (the network module's);
    // absent: the path cannot be known.
    std::shared_ptr<NetworkPathMonitor> networkPaths;
    // Follows the pointer over the whole desktop (XInput 2 raw motion on
    // X11); absent: an in-memory pointer that never moves.
    std::shared_ptr<PointerMonitor> pointerMonitor;
    // Hands the keyboard to the dock panel while one of its text fields is
    // edited; absent: an in-memory stand-in.
    std::shared_ptr<WindowKeyboardFocus> keyboardFocus;
    // Brings our windows back to the user when they are opened again
    // (restored from minimised, raised, made active as the user's request);
    // absent: an in-memory stand-in, and only Qt's own requests are made.
    std::shared_ptr<WindowActivation> windowActivation;
    // Puts the notch beneath our dialogs and tool windows while one is
    // active; absent: the notch stays above them.
    std::shared_ptr<WindowStacking> windowStacking;
    // The window manager's desktop, opened; absent: none is read.
    std::shared_ptr<DesktopState> desktop;
    // The window manager's desktop-switch notices (X11 desktops); absent:
    // none come.
    std::shared_ptr<Spaces> spaces;
    // The window events of other applications (X11); absent: none come.
    std::shared_ptr<WindowEvents> windowEvents;
    // Watches the downloads widget's folder (inotify); absent: the folder is
    // read only when refreshed.
    DirectoryWatcherFactory directoryWatchers;
    // The dock's visibility controller follows the system (pointer, desktops,
    // full screen, sleep); tests that drive it by hand switch this off.
    bool visibilityObservesSystem = true;
    // Where the status item lives: whether the desktop has a system tray
    // (absent: Qt's answer), what says when a tray comes or goes (absent:
    // nothing does) and the role of the button window that stands in for a
    // missing tray (absent: an ordinary window).
    std::function<bool()> trayAvailable;
    std::shared_ptr<SystemTrayWatch> trayWatch;
    std::shared_ptr<StatusWindowRole> statusWindowRole;
    // The system's switches behind the utility toggles; absent: the toggles
    // say they are not available.
    std::shared_ptr<SystemControls> systemControls;
    // The sound output, media keys, backlight and Bluetooth behind the
    // notch's output notices; absent members: no such notices, and the keys
    // stay with the desktop.
    NotchHardwareEnvironment notchHardware;
    // The alert after a recording could not be saved; answers true for
    // "Quit Anyway".
    std::function<bool(const QString& informative)> quitAnyway;
    // Carries out the decided quit: by default the ordered shutdown followed
    // by leaving the event loop.
    std::function<void(bool terminate)> replyToTermination;
    // Receives the name of every launch and shutdown step as it runs.
    std::function<void(const QString& step)> step;
    // The application root's motion trace, which the launch sequence, the
    // dock's surface and icons, the visibility controller and the notch
    // record their lines in; absent: no line is recorded.
    const DockMotionTrace* motionTrace = nullptr;
    // The pause between two readiness checks of the system Dock hand-off.
    int handoffIntervalMilliseconds = 100;
    // How long the start-up task waits at most for the dock shown at launch
    // to be first on screen before it starts the services anyway.
    int startupYieldLimitMilliseconds = 1000;
    // Whether the dock's window is on screen, asked as the start-up task
    // waits for it (absent: whether the window is exposed).
    std::function<bool(const QWindow&)> dockOnScreen;
    // How long a quit waits for a running recording to finish its take.
    int recordingShutdownTimeoutMilliseconds = 30000;
};

class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(AppDelegateEnvironment environment, QObject* parent = nullptr);
    ~AppDelegate() override;

    // What a store is made over from `environment`: its backends and the
    // root's services, the takes' capture backends among them.
    static DockStoreEnvironment storeEnvironment(const AppDelegateEnvironment& environment);
    // What the utility services are made over from `environment`.
    static DockUtilityServicesEnvironment utilityEnvironment(const AppDelegateEnvironment& environment);
    // The backends the agents' services take from the delegate's environment.
    static DockAgentServicesEnvironment agentServicesEnvironment(const AppDelegateEnvironment& environment);
    // What the live and personal-timer services are made over from
    // `environment`: the calendar store, the location, the machine's
    // readings and the network.
    static DockLiveServicesEnvironment liveServicesEnvironment(const AppDelegateEnvironment& environment);
    // What the music services are made over from `environment`: the media
    // helper, the covers' and the lyrics' network and the browsers' titles.
    static DockMusicServices::Environment musicEnvironment(const AppDelegateEnvironment& environment);
    // What the recorder is made over from `environment`: the takes' capture
    // backends, with the screen access and the permissions of `store`.
    static RecorderServices::Backends recorderBackends(const AppDelegateEnvironment& environment, DockStore& store);

    // ---- Launch ----
    void applicationDidFinishLaunching();
    bool shellReady() const { return m_shellReady; }

    // ---- Quit ----
    // Every way to quit arrives here. The answer comes later, once a running
    // recording has finished and the system Dock has been given back.
    void applicationShouldTerminate();
    // The ordered shutdown; runs once.
    void applicationWillTerminate();
    // Closing the last window never quits.
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    bool terminationPending() const { return m_terminationPending; }

    // ---- Dock panel ----
    void updatePanel(QScreen* preferred, bool animatedResize, bool liveResize);
    void applyOriginalDockMode();
    // Hides the system Dock once the dock is really on screen, or gives the
    // screen edge back when the user no longer wants the replacement.
    void scheduleSystemDockHandoff();
    bool handoffPending() const { return m_handoffTimer != nullptr; }
    // How often the pending hand-off has looked for the dock since it began.
    int handoffChecks() const { return m_handoffChecks; }

    // ---- Settings and customizer windows ----
    void openEditor();
    void openCustomizer(const std::optional<DockContentTarget>& target, SettingsPage page);
    void showEditor(QScreen* screen);
    void showCustomizer(QScreen* screen);
    // Selects a settings page on the surface it belongs to.
    void selectSettingsPage(SettingsPage page);

    // ---- Status menu actions ----
    void toggleDock();
    void toggleAutohide(QAction* sender);
    void toggleLogin(QAction* sender);
    void useOriginalDock();
    void enablePierLane();
    void showWelcome();
    void checkForUpdates();
    void copyLatestClip();
    void openFileShelf();
    void toggleStayAwake(QAction* sender);
    void sampleColor();
    void cleanCopiedLink();
    void openPresentationPDF();
    void openRecorder();
    void openOCR();
    void openLocalUtilities();
    void openPDFWorkbench();
    void openTeleprompter();
    void copyScreenText();
    void copySelectedAreaText();
    void toggleNotch();
    void togglePresentation();

    // ---- State, for the shell's own views and for tests ----
    DockStore& store() const { return *m_store; }
    // The utility and personal-feed widgets' services over the store.
    DockUtilityServices& utilityServices() const { return *m_utilityServices; }
    DockAgentServices& agents() const { return *m_agents; }
    DockLiveServices& liveServices() const { return *m_liveServices; }
    // The recorder's session, options, webcam and capture.
    RecorderServices& recorder() const { return *m_recorder; }
    // The clipboard history (the root's, or the delegate's inert one).
    ClipboardManagerService& clipboard() const { return *m_environment.clipboard; }
    OverlayPrivacyController& overlayPrivacy() const { return *m_environment.overlayPrivacy; }
    PermissionSettingsHandoff& permissionHandoff() const { return *m_environment.permissionHandoff; }
    DeskToolsHost& deskTools() const { return *m_deskTools; }
    // The session's open panel the store runs; none before the launch.
    OpenPanel* openPanel() const { return m_openPanel.get(); }
    FloatingDockPanel* dock() const { return m_dock; }
    DockVisibilityController* visibility() const { return m_visibility.get(); }
    DockHostingView* hosting() const { return m_hosting; }
    DockSurfaceView* surface() const { return m_surface; }
    // The status item and its menu, made now if the launch has not made them
    // yet: the launch makes them on the first turn after the dock is on
    // screen, or sooner when something asks for them.
    StatusMenu* status();
    bool statusMenuMade() const { return m_status != nullptr; }
    // The notch's controller, with its panel, surface and tabs; none while
    // the notch has not been turned on since the launch.
    NotchPanelController* notch() const { return m_notch.get(); }
    ProfileSwitcherPanel* profileSwitcher() const { return m_profileSwitcher.get(); }
    QWidget* editor() const { return m_editor; }
    QWidget* customizer() const { return m_customizer; }
    SettingsNavigation& editorNavigation() const { return *m_editorNavigation; }
    const std::optional<QRectF>& laidOutFrame() const { return m_laidOutFrame; }
    QScreen* laidOutScreen() const { return m_laidOutScreen; }
    std::optional<double> hostedWidth() const { return m_hostedWidth; }
    OCRHotKey& ocrHotKey() const { return *m_ocrHotKey; }
    OCRHotKey& ocrAreaHotKey() const { return *m_ocrAreaHotKey; }
    NativeDockMirror& nativeDockMirror() const { return *m_nativeDockMirror; }
    NativeDockPeek& nativeDockPeek() const { return *m_nativeDockPeek; }
    LiveAppExercise& liveExercise() const { return *m_liveExercise; }
    const std::optional<DockContentTarget>& contentEditorTarget() const { return m_contentEditorTarget; }
    SettingsPage contentEditorPage() const { return m_contentEditorPage; }
    DesktopWindowPresentation& desktopWindows();

private:
    void step(const QString& name) const;
    // Records a line of the dock's motion trace, when there is one.
    void traceMotion(const QString& line) const;
    // Hands the motion trace on to a controller's own trace hook (nothing
    // when there is no trace).
    std::function<void(const QString&)> motionTraceHook() const;
    bool hasFlag(const QString& flag) const;
    void runTermination();
    // Once the recording is settled: the recorder's editor asks about
    // unsaved edits, then the quit finishes or is cancelled.
    void confirmEditsThenFinish();
    void cancelTermination();
    void finishTermination(bool terminate);
    bool dockReadyForHandoff() const;
    void handoffCheck();
    void endHandoff();
    void buildStatusMenu();
    // The status menu at once, unless it is made already or the shell has
    // quit.
    StatusMenu* ensureStatusMenu();
    // Makes the environment's connections that wait for the dock, once.
    void connectSessionBackends();
    // Makes the status menu on the first turn after the dock is first on
    // screen.
    void buildStatusMenuAfterDockShows();
    void refreshNotchItem();
    // The notch's controller, made the first time the notch is wanted
    // (none once the shell has quit).
    NotchPanelController* makeNotch();
    // While there is no controller: the notch's setting turned on, an open
    // request from the dock or the palette and the open-notch notice make it.
    void awaitNotch();
    void makeSubscriptions(int from, int to);
    // The start-up task's one yield: a turn of the run loop, and then, for
    // a dock shown but not yet on screen, until it is first on screen.
    void scheduleStartupTask();
    void startupTurn();
    void startupTask();
    // The live exercise's hook: runs it over this launch's store, notch and
    // dock, writing its report to `output`.
    bool startLiveExercise(const QString& output);
    // The three layout requests of the launch.
    void plainLayout() { updatePanel(nullptr, false, false); }
    void animatedLayout() { updatePanel(nullptr, true, false); }
    void liveLayout() { updatePanel(nullptr, false, true); }

    AppDelegateEnvironment m_environment;
    // Kept when the environment hands in no user defaults.
    std::unique_ptr<UserDefaults> m_ownDefaults;
    // Kept when the environment hands in no update service.
    std::unique_ptr<UpdateService> m_ownUpdates;
    std::unique_ptr<FeedbackLogBuffer> m_ownFeedbackLog;
    std::unique_ptr<FeedbackDiagnostics> m_ownFeedbackDiagnostics;
    // Kept when the environment hands in no privacy registry.
    std::unique_ptr<OverlayPrivacyController> m_ownOverlayPrivacy;
    std::unique_ptr<PermissionSettingsHandoff> m_ownPermissionHandoff;
    std::unique_ptr<MediaAssetReader> m_ownMediaReader;
    std::unique_ptr<MediaAudioTimeStretch> m_ownAudioTimeStretch;
    // Kept when the environment hands in no clipboard history; outlives the
    // store, whose utility tick polls it.
    std::unique_ptr<ClipboardManagerService> m_ownClipboard;
    // Where the views find the desk tools' windows; it outlives every view.
    DeskToolsAccess m_deskToolsAccess;
    // What the widget faces of the dock and the settings draw from.
    WidgetServices m_widgetServices;

    // Fields in the order the delegate builds them. The desk tools' windows
    // outlive the store that opens them.
    std::unique_ptr<DeskToolsHost> m_deskTools;
    // Made right after the store, whose turns they follow; they outlive it,
    // as the store asks them what plays until it goes.
    // The quick note when the environment gave none.
    std::unique_ptr<QuickNoteStore> m_ownQuickNotes;
    std::unique_ptr<DockMusicServices> m_music;
    std::unique_ptr<DockStore> m_store;
    // The utility widgets' services over the store, which the views read.
    std::unique_ptr<DockUtilityServices> m_utilityServices;
    // The coding agents' services over the store's turns.
    std::unique_ptr<DockAgentServices> m_agents;
    // One open panel at a time for the session: the store's runner holds it too.
    std::shared_ptr<OpenPanel> m_openPanel;
    // Reads the store's permission checker: goes before the store.
    std::unique_ptr<RecorderServices> m_recorder;
    // The live and personal-timer services over the store's turns; they go
    // before the store, whose defaults and notices they use.
    std::unique_ptr<DockLiveServices> m_liveServices;
    QPointer<FloatingDockPanel> m_dock;
    QPointer<QWidget> m_editor;
    QPointer<QWidget> m_customizer;
    std::unique_ptr<StatusMenu> m_status;
    std::unique_ptr<DockVisibilityController> m_visibility;
    QPointer<DockHostingView> m_hosting;
    QPointer<DockSurfaceView> m_surface;
    std::unique_ptr<ProfileSwitcherPanel> m_profileSwitcher;
    std::unique_ptr<TextFieldKeyboardHandoff> m_dockKeyboard;
    std::unique_ptr<DockMessageLine> m_dockMessageLine;
    std::unique_ptr<NotchPanelController> m_notch;
    // What makes the controller while there is none.
    QList<QMetaObject::Connection> m_notchWanted;
    // The login item's mark as the launch flag left it, for a status menu
    // made after the flag ran.
    std::optional<bool> m_loginCheckedAtLaunch;
    // Watches the dock's window until it is first on screen.
    std::unique_ptr<QObject> m_dockShownWatch;
    // Every menu of the application, whoever shows it, holds the notch as it
    // is while it tracks.
    std::unique_ptr<DockMenuTracker> m_notchMenuTracker;
    std::unique_ptr<OnboardingStageWindow> m_onboardingStage;
    QPointer<QAction> m_presentationItem;
    QPointer<QAction> m_notchItem;
    bool m_terminationPending = false;
    bool m_terminated = false;
    bool m_startupPending = false;
    // Watches the dock's window for the start-up task's yield.
    std::unique_ptr<QObject> m_startupYield;
    QPointer<QTimer> m_handoffTimer;
    int m_handoffAttempts = 0;
    int m_handoffChecks = 0;
    bool m_shellReady = false;
    std::unique_ptr<LiveAppExercise> m_liveExercise;
    std::unique_ptr<OCRHotKey> m_ocrHotKey;
    std::unique_ptr<OCRHotKey> m_ocrAreaHotKey;
    std::unique_ptr<NativeDockMirror> m_nativeDockMirror;
    std::optional<double> m_hostedWidth;
    std::optional<QRectF> m_laidOutFrame;
    QPointer<QScreen> m_laidOutScreen;
    QList<QMetaObject::Connection> m_subscriptions;
    QPointer<QAction> m_originalDockItem;
    QPointer<QAction> m_resumeDockItem;
    std::unique_ptr<NativeDockPeek> m_nativeDockPeek;
    std::unique_ptr<SettingsNavigation> m_editorNavigation;
    // The features' settings pages, for both settings windows.
    std::unique_ptr<SettingsPageRegistry> m_settingsPages;
    std::optional<DockContentTarget> m_contentEditorTarget;
    SettingsPage m_contentEditorPage = SettingsPage::widgets;
    std::unique_ptr<DesktopWindowPresentation> m_desktopWindows;

    // Values of the subscriptions that suppress repeats.
    std::optional<bool> m_lastDockEnabled;
    std::optional<bool> m_lastMusicMode;
    std::optional<bool> m_lastNowPlaying;
    std::optional<bool> m_lastSystemIsDark;
    bool m_lastLayoutContextSet = false;
};

} // namespace pierlane
