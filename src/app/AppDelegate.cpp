#include "app/AppDelegate.h"
#include "widgets/AreaWidgetServices.h"

#include "app/DeskToolsHost.h"
#include "platform/UtilityProcess.h"
#include "tools/views/FileShelfWindowController.h"
#include "platform/memory/MemoryMediaAssetReader.h"
#include "recorder/views/VideoEditFileDialogPanels.h"
#include "platform/memory/MemoryMediaAudioTimeStretch.h"
#include "widgets/kit/TextFieldKeyboardHandoff.h"
#include "dock/view/DockMessageLine.h"
#include "app/FeatureSettingsPages.h"
#include "foundation/OwnIfAbsent.h"
#include "widgets/SettingsPageRegistry.h"
#include "app/DesktopWindowPresentation.h"
#include "app/FloatingDockPanel.h"
#include "widgets/ColorSamplerOverlay.h"
#include "widgets/DownloadsFolderChooser.h"
#include "widgets/OverlayPrivacyController.h"
#include "clipboard/views/ClipboardManagerWindowController.h"
#include "widgets/personal/QuickNoteStore.h"
#include "widgets/utility/UtilityKit.h"
#include "app/StatusMenu.h"
#include "dock/visibility/SystemDockManager.h"
#include "devtools/LiveAppExercise.h"
#include "dock/apps/NativeDockMirror.h"
#include "dock/apps/NativeDockPeek.h"
#include "dock/model/DockStore.h"
#include "dock/services/DockLiveServices.h"
#include "widgets/utility/DownloadsService.h"
#include "dock/apps/DockMotionTrace.h"
#include "dock/model/DockSurfacePreferences.h"
#include "dock/view/ProfileSwitcherPanel.h"
#include "dock/visibility/DockVisibilityController.h"
#include "music/NowPlayingService.h"
#include "dock/visibility/DockMenuTracker.h"
#include "notch/NotchPanelController.h"
#include "notch/NotchActions.h"
#include "onboarding/OnboardingStageWindow.h"
#include "dock/model/PermissionMonitor.h"
#include "platform/PermissionSettingsHandoff.h"
#include "dock/model/PermissionSnapshot.h"
#include "platform/AppNotifications.h"
#include "platform/GlobalHotKeys.h"
#include "platform/LoginItem.h"
#include "platform/PowerSources.h"
#include "platform/Spaces.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "widgets/live/FocusService.h"
#include "widgets/personal/ProductivityService.h"
#include "platform/memory/MemoryGlobalHotKeys.h"
#include "platform/memory/MemoryLoginItem.h"
#include "platform/memory/MemoryPointerMonitor.h"
#include "platform/memory/MemoryWindowActivation.h"
#include "platform/memory/MemoryWindowKeyboardFocus.h"
#include "platform/memory/MemorySystemDock.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "recorder/capture/RecordingSession.h"
#include "recorder/capture/RecorderServices.h"
#include "support/FeedbackDiagnostics.h"
#include "support/UpdateService.h"
#include "support/views/FeedbackView.h"
#include "dock/model/NotchPreferences.h"
#include "settings/DeskToolsSettings.h"
#include "settings/SettingsNavigation.h"
#include "settings/UpdatesSettings.h"
#include "tools/OCRHotKey.h"
#include "tools/ocr/views/OCRWindowController.h"
#include "widgets/utility/UtilityKit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

namespace pierlane {

namespace {

const QString replaceSystemDockKey = QStringLiteral("replaceSystemDock");

// The native windows of every top-level widget of this application that has
// one (the dock, the notch and its side items, the floating controls, open
// menus): what a take that hides the notch leaves out, as a capture that
// filters out this application would. The windows marked shared with no one
// are only some of them.
QList<quint32> applicationNativeWindows()
{
    QList<quint32> ids;
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (widget->internalWinId() != 0)
            ids.append(quint32(widget->internalWinId()));
    return ids;
}

} // namespace

DockMusicServices::Environment AppDelegate::musicEnvironment(const AppDelegateEnvironment& environment)
{
    DockMusicServices::Environment musicEnvironment;
    musicEnvironment.mediaHelper = environment.mediaHelper;
    // Covers on the web come over a network session of their own per
    // request: no cookies, no cache, no redirections followed.
    musicEnvironment.artworkFetch = ArtworkLoader::fetchOver(environment.http);
    musicEnvironment.browserWindowTitles = environment.browserWindowTitles;
    musicEnvironment.lyricsTransport = environment.lyricsTransport;
    return musicEnvironment;
}

DockUtilityServicesEnvironment AppDelegate::utilityEnvironment(const AppDelegateEnvironment& environment)
{
    DockUtilityServicesEnvironment utilityEnvironment;
    utilityEnvironment.http = environment.http;
    utilityEnvironment.networkPaths = environment.networkPaths;
    if (environment.clipboard)
        utilityEnvironment.clipboardTick = utilityClipboardTick(*environment.clipboard);
    utilityEnvironment.keychain = environment.keychain;
    utilityEnvironment.gitHubKeychainAccess = environment.gitHubKeychainAccess;
    utilityEnvironment.conversionService = environment.conversionService;
    utilityEnvironment.imageCodecs = environment.imageCodecs;
    utilityEnvironment.conversionPanels = environment.conversionPanels;
    utilityEnvironment.presentationWord = environment.presentationWord;
    utilityEnvironment.documentExportPanels = environment.documentExportPanels;
    return utilityEnvironment;
}

DockStoreEnvironment AppDelegate::storeEnvironment(const AppDelegateEnvironment& environment)
{
    DockStoreEnvironment storeEnvironment;
    storeEnvironment.defaults = environment.defaults;
    storeEnvironment.permissionProvider = environment.permissions;
    storeEnvironment.powerSources = environment.powerSources;
    storeEnvironment.notchPreferences = environment.notchPreferences;
    storeEnvironment.notifications = environment.notifications;
    storeEnvironment.workspace = environment.workspace;
    storeEnvironment.fileReveal = environment.fileReveal;
    storeEnvironment.windowAccess = environment.windowAccess;
    storeEnvironment.permissionHandoff = environment.permissionHandoff;
    storeEnvironment.appearance = environment.appearance;
    storeEnvironment.systemDock = environment.systemDockDomain.get();
    storeEnvironment.defaultApplications = environment.defaultApplications;
    return storeEnvironment;
}

DockAgentServicesEnvironment AppDelegate::agentServicesEnvironment(const AppDelegateEnvironment& environment)
{
    DockAgentServicesEnvironment agents;
    agents.tokenUsageDiscovery = environment.tokenUsageDiscovery;
    agents.agentActivityReader = environment.agentActivityReader;
    agents.agentReplyConnector = environment.agentReplyConnector;
    agents.agentAvatars = environment.agentAvatars;
    agents.thermalSensors = environment.thermalSensors;
    agents.windowOcclusion = environment.windowOcclusion.get();
    return agents;
}

DockLiveServicesEnvironment AppDelegate::liveServicesEnvironment(const AppDelegateEnvironment& environment)
{
    DockLiveServicesEnvironment live;
    live.calendarStore = environment.calendarStore;
    live.locationProvider = environment.locationProvider;
    live.hostStatistics = environment.hostStatistics;
    live.powerSources = environment.powerSources;
    live.http = environment.http;
    return live;
}

RecorderServices::Backends AppDelegate::recorderBackends(const AppDelegateEnvironment& environment, DockStore& store)
{
    RecorderServices::Backends recorder;
    // Takes record through the root's capture backends; one that hides the
    // notch leaves out every window of ours.
    recorder.screenFrames = environment.screenFrames;
    recorder.soundInput = environment.soundInput;
    recorder.mediaEncoder = environment.mediaEncoder;
    recorder.camera = environment.camera;
    recorder.captureDevices = environment.captureDevices;
    recorder.ownWindows = &applicationNativeWindows;
    recorder.makePointerSampler = environment.makePointerSampler;
    recorder.savePanel = environment.recordingSavePanel;
    // Screen access is the permission monitor's checker's; the camera and
    // microphone are the provider's it reads.
    if (PermissionMonitor* permissions = store.permissions()) {
        recorder.screenAccess = permissions->screenCapture();
        recorder.permissions = permissions->provider();
    }
    recorder.workspace = store.workspace();
    recorder.loginSession = environment.loginSession;
    return recorder;
}

AppDelegate::AppDelegate(AppDelegateEnvironment environment, QObject* parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    ownIfAbsent<MemoryUserDefaults>(m_environment.defaults, m_ownDefaults);
    Q_ASSERT(m_environment.systemDock);
    Q_ASSERT(m_environment.notifications);
    Q_ASSERT(m_environment.workspace && m_environment.fileReveal && m_environment.compositing
             && m_environment.dockWindowRole && m_environment.floatingPanelRole && m_environment.windowAccess);
    ownIfAbsent<UpdateService>(m_environment.updates, m_ownUpdates);
    if (!m_environment.feedbackDiagnostics) {
        m_ownFeedbackLog = std::make_unique<FeedbackLogBuffer>();
        m_ownFeedbackDiagnostics = std::make_unique<FeedbackDiagnostics>(*m_ownFeedbackLog);
        m_environment.feedbackDiagnostics = m_ownFeedbackDiagnostics.get();
    }
    ownIfAbsent<PermissionSettingsHandoff>(m_environment.permissionHandoff, m_ownPermissionHandoff);
    ownIfAbsent<ClipboardManagerService>(m_environment.clipboard, m_ownClipboard);
    m_widgetServices.clipboard = m_environment.clipboard;
    ownIfAbsent<OverlayPrivacyController>(m_environment.overlayPrivacy, m_ownOverlayPrivacy, *m_environment.defaults);
    if (!m_environment.hotKeys)
        m_environment.hotKeys = std::make_shared<MemoryGlobalHotKeys>();
    if (!m_environment.loginItem)
        m_environment.loginItem = std::make_shared<MemoryLoginItem>();
    if (!m_environment.pointerMonitor)
        m_environment.pointerMonitor = std::make_shared<MemoryPointerMonitor>();
    if (!m_environment.keyboardFocus)
        m_environment.keyboardFocus = std::make_shared<MemoryWindowKeyboardFocus>();
    if (!m_environment.windowActivation)
        m_environment.windowActivation = std::make_shared<MemoryWindowActivation>();
    if (!m_environment.systemDockDomain)
        m_environment.systemDockDomain = std::make_shared<MemorySystemDock>();

    // 1. The store loads its document and creates its services before it returns.
    // A switch of the power-saving mode is the system's power-state notice,
    // which re-decides the services (the metrics interval among them).
    if (m_environment.powerSources)
        connect(m_environment.powerSources.get(), &PowerSources::lowPowerModeChanged, this,
                [notifications = m_environment.notifications] {
                    notifications->post(NotificationName::powerStateChanged);
                });
    DockStoreEnvironment storeEnvironment = AppDelegate::storeEnvironment(m_environment);
    DockUtilityServicesEnvironment utilityEnvironment = AppDelegate::utilityEnvironment(m_environment);
    // The store asks the music services what plays.
    storeEnvironment.musicPlayback = [this] { return m_music ? m_music->playback() : DockMusicPlayback(); };
    m_store = std::make_unique<DockStore>(false, std::nullopt, storeEnvironment);
    m_widgetServices = withSessionServices(*m_store, m_widgetServices);
    m_music = std::make_unique<DockMusicServices>(*m_store, musicEnvironment(m_environment));
    m_widgetServices = withMusicServices(*m_music, m_widgetServices);
    m_utilityServices = std::make_unique<DockUtilityServices>(*m_store, std::move(utilityEnvironment));
    m_widgetServices = withUtilityServices(*m_utilityServices, m_widgetServices);
    m_liveServices = std::make_unique<DockLiveServices>(*m_store, liveServicesEnvironment(m_environment));
    m_widgetServices = withLiveServices(*m_liveServices, m_widgetServices);
    followClipboardSwitches(*m_store, *m_environment.clipboard);
    m_agents = std::make_unique<DockAgentServices>(*m_store, agentServicesEnvironment(m_environment));
    m_widgetServices = withAgentServices(*m_agents, m_widgetServices);
    // The note faces edit the application root's quick note; without one,
    // one of the delegate's own over the store's user defaults.
    if (!m_environment.quickNotes) {
        m_ownQuickNotes = std::make_unique<QuickNoteStore>(m_store->defaults(), QuickNoteStore::defaultKey, true);
        m_environment.quickNotes = m_ownQuickNotes.get();
    }
    m_widgetServices.quickNotes = m_environment.quickNotes;
    // Screen recording is checked on this session's display, before anything
    // reads the permission.
    if (PermissionMonitor* permissions = m_store->permissions())
        permissions->checkScreenCaptureOn(m_environment.screenCapture);
    // The recorder over the store's user defaults and the permission checked
    // on this display, above.
    m_recorder = std::make_unique<RecorderServices>(*m_store->defaults(), recorderBackends(m_environment, *m_store));
    {
        // The recorder window over the recorder's session (and the
        // permission checked on this display, above), with the root's media
        // services for its editor.
        if (!m_environment.mediaReader) {
            m_ownMediaReader = std::make_unique<MemoryMediaAssetReader>();
            m_environment.mediaReader = m_ownMediaReader.get();
        }
        if (!m_environment.audioTimeStretch) {
            m_ownAudioTimeStretch = std::make_unique<MemoryMediaAudioTimeStretch>();
            m_environment.audioTimeStretch = m_ownAudioTimeStretch.get();
        }
        m_deskTools = DeskToolsHost::forShell(m_environment, *m_store, *m_recorder);
    }
    // The views below the shell open the desk tools' windows through the
    // access their services hand (the file shelf window's own actions too);
    // the file shelf's actions convert with the utility services.
    m_deskToolsAccess.tools = m_deskTools.get();
    m_widgetServices.deskTools = &m_deskToolsAccess;
    m_deskTools->fileShelf().session.deskTools = &m_deskToolsAccess;
    m_deskTools->fileShelf().conversion = {m_utilityServices->conversion(), m_utilityServices->documentExport()};
    m_store->clipboardThumbnails = m_environment.thumbnailDecoder;
    m_store->fileThumbnails = m_environment.fileThumbnails;
    {
        ClipboardManagerWindowEnvironment history;
        history.defaults = m_environment.defaults;
        history.presentationMode = [privacy = m_environment.overlayPrivacy] { return privacy->presentationMode(); };
        history.registerWindow = [privacy = m_environment.overlayPrivacy](QWidget* window) {
            privacy->registerWindow(window);
        };
        history.activation = m_environment.windowActivation.get();
        history.view.decoder = m_environment.thumbnailDecoder;
        history.view.notifications = m_environment.notifications;
        history.view.appearance = m_environment.appearance;
        history.view.focusGate.presentationMode = history.presentationMode;
        if (m_environment.permissionHandoff)
            history.view.focusGate.permissionFlowRunning =
                ClipboardSearchFocusGate::permissionFlow(*m_environment.permissionHandoff);
        m_deskTools->setClipboardHistory(
            std::make_unique<ClipboardManagerWindowController>(*m_environment.clipboard, std::move(history)));
    }
    if (m_environment.systemControls)
        m_utilityServices->utilities()->setSystemControls(m_environment.systemControls);
    m_utilityServices->downloads()->setWatcherFactory(m_environment.directoryWatchers);
    // The Downloads widget asks for its folder in a dialog, which goes with the service.
    m_utilityServices->downloads()->setFolderChooser(
        [chooser = std::make_shared<DownloadsFolderChooser>()](const QString& start,
                                                               std::function<void(const QString&)> chosen) {
            chooser->choose(start, std::move(chosen));
        });
    // The focus timer's end notice and the water reminder's notices go to
    // the root's notification services.
    if (FocusService* focus = m_liveServices->focus())
        focus->setNotifications(m_environment.focusNotifications.get(), m_environment.focusNotificationsInstalled);
    if (ProductivityService* tools = m_liveServices->tools())
        tools->setNotifications(m_environment.reminderNotifications.get());
    // Voice memos come from the root's capture; a take stops when the
    // microphone's access is lost.
    if (ProductivityService* tools = m_liveServices->tools()) {
        tools->setAudioCapture(m_environment.voiceMemoCapture,
                               m_store->permissions() ? m_store->permissions()->provider() : nullptr);
        connect(m_environment.notifications, &AppNotifications::posted, tools,
                [tools](const QString& name, const QVariant& object) {
                    if (name == NotificationName::permissionsChanged && object.canConvert<PermissionSnapshot>())
                        tools->microphoneAccessChanged(object.value<PermissionSnapshot>().microphone
                                                       == AccessState::allowed);
                });
    }
    m_store->presentationMode = [privacy = m_environment.overlayPrivacy] { return privacy->presentationMode(); };
    // The utility kit's screen captures grab the root's display, and the
    // utility widgets' colour sampler picks from a still of the screen the
    // permission is checked on.
    if (UtilityKit* kit = m_utilityServices->utilities()) {
        kit->screenCapture = m_environment.utilityScreenCapture;
        kit->colorSampler = ColorSamplerOverlay::sampler(m_environment.screenCapture);
    }
    // With permissions to guide through, the trip to a settings program is
    // followed on this session's workspace (the root installed the programs).
    if (m_store->permissions())
        m_environment.permissionHandoff->install(m_environment.workspace, m_environment.notifications);
    // 2. Windows, panels, controllers, items and tasks start absent.
    // 3. The launch-flag exercise, idle.
    m_liveExercise = std::make_unique<LiveAppExercise>();
    if (m_environment.makeVoiceSource && m_environment.voiceModels)
        m_liveExercise->setScriptVoice(m_environment.makeVoiceSource, m_environment.voiceModels);
    // 4. The two text-recognition hot keys; the launch registers them.
    m_ocrHotKey = std::make_unique<OCRHotKey>(OCRShortcut::fullScreen,
                                              [this] { m_deskTools->captureFullScreenText(); },
                                              *m_environment.hotKeys);
    m_ocrAreaHotKey = std::make_unique<OCRHotKey>(OCRShortcut::region,
                                                  [this] { m_deskTools->captureSelectedAreaText(); },
                                                  *m_environment.hotKeys);
    // 5. The system Dock mirror over the system Dock's preferences file; not started.
    // Its apps follow the desktop's file manager, asked for on the first read.
    m_nativeDockMirror = std::make_unique<NativeDockMirror>(
        m_environment.systemDockDomain, 0.2,
        [domain = m_environment.systemDockDomain, apps = m_store->platformApps()] {
            return NativeDockMirror::readPreferences(*domain, apps.finder());
        });
    // 6. Layout memory, subscriptions and hand-over items start empty.
    // 7. The Shift-hold peek; not started.
    m_nativeDockPeek = std::make_unique<NativeDockPeek>(*m_environment.notifications, NativeDockPeek::Readers{},
                                                        m_environment.keyboardMonitor.get());
    // 8. The settings window opens on the dock's widgets page.
    m_editorNavigation = std::make_unique<SettingsNavigation>();
    m_settingsPages = std::make_unique<SettingsPageRegistry>();
    registerFeatureSettingsPages(*m_settingsPages, *m_environment.systemDock, m_store->notchPreferences());
    // The Tools page opens the notch's tabs as the notch's own actions do.
    DeskToolsSettings::registerPage(*m_settingsPages, *m_environment.overlayPrivacy, m_recorder->options(),
                                    [this](NotchActivity activity) {
                                        NotchActions::open(activity, m_store->notchPreferences(),
                                                           *m_environment.notifications);
                                    });
    UpdatesSettings::registerPage(*m_settingsPages, *m_environment.updates);
    FeedbackView::registerPage(*m_settingsPages, *m_environment.feedbackDiagnostics, m_environment.pasteboard);
    // 9. The customizer edits the active profile's widgets unless told otherwise.
    m_contentEditorPage = SettingsPage::widgets;
}

AppDelegate::~AppDelegate()
{
    // The recorder window observes the recorder's session and camera: it
    // goes before them.
    if (m_deskTools)
        m_deskTools->releaseRecorder();
    for (const QMetaObject::Connection& connection : std::as_const(m_subscriptions))
        disconnect(connection);
    // The windows belong to no parent; they go with the delegate.
    delete m_editor.data();
    delete m_customizer.data();
    m_profileSwitcher.reset();
    m_notchMenuTracker.reset();
    m_notch.reset();
    m_visibility.reset();
    m_dockKeyboard.reset();
    m_dockMessageLine.reset();
    delete m_dock.data();
}

void AppDelegate::step(const QString& name) const
{
    if (m_environment.step)
        m_environment.step(name);
}

void AppDelegate::traceMotion(const QString& line) const
{
    if (m_environment.motionTrace)
        m_environment.motionTrace->record(line);
}

std::function<void(const QString&)> AppDelegate::motionTraceHook() const
{
    const DockMotionTrace* trace = m_environment.motionTrace;
    if (!trace)
        return {};
    return [trace](const QString& line) { trace->record(line); };
}

bool AppDelegate::hasFlag(const QString& flag) const
{
    return m_environment.arguments.contains(flag);
}

// ---- Quit ----

void AppDelegate::applicationShouldTerminate()
{
    if (m_terminationPending)
        return; // a quit is already being decided
    m_startupPending = false;
    endHandoff();
    m_terminationPending = true;
    step(QStringLiteral("termination requested"));
    QTimer::singleShot(0, this, &AppDelegate::runTermination);
}

void AppDelegate::runTermination()
{
    RecordingSession& session = m_recorder->session();
    if (!RecordingSession::isBusy(session.phase())) {
        confirmEditsThenFinish();
        return;
    }
    step(QStringLiteral("awaiting recording shutdown"));
    QPointer<AppDelegate> self(this);
    SystemDockManager* systemDock = m_environment.systemDock;
    std::function<void(bool)> reply = m_environment.replyToTermination;
    // The first of the session's answer and the time-out decides; a take
    // that does not finish in time counts as not saved, so the user is asked.
    auto decided = std::make_shared<bool>(false);
    auto decide = [self, systemDock, reply, decided](bool mayQuit) {
        if (*decided)
            return;
        *decided = true;
        if (!self) {
            // Without the delegate the screen edge still goes back first.
            systemDock->shutdown([reply] {
                if (reply)
                    reply(true);
                else
                    QCoreApplication::exit(0);
            });
            return;
        }
        if (mayQuit) {
            self->confirmEditsThenFinish();
            return;
        }
        RecordingSession& recording = self->m_recorder->session();
        const QString informative = recording.error().value_or(
            QStringLiteral("Keep PierLane open to review the recording error."));
        const bool quitAnyway = self->m_environment.quitAnyway && self->m_environment.quitAnyway(informative);
        if (quitAnyway) {
            self->confirmEditsThenFinish();
            return;
        }
        self->cancelTermination();
    };
    session.shutdown(decide);
    QTimer::singleShot(m_environment.recordingShutdownTimeoutMilliseconds, QCoreApplication::instance(),
                       [decide] { decide(false); });
}

void AppDelegate::confirmEditsThenFinish()
{
    step(QStringLiteral("confirming unsaved edits"));
    QPointer<AppDelegate> self(this);
    m_deskTools->confirmRecorderQuit([self](bool quit) {
        if (!self)
            return;
        if (quit)
            self->finishTermination(true);
        else
            self->cancelTermination();
    });
}

void AppDelegate::cancelTermination()
{
    // The session may have been told to shut down for the quit: it takes
    // takes again.
    m_recorder->session().resumeAfterCancelledTermination();
    m_terminationPending = false;
    step(QStringLiteral("termination cancelled"));
    if (m_environment.replyToTermination)
        m_environment.replyToTermination(false);
}

void AppDelegate::finishTermination(bool terminate)
{
    // The system Dock comes back before anything else ends, even when the
    // delegate goes away meanwhile.
    QPointer<AppDelegate> self(this);
    std::function<void(bool)> reply = m_environment.replyToTermination;
    step(QStringLiteral("restoring system dock"));
    m_environment.systemDock->shutdown([self, reply, terminate] {
        if (self) {
            self->m_terminationPending = false;
            self->step(QStringLiteral("termination decided"));
        }
        if (reply) {
            reply(terminate);
        } else if (self) {
            self->applicationWillTerminate();
            QCoreApplication::exit(0);
        } else {
            QCoreApplication::exit(0);
        }
    });
}

void AppDelegate::applicationWillTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;

    // 1. The launch-flag exercise.
    step(QStringLiteral("shutdown live exercise"));
    m_liveExercise->cancel();
    // 2. The global hot keys, first the full-screen one, then the area one.
    step(QStringLiteral("shutdown hot keys"));
    for (OCRHotKey* key : {m_ocrHotKey.get(), m_ocrAreaHotKey.get()}) {
        key->unregisterHotKey();
        key->removeHandler();
    }
    // 3. Text recognition forgets a pending capture.
    step(QStringLiteral("shutdown text recognition"));
    m_deskTools->textRecognition().cancelCapture();
    // 4. The system Dock mirror.
    step(QStringLiteral("shutdown system dock mirror"));
    m_nativeDockMirror->stop();
    // 5. The Shift-hold peek.
    step(QStringLiteral("shutdown peek"));
    m_nativeDockPeek->stop();
    // 6. The profile switcher.
    if (m_profileSwitcher) {
        step(QStringLiteral("shutdown profile switcher"));
        m_profileSwitcher->close();
    }
    // 7. The notch.
    step(QStringLiteral("shutdown notch"));
    m_notchMenuTracker.reset();
    for (const QMetaObject::Connection& connection : std::as_const(m_notchWanted))
        disconnect(connection);
    m_notchWanted.clear();
    if (m_notch)
        m_notch->close();
    else
        m_store->companionOpenHandler = nullptr;
    // 8. The recording session.
    step(QStringLiteral("shutdown recording"));
    m_recorder->session().stop();
    // 9. The store's services.
    step(QStringLiteral("shutdown services"));
    m_store->stopServices();
    // 10. The visibility controller.
    if (m_visibility) {
        step(QStringLiteral("shutdown visibility"));
        m_visibility->stop();
    }
    // 11. The last state goes to disk.
    step(QStringLiteral("shutdown save"));
    m_store->save();
    // 12. Now-playing helpers end at once.
    step(QStringLiteral("shutdown now playing"));
    if (NowPlayingService* nowPlaying = m_music->nowPlaying())
        nowPlaying->finishShutdown();
}

// ---- System Dock hand-off ----

void AppDelegate::scheduleSystemDockHandoff()
{
    const bool dockEnabled = m_store->surfacePreferences()->dockEnabled();
    // Anything but a stored false counts as wanting the replacement.
    const bool replace = m_environment.defaults->boolValue(replaceSystemDockKey).value_or(true);
    if (!dockEnabled || !replace) {
        endHandoff();
        m_environment.systemDock->setEnabled(false);
        return;
    }
    if (!m_shellReady)
        return; // the start-up task calls again once the shell is ready
    if (m_handoffTimer || m_environment.systemDock->enabled())
        return;

    m_handoffAttempts = 0;
    m_handoffChecks = 0;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    m_handoffTimer = timer;
    connect(timer, &QTimer::timeout, this, [this] {
        // A sleep has passed: the 50th ends the hand-off.
        if (m_handoffAttempts >= 49) {
            endHandoff();
            return;
        }
        ++m_handoffAttempts;
        handoffCheck();
    });
    QTimer::singleShot(0, timer, [this] { handoffCheck(); });
}

bool AppDelegate::dockReadyForHandoff() const
{
    if (!m_hosting || !m_visibility)
        return false;
    const DockVisibilityController& controller = *m_visibility;
    return controller.windowGate().ready() && !controller.switching() && !controller.missionControl()
        && !controller.sleeping() && !controller.suspended();
}

void AppDelegate::handoffCheck()
{
    if (!m_handoffTimer)
        return;
    if (!m_store->surfacePreferences()->dockEnabled()) {
        endHandoff();
        return;
    }
    ++m_handoffChecks;
    if (dockReadyForHandoff()) {
        traceMotion(QStringLiteral("launch system dock handoff"));
        endHandoff();
        m_environment.systemDock->setEnabled(true);
        return;
    }
    m_handoffTimer->start(m_environment.handoffIntervalMilliseconds);
}

void AppDelegate::endHandoff()
{
    if (QTimer* timer = m_handoffTimer.data()) {
        m_handoffTimer = nullptr;
        timer->stop();
        timer->deleteLater();
    }
}

DesktopWindowPresentation& AppDelegate::desktopWindows()
{
    if (!m_desktopWindows) {
        QPointer<AppDelegate> self(this);
        // The shell's own connection to the window manager, when it has one.
        DesktopPresentationEnvironment presentationEnvironment;
        presentationEnvironment.desktop = m_environment.desktop.get();
        presentationEnvironment.notifications = m_environment.notifications;
        presentationEnvironment.permissionHandoff = m_environment.permissionHandoff;
        m_desktopWindows = std::make_unique<DesktopWindowPresentation>(
            [self](DesktopWindowTarget target, const DesktopScreen& screen) {
                if (!self)
                    return;
                if (self->m_status)
                    self->m_status->setToolTip(QStringLiteral("PierLane"));
                if (target == DesktopWindowTarget::customizer)
                    self->showCustomizer(screen.screen);
                else
                    self->showEditor(screen.screen);
            },
            [self] {
                if (self && self->m_status)
                    self->m_status->setToolTip(QStringLiteral("Settings will open when you return to a desktop"));
            },
            presentationEnvironment);
    }
    return *m_desktopWindows;
}

} // namespace pierlane
